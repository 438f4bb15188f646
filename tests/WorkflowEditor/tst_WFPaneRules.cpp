/*
 * Checks the plain functions behind the workflow editor panes: parsing the JSON tab's text, the
 * line diff, the schedule presets and time zones, and the reading and writing of inputs and
 * settings in a workflow document. Most tests come in pairs, where a _data slot fills a table and
 * the slot of the same name runs once per row, fetching the columns by name. The rows for inputs
 * and settings name an operation as text, which the test slot turns into a call on WFInputsRules
 * or WFSettingsRules before comparing the returned document with the expected one. The reading
 * tests feed those same rules badly typed documents and pin the lenient answers. The tests share
 * no fields, so each can run alone; the helpers at the top build large texts and flatten diff
 * lines for comparison.
 */
#include "JsonFixture.h"
#include "TestRegistry.h"
#include "WorkflowEditor/WFJSONEditorModel.h"
#include "WorkflowEditor/WFLineDiff.h"
#include "WorkflowEditor/WFPaneRules.h"
#include "WorkflowEditor/WFScheduleModels.h"

#include <QCoroTask>
#include <QRegularExpression>
#include <QTest>
#include <QTimeZone>

using namespace Pelorin;
using Test::json;

namespace {

// The rows as the diff shows them: the kind, a space, the text.
QStringList rulesDiffRows(const QList<WFLineDiffLine> &lines)
{
    // An id must equal its row index. A mismatch is returned as a one-row list, so the caller's
    // comparison fails and prints which row has which id, with no separate check needed in the
    // tests.
    QStringList rows;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).id != i)
            return { QStringLiteral("row %1 has id %2").arg(i).arg(lines.at(i).id) };
        // An unchanged line has a space as its kind, so it appears with two leading spaces: "a"
        // becomes "  a", and an empty removed line becomes "- ".
        rows.append(lines.at(i).kind + QStringLiteral(" ") + lines.at(i).text);
    }
    return rows;
}

// Numbers the lines from 0 and joins them without a final line feed. That matters for the limit
// test: the diff counts the empty text after a last line feed as a line of its own, so 2000 lines
// would otherwise become 2001.
QString rulesLines(int count, const QString &prefix)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines.append(prefix + QString::number(i));
    return lines.join(u'\n');
}

// A workflow text of about `bytes` bytes, one step a line.
QByteArray rulesBigDocument(qsizetype bytes, const QByteArray &tail)
{
    QByteArray text = "{\"name\":\"Big\",\"steps\":[\n";
    int i = 0;
    // The size is checked before a step is added, so the text ends slightly above the wanted size.
    // A step line is 93 bytes plus the digits of its number, so 10 MiB gives about 107,000 steps.
    while (text.size() < bytes) {
        text += "{\"type\":\"wait\",\"ms\":" + QByteArray::number(i) + ",\"note\":\"" + QByteArray(60, 'x')
            + "\"},\n";
        ++i;
    }
    // The last step has no comma after it, which keeps the array valid when tail is empty. A tail
    // lands between that step and the closing bracket, where a test can plant a fault.
    text += "{\"type\":\"wait\",\"ms\":1}" + tail + "]}";
    return text;
}

} // namespace

// Qt Test runs the private slots as tests in the order they are declared. A slot ending in _data
// is not a test itself; it is called first to fill the table for the slot of the same name, so the
// two names must stay in step.
class tst_WFPaneRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void parseTenMegabytes();
    void lineDiff_data();
    void lineDiff();
    void lineDiffLimit();
    void cronPresets_data();
    void cronPresets();
    void zonesStartWithUTCAndThisComputer();
    void inputsKeys_data();
    void inputsKeys();
    void inputsReading();
    void settingsKeys_data();
    void settingsKeys();
    void settingsReading();
};

// ---- the JSON tab's parse ----

