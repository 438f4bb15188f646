/*
 * Keeps the state behind one run's page from three sources: whole loads, live events and the
 * user's actions. start() hands reload() and handle() to the event listener; load() replaces the
 * run and the findings, handle() merges events into the same members, and followWaiting() then
 * brings the two-factor prompt in line with the run's status. The findings live in m_table, which
 * calls back into keeps() and less() for its rows, so a changed filter or order needs a refilter.
 * A coroutine that goes on with the model after a wait checks a QPointer first. Screenshots take
 * their own path through fit(), where a generation number decides which result counts.
 */
#include "BetaTesting/BetaRunDetailModel.h"

#include "AppModel/AppModel.h"
#include "BetaTesting/BetaInsights.h"
#include "BetaTesting/BetaRequests.h"
#include "Charts/StaleFigures.h"
#include "PelorinKit/Fmt.h"
#include "Runner/RunnerClient.h"
#include "Runner/RunnerEvent.h"
#include "Runner/RunnerEventPayloads.h"
#include "Shared/Outside.h"
#include "Shared/OutsideText.h"
#include "Shared/RunStatus.h"
#include "Shared/TextTrim.h"
#include "Shared/UrlPath.h"
#include "TestingKit/TestingDownload.h"
#include "TestingKit/TestingRoles.h"
#include "TestingKit/TestingSort.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QImageReader>
#include <QLocale>
#include <QPointer>
#include <QUrl>
#include <QtConcurrentRun>
#include <algorithm>

namespace Pelorin {

namespace {

// A 1280 × 800 frame is 4 MB decoded; 64 MB refuses a 20000 × 20000 one before it is allocated.
constexpr int frameAllocationLimitMB = 64;

BetaTwoFAPrompt waitingPrompt(const QDateTime &since)
{
    // No event described this prompt, so it gets the default code type and no screenshot.
    return { Outside(QStringLiteral("verification")), std::nullopt, since };
}

} // namespace

std::optional<BetaRunDetail::EncodedFrame> BetaRunDetail::readFrame(const QString &base64)
{
    // Without the abort option the decoder would skip characters that are not Base64 and hand on
    // altered bytes.
    const QByteArray::FromBase64Result bytes
        = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // toLatin1 turns anything outside Latin-1 into "?", which the strict decoder refuses.
    if (!bytes || bytes.decoded.isEmpty())
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes.decoded);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // size() reads the header only; an image format that can't tell its size this way gives an
    // invalid size and is refused below.
    const QSize size = reader.size();
    // Counts 4 bytes a pixel, widened to 64 bits before multiplying so that huge header values
    // don't overflow an int. 4096 × 4096 is exactly 64 MB and passes; one more column is refused.
    if (!reader.canRead() || !size.isValid() || size.isEmpty()
        || qint64(size.width()) * size.height() * 4 > qint64(frameAllocationLimitMB) * 1024 * 1024)
        return std::nullopt;
    return EncodedFrame { bytes.decoded, size };
}

