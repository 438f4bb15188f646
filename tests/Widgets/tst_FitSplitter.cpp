#include "TestRegistry.h"
#include "Widgets/FitSplitter.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

using namespace Pelorin;

class tst_FitSplitter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Panes of 200 and 300 at least (the first at most 260) stand side by side where both fit,
    // one above the other where they do not, each then as wide as the splitter, and side by side
    // again with the widths and the cap they had.
    void panesStackWhereTheyDoNotFitSideBySide()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *split = new FitSplitter;
        layout->addWidget(split);
        auto *list = new QLabel(QStringLiteral("list"));
        list->setMinimumWidth(200);
        list->setMaximumWidth(260);
        auto *detail = new QLabel(QStringLiteral("detail"));
        detail->setMinimumWidth(300);
        split->addWidget(list);
        split->addWidget(detail);
        split->setChildrenCollapsible(false);
        const int sideBySide = 200 + 300 + split->handleWidth();
        QCOMPARE(split->sideBySideWidth(), sideBySide);
        // The window can be narrower than both panes: the splitter does not hold it wider.
        QCOMPARE(split->minimumSizeHint().width(), 300);

        window.resize(800, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(split->width(), 800);
        QCOMPARE(split->orientation(), Qt::Horizontal);
        split->setSizes({ 240, 560 });
        const QList<int> widths = split->sizes();

        window.resize(sideBySide - 1, 400);
        QTRY_COMPARE(split->orientation(), Qt::Vertical);
        QTRY_COMPARE(list->width(), sideBySide - 1); // past its cap: it spans the splitter
        QCOMPARE(detail->width(), sideBySide - 1);
        QVERIFY(list->height() > 0 && detail->height() > 0);
        QVERIFY(list->geometry().bottom() < detail->geometry().top());

        window.resize(sideBySide, 400);
        QTRY_COMPARE(split->orientation(), Qt::Horizontal);
        QCOMPARE(list->maximumWidth(), 260);
        window.resize(800, 400);
        QTRY_COMPARE(split->sizes(), widths);
    }

    // A pane whose content asks for more (a page's data arrived) stacks the panes without a
    // resize of the window.
    void aPaneGrowingPastTheRoomStacksThePanes()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *split = new FitSplitter;
        layout->addWidget(split);
        auto *list = new QLabel(QStringLiteral("list"));
        list->setMinimumWidth(200);
        auto *detail = new QLabel(QStringLiteral("detail"));
        split->addWidget(list);
        split->addWidget(detail);
        window.resize(600, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(split->orientation(), Qt::Horizontal);
        detail->setMinimumWidth(500);
        QTRY_COMPARE(split->orientation(), Qt::Vertical);
        QCOMPARE(split->width(), 600);
    }
};

PELORIN_TEST(tst_FitSplitter)

#include "tst_FitSplitter.moc"
