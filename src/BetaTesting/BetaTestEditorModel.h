#pragma once
// The test editor's state: the named test being edited, its three multi-line texts, the rule that
// lets it be saved, the AI's scenario suggestions merged into the text, and the save. The page
// model owns it, so a save that ends after its sheet closed lands here.
//
// Rules:
// - The first broken rule's message is the one given; nothing is sent while there is one.
// - Suggestions already among the scenarios are dropped, the rest appended, at most 50 kept.
// - A failure stays until the banner clears it or another replaces it.
//
// Main thread only.
#include "BetaTesting/BetaTestRecord.h"
#include "Runner/RunnerError.h"
#include "Shared/JSONRecord.h"
#include "Shared/OutsideText.h"
#include "Shared/ShownText.h"
#include "TestingKit/RetryAction.h"

#include <QObject>
#include <functional>

namespace Pelorin {

struct ScenarioText
{
    std::optional<Outside> description;
    std::optional<Outside> name;
    PELORIN_JSON_READ_RECORD(ScenarioText)
    static constexpr FieldTable fields {
        field("description", &ScenarioText::description),
        field("name", &ScenarioText::name),
    };
};

// The AI's suggested scenarios: each element's text form (a string as it came, a number or a
// boolean as its text), else an object's "description", else its "name"; an element without one
// (null, a list, an object of neither) suggests nothing. A reply without the list fails.
struct ScenariosReply
{
    QList<Outside> scenarios;
    static ScenariosReply decode(JSONDecoder &d)
    {
        ScenariosReply reply;
        for (const JSONValue &element : d.required<QList<JSONValue>>("scenarios")) {
            std::optional<Outside> text = element.text();
            if (!text && element.isObject()) {
                const auto entry = JSONDecoder::decode<ScenarioText>(element, JSONDecoder::Mode::Runner);
                if (entry)
                    text = entry->description ? entry->description : entry->name;
            }
            if (text)
                reply.scenarios.append(std::move(*text));
        }
        return reply;
    }
    friend bool operator==(const ScenariosReply &, const ScenariosReply &) = default;
};

class AppModel;

namespace BetaTestEditing {
inline constexpr qsizetype maxScenarios = 50;
// The suggestions of a reply's "scenarios", in order: each a text, or an object's "description",
// else its "name". Unreadable when the list holds anything else.
std::expected<QList<Outside>, RunnerError> suggestions(const std::expected<JSONValue, RunnerError> &reply);
// `existing` entries first, then the suggestions not among them, at most 50 in all.
QList<Outside> merged(const QList<Outside> &existing, const QList<Outside> &suggested);
} // namespace BetaTestEditing

class BetaTestEditorModel : public QObject
{
    Q_OBJECT
public:
    enum class Tab { General, Scenarios, Config, Schedule };
    static QString tabLabel(Tab tab); // "General", "Scenarios", "Scope & Budget", "Schedule & Alerts"
    static std::optional<Tab> tabFromLabel(const QString &label);
    static const QList<Tab> &tabs();

    BetaTestEditorModel(AppModel &app, BetaProject project, BetaTest test, std::function<void()> onSaved,
        QObject *parent = nullptr);

    const BetaProject &project() const { return m_project; }
    const BetaTest &test() const { return m_test; }
    bool isNew() const { return m_test.id.isEmpty(); }
    ShownText title() const
    {
        return isNew() ? ShownText::ours(QStringLiteral("New Test"))
                       : OutsideText::sentence(QStringLiteral("Edit %1"), m_test.name);
    }
    QString saveLabel() const { return isNew() ? QStringLiteral("Create") : QStringLiteral("Save"); }

    // Every edit goes through these.
    void edit(const std::function<void(BetaTest &)> &change);
    // The texts the editors hold, as stored or as edited.
    const Outside &scenarioText() const { return m_scenarioText; }
    const Outside &include() const { return m_include; }
    const Outside &exclude() const { return m_exclude; }
    void setScenarioText(Outside text);
    void setInclude(Outside text);
    void setExclude(Outside text);
    qsizetype scenarioCount() const;

    std::optional<QString> validationIssue() const;
    bool canSave() const { return !m_saving && !validationIssue(); }
    // What the suggestion request asks about.
    JSONValue suggestionBody() const;

    bool isGenerating() const { return m_generating; }
    bool isSaving() const { return m_saving; }
    const std::optional<ShownText> &error() const { return m_error; }
    void clearError();
    void retry(); // the banner's Retry: clears the error and does again what failed
    QCoro::Task<> generate();
    QCoro::Task<> save();

Q_SIGNALS:
    void changed();
    void closeRequested();

private:
    AppModel &m_app;
    BetaProject m_project;
    BetaTest m_test;
    std::function<void()> m_onSaved;
    Outside m_scenarioText;
    Outside m_include;
    Outside m_exclude;
    bool m_generating = false;
    bool m_saving = false;
    std::optional<ShownText> m_error;
    RetryAction m_retry;
};

} // namespace Pelorin
