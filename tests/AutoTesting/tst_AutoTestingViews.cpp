#include "AutoTesting/AutoTestLogStore.h"
#include "AutoTesting/AutoTestSessionView.h"
#include "AutoTesting/AutoTestingTables.h"
#include "AutoTesting/AutoTestingView.h"
#include "BrowserFixture.h"
#include "PageWidths.h"
#include "TestRegistry.h"
#include "Widgets/NavStack.h"
#include "Widgets/Theme.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;

class tst_AutoTestingViews : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void theStartFormAndTheSessionList()
    {
        Test::BrowserFixture f;
        f.reply(u"GET /api/auto-testing/sessions"_s, R"({"sessions":[
            {"id":"s1","inputUrl":"https:\/\/github.com\/acme\/shop","inputType":"github","githubRepo":"acme/shop",
             "status":"running_tests","createdProjects":[{"system":"app-testing","projectId":"a1"},{"system":"beta-testing","projectId":"b1"}],"totalFindings":4,"criticalFindings":1,"createdAt":"2025-12-31T23:50:00Z"},
            {"id":"s2","inputUrl":"https:\/\/docs.test","detectedUrl":"https:\/\/docs.test\/en","status":"completed","createdAt":"2025-12-30T10:00:00Z"}]})");
        f.makeReady();
        AutoTestingView view(*f.model);
        view.show();
        QTRY_COMPARE(view.rows()->rowCount(), 2);
        QCOMPARE(view.rows()->index(0, AutoSessionsTable::Status).data().toString(), u"Run tests"_s);
        QCOMPARE(view.rows()->index(1, AutoSessionsTable::Status).data().toString(), u"Completed"_s);
        QCOMPARE(view.rows()->index(0, AutoSessionsTable::Findings).data().toString(), u"4  1 critical"_s);
        QVERIFY(!view.startButton()->isEnabled());
        QVERIFY(!view.tokenField()->isVisible());
        view.urlField()->setText(u"github.com/acme/shop"_s);
        QVERIFY(view.startButton()->isEnabled());
        QVERIFY(view.tokenField()->isVisible());
        view.resize(730, 600); // the page beside the sidebar in the smallest window
        QTRY_VERIFY(view.tokenField()->width()
            >= view.tokenField()->fontMetrics().horizontalAdvance(view.tokenField()->placeholderText()) + 8);
        std::unique_ptr<QMenu> menu(view.makeMenu({ u"s1"_s }, &view));
        QCOMPARE(menu->actions().last()->isEnabled(), false); // Delete… of a running session
        Test::savePageShots(view, u"auto-sessions"_s);
        view.model().open(u"s1"_s);
        QCOMPARE(view.stack()->depth(), 1);
    }

    void aSessionShowsItsTimelineAndActivity()
    {
        Test::BrowserFixture f;
        f.reply(
            u"GET /api/auto-testing/sessions/s1"_s, R"({"session":{"id":"s1","inputUrl":"https:\/\/shop.test",
            "status":"scanning","detectedUrl":"https:\/\/shop.test\/app","totalFindings":2,"createdAt":"2025-12-31T23:50:00Z",
            "phases":[{"phase":"analyzing","status":"done","startedAt":"2025-12-31T23:50:00Z","completedAt":"2025-12-31T23:50:04Z","message":"Next.js app"},
                      {"phase":"detecting","status":"done","message":"Found the deployment"},
                      {"phase":"scanning","status":"running","message":"12 pages <b>so far</b>"}],
            "createdProjects":[{"system":"browser-testing","projectId":"b1","projectName":"Shop smoke","runStatus":"running","findingCount":1}],
            "error":"Scanner rate limited"}})");
        f.makeReady();
        AutoTestLogStore &store = AutoTestLogStore::of(*f.model);
        for (int i = 0; i < 30; ++i) {
            const QString level = i % 3 == 0 ? u"warn"_s : u"info"_s;
            const QString message = u"Visited page "_s + QString::number(i);
            store.append(JSONValue::object(
                { { u"sessionId"_s, u"s1"_s }, { u"level"_s, level }, { u"message"_s, message } }));
        }
        AutoTestSessionView view(*f.model, u"s1"_s);
        view.show();
        view.resize(1280, 820);
        QTRY_VERIFY(view.model().session().has_value());
        QVERIFY(view.stopButton()->isVisible());
        QCOMPARE(view.activity()->model()->rowCount(), 30);
        QScrollBar *bar = view.activity()->verticalScrollBar();
        QTRY_COMPARE(bar->value(), bar->maximum()); // opens on the newest lines
        store.append(JSONValue::object(
            { { u"sessionId"_s, u"s1"_s }, { u"level"_s, u"success"_s }, { u"message"_s, u"Done"_s } }));
        QCOMPARE(view.activity()->model()->rowCount(), 31);
        QTRY_COMPARE(bar->value(), bar->maximum()); // and stays there
        // The running phase's spinner takes the icons' column: the titles line up. (The status
        // tile above says "Scan the app" too: the lowest label is the phase's.)
        QSet<int> titleLefts;
        for (const QString &title : { u"Analyze input"_s, u"Scan the app"_s, u"Create projects"_s }) {
            QPoint lowest(0, -1);
            for (QLabel *label : view.findChildren<QLabel *>())
                if (const QPoint at = label->mapTo(&view, QPoint(0, 0));
                    label->text() == title && at.y() > lowest.y())
                    lowest = at;
            titleLefts.insert(lowest.x());
        }
        QCOMPARE(titleLefts.size(), 1);
        // Beside the sidebar in the smallest window the left column never scrolls sideways.
        view.resize(730, 570);
        auto *column = view.findChild<QScrollArea *>();
        QVERIFY(column);
        QTRY_VERIFY(column->verticalScrollBar()->isVisible()); // laid out at the short height
        QCOMPARE(column->horizontalScrollBar()->maximum(), 0);
        // ...and the page fits there whole: the activity pane keeps its left edge in sight.
        QVERIFY2(view.minimumSizeHint().width() <= 730,
            qPrintable(QString::number(view.minimumSizeHint().width())));
        QCOMPARE(view.width(), 730);
        QWidget *pane = view.activity()->parentWidget();
        QTRY_VERIFY(QRect(QPoint(), view.size()).contains(QRect(pane->mapTo(&view, QPoint()), pane->size())));
        QVERIFY(pane->mapTo(&view, QPoint()).x() > column->mapTo(&view, QPoint()).x() + column->width());
        Test::saveShot(view, u"auto-session-730"_s);
        view.resize(1280, 820);
        Test::savePageShots(view, u"auto-session"_s);
    }

    // A session whose every text is 300 characters without a space keeps its left column inside
    // its pane at both window sizes: nothing in it scrolls sideways.
    void longTextsKeepTheSessionColumnInsideItsPane()
    {
        const QString word(300, u'w');
        Test::BrowserFixture f;
        f.reply(u"GET /api/auto-testing/sessions/s1"_s,
            QStringLiteral(R"({"session":{"id":"s1","inputUrl":"https:\/\/%1.test","githubRepo":"acme/%1",
            "status":"scanning","detectedUrl":"https:\/\/%1.test\/%1","totalFindings":2,"criticalFindings":1,
            "phases":[{"phase":"analyzing","status":"done","message":"%1"},
                      {"phase":"scanning","status":"running","message":"%1"}],
            "createdProjects":[{"system":"%1","projectId":"b1","projectName":"%1","runStatus":"%1","findingCount":1}],
            "error":"%1"}})")
                .arg(word)
                .toUtf8());
        f.makeReady();
        AutoTestSessionView view(*f.model, u"s1"_s);
        view.resize(1280, 820);
        view.show();
        QTRY_VERIFY(view.model().session().has_value());
        const QString wide = Test::tooWideAtEitherSize(view);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
    }

    // A line too long for the pane, also one without a place to break (an address, a path), wraps
    // onto as many lines as it needs inside its row: none is cut at the pane's edge.
    void longActivityLinesWrapInsideTheirRows()
    {
        Test::BrowserFixture f;
        f.reply(u"GET /api/auto-testing/sessions/s1"_s,
            R"({"session":{"id":"s1","inputUrl":"https:\/\/shop.test","status":"scanning"}})");
        f.makeReady();
        AutoTestLogStore &store = AutoTestLogStore::of(*f.model);
        const QStringList messages { u"sha256:"_s + u"0123456789abcdef"_s.repeated(24),
            u"visited a page and found nothing wrong there "_s.repeated(8) };
        for (const QString &message : messages)
            store.append(JSONValue::object({ { u"sessionId"_s, u"s1"_s }, { u"message"_s, message } }));
        AutoTestSessionView view(*f.model, u"s1"_s);
        view.resize(1280, 820);
        view.show();
        QTRY_VERIFY(view.model().session().has_value());
        QListView *list = view.activity();
        QVERIFY(list);
        QTRY_COMPARE(list->model()->rowCount(), 2);
        for (int i = 0; i < 6; ++i)
            QCoreApplication::processEvents();
        Test::savePageShots(view, u"auto-session-long-lines"_s);
        const int line = list->fontMetrics().lineSpacing();
        for (int row = 0; row < 2; ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            const QRect rect = list->visualRect(index);
            QImage image(
                list->viewport()->width(), rect.bottom() + 4 * line, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            QStyleOptionViewItem option;
            option.initFrom(list);
            option.widget = list;
            option.rect = rect;
            option.font = list->font();
            list->itemDelegateForIndex(index)->paint(&painter, option, index);
            painter.end();
            QRect painted;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qAlpha(image.pixel(x, y)))
                        painted |= QRect(x, y, 1, 1);
            const QString where = u"row "_s + QString::number(row) + u" paints "_s
                + QString::number(painted.height()) + u" high at "_s + QString::number(painted.top())
                + u".."_s + QString::number(painted.bottom()) + u" in "_s + QString::number(rect.top())
                + u".."_s + QString::number(rect.bottom());
            QVERIFY2(painted.height() > 2 * line, qPrintable(where)); // it wraps
            QVERIFY2(rect.contains(painted), qPrintable(where));
        }
    }

    // Lines that wrap are laid out after they arrive: at the end the log follows each new line
    // once it is laid out, however many come; scrolled up it stays where the user put it, also
    // when the store drops its oldest lines; back at the end it follows again.
    void activityFollowsNewLinesOnlyAtItsEnd()
    {
        Test::BrowserFixture f;
        f.reply(u"GET /api/auto-testing/sessions/s1"_s,
            R"({"session":{"id":"s1","inputUrl":"https:\/\/shop.test","status":"scanning"}})");
        f.makeReady();
        AutoTestLogStore &store = AutoTestLogStore::of(*f.model);
        int serial = 0;
        const auto add = [&](int count) {
            for (int i = 0; i < count; ++i, ++serial) {
                // Every third line wraps over several lines of the pane.
                const QString message = u"Line %1 "_s.arg(serial)
                    + (serial % 3 ? QString()
                                  : u"visited a page and found nothing wrong there "_s.repeated(6));
                store.append(JSONValue::object({ { u"sessionId"_s, u"s1"_s }, { u"message"_s, message } }));
            }
        };
        add(700);
        AutoTestSessionView view(*f.model, u"s1"_s);
        view.resize(1280, 820);
        view.show();
        QTRY_VERIFY(view.model().session().has_value());
        QListView *list = view.activity();
        QScrollBar *bar = list->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0 && bar->value() == bar->maximum());
        for (int step = 0; step < 30; ++step) {
            add(1);
            QTRY_VERIFY2(bar->value() == bar->maximum() && bar->maximum() > 0,
                qPrintable(u"line %1: %2 of %3"_s.arg(step).arg(bar->value()).arg(bar->maximum())));
        }
        const auto firstInView = [&] { return list->indexAt(QPoint(20, 2)).data().toString(); };
        // Up, as a user scrolls: new lines, and then the oldest dropped at the store's limit, leave
        // the same line at the top.
        bar->setValue(bar->maximum() / 2);
        QCoreApplication::processEvents();
        const QString shown = firstInView();
        QVERIFY(!shown.isEmpty());
        add(int(AutoTestLogStore::capacity) - serial + 40);
        QCOMPARE(list->model()->rowCount(), int(AutoTestLogStore::capacity));
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
        QCOMPARE(firstInView(), shown);
        QVERIFY(bar->value() < bar->maximum());
        bar->setValue(bar->maximum());
        add(3);
        QTRY_VERIFY(bar->value() == bar->maximum());
    }
};

PELORIN_TEST(tst_AutoTestingViews)
#include "tst_AutoTestingViews.moc"
