/*
 * Drives the runner log view as a user would, by clicking its boxes and buttons and typing into
 * its filter, while lines are put straight into the supervisor's ring. The widgets are found by
 * object name or label, so those strings must match the view's. What is checked is the outcome on
 * screen: the empty state, the visible rows, the scroll position and the clipboard. Changes that
 * may need the event loop are awaited with the QTRY macros, while a position that must not move is
 * compared after the pending events have run.
 */
#include "Settings/RunnerLogFilter.h"
#include "Settings/RunnerLogView.h"
#include "SettingsFixture.h"
#include "TestRegistry.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace Pelorin;

namespace {

// The order of the members matters: view is built from f's model, so f has to come first and is
// destroyed last.
struct LogViewFixture
{
    Test::SettingsFixture f;
    int exports = 0;
    RunnerLogView view;

    explicit LogViewFixture(Test::SettingsFixture::Runner kind = Test::SettingsFixture::Runner::None)
        : f(kind)
        , view(*f.model, [this](QWidget *) -> QCoro::Task<> {
            // Counted in a plain lambda, so the click itself raises the number, with no need to
            // wait for the task. The inner coroutine captures nothing, because its lambda object
            // is a temporary that is gone once the call returns.
            ++exports;
            return []() -> QCoro::Task<> { co_return; }();
        })
    {
        view.resize(640, 300);
        // isVisible() is false for the children of a hidden window, so the checks on them need the
        // view shown.
        view.show();
    }

    LogBuffer &ring() { return f.supervisor().logs(); }
    QWidget *emptyState()
    {
        // The label's parent stands for the whole empty state.
        return view.findChild<QLabel *>(QStringLiteral("emptyDescription"))->parentWidget();
    }
    QString emptyText() { return view.findChild<QLabel *>(QStringLiteral("emptyDescription"))->text(); }
    // Matches the label exactly, case included, and gives nullptr if no box carries it.
    QCheckBox *box(const QString &text)
    {
        for (QCheckBox *box : view.findChildren<QCheckBox *>())
            if (box->text() == text)
                return box;
        return nullptr;
    }
    QScrollBar *scroll() { return view.list()->verticalScrollBar(); }
    void fill(int count, LogStream stream = LogStream::Stdout)
    {
        std::vector<OutputLine> lines;
        for (int i = 0; i < count; ++i)
            lines.push_back({ stream, QStringLiteral("line %1").arg(ring().size() + i) });
        ring().append(lines);
    }
};

} // namespace

