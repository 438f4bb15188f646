/*
 * Checks the tag rules for adding, suggesting and removing, and the wrapping layout used for tag
 * pills. Qt Test pairs each table function with the slot of the same name without _data and runs
 * that slot once per row. The layout slot measures and places the same sizes, so both calls have
 * to break rows at the same points.
 */
#include "TestRegistry.h"
#include "Workflows/WFTagRules.h"
#include "Workflows/WFTagViews.h"

#include <QTest>

using namespace Pelorin;

using Sizes = QList<QSizeF>;
using Places = QList<QPointF>;

class tst_WFTagRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void adding_data();
    void adding();
    void suggestions_data();
    void suggestions();
    void removingTakesEveryCopy();
    void flow_data();
    void flow();
};

void tst_WFTagRules::adding_data()
{
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<QString>("draft");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("trimmed") << QStringList {} << " \tops \n" << QStringList { "ops" };
    QTest::newRow("existing adds nothing") << QStringList { "ops" } << "ops" << QStringList { "ops" };
    QTest::newRow("other case is another tag")
        << QStringList { "ops" } << "Ops" << QStringList { "ops", "Ops" };
    // An overlong draft is dropped whole, not cut down to 100 letters.
    QTest::newRow("101 letters discarded") << QStringList {} << QString(101, u'a') << QStringList {};
    QTest::newRow("100 letters kept")
        << QStringList {} << QString(100, u'a') << QStringList { QString(100, u'a') };
    QTest::newRow("only spaces") << QStringList { "x" } << "   " << QStringList { "x" };
}

void tst_WFTagRules::adding()
{
    QFETCH(QStringList, tags);
    QFETCH(QString, draft);
    QFETCH(QStringList, expected);
    QCOMPARE(WFTagRules::adding(tags, draft), expected);
}

void tst_WFTagRules::suggestions_data()
{
    QTest::addColumn<QStringList>("suggestions");
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<QString>("draft");
    QTest::addColumn<QStringList>("expected");
    const QStringList all { "ops", "Shop", "beta", "Ops" };
    // The draft may match anywhere in a suggestion, so OP finds Shop too, and the matches keep the
    // order of the list.
    QTest::newRow("draft matches ignoring case")
        << all << QStringList {} << "OP" << QStringList { "ops", "Shop", "Ops" };
    // An empty draft filters nothing out, so only the exact tag ops disappears.
    QTest::newRow("tags never offered, case-sensitive")
        << all << QStringList { "ops" } << "" << QStringList { "Shop", "beta", "Ops" };
    QTest::newRow("draft as typed, not trimmed") << all << QStringList {} << "op " << QStringList {};
    QTest::newRow("nothing matches") << all << QStringList {} << "zz" << QStringList {};
}

void tst_WFTagRules::suggestions()
{
    QFETCH(QStringList, suggestions);
    QFETCH(QStringList, tags);
    QFETCH(QString, draft);
    QFETCH(QStringList, expected);
    QCOMPARE(WFTagRules::filteredSuggestions(suggestions, tags, draft), expected);
}

void tst_WFTagRules::removingTakesEveryCopy()
{
    // The parentheses around the expected list keep its comma from splitting the macro's
    // arguments.
    QCOMPARE(WFTagRules::removing({ "a", "b", "a", "A" }, "a"), (QStringList { "b", "A" }));
}

void tst_WFTagRules::flow_data()
{
    QTest::addColumn<Sizes>("sizes");
    QTest::addColumn<double>("width"); // negative: open
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<Places>("places"); // inside (10, 20, width, 500)
    const Sizes two50 { { 50, 20 }, { 50, 10 } };
    // The gap is 6 both ways. 50 + 6 + 50 = 106 does not fit in 105, so the second pill drops to y
    // 20 + 20 + 6 = 46 and the height is 20 + 6 + 10 = 36.
    QTest::newRow("105 wraps") << two50 << 105.0 << QSizeF(50, 36) << Places { { 10, 20 }, { 10, 46 } };
    QTest::newRow("106 shares a row")
        << two50 << 106.0 << QSizeF(106, 20) << Places { { 10, 20 }, { 66, 20 } };
    // 300 + 6 + 200 = 506 is over 400, so the second child starts a new row; the third follows it
    // at x 10 + 200 + 6 = 216.
    QTest::newRow("open wraps at 400, widest row") << Sizes { { 300, 10 }, { 200, 10 },
        { 50, 10 } } << -1.0 << QSizeF(300, 26) << Places { { 10, 20 }, { 10, 36 }, { 216, 36 } };
    // The reported width may exceed the proposed one: the child keeps its 500 in a width of 100.
    QTest::newRow("wide child alone on its row") << Sizes { { 20, 10 }, { 500, 10 },
        { 20, 10 } } << 100.0 << QSizeF(500, 42) << Places { { 10, 20 }, { 10, 36 }, { 10, 52 } };
    QTest::newRow("empty") << Sizes {} << 80.0 << QSizeF(0, 0) << Places {};
}

void tst_WFTagRules::flow()
{
    QFETCH(Sizes, sizes);
    QFETCH(double, width);
    QFETCH(QSizeF, size);
    QFETCH(Places, places);
    const std::optional<double> proposed = width < 0 ? std::nullopt : std::optional(width);
    QCOMPARE(Flow::sizeThatFits(sizes, proposed, WFTagEditor::PillFlow), size);
    // Placing needs a real rectangle, so the open case gets the same 400 at which measuring wraps.
    const double boundsWidth = width < 0 ? 400 : width;
    Places corners;
    for (const QRectF &frame : Flow::place(sizes, QRectF(10, 20, boundsWidth, 500), WFTagEditor::PillFlow))
        corners << frame.topLeft();
    QCOMPARE(corners, places);
}

PELORIN_TEST(tst_WFTagRules)
#include "tst_WFTagRules.moc"
