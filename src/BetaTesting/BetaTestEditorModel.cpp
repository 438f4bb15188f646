/*
 * Holds one test while it is edited and turns it into requests to the runner. The setters change
 * the test or one of three line-per-entry texts and signal; validationIssue() reads both and
 * decides whether save() may send. The texts are split back into the test's lists in save(), so
 * until then those lists lag behind what is typed. generate() merges the AI's suggestions into the
 * scenario text. Both coroutines set a busy flag before waiting, check afterwards that the model
 * still lives, and on failure store an error together with the step for retry() to repeat.
 */
#include "BetaTesting/BetaTestEditorModel.h"

#include "AppModel/AppModel.h"
#include "BetaTesting/BetaRequests.h"
#include "BetaTesting/BetaWebappEditorModel.h"
#include "Runner/RunnerClient.h"
#include "Shared/ICURegex.h"
#include "Shared/JSONRecord.h"
#include "Shared/OutsideText.h"
#include "Shared/TextTrim.h"
#include "TestingKit/TestingRules.h"

#include <QPointer>
#include <QUrl>

namespace Pelorin {

using BetaWebappEditing::lines;

namespace { } // namespace

std::expected<QList<Outside>, RunnerError> BetaTestEditing::suggestions(
    const std::expected<JSONValue, RunnerError> &reply)
{
    auto read = RunnerClient::decode<ScenariosReply>(reply);
    if (!read)
        return std::unexpected(read.error());
    return std::move(read->scenarios);
}

QList<Outside> BetaTestEditing::merged(const QList<Outside> &existing, const QList<Outside> &suggested)
{
    QList<Outside> result = existing;
    for (const Outside &suggestion : suggested)
        if (!existing.contains(suggestion))
            result.append(suggestion);
    // The cut takes the tail, so existing entries have priority: 48 existing and 5 new ones make
    // 53, and the last 3 suggestions go.
    return result.mid(0, maxScenarios);
}

const QList<BetaTestEditorModel::Tab> &BetaTestEditorModel::tabs()
{
    static const QList<Tab> all { Tab::General, Tab::Scenarios, Tab::Config, Tab::Schedule };
    return all;
}

QString BetaTestEditorModel::tabLabel(Tab tab)
{
    switch (tab) {
    case Tab::General:
        return QStringLiteral("General");
    case Tab::Scenarios:
        return QStringLiteral("Scenarios");
    case Tab::Config:
        return QStringLiteral("Scope & Budget");
    case Tab::Schedule:
        return QStringLiteral("Schedule & Alerts");
    }
    return {};
}

std::optional<BetaTestEditorModel::Tab> BetaTestEditorModel::tabFromLabel(const QString &label)
{
    // Labels are compared exactly, and a tab missing from tabs() can't be found here even if
    // tabLabel() knows it.
    for (Tab tab : tabs())
        if (tabLabel(tab) == label)
            return tab;
    return std::nullopt;
}

// The texts are built from m_test because the parameter has been moved from by then. This relies
// on m_test being declared before the three texts, as members are initialised in declaration
// order.
BetaTestEditorModel::BetaTestEditorModel(
    AppModel &app, BetaProject project, BetaTest test, std::function<void()> onSaved, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_project(std::move(project))
    , m_test(std::move(test))
    , m_onSaved(std::move(onSaved))
    , m_scenarioText(BetaTesting::wireTexts(m_test.testScenarios).join(u'\n'))
    , m_include(BetaTesting::wireTexts(m_test.includePatterns).join(u'\n'))
    , m_exclude(BetaTesting::wireTexts(m_test.excludePatterns).join(u'\n'))
{ }

void BetaTestEditorModel::edit(const std::function<void(BetaTest &)> &change)
{
    // Signals whether or not the change altered anything. Changes made here to the scenario or
    // pattern lists don't last, since save() overwrites those three from the texts.
    change(m_test);
    Q_EMIT changed();
}

void BetaTestEditorModel::setScenarioText(Outside text)
{
    m_scenarioText = std::move(text);
    Q_EMIT changed();
}

void BetaTestEditorModel::setInclude(Outside text)
{
    m_include = std::move(text);
    Q_EMIT changed();
}

void BetaTestEditorModel::setExclude(Outside text)
{
    m_exclude = std::move(text);
    Q_EMIT changed();
}

qsizetype BetaTestEditorModel::scenarioCount() const
{
    return lines(m_scenarioText.wire()).size();
}

std::optional<QString> BetaTestEditorModel::validationIssue() const
{
    // The checks stop at the first failure, so a test with no name and a bad pattern reports the
    // name. Exactly 50 scenarios pass, 51 don't.
    if (trimmedHorizontally(m_test.name.wire()).isEmpty())
        return QStringLiteral("Name is required.");
    if (scenarioCount() > BetaTestEditing::maxScenarios)
        return QStringLiteral("At most 50 scenarios.");
    for (const QString &pattern : lines(m_include.wire()) + lines(m_exclude.wire()))
        if (!ICURegex::compiles(pattern))
            return OutsideText::sentence(QStringLiteral("“%1” isn't a valid regular expression."), pattern);
    // A malformed cron doesn't block saving while the schedule is off; json() sends it as it
    // stands.
    if (m_test.scheduleEnabled && !TestingCron::looksValid(m_test.scheduleCron.wire()))
        return QStringLiteral("The schedule isn't a valid cron expression.");
    if (!m_test.slackWebhook.isEmpty()) {
        const QUrl slack(m_test.slackWebhook.wire(), QUrl::StrictMode);
        if (!slack.isValid() || slack.scheme() != u"https")
            return QStringLiteral("The Slack webhook must be an https URL.");
    }
    return std::nullopt;
}

JSONValue BetaTestEditorModel::suggestionBody() const
{
    // Empty texts are skipped so that no stray separators appear: a project description "Shop" and
    // a test objective "Checkout", with the other two empty, give "Shop. Checkout". The test's
    // share includes edits not yet saved.
    QStringList parts;
    // Sent back to the runner as the project holds them.
    for (const QString &part :
        { m_project.description.value_or(Outside()).wire(), m_project.objective.value_or(Outside()).wire(),
            m_test.description.wire(), m_test.objective.wire() })
        if (!part.isEmpty())
            parts.append(part);
    return JSONValue::object({
        { QStringLiteral("url"), JSONValue(m_project.url.wire()) },
        { QStringLiteral("description"), JSONValue::optionalString(parts.join(QStringLiteral(". "))) },
    });
}

void BetaTestEditorModel::clearError()
{
    if (!m_error)
        return;
    m_error.reset();
    Q_EMIT changed();
}

void BetaTestEditorModel::retry()
{
    // Clearing comes first, so that it can't wipe a message set by the repeated step.
    clearError();
    m_retry.run();
}

QCoro::Task<> BetaTestEditorModel::generate()
{
    if (m_generating)
        co_return;
    // The model may be destroyed while the reply is awaited. The pointer is null then, and no
    // member may be touched.
    QPointer self(this);
    m_generating = true;
    Q_EMIT changed();
    HttpRequest request
        = BetaRequests::make("POST", { QStringLiteral("generate-scenarios") }, suggestionBody());
    // A reply without its list is unreadable, not an AI without suggestions.
    const auto reply = co_await BetaRequests::get<ScenariosReply>(m_app, std::move(request));
    if (!self)
        co_return;
    m_generating = false;
    // An empty list is a successful reply without an error to report, so it gets its own message
    // and a retry that simply asks again.
    if (const auto found = reply; !found) {
        m_retry.set(RetryAction::after(found.error(), [this] { return generate(); }));
        m_error = BetaRequests::failureText(found.error());
    } else if (found->scenarios.isEmpty()) {
        m_retry.set([this] { return generate(); });
        m_error = ShownText::ours(QStringLiteral(
            "The AI didn't suggest any scenarios. Check that an AI provider is configured in Settings."));
    } else {
        // The text is read now rather than before the request, so lines typed during the wait are
        // kept. With 50 lines already there, merging adds nothing.
        const QList<Outside> entries = BetaTestEditing::merged(
            BetaTesting::outsideTexts(lines(m_scenarioText.wire())), found->scenarios);
        m_scenarioText = Outside(BetaTesting::wireTexts(entries).join(u'\n'));
    }
    Q_EMIT changed();
}

QCoro::Task<> BetaTestEditorModel::save()
{
    // An invalid test ends the call without setting an error; the reason comes from
    // validationIssue().
    if (m_saving || validationIssue())
        co_return;
    QPointer self(this);
    m_saving = true;
    m_test.testScenarios = BetaTesting::outsideTexts(lines(m_scenarioText.wire()));
    m_test.includePatterns = BetaTesting::outsideTexts(lines(m_include.wire()));
    m_test.excludePatterns = BetaTesting::outsideTexts(lines(m_exclude.wire()));
    Q_EMIT changed();
    // For project p1 a new test is posted to projects, p1, tests; a stored test t7 is put to
    // projects, p1, tests, t7.
    QStringList path { QStringLiteral("projects"), m_project.id.wire(), QStringLiteral("tests") };
    if (!isNew())
        path.append(m_test.id.wire());
    HttpRequest request = BetaRequests::make(isNew() ? "POST" : "PUT", path, m_test.json());
    const auto reply = co_await BetaRequests::act(m_app, std::move(request));
    if (!self)
        co_return;
    // Has to be reset before a retry, as save() returns at once while it is set. A repeated save()
    // splits the texts again and so sends what the editor holds at that time.
    m_saving = false;
    if (!reply) {
        m_retry.set(RetryAction::after(reply.error(), [this] { return save(); }));
        m_error = BetaRequests::failureText(reply.error());
        Q_EMIT changed();
        co_return;
    }
    Q_EMIT changed();
    Q_EMIT closeRequested();
    if (m_onSaved)
        m_onSaved();
}

} // namespace Pelorin

#include "moc_BetaTestEditorModel.cpp"