void tst_WFPaneRules::parse_data()
{
    // Column names and types must match the QFETCH calls in parse(). A bare literal is streamed
    // into a row as a QString, which suits these columns; the tables further down have QByteArray
    // columns and so wrap their literals.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("problem"); // empty: the document is accepted
    const QString object = QStringLiteral("The document must be a JSON object.");
    const QString steps = QStringLiteral("The document needs a \"steps\" array.");
    // An invalid text: "Invalid JSON: ", why, and where as "(line L, column C)".
    const auto invalid = [](int line, int column) {
        // The star stands for the parser's own reason, which parse() accepts in any wording. Line
        // and column are matched exactly.
        return QStringLiteral("Invalid JSON: * (line %1, column %2)").arg(line).arg(column);
    };
    // The check is shallow: a steps array is enough, and neither an unknown step type nor
    // unrelated members lead to a refusal.
    QTest::newRow("empty steps accepted") << R"({"steps":[]})" << QString();
    QTest::newRow("other members stay") << R"({"steps":[{"type":"nope"}],"x":{"y":[1,null]}})" << QString();
    // Valid JSON of the wrong shape gets a fixed message without a place, unlike a syntax error.
    QTest::newRow("array") << "[]" << object;
    QTest::newRow("bare number") << "42" << object;
    QTest::newRow("bare string") << R"("steps")" << object;
    QTest::newRow("null") << "null" << object;
    QTest::newRow("empty object") << "{}" << steps;
    QTest::newRow("steps is an object") << R"({"steps":{}})" << steps;
    QTest::newRow("steps is a text") << R"({"steps":"[]"})" << steps;
    QTest::newRow("steps is null") << R"({"steps":null})" << steps;
    QTest::newRow("empty text") << "" << invalid(1, 1);
    QTest::newRow("blank text") << "  \n " << invalid(2, 2);
    // Columns start at 1 and count the indent: two spaces, seven characters of "steps" with its
    // quotes, a colon, a space and the bracket put the comma at column 13.
    QTest::newRow("stray comma on line 2") << "{\n  \"steps\": [,]\n}" << invalid(2, 13);
    QTest::newRow("missing comma on line 3") << "{\n\"a\": 1\n\"steps\": []}" << invalid(3, 1);
    QTest::newRow("unterminated") << "{\"steps\":[" << invalid(1, 11);
    QTest::newRow("trailing text") << "{\"steps\":[]} x" << invalid(1, 14);
    // The three characters inside the quotes take one column each, which puts x at column 16.
    // Counting UTF-16 units would give 17, as the emoji takes two, and counting UTF-8 bytes would
    // give 22.
    QTest::newRow("columns count characters") << "{\"name\":\"é✓😀\", x}" << invalid(1, 16);
    // A number too large for a double is refused as invalid JSON rather than turned into infinity,
    // and the place is the number's first character, a minus sign included.
    QTest::newRow("1e400 is out of range") << "{\"steps\":[],\n\"n\":1e400}" << invalid(2, 5);
    QTest::newRow("-1e400 in a step") << "{\"steps\":[{\"type\":\"wait\",\"ms\":-1e400}]}" << invalid(1, 31);
    // The range fault wins over the shape rule: a lone 1e400 is reported as invalid JSON, while a
    // lone 42 is told that the document must be an object.
    QTest::newRow("scalar out of range") << "1e400" << invalid(1, 1);
    // The prefix takes 10 columns, so column 1033 is the 1023rd added bracket. With the object and
    // the steps array around it, that is the 1025th container to be opened.
    QTest::newRow("nesting beyond the limit")
        << QStringLiteral("{\"steps\":[%1%2]}").arg(QString(3000, u'['), QString(3000, u']'))
        << invalid(1, 1033);
    // 200 added arrays make 202 levels with the two around them.
    QTest::newRow("nesting well inside the limit")
        << QStringLiteral("{\"steps\":[%1%2]}").arg(QString(200, u'['), QString(200, u']')) << QString();
}

void tst_WFPaneRules::parse()
{
    QFETCH(QString, text);
    QFETCH(QString, problem);
    const auto parsed = WFJSONEditorModel::parse(text);
    if (problem.isEmpty()) {
        // The error is asked for only when the parse failed, since an accepted result has none to
        // give.
        QVERIFY2(parsed, qPrintable(parsed ? QString() : parsed.error()));
        // The editor's parse must give the same value as the plain parser, so its extra checks may
        // not alter the document.
        QCOMPARE(*parsed, *JSONValue::parse(text.toUtf8()));
        return;
    }
    QVERIFY(!parsed);
    // A message without the star is a fixed text and must match to the letter.
    if (!problem.contains(u'*')) {
        QCOMPARE(parsed.error(), problem);
        return;
    }
    // "Invalid JSON: " with a reason of its own before the place.
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(problem).replace(QStringLiteral("\\*"), QStringLiteral("\\S.*"))));
    // Escaping turns the star into a backslash and a star, which is then replaced by "\S.*": a
    // reason that starts with a visible character. The pattern is anchored at both ends, so
    // nothing may follow the place.
    QVERIFY2(pattern.match(parsed.error()).hasMatch(), qPrintable(parsed.error()));
}

void tst_WFPaneRules::parseTenMegabytes()
{
    const QByteArray good = rulesBigDocument(10 * 1024 * 1024, QByteArray());
    const auto parsed = WFJSONEditorModel::parse(QString::fromUtf8(good));
    QVERIFY(parsed);
    // This proves that the large text was really read to the end, not merely accepted.
    QVERIFY((*parsed)["steps"].count() > 100000);

    // The fault on the last line is placed there.
    const QByteArray bad = rulesBigDocument(10 * 1024 * 1024, "\n,,");
    const auto refused = WFJSONEditorModel::parse(QString::fromUtf8(bad));
    QVERIFY(!refused);
    // The tail puts two commas on a line of their own. The first is a legal separator after the
    // last step and the second is the fault, hence column 2. The line number is the count of line
    // feeds plus one.
    const qsizetype lastLine = bad.count('\n') + 1;
    QVERIFY2(refused.error().endsWith(QStringLiteral("(line %1, column 2)").arg(lastLine)),
        qPrintable(refused.error()));
}

// ---- the line diff ----

