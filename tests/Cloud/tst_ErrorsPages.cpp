// The error group pages against the fake cloud: the list's reload key, status changes and their
// alert, the detail's status change and its reload of every cloud page, and their texts.
#include "AppFixture.h"
#include "AppModel/ErrorRoute.h"
#include "Charts/DashboardComponents.h"
#include "Cloud/CloudAnalyticsKit.h"
#include "Cloud/ErrorDetailView.h"
#include "Cloud/ErrorsListView.h"
#include "Cloud/ErrorsText.h"
#include "CloudInsightsFixture.h"
#include "PostedEvents.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"
#include "Widgets/Labels.h"
#include "Widgets/NavStack.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTableView>
#include <QTimeZone>
#include <QToolButton>

using namespace Pelorin;
using namespace Pelorin::Test;
using namespace Qt::StringLiterals;

namespace {

ErrorGroupDetail errorsDetailWith(
    int events, const QString &fingerprint = u"0123456789abcdef0123456789abcdef01234567"_s)
{
    ErrorGroupDetail detail = FakeCloud::sampleErrorGroupDetail();
    detail.g.fingerprint = Outside(fingerprint);
    detail.g.resolvedAt.reset();
    detail.g.culprit.reset();
    detail.events.clear();
    for (int i = 0; i < events; ++i) {
        ErrorEvent event;
        event.id = i + 1;
        event.ts = FakeCloud::sampleDate();
        event.release = Outside(u"1.%1"_s.arg(i % 7));
        event.userExternalId = Outside(u"u%1"_s.arg(i % 3));
        detail.events.append(event);
    }
    return detail;
}

} // namespace

