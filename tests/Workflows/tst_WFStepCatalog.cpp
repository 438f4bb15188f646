/*
 * Checks the table of workflow step kinds and the texts made from steps: order and uniqueness,
 * exact lookup, field bounds, the JSON a new step starts with, one-line summaries and durations.
 * The tests read the shared catalogue in place, and the one that edits a kind works on a copy.
 * Row-driven tests come in pairs, where the function ending in _data fills a table and its partner
 * runs once per row. Expected values are literal, so adding or reordering a kind means updating
 * the counts and lists here.
 */
#include "JsonFixture.h"
#include "PelorinKit/Fmt.h"
#include "TestRegistry.h"
#include "Workflows/WFStepCatalog.h"
#include "Workflows/WorkflowJSON.h"

#include <QSet>
#include <QTest>

#include <cmath>

#ifndef Q_MOC_RUN // moc cannot lex some of the raw strings below
using namespace Pelorin;
using namespace Qt::StringLiterals;
using Category = WFStepKind::Category;

namespace {

using Test::json;

// Returns a pointer into the catalogue's own list, or null when the type or the key is unknown.
// The bounds checks below dereference the result at once, so they must name fields that exist.
const WFStepField *fieldOf(const QString &type, const QString &key)
{
    const WFStepKind *kind = WFStepCatalog::kind(type);
    if (!kind)
        return nullptr;
    for (const WFStepField &field : kind->fields) {
        if (field.key == key)
            return &field;
    }
    return nullptr;
}

} // namespace

#endif

// Stays outside the Q_MOC_RUN guards because moc has to see a Q_OBJECT class and its slots, while
// the helpers and function bodies are hidden from it.
class tst_WFStepCatalog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void kindsComeInCategoryOrder();
    void flagsSlotsAndBranches();
    void lookupIsExact();
    void categoriesByName();
    void newStepsCarryTheirDefaults_data();
    void newStepsCarryTheirDefaults();
    void fieldsAndBounds();
    void stepsSummariseOnOneLine_data();
    void stepsSummariseOnOneLine();
    void slotLabels();
    void durations_data();
    void durations();
};

#ifndef Q_MOC_RUN
// Gathers the kinds category by category and compares the joined list with the catalogue's own.
// The counts alone would still pass if a browser kind stood between two desktop ones; the joined
// list would then differ. The counts add up to the whole: 7 + 4 + 14 + 8 + 7 + 3 = 43.
void tst_WFStepCatalog::kindsComeInCategoryOrder()
{
    const QList<WFStepKind> &all = WFStepCatalog::all();
    QCOMPARE(all.size(), 43);
    const QList<std::pair<Category, int>> counts { { Category::Desktop, 7 }, { Category::AI, 4 },
        { Category::Browser, 14 }, { Category::BrowserMore, 8 }, { Category::Control, 7 },
        { Category::Claude, 3 } };
    QList<WFStepKind> joined;
    for (const auto &[category, count] : counts) {
        QList<WFStepKind> section;
        for (const WFStepKind &kind : all) {
            if (kind.category == category)
                section.append(kind);
        }
        QCOMPARE(section.size(), count);
        joined += section;
    }
    QCOMPARE(joined, all);
    QCOMPARE(all.first().type, "moveMouse");
    QCOMPARE(all.last().type, "claudeCodeInteractive");

    // Sets swallow duplicates, so a size of 43 at the end means no two kinds share a type or a
    // symbol.
    QSet<QString> types, symbols;
    for (const WFStepKind &kind : all) {
        types.insert(kind.type);
        symbols.insert(kind.symbol);
        // Compares addresses: the lookup has to hand out the catalogue's entry itself, not an
        // equal copy.
        QVERIFY2(WFStepCatalog::kind(kind.type) == &kind, qPrintable(kind.type));
        QCOMPARE(kind.id(), kind.type);
    }
    QCOMPARE(types.size(), 43);
    QCOMPARE(symbols.size(), 43);
}