void tst_WFPaneRules::lineDiff_data()
{
    QTest::addColumn<QString>("oldText");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("differs");
    // An empty text is one empty line, not zero lines, so two empty texts give a single unchanged
    // row.
    QTest::newRow("two empty texts") << ""
                                     << "" << QStringList { "  " } << false;
    QTest::newRow("identical") << "a\nb\nc"
                               << "a\nb\nc" << QStringList { "  a", "  b", "  c" } << false;
    // Where lines are replaced, the added ones come before the removed ones. For longer runs the
    // whole added run comes first, so the two are not interleaved line by line.
    QTest::newRow("one line each: added first") << "a"
                                                << "b" << QStringList { "+ b", "- a" } << true;
    QTest::newRow("one changed line") << "x\na\ny"
                                      << "x\nb\ny" << QStringList { "  x", "+ b", "- a", "  y" } << true;
    QTest::newRow("a run of replaced lines")
        << "x\na1\na2\ny"
        << "x\nb1\nb2\ny" << QStringList { "  x", "+ b1", "+ b2", "- a1", "- a2", "  y" } << true;
    // The final line feed gives the old text a third, empty line, which appears as a removed row
    // with no text.
    QTest::newRow("old ends with a line feed") << "a\nb\n"
                                               << "a\nb" << QStringList { "  a", "  b", "- " } << true;
    QTest::newRow("inserted and removed lines")
        << "a\nb\nc\nd"
        << "a\nc\nd\ne" << QStringList { "  a", "- b", "  c", "  d", "+ e" } << true;
    // The two spellings of é, one code point against e plus a combining accent, compare as equal,
    // and the row carries the old spelling. An edit that changes nothing but this is reported as
    // no difference.
    QTest::newRow("canonically equal lines are equal, the old text shown")
        << QStringLiteral("caf\u00e9") << QStringLiteral("cafe\u0301")
        << QStringList { QStringLiteral("  caf\u00e9") } << false;
    // Lines are split at the line feed alone, so a document with CRLF endings differs from its LF
    // twin on each line that ends in a break.
    QTest::newRow("a carriage return stays in its line")
        << "a\r\nb"
        << "a\nb" << QStringList { "+ a", "- a\r", "  b" } << true;
    QTest::newRow("spaces count") << " a"
                                  << "a" << QStringList { "+ a", "-  a" } << true;
}

void tst_WFPaneRules::lineDiff()
{
    QFETCH(QString, oldText);
    QFETCH(QString, newText);
    const QList<WFLineDiffLine> lines = WFLineDiffing::lines(oldText, newText);
    // QTEST compares with the named column of the current row and leaves the slot on failure, so
    // the later checks run on rows already known to be right.
    QTEST(rulesDiffRows(lines), "rows");
    QTEST(WFLineDiffing::hasDifferences(lines), "differs");
    QVERIFY(!WFLineDiffing::isNotice(lines));
    // Off the main thread, the same rows; asked again, the kept ones.
    QCOMPARE(QCoro::waitFor(WFLineDiffing::linesAsync(oldText, newText)), lines);
    // The async results are compared as whole line lists, ids included, not as formatted rows.
    // waitFor keeps the event loop running until the task is done, so the test slot can stay an
    // ordinary function.
    QCOMPARE(QCoro::waitFor(WFLineDiffing::linesAsync(oldText, newText)), lines);
}

void tst_WFPaneRules::lineDiffLimit()
{
    // 2,000 × 2,000 is still compared; one line more is not.
    const QString oldText = rulesLines(2000, QStringLiteral("line "));
    QString newText = oldText;
    newText.replace(QStringLiteral("line 1000\n"), QStringLiteral("line 1000 changed\n"));
    const QList<WFLineDiffLine> compared = WFLineDiffing::lines(oldText, newText);
    // 1999 shared lines, one added and one removed make 2001 rows.
    QCOMPARE(compared.size(), 2001);
    QVERIFY(WFLineDiffing::hasDifferences(compared));
    // Rows 0 to 999 hold the lines of the same number, so the slice starts at the last shared line
    // before the change and ends at the first one after it.
    QCOMPARE(rulesDiffRows(compared).mid(999, 4),
        (QStringList { "  line 999", "+ line 1000 changed", "- line 1000", "  line 1001" }));
    QCOMPARE(WFLineDiffing::lines(oldText, oldText).size(), 2000);

    // The extra line makes the product 2000 × 2001 = 4,002,000, just over the 4,000,000 that was
    // still compared above.
    const QList<WFLineDiffLine> notice = WFLineDiffing::lines(oldText, oldText + QStringLiteral("\nmore"));
    QCOMPARE(notice.size(), 1);
    QCOMPARE(notice.first(),
        (WFLineDiffLine {
            0, u' ', QStringLiteral("Documents are too large to diff here (2000 vs 2001 lines).") }));
    // A notice has the shape of one unchanged row, so hasDifferences() answers false although the
    // texts do differ. Code that wants to tell "equal" from "not compared" has to ask isNotice()
    // as well.
    QVERIFY(WFLineDiffing::isNotice(notice));
    QVERIFY(!WFLineDiffing::hasDifferences(notice));

    // One line against many: the product decides, not either side.
    const QString many = rulesLines(100000, QStringLiteral("n"));
    // The product here is 1 × 100,000, far below the limit. The line n5 is shared and the other
    // 99,999 are added, which makes 100,000 rows.
    QCOMPARE(WFLineDiffing::lines(QStringLiteral("n5"), many).size(), 100000);
}