// The tests work at three levels: the text functions alone, the models without a widget, and whole
// views. A model without a view loads only after the test calls appeared() on its reload, while a
// view's loading follows from show(). Replies are set before the action that fetches them, since
// an answer given later replaces the earlier one only for requests still to come.
class tst_ErrorsPages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected texts are English, so the result must not depend on the machine's locale. The
    // default holds for the whole process, not just for this class.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void listTexts()
    {
        QCOMPARE(ErrorsText::listSubtitle(true, InsightRange::Week),
            u"Production apps · exceptions grouped into issues · past 7 days"_s);
        QCOMPARE(ErrorsText::listSubtitle(false, InsightRange::Year),
            u"All environments · exceptions grouped into issues · past year"_s);
        QCOMPARE(ErrorsText::emptyText(ErrorStatus::Open), u"No open issues — nice."_s);
        // The empty optional stands for no status filter. Each element is wrapped in std::optional
        // so that the list has a single element type.
        for (std::optional<ErrorStatus> other : { std::optional(ErrorStatus::Resolved),
                 std::optional(ErrorStatus::Ignored), std::optional<ErrorStatus>() })
            QCOMPARE(ErrorsText::emptyText(other), u"Nothing here."_s);
        const QString sample
            = uR"x({ "errors": [{ "type": "TypeError", "message": "Cannot read properties of undefined (reading 'id')",
  "stack": "TypeError: …\n    at checkout (/app/routes/checkout.ts:42:13)", "url": "/checkout", "user_id": "u_123", "release": "1.4.2" }] })x"_s;
        QCOMPARE(ErrorsText::sampleBody(), sample);
        ErrorGroup group = FakeCloud::sampleErrorGroups().groups.first();
        group.message = Outside(u"line one\nline two"_s);
        // The copy keeps the message's line break, unlike the list row, which shows only the first
        // line.
        QCOMPARE(ErrorsText::copyText(group), u"TypeError: line one\nline two"_s);
        QCOMPARE(ErrorsText::statusPill(Outside(u"resolved"_s)), std::optional(u"Resolved"_s));
        // A status the app doesn't know gives no pill text here; the cloud's own word is not
        // passed through.
        QCOMPARE(ErrorsText::statusPill(Outside(u"weird"_s)), std::nullopt);
        group.culprit.reset();
        // With no culprit in front, the text begins at the separator.
        QVERIFY(ErrorsText::rowMeta(group).text().startsWith(u"· last "_s));
        // Its dates follow "last" and "first": counted, never "first last week".
        const QDateTime now(QDate(2026, 6, 15), QTime(12, 0), Qt::UTC);
        group.lastSeenAt = now.addDays(-1);
        group.firstSeenAt = now.addDays(-8);
        QCOMPARE(ErrorsText::rowMeta(group, now), u"· last 1 day ago · first 1 week ago"_s);
        // Takes the last two parts of the path, so the check doesn't depend on what comes before
        // them.
        QCOMPARE(ErrorsText::webUrl(42).path().section(u'/', -2), u"errors/42"_s);
    }

    void detailTexts()
    {
        // 14 events hold 7 different releases and 3 different users, so the user count must come
        // from distinct ids and not from the number of events.
        const ErrorGroupDetail seven = errorsDetailWith(14, u"short"_s);
        const auto rows = ErrorsText::detailRows(seven);
        QStringList labels;
        for (const auto &row : rows)
            labels.append(row.label);
        QCOMPARE(labels,
            (QStringList { u"Total events"_s, u"Users (recent)"_s, u"First seen"_s, u"Last seen"_s,
                u"Releases"_s, u"Fingerprint"_s }));
        QCOMPARE(rows.at(1).value, u"3"_s);
        // Only five of the seven releases are listed. Each sits between U+2068 and U+2069, the
        // Unicode marks that isolate its text direction, so a right-to-left name can't reorder the
        // commas and names around it.
        QCOMPARE(rows.at(4).value,
            u"\u20681.0\u2069, \u20681.1\u2069, \u20681.2\u2069, \u20681.3\u2069, \u20681.4\u2069"_s);
        QCOMPARE(rows.at(5).value, u"short"_s);
        // The default fingerprint has 40 characters and is cut to its first 16. The five of
        // "short" above are shown whole.
        QCOMPARE(ErrorsText::detailRows(errorsDetailWith(0)).last().value, u"0123456789abcdef"_s);
        QCOMPARE(ErrorsText::detailRows(errorsDetailWith(0)).at(1).value, u"0"_s);
        const auto full = ErrorsText::detailRows(FakeCloud::sampleErrorGroupDetail());
        // The sample has a resolved date, so this row follows "Last seen" and takes index 4, where
        // "Releases" stood above.
        QCOMPARE(full.at(4).label, u"Resolved"_s);
        // Both values fit 40 plus 24 for each row: 64 for one, 280 for ten. From there the height
        // stays at 280, and the table scrolls from the eleventh row on.
        QCOMPARE(ErrorsText::eventsTableHeight(1), 64);
        QCOMPARE(ErrorsText::eventsTableHeight(10), 280);
        QCOMPARE(ErrorsText::eventsTableHeight(25), 280);
        QVERIFY(!ErrorsText::eventsTableScrolls(10));
        QVERIFY(ErrorsText::eventsTableScrolls(11));
    }

    void filterChangeReloadsWithTheNewKeyAndDropsTheLateReply()
    {
        CloudInsightsFixture f;
        ErrorsListModel list(f.app(), std::nullopt);
        // No view exists to report that the page is on screen, so the test does it; without this
        // call the first load would not start.
        list.reload().appeared();
        QTRY_VERIFY(list.store().response().has_value());
        QCOMPARE(list.reload().identity(), list.reload().identity()); // stable
        // Requests from here on wait in the order they came: index 0 is the range change, index 1
        // the status change. Waiting for each count before the next step keeps that order certain.
        f.cloud.hold("GET", u"/api/v1/errors"_s);
        list.store().setRange(InsightRange::Year);
        QTRY_COMPARE(f.cloud.heldCount(), 1);
        list.store().setStatus(std::nullopt);
        QTRY_COMPARE(f.cloud.heldCount(), 2);
        ErrorGroupsResponse late = FakeCloud::sampleErrorGroups();
        late.summary.openIssues = 111;
        ErrorGroupsResponse current = FakeCloud::sampleErrorGroups();
        current.summary.openIssues = 7;
        // The newer request is answered first, with 7 open issues, and the older one after it with
        // 111. If the store took whichever reply came last, 111 would replace 7.
        QVERIFY(f.cloud.release(1, FakeCloud::reply(current.encode())));
        QTRY_COMPARE(list.store().response()->summary.openIssues, 7.0);
        QVERIFY(f.cloud.release(0, FakeCloud::reply(late.encode())));
        // Nothing signals that a reply was dropped, so a fixed wait gives a wrong update time to
        // show itself.
        QTest::qWait(50); // the late reply changes nothing meanwhile
        QCOMPARE(list.store().response()->summary.openIssues, 7.0);
        const auto requests = f.requestsTo(u"/api/v1/errors"_s);
        QCOMPARE(requests.last().queryValue(u"range"_s), u"1y"_s);
        // Null is stricter than empty: without a status filter the parameter should be absent, not
        // sent with an empty value.
        QVERIFY(requests.last().queryValue(u"status"_s).isNull());
    }

    void refreshRaisesTheCounterAndLeavingTheScreenStopsReloads()
    {
        CloudInsightsFixture f;
        ErrorsListModel list(f.app(), u"app_1"_s);
        QCOMPARE(list.title(), u"Issues"_s);
        list.reload().appeared();
        QTRY_COMPARE(f.countOf("GET", u"/api/v1/errors"_s), 1);
        // The key's last two parts, split at the dashes, are numbers that both stand at 0 before
        // the first refresh.
        QCOMPARE(list.reload().identity().section(u'-', -2), u"0-0"_s);
        list.reload().refresh();
        QTRY_COMPARE(f.countOf("GET", u"/api/v1/errors"_s), 2);
        // The refreshed request must still be limited to the app the list was made for.
        QCOMPARE(f.requestsTo(u"/api/v1/errors"_s).last().queryValue(u"appId"_s), u"app_1"_s);
        list.reload().disappeared();
        // A new cloud version and a new sort order would each call for a load on a page that is
        // showing. Both are changed here so that neither gets through while the page is hidden.
        f.app().setCloudVersion(f.app().cloudVersion() + 1);
        list.store().setSort(ErrorSort::Recent);
        QTest::qWait(50); // no load comes while hidden
        QCOMPARE(f.countOf("GET", u"/api/v1/errors"_s), 2);
        list.reload().appeared(); // coming back reloads at once
        // From 2 to 3: a single load on return makes up for both changes missed while hidden.
        QTRY_COMPARE(f.countOf("GET", u"/api/v1/errors"_s), 3);
    }

    void statusChangeReloadsOnceAndAFailureAlerts()
    {
        CloudInsightsFixture f;
        ErrorsListModel list(f.app(), std::nullopt);
        list.reload().appeared();
        QTRY_VERIFY(list.store().response().has_value());
        // Kept to show that the load after a status change does not come from raising the tick. If
        // it raised the tick as well, the list could load twice for one change.
        const qint64 tick = list.reload().tick();
        list.setStatus(42, ErrorStatus::Resolved);
        // The first load and the one after the change make 2. Waiting until loading ends lets the
        // store settle before the checks that follow.
        QTRY_COMPARE(f.countOf("GET", u"/api/v1/errors"_s), 2);
        QTRY_VERIFY(!list.store().isLoading());
        QCOMPARE(f.countOf("PATCH", u"/api/v1/errors/42"_s), 1);
        // Compares the exact bytes, so the body must be compact JSON with the status as its only
        // field.
        QCOMPARE(f.requestsTo(u"/api/v1/errors/42"_s).last().body, QByteArray(R"({"status":"resolved"})"));
        QCOMPARE(list.reload().tick(), tick);
        QVERIFY(!list.actionError().value());

        // From here every PATCH below this path fails, whatever the issue's number. The GET
        // answers stay as they were.
        f.cloud.answerPrefix("PATCH", u"/api/v1/errors/"_s, FakeCloud::errorReply(409, u"Group is locked"_s));
        list.setStatus(42, ErrorStatus::Ignored);
        QTRY_VERIFY(list.actionError().value().has_value());
        QCOMPARE(list.actionError().value()->title, u"Couldn't update issue"_s);
        QVERIFY(list.actionError().value()->message.text().contains(u"Group is locked"_s));
        // Still 2: a refused change alerts but does not load the list again.
        QCOMPARE(f.countOf("GET", u"/api/v1/errors"_s), 2);
    }

    void detailStatusChangeRaisesTheCloudVersion()
    {
        CloudInsightsFixture f;
        // Declared after the fixture, so the model goes first and never outlives the app it uses.
        ErrorDetail errorDetail(f);
        ErrorDetailModel &detail = *errorDetail.model;
        // Until the detail is loaded the title is a general word; afterwards it is the error's
        // type, with its message as the subtitle.
        QCOMPARE(detail.title(), u"Issue"_s);
        detail.reload().appeared();
        QTRY_VERIFY(detail.store().detail().has_value());
        QCOMPARE(detail.title(), u"TypeError"_s);
        QCOMPARE(detail.subtitle(), u"x is undefined"_s);
        QSignalSpy updating(&detail.store(), &ErrorDetailStore::isUpdatingChanged);
        QCOMPARE(f.app().cloudVersion(), 0);
        // Runs the event loop until the coroutine has finished, so the two checks after it need no
        // polling.
        QCoro::waitFor(detail.setStatus(ErrorStatus::Resolved));
        // Two signals: one when the update starts and one when it ends.
        QCOMPARE(updating.count(), 2);
        QCOMPARE(f.app().cloudVersion(), 1);
        // The refetch of the change, then the page's own reload for the new version.
        QTRY_COMPARE(f.countOf("GET", u"/api/v1/errors/42"_s), 3);

        f.cloud.answerPrefix("PATCH", u"/api/v1/errors/"_s, FakeCloud::errorReply(500, u"nope"_s));
        QCoro::waitFor(detail.setStatus(ErrorStatus::Ignored));
        // A failed change leaves the version at 1, so no cloud page reloads for something that
        // didn't happen.
        QCOMPARE(f.app().cloudVersion(), 1);
        QVERIFY(detail.actionError().value().has_value());
    }

    void detailViewFollowsTheStore()
    {
        CloudInsightsFixture f;
        // The first load has to fail, so that the view starts on its error state and the retry
        // below has something to replace.
        f.cloud.answerPrefix("GET", u"/api/v1/errors/"_s, FakeCloud::errorReply(500, u"Server on fire"_s));
        ErrorDetailView view(f.app(), 42);
        view.resize(1000, 700);
        view.show();
        // The browser button needs only the issue's number, so it is there before any detail. The
        // status buttons wait for a loaded group.
        QVERIFY(view.browserButton()->isVisibleTo(&view));
        QVERIFY(!view.resolveButton()->isVisibleTo(&view));
        QTRY_VERIFY(view.unavailable()->isVisible());
        QVERIFY(view.unavailable()->message().contains(u"Server on fire"_s));

        // 25 events are more than the ten rows the table grows to, so its height must be the
        // capped 280. The unknown status is there to show that the page treats it as open: Resolve
        // and Ignore are offered, Reopen is not, and the pill reads "Open".
        ErrorGroupDetail open = errorsDetailWith(25);
        open.g.status = Outside(u"whatever"_s);
        f.cloud.answerPrefix("GET", u"/api/v1/errors/"_s, FakeCloud::reply(open.encode()));
        // The good reply is already in place, so this click on the error state's own button is
        // what loads the page.
        view.unavailable()->actionButton()->click();
        QTRY_VERIFY(view.content() && view.content()->isVisible());
        QVERIFY(view.resolveButton()->isVisible());
        QVERIFY(view.ignoreButton()->isVisible());
        QVERIFY(!view.reopenButton()->isVisible());
        // The button isn't merely hidden: the accessor gives null, so code that uses it must check
        // first.
        QVERIFY(!view.copyStackButton()); // the first event has no stack
        QCOMPARE(view.eventsTable()->height(), 280);
        QCOMPARE(view.content()->findChild<Pill *>(u"statusPill"_s)->text(), u"Open"_s);

        // A later failed load keeps the content.
        f.cloud.answerPrefix("GET", u"/api/v1/errors/"_s, FakeCloud::errorReply(500, u"again"_s));
        // A changed version makes the page load again, this time into the failing reply. The error
        // lands in the store while the content already shown stays up.
        f.app().setCloudVersion(5);
        QTRY_VERIFY(view.model().store().error().has_value());
        QVERIFY(view.content()->isVisible());

        view.browserButton()->click();
        // The fixture records the address, so the test can check it without starting a browser.
        QCOMPARE(f.opened.size(), 1);
        QVERIFY(f.opened.first().path().endsWith(u"/errors/42"_s));
    }

    // A culprit of a whole log: the details card shows its beginning, the tooltip more of it, and a
    // copy takes it whole. Wrapped whole in the card, it held the window for seconds at each resize.
    // A stack of one shows its first lines; "Copy stack" copies it whole.
    void detailCardShowsTheBeginningOfALongCulprit()
    {
        CloudInsightsFixture f;
        ErrorGroupDetail detail = errorsDetailWith(3);
        QString log = u"checkout.ts"_s;
        // Each pass adds 49 characters, so the log ends with 24,001 lines and 1,176,011
        // characters, far more than a label can lay out quickly.
        for (int i = 0; i < 24'000; ++i)
            log += u"\n-----BEGIN CERTIFICATE----- MIIDdzCCAl+gAwIBAgIE"_s;
        detail.g.culprit = Outside(log);
        QVERIFY(!detail.events.isEmpty());
        // The first event's stack is the one the page shows and copies, so the log goes there and
        // the other two events stay without one.
        detail.events.first().stack = Outside(log);
        f.cloud.answerPrefix("GET", u"/api/v1/errors/"_s, FakeCloud::reply(detail.encode()));
        ErrorDetailView view(f.app(), 42);
        view.resize(1000, 700);
        view.show();
        QTRY_VERIFY(view.content() && view.content()->isVisible());
        auto *culprit = view.content()->findChild<QLabel *>(u"Culprit"_s);
        QVERIFY(culprit);
        // A twentieth above the limit is allowed, which leaves room for a little text added to the
        // cut one.
        QVERIFY2(culprit->text().size() <= OutsideText::shownLimit + OutsideText::shownLimit / 20,
            qPrintable(QString::number(culprit->text().size())));
        QVERIFY(culprit->text().startsWith(u"checkout.ts"_s));
        QVERIFY(culprit->toolTip().contains(u"BEGIN CERTIFICATE"_s));
        // The label keeps two texts: text() is the shortened one on screen, outsideText() the
        // whole one that a copy takes. Found as a plain QLabel, it must be cast to reach the
        // second.
        auto *outside = dynamic_cast<OutsideTextLabel *>(culprit);
        QVERIFY(outside);
        QCOMPARE(outside->outsideText(), log);
        auto *stack = view.content()->findChild<QPlainTextEdit *>(u"stack"_s);
        QVERIFY(stack);
        // A block is one line of the plain text editor, so at most 2,001 of the 24,001 lines are
        // laid out.
        QVERIFY2(stack->blockCount() <= 2001, qPrintable(QString::number(stack->blockCount())));
        QVERIFY(stack->toPlainText().startsWith(u"checkout.ts\n-----BEGIN"_s));
        QVERIFY(view.copyStackButton());
        view.copyStackButton()->click();
        // Compared with the whole log, which shows that the copy comes from the data and not from
        // the shortened editor.
        QCOMPARE(QGuiApplication::clipboard()->text(), log);
    }

    // An issue's message ends in an ellipsis at the width its row has (beside the agent, at the
    // window's minimum), never cut mid-word at a fixed width.
    void issueMessageElidesToItsRow()
    {
        CloudInsightsFixture f;
        ErrorGroupsResponse reply = FakeCloud::sampleErrorGroups();
        const QString line = u"Cannot read properties of undefined (reading 'lineItems') while rendering the "
                             u"checkout summary for a returning customer"_s;
        // The second line must not reach the row; it is there so that the label has something to
        // leave out.
        reply.groups[0].message = Outside(line + u"\n    at LineItems (summary.tsx:12:3)"_s);
        f.cloud.answer("GET", u"/api/v1/errors"_s, FakeCloud::reply(reply.encode()));
        ErrorsView page(f.app());
        page.resize(1400, 800);
        page.show();
        ElidedLabel *message = nullptr;
        QTRY_VERIFY((message = page.findChild<ElidedLabel *>(u"issueMessage"_s)) && message->isVisible());
        // text() is what the label was given, and shownText() below is what is left of it at the
        // current width. The ellipsis here stands for the dropped second line, so it is there even
        // when the first line fits.
        QCOMPARE(message->text(), line + u'…'); // its first line, and that more follows
        for (const int width : { 1400, 700 }) {
            page.resize(width, 800);
            // Polled, because the new layout may come some time after resize(). The width is
            // measured in the label's own font against the space inside its margins.
            QTRY_VERIFY2(message->fontMetrics().horizontalAdvance(message->shownText())
                    <= message->contentsRect().width(),
                qPrintable(QString::number(width)));
        }
        // The loop ends at 700, so this checks the narrow row.
        QVERIFY(message->shownText().endsWith(u'…'));
    }

    void errorsPageListsGroupsAndOpensOne()
    {
        CloudInsightsFixture f;
        ErrorsView page(f.app());
        page.resize(1100, 800);
        page.show();
        QTRY_VERIFY(page.list()->rows());
        QCOMPARE(page.list()->rows()->findChildren<QWidget *>(u"issueRow"_s).size(), 1);
        saveShot(page, u"errors"_s);
        QVERIFY(page.list()->browserButton());
        // Pushes the route straight onto the path instead of clicking a row; the stack must follow
        // the path and build the page itself.
        page.path().push(QVariant::fromValue(ErrorRoute { 42 }));
        auto *stack = page.findChild<NavStack *>();
        QCOMPARE(stack->depth(), 1);
        QVERIFY(qobject_cast<ErrorDetailView *>(stack->page(0)));
        // The check one line above has proved the type, so the static_cast is sound here.
        QTRY_VERIFY(static_cast<ErrorDetailView *>(stack->page(0))->model().store().detail().has_value());
        // Lets events already posted take effect, so the picture shows the page after them.
        Test::handlePosted();
        saveShot(page, u"errorDetail"_s);

        ErrorGroupsResponse empty = FakeCloud::sampleErrorGroups();
        empty.groups.clear();
        // Set before the pop, because going back to the list makes it load again, and that load
        // must find no groups.
        f.cloud.answer("GET", u"/api/v1/errors"_s, FakeCloud::reply(empty.encode()));
        page.path().pop();
        QTRY_VERIFY(page.list()->rows() && page.list()->rows()->findChild<QLabel *>(u"emptyText"_s));
        QCOMPARE(
            page.list()->rows()->findChild<QLabel *>(u"emptyText"_s)->text(), u"No open issues — nice."_s);
    }

    // The filters live in the card, which a reset removes and the next response builds again.
    void filtersOutliveTheCardThatShowsThem()
    {
        CloudInsightsFixture f;
        ErrorsListView view(f.app(), std::nullopt, {});
        view.resize(1000, 700);
        view.show();
        QTRY_VERIFY(view.rows());
        // A QPointer turns null when its widget is deleted, so the later checks can tell a hidden
        // picker from a destroyed one.
        const QPointer<QComboBox> status = view.statusPicker();
        QVERIFY(status->isVisible());

        view.model().store().reset();
        Test::handlePosted();
        // Alive but not visible: the picker has to leave the card before the card is removed, or
        // it would be deleted along with it as a child.
        QVERIFY(status);
        QVERIFY(!status->isVisible());
        // The pickers are in no card at this point, yet the sync still writes to each of them. One
        // that had been deleted with the card would be used after its end here.
        view.model().store().setSort(ErrorSort::Recent); // the view syncs every picker

        view.model().reload().refresh();
        QTRY_VERIFY(view.rows());
        QVERIFY(status && status->isVisible());
        // The sort chosen while no card was up must be the one selected in the new card. A
        // picker's index is the position of its value in allCases.
        QCOMPARE(view.sortPicker()->currentIndex(), int(allCases<ErrorSort>().indexOf(ErrorSort::Recent)));
    }

private:
    // Holds the detail model for issue 42, the number used in the request paths above. It keeps no
    // hold on the fixture, so the fixture must outlive it.
    struct ErrorDetail
    {
        explicit ErrorDetail(CloudInsightsFixture &f)
            : model(std::make_unique<ErrorDetailModel>(f.app(), 42))
        { }
        std::unique_ptr<ErrorDetailModel> model;
    };
};

PELORIN_TEST(tst_ErrorsPages)

#include "tst_ErrorsPages.moc"
