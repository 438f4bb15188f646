/*
 * Drives NotificationHistoryModel against the fixture's fake runner and checks both what it shows
 * and what it sends. A typical test sets the reply in the fixture's `list`, makes the application
 * model ready, builds the history model over it and waits for refresh(). It then acts and compares
 * the rows, the load state, the error and the recorded requests. The fixture reads `list`,
 * `failing` and `holdList` as a request arrives, so assigning to them midway changes the next
 * answer. The unread badge lives in the application model and the subtitle in the history model,
 * so the two are checked separately.
 */
#include "AppModel/DeepLinks.h"
#include "AppModel/Notifier.h"
#include "Notifications/NotificationHistoryModel.h"
#include "Notifications/NotificationListModel.h"
#include "NotificationsFixture.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Item = NotificationHistoryModel::MenuItem;

namespace {

// Three notifications: a read workflow run, an unread failure with a run, an unread budget breach.
const QByteArray historyList = R"({"notifications":[
  {"id":"a","type":"workflow_completed","title":"Sync done","body":"All 12 steps passed","read":true,"createdAt":"2025-12-31T23:01:00Z","metadata":{"runId":"r-a"}},
  {"id":"b","type":"workflow_failed","title":"Sync failed","body":"","read":false,"createdAt":"2025-12-31T22:59:00Z","metadata":{"runId":"r-b"}},
  {"id":"c","type":"performance_budget_breach","title":"Budget","body":"LCP 4.1 s","read":false,"createdAt":"2025-12-29T10:00:00Z"}
],"unreadCount":5})";

// Gives the ids in the order of the list, so a comparison against it checks order and duplicates
// as well as membership.
QStringList historyIds(const QList<RunnerNotification> &list)
{
    QStringList ids;
    for (const auto &n : list)
        ids.append(n.id.wire());
    return ids;
}

} // namespace