// ---- schedule presets ----

void tst_WFPaneRules::cronPresets_data()
{
    QTest::addColumn<QString>("cron");
    QTest::addColumn<QString>("label"); // empty: "Custom"
    QTest::newRow("every 15 minutes") << "*/15 * * * *"
                                      << "Every 15 minutes";
    QTest::newRow("hourly") << "0 * * * *"
                            << "Every hour";
    QTest::newRow("daily") << "0 9 * * *"
                           << "Every day at 9:00";
    QTest::newRow("weekdays, the default") << "0 9 * * 1-5"
                                           << "Weekdays at 9:00";
    QTest::newRow("mondays") << "0 9 * * 1"
                             << "Mondays at 9:00";
    QTest::newRow("monthly") << "0 9 1 * *"
                             << "First of the month at 9:00";
    // Matching is by exact text, with no trimming or joining of blanks. An expression that means
    // the same schedule but is spaced differently counts as custom, so what the user typed is not
    // rewritten.
    QTest::newRow("a trailing space is custom") << "0 9 1 * * " << QString();
    QTest::newRow("a leading space is custom") << " 0 9 * * 1-5" << QString();
    QTest::newRow("a doubled space is custom") << "0  9 * * *" << QString();
    QTest::newRow("empty is custom") << "" << QString();
    QTest::newRow("anything else is custom") << "5 4 * * sun" << QString();
}

void tst_WFPaneRules::cronPresets()
{
    QFETCH(QString, cron);
    QFETCH(QString, label);
    const auto preset = WFCronPresets::matching(cron);
    // No match is turned into an empty text, which is how the table marks a custom expression.
    // When there is a match, its expression must give back the very text it was found by.
    QCOMPARE(preset ? WFCronPresets::label(*preset) : QString(), label);
    if (preset)
        QCOMPARE(WFCronPresets::expression(*preset), cron);
}

void tst_WFPaneRules::zonesStartWithUTCAndThisComputer()
{
    const QStringList &zones = WFScheduleEditorModel::zones();
    const QString local = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    QCOMPARE(zones.first(), QStringLiteral("UTC"));
    // On a machine set to UTC the list has no separate second entry for the local zone, so this
    // position is checked only when the two differ. The counts below hold in both cases and rule
    // out duplicates.
    if (local != u"UTC")
        QCOMPARE(zones.at(1), local);
    QCOMPARE(zones.count(QStringLiteral("UTC")), 1);
    QCOMPARE(zones.count(local), 1);
    QVERIFY(zones.size() > 100);
    // Comparing addresses, not contents, shows that both calls hand out the same list object.
    QCOMPARE(&WFScheduleEditorModel::zones(), &zones); // built once
    QStringList labels;
    for (WFCronPreset preset : WFCronPresets::all())
        labels.append(WFCronPresets::label(preset));
    // The order of the presets is part of the check, not just their names.
    QCOMPARE(labels,
        (QStringList { "Every 15 minutes", "Every hour", "Every day at 9:00", "Weekdays at 9:00",
            "Mondays at 9:00", "First of the month at 9:00" }));
}

// ---- the Inputs tab ----

