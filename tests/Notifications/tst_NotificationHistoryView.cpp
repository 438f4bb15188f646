/*
 * Drives the notification history view with real clicks and key presses against a fake runner, and
 * checks both what the view shows and what it sends. A test fills the fixture's list reply first,
 * then calls `makeReady`, builds the view over the fixture's model and waits until the items have
 * arrived. From there it reads the rows through the view's list model and tree, and the requests
 * through the fixture's `actions()`, whose entries are a method and a path. A reply set after the
 * view has loaded would come too late for its first list. Each slot has its own fixture, so no
 * state passes between tests.
 */
#include "AppModel/Notifier.h"
#include "Notifications/NotificationHistoryModel.h"
#include "Notifications/NotificationHistoryView.h"
#include "Notifications/NotificationListModel.h"
#include "NotificationsFixture.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/SegmentedControl.h"
#include "Widgets/Theme.h"

#include <QAbstractButton>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// Today's and yesterday's notifications for the look: 2026-01-01 00:00 UTC is "now".
QByteArray notificationsLook()
{
    // The times are chosen for the day sections in UTC: "a" falls on the current day, "b" and "c"
    // on the day before, and "d" one day further back, which makes three sections. "a" and "c" are
    // unread, hence the "2 unread" that `clickScript` expects. "d" has no run to open, and "c" has
    // no metadata either.
    return QByteArray(R"({"notifications":[)")
        + R"({"id":"a","type":"workflow_failed","title":"Nightly invoice sync failed","body":"Step 4 (Upload CSV) timed out after 30 s.","read":false,"createdAt":"2026-01-01T00:00:00Z","metadata":{"runId":"r1"}},)"
        + R"({"id":"b","type":"workflow_completed","title":"Deploy preview completed","body":"","read":true,"createdAt":"2025-12-31T23:40:00Z","metadata":{"runId":"r2"}},)"
        + R"({"id":"c","type":"beta_test_completed","title":"Storefront beta test finished","body":"3 findings, 1 high.","read":false,"createdAt":"2025-12-31T23:20:00Z"},)"
        + R"({"id":"d","type":"performance_budget_breach","title":"Checkout page over budget","body":"LCP 4.1 s against 2.5 s.","read":true,"createdAt":"2025-12-30T15:00:00Z"})"
        + "]}";
}

// A separator becomes "-", so a single list comparison covers the entries, their order and their
// grouping.
QStringList notificationMenuTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions())
        texts.append(action->isSeparator() ? u"-"_s : action->text());
    return texts;
}

} // namespace

