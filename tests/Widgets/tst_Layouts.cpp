/*
 * Checks the page layouts by exact numbers worked out from chosen sizes, spacings and widths.
 * Column counts, flow placement and row widths are plain calculations, compared without a window
 * from tables or fixed arguments. The layout objects are then filled with children of known ideal
 * size and asked for their heights and geometry. Tests whose result depends on a real layout pass
 * show a window, wait until it is exposed, and retry where the geometry may settle on a later turn
 * of the event loop. The last tests build panes with the declarative builder and inspect the Qt
 * layouts and widgets it leaves behind.
 */
#include "TestRegistry.h"
#include "Widgets/FlowArrange.h"
#include "Widgets/Labels.h"
#include "Widgets/Layout.h"
#include "Widgets/PageFrame.h"
#include "Widgets/PageHeader.h"
#include "Widgets/TileGrid.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>

using namespace Pelorin;

namespace {

// A child of fixed ideal width and height.
class Fixed : public QWidget
{
public:
    Fixed(int w, int h)
        : m_size(w, h)
    { }
    // Only the ideal size is given. The default size policy still lets a layout make the child
    // smaller or larger, so any other size found on it is the layout's own choice.
    QSize sizeHint() const override { return m_size; }

private:
    QSize m_size;
};

} // namespace

