#pragma once
// The AI tab: four sections (quality, blame, postmortem, suggestions), each one runner resource
// fetched on its own (120 s), so each loads, fails and is analysed again independently. Of two
// loads of one section the newer wins, and the section stays loading until that one ends; a
// failure keeps the reply already shown. The readers turn a stored reply into what its card shows,
// leniently. Main thread; the readers are pure.
#include "Shared/NamedColor.h"
#include "Shared/TaskRunner.h"
#include "Workflows/WFRunner.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <memory>

namespace Pelorin {

namespace RunAI {

inline const QStringList sections { QStringLiteral("quality"), QStringLiteral("blame"),
    QStringLiteral("postmortem"), QStringLiteral("suggestions") };

struct Dimension
{
    QString label; // "Error Handling" from "errorHandling"
    double bar = 0; // 0...100
    qint64 value = 0;
};

struct Suggestion
{
    QString title;
    std::optional<QString> detail;
};

qint64 score(const JSONValue &quality);
NamedColor scoreColor(const JSONValue &quality);
QList<Dimension> dimensions(const JSONValue &quality);
QString blameTitle(const JSONValue &blame); // "Flaky Selector", "Unknown"
std::optional<QString> confidenceText(const JSONValue &blame); // "Confidence 82%"
QList<Suggestion> suggestions(const JSONValue &items);
QString postmortemText(const JSONValue &postmortem);
// "_" to spaces, each word capitalised.
QString titleCase(const QString &text);
// A section's reply as its card reads it: an object, and the suggestions' holding their list;
// else unreadable, so it never shows as a card of defaults.
std::expected<JSONValue, RunnerError> read(
    const QString &section, const std::expected<JSONValue, RunnerError> &reply);
// "Write Postmortem" for the postmortem, "Analyze" otherwise.
QString analyzeLabel(const QString &section);

} // namespace RunAI

class RunAIModel : public QObject
{
    Q_OBJECT
public:
    RunAIModel(WFRunnerLink runner, QString runId, QObject *parent = nullptr);
    ~RunAIModel() override;

    // The tab came on screen: quality, blame, suggestions, and the postmortem of a failed or
    // stopped run.
    void start(const QString &runStatus);
    void load(const QString &section);
    // The page's Refresh: each section that was read or failed, again.
    void reload();
    // A failure line's Retry: each section that failed, again (one cause fails them all).
    void retryFailed();
    QCoro::Task<> loadTask(QString section, CancellationToken cancel);

    std::optional<JSONValue> reply(const QString &section) const;
    std::optional<QString> error(const QString &section) const;
    bool isLoading(const QString &section) const { return m_loading.contains(section); }

Q_SIGNALS:
    void changed(const QString &section);

private:
    WFRunnerLink m_runner;
    QString m_runId;
    QHash<QString, JSONValue> m_replies;
    QHash<QString, QString> m_errors;
    QSet<QString> m_loading;
    QHash<QString, std::shared_ptr<TaskRunner>> m_tasks;
};

} // namespace Pelorin