void tst_WFPaneRules::inputsKeys_data()
{
    // op: add, remove, up (Move Up: swap with the one before), swap (index with index + 1),
    // field:<key>, default, allowed, required (text "on" or "off").
    QTest::addColumn<QByteArray>("doc");
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray two = R"({"id":"w","inputs":[{"name":"a","type":"number","x":1},{"name":"b"}]})";
    QTest::newRow("add to a document without inputs")
        << QByteArray(R"({"steps":[]})") << "add" << 0 << QString()
        << QByteArray(R"({"steps":[],"inputs":[{"name":"input1","type":"string"}]})");
    // The new number is not the lowest free one: input1 is free here, yet input4 is expected. That
    // fits counting up from the size plus one, so 3 is tried first, found taken, and 4 is used.
    QTest::newRow("add skips a taken number")
        << QByteArray(R"({"inputs":[{"name":"input2"},{"name":"input3"}]})") << "add" << 0 << QString()
        << QByteArray(
               R"({"inputs":[{"name":"input2"},{"name":"input3"},{"name":"input4","type":"string"}]})");
    // The taken name input3 comes before input1, so a check against the last entry alone would
    // produce a duplicate.
    QTest::newRow("add rescans the whole list")
        << QByteArray(R"({"inputs":[{"name":"input3"},{"name":"input1"}]})") << "add" << 0 << QString()
        << QByteArray(
               R"({"inputs":[{"name":"input3"},{"name":"input1"},{"name":"input4","type":"string"}]})");
    // Writing into a document that is not an object replaces it with a new object; the old content
    // is gone.
    QTest::newRow("add to a document that is not an object") << QByteArray(
        "[1]") << "add" << 0 << QString() << QByteArray(R"({"inputs":[{"name":"input1","type":"string"}]})");
    QTest::newRow("remove the only input drops the key")
        << QByteArray(R"({"inputs":[{"name":"a"}],"steps":[]})") << "remove" << 0 << QString()
        << QByteArray(R"({"steps":[]})");
    QTest::newRow("remove one of two")
        << two << "remove" << 0 << QString() << QByteArray(R"({"id":"w","inputs":[{"name":"b"}]})");
    // An index equal to the size is already outside; the document comes back unchanged and no
    // error is raised.
    QTest::newRow("remove outside the list") << two << "remove" << 2 << QString() << two;
    QTest::newRow("move up the second")
        << two << "up" << 1 << QString()
        << QByteArray(R"({"id":"w","inputs":[{"name":"b"},{"name":"a","type":"number","x":1}]})");
    // The test passes index - 1 to swap(), so this row calls it with -1 and expects that to be
    // harmless.
    QTest::newRow("move up the first does nothing") << two << "up" << 0 << QString() << two;
    // The name is kept as an empty text when cleared, while a cleared description loses its key,
    // as the next row shows.
    QTest::newRow("cleared name stays empty")
        << two << "field:name" << 1 << QString()
        << QByteArray(R"({"id":"w","inputs":[{"name":"a","type":"number","x":1},{"name":""}]})");
    QTest::newRow("cleared description goes")
        << QByteArray(R"({"inputs":[{"name":"a","description":"d"}]})") << "field:description" << 0
        << QString() << QByteArray(R"({"inputs":[{"name":"a"}]})");
    QTest::newRow("type chosen over an unknown one")
        << QByteArray(R"({"inputs":[{"name":"a","type":"date"}]})") << "field:type" << 0 << "boolean"
        << QByteArray(R"({"inputs":[{"name":"a","type":"boolean"}]})");
    QTest::newRow("a number element becomes an object with the key") << QByteArray(
        R"({"inputs":[5]})") << "field:name" << 0 << "city" << QByteArray(R"({"inputs":[{"name":"city"}]})");
    QTest::newRow("a field outside the list does nothing") << two << "field:name" << 9 << "x" << two;
    // The declared type decides how a default is stored: for a number input, a text that reads as
    // a number becomes one, so 1e3 is stored as 1000, and other text is kept as a string instead
    // of being refused.
    QTest::newRow("number default 12.5")
        << two << "default" << 0 << "12.5"
        << QByteArray(
               R"({"id":"w","inputs":[{"name":"a","type":"number","x":1,"default":12.5},{"name":"b"}]})");
    QTest::newRow("number default 1e3")
        << two << "default" << 0 << "1e3"
        << QByteArray(
               R"({"id":"w","inputs":[{"name":"a","type":"number","x":1,"default":1000},{"name":"b"}]})");
    QTest::newRow("number default abc is a string")
        << two << "default" << 0 << "abc"
        << QByteArray(
               R"({"id":"w","inputs":[{"name":"a","type":"number","x":1,"default":"abc"},{"name":"b"}]})");
    // Texts strtod reads but that are no decimal number JSON can hold stay texts.
    for (const char *text : { "nan", "inf", "-Infinity", "0x10", "1e400", " 5", "5 " }) {
        // The text is spliced between quotes into the expected JSON, which works because none of
        // these values contains a character that needs escaping. The last two show that blanks are
        // not trimmed before the number check.
        QTest::addRow("number default %s is a string", text)
            << QByteArray(R"({"inputs":[{"type":"number"}]})") << "default" << 0 << QString::fromLatin1(text)
            << QByteArray(R"({"inputs":[{"type":"number","default":")") + text + QByteArray(R"("}]})");
    }
    // The words for a boolean default are matched without regard to case, and both answers are
    // stored as real booleans.
    QTest::newRow("boolean default Yes")
        << QByteArray(R"({"inputs":[{"type":"boolean"}]})") << "default" << 0 << "Yes"
        << QByteArray(R"({"inputs":[{"type":"boolean","default":true}]})");
    QTest::newRow("boolean default no")
        << QByteArray(R"({"inputs":[{"type":"boolean"}]})") << "default" << 0 << "no"
        << QByteArray(R"({"inputs":[{"type":"boolean","default":false}]})");
    // Without a type the input counts as a string, so 12 keeps its quotes.
    QTest::newRow("default without a type is a string")
        << QByteArray(R"({"inputs":[{"name":"a"}]})") << "default" << 0 << "12"
        << QByteArray(R"({"inputs":[{"name":"a","default":"12"}]})");
    QTest::newRow("empty default goes")
        << QByteArray(R"({"inputs":[{"type":"number","default":3}]})") << "default" << 0 << QString()
        << QByteArray(R"({"inputs":[{"type":"number"}]})");
    QTest::newRow("allowed values trimmed, empty pieces dropped")
        << QByteArray(R"({"inputs":[{"name":"a"}]})") << "allowed" << 0 << " a, b ,,c\t, "
        << QByteArray(R"({"inputs":[{"name":"a","constraints":{"enumValues":["a","b","c"]}}]})");
    // Removing enumValues leaves constraints empty here, and an empty constraints object is
    // dropped too. The next row keeps it because min is still there.
    QTest::newRow("cleared allowed values drop the empty constraints")
        << QByteArray(R"({"inputs":[{"name":"a","constraints":{"enumValues":["x"]}}]})") << "allowed" << 0
        << " , " << QByteArray(R"({"inputs":[{"name":"a"}]})");
    QTest::newRow("cleared allowed values keep other constraints")
        << QByteArray(R"({"inputs":[{"constraints":{"enumValues":["x"],"min":1}}]})") << "allowed" << 0
        << QString() << QByteArray(R"({"inputs":[{"constraints":{"min":1}}]})");
    // A constraints member of the wrong kind is replaced by an object, and the values stay texts
    // even for a number input.
    QTest::newRow("allowed values are texts whatever the type")
        << QByteArray(R"({"inputs":[{"type":"number","constraints":"odd"}]})") << "allowed" << 0 << "1, 2"
        << QByteArray(R"({"inputs":[{"type":"number","constraints":{"enumValues":["1","2"]}}]})");
    QTest::newRow("required on") << QByteArray(R"({"inputs":[{"name":"a"}]})") << "required" << 0 << "on"
                                 << QByteArray(R"({"inputs":[{"name":"a","required":true}]})");
    // Off removes the key rather than writing false, whatever kind of value was there.
    QTest::newRow("required off removes the key")
        << QByteArray(R"({"inputs":[{"name":"a","required":"yes"}]})") << "required" << 0 << "off"
        << QByteArray(R"({"inputs":[{"name":"a"}]})");
    // Editing a field does not repair an inputs member of the wrong kind: it counts as an empty
    // list, index 0 is outside it, and the document stays as it was.
    QTest::newRow("inputs that are not an array read as none")
        << QByteArray(R"({"inputs":{"name":"a"}})") << "field:name" << 0 << "x"
        << QByteArray(R"({"inputs":{"name":"a"}})");
}