void tst_WFStepCatalog::flagsSlotsAndBranches()
{
    QStringList dangerous, withSlots, withBranches;
    for (const WFStepKind &kind : WFStepCatalog::all()) {
        if (kind.dangerous)
            dangerous.append(kind.type);
        if (!kind.slots.isEmpty()) {
            withSlots.append(kind.type);
            // Slots occur in control kinds only, and onError closes each list. Since 7 kinds with
            // slots are found and the catalogue has 7 control kinds, every control kind has slots.
            QCOMPARE(kind.category, Category::Control);
            QCOMPARE(kind.slots.last(), "onError");
        }
        if (kind.hasBranches)
            withBranches.append(kind.type);
    }
    // Listed in catalogue order, as the loop appends while it walks, so moving a kind can fail
    // this without any flag having changed.
    QCOMPARE(dangerous,
        QStringList(
            { "runShell", "browserEvaluate", "claudeCodePrint", "claudeCodeSdk", "claudeCodeInteractive" }));
    QCOMPARE(withSlots.size(), 7);
    QCOMPARE(withBranches, QStringList { "parallel" });
    QVERIFY(WFStepCatalog::kind(u"parallel")->fields.isEmpty());
    QCOMPARE(
        WFStepCatalog::kind(u"ifCondition")->slots, QStringList({ "thenSteps", "elseSteps", "onError" }));
}

// A step without a type needs no check before the lookup: no value, an empty text and a name in
// the wrong case all give null.
void tst_WFStepCatalog::lookupIsExact()
{
    QVERIFY(!WFStepCatalog::kind(std::optional<QString>()));
    QVERIFY(!WFStepCatalog::kind(u""));
    QVERIFY(!WFStepCatalog::kind(u"MoveMouse"));
    QVERIFY(!WFStepCatalog::kind(u"movemouse"));
    QCOMPARE(WFStepCatalog::kind(std::optional<QString>("moveMouse")), &WFStepCatalog::all().first());
}

void tst_WFStepCatalog::categoriesByName()
{
    QCOMPARE(WFStepKind::categoryNamed(u"Browser helpers"), std::optional(Category::BrowserMore));
    QCOMPARE(WFStepKind::categoryNamed(u"browser helpers"), std::nullopt);
    QCOMPARE(WFStepKind::categoryNamed(u"browserMore"), std::nullopt);
    QStringList names;
    for (Category category : WFStepKind::allCategories())
        names.append(WFStepKind::categoryName(category));
    QCOMPARE(
        names, QStringList({ "Desktop", "AI", "Browser", "Browser helpers", "Control flow", "Claude Code" }));
}

void tst_WFStepCatalog::newStepsCarryTheirDefaults_data()
{
    QTest::addColumn<QString>("type");
    // The text as wfInline writes it, with the members in alphabetical order.
    QTest::addColumn<QByteArray>("step");
    QTest::newRow("wait") << "wait" << QByteArray(R"({"ms":1000,"type":"wait"})");
    QTest::newRow("parallel: two empty branches")
        << "parallel" << QByteArray(R"({"branches":[[],[]],"type":"parallel"})");
    QTest::newRow("press: keys is an array") << "press" << QByteArray(R"({"keys":["ENTER"],"type":"press"})");
    QTest::newRow("fill: fields is an object")
        << "browserFill" << QByteArray(R"({"fields":{},"type":"browserFill"})");
    QTest::newRow("if: then only") << "ifCondition"
                                   << QByteArray(R"({"condition":"","thenSteps":[],"type":"ifCondition"})");
    QTest::newRow("viewport") << "browserSetViewport"
                              << QByteArray(R"({"height":800,"type":"browserSetViewport","width":1280})");
    // The capital W matches no kind, and the new step is then just its type, with no defaults and
    // no failure.
    QTest::newRow("unknown type") << "Wait" << QByteArray(R"({"type":"Wait"})");
}

void tst_WFStepCatalog::newStepsCarryTheirDefaults()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, step);
    QCOMPARE(wfInline(WFStepCatalog::newStep(type)), QString::fromUtf8(step));
}