class tst_NotificationHistoryView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A row paints at every hover: what it draws of a long title or body is bounded when the list
    // is set; Copy still gets the whole.
    void rowsHoldTheStartOfALongText()
    {
        // 200,000 letters without a space or line break, used for the title and the body alike, so
        // neither bound can be met by cutting at a word.
        const QString huge(200'000, u't');
        Test::NotificationsFixture f;
        f.list = QJsonDocument(
            QJsonObject { { u"notifications"_s,
                QJsonArray { QJsonObject { { u"id"_s, u"a"_s }, { u"type"_s, u"workflow_failed"_s },
                    { u"title"_s, huge }, { u"body"_s, huge }, { u"read"_s, false },
                    { u"createdAt"_s, u"2026-01-01T00:00:00Z"_s } } } } })
                     .toJson();
        f.makeReady();
        NotificationHistoryView view(*f.model);
        view.resize(900, 640);
        view.show();
        QTRY_COMPARE(view.model().items().size(), 1);
        const QModelIndex row = view.list().indexOf(u"a"_s);
        QVERIFY(row.isValid());
        const QString title = row.data().toString();
        // The extra 1 is the ellipsis added after the cut. On failure only the first ten
        // characters are printed, which keeps the huge text out of the log.
        QVERIFY2(
            title.size() <= OutsideText::rowLimit + 1 && title.endsWith(u'…'), qPrintable(title.left(10)));
        const QString body = row.data(NotificationListModel::BodyRole).toString();
        // The body may fill several lines, so its bound is the row limit times the number of body
        // lines, plus the ellipsis. The failure message gives the size instead of the text.
        QVERIFY2(body.size() <= NotificationListModel::bodyLines * OutsideText::rowLimit + 1
                && body.endsWith(u'…'),
            qPrintable(QString::number(body.size())));
        // Copying has to go back to the item itself: taken from the row's data, the text would end
        // at the ellipsis.
        QVERIFY(view.model().copyText({ u"a"_s }).contains(huge));
    }

    // A megabyte body without a space wraps within its row at 960 as a body of words does: at
    // words only, it stayed one line running on to the row's end.
    void anUnbrokenBodyWrapsWithinItsRow()
    {
        Test::NotificationsFixture f;
        const auto item = [](const QString &id, const QString &body) {
            return QJsonObject { { u"id"_s, id }, { u"type"_s, u"workflow_failed"_s },
                { u"title"_s, u"Failed"_s }, { u"body"_s, body }, { u"read"_s, true },
                { u"createdAt"_s, u"2026-01-01T00:00:00Z"_s } };
        };
        // One body is 1,048,576 letters with nowhere to break, the other 2,000 words, 10,000
        // characters. Title, type, date and read flag are equal, so a difference in row height can
        // come from the wrapping alone.
        f.list = QJsonDocument(QJsonObject { { u"notifications"_s,
                                   QJsonArray { item(u"unbroken"_s, QString(1 << 20, u'b')),
                                       item(u"words"_s, u"word "_s.repeated(2000)) } } })
                     .toJson();
        f.makeReady();
        NotificationHistoryView view(*f.model);
        view.resize(960, 619);
        view.show();
        QTRY_COMPARE(view.model().items().size(), 2);
        const QModelIndex unbroken = view.list().indexOf(u"unbroken"_s);
        const QModelIndex words = view.list().indexOf(u"words"_s);
        // Waits for the tree to lay out its rows. Before that both rectangles could be empty, and
        // the height comparison that follows would pass as 0 against 0.
        QTRY_VERIFY(view.tree()->visualRect(words).height() > 0);
        QCOMPARE(view.tree()->visualRect(unbroken).height(), view.tree()->visualRect(words).height());
        // A line that did not wrap would push the row's right edge past the view. The size hint is
        // checked as well, because a long text could also force the window to grow wider than 960.
        QVERIFY(view.tree()->visualRect(unbroken).right() < view.width());
        QVERIFY(view.minimumSizeHint().width() <= 960);
    }

    // One long session, in which each step starts from what the step before left behind: the
    // selection, the read flags and the number of items. Moving or removing a step changes the
    // numbers the later ones expect.
    void clickScript()
    {
        Test::NotificationsFixture f;
        f.list = notificationsLook();
        f.makeReady();
        NotificationHistoryView view(*f.model);
        // The day a notification belongs to depends on the time zone. With UTC fixed, the sections
        // come out the same on any machine.
        view.model().setTimeZone(QTimeZone::utc());
        view.resize(900, 640);
        view.show();
        QTRY_COMPARE(view.model().items().size(), 4);

        // Step: sections and header.
        QCOMPARE(view.list().rowCount(), 3);
        QCOMPARE(view.list().index(0, 0).data().toString(), u"Today"_s);
        QCOMPARE(view.list().index(1, 0).data().toString(), u"Yesterday"_s);
        // The days are the top-level rows and the notifications their children. A collapsed day
        // would hide its children, which is also why the rectangle of "d" has to be valid.
        for (int day = 0; day < view.list().rowCount(); ++day)
            QVERIFY(view.tree()->isExpanded(view.list().index(day, 0)));
        QVERIFY(view.tree()->visualRect(view.list().indexOf(u"d"_s)).isValid()); // the last day's row
        QCOMPARE(view.subtitle()->text(), u"2 unread"_s);
        QVERIFY(view.markAllReadButton()->isEnabled());
        QVERIFY(view.clearAllButton()->isEnabled());
        Test::saveShots(view, u"notifications"_s);

        // Step: the context menu of one row, then of the selection.
        QMenu *menu = view.buildMenu({ u"a"_s }, &view);
        // "a" carries a run id, which gives the entry that opens the run, and it is unread, which
        // gives "Mark as Read".
        QCOMPARE(notificationMenuTexts(menu),
            (QStringList {
                u"Open Workflow Run"_s, u"-"_s, u"Mark as Read"_s, u"Copy"_s, u"-"_s, u"Delete"_s }));
        delete menu;

        // Step: selecting one unread row marks it read.
        view.tree()->setCurrentIndex(view.list().indexOf(u"c"_s));
        // The comparison is with the whole list of actions, so it also shows that nothing was sent
        // before this: neither loading the list nor building the menu marks a row read. With "c"
        // read, "a" is the one unread item left.
        QTRY_COMPARE(f.actions(), QStringList { u"POST /api/notifications/c/read"_s });
        QCOMPARE(view.subtitle()->text(), u"1 unread"_s);
        // The list was rebuilt with the row read; the keyboard goes on from it.
        QCOMPARE(view.tree()->currentIndex().data(NotificationListModel::IdRole).toString(), u"c"_s);

        // Step: Return opens the selected run.
        view.tree()->setCurrentIndex(view.list().indexOf(u"b"_s));
        // "b" was already read in the reply, so this step is about the route alone. Its run id
        // "r2" comes from the metadata.
        view.tree()->setFocus();
        QTest::keyClick(view.tree(), Qt::Key_Return);
        QCOMPARE(f.model->notifier().pendingRoute()->runId, u"r2"_s);

        // Step: the Delete key removes the selection.
        QTest::keyClick(view.tree(), Qt::Key_Delete);
        // The key acts on "b", still selected from the step before, and the four items become
        // three.
        QTRY_VERIFY(f.actions().contains(u"DELETE /api/notifications/b"_s));
        QCOMPARE(view.model().items().size(), 3);

        // Step: the Unread filter with nothing unread left shows "Nothing here"; Show All brings the rows
        // back.
        QCoro::waitFor(view.model().markAllRead());
        // The buttons of the segmented control are found by position: index 1 is the second, the
        // Unread filter. Adding a button before it would make this click choose another filter.
        qobject_cast<QAbstractButton *>(view.showFilter()->findChildren<QAbstractButton *>().at(1))->click();
        QCOMPARE(view.model().filter(), NotificationHistoryModel::Filter::Unread);
        // The overlay says Empty although the model still has three items. The button tells the
        // two kinds of empty apart: "Show All" when a filter hides the rows, "Notification
        // Settings" when there is nothing at all.
        QCOMPARE(view.overlay()->showing(), LoadingOverlay::Showing::Empty);
        QCOMPARE(view.emptyButton()->text(), u"Show All"_s);
        QVERIFY(!view.markAllReadButton()->isEnabled());
        QTest::mouseClick(view.emptyButton(), Qt::LeftButton);
        QCOMPARE(view.model().filter(), NotificationHistoryModel::Filter::All);
        QCOMPARE(view.overlay()->showing(), LoadingOverlay::Showing::Nothing);

        // Step: Clear All asks first; cancelling keeps everything, confirming empties the list.
        qsizetype asked = -1;
        // `asked` starts at -1, which no count can be, so a hook that was not called would show.
        // The hook stands in for the question to the user, and `answer` is captured by reference,
        // so the same hook refuses the first click and accepts the second.
        bool answer = false;
        view.confirmClear = [&](qsizetype count) {
            asked = count;
            return answer;
        };
        QTest::mouseClick(view.clearAllButton(), Qt::LeftButton);
        QCOMPARE(asked, 3);
        QCOMPARE(view.model().items().size(), 3);
        answer = true;
        QTest::mouseClick(view.clearAllButton(), Qt::LeftButton);
        // Clearing is one request on the collection's path, not one for each item.
        QTRY_VERIFY(f.actions().contains(u"DELETE /api/notifications"_s));
        QCOMPARE(view.overlay()->showing(), LoadingOverlay::Showing::Empty);
        QCOMPARE(view.emptyButton()->text(), u"Notification Settings"_s);
        QVERIFY(!view.clearAllButton()->isEnabled());
        QTest::mouseClick(view.emptyButton(), Qt::LeftButton);
        // The button has to do two things: switch the sidebar to the settings, and store which
        // settings tab is to be shown.
        QCOMPARE(f.model->selection(), std::optional(SidebarItem::Settings));
        QCOMPARE(f.model->defaults().get(AppSettings::settingsTab), u"notifications"_s);
    }

    void failedActionShowsTheBanner()
    {
        Test::NotificationsFixture f;
        f.list = notificationsLook();
        // A failing request is named by method and path, the same form in which `actions()`
        // reports it.
        f.failing = { u"POST /api/notifications/mark-read"_s };
        f.makeReady();
        NotificationHistoryView view(*f.model);
        view.show();
        QTRY_COMPARE(view.model().items().size(), 4);
        QTest::mouseClick(view.markAllReadButton(), Qt::LeftButton);
        QTRY_VERIFY(view.banner()->isVisible());
        QCOMPARE(view.banner()->message(), u"Refused"_s);
        // The refused request is recorded too. That makes one entry here and two after the retry.
        QCOMPARE(f.actions(), QStringList { u"POST /api/notifications/mark-read"_s });
        // Retry sends it again.
        f.failing.clear();
        QTest::mouseClick(view.banner()->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(f.actions().size(), 2);
        QCOMPARE(f.actions().last(), u"POST /api/notifications/mark-read"_s);
        QTRY_VERIFY(!view.banner()->isVisible());
    }

    void failedFirstLoadShowsTheFailureView()
    {
        Test::NotificationsFixture f;
        f.makeReady();
        // The route is replaced after `makeReady` and before the view is built, so getting ready
        // is not disturbed and the view's own load meets the 503. The message shown is the reply's
        // "error" text.
        f.runner.route("GET", u"/api/notifications"_s, Test::FakeResponse::json(R"({"error":"Down"})", 503));
        NotificationHistoryView view(*f.model);
        view.show();
        QTRY_COMPARE(view.overlay()->showing(), LoadingOverlay::Showing::Failure);
        QCOMPARE(view.overlay()->failureMessage(), u"Down"_s);
    }
};

// The moc output is included at the end because the Q_OBJECT class is defined in a .cpp file.
PELORIN_TEST(tst_NotificationHistoryView)
#include "tst_NotificationHistoryView.moc"