class tst_RunnerLogView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyStateSaysWhyThereIsNoOutput()
    {
        LogViewFixture v;
        QVERIFY(v.emptyState()->isVisible());
        QCOMPARE(v.emptyText(), QStringLiteral("Runner output appears here once it starts."));
        Test::saveShotBothSchemes(v.view, QStringLiteral("runner-log-empty"));

        // Lines that are all hidden show the same state; the supervisor's own lines never hide.
        v.ring().append(LogStream::Stdout, QStringLiteral("<b>out</b>"));
        v.ring().append(LogStream::Stderr, QStringLiteral("err"));
        QVERIFY(!v.emptyState()->isVisible());
        v.box(QStringLiteral("stdout"))->click();
        v.box(QStringLiteral("stderr"))->click();
        QVERIFY(v.emptyState()->isVisible());
        v.ring().system(QStringLiteral("Restart requested"));
        QVERIFY(!v.emptyState()->isVisible());
        QCOMPARE(v.view.visibleLines().rowCount(), 1);

        // The text filter applies to system lines as well, so the one row left goes and the empty
        // state returns.
        QTest::keyClicks(
            v.view.findChild<QLineEdit *>(QStringLiteral("filter")), QStringLiteral("nothing like it"));
        QVERIFY(v.emptyState()->isVisible());
    }

    void attachedRunnerPointsToItsLogFolder()
    {
        LogViewFixture v(Test::SettingsFixture::Runner::Attached);
        QCoro::waitFor(v.f.supervisor().start());
        QVERIFY(v.f.runUntil(
            [&] { return v.f.supervisor().ownership() == RunnerSupervisor::Ownership::Attached; }));
        // Emptied so that nothing logged during the start keeps the empty state hidden.
        v.ring().clear();
        QTRY_COMPARE(v.emptyText(), RunnerLogView::emptyDescription(true));
        QVERIFY(v.emptyText().contains(QStringLiteral("~/.pelorin/logs")));
    }

    void followScrollsOnlyForANewVisibleLine()
    {
        LogViewFixture v;
        QVERIFY(QTest::qWaitForWindowExposed(&v.view));
        v.fill(300);
        QTRY_VERIFY(v.scroll()->maximum() > 0);
        // Follow is on from the start, so the list goes to its end without a click.
        QTRY_COMPARE(v.scroll()->value(), v.scroll()->maximum());

        v.scroll()->setValue(0);
        v.box(QStringLiteral("Follow"))->click(); // off
        v.fill(5);
        // Lets a scroll that was queued run first. Waiting for the value 0 would prove nothing, as
        // it is already 0.
        QCoreApplication::processEvents();
        QCOMPARE(v.scroll()->value(), 0);
        v.box(QStringLiteral("Follow"))->click(); // on again: nothing moves until a line comes
        QCoreApplication::processEvents();
        QCOMPARE(v.scroll()->value(), 0);

        // A new line the filter hides does not move the list either.
        v.box(QStringLiteral("stderr"))->click();
        // Follow is on again here, so a jump to the end would mean that it reacts to the ring and
        // not to the visible rows.
        v.fill(1, LogStream::Stderr);
        QCoreApplication::processEvents();
        QCOMPARE(v.scroll()->value(), 0);
        v.fill(1);
        QTRY_COMPARE(v.scroll()->value(), v.scroll()->maximum());
        Test::saveShotBothSchemes(v.view, QStringLiteral("runner-log-lines"));
    }

    void viewOpenedOverExistingLinesStartsAtTheTop()
    {
        // Built without the fixture, because the lines must be in the ring before the view exists.
        Test::SettingsFixture f(Test::SettingsFixture::Runner::None);
        std::vector<OutputLine> lines;
        for (int i = 0; i < 300; ++i)
            lines.push_back({ LogStream::Stdout, QStringLiteral("old %1").arg(i) });
        f.supervisor().logs().append(lines);
        // An empty export function: the view then hides its diagnostics button, as checked at the
        // end.
        RunnerLogView view(*f.model, {});
        view.resize(640, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_VERIFY(view.list()->verticalScrollBar()->maximum() > 0);
        QCOMPARE(view.list()->verticalScrollBar()->value(), 0);
        QVERIFY(!view.findChild<QToolButton *>(QStringLiteral("diagnostics"))->isVisible());
    }

    void toolsCopyEverythingClearAndExport()
    {
        LogViewFixture v;
        v.ring().append(LogStream::Stdout, QStringLiteral("alpha"));
        v.ring().append(LogStream::Stderr, QStringLiteral("beta"));
        // Hides "beta", so the two ways of copying below must give different results.
        QTest::keyClicks(v.view.findChild<QLineEdit *>(QStringLiteral("filter")), QStringLiteral("alpha"));
        QCOMPARE(v.view.visibleLines().rowCount(), 1);

        v.view.findChild<QToolButton *>(QStringLiteral("copyAll"))->click();
        // Copy All takes the ring's own export, hidden lines and stream labels included.
        QCOMPARE(QGuiApplication::clipboard()->text(), v.ring().exportText());
        QVERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("[stderr] beta")));

        // Ctrl+C copies the selected rows' texts only.
        v.view.list()->selectAll();
        // The key sequence goes to the list as a shortcut, so the window has to be active and the
        // list focused first.
        v.view.activateWindow();
        v.view.list()->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&v.view));
        QTest::keySequence(v.view.list(), QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("alpha"));

        v.view.findChild<QToolButton *>(QStringLiteral("diagnostics"))->click();
        QCOMPARE(v.exports, 1);

        v.view.findChild<QToolButton *>(QStringLiteral("clear"))->click();
        QCOMPARE(v.ring().size(), 0);
        QVERIFY(v.emptyState()->isVisible());
        // Contains "alpha", so it passes the filter text typed above.
        v.ring().append(LogStream::Stdout, QStringLiteral("alpha again"));
        QCOMPARE(v.view.visibleLines().index(0, 0).data().toString(), QStringLiteral("alpha again"));
    }
};

PELORIN_TEST(tst_RunnerLogView)
#include "tst_RunnerLogView.moc"