void tst_WFStepCatalog::fieldsAndBounds()
{
    // The five selector kinds open with selector, selector type and an unbounded timeout.
    for (const char *type :
        { "browserClick", "browserType", "browserSelect", "browserExtract", "browserHover" }) {
        const QList<WFStepField> fields = WFStepCatalog::kind(QString::fromUtf8(type))->fields;
        QCOMPARE(fields.at(0).key, "selector");
        QVERIFY(fields.at(0).required);
        QCOMPARE(fields.at(1).kind, WFStepField::Kind::choice(WFStepCatalog::selectorTypes()));
        QCOMPARE(fields.at(2).key, "timeout");
        QCOMPARE(fields.at(2).kind, WFStepField::Kind::integer(0));
    }
    QCOMPARE(fieldOf("browserUpload", "selector")->placeholder, std::nullopt);
    QCOMPARE(fieldOf("aiClick", "maxAttempts")->kind, WFStepField::Kind::integer(1, 10));
    QCOMPARE(fieldOf("aiNavigate", "maxSteps")->kind, WFStepField::Kind::integer(1, 100));
    QCOMPARE(fieldOf("browserClickAt", "clickCount")->kind, WFStepField::Kind::integer(1, 3));
    QCOMPARE(fieldOf("press", "keys")->help, "Comma-separated, e.g. META, SHIFT, S or ENTER.");
    const QList<WFStepField> &common = WFStepCatalog::commonFields();
    QCOMPARE(common.size(), 7);
    QCOMPARE(common.first().kind, WFStepField::Kind::integer(100, 3600000));
    QCOMPARE(common.last().kind, WFStepField::Kind::integer(1000, 300000));
    QCOMPARE(WFStepCatalog::mouseButtons(), QStringList({ "left", "right", "middle" }));
    // Kinds are values: equal copies hash alike, a changed field makes them differ.
    WFStepKind copy = *WFStepCatalog::kind(u"wait");
    QCOMPARE(qHash(copy), qHash(*WFStepCatalog::kind(u"wait")));
    // QList shares its data until written to. Taking a mutable element detaches the copy, so the
    // catalogue's entry stays as it was and the two compare unequal.
    copy.fields[0].required = false;
    QVERIFY(copy != *WFStepCatalog::kind(u"wait"));
}