// A test that needs a runner builds its own fixture and model, so requests and rows never carry
// over between tests. What they do share is process-wide: the default locale and the clipboard.
// The model is declared after the fixture whose application model it is built on, and so is
// destroyed before it.
class tst_NotificationHistoryModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The day titles and times are compared as text, such as "Monday, 29 December 2025" and
    // "23:59". A fixed locale keeps them from following the machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }

    // Each row holds the text that takes the place of `,"unreadCount":5` in historyList. The
    // leading comma belongs to that text, so an empty row drops the field and still leaves valid
    // JSON. Where the count can't be used, 2 is expected: b and c are the unread ones.
    void refreshReadsTheHistoryAndTheUnreadCount_data()
    {
        QTest::addColumn<QByteArray>("unreadCount");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("runner's count wins") << QByteArray(R"(,"unreadCount":5)") << qint64(5);
        QTest::newRow("missing: counted") << QByteArray() << qint64(2);
        // A negative number is still a number: it is raised to 0 and does not fall back to
        // counting, which would give 2.
        QTest::newRow("negative: zero") << QByteArray(R"(,"unreadCount":-3)") << qint64(0);
        QTest::newRow("as text") << QByteArray(R"(,"unreadCount":"4")") << qint64(4);
        // Text is accepted only if it reads as a number: "4" above gives 4, while "many" is
        // treated like a missing field.
        QTest::newRow("of another kind: counted") << QByteArray(R"(,"unreadCount":"many")") << qint64(2);
    }

    // A read flag as the runner writes it: a non-zero number or "yes" is read, 0 is not.
    void readFlagsInTheRunnersForms()
    {
        Test::NotificationsFixture f;
        f.list
            = R"({"notifications":[{"id":"a","read":5,"createdAt":1},{"id":"b","read":"yes","createdAt":1},)"
              R"({"id":"c","read":0,"createdAt":1}]})";
        f.makeReady();
        NotificationHistoryModel model(*f.model);
        QCoro::waitFor(model.refresh());
        QCOMPARE(model.loadState(), LoadState::loaded());
        QCOMPARE(historyIds(model.items()), (QStringList { u"a"_s, u"b"_s, u"c"_s }));
        // Only c is unread. The reply has no unreadCount, so the badge below has to be counted
        // from the same three flags and comes to 1 as well.
        QCOMPARE(model.subtitle(), u"1 unread"_s);
        QCOMPARE(f.model->unreadNotifications(), 1);
    }
    void refreshReadsTheHistoryAndTheUnreadCount()
    {
        QFETCH(QByteArray, unreadCount);
        QFETCH(qint64, expected);
        Test::NotificationsFixture f;
        QByteArray list = historyList;
        list.replace(R"(,"unreadCount":5)", unreadCount);
        f.list = list;
        f.makeReady();
        NotificationHistoryModel model(*f.model);
        QCoro::waitFor(model.refresh());
        QCOMPARE(historyIds(model.items()), (QStringList { u"a"_s, u"b"_s, u"c"_s }));
        // The badge and the subtitle may disagree: in the first row the runner says 5 while the
        // list holds two unread elements, so the badge shows 5 and the subtitle 2.
        QCOMPARE(f.model->unreadNotifications(), expected);
        QCOMPARE(model.subtitle(), u"2 unread"_s); // counted from the list
        QCOMPARE(model.loadState(), LoadState::loaded());
    }

    // A reply of the wrong shape fails the load whole: read as none it would say there are no
    // notifications. So does a list of which no element is a notification.
    void repliesOfTheWrongShapeFailTheLoad_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("list as an object") << QByteArray(R"({"notifications":{"id":"a"}})");
        QTest::newRow("wrong items") << QByteArray(R"({"notifications":[1,"two",null]})");
        QTest::newRow("bare string") << QByteArray(R"("text")");
        // A missing `notifications` key is unreadable too, and is not taken for an empty list.
        QTest::newRow("empty object") << QByteArray("{}");
        // An empty id counts as no id, so neither element is usable. The valid unreadCount beside
        // them does not save the load.
        QTest::newRow("none with an id")
            << QByteArray(R"({"notifications":[{"title":"no id","createdAt":1},{"id":""}],"unreadCount":2})");
    }
    void repliesOfTheWrongShapeFailTheLoad()
    {
        QFETCH(QByteArray, body);
        Test::NotificationsFixture f;
        f.list = body;
        f.makeReady();
        NotificationHistoryModel model(*f.model);
        QCoro::waitFor(model.refresh());
        // This is the first load, so there are no earlier rows to keep. The good reply that
        // follows supplies some, so that the second failure can show they stay.
        QVERIFY(model.items().isEmpty());
        QCOMPARE(model.loadState(), LoadState::failed(RunnerError::unreadable().errorDescription()));
        f.list = historyList;
        QCoro::waitFor(model.refresh());
        QCOMPARE(model.items().size(), 3);
        // A reload that can't be read keeps the rows shown and says so.
        f.list = body;
        QCoro::waitFor(model.refresh());
        QCOMPARE(model.loadState(), LoadState::failed(RunnerError::unreadable().errorDescription()));
        QCOMPARE(model.items().size(), 3);
    }

    // An element that is no notification (no id, no object) is left out, and the others are listed; the
    // unread count is still the runner's.
    void anElementThatIsNoNotificationIsLeftOut()
    {
        Test::NotificationsFixture f;
        f.list = R"({"notifications":[{"id":"n","createdAt":"2025-12-31T23:01:00Z"},)"
                 R"({"title":"no id","createdAt":1},{"id":""},7,null],"unreadCount":2})";
        f.makeReady();
        NotificationHistoryModel model(*f.model);
        QCoro::waitFor(model.refresh());
        QCOMPARE(model.loadState(), LoadState::loaded());
        QCOMPARE(historyIds(model.items()), QStringList { u"n"_s });
        QCOMPARE(f.model->unreadNotifications(), 2);
    }

    // An id given as a boolean is its text, and a notification without a time is dated when read.
    void looseNotificationsRead()
    {
        Test::NotificationsFixture f;
        f.list = R"({"notifications":[{"id":true,"createdAt":1},{"id":"a"}]})";
        f.makeReady();
        NotificationHistoryModel model(*f.model);
        QCoro::waitFor(model.refresh());
        QCOMPARE(model.loadState(), LoadState::loaded());
        QCOMPARE(model.items().size(), 2);
        // items() keeps the order of the reply and does not sort by time: the element dated 1
        // stays ahead of the one dated now.
        QCOMPARE(model.items().at(0).id.wire(), u"true"_s);
        // The missing time is filled from the fixture's clock, not the machine's, which is why an
        // exact comparison holds.
        QCOMPARE(model.items().at(1).createdAt, f.clock.now());
    }

    // Days are cut at midnight in the model's time zone, not in UTC. At one hour ahead, a (23:01
    // UTC) falls at 00:01 on 1 January and b (22:59 UTC) at 23:59 on 31 December. They are two
    // minutes apart and land on different days, though in UTC both are on the 31st.
    void daysByTheLocalCalendar()
    {
        Test::NotificationsFixture f;
        f.list = historyList;
        f.makeReady();
        NotificationHistoryModel model(*f.model);
        // Set before the refresh, so the days are grouped in this zone from the first load on.
        model.setTimeZone(QTimeZone(3600)); // now is 01:00 on 1 January there
        QCoro::waitFor(model.refresh());
        const auto days = model.days();
        QCOMPARE(days.size(), 3);
        QCOMPARE(model.dayTitle(days[0].day), u"Today"_s); // 00:01
        QCOMPARE(historyIds(days[0].items), QStringList { u"a"_s });
        QCOMPARE(model.dayTitle(days[1].day), u"Yesterday"_s); // 23:59
        QCOMPARE(model.dayTitle(days[2].day), u"Monday, 29 December 2025"_s);

        // The list model over it, under the tester.
        NotificationListModel list;
        // Attached while the list is still empty, so that it also watches the change setDays()
        // makes.
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QStringList titles;
        for (const auto &day : days)
            titles.append(model.dayTitle(day.day));
        // The titles run parallel to the days, one for each at the same index. The zone goes along
        // because the rows format their own times, checked below through TimeRole.
        list.setDays(days, titles, model.timeZone());
        QCOMPARE(list.rowCount(), 3);
        QCOMPARE(list.index(0, 0).data().toString(), u"Today"_s);
        // The days are the top-level rows and the notifications their children. indexOf() finds b
        // below the second day, so its parent is row 1.
        QCOMPARE(list.indexOf(u"b"_s).parent().row(), 1);
        QCOMPARE(list.indexOf(u"b"_s).data(NotificationListModel::TimeRole).toString(), u"23:59"_s);
    }

    // The zones differ in how the local date can go wrong: by the size of the shift, by its
    // falling at midnight, where it can change the date itself, or by having no shift at all.
    void daysAcrossTheZonesTransitions_data()
    {
        QTest::addColumn<QByteArray>("zoneId");
        QTest::newRow("an hour, spring and autumn") << QByteArray("Europe/Berlin");
        QTest::newRow("at midnight, the other hemisphere") << QByteArray("America/Santiago");
        QTest::newRow("half an hour") << QByteArray("Australia/Lord_Howe");
        QTest::newRow("none") << QByteArray("Asia/Kolkata");
    }
    void daysAcrossTheZonesTransitions()
    {
        QFETCH(QByteArray, zoneId);
        const QTimeZone zone(zoneId);
        // The zone data comes from the system or from Qt's build, so a zone may be absent.
        // Skipping keeps that from looking like a grouping error.
        if (!zone.isValid())
            QSKIP("no time zone data for this zone");
        // A year of instants out of order, a few hours apart, with each transition and the
        // millisecond before it.
        QList<QDateTime> instants;
        const QDateTime start(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
        // 7919 shares no factor with 2000, so the remainder takes each value from 0 to 1999
        // exactly once, in scrambled order: 0, 1919, 1838 and so on. Steps of 15,787 seconds,
        // about 4.4 hours, spread these over the whole of 2026 and some six hours into 2027.
        for (int i = 0; i < 2000; ++i)
            instants.append(start.addSecs(qint64((i * 7919) % 2000) * 15'787));
        // nextTransition() looks strictly after the time it is given, so moving t to the
        // transition just found makes progress on each pass. A zone with no further transition
        // gives an invalid time and ends the loop.
        for (QDateTime t = start;;) {
            const QTimeZone::OffsetData next = zone.nextTransition(t);
            if (!next.atUtc.isValid() || next.atUtc.date().year() > 2026)
                break;
            instants += { next.atUtc, next.atUtc.addMSecs(-1), next.atUtc.addSecs(-3600) };
            t = next.atUtc;
        }
        QStringList elements;
        // Milliseconds have to be written out: without them the instant 1 ms before a transition
        // would lose its fraction and no longer test the edge. The index makes each id unique even
        // if two instants coincide.
        for (int i = 0; i < instants.size(); ++i)
            elements.append(u"{\"id\":\"n%1\",\"createdAt\":\"%2\"}"_s.arg(i).arg(
                instants[i].toString(Qt::ISODateWithMs)));
        Test::NotificationsFixture f;
        f.list = (u"{\"notifications\":["_s + elements.join(u',') + u"]}"_s).toUtf8();
        f.makeReady();
        NotificationHistoryModel model(*f.model);
        model.setTimeZone(zone);
        QCoro::waitFor(model.refresh());
        QCOMPARE(model.items().size(), instants.size());
        // The total guards against lost or repeated rows. Comparing dates alone would also pass if
        // a notification were missing from its day or if there were no days at all.
        qsizetype rows = 0;
        for (const auto &day : model.days())
            for (const RunnerNotification &n : day.items) {
                // The expected date is worked out for each notification by Qt's own zone
                // conversion, independently of how the model groups them.
                QCOMPARE(day.day, n.createdAt.toTimeZone(zone).date());
                ++rows;
            }
        QCOMPARE(rows, instants.size());
    }

    void filtersAndTypes()
    {
        Test::NotificationsFixture f;
        f.list = historyList;
        f.makeReady();
        NotificationHistoryModel model(*f.model);
        QCoro::waitFor(model.refresh());
        // The types come sorted, not in the order of the reply, where workflow_completed is first
        // and the budget breach last.
        QCOMPARE(model.types(),
            (QList<Outside> { Outside(u"performance_budget_breach"_s), Outside(u"workflow_completed"_s),
                Outside(u"workflow_failed"_s) }));
        model.setFilter(NotificationHistoryModel::Filter::Unread);
        QCOMPARE(historyIds(model.visible()), (QStringList { u"b"_s, u"c"_s }));
        // The two filters combine: a is the only completed run, but it is read, so nothing passes
        // while Unread is still set. showAll() then has to lift both to bring back three rows.
        model.setTypeFilter(Outside(u"workflow_completed"_s));
        QVERIFY(model.visible().isEmpty());
        model.showAll();
        QCOMPARE(model.visible().size(), 3);
        // A chosen type that no longer occurs stays chosen.
        model.setTypeFilter(Outside(u"gone"_s));
        QCoro::waitFor(model.refresh());
        QCOMPARE(model.typeFilter(), std::optional(Outside(u"gone"_s)));
        QVERIFY(model.visible().isEmpty());
    }

    // Known types have a label of their own: "performance_budget_breach" becomes "Performance
    // budget", without the last word. Others are split at the underscores and each word is cased,
    // so "INFO" becomes "Info".
    void typeLabels()
    {
        QCOMPARE(NotificationHistoryModel::typeLabel(Outside(u"workflow_failed"_s)), u"Workflow failed"_s);
        QCOMPARE(NotificationHistoryModel::typeLabel(Outside(u"performance_budget_breach"_s)),
            u"Performance budget"_s);
        QCOMPARE(NotificationHistoryModel::typeLabel(Outside(u"beta_test_video_ready"_s)),
            u"Beta Test Video Ready"_s);
        QCOMPARE(NotificationHistoryModel::typeLabel(Outside(u"INFO"_s)), u"Info"_s);
        // A type of the runner's own is cased from its bounded start: the row's label and the type
        // menu held a megabyte type whole.
        const QString label = NotificationHistoryModel::typeLabel(Outside(QString(1 << 20, u't')));
        // One character is allowed beyond the limit. On failure the message gives the length, not
        // the label, which could be a megabyte long.
        QVERIFY2(label.startsWith(u"Ttt") && label.size() <= OutsideText::rowLimit + 1,
            qPrintable(QString::number(label.size())));
    }

    // Open is offered for a single notification with a route, and Mark as Read as soon as one of
    // those chosen is unread: in the row "two", a is read but b is not. The delete label carries a
    // count only for more than one. An id that is not in the list gives the same menu as an empty
    // choice.
    void menuForIds_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("one with a route, unread") << QStringList { u"b"_s }
                                                  << QStringList { u"Open Workflow Run"_s, u"-"_s,
                                                         u"Mark as Read"_s, u"Copy"_s, u"-"_s, u"Delete"_s };
        QTest::newRow("one read with a route")
            << QStringList { u"a"_s }
            << QStringList { u"Open Workflow Run"_s, u"-"_s, u"Copy"_s, u"-"_s, u"Delete"_s };
        QTest::newRow("one without a route")
            << QStringList { u"c"_s } << QStringList { u"Mark as Read"_s, u"Copy"_s, u"-"_s, u"Delete"_s };
        QTest::newRow("two") << QStringList { u"a"_s,
            u"b"_s } << QStringList { u"Mark as Read"_s, u"Copy"_s, u"-"_s, u"Delete 2 Notifications"_s };
        QTest::newRow("none") << QStringList {} << QStringList { u"Copy"_s, u"-"_s, u"Delete"_s };
        QTest::newRow("unknown id") << QStringList { u"zz"_s }
                                    << QStringList { u"Copy"_s, u"-"_s, u"Delete"_s };
    }
    void menuForIds()
    {
        QFETCH(QStringList, ids);
        QFETCH(QStringList, labels);
        Test::NotificationsFixture f;
        f.list = historyList;
        f.makeReady();
        NotificationHistoryModel model(*f.model);
        QCoro::waitFor(model.refresh());
        QStringList shown;
        for (const Item &item : model.menu(QSet<QString>(ids.begin(), ids.end())))
            shown.append(item.kind == Item::Kind::Divider ? u"-"_s : item.label);
        QCOMPARE(shown, labels);
    }

    // The ids are passed as c, a but the text comes out as a, c, the order of the list. Title and
    // body are separated by a newline and notifications by a blank line. An empty body still
    // leaves the newline after its title, as b shows.
    void copyPutsTitlesAndBodiesInListOrder()
    {
        Test::NotificationsFixture f;
        f.list = historyList;
        f.makeReady();
        NotificationHistoryModel model(*f.model);
        QCoro::waitFor(model.refresh());
        model.copy({ u"c"_s, u"a"_s });
        QCOMPARE(
            QGuiApplication::clipboard()->text(), u"Sync done\nAll 12 steps passed\n\nBudget\nLCP 4.1 s"_s);
        QCOMPARE(model.copyText({ u"b"_s }), u"Sync failed\n"_s);
        QCOMPARE(model.copyText({}), QString());
    }

    void actionsSendWhatTheyChange()
    {
        Test::NotificationsFixture f;
        f.list = historyList;
        f.makeReady();
        NotificationHistoryModel model(*f.model);
        QCoro::waitFor(model.refresh());
        // Created after the refresh, so the change from loading the count of 5 is not recorded and
        // only the actions' changes are.
        QSignalSpy unread(f.model.get(), &AppModel::unreadNotificationsChanged);

        // Marking read one read and one unread id sends one request.
        QCoro::waitFor(model.markRead({ u"a"_s, u"b"_s }));
        QCOMPARE(f.actions(), QStringList { u"POST /api/notifications/b/read"_s });
        QCOMPARE(f.runner.requests().last().body, QByteArray("{}"));
        // The badge is counted again from the rows and not lowered by one: the runner's 5 becomes
        // 1, because only c is still unread, and not 4.
        QCOMPARE(f.model->unreadNotifications(), 1);
        // Nothing left to mark: nothing sent, the error untouched.
        model.setActionError(ShownText::ours(u"earlier"_s));
        QCoro::waitFor(model.markRead({ u"a"_s, u"nope"_s }));
        QCOMPARE(f.actions().size(), 1);
        QCOMPARE(model.actionError(), std::optional(u"earlier"_s));
        // Mark all read: one request, also when all are read.
        QCoro::waitFor(model.markAllRead());
        QCoro::waitFor(model.markAllRead());
        QCOMPARE(f.actions().mid(1),
            (QStringList { u"POST /api/notifications/mark-read"_s, u"POST /api/notifications/mark-read"_s }));
        QCOMPARE(f.model->unreadNotifications(), 0);
        QVERIFY(!model.actionError());
        // Written only on change: 5 → 1 → 0.
        QCOMPARE(unread.count(), 2);
    }

    void deletingRemovesBeforeTheRunnerAnswers()
    {
        Test::NotificationsFixture f;
        f.list = historyList;
        f.makeReady();
        NotificationHistoryModel model(*f.model);
        QCoro::waitFor(model.refresh());
        model.setSelection({ u"a"_s, u"c"_s });
        // The task is kept and not yet waited for, so the checks that follow see the model before
        // any answer can be handled. The rows, the selection and the badge must already have
        // changed by the time remove() returns.
        auto removing = model.remove({ u"a"_s, u"c"_s });
        QCOMPARE(historyIds(model.items()), QStringList { u"b"_s });
        QVERIFY(model.selection().isEmpty());
        QCOMPARE(f.model->unreadNotifications(), 1);
        QCoro::waitFor(std::move(removing));
        QCOMPARE(f.actions().size(), 2);
        // An empty set sends nothing, so the number of requests stays at 2.
        QCoro::waitFor(model.remove({}));
        QCOMPARE(f.actions().size(), 2);
    }

    void aFailedDeleteStopsAndReloads()
    {
        Test::NotificationsFixture f;
        f.list = historyList;
        // All three are refused, so the result does not depend on which id is sent first.
        f.failing = { u"DELETE /api/notifications/a"_s, u"DELETE /api/notifications/b"_s,
            u"DELETE /api/notifications/c"_s };
        f.makeReady();
        NotificationHistoryModel model(*f.model);
        QCoro::waitFor(model.refresh());
        const int loads = f.loads();
        QCoro::waitFor(model.remove({ u"a"_s, u"b"_s, u"c"_s }));
        QCOMPARE(f.actions().size(), 1); // the first failed: the rest unsent
        QCOMPARE(model.actionError(), std::optional(u"Refused"_s));
        // The rows were taken out before the request, so after a refusal the list is read once
        // more to show what the runner really holds.
        QCOMPARE(f.loads(), loads + 1);
        QCOMPARE(model.items().size(), 3); // the runner still holds them
    }

    void clearAllEmptiesThenShowsAFailure()
    {
        Test::NotificationsFixture f;
        f.list = historyList;
        f.failing = { u"DELETE /api/notifications"_s };
        f.makeReady();
        NotificationHistoryModel model(*f.model);
        QCoro::waitFor(model.refresh());
        model.setSelection({ u"a"_s });
        auto clearing = model.clearAll();
        QVERIFY(model.items().isEmpty());
        QVERIFY(model.selection().isEmpty());
        QCOMPARE(f.model->unreadNotifications(), 0);
        QCoro::waitFor(std::move(clearing));
        QCOMPARE(model.actionError(), std::optional(u"Refused"_s));
        QCOMPARE(model.items().size(), 3);
        // The reload brings back the runner's own 5. Counting the restored rows would give 2.
        QCOMPARE(f.model->unreadNotifications(), 5);
    }

    // A refused clear or delete puts back the rows and the badge, also when the reload after it
    // fails: the runner still holds every notification.
    void aRefusedRemovalPutsTheRowsAndTheBadgeBack_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::newRow("clear all") << u"DELETE /api/notifications"_s;
        QTest::newRow("delete") << u"DELETE /api/notifications/b"_s;
    }
    void aRefusedRemovalPutsTheRowsAndTheBadgeBack()
    {
        QFETCH(QString, failing);
        Test::NotificationsFixture f;
        f.list = historyList;
        f.failing = { failing };
        f.makeReady();
        NotificationHistoryModel model(*f.model);
        QCoro::waitFor(model.refresh());
        QCOMPARE(f.model->unreadNotifications(), 5);
        // Changed only after the first load, so that load succeeds and the reload following the
        // refusal can't be read.
        f.list = "not JSON";
        if (failing.endsWith(u"/b"))
            QCoro::waitFor(model.remove({ u"b"_s }));
        else
            QCoro::waitFor(model.clearAll());
        // The two failures are reported side by side: the refusal as the action's error and the
        // unreadable reload as the load state. Neither replaces the other.
        QCOMPARE(model.actionError(), std::optional(u"Refused"_s));
        QCOMPARE(model.loadState(), LoadState::failed(RunnerError::unreadable().errorDescription()));
        QCOMPARE(historyIds(model.items()), (QStringList { u"a"_s, u"b"_s, u"c"_s }));
        // With no readable reload, 5 can only come from the value held before the removal; the
        // rows put back would count as 2.
        QCOMPARE(f.model->unreadNotifications(), 5);
    }

    // Retry sends the action that failed again, and nothing when none failed.
    void retrySendsTheFailedActionAgain()
    {
        Test::NotificationsFixture f;
        f.list = historyList;
        f.failing = { u"DELETE /api/notifications/b"_s };
        f.makeReady();
        NotificationHistoryModel model(*f.model);
        QCoro::waitFor(model.refresh());
        QCoro::waitFor(model.retryAction());
        QVERIFY(f.actions().isEmpty());
        QCoro::waitFor(model.remove({ u"b"_s }));
        QCOMPARE(f.actions(), QStringList { u"DELETE /api/notifications/b"_s });
        // From here the runner accepts the delete, so the retry takes the successful path.
        f.failing.clear();
        QCoro::waitFor(model.retryAction());
        QCOMPARE(f.actions(),
            (QStringList { u"DELETE /api/notifications/b"_s, u"DELETE /api/notifications/b"_s }));
        QVERIFY(!model.actionError());
        // `list` still contains b, so a reload after the successful delete would bring it back.
        // Its absence shows that the removal made in the model stands without one.
        QCOMPARE(historyIds(model.items()), (QStringList { u"a"_s, u"c"_s }));
        // Sent once: a retry that succeeded leaves nothing to retry.
        QCoro::waitFor(model.retryAction());
        QCOMPARE(f.actions().size(), 2);
    }

    void unauthorisedActionSignsOut()
    {
        Test::NotificationsFixture f;
        f.list = historyList;
        f.makeReady();
        NotificationHistoryModel model(*f.model);
        QCoro::waitFor(model.refresh());
        // Replaces the answer for this one path after the first load. The body has no error text,
        // so the message expected below is the application's own. A 401 also moves the sign-in
        // state to NeedsLogin.
        f.runner.route("POST", u"/api/notifications/mark-read"_s, Test::FakeResponse::json("{}", 401));
        QCoro::waitFor(model.markAllRead());
        QCOMPARE(model.actionError(), std::optional(u"Your runner session has expired. Sign in again."_s));
        QCOMPARE(f.auth().state().kind, RunnerAuth::State::Kind::NeedsLogin);
    }

    void idsGoIntoPathsAsOneSegment()
    {
        Test::NotificationsFixture f;
        f.list
            = R"({"notifications":[{"id":"a/../b","read":false,"createdAt":1},{"id":"?x","read":false,"createdAt":1}]})";
        f.makeReady();
        NotificationHistoryModel model(*f.model);
        QCoro::waitFor(model.refresh());
        QCOMPARE(model.items().size(), 2);
        // Characters with a meaning in a path must be escaped. Left as they are, "a/../b" could
        // resolve to the path of b, and "?x" would become a query on the collection's path. The
        // empty id is not sent, as it would leave a path with no id in it.
        QCoro::waitFor(model.remove({ u"a/../b"_s, u""_s, u"?x"_s }));
        QStringList sent = f.actions();
        // Sorted because the order in which the deletes go out is not part of what is checked
        // here.
        sent.sort();
        QCOMPARE(sent,
            (QStringList { u"DELETE /api/notifications/%3Fx"_s, u"DELETE /api/notifications/a%2F..%2Fb"_s }));
    }

    void openingNavigatesAndMarksRead()
    {
        Test::NotificationsFixture f;
        f.list = historyList;
        f.makeReady();
        NotificationHistoryModel model(*f.model);
        QCoro::waitFor(model.refresh());
        QSignalSpy routes(&f.model->notifier(), &Notifier::pendingRouteChanged);
        // The route is set before openId() returns, so it can be checked at once. The mark-read
        // request goes out later, hence the retrying comparison.
        model.openId(u"b"_s);
        QCOMPARE(routes.count(), 1);
        QCOMPARE(f.model->notifier().pendingRoute(),
            std::optional(NotificationRoute { NotificationRoute::Kind::Workflow, u"r-b"_s }));
        QTRY_COMPARE(f.actions(), QStringList { u"POST /api/notifications/b/read"_s });
        // Cleared so that the second opening has to set the route again; otherwise the old value
        // would satisfy the check.
        f.model->notifier().setPendingRoute(std::nullopt);
        model.openId(u"b"_s); // again: navigates, sends nothing more
        QCOMPARE(f.model->notifier().pendingRoute()->runId, u"r-b"_s);
        QTest::qWait(20); // nothing more is sent meanwhile
        QCOMPARE(f.actions().size(), 1);
        // No route: nothing, not even a mark-read.
        f.model->notifier().setPendingRoute(std::nullopt);
        // c is unread but has no runId in its reply, so there is nowhere to go and it stays
        // unread.
        model.openId(u"c"_s);
        QVERIFY(!f.model->notifier().pendingRoute());
        QTest::qWait(20); // nothing more is sent meanwhile
        QCOMPARE(f.actions().size(), 1);
    }

    // Only a selection of exactly one unread notification marks it read. Selecting b and c
    // together sends nothing although both are unread, and neither does a alone, which is already
    // read.
    void selectingOneUnreadMarksItRead()
    {
        Test::NotificationsFixture f;
        f.list = historyList;
        f.makeReady();
        NotificationHistoryModel model(*f.model);
        QCoro::waitFor(model.refresh());
        model.setSelection({ u"b"_s, u"c"_s });
        model.setSelection({ u"a"_s });
        QTest::qWait(20); // nothing is sent meanwhile
        QVERIFY(f.actions().isEmpty());
        model.setSelection({ u"c"_s });
        QTRY_COMPARE(f.actions(), QStringList { u"POST /api/notifications/c/read"_s });
    }

    void notificationEventsReload()
    {
        Test::NotificationsFixture f;
        f.list = historyList;
        f.makeReady();
        NotificationHistoryModel model(*f.model);
        model.start();
        QTRY_COMPARE(model.items().size(), 3);
        // Taken after the first load, so only loads caused by the events are counted. A load for
        // run_completed would push the total past the two expected for the notification event.
        const int loads = f.loads();
        f.pushEvent(R"({"type":"run_completed","runId":"x"})");
        f.pushEvent(R"({"type":"notification"})");
        // The page's reload and the application model's unread refresh.
        QTRY_COMPARE(f.loads(), loads + 2);
        // The comparison above returns as soon as the count is reached, so a surplus load arriving
        // later would be missed without this wait.
        QTest::qWait(20); // no further load comes meanwhile
        QCOMPARE(f.loads(), loads + 2);
    }

    // Two refreshes overlap and finish in reverse order. The reply to the first comes last and has
    // to be dropped, or the three old rows would replace the new one.
    void anOlderReplyNeverOverwritesANewerOne()
    {
        Test::NotificationsFixture f;
        f.list = historyList;
        f.makeReady();
        NotificationHistoryModel model(*f.model);
        f.holdList = true;
        auto older = model.refresh();
        // The first request must have reached the runner before holdList is turned off. Otherwise
        // it would be answered straight away and there would be no late reply to test.
        QTRY_COMPARE(f.runner.heldCount(), 1);
        f.holdList = false;
        f.list = R"({"notifications":[{"id":"new","createdAt":1}]})";
        QCoro::waitFor(model.refresh());
        f.runner.release(0, Test::FakeResponse::json(historyList));
        // Even when its reply is dropped, the older refresh has to finish, or this wait would not
        // end.
        QCoro::waitFor(std::move(older));
        QCOMPARE(historyIds(model.items()), QStringList { u"new"_s });
    }

    void failedRefreshKeepsTheRows()
    {
        Test::NotificationsFixture f;
        f.list = historyList;
        f.makeReady();
        NotificationHistoryModel model(*f.model);
        QCoro::waitFor(model.refresh());
        f.runner.route("GET", u"/api/notifications"_s, Test::FakeResponse::json(R"({"error":"Down"})", 503));
        QCoro::waitFor(model.refresh());
        QCOMPARE(model.items().size(), 3);
        // The text shown is the runner's own "Down", marked as coming from outside, where an
        // unreadable reply gives the application's message.
        QCOMPARE(model.loadState(), LoadState::failed(Outside(u"Down"_s).wrapped()));
    }

    // A large history loads whole and loses nothing when grouped into days. An element is unread
    // when its index divides by 3: 0, 3 and so on up to 4998, which makes 1667.
    void fiveThousandNotifications()
    {
        Test::NotificationsFixture f;
        QStringList elements;
        for (int i = 0; i < 5000; ++i)
            elements.append(
                u"{\"id\":\"n%1\",\"type\":\"t%2\",\"title\":\"T\",\"read\":%3,\"createdAt\":%4}"_s.arg(i)
                    .arg(i % 7)
                    .arg(i % 3 ? u"true"_s : u"false"_s)
                    .arg(qint64(1767000000) - i * 600));
        f.list = (u"{\"notifications\":["_s + elements.join(u',') + u"]}"_s).toUtf8();
        f.makeReady();
        NotificationHistoryModel model(*f.model);
        QCoro::waitFor(model.refresh());
        QCOMPARE(model.items().size(), 5000);
        qsizetype rows = 0;
        for (const auto &day : model.days())
            rows += day.items.size();
        QCOMPARE(rows, 5000);
        QCOMPARE(model.unread(), 1667);
    }
};

PELORIN_TEST(tst_NotificationHistoryModel)
#include "tst_NotificationHistoryModel.moc"
