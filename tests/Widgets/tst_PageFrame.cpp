#include "TestRegistry.h"
#include "Widgets/PageFrame.h"
#include "Widgets/TableHeight.h"

#include <QHeaderView>
#include <QLabel>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Pelorin;

class tst_PageFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void titlesArePlainTextAndTheSubtitleHidesWhenEmpty()
    {
        PageFrame frame(QStringLiteral("Apps"), {});
        frame.setTitle(QStringLiteral("<b>Shop</b>"));
        QCOMPARE(frame.titleLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(frame.subtitleLabel()->textFormat(), Qt::PlainText);
        frame.show();
        QVERIFY(frame.subtitleLabel()->isHidden());
        frame.setSubtitle(QStringLiteral("3 apps"));
        QVERIFY(frame.subtitleLabel()->isVisible());
        frame.setSubtitle({});
        QVERIFY(frame.subtitleLabel()->isHidden());
    }

    void backButtonShowsOnlyWhenAskedAndEmitsBack()
    {
        auto *control = new QToolButton;
        PageFrame frame(QStringLiteral("App"), { control });
        QCOMPARE(control->parentWidget(), &frame);
        frame.show();
        QVERIFY(frame.backButton()->isHidden());
        frame.setBackVisible(true);
        QSignalSpy back(&frame, &PageFrame::backRequested);
        QTest::mouseClick(frame.backButton(), Qt::LeftButton);
        QCOMPARE(back.size(), 1);
    }

    void aBodyReplacesTheScrollingColumn()
    {
        PageFrame frame(QStringLiteral("App"), {});
        QVBoxLayout *column = frame.column();
        QCOMPARE(frame.column(), column);
        QVERIFY(frame.scrollArea());
        auto *body = new QLabel(QStringLiteral("body"));
        frame.setBody(body);
        QVERIFY(!frame.scrollArea());
        QCOMPARE(body->parentWidget(), &frame);
    }

    void cappedHeightCountsRowsUpToTheCap_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("expected");
        QTest::newRow("none leaves the header") << 0 << 24 + 2;
        QTest::newRow("under the cap") << 3 << 24 + 3 * 30 + 2;
        QTest::newRow("at the cap") << 15 << 24 + 15 * 30 + 2;
        QTest::newRow("over the cap scrolls") << 16 << 24 + 15 * 30 + 2;
    }
    void cappedHeightCountsRowsUpToTheCap()
    {
        QFETCH(int, rows);
        QFETCH(int, expected);
        QCOMPARE(cappedTableHeight(rows, 15, 30, 24, 1), expected);
    }

    void tableHeightFollowsItsRows()
    {
        QStandardItemModel model(2, 1);
        QTableView view;
        view.setModel(&model);
        keepTableHeight(&view, 3);
        const int row = view.verticalHeader()->defaultSectionSize();
        const int two = view.height();
        model.appendRow(new QStandardItem(QStringLiteral("c")));
        QCOMPARE(view.height(), two + row);
        QCOMPARE(view.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        model.appendRow(new QStandardItem(QStringLiteral("d")));
        QCOMPARE(view.height(), two + row);
        QCOMPARE(view.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        model.removeRows(0, 4);
        QCOMPARE(view.height(), two - 2 * row);
    }
};

PELORIN_TEST(tst_PageFrame)
#include "tst_PageFrame.moc"