// Rows pair a step's JSON with its summary. U+2068 and U+2069 around a value are Unicode's first
// strong isolate and its closing mark, which keep the direction of a workflow's own text from
// reordering the fixed text around it. Where such a value is the whole summary, as in the shell
// and if rows, no marks are expected.
void tst_WFStepCatalog::stepsSummariseOnOneLine_data()
{
    QTest::addColumn<QByteArray>("step");
    QTest::addColumn<QString>("summary");
    // Longer than both cuts tested below, 60 characters for typed text and 50 for an expression,
    // so it also shows where nothing is cut.
    const QString seventy = QString(70, u'x');
    QTest::newRow("not an object") << QByteArray(R"(["click"])") << "";
    QTest::newRow("no type, no selector") << QByteArray(R"({"x":1})") << "";
    // 12.7 loses its fraction instead of rounding to 13, and the missing y counts as 0.
    QTest::newRow("coordinates truncate") << QByteArray(R"({"type":"moveMouse","x":12.7})") << "(12, 0)";
    QTest::newRow("coordinate as text")
        << QByteArray(R"({"type":"browserClickAt","x":"30","y":-4})") << "(30, -4)";
    QTest::newRow("click without button")
        << QByteArray(R"({"type":"click"})") << u"\u2068left\u2069 button"_s;
    QTest::newRow("click with empty button")
        << QByteArray(R"({"type":"click","button":""})") << u"\u2068left\u2069 button"_s;
    QTest::newRow("type: 60 characters, no ellipsis") << QByteArray(R"({"type":"type","text":")")
            + seventy.toUtf8() + "\"}" << u"“\u2068"_s + QString(60, u'x') + u"\u2069”";
    const QString accented = QStringView(u"e\u0301").toString(); // two code units, one character
    // 61 accented letters are 122 code units. The summary keeps 60 letters, or 120 units; a cut at
    // 60 units would keep only 30 letters.
    QTest::newRow("type: cut at characters, not code units")
        << QByteArray(R"({"type":"browserType","text":")") + accented.repeated(61).toUtf8() + "\"}"
        << u"“\u2068"_s + accented.repeated(60) + u"\u2069”";
    QTest::newRow("type: empty text") << QByteArray(R"({"type":"type","text":""})") << "";
    QTest::newRow("press") << QByteArray(R"({"type":"press","keys":["META","SHIFT","S"]})") << "META+SHIFT+S";
    QTest::newRow("press with one string") << QByteArray(R"({"type":"press","keys":"META"})") << "";
    QTest::newRow("wait 1500") << QByteArray(R"({"type":"wait","ms":1500})") << "1.5s";
    QTest::newRow("wait 250") << QByteArray(R"({"type":"wait","ms":250})") << "250ms";
    QTest::newRow("wait 0") << QByteArray(R"({"type":"wait","ms":0})") << "0ms";
    // A missing duration gets a dash, whereas the 0 in the row above is a real value and is shown.
    QTest::newRow("wait without ms") << QByteArray(R"({"type":"wait"})") << "—";
    QTest::newRow("shell") << QByteArray(R"({"type":"runShell","command":"open","args":["-a","TextEdit"]})")
                           << "open -a TextEdit";
    // The missing command leaves no gap at the front. The empty argument in the next row does keep
    // its place, which gives two spaces between ls and x.
    QTest::newRow("shell without command")
        << QByteArray(R"({"type":"runShell","args":["-a","TextEdit"]})") << "-a TextEdit";
    QTest::newRow("shell with an empty argument")
        << QByteArray(R"({"type":"runShell","command":"ls","args":["","x"]})") << "ls  x";
    QTest::newRow("extract: save as only")
        << QByteArray(R"({"type":"aiExtract","saveAs":"total"})") << u"→ \u2068total\u2069"_s;
    QTest::newRow("extract: target only") << QByteArray(R"({"type":"aiExtract","target":"sum"})") << "sum";
    QTest::newRow("browser extract") << QByteArray(
        R"({"type":"browserExtract","selector":"#a","saveAs":"v"})")
                                     << u"\u2068#a\u2069 → \u2068v\u2069"_s;
    QTest::newRow("browser wait") << QByteArray(R"({"type":"browserWait","waitType":"timeout","ms":2000})")
                                  << u"\u2068timeout\u2069 · 2.0s"_s;
    // Text wins over the selector when both are present. In the next row neither is, so ms is
    // used, and its text 90000 is read as a number: 90 seconds.
    QTest::newRow("wait for: text first")
        << QByteArray(R"({"type":"browserWaitFor","text":"Done","selector":"#x"})") << "Done";
    QTest::newRow("wait for: duration last")
        << QByteArray(R"({"type":"browserWaitFor","ms":"90000"})") << "1m 30s";
    // Only an object's members count as fields, so the array's one element gives 0. The singular
    // is for exactly 1, as the next row shows.
    QTest::newRow("fill with an array")
        << QByteArray(R"({"type":"browserFill","fields":["a"]})") << "0 fields";
    QTest::newRow("fill with one") << QByteArray(R"({"type":"browserFill","fields":{"a":"b"}})") << "1 field";
    QTest::newRow("tab") << QByteArray(R"({"type":"browserTab","action":"new","url":"https://a.b"})")
                         << u"\u2068new\u2069 \u2068https://a.b\u2069"_s;
    QTest::newRow("viewport defaults")
        << QByteArray(R"({"type":"browserSetViewport","width":1280,"height":800})") << "1280×800";
    QTest::newRow("drag without target")
        << QByteArray(R"({"type":"browserDragDrop","source":"#a"})") << u"\u2068#a\u2069 → \u2068?\u2069"_s;
    // An empty array name becomes a question mark, as the missing drag target does above. A
    // missing expression, in the next row, leaves an empty pair of isolates instead.
    QTest::newRow("for each defaults") << QByteArray(R"({"type":"forEach","arrayVar":"","itemVar":"item"})")
                                       << u"\u2068item\u2069 in \u2068?\u2069"_s;
    QTest::newRow("transform without expression")
        << QByteArray(R"({"type":"transform","storeAs":"y"})") << u"\u2068y\u2069 = \u2068\u2069"_s;
    QTest::newRow("transform: 50 characters")
        << QByteArray(R"({"type":"transform","storeAs":"y","expression":")") + seventy.toUtf8() + "\"}"
        << u"\u2068y\u2069 = \u2068"_s + QString(50, u'x') + u"\u2069";
    QTest::newRow("wait for event defaults")
        << QByteArray(R"({"type":"waitForEvent","eventName":"","timeoutMs":60000})")
        << u"\u2068?\u2069 · 1m 0s"_s;
    QTest::newRow("pagination defaults")
        << QByteArray(R"({"type":"paginationLoop","nextSelector":"","maxPages":5})")
        << u"\u2068?\u2069 · up to 5 pages"_s;
    // A right-to-left name of the workflow's keeps to its own run: " in " stays after it.
    QTest::newRow("a right-to-left name stays inside its own run")
        << QByteArray(R"({"type":"forEach","itemVar":"\u05D0\u05D1","arrayVar":"list"})")
        << u"\u2068\u05D0\u05D1\u2069 in \u2068list\u2069"_s;
    QTest::newRow("one branch") << QByteArray(R"({"type":"parallel","branches":[[]]})") << "1 branch";
    QTest::newRow("parallel defaults")
        << QByteArray(R"({"type":"parallel","branches":[[],[]]})") << "2 branches";
    QTest::newRow("if shows the whole condition")
        << QByteArray(R"({"type":"ifCondition","condition":")") + seventy.toUtf8() + "\"}" << seventy;
    QTest::newRow("click by selector, whole")
        << QByteArray(R"({"type":"browserClick","selector":")") + seventy.toUtf8() + "\"}" << seventy;
    QTest::newRow("claude interactive")
        << QByteArray(R"({"type":"claudeCodeInteractive","initialPrompt":"go"})") << "go";
    // A boolean is not a text, so the step counts as having no type, and the selector is what
    // remains to show.
    QTest::newRow("boolean type falls to the selector")
        << QByteArray(R"({"type":true,"selector":"#s"})") << "#s";
    QTest::newRow("number member as text") << QByteArray(R"({"type":"browserKeyPress","key":2.0})") << "2";
}

void tst_WFStepCatalog::stepsSummariseOnOneLine()
{
    QFETCH(QByteArray, step);
    QFETCH(QString, summary);
    QCOMPARE(WFStepCatalog::describe(json(step)), summary);
}

// Known slot names get a label by exact match, and the others tried here come back unchanged.
void tst_WFStepCatalog::slotLabels()
{
    QCOMPARE(WFStepCatalog::slotLabel("thenSteps"), "Then");
    QCOMPARE(WFStepCatalog::slotLabel("elseSteps"), "Else");
    QCOMPARE(WFStepCatalog::slotLabel("onError"), "On error");
    QCOMPARE(WFStepCatalog::slotLabel("steps"), "Steps");
    QCOMPARE(WFStepCatalog::slotLabel("ThenSteps"), "ThenSteps");
    QCOMPARE(WFStepCatalog::slotLabel("branches"), "branches");
}

void tst_WFStepCatalog::durations_data()
{
    QTest::addColumn<std::optional<double>>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("absent") << std::optional<double>() << "—";
    QTest::newRow("negative") << std::optional(-5.0) << "—";
    QTest::newRow("not a number") << std::optional(std::nan("")) << "—";
    // Rounding would give 1000ms, a value that belongs to the seconds form.
    QTest::newRow("999.9 truncates") << std::optional(999.9) << "999ms";
    QTest::newRow("one second") << std::optional(1000.0) << "1.0s";
    // 90000 ms is 90 s, or 1 min and 30 s. In the next row 7260000 ms is 7260 s: 2 h take 7200,
    // the other 60 s make 1 min, and seconds are left out.
    QTest::newRow("minutes") << std::optional(90000.0) << "1m 30s";
    QTest::newRow("hours") << std::optional(7260000.0) << "2h 1m";
    QTest::newRow("infinite") << std::optional(double(INFINITY)) << "—";
    // This many milliseconds over 1000 is 2^63 s, one past the largest signed 64-bit integer.
    // Converting that to qint64 is undefined in C++, so such a value must be caught while it is
    // still a double.
    QTest::newRow("2^63 seconds") << std::optional(9.223372036854775808e21) << "—";
}

void tst_WFStepCatalog::durations()
{
    QFETCH(std::optional<double>, ms);
    QFETCH(QString, text);
    QCOMPARE(Fmt::duration(ms), text);
}
#endif

PELORIN_TEST(tst_WFStepCatalog)
#include "tst_WFStepCatalog.moc"