void tst_WFPaneRules::inputsKeys()
{
    QFETCH(QByteArray, doc);
    QFETCH(QString, op);
    QFETCH(int, index);
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    const JSONValue before = json(doc);
    JSONValue after;
    // The operation after "field:" is the key itself, cut off by mid(6). An unknown name fails the
    // row, so a misspelt operation can't pass by comparing a default value.
    if (op == u"add")
        after = WFInputsRules::add(before);
    else if (op == u"remove")
        after = WFInputsRules::remove(before, index);
    else if (op == u"up")
        after = WFInputsRules::swap(before, index, index - 1);
    else if (op.startsWith(u"field:"))
        after = WFInputsRules::setField(before, index, op.mid(6), text);
    else if (op == u"default")
        after = WFInputsRules::setDefault(before, index, text);
    else if (op == u"allowed")
        after = WFInputsRules::setAllowedValues(before, index, text);
    else if (op == u"required")
        after = WFInputsRules::setRequired(before, index, text == u"on");
    else
        QFAIL("unknown op");
    QCOMPARE(after, json(expected));
    QVERIFY(after.serialize().has_value()); // always a document that can be saved
}

void tst_WFPaneRules::inputsReading()
{
    // The first input has odd types throughout, the second is not an object at all, and the third
    // is partly filled. Reading must give an answer for each of them.
    const JSONValue doc = json(R"({"inputs":[
        {"name":"","type":5,"required":"YES","default":12.5,
         "constraints":{"enumValues":[1,2.5,true,{"x":1},null,"a",1e20]}},
        7,
        {"name":"city","required":0,"default":false,"constraints":{"enumValues":"a,b"}}]})");
    QCOMPARE(WFInputsRules::inputs(doc).size(), 3);
    // Titles fall back to the position counted from 1 when the name is empty or the element is not
    // an object.
    QCOMPARE(WFInputsRules::title(doc, 0), QStringLiteral("Input 1"));
    QCOMPARE(WFInputsRules::title(doc, 1), QStringLiteral("Input 2"));
    QCOMPARE(WFInputsRules::title(doc, 2), QStringLiteral("city"));
    QCOMPARE(
        WFInputsRules::field(doc, 0, QStringLiteral("type"), QStringLiteral("string")), QStringLiteral("5"));
    // The fallback is used when there is no such key to read; a present value of another kind is
    // shown as text, as with the type 5 above.
    QCOMPARE(WFInputsRules::field(doc, 1, QStringLiteral("type"), QStringLiteral("string")),
        QStringLiteral("string"));
    QCOMPARE(WFInputsRules::field(doc, 2, QStringLiteral("type"), QStringLiteral("string")),
        QStringLiteral("string"));
    QCOMPARE(WFInputsRules::field(doc, 0, QStringLiteral("default"), {}), QStringLiteral("12.5"));
    QCOMPARE(WFInputsRules::field(doc, 2, QStringLiteral("default"), {}), QStringLiteral("false"));
    // The text "YES" counts as true whatever its case, while the number 0 and a missing key count
    // as false.
    QVERIFY(WFInputsRules::required(doc, 0));
    QVERIFY(!WFInputsRules::required(doc, 1));
    QVERIFY(!WFInputsRules::required(doc, 2));
    // Numbers and booleans are shown as text, but the object and the null are left out. Writing
    // this text back would therefore lose those two and turn the rest into strings.
    QCOMPARE(WFInputsRules::allowedValues(doc, 0), QStringLiteral("1, 2.5, true, a, 1e+20"));
    QCOMPARE(WFInputsRules::allowedValues(doc, 1), QString());
    QCOMPARE(WFInputsRules::allowedValues(doc, 2), QString());
    QCOMPARE(WFInputsRules::inputs(json("[]")).size(), 0);
}

