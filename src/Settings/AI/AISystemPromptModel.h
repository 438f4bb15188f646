#pragma once
// The system prompt tab's state: the runner's global system prompt, whether it is prepended, and
// the kinds of AI calls it applies to. The tab reads the whole setting and writes it back whole;
// it keeps no copy of what was loaded and does not reload after a save. Main thread.
#include "Panes/PaneSettings.h"
#include "Panes/PaneState.h"
#include "Shared/JSONRecord.h"

#include <QObject>
#include <QSet>

namespace Pelorin {

class AppModel;
struct AISystemPromptRecord;
template<class Record> struct RecordAndWhole;

struct AISystemPromptRecord
{
    std::optional<Outside> systemPrompt;
    std::optional<bool> enabled;
    std::optional<QList<Outside>> applyTo;

    PELORIN_JSON_READ_RECORD(AISystemPromptRecord)
    static constexpr FieldTable fields {
        field("systemPrompt", &AISystemPromptRecord::systemPrompt),
        field("enabled", &AISystemPromptRecord::enabled),
        field("applyTo", &AISystemPromptRecord::applyTo),
    };
};

class AISystemPromptModel : public QObject
{
    Q_OBJECT
public:
    struct Target
    {
        QString id;
        QString label;
    };
    // "all" stands for every call and excludes the others.
    static const QList<Target> &targets();

    explicit AISystemPromptModel(AppModel &app, QObject *parent = nullptr);

    PaneState &state() const { return *m_state; }
    const QString &prompt() const { return m_prompt; }
    void setPrompt(const QString &prompt);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    // May hold ids of no toggle, sent back as they came.
    const QSet<QString> &applyTo() const { return m_applyTo; }
    bool isOn(const QString &target) const { return m_applyTo.contains(target); }
    // Turning "all" on leaves only it, off leaves nothing; any other target first drops "all".
    void setTarget(const QString &target, bool on);
    bool isTargetEnabled(const QString &target) const;

    // Characters as users count them (grapheme clusters): "5 characters".
    QString countText() const;
    // "Choose where it applies." while the prompt is on with no target; Save is then disabled.
    std::optional<QString> hint() const;
    JSONValue body() const;

    QCoro::Task<> load(CancellationToken cancel = {});
    // The prompt's settings object, or unreadable (nothing changes).
    PaneResult apply(const JSONValue &reply);
    void save();

Q_SIGNALS:
    void changed();

private:
    PaneResult show(const RecordAndWhole<AISystemPromptRecord> &reply);

    PaneState *m_state;
    PaneSettings m_read; // the record as the runner sent it
    QString m_prompt;
    bool m_enabled = false;
    QSet<QString> m_applyTo { QStringLiteral("all") };
};

} // namespace Pelorin
