/*
 * Holds the state behind the inspector: the finding's id, the drafts, the current tab, the last
 * error with its retry, and the filing in progress. Findings are never copied here but looked up
 * in the shared BetaFindingsModel. A triage action changes that model at once, sends the request,
 * and after a failure has the change withdrawn and a retry stored. Filing runs one at a time under
 * m_busy and changes a finding only once the reply is in. The coroutines guard this object and the
 * findings model separately, because either may be gone when a reply arrives.
 */
#include "BetaTesting/BetaFindingInspectorModel.h"
#include "Shared/Outside.h"
#include "Shared/OutsideText.h"

#include "AppModel/AppModel.h"
#include "BetaTesting/BetaFindingsModel.h"
#include "BetaTesting/BetaIntegrationKeys.h"
#include "BetaTesting/BetaRequests.h"
#include "Platform/UserName.h"
#include "Runner/RunnerClient.h"
#include "Shared/CountedWords.h"
#include "Shared/JSONRecord.h"
#include "Shared/TextTrim.h"
#include "Shared/UserDefaults.h"
#include "TestingKit/TestingLinks.h"
#include "TestingKit/TestingToastText.h"

#include <QUrl>

namespace Pelorin {

namespace {

// Stores the tab's label, not a number, so a change to the texts in tabLabel() would make earlier
// stored choices unrecognised.
inline const Setting<QString> findingTabSetting { "beta.findingTab", QStringLiteral("Details") };

QString findingsSegment()
{
    return QStringLiteral("findings");
}

// A task with nothing to do, returned when an action has nothing to send, so callers can detach or
// await the result either way.
QCoro::Task<> nothing()
{
    co_return;
}

// A text the platform's parser takes as an address.
std::optional<QUrl> parsedUrl(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QUrl url(*text, QUrl::StrictMode);
    // A missing link and one that does not parse both end as nullopt, so handleFiled() has a
    // single case to test.
    if (!url.isValid() || url.isEmpty())
        return std::nullopt;
    return url;
}

} // namespace

// The order is a contract with the view, which uses positions in this list as segment indexes. The
// list is static, so the returned reference stays valid.
const QList<BetaFindingInspectorModel::Tab> &BetaFindingInspectorModel::tabs()
{
    static const QList<Tab> list { Tab::Details, Tab::Comments, Tab::AI };
    return list;
}

// Serves as both the visible name and the stored value. AI leaves the switch for the final return,
// so every path returns a text, and without a default branch a compiler can warn about a tab that
// is added but not handled.
QString BetaFindingInspectorModel::tabLabel(Tab tab)
{
    switch (tab) {
    case Tab::Details:
        return QStringLiteral("Details");
    case Tab::Comments:
        return QStringLiteral("Comments");
    case Tab::AI:
        break;
    }
    return QStringLiteral("AI");
}

BetaFindingInspectorModel::BetaFindingInspectorModel(AppModel &app, BetaFindingsModel &findings,
    QString findingId, std::optional<Outside> projectRepo, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_findings(&findings)
    , m_id(std::move(findingId))
    , m_projectRepo(std::move(projectRepo))
    , m_toast(new TestingToastText(app.clock(), this))
    , m_fullName(&UserName::full)
{
    // A stored text that matches no label leaves m_tab at its initial value.
    const QString stored = app.defaults().get(findingTabSetting);
    for (Tab tab : tabs()) {
        if (tabLabel(tab) == stored)
            m_tab = tab;
    }
    connect(&findings, &BetaFindingsModel::findingChanged, this, &BetaFindingInspectorModel::findingEdited);
    // A reset concerns the whole list, so it is passed on without comparing ids; the signals for
    // single findings go through findingEdited(), which does compare them.
    connect(&findings, &BetaFindingsModel::findingsReset, this, &BetaFindingInspectorModel::findingChanged);
    connect(&findings, &BetaFindingsModel::findingAppended, this, &BetaFindingInspectorModel::findingEdited);
    // The cache also reports other projects, and only a change of this finding's project can alter
    // the File menu.
    connect(&BetaKeysCache::of(app), &BetaKeysCache::changed, this, [this](const QString &projectId) {
        if (const BetaFinding *f = finding(); f && f->projectId == projectId)
            Q_EMIT fileMenuChanged();
    });
    syncDrafts();
    // Comes after the connection to the cache, so the answer to this request is heard.
    requestKeys();
}

BetaFindingInspectorModel::~BetaFindingInspectorModel() = default;

// ---- state ----

void BetaFindingInspectorModel::findingEdited(const QString &id)
{
    // Also serves findingAppended: an id may be set before its row exists, and the row's arrival
    // then turns an empty inspector into a filled one.
    if (id == m_id)
        Q_EMIT findingChanged();
}

// Looked up on every call and not stored, so no pointer to a row is held across a reload. Callers
// have to expect null and should not keep the result across a co_await.
const BetaFinding *BetaFindingInspectorModel::finding() const
{
    return m_findings ? m_findings->finding(m_id) : nullptr;
}

// Request paths are built from this id, while lookups and edits in the findings model go by m_id.
// It is empty when there is no finding, so the actions test for one before they build a request.
QString BetaFindingInspectorModel::wireId() const
{
    const BetaFinding *shown = finding();
    return shown ? shown->id.wire() : QString();
}

// The id changes first, because syncDrafts() and the listeners all read the finding through it.
// Edits still under way are not disturbed, as each carries the id it was started with.
void BetaFindingInspectorModel::setFindingId(const QString &id)
{
    if (id == m_id)
        return;
    m_id = id;
    syncDrafts();
    Q_EMIT findingIdChanged();
    Q_EMIT findingChanged();
    Q_EMIT fileMenuChanged(); // another webapp's keys, maybe
    requestKeys();
}

void BetaFindingInspectorModel::setProjectRepo(std::optional<Outside> repo)
{
    m_projectRepo = std::move(repo);
}

void BetaFindingInspectorModel::setTab(Tab tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    // Written at each change, so the next inspector to be created starts on this tab.
    m_app.defaults().set(findingTabSetting, tabLabel(tab));
    Q_EMIT tabChanged();
}

// Asks for a project's keys at most once in this model's life, and not at all if they are cached.
// The answer comes through the cache's changed signal, which refreshes the File menu.
void BetaFindingInspectorModel::requestKeys()
{
    const BetaFinding *f = finding();
    if (!f || m_keysAsked.contains(f->projectId.wire()))
        return;
    BetaKeysCache &cache = BetaKeysCache::of(m_app);
    if (cache.cached(f->projectId.wire()))
        return;
    // Noted before the refresh starts, so moving between findings of one project does not ask
    // again while it runs, nor after it has failed.
    m_keysAsked.insert(f->projectId.wire());
    detach(cache.refresh(f->projectId.wire()));
}

void BetaFindingInspectorModel::setError(std::optional<ShownText> text)
{
    if (text == m_error)
        return;
    m_error = std::move(text);
    Q_EMIT errorChanged();
}

// The retry is stored before the error is announced, so whoever reacts to errorChanged finds the
// matching action in place. An empty action means there is nothing to repeat.
void BetaFindingInspectorModel::fail(const ShownText &text, RetryAction::Action again)
{
    m_retry.set(std::move(again));
    setError(text);
}

void BetaFindingInspectorModel::retry()
{
    if (m_busy)
        return;
    // Cleared before the action runs. Clearing afterwards could wipe an error the action has just
    // reported, and setError() would not announce a repeated failure whose text had never changed.
    setError(std::nullopt);
    m_retry.run();
}

void BetaFindingInspectorModel::setBusy(std::optional<QString> busy)
{
    if (busy == m_busy)
        return;
    m_busy = std::move(busy);
    Q_EMIT busyChanged();
    // The File menu is enabled only while nothing is being filed, so it changes together with the
    // busy state.
    Q_EMIT fileMenuChanged();
}

// ---- drafts ----

void BetaFindingInspectorModel::setAssigneeDraft(const QString &text)
{
    // Ends the round trip with the view: a draft that is set again with the same text causes no
    // further signal.
    if (text == m_assigneeDraft)
        return;
    m_assigneeDraft = text;
    Q_EMIT draftsChanged();
}

void BetaFindingInspectorModel::setPRDraft(const QString &text)
{
    if (text == m_prDraft)
        return;
    m_prDraft = text;
    Q_EMIT draftsChanged();
}

void BetaFindingInspectorModel::setLabelDraft(const QString &text)
{
    if (text == m_labelDraft)
        return;
    m_labelDraft = text;
    Q_EMIT draftsChanged();
}

// Puts all drafts back to what the finding stores, with an empty text for a missing value, and
// drops a half-typed label. Anything typed and not sent is lost, so it must not run merely because
// the finding was refreshed.
void BetaFindingInspectorModel::syncDrafts()
{
    const BetaFinding *f = finding();
    m_assigneeDraft = f ? f->assigneeId.value_or(Outside()).wire() : QString();
    m_prDraft = f ? f->prLink.value_or(Outside()).wire() : QString();
    m_labelDraft.clear();
    Q_EMIT draftsChanged();
}

// The assignee and link are compared exactly, so a single added space counts as a draft. A label
// counts only if something is left after trimming, so one made of spaces does not. Without a
// finding there is nothing to hold.
bool BetaFindingInspectorModel::holdsDraft() const
{
    const BetaFinding *f = finding();
    if (!f)
        return false;
    return m_assigneeDraft != f->assigneeId.value_or(Outside()).wire()
        || m_prDraft != f->prLink.value_or(Outside()).wire() || !trimmedHorizontally(m_labelDraft).isEmpty();
}

void BetaFindingInspectorModel::setFullName(std::function<QString()> fullName)
{
    m_fullName = std::move(fullName);
}

void BetaFindingInspectorModel::submitAssignee()
{
    detach(assign(m_assigneeDraft));
}

// Goes through the draft, so the field shows the name at once instead of after the reply.
void BetaFindingInspectorModel::assignMe()
{
    setAssigneeDraft(m_fullName ? m_fullName() : QString());
    detach(assign(m_assigneeDraft));
}

void BetaFindingInspectorModel::submitPR()
{
    detach(setPR(m_prDraft));
}

void BetaFindingInspectorModel::submitLabel()
{
    const QString label = trimmedHorizontally(m_labelDraft);
    // The draft is emptied even if nothing is sent after all. With labels a and b stored, typing "
    // c " sends a, b, c, while typing "b" only clears the field.
    setLabelDraft(QString());
    const BetaFinding *f = finding();
    if (label.isEmpty() || !f || f->labels.contains(Outside(label)))
        return;
    QStringList labels = BetaTesting::wireTexts(f->labels);
    labels.append(label);
    detach(setLabels(std::move(labels)));
}

// Takes the label as received, not as displayed. The request carries the whole remaining list,
// since there is no call for removing a single label.
void BetaFindingInspectorModel::removeLabel(const QString &label)
{
    const BetaFinding *f = finding();
    if (!f)
        return;
    QStringList labels = BetaTesting::wireTexts(f->labels);
    labels.removeAll(label);
    detach(setLabels(std::move(labels)));
}

// ---- triage ----

QCoro::Task<> BetaFindingInspectorModel::upvote()
{
    const BetaFinding *f = finding();
    if (!f)
        return nothing();
    // Until a load replaces the finding only our own votes move the count, so each failed one takes
    // back its one vote, in whatever order concurrent ones fail.
    Edit edit { [](BetaFinding &x) { ++x.upvotes; }, [](const BetaFinding &x) { return x.upvotes > 0; },
        [](BetaFinding &x) { --x.upvotes; } };
    // A vote is a step, not a value, so it goes through triage() with its own undo rather than
    // through edit(). From a count of 4, two quick votes show 6; if one of them fails, the count
    // drops to 5 and the other vote stays.
    return triage(m_id,
        BetaRequests::make(
            "POST", { findingsSegment(), wireId(), QStringLiteral("upvote") }, JSONValue::emptyObject()),
        std::move(edit));
}

namespace {

// An edit that sets one member of the finding to `value`.
template<typename T> BetaFindingsModel::FieldEdit fieldEdit(QString field, T BetaFinding::*member, T value)
{
    // The first function puts the value into a finding, and the second copies the same member from
    // one finding to another. The field name identifies the edit when endEdit() closes it.
    return { std::move(field), [member, value](BetaFinding &x) { x.*member = value; },
        [member](const BetaFinding &from, BetaFinding &to) { to.*member = from.*member; } };
}

} // namespace

QCoro::Task<> BetaFindingInspectorModel::confirm(qint64 value)
{
    const BetaFinding *f = finding();
    if (!f)
        return nothing();
    // Choosing the current verdict again withdraws it. With confirmed at 1, confirm(1) sends 0,
    // while confirm(-1) sends -1 straight away.
    const qint64 next = f->confirmed == value ? 0 : value;
    return edit(m_id,
        BetaRequests::make("PATCH", { findingsSegment(), wireId(), QStringLiteral("confirm") },
            JSONValue::object({ { QStringLiteral("confirmed"), JSONValue(next) } })),
        fieldEdit(QStringLiteral("confirmed"), &BetaFinding::confirmed, next));
}

QCoro::Task<> BetaFindingInspectorModel::setStatus(QString status)
{
    const BetaFinding *f = finding();
    // Picking the status the finding already has sends nothing.
    if (!f || f->workflowStatus == status)
        return nothing();
    return edit(m_id,
        BetaRequests::make("PATCH", { findingsSegment(), wireId(), QStringLiteral("status") },
            JSONValue::object({ { QStringLiteral("status"), JSONValue(status) } })),
        fieldEdit(QStringLiteral("status"), &BetaFinding::workflowStatus, Outside(status)));
}

QCoro::Task<> BetaFindingInspectorModel::assign(QString text)
{
    const BetaFinding *f = finding();
    const QString trimmed = trimmedHorizontally(text);
    // Compared after trimming, so added spaces at the ends do not cause a request.
    if (!f || trimmed == f->assigneeId.value_or(Outside()).wire())
        return nothing();
    // A blank text means unassigned: the finding gets no value and the request carries an empty
    // JSONValue in place of a name.
    const std::optional<Outside> next = trimmed.isEmpty() ? std::nullopt : std::optional(Outside(trimmed));
    return edit(m_id,
        BetaRequests::make("PATCH", { findingsSegment(), wireId(), QStringLiteral("assign") },
            JSONValue::object(
                { { QStringLiteral("assigneeId"), next ? JSONValue(next->wire()) : JSONValue() } })),
        fieldEdit(QStringLiteral("assignee"), &BetaFinding::assigneeId, next));
}

QCoro::Task<> BetaFindingInspectorModel::setPR(QString text)
{
    const BetaFinding *f = finding();
    const QString trimmed = trimmedHorizontally(text);
    if (!f)
        return nothing();
    // Only a text that is not blank needs a host; a blank one passes and removes the link. A
    // refused text never reaches the findings model, so there is no change to withdraw.
    if (!trimmed.isEmpty() && !TestingLinks::hasHost(trimmed)) {
        fail(ShownText::ours(QStringLiteral("Enter a full pull request URL.")), {}); // nothing to send again
        return nothing();
    }
    const std::optional<Outside> next = trimmed.isEmpty() ? std::nullopt : std::optional(Outside(trimmed));
    return edit(m_id,
        BetaRequests::make("PATCH", { findingsSegment(), wireId(), QStringLiteral("pr-link") },
            JSONValue::object(
                { { QStringLiteral("prLink"), next ? JSONValue(next->wire()) : JSONValue() } })),
        fieldEdit(QStringLiteral("prLink"), &BetaFinding::prLink, next));
}

// The list replaces the stored one as a whole, so callers pass every label that is to remain.
QCoro::Task<> BetaFindingInspectorModel::setLabels(QStringList labels)
{
    const BetaFinding *f = finding();
    if (!f)
        return nothing();
    return edit(m_id,
        BetaRequests::make("PATCH", { findingsSegment(), wireId(), QStringLiteral("labels") },
            JSONValue::object({ { QStringLiteral("labels"), JSONValue::strings(labels) } })),
        fieldEdit(QStringLiteral("labels"), &BetaFinding::labels, BetaTesting::outsideTexts(labels)));
}

// Shows the change through beginEdit(), sends the request and reports the outcome to endEdit().
// The arguments are taken by value because they must outlive the caller while the coroutine is
// suspended.
QCoro::Task<> BetaFindingInspectorModel::edit(
    QString id, HttpRequest request, BetaFindingsModel::FieldEdit change)
{
    QPointer self(this);
    QPointer<BetaFindingsModel> findings = m_findings;
    AppModel &app = m_app;
    const quint64 serial = findings ? findings->beginEdit(id, change) : 0;
    // The request is moved into the call below, so this copy is what a retry sends.
    const HttpRequest sent = request;
    const auto reply = co_await BetaRequests::act(app, std::move(request));
    // Runs before the check on self: the findings model is shared, so the edit has to be closed
    // there even when the inspector has gone. The serial ties this reply to its own beginEdit().
    if (findings)
        findings->endEdit(id, change.field, serial, reply.has_value());
    if (reply)
        co_return;
    if (self)
        self->fail(BetaRequests::failureText(reply.error()),
            [self, id, sent, change] { return self->edit(id, sent, change); });
}

// Applies a change at once and undoes it by its own functions on failure. Unlike edit(), it suits
// relative changes such as a vote, where several may be under way together.
QCoro::Task<> BetaFindingInspectorModel::triage(QString id, HttpRequest request, Edit edit)
{
    QPointer self(this);
    QPointer<BetaFindingsModel> findings = m_findings;
    AppModel &app = m_app;
    // Remembers which load the change was made on. If the number differs when a failure arrives,
    // the values have been replaced and an undo would take away something that is no longer there.
    const quint64 load = findings ? findings->loads() : 0;
    if (findings)
        findings->update(id, edit.apply);
    const HttpRequest sent = request;
    const auto reply = co_await BetaRequests::act(app, std::move(request));
    if (reply)
        co_return;
    // A reload since the edit shows the runner's values, which no longer hold this edit.
    if (findings && findings->loads() == load) {
        // The finding may have left the list meanwhile, and stillOurs can refuse the undo; for a
        // vote it does so at 0, which keeps the count from going negative.
        const BetaFinding *now = findings->finding(id);
        if (now && edit.stillOurs(*now))
            findings->update(id, edit.undo);
    }
    if (self)
        self->fail(BetaRequests::failureText(reply.error()),
            [self, id, sent, edit] { return self->triage(id, sent, edit); });
}

// ---- filing ----

BetaFindingInspectorModel::FileMenu BetaFindingInspectorModel::fileMenu() const
{
    const BetaFinding *f = finding();
    const std::optional<BetaIntegrationKeys> keys
        = f ? BetaKeysCache::of(m_app).cached(f->projectId.wire()) : std::nullopt;
    // Without cached keys this is an empty set, so the entries can be built either way; read then
    // keeps all but the GitHub one disabled.
    const BetaIntegrationKeys k = keys.value_or(BetaIntegrationKeys {});
    const bool read = keys.has_value();
    FileMenu menu;
    menu.enabled = !m_busy;
    // Each entry holds a title, whether it can be used, a kind that file() chooses by, and the
    // body to send. GitHub has to stay first, as both the hint below and the view's separator
    // treat the first entry differently.
    menu.items = {
        { QStringLiteral("GitHub Issue"), true, QStringLiteral("github"), JSONValue() },
        { QStringLiteral("Linear Issue"), read && k.hasLinear(), QStringLiteral("linear"),
            JSONValue::object({ { QStringLiteral("apiKey"), k.linearApiKey },
                { QStringLiteral("teamId"), k.linearTeamId } }) },
        { QStringLiteral("Jira Issue"), read && k.hasJira(), QStringLiteral("jira"),
            JSONValue::object({ { QStringLiteral("baseUrl"), k.jiraBaseUrl },
                { QStringLiteral("apiToken"), k.jiraApiToken },
                { QStringLiteral("projectKey"), k.jiraProjectKey },
                { QStringLiteral("email"), k.jiraEmail } }) },
        { QStringLiteral("PagerDuty Incident"), read && !k.pagerdutyKey.isEmpty(),
            QStringLiteral("pagerduty"),
            JSONValue::object({ { QStringLiteral("integrationKey"), k.pagerdutyKey } }) },
        { QStringLiteral("Find in Sentry"), read && !k.sentryDsn.isEmpty(), QStringLiteral("sentry"),
            JSONValue(k.sentryDsn) },
    };
    // Skips the GitHub entry, which needs no stored keys. One unusable entry among the rest is
    // enough to show the hint.
    menu.hint
        = std::any_of(menu.items.begin() + 1, menu.items.end(), [](const FileItem &i) { return !i.enabled; });
    return menu;
}

QCoro::Task<> BetaFindingInspectorModel::file(FileItem item)
{
    // The item is a copy from when the menu was opened, so whether a filing is running is checked
    // again here.
    if (m_busy || !item.enabled)
        return nothing();
    if (item.kind == u"github")
        return fileGitHub();
    if (item.kind == u"sentry")
        return sentry(item.body.string().value_or(QString()));
    // The remaining kinds need no special handling: the kind itself is the last part of the
    // request path and the body is sent as it is.
    return post(item.kind, item.body);
}

QCoro::Task<> BetaFindingInspectorModel::fileGitHub()
{
    // The repository is named only if the project has one. Otherwise the body is empty, and a
    // complaint from the runner about the repository or token is reworded in filing().
    JSONValue body = m_projectRepo && !m_projectRepo->isEmpty()
        ? JSONValue::object({ { QStringLiteral("githubRepo"), m_projectRepo->wire() } })
        : JSONValue::emptyObject();
    return filing(QStringLiteral("github"), m_id,
        BetaRequests::make(
            "POST", { findingsSegment(), wireId(), QStringLiteral("github-issue-rich") }, std::move(body)));
}

QCoro::Task<> BetaFindingInspectorModel::post(QString kind, JSONValue body)
{
    return filing(
        kind, m_id, BetaRequests::make("POST", { findingsSegment(), wireId(), kind }, std::move(body)));
}

QCoro::Task<> BetaFindingInspectorModel::sentry(QString dsn)
{
    HttpRequest request
        = BetaRequests::make("GET", { findingsSegment(), wireId(), QStringLiteral("sentry-correlate") });
    // This request is a lookup by GET, so the value travels in the query and not in a body.
    request.query = { { QStringLiteral("dsn"), dsn } };
    return filing(QStringLiteral("sentry"), m_id, std::move(request));
}

// The common path of every filing. It sets the busy state, waits for the reply, and then reports
// the result or stores a retry. The id is fixed at the start, so the outcome goes to the finding
// that was filed even if the selection has moved.
QCoro::Task<> BetaFindingInspectorModel::filing(QString kind, QString id, HttpRequest request)
{
    QPointer self(this);
    QPointer<BetaFindingsModel> findings = m_findings;
    setBusy(kind);
    const HttpRequest sent = request;
    const auto reply = co_await BetaRequests::get<BetaFiled>(m_app, std::move(request));
    // The issue number reaches the finding also when the inspector has gone.
    if (reply && kind == u"github" && findings) {
        const std::optional<qint64> number = reply->issueNumber;
        findings->update(id, [number](BetaFinding &f) { f.githubIssueNumber = number; });
    }
    // From here on members are used. If the inspector is gone there is no one to tell, and the
    // busy state went with it.
    if (!self)
        co_return;
    if (reply) {
        handleFiled(kind, *reply);
    } else if (TestingRequests::doneUnread(reply.error())) {
        // Filed, but of a reply we can't read: said, and not offered again, which would file twice.
        fail(BetaRequests::failureText(reply.error()), nullptr);
    } else {
        const RunnerError &error = reply.error();
        // Plain this is enough here, as the action is stored in this object's own m_retry and run
        // by its retry().
        const auto again = [this, kind, id, sent] { return filing(kind, id, sent); };
        // A 400 from the GitHub route that mentions githubRepo or token is a matter of settings,
        // so the user is told where to set them. Any other 400 shows what the runner said. Both
        // can be retried once the cause is gone.
        if (kind == u"github" && error.isServer() && error.status() == 400) {
            const QString message = error.message();
            fail(message.contains(u"githubRepo") || message.contains(u"token")
                    ? ShownText::ours(QStringLiteral(
                        "Set a GitHub repository and token in Edit Webapp → Integrations first."))
                    : Outside(message).detail(), // the runner's own message
                again);
        } else {
            fail(BetaRequests::failureText(error), RetryAction::after(error, again));
        }
    }
    // Every branch above must reach this line; a return before it would leave the File menu
    // disabled and retry() without effect.
    setBusy(std::nullopt);
}

// Runs only for a reply that was read. GitHub and Sentry return early with their own wording, and
// the remaining kinds share the link search and the toasts at the end.
void BetaFindingInspectorModel::handleFiled(const QString &kind, const BetaFiled &reply)
{
    if (kind == u"github") {
        if (const std::optional<QUrl> url = parsedUrl(reply.issueUrl)) {
            m_toast->show(
                ShownText::ours(QStringLiteral("Created issue #%1").arg(reply.issueNumber.value_or(0))));
            m_app.openInBrowser(*url);
        }
        return;
    }
    if (kind == u"sentry") {
        const std::optional<QUrl> url = parsedUrl(reply.sentryIssueUrl);
        // Both the match and a usable link are required; a match without one is reported as no
        // match.
        if (reply.matched.value_or(false) && url) {
            QString text = QStringLiteral("Matched a Sentry issue");
            // The count is added only when the runner gives one, so 3 occurrences end the toast
            // with "(3 events)".
            if (reply.occurrences)
                text += u" (" + counted(*reply.occurrences, u"event", u"events") + u")";
            m_toast->show(ShownText::ours(text));
            m_app.openInBrowser(*url);
        } else {
            m_toast->show(ShownText::ours(QStringLiteral("No matching Sentry issue")));
        }
        return;
    }
    // The first link present is used, in this order. If url is missing and issueUrl is given,
    // issueUrl is opened and incidentUrl is not looked at.
    for (const std::optional<QString> *link : { &reply.url, &reply.issueUrl, &reply.incidentUrl }) {
        if (!*link)
            continue;
        if (const std::optional<QUrl> url = parsedUrl(*link))
            m_app.openInBrowser(*url);
        break; // a link that does not parse stops the search
    }
    if (kind == u"pagerduty") {
        m_toast->show(ShownText::ours(QStringLiteral("PagerDuty incident triggered")));
        return;
    }
    // The identifier goes before the issue key. With either one the toast names the issue, for
    // example "Created ABC-12"; with neither it falls back to a general text.
    const std::optional<Outside> name = reply.identifier ? reply.identifier : reply.issueKey;
    m_toast->show(name ? OutsideText::sentence(QStringLiteral("Created %1"), *name)
                       : ShownText::ours(QStringLiteral("Created issue")));
}

} // namespace Pelorin

#include "moc_BetaFindingInspectorModel.cpp"