// ---- the Settings tab ----

void tst_WFPaneRules::settingsKeys_data()
{
    // op: text:<key>, flag:<key> (text "on"/"off"), backoff, patterns, retry, duration, tags
    // (comma-separated).
    QTest::addColumn<QByteArray>("doc");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray doc = R"({"name":"N","id":"w","description":"D","steps":[]})";
    // As with inputs, a cleared name stays as an empty text, while a cleared description or id
    // loses its key.
    QTest::newRow("cleared name stays empty")
        << doc << "text:name" << QString()
        << QByteArray(R"({"name":"","id":"w","description":"D","steps":[]})");
    QTest::newRow("cleared description goes")
        << doc << "text:description" << QString() << QByteArray(R"({"name":"N","id":"w","steps":[]})");
    QTest::newRow("cleared id goes") << doc << "text:id" << QString()
                                     << QByteArray(R"({"name":"N","description":"D","steps":[]})");
    QTest::newRow("text written as typed")
        << doc << "text:description"
        << "  two  words " << QByteArray(R"({"name":"N","id":"w","description":"  two  words ","steps":[]})");
    QTest::newRow("a document that is not an object") << QByteArray("[1]") << "text:name"
                                                      << "A" << QByteArray(R"({"name":"A"})");
    QTest::newRow("project chosen")
        << doc << "text:projectId"
        << "p1" << QByteArray(R"({"name":"N","id":"w","description":"D","steps":[],"projectId":"p1"})");
    QTest::newRow("project None") << QByteArray(R"({"projectId":"p1"})") << "text:projectId" << QString()
                                  << QByteArray("{}");
    // The empty text stands for the normal priority, which is expressed by the absence of the key.
    QTest::newRow("priority Normal removes it")
        << QByteArray(R"({"priority":"urgent"})") << "text:priority" << QString() << QByteArray("{}");
    // Choosing a backoff type for the first time also writes both delays, 1000 and 30000, so the
    // stored object is complete.
    QTest::newRow("linear for the first time: default delays")
        << QByteArray("{}") << "backoff"
        << "linear"
        << QByteArray(R"({"retryBackoff":{"type":"linear","baseDelayMs":1000,"maxDelayMs":30000}})");
    // The object is rebuilt from the type and the two delays, so the jitter member does not
    // survive a change of type.
    QTest::newRow("linear keeps hand-set delays, drops the rest")
        << QByteArray(
               R"({"retryBackoff":{"type":"exponential","baseDelayMs":500,"maxDelayMs":8000,"jitter":true}})")
        << "backoff"
        << "linear"
        << QByteArray(R"({"retryBackoff":{"type":"linear","baseDelayMs":500,"maxDelayMs":8000}})");
    // A delay given as numeric text is read as a number, so "250" becomes 250. One that can't be
    // read falls back to its default, so "soon" becomes 30000.
    QTest::newRow("delays read leniently")
        << QByteArray(R"({"retryBackoff":{"baseDelayMs":"250","maxDelayMs":"soon"}})") << "backoff"
        << "exponential"
        << QByteArray(R"({"retryBackoff":{"type":"exponential","baseDelayMs":250,"maxDelayMs":30000}})");
    QTest::newRow("backoff None removes the object")
        << QByteArray(R"({"retryBackoff":{"type":"linear"},"a":1})") << "backoff" << QString()
        << QByteArray(R"({"a":1})");
    QTest::newRow("patterns trimmed, empty pieces dropped")
        << QByteArray("{}") << "patterns"
        << " timeout ,, \tECONNRESET\t,, " << QByteArray(R"({"retryOnPatterns":["timeout","ECONNRESET"]})");
    QTest::newRow("patterns of commas and blanks remove the key")
        << QByteArray(R"({"retryOnPatterns":["x"]})") << "patterns"
        << " , ,\t," << QByteArray("{}");
    QTest::newRow("retry count 3") << QByteArray("{}") << "retry"
                                   << "3" << QByteArray(R"({"retryCount":3})");
    // For the retry count, 0 and a missing key mean the same, so 0 is not stored. The duration
    // rows below differ: there 0 and even -5 are kept, and only an emptied field removes the key.
    QTest::newRow("retry count down to 0 removes it") << QByteArray(R"({"retryCount":1})") << "retry"
                                                      << "0" << QByteArray("{}");
    QTest::newRow("duration emptied removes it")
        << QByteArray(R"({"maxDurationMs":60000})") << "duration" << QString() << QByteArray("{}");
    QTest::newRow("duration 0 is kept") << QByteArray("{}") << "duration"
                                        << "0" << QByteArray(R"({"maxDurationMs":0})");
    QTest::newRow("duration negative is kept") << QByteArray("{}") << "duration"
                                               << "-5" << QByteArray(R"({"maxDurationMs":-5})");
    QTest::newRow("mutex on writes true") << QByteArray(R"({"mutex":"TRUE"})") << "flag:mutex"
                                          << "on" << QByteArray(R"({"mutex":true})");
    // Switching a flag off removes it instead of writing false; switching it on replaces a lenient
    // value such as "TRUE" with a real true.
    QTest::newRow("dry run off removes it") << QByteArray(R"({"dryRun":1})") << "flag:dryRun"
                                            << "off" << QByteArray("{}");
    QTest::newRow("tags in order") << QByteArray("{}") << "tags"
                                   << "b,a" << QByteArray(R"({"tags":["b","a"]})");
    QTest::newRow("no tags remove the key")
        << QByteArray(R"({"tags":["a"]})") << "tags" << QString() << QByteArray("{}");
}