std::optional<QImage> BetaRunDetail::decodeFrame(const EncodedFrame &frame, QSize shown)
{
    QBuffer buffer;
    buffer.setData(frame.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // readFrame() judged the size by the header; this limit holds for the memory the decode itself
    // asks for, also when a caller comes with a frame from elsewhere.
    reader.setAllocationLimit(frameAllocationLimitMB);
    // An empty `shown` means full size. The reader scales to exactly the size given, without
    // keeping proportions, so the caller has to pass one that fits the frame's shape, as fit()
    // does.
    if (!shown.isEmpty() && shown != frame.size)
        reader.setScaledSize(shown);
    QImage image = reader.read();
    // A good header doesn't promise a good body: a frame cut short can pass readFrame() and still
    // fail here.
    if (image.isNull())
        return std::nullopt;
    return image;
}

std::optional<QImage> BetaRunDetail::decodeFrame(const QString &base64)
{
    const auto frame = readFrame(base64);
    return frame ? decodeFrame(*frame) : std::nullopt;
}

BetaRunDetail::Countdown BetaRunDetail::countdown(const QDateTime &since, const QDateTime &now)
{
    const qint64 elapsed = since.msecsTo(now) / 1000; // whole seconds, toward zero
    // With `since` 55 seconds ago this is 300 - 55 = 245, shown below as 245 / 60 = 4 and 245 % 60
    // = 5, padded to "4:05". A `since` later than `now` makes elapsed negative and the wait longer
    // than 5:00.
    const qint64 remaining = twoFAWindowSeconds - elapsed;
    // Exactly 0 left counts as past, so "0:00 more" is never shown; the last running text says
    // 0:01.
    if (remaining <= 0)
        return { QStringLiteral(
                     "The 5-minute window has likely passed; the run will fail and can be restarted."),
            true };
    return { u"The run waits " + QString::number(remaining / 60) + u':'
            + QStringLiteral("%1").arg(remaining % 60, 2, 10, QLatin1Char('0')) + u" more, then fails.",
        remaining <= 60 };
}

QStringList BetaRunDetail::rowMenu(const BetaFinding &finding)
{
    QStringList items { QStringLiteral("Copy Title") };
    // Strict mode refuses a malformed address where the default mode would mend it. The host test
    // below drops relative ones: "/login" parses as a valid URL but gives a browser nothing to
    // open.
    const QUrl page(finding.url.wire(), QUrl::StrictMode);
    if (!finding.url.isEmpty() && page.isValid() && !page.host().isEmpty())
        items.append(QStringLiteral("Open Page in Browser"));
    if (finding.reproductionScript)
        items.append(QStringLiteral("Copy Reproduction Script"));
    return items;
}

BetaRunDetail::EmptyTable BetaRunDetail::emptyTable(
    const std::optional<BetaRun> &run, bool hasFindings, const QString &search)
{
    // The order of the cases matters: a run still active without findings says "Exploring…" even
    // while a search is typed, since the search isn't what leaves the table empty. `hasFindings`
    // is about the findings before filtering.
    if (run && RunStatus::isActive(run->status.wire()) && !hasFindings)
        return { ShownText::ours(QStringLiteral("Exploring…")), QStringLiteral("binoculars"),
            ShownText::ours(QStringLiteral("Findings stream in as the AI tester discovers them.")) };
    if (hasFindings && !search.isEmpty())
        return { OutsideText::sentence(QStringLiteral("No results for “%1”"), search),
            QStringLiteral("magnifyingglass"),
            ShownText::ours(QStringLiteral("Check the spelling or try a new search.")) };
    // Reached only with an empty search, so the severity or review filter is what hides the rows.
    if (hasFindings)
        return { ShownText::ours(QStringLiteral("No findings match the filters")),
            QStringLiteral("line.3.horizontal.decrease.circle"), ShownText() };
    return { ShownText::ours(QStringLiteral("No findings")), QStringLiteral("checkmark.seal"),
        ShownText::ours(QStringLiteral("This run didn't find any issues.")) };
}

QString BetaRunDetail::cutText(qsizetype loaded, qsizetype limit, qint64 total)
{
    const QString cut = BetaTesting::findingsCutText(loaded, limit, total);
    return cut.isEmpty() ? cut : cut + u". Filters and search apply to these.";
}

QList<BetaFindingColumn> BetaRunDetail::findingColumns()
{
    using Key = BetaRunDetailModel::SortKey;
    // Keep this order in step with the FindingColumn enum. The sort key is not the column's
    // position: Status is column 2 here but SortKey 5, and Category is column 3 but SortKey 2.
    // SortKey::Upvotes has no column.
    return {
        { QStringLiteral("Severity"), 70, 80, int(Key::Severity), BetaFindingCells::severity },
        { QStringLiteral("Finding"), 180, 280, int(Key::Title),
            [](const BetaFinding &f, int role, const QDateTime &) -> QVariant {
                switch (role) {
                case Qt::DisplayRole:
                    return f.title.row();
                case Qt::ToolTipRole:
                    // An invalid QVariant means no tooltip, where an empty string would be a value
                    // of its own.
                    return f.description.isEmpty() ? QVariant() : QVariant(f.description.toolTip());
                case TestingRoles::Detail:
                    return f.path();
                // The two extra roles hand out the raw values; the title block's painter decides
                // how they look.
                case ReviewRole:
                    return f.confirmed;
                case RegressionRole:
                    return f.isRegression;
                default:
                    return {};
                }
            } },
        { QStringLiteral("Status"), 70, 80, int(Key::Status), BetaFindingCells::status },
        { QStringLiteral("Category"), 80, 100, int(Key::Category),
            [](const BetaFinding &f, int role, const QDateTime &) -> QVariant {
                if (role == Qt::DisplayRole)
                    return Outside(f.categoryLabel()).row();
                if (role == TestingRoles::Tint)
                    return int(NamedColor::Secondary);
                return {};
            } },
        { QStringLiteral("Found"), 60, 70, int(Key::Discovered),
            [](const BetaFinding &f, int role, const QDateTime &) -> QVariant {
                // Only the local time of day is shown, without the date; a finding without a time
                // gets a dash. Sorting doesn't use this text but discoveredSortKey().
                if (role == Qt::DisplayRole)
                    return f.discoveredAt
                        ? QLocale().toString(f.discoveredAt->toLocalTime().time(), QLocale::ShortFormat)
                        : QStringLiteral("—");
                if (role == TestingRoles::Tint)
                    return int(NamedColor::Secondary);
                return {};
            } },
    };
}

BetaRunDetailModel::BetaRunDetailModel(
    AppModel &app, QString runId, std::optional<QString> selection, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_runId(std::move(runId))
    , m_table(new BetaFindingsModel(
          BetaRunDetail::findingColumns(), [&app] { return app.clock().now(); }, this))
    , m_selection(std::move(selection))
    , m_toast(new TestingToastText(app.clock(), this))
{
    // Both functions read the filter, search and sort members at the time of the call, so a setter
    // has to change its member before it asks the table to refilter.
    m_table->setFilter([this](const BetaFinding &f) { return keeps(f); });
    m_table->setLess([this](const BetaFinding &a, const BetaFinding &b) { return less(a, b); });
    // The requested column becomes the first rule and the older rules stay behind it as
    // tie-breakers. From [Severity], a request for Title gives [Title, Severity]; one for Severity
    // again gives [Severity, Title], since the key's former rule is removed first.
    connect(m_table, &BetaFindingsModel::sortRequested, this, [this](int key, Qt::SortOrder order) {
        QList<SortRule> rules = m_sortOrder;
        rules.removeIf([key](const SortRule &r) { return int(r.key) == key; });
        rules.prepend({ SortKey(key), order });
        setSortOrder(std::move(rules));
    });
    // Whether the table was replaced, grew or had one finding edited, the page hears the same
    // signal.
    connect(m_table, &BetaFindingsModel::findingsReset, this, &BetaRunDetailModel::findingsChanged);
    connect(m_table, &BetaFindingsModel::findingAppended, this, &BetaRunDetailModel::findingsChanged);
    connect(m_table, &BetaFindingsModel::findingChanged, this, &BetaRunDetailModel::findingsChanged);
}

BetaRunDetailModel::~BetaRunDetailModel() = default;

void BetaRunDetailModel::start()
{
    // After dropped events, a reload: a missed finding or end comes back with it.
    m_events.start(
        this, m_app.events(), [this] { return reload(); },
        [this](RunnerEvent event) { return handle(std::move(event)); });
}

void BetaRunDetailModel::pause()
{
    m_events.stop();
}

QString BetaRunDetailModel::markdownFileName() const
{
    return u"beta-test-report-" + BetaTesting::fileNamePart(m_runId) + u".md";
}

QCoro::Task<> BetaRunDetailModel::exportMarkdown()
{
    QPointer self(this);
    UrlPath path = UrlPath::segments({ QStringLiteral("beta-testing"), QStringLiteral("runs"), m_runId,
        QStringLiteral("export"), QStringLiteral("markdown") });
    const WFRunnerLink runner { m_app.supervisor(), m_app.auth() };
    const auto bytes = co_await TestingDownload::data(runner, std::move(path));
    if (!self)
        co_return;
    // The retry starts the whole export again, download included, since no bytes were received to
    // keep.
    if (!bytes) {
        fail(BetaRequests::failureText(bytes.error()),
            RetryAction::after(bytes.error(), [this] { return exportMarkdown(); }));
        co_return;
    }
    if (!m_save)
        co_return;
    // Three outcomes: an error text goes to the banner with a retry, false means the user
    // cancelled and shows nothing, true shows the toast.
    const std::expected<bool, QString> written = m_save(*bytes, markdownFileName());
    if (!written)
        fail(Outside(written.error()).shown(), [this] { return exportMarkdown(); }); // the system's words
    else if (*written)
        m_toast->show(ShownText::ours(QStringLiteral("Report saved")));
}

// ---- state ----

void BetaRunDetailModel::setLoadState(LoadState state)
{
    if (m_state == state)
        return;
    m_state = std::move(state);
    Q_EMIT loadStateChanged();
}

void BetaRunDetailModel::setSelection(std::optional<QString> id)
{
    if (m_selection == id)
        return;
    m_selection = std::move(id);
    Q_EMIT selectionChanged();
}

void BetaRunDetailModel::clearTwoFA()
{
    if (!m_twoFA)
        return;
    m_twoFA.reset();
    Q_EMIT twoFAChanged();
}

void BetaRunDetailModel::setActionError(std::optional<ShownText> text)
{
    // The same text alone is no reason to return: a retry or the code flag left from fail() still
    // has to be cleared, or it would belong to a text that no longer offers it.
    if (m_actionError == text && !m_retry.has() && !m_codeFailed)
        return;
    m_actionError = std::move(text);
    m_retry.clear();
    m_codeFailed = false;
    Q_EMIT actionErrorChanged();
}

void BetaRunDetailModel::fail(const ShownText &text, RetryAction::Action again, bool codeFailed)
{
    // Text, flag and retry are all replaced before the signal, so a listener never sees a new text
    // with the old retry. The signal fires even for an equal text, so a second failure in a row is
    // announced too.
    m_actionError = text;
    m_codeFailed = codeFailed;
    m_retry.set(std::move(again));
    Q_EMIT actionErrorChanged();
}

void BetaRunDetailModel::retry()
{
    // A code's failure holds no action to run. Going on would only wipe its text, while the code
    // still waits in its panel.
    if (m_codeFailed)
        return;
    // The action is taken out first because setActionError() clears m_retry. It runs last, so that
    // a new failure it reports isn't wiped by that call.
    RetryAction again = std::exchange(m_retry, {});
    setActionError(std::nullopt);
    again.run();
}

QString BetaRunDetailModel::cutText() const
{
    // Uses the count of the last load, not the table's present size, so findings that arrived live
    // don't make the list look less cut. Without a run the total is 0.
    return BetaRunDetail::cutText(m_loadedCount, findingsLimit, m_run ? m_run->findingsCount.value_or(0) : 0);
}

// The panel shows while the run waits, so a prompt is there whenever it does; once the run moves
// on, the prompt and a code's failure go.
void BetaRunDetailModel::followWaiting()
{
    const bool waits = m_run && m_run->status == u"twofa_pending";
    // A prompt already there is left alone, so reloading a waiting run doesn't start its countdown
    // again.
    if (waits && !m_twoFA) {
        m_twoFA = waitingPrompt(m_app.clock().now());
        Q_EMIT twoFAChanged();
    } else if (!waits) {
        clearTwoFA();
        // Only a code's failure goes with the wait; the text and retry of a failed Stop or export
        // stay.
        if (m_codeFailed)
            setActionError(std::nullopt);
    }
}

void BetaRunDetailModel::setSeverityFilter(const QString &severity)
{
    if (m_severity == severity)
        return;
    m_severity = severity;
    // The order matters here and in the two setters below: followFilter() asks the table which
    // rows are shown, so the table has to be refiltered first, and the signal comes last so that
    // listeners find rows and selection already in step.
    m_table->refilter();
    followFilter();
    Q_EMIT filterChanged();
}

void BetaRunDetailModel::setReviewFilter(const QString &review)
{
    if (m_review == review)
        return;
    m_review = review;
    m_table->refilter();
    followFilter();
    Q_EMIT filterChanged();
}

void BetaRunDetailModel::setSearch(const QString &search)
{
    if (m_search == search)
        return;
    m_search = search;
    m_table->refilter();
    followFilter();
    Q_EMIT filterChanged();
}

void BetaRunDetailModel::setSortOrder(QList<SortRule> order)
{
    if (m_sortOrder == order)
        return;
    m_sortOrder = std::move(order);
    // Sorting hides no row, so unlike the filters it leaves the selection alone.
    m_table->refilter();
    Q_EMIT filterChanged();
}

void BetaRunDetailModel::followFilter()
{
    // rowOf() finds only rows that are shown, so a negative row means the selected finding is
    // filtered out. With nothing selected the first row is picked as well.
    if (m_selection && m_table->rowOf(*m_selection) >= 0)
        return;
    const BetaFinding *first = m_table->findingAt(0);
    setSelection(first ? std::optional(first->id.key()) : std::nullopt);
}

bool BetaRunDetailModel::keeps(const BetaFinding &f) const
{
    if (m_severity != u"all" && f.severity != QStringView(m_severity))
        return false;
    // The filter is held as text, so the number is compared as text: -1 becomes "-1" and matches
    // only that choice.
    if (m_review != u"all" && QString::number(f.confirmed) != m_review)
        return false;
    if (m_search.isEmpty())
        return true;
    // The search looks in title, address, category and labels, ignoring case. The description
    // isn't searched, so a word that appears only there hides the finding.
    const auto has = [this](const QString &text) { return text.contains(m_search, Qt::CaseInsensitive); };
    return has(f.title.wire()) || has(f.url.wire()) || has(f.category.wire())
        || std::any_of(
            f.labels.begin(), f.labels.end(), [&has](const Outside &label) { return has(label.wire()); });
}

bool BetaRunDetailModel::less(const BetaFinding &a, const BetaFinding &b) const
{
    const auto compare = [](SortKey key, const BetaFinding &a, const BetaFinding &b) -> int {
        switch (key) {
        case SortKey::Severity:
            return TestingSort::threeWay(a.severityRank(), b.severityRank());
        case SortKey::Title:
            // This compares by character code and minds case, so "Zoom" comes before "apple" in
            // ascending order.
            return QString::compare(a.title.wire(), b.title.wire());
        case SortKey::Category:
            return QString::compare(a.category.wire(), b.category.wire());
        case SortKey::Discovered:
            return TestingSort::threeWay(a.discoveredSortKey(), b.discoveredSortKey());
        case SortKey::Status:
            return QString::compare(a.workflowStatus.wire(), b.workflowStatus.wire());
        // Leaves the switch for the return below it, which compares upvotes. A new SortKey needs
        // its own case, or it would sort by upvotes too.
        case SortKey::Upvotes:
            break;
        }
        return TestingSort::threeWay(a.upvoteSortKey(), b.upvoteSortKey());
    };
    // compare() gives the ascending result and knows nothing of a rule's direction; the rules with
    // their directions go to TestingSort::before().
    return TestingSort::before(m_sortOrder, [&](auto key) { return compare(key, a, b); });
}

QList<BetaFinding> BetaRunDetailModel::visible() const
{
    return m_table->shown();
}

// ---- loading ----

QCoro::Task<> BetaRunDetailModel::reload()
{
    co_await m_load.run([this](CancellationToken cancel) { return load(cancel); });
}

void BetaRunDetailModel::refresh()
{
    // For callers that can't await, such as a button's slot; the outcome shows through the load
    // state.
    detach(reload());
}

QCoro::Task<> BetaRunDetailModel::load(CancellationToken cancel)
{
    QPointer self(this);
    setLoadState(LoadState::loading());
    HttpRequest runRequest
        = BetaRequests::make("GET", { QStringLiteral("runs"), m_runId }, std::nullopt, cancel);
    HttpRequest findingsRequest = BetaRequests::make(
        "GET", { QStringLiteral("runs"), m_runId, QStringLiteral("findings") }, std::nullopt, cancel);
    findingsRequest.query = { { QStringLiteral("limit"), QString::number(findingsLimit) } };
    // Both go out at once; neither is applied before both have answered.
    // A run without its status, or of another id, never shows as the one asked for.
    auto runTask = BetaRequests::get<BetaRunReply>(m_app, std::move(runRequest), m_runId);
    auto findingsTask = BetaRequests::get<BetaFindingsReply>(m_app, std::move(findingsRequest));
    const auto record = co_await std::move(runTask);
    const auto findingsReply = co_await std::move(findingsTask);
    // A cancelled load leaves everything as it is, the load state included; otherwise an older
    // reply could overwrite what a newer load has set.
    if (!self || cancel.isCancelled())
        co_return;
    // Each reply is applied on its own: a run whose findings failed still shows, and findings whose
    // run failed still list; the page names what it couldn't read.
    std::optional<ShownText> runFailure;
    std::optional<ShownText> findingsFailure;
    if (record) {
        BetaRun run = record->record;
        if (m_run != run) {
            m_run = std::move(run);
            Q_EMIT runChanged();
        }
        // Also runs when the run is unchanged: clearTwoFA() may have dropped the prompt while the
        // run still waits, and this puts one back.
        followWaiting();
    } else {
        runFailure = BetaRequests::failureText(record.error());
    }
    // Without a list the run's tiles would count findings that "No findings" denies.
    auto findings = BetaInsights::runFindingsIn(findingsReply, record ? m_run->findingsCount.value_or(0) : 0);
    if (findings) {
        m_findingsRead = true;
        // The size has to be read before the next line moves the list away.
        m_loadedCount = findings->size();
        m_table->setFindings(std::move(*findings));
        // Takes the first row as filtered and sorted, not the first of the reply. A selection that
        // is already set stays, even if its finding isn't in the new list.
        if (!m_selection) {
            const QList<BetaFinding> shown = visible();
            if (!shown.isEmpty())
                setSelection(shown.first().id.key());
        }
    } else {
        findingsFailure = findings.error();
    }
    // Both read means loaded. Both failed shows one text, the run's unless that request was only
    // cancelled. One failed shows its text and a line naming the part: with the run read and the
    // findings refused, that part is "Findings".
    if (!runFailure && !findingsFailure)
        setLoadState(LoadState::loaded());
    else if (runFailure && findingsFailure)
        // A reply dropped as the session ended (the other's 401) never hides the failure that caused it.
        setLoadState(LoadState::failed(
            !record && BetaRequests::isCancellation(record.error()) ? *findingsFailure : *runFailure));
    else
        setLoadState(LoadState::failed(OutsideText::lines({ runFailure.value_or(*findingsFailure),
            ShownText::ours(StaleFigures::unread(
                { runFailure ? QStringLiteral("Run") : QStringLiteral("Findings") })) })));
    // A half that failed doesn't stop the request for the webapp, since the other half can still
    // supply its id; only the live view is left out.
    const bool failed = m_state.isFailed();

    // The webapp's name, from the run or else from its findings.
    const QString projectId = m_run      ? m_run->projectId.wire()
        : !m_table->findings().isEmpty() ? m_table->findings().first().projectId.wire()
                                         : QString();
    // Asked for until found, then kept, so later reloads save this request. A webapp absent from
    // the list leaves m_project empty and is looked up again next time.
    if (!m_project && !projectId.isEmpty()) {
        HttpRequest projects
            = BetaRequests::make("GET", { QStringLiteral("projects") }, std::nullopt, cancel);
        const auto all = co_await BetaRequests::get<BetaProjectsReply>(m_app, std::move(projects));
        if (!self || cancel.isCancelled())
            co_return;
        // Only the webapp's name: without it the page names the run.
        if (all) {
            if (const BetaProject *project = BetaInsights::projectOf(all->items, projectId)) {
                m_project = *project;
                Q_EMIT runChanged();
            }
        }
    }
    // Going on could replace the failure just shown with one about the live view.
    if (failed)
        co_return;
    // The live view's links failing keep those shown, and the page says so.
    const std::optional<RunnerError> live = co_await loadLiveInfo();
    // The load state is already loaded here and only turns to failed. loadLiveInfo() gets no
    // cancellation token, so this load checks its own after the wait.
    if (self && live && !BetaRequests::isCancellation(*live) && !cancel.isCancelled())
        setLoadState(LoadState::failed(BetaRequests::failureText(*live)));
}

QCoro::Task<std::optional<RunnerError>> BetaRunDetailModel::loadLiveInfo()
{
    QPointer self(this);
    HttpRequest request
        = BetaRequests::make("GET", { QStringLiteral("runs"), m_runId, QStringLiteral("live-view") });
    const auto info = co_await BetaRequests::get<BetaLiveInfo>(m_app, std::move(request));
    if (!info)
        co_return info.error();
    // An unchanged answer isn't signalled. A model that is gone reports no failure either, as
    // nobody is left to show it.
    if (!self || m_liveInfo == *info)
        co_return std::nullopt;
    m_liveInfo = *info;
    Q_EMIT liveInfoChanged();
    co_return std::nullopt;
}

QCoro::Task<> BetaRunDetailModel::stop()
{
    QPointer self(this);
    HttpRequest request = BetaRequests::make(
        "POST", { QStringLiteral("runs"), m_runId, QStringLiteral("stop") }, JSONValue::emptyObject());
    const auto reply = co_await BetaRequests::act(m_app, std::move(request));
    if (!self)
        co_return;
    // A failure doesn't return: the reload below shows where the run really stands, for example
    // that it had already ended. The reload leaves the failure's text and retry in place.
    if (!reply)
        fail(BetaRequests::failureText(reply.error()),
            RetryAction::after(reply.error(), [this] { return stop(); }));
    co_await reload();
}

QCoro::Task<bool> BetaRunDetailModel::sendCode(QString code)
{
    const QString trimmed = trimmedHorizontally(code);
    // One code at a time: a second call while the first is under way is dropped without a message,
    // as is a blank code.
    if (m_sendingCode || trimmed.isEmpty())
        co_return false;
    QPointer self(this);
    m_sendingCode = true;
    // isSendingCode() has no signal of its own, so twoFAChanged() announces it here and once the
    // reply is in.
    Q_EMIT twoFAChanged();
    // The code goes only into the request body: never into a log or an error text.
    HttpRequest request
        = BetaRequests::make("POST", { QStringLiteral("runs"), m_runId, QStringLiteral("provide-2fa") },
            JSONValue::object({ { QStringLiteral("code"), trimmed } }));
    const auto reply = co_await BetaRequests::act(m_app, std::move(request));
    if (!self)
        co_return false;
    // Reset before the outcome is looked at; left set on either path, it would make later codes be
    // dropped above.
    m_sendingCode = false;
    if (!reply) {
        const RunnerError &error = reply.error();
        // For this request a 404 means the wait is over, which the general failure text wouldn't
        // say. The empty retry and the flag leave sending again to the panel.
        fail(error.kind() == RunnerError::Kind::Server && error.status() == 404
                ? ShownText::ours(QStringLiteral(
                    "The run is no longer waiting for a code. It may have timed out after 5 minutes; "
                    "start it again."))
                : BetaRequests::failureText(error),
            {}, true);
        Q_EMIT twoFAChanged();
        co_return false;
    }
    if (m_codeFailed)
        setActionError(std::nullopt);
    // A run that still waits after the code was taken gets a fresh prompt, counted from now, with
    // what the runner last said of it (the code's type, the page's screenshot).
    if (m_twoFA)
        m_twoFA->since = m_app.clock().now();
    // The run may have moved on through an event while the code was being sent; then this removes
    // the prompt. If it still waits, the prompt stays until a later status ends the wait.
    followWaiting();
    Q_EMIT twoFAChanged();
    m_toast->show(ShownText::ours(QStringLiteral("Code sent — the run will resume")));
    co_return true;
}

// ---- live events ----

QCoro::Task<> BetaRunDetailModel::handle(RunnerEvent event)
{
    if (event.runId() != m_runId)
        co_return;
    const JSONValue payload = event.payload();
    const Outside type = event.type();
    if (type == u"beta_test_progress") {
        // Taken before the merge, which may change the status; the live view below is asked for
        // only if the run was active before this event.
        const bool wasActive = m_run && RunStatus::isActive(m_run->status.wire());
        if (m_run) {
            BetaRun merged = *m_run;
            // Applied to a copy, so that an event which changes nothing can be told apart and
            // sends no signal.
            merged.applyProgress(payload, m_app.clock().now());
            if (merged != *m_run) {
                m_run = std::move(merged);
                Q_EMIT runChanged();
            }
        }
        followWaiting();
        const std::optional<Outside> status = event.status();
        // The event only says that the run ended; the full record and the findings come with the
        // load. Returning then skips the live view request, which the load makes itself.
        if (status && RunnerEvent::terminalStatuses.contains(*status)) {
            co_await reload();
            co_return;
        }
        // While such a run has no link yet, further progress events ask again until one arrives.
        // The failure is therefore dropped here and not shown.
        if (wasActive && !(m_liveInfo && m_liveInfo->devtoolsFrontendUrl) && m_run
            && m_run->liveViewMode == u"cdp")
            co_await loadLiveInfo();
    } else if (type == u"beta_test_finding") {
        auto decoded = JSONDecoder::decode<BetaFinding>(payload["finding"], JSONDecoder::Mode::Runner);
        if (!decoded) {
            // A finding we can't read is read again with the run's list, never shown made up.
            co_await reload();
            co_return;
        }
        // Copied before the finding is moved into the table on the next line.
        const QString id = decoded->id.key();
        m_table->append(std::move(*decoded)); // a known id changes nothing
        if (!m_selection)
            setSelection(id);
    } else if (type == u"beta_test_2fa_required") {
        // This event can arrive before the progress event with the new status. With the old status
        // left in place, the next followWaiting() would take the prompt away again.
        if (m_run && m_run->status != u"twofa_pending") {
            m_run->status = Outside(QStringLiteral("twofa_pending"));
            Q_EMIT runChanged();
        }
        // An unreadable payload still gives a prompt, with default values, since the run waits
        // either way. A prompt already shown is replaced and its countdown starts anew.
        auto asked = readPayload<BetaTwoFAPayload>(payload).value_or(BetaTwoFAPayload {});
        m_twoFA = BetaTwoFAPrompt { std::move(asked.codeType), std::move(asked.screenshotPath),
            m_app.clock().now() };
        Q_EMIT twoFAChanged();
    } else if (type == u"beta_test_screenshot") {
        takeFrame(payload);
    } else if (type == u"beta_test_video_ready") {
        // The recording's path is part of the live view's answer, so it is read again from there.
        co_await loadLiveInfo();
    }
}

void BetaRunDetailModel::takeFrame(const JSONValue &payload)
{
    // A frame that is not there changes nothing: fit() without one would fit the shown frame again.
    std::optional<QString> data
        = readPayload<BetaScreenshotPayload>(payload).value_or(BetaScreenshotPayload {}).data;
    if (!data)
        return;
    fit(std::move(data));
}

void BetaRunDetailModel::setFrameRoom(QSize room)
{
    // An empty room, as a collapsed view would give, is ignored and the last usable one is kept.
    if (room == m_frameRoom || room.isEmpty())
        return;
    m_frameRoom = room;
    if (m_frame && !m_fitting)
        fit(std::nullopt); // a job under way fits again for the new room when it lands
}

// Reads a new frame (`base64`) or takes the current one, and decodes it at the size that fits the
// room, on a pool thread: a decode takes longer than a frame's share of the main thread. A newer
// frame makes an older one that is still waiting or decoding moot.
void BetaRunDetailModel::fit(std::optional<QString> base64)
{
    // The number is held twice: m_frameGeneration is read on the main thread, the shared atomic by
    // the jobs on the pool.
    const quint64 generation = ++m_frameGeneration;
    m_newestFrame->store(generation);
    m_fitting = true;
    struct Frame
    {
        std::optional<BetaRunDetail::EncodedFrame> image;
        QImage fitted;
    };
    auto out = std::make_shared<Frame>();
    // Has to be read before `base64` is moved into the job below.
    const bool fresh = base64.has_value();
    // The job captures copies and shared pointers but not `this`, so the model can be destroyed
    // while it runs. Copying m_frame is cheap, as its bytes are implicitly shared.
    QFuture<void> job = QtConcurrent::run([out, text = std::move(base64), current = m_frame,
                                              room = m_frameRoom, newest = m_newestFrame, generation] {
        if (newest->load() != generation) // a flood decodes only the frames still newest
            return;
        out->image = text ? BetaRunDetail::readFrame(*text) : current;
        // Looked at again between reading the header and the costly decode, in case a newer frame
        // came meanwhile.
        if (!out->image || newest->load() != generation)
            return;
        // 1280 × 800 in a room of 240 × 260 gives 240 × 150; a smaller frame is scaled up. A 4000
        // × 4 strip would come out with height 0, an empty size that decodeFrame() takes as full
        // size, hence the minimum of 1 × 1.
        const QSize shown = out->image->size.scaled(room, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        if (auto fitted = BetaRunDetail::decodeFrame(*out->image, shown))
            out->fitted = std::move(*fitted);
    });
    // Everything is passed as a parameter and nothing captured: this lambda is gone when fit()
    // returns, while parameters live on in the coroutine until it ends.
    const auto apply = [](QPointer<BetaRunDetailModel> self, QFuture<void> job, quint64 generation,
                           std::shared_ptr<Frame> out, QSize room, bool fresh) -> QCoro::Task<> {
        co_await job;
        // An outdated job returns without touching m_fitting, because the newer one is still under
        // way and resets it when it lands.
        if (!self || generation != self->m_frameGeneration)
            co_return;
        self->m_fitting = false;
        if (out->image && !out->fitted.isNull()) {
            // Only a new frame changes the time; fitting the same frame to another room doesn't
            // make it look newer.
            if (fresh) {
                self->m_frame = std::move(out->image);
                self->m_frameAt = self->m_app.clock().now();
            }
            self->m_fitted = std::move(out->fitted);
            Q_EMIT self->frameChanged();
        }
        // The room changed while the job ran and setFrameRoom() left the work to this point. The
        // next job takes the present room, so this ends once the room stays the same.
        if (self->m_frame && room != self->m_frameRoom)
            self->fit(std::nullopt);
    };
    detach(apply(QPointer(this), std::move(job), generation, std::move(out), m_frameRoom, fresh));
}

} // namespace Pelorin

#include "moc_BetaRunDetailModel.cpp"