class tst_Layouts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A page narrower than its title (the sidebar widened, a long name) ends the title in "…" and
    // is not held wider by it; wide enough, the title shows whole.
    void aPageTitleEndsInAnEllipsisWhenNarrow()
    {
        // The run of 300 letters has no place to break and is far wider than the page at any usual
        // font size, so the title has to be cut.
        const QString title
            = QStringLiteral("Quarterly storefront regression for every checkout flow ") + QString(300, u'm');
        QWidget page;
        QLabel *subtitle = nullptr;
        QLabel *titleLabel = nullptr;
        auto *layout = new QVBoxLayout(&page);
        layout->addLayout(pageHeader(
            Outside(title).shown(), subtitle, { new QPushButton(QStringLiteral("Refresh")) }, &titleLabel));
        layout->addStretch();
        QVERIFY(titleLabel);
        page.resize(420, 200);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // A label that asked for its whole text would raise this minimum, and the window could
        // then not be as narrow as 420.
        QVERIFY2(page.minimumSizeHint().width() <= 420,
            qPrintable(QString::number(page.minimumSizeHint().width())));
        auto *elided = dynamic_cast<ElidedLabel *>(titleLabel);
        QVERIFY2(elided, "the title is cut without an ellipsis");
        QTRY_VERIFY(titleLabel->width() <= 420);
        QVERIFY2(elided->shownText().endsWith(u'…') && elided->shownText().startsWith(u"Quarterly"),
            qPrintable(elided->shownText()));
        // A short text set on the same label must show whole: the ellipsis has to be worked out
        // again from the new text, not kept from the old one.
        setHeaderText(titleLabel, ShownText::ours(QStringLiteral("Commands")));
        QTRY_COMPARE(elided->shownText(), QStringLiteral("Commands"));
    }

    void tileColumns_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        // Tiles are at least 100 wide and 10 apart, so n of them need n * 100 + (n - 1) * 10.
        // Width 430 fits four, which puts five tiles in two rows; the fewest columns that still
        // make two rows is three, giving 3 + 2 rather than 4 + 1. Likewise seven tiles in room for
        // six need two rows and get four columns.
        QTest::newRow("five that fit four go three and two") << 5 << 4 * 100.0 + 3 * 10 << 3;
        QTest::newRow("seven in room for four") << 7 << 4 * 100.0 + 3 * 10 << 4;
        QTest::newRow("seven in room for six") << 7 << 6 * 100.0 + 5 * 10 << 4;
        QTest::newRow("one child, any width") << 1 << 2000.0 << 1;
        // The count never falls below one, even with no tiles or with less room than one tile
        // needs.
        QTest::newRow("no children") << 0 << 500.0 << 1;
        QTest::newRow("too narrow for one") << 3 << 20.0 << 1;
        QTest::newRow("no width: one row") << 6 << double(INFINITY) << 6;
    }
    void tileColumns()
    {
        QFETCH(int, count);
        QFETCH(double, width);
        QFETCH(int, columns);
        QCOMPARE(TileGridLayout::columns(count, width, 100, 10), columns);
    }

    // The chart legend's rows: 2 apart, centred in their rows, one row when no width is proposed.
    void flowCentredRows_data()
    {
        QTest::addColumn<QList<QSizeF>>("sizes");
        QTest::addColumn<double>("width"); // negative: unspecified
        QTest::addColumn<QSizeF>("measured");
        QTest::addColumn<QList<QRectF>>("frames");
        QTest::newRow("no children") << QList<QSizeF> {} << 100.0 << QSizeF(0, 0) << QList<QRectF> {};
        // The width is 30 + 2 + 40 = 72, and the shorter child sits (20 - 10) / 2 = 5 down in the
        // row of height 20.
        QTest::newRow("unspecified width: one row") << QList<QSizeF> { { 30, 10 },
            { 40, 20 } } << -1.0 << QSizeF(72, 20) << QList<QRectF> { { 0, 5, 30, 10 }, { 32, 0, 40, 20 } };
        QTest::newRow("zero width: a row each, widest child") << QList<QSizeF> { { 30, 10 },
            { 40, 20 } } << 0.0 << QSizeF(40, 32) << QList<QRectF> { { 0, 0, 30, 10 }, { 0, 12, 40, 20 } };
        // The first two children take 30 + 2 + 30 = 62 of 70; the third would make it 114 and
        // wraps. It starts at 20 + 2 = 22, so the height is 22 + 8 = 30. The measured width is
        // that of the widest row, 62, not the 70 offered.
        QTest::newRow("wrap, centred in rows, next row below the tallest")
            << QList<QSizeF> { { 30, 10 }, { 30, 20 }, { 50, 8 } } << 70.0 << QSizeF(62, 30)
            << QList<QRectF> { { 0, 5, 30, 10 }, { 32, 0, 30, 20 }, { 0, 22, 50, 8 } };
        QTest::newRow("too wide child overflows on its own row")
            << QList<QSizeF> { { 10, 10 }, { 200, 10 }, { 10, 10 } } << 100.0 << QSizeF(200, 34)
            << QList<QRectF> { { 0, 0, 10, 10 }, { 0, 12, 200, 10 }, { 0, 24, 10, 10 } };
    }
    void flowCentredRows()
    {
        QFETCH(QList<QSizeF>, sizes);
        QFETCH(double, width);
        QFETCH(QList<QRectF>, frames);
        QFETCH(QSizeF, measured);
        const Flow::Style style { .spacing = 2 };
        QCOMPARE(Flow::sizeThatFits(sizes, width < 0 ? std::nullopt : std::optional(width), style), measured);
        // Placing needs a real rectangle, so a row with unspecified width compares its measured
        // size alone. The rectangle is taller than the content, which shows that rows start at its
        // top and are not spread over its height.
        if (width >= 0)
            QCOMPARE(Flow::place(sizes, QRectF(0, 0, width, 100), style), frames);
    }

    void tileGridPlacesEqualRows()
    {
        QWidget host;
        auto *grid = new TileGridLayout(100, 10, &host);
        for (int i = 0; i < 5; ++i)
            grid->addWidget(new Fixed(50, 20 + i));
        host.resize(430, 300);
        grid->setGeometry(QRect(0, 0, 430, 300));
        // Width 430 gives five tiles three columns of (430 - 2 * 10) / 3, cut down to 136. Item 3
        // opens the second row. Every row is as tall as the tallest tile of the whole grid, 24,
        // although the first row's own tallest is 22, so the second row starts at 24 + 10 = 34.
        QCOMPARE(grid->itemAt(3)->geometry(), QRect(0, 34, 136, 24));
        QCOMPARE(grid->heightForWidth(430), 24 * 2 + 10);
        // The ideal width is that of all five tiles in one row at their least width; the
        // children's own ideal width of 50 does not count.
        QCOMPARE(grid->sizeHint().width(), 100 * 5 + 10 * 4);
    }

    void tileGridHoldsNoWindowToItsStackedHeight()
    {
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        // Without margins the column's figures are the grid's own and can be compared directly.
        column->setContentsMargins(0, 0, 0, 0);
        auto *grid = new TileGridLayout(100, 10);
        for (int i = 0; i < 4; ++i)
            grid->addWidget(new Fixed(50, 100));
        column->addLayout(grid);
        // One row at least, however narrow: four stacked tiles would ask for 430 px.
        QCOMPARE(grid->minimumSize(), QSize(100, 100));
        QCOMPARE(window.minimumSizeHint().height(), 100);
        // A narrow window still gives the stacked tiles their height.
        QCOMPARE(grid->heightForWidth(100), 4 * 100 + 3 * 10);
        // The enclosing column has to pass the height for a width on, or a parent that asks only
        // the column would never learn that the tiles stack.
        QCOMPARE(column->heightForWidth(100), 4 * 100 + 3 * 10);
    }

    void adaptiveRowWidths()
    {
        // The two gaps leave 1000 - 32 = 968, an even share of about 322. The first child wants
        // only 100 and keeps that; the remaining 868 is split between the other two, 434 each.
        QCOMPARE(AdaptiveRowLayout::widths({ 100, 500, 500 }, 1000, 16), QList<double>({ 100, 434, 434 }));
        QCOMPARE(AdaptiveRowLayout::widths({ 400, 400 }, 816, 16), QList<double>({ 400, 400 }));
        QWidget host;
        auto *row = new AdaptiveRowLayout(760, 16, &host);
        row->addWidget(new Fixed(100, 30));
        row->addWidget(new Fixed(900, 40));
        // The switch depends on the given width against 760, not on the children: at 760 they
        // stand side by side although their ideal widths add up to 1000. Stacked heights add up
        // with the gap, while side by side the tallest counts.
        QVERIFY(row->stacks(759));
        QCOMPARE(row->heightForWidth(759), 30 + 40 + 16);
        QCOMPARE(row->heightForWidth(760), 40);
        QCOMPARE(row->sizeHint(), QSize(760, 40));
    }

    // A page's scrolling column of wide cards ends at its last card: neither layout holds the column
    // to the height its cards would take stacked.
    void aScrollingColumnEndsAtItsLastCard_data()
    {
        QTest::addColumn<bool>("adaptive");
        QTest::newRow("tile grid") << false;
        QTest::newRow("adaptive row") << true;
    }
    void aScrollingColumnEndsAtItsLastCard()
    {
        QFETCH(bool, adaptive);
        QWidget window;
        auto *outer = new QVBoxLayout(&window);
        outer->setContentsMargins(0, 0, 0, 0);
        QVBoxLayout *column = nullptr;
        QScrollArea *scroll = scrollingColumn(column, 16);
        outer->addWidget(scroll);
        auto *cards = new QWidget;
        QLayout *layout = adaptive ? static_cast<QLayout *>(new AdaptiveRowLayout(760, 16, cards))
                                   : new TileGridLayout(100, 10, cards);
        for (int i = 0; i < 4; ++i)
            layout->addWidget(new Fixed(50, 300));
        column->addWidget(cards);
        auto *last = new Fixed(50, 40);
        column->addWidget(last);
        // The stretch takes any height left over, so a column held too tall would show as a gap
        // below the last card and fail the height comparisons.
        column->addStretch(1);
        // The cards and the last child together are taller than this window, so the height of the
        // view cannot be what sets the height of the content.
        window.resize(1000, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(cards->height(), 300); // side by side
        // QRect::bottom() is the last row of pixels inside the rectangle, hence the + 1 before the
        // margin is added.
        QTRY_COMPARE(
            scroll->widget()->height(), last->geometry().bottom() + 1 + column->contentsMargins().bottom());
        // Narrow, the cards stack and the column grows to hold them.
        window.resize(250, 300);
        // At 250 the tile grid fits two columns at most, so its four cards need two rows or more,
        // while the adaptive row puts all four below each other. Two card heights is the bound
        // that holds for both.
        QTRY_VERIFY(cards->height() >= 2 * 300);
        QTRY_COMPARE(
            scroll->widget()->height(), last->geometry().bottom() + 1 + column->contentsMargins().bottom());
    }

    // A group's content keeps clear of its frame whatever layout it is, unless it sets its own margins.
    void groupContentKeepsClearOfTheFrame_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("inset");
        QTest::newRow("column") << 0 << true;
        QTest::newRow("row") << 1 << true;
        QTest::newRow("form") << 2 << true;
        QTest::newRow("grid") << 3 << true;
        QTest::newRow("column with its own margins") << 4 << false;
    }
    void groupContentKeepsClearOfTheFrame()
    {
        using namespace Layouting;
        QFETCH(int, kind);
        QFETCH(bool, inset);
        QWidget pane;
        auto *button = new QPushButton(QStringLiteral("Sign In"));
        // The group stays in a local so that its box can still be asked for after the pane has
        // been built from it.
        const auto group = [&]() -> Group {
            switch (kind) {
            case 0:
                return Group { ShownText::ours(QStringLiteral("Cloud")), Column { button } };
            case 1:
                return Group { ShownText::ours(QStringLiteral("Cloud")), Row { button } };
            case 2:
                return Group { ShownText::ours(QStringLiteral("Cloud")), Form { button } };
            case 3:
                return Group { ShownText::ours(QStringLiteral("Cloud")), Grid { button } };
            default:
                return Group { ShownText::ours(QStringLiteral("Cloud")), Column { button, margins(0) } };
            }
        }();
        Column { group }.attachTo(&pane);
        pane.resize(300, 200);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        auto *box = qobject_cast<QGroupBox *>(group.widget());
        QVERIFY(box);
        const QRect inside = box->contentsRect();
        const QRect drawn = button->geometry();
        QVERIFY(inside.contains(drawn));
        // Both rectangles are in the box's coordinates, as the button is laid out directly in the
        // box. Each gap is counted inward from an edge, so a positive number is clear space.
        const QMargins gap(drawn.left() - inside.left(), drawn.top() - inside.top(),
            inside.right() - drawn.right(), inside.bottom() - drawn.bottom());
        if (inset) {
            QVERIFY2(gap.left() > 0 && gap.right() > 0 && gap.bottom() > 0,
                qPrintable(QStringLiteral("%1 %2 %3").arg(gap.left()).arg(gap.right()).arg(gap.bottom())));
        } else {
            // Only the sides are compared: a push button keeps its own height, so room above or
            // below it need not come from a margin.
            QCOMPARE(gap.left(), 0);
            QCOMPARE(gap.right(), 0);
        }
    }

    void builderReadsLikeTheScreen()
    {
        using namespace Layouting;
        QWidget pane;
        auto *mode = new QLineEdit;
        auto *path = new QLineEdit;
        auto *browse = new QLabel(QStringLiteral("…"));
        auto *note = new QLabel(QStringLiteral("Takes effect on the next start."));
        // Each br ends a form row, which makes three: a label with one field, a label with two
        // fields, and the note alone. The spacing at the end belongs to the outer column, not to
        // the form.
        Column { Group { ShownText::ours(QStringLiteral("Runner")),
                     Form { "Connection:", mode, br, "Executable:", path, browse, br, note } },
            Row { Stretch(), ShownText::ours(QStringLiteral("end")) }, spacing(7) }
            .attachTo(&pane);
        QCOMPARE(pane.layout()->spacing(), 7);
        // The form is laid out in the group's box, below the pane; findChild searches the whole
        // tree under the pane and so reaches it.
        auto *form = pane.findChild<QFormLayout *>();
        QVERIFY(form);
        QCOMPARE(form->rowCount(), 3);
        QCOMPARE(form->itemAt(2, QFormLayout::SpanningRole)->widget(), note); // a lone item spans
        QCOMPARE(qobject_cast<QLabel *>(form->itemAt(0, QFormLayout::LabelRole)->widget())->text(),
            QStringLiteral("Connection:"));
        QCOMPARE(form->itemAt(0, QFormLayout::FieldRole)->widget(), mode);
        QVERIFY(form->itemAt(1, QFormLayout::FieldRole)->layout()); // two fields share a row
        // Fields that share a row must also share a parent widget, or the second would not be
        // shown beside the first.
        QCOMPARE(browse->parentWidget(), path->parentWidget());
    }
};

PELORIN_TEST(tst_Layouts)
#include "tst_Layouts.moc"