void tst_WFPaneRules::settingsKeys()
{
    QFETCH(QByteArray, doc);
    QFETCH(QString, op);
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    const JSONValue before = json(doc);
    // The prefixes "text:" and "flag:" are five characters long, hence mid(5). An emptied duration
    // is passed as nullopt because toLongLong() would turn the empty text into 0, which is a value
    // of its own here. Skipping empty parts makes an empty tags text an empty list, not a list
    // with one empty tag.
    JSONValue after;
    if (op.startsWith(u"text:"))
        after = WFSettingsRules::setText(before, op.mid(5), text);
    else if (op.startsWith(u"flag:"))
        after = WFSettingsRules::setFlag(before, op.mid(5), text == u"on");
    else if (op == u"backoff")
        after = WFSettingsRules::setBackoff(before, text);
    else if (op == u"patterns")
        after = WFSettingsRules::setPatterns(before, text);
    else if (op == u"retry")
        after = WFSettingsRules::setRetryCount(before, text.toLongLong());
    else if (op == u"duration")
        after = WFSettingsRules::setMaxDuration(
            before, text.isEmpty() ? std::nullopt : std::optional<qint64>(text.toLongLong()));
    else if (op == u"tags")
        after = WFSettingsRules::setTags(before, text.split(u',', Qt::SkipEmptyParts));
    else
        QFAIL("unknown op");
    QCOMPARE(after, json(expected));
}

void tst_WFPaneRules::settingsReading()
{
    // Nearly each member has an unexpected kind, to pin what the tab shows for a document written
    // by hand.
    const JSONValue doc = json(R"({"name":42,"tags":"a","retryOnPatterns":["x",1,"y"],"retryCount":2.7,
        "mutex":"TRUE","dryRun":"maybe","autoHeal":1,"enableCheckpoints":0,"maxDurationMs":"soon",
        "retryBackoff":{"type":"linear"}})");
    QCOMPARE(WFSettingsRules::text(doc, QStringLiteral("name")), QStringLiteral("42"));
    QCOMPARE(WFSettingsRules::text(doc, QStringLiteral("id")), QString());
    // A lone text is not taken as a list with one tag. Patterns, by contrast, accept a number
    // inside their array and show it as text.
    QCOMPARE(WFSettingsRules::tags(doc), QStringList());
    QCOMPARE(WFSettingsRules::patterns(doc), QStringLiteral("x, 1, y"));
    // The fraction is cut off, not rounded: 2.7 reads as 2. A text that is no number reads as 0.
    QCOMPARE(WFSettingsRules::retryCount(doc), 2);
    QCOMPARE(WFSettingsRules::retryCount(json(R"({"retryCount":"many"})")), 0);
    // Flags accept "TRUE" in capitals and the number 1 as on; an unknown word, the number 0 and a
    // missing key are off.
    QVERIFY(WFSettingsRules::flag(doc, QStringLiteral("mutex")));
    QVERIFY(!WFSettingsRules::flag(doc, QStringLiteral("dryRun")));
    QVERIFY(WFSettingsRules::flag(doc, QStringLiteral("autoHeal")));
    QVERIFY(!WFSettingsRules::flag(doc, QStringLiteral("enableCheckpoints")));
    QVERIFY(!WFSettingsRules::flag(doc, QStringLiteral("recordExternalInputs")));
    // An unreadable duration is reported as absent, not as 0, since 0 is a duration that can be
    // stored.
    QCOMPARE(WFSettingsRules::maxDuration(doc), std::nullopt);
    QCOMPARE(WFSettingsRules::backoff(doc), QStringLiteral("linear"));
    QCOMPARE(WFSettingsRules::backoff(json("[]")), QString());
}

// The class with Q_OBJECT is defined in a .cpp file, so the code that moc generates for it has to
// be included here, after the full class definition; without it the meta-object functions would be
// undefined at link time.
PELORIN_TEST(tst_WFPaneRules)
#include "tst_WFPaneRules.moc"
