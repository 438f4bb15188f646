/*
 * Checks how steps in a workflow's JSON are addressed, listed and edited. A path names a step and
 * has a text key that can be parsed back, and WFTree takes such paths to read, set, insert, remove
 * or move steps inside nested slots. The edit test is table-driven: small factories build one
 * operation per row, which later runs on a freshly parsed document, and both the returned text and
 * the whole document are compared. Further tests cover path order, ancestry, the slots a step
 * shows, dotted runner paths and a document nested almost to the parser's limit.
 */
#include "JsonFixture.h"
#include "TestRegistry.h"
#include "Workflows/WFStepTree.h"
#include "Workflows/WFValidator.h"
#include "Workflows/WorkflowJSON.h"

#include <QTest>

using namespace Pelorin;

namespace {

using Test::json;

// "" is the empty path, which no key names.
WFStepPath path(const char *key)
{
    if (!*key)
        return {};
    const std::optional<WFStepPath> parsed = WFStepPath::fromKey(QString::fromUtf8(key));
    // Ends the run on a mistyped key, so that a bad row cannot pass for one about the empty path.
    if (!parsed)
        qFatal("not a path key: %s", key);
    return *parsed;
}

WFSlot slot(const char *token)
{
    return WFSlot::fromToken(QString::fromUtf8(token)).value();
}

// "none" and "" are different answers: the empty path has the key "", while a refused move has no
// path.
QString keyOf(const std::optional<WFStepPath> &path)
{
    return path ? path->key() : QStringLiteral("none");
}

QStringList keysOf(const QList<WFStepPath> &paths)
{
    QStringList keys;
    for (const WFStepPath &p : paths)
        keys.append(p.key());
    return keys;
}

// An edit of a document and what it returns, as text: a path key, a removed step, or "" for none.
using Operation = std::function<QString(JSONValue &)>;

// The lambda copies the pointers, not the text, which suits string literals because they live as
// long as the program. Keys and JSON are parsed when the operation runs, in the test itself, not
// while the rows are built.
Operation setStep(const char *at, const char *step)
{
    return [=](JSONValue &document) {
        WFTree::setStep(document, path(at), json(step));
        return QString();
    };
}

Operation removeAt(const char *at)
{
    return [=](JSONValue &document) {
        const std::optional<JSONValue> removed = WFTree::remove(document, path(at));
        return removed ? wfInline(*removed) : QStringLiteral("none");
    };
}

// No parent means the document's own list. The key returned is where the step was meant to go,
// even when nothing was inserted.
Operation insertAt(std::optional<const char *> parent, const char *into, qsizetype at)
{
    return [=](JSONValue &document) {
        const std::optional<WFStepPath> owner = parent ? std::optional(path(*parent)) : std::nullopt;
        return WFTree::insert(document, json(R"({"n":"new"})"), owner, slot(into), at).key();
    };
}

// The last two arguments do not decide the place here: the path of the step to go before does. One
// row below moves a step into branches#1 although steps is passed.
Operation moveBefore(const char *from, const char *before)
{
    return [=](JSONValue &document) {
        return keyOf(WFTree::move(document, path(from), path(before), std::nullopt, WFSlot::steps()));
    };
}

Operation moveInto(const char *from, std::optional<const char *> parent, const char *into)
{
    return [=](JSONValue &document) {
        const std::optional<WFStepPath> owner = parent ? std::optional(path(*parent)) : std::nullopt;
        return keyOf(WFTree::move(document, path(from), std::nullopt, owner, slot(into)));
    };
}

} // namespace

// The macro specialises a Qt template, so it stands at global scope, after the anonymous namespace
// has closed and before Operation is used as a column type.
Q_DECLARE_METATYPE(Operation)

class tst_WFStepTree : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A key is a chain of pieces parted by slashes. Each piece is an index, with a slot name and a
    // colon in front unless the slot is steps, and branches#1 names the list of one branch. Keys
    // count from 0 and labels from 1, so 2/thenSteps:0 reads 3 › Then 1.
    void keysParseBackToTheirPaths_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("canonical"); // "" when the key does not parse
        QTest::addColumn<QString>("label");

        QTest::newRow("nested then") << "2/thenSteps:0"
                                     << "2/thenSteps:0"
                                     << "3 › Then 1";
        QTest::newRow("branch") << "0/branches#1:1"
                                << "0/branches#1:1"
                                << "1 › Branch 2 2";
        QTest::newRow("loop body is a bare index") << "4/0"
                                                   << "4/0"
                                                   << "5 › Steps 1";
        QTest::newRow("deep") << "2/thenSteps:0/branches#1:3"
                              << "2/thenSteps:0/branches#1:3"
                              << "3 › Then 1 › Branch 2 4";
        QTest::newRow("else and on error") << "0/elseSteps:2/onError:0"
                                           << "0/elseSteps:2/onError:0"
                                           << "1 › Else 3 › On error 1";
        QTest::newRow("slashes and colons collapse") << "/2//thenSteps::0/"
                                                     << "2/thenSteps:0"
                                                     << "3 › Then 1";
        // The plus sign and the explicit steps vanish in the canonical key. Negative indexes parse
        // too and are left for the tree functions to deal with; the label shows -2 + 1 = -1.
        QTest::newRow("explicit steps slot and sign") << "+1/steps:-2"
                                                      << "1/-2"
                                                      << "2 › Steps -1";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        QTest::newRow("word") << "abc"
                              << ""
                              << "";
        QTest::newRow("slot without index") << "1/thenSteps"
                                            << ""
                                            << "";
        QTest::newRow("index not a number") << "1/thenSteps:x"
                                            << ""
                                            << "";
        QTest::newRow("three parts") << "1/a:b:2"
                                     << ""
                                     << "";
        QTest::newRow("first piece with a slot") << "thenSteps:0"
                                                 << ""
                                                 << "";
        // 2^63 - 1 is the largest signed 64-bit index. Its label is one higher and no longer fits
        // that type, so a plain signed increment would overflow here.
        QTest::newRow("largest index") << "9223372036854775807/branches#9223372036854775807:0"
                                       << "9223372036854775807/branches#9223372036854775807:0"
                                       << "9223372036854775808 › Branch 9223372036854775808 1";
        QTest::newRow("index beyond 64 bits") << "99999999999999999999"
                                              << ""
                                              << "";
        QTest::newRow("non-ASCII digits") << "١"
                                          << ""
                                          << "";
    }
    void keysParseBackToTheirPaths()
    {
        QFETCH(QString, key);
        QFETCH(QString, canonical);
        QFETCH(QString, label);
        const std::optional<WFStepPath> parsed = WFStepPath::fromKey(key);
        QCOMPARE(parsed.has_value(), !canonical.isEmpty());
        if (!parsed)
            return;
        QCOMPARE(parsed->key(), canonical);
        QCOMPARE(parsed->label(), label);
        QCOMPARE(WFStepPath::fromKey(parsed->key()), parsed);
    }

    void tokensAndSlotLabels()
    {
        // A number that cannot be read leaves a slot without a branch instead of failing the
        // token. Empty pieces are dropped first, so #3 becomes a slot called 3 and a bare # leaves
        // nothing to name. Pieces after the second are ignored.
        QCOMPARE(WFSlot::fromToken(u"branches#x"), std::optional(WFSlot { "branches", std::nullopt }));
        QCOMPARE(WFSlot::fromToken(u"#3"), std::optional(WFSlot { "3", std::nullopt }));
        QCOMPARE(WFSlot::fromToken(u"branches#2#9"), std::optional(WFSlot::branchOf(2)));
        QCOMPARE(WFSlot::fromToken(u"#"), std::nullopt);
        QCOMPARE(WFSlot::branchOf(0).label(), "Branch 1");
        // The branch number decides the label even for a slot called onError: 4 gives Branch 5.
        QCOMPARE((WFSlot { "onError", 4 }).label(), "Branch 5");
        QCOMPARE((WFSlot { "custom", std::nullopt }).label(), "custom");
        QCOMPARE(WFStepPath().key(), "");
        QCOMPARE(WFStepPath().slot(), WFSlot::steps());
    }

    // A step sorts before the steps inside it, and slots compare by their text. So branches#10
    // comes before branches#2, and a bare index sorts as steps, between onError and thenSteps.
    // This is not the order of allPaths, which visits thenSteps before elseSteps.
    void pathsOrderByDocumentPosition()
    {
        const QStringList ascending { "0", "0/branches#0:0", "0/branches#10:0", "0/branches#2:0",
            "0/elseSteps:0", "0/onError:0", "0/0", "0/thenSteps:0", "0/thenSteps:0/0", "0/thenSteps:1", "1",
            "1/elseSteps:5", "1/thenSteps:0", "2" };
        // All 196 ordered pairs of the 14 keys are tried, equal ones included, so the four
        // operators must agree with each other as well as with the list.
        for (qsizetype i = 0; i < ascending.size(); ++i) {
            for (qsizetype j = 0; j < ascending.size(); ++j) {
                const WFStepPath a = path(ascending.at(i).toUtf8());
                const WFStepPath b = path(ascending.at(j).toUtf8());
                QVERIFY2((a < b) == (i < j), qPrintable(ascending.at(i) + u" < " + ascending.at(j)));
                QCOMPARE(a <= b, i <= j);
                QCOMPARE(a > b, i > j);
                QCOMPARE(a >= b, i >= j);
            }
        }
        QVERIFY(WFStepPath::top(-1) < path("0"));
    }

    // Being an ancestor means being a proper prefix: a path is not above itself. The slot counts
    // as much as the index, so thenSteps:0 is not above a step in elseSteps:0.
    void ancestry()
    {
        QVERIFY(path("1").isAncestor(path("1/thenSteps:0/0")));
        QVERIFY(WFStepPath().isAncestor(path("0")));
        QVERIFY(!path("1").isAncestor(path("1")));
        QVERIFY(!path("1/thenSteps:0").isAncestor(path("1")));
        QVERIFY(!path("1/thenSteps:0").isAncestor(path("1/elseSteps:0/0")));
    }

    // Reading is forgiving: a slot that is missing, of another type or out of range gives an empty
    // list, so callers can loop over it without checking first.
    void slotsReadOnlyArrays_data()
    {
        QTest::addColumn<QByteArray>("step");
        QTest::addColumn<QString>("slot");
        QTest::addColumn<int>("count");
        QTest::newRow("array") << QByteArray(R"({"thenSteps":[1,2]})") << "thenSteps" << 2;
        QTest::newRow("missing") << QByteArray(R"({})") << "thenSteps" << 0;
        QTest::newRow("object") << QByteArray(R"({"thenSteps":{"a":1}})") << "thenSteps" << 0;
        QTest::newRow("step not an object") << QByteArray(R"([[1]])") << "steps" << 0;
        QTest::newRow("branch") << QByteArray(R"({"branches":[[1],[1,2,3]]})") << "branches#1" << 3;
        QTest::newRow("branch out of range") << QByteArray(R"({"branches":[[1]]})") << "branches#1" << 0;
        QTest::newRow("negative branch") << QByteArray(R"({"branches":[[1]]})") << "branches#-1" << 0;
        QTest::newRow("branch not an array") << QByteArray(R"({"branches":[{"a":1}]})") << "branches#0" << 0;
        QTest::newRow("branches not an array")
            << QByteArray(R"({"branches":{"0":[1]}})") << "branches#0" << 0;
    }
    void slotsReadOnlyArrays()
    {
        QFETCH(QByteArray, step);
        // This local hides the helper function slot, hence the direct call to fromToken below.
        QFETCH(QString, slot);
        QFETCH(int, count);
        QCOMPARE(WFTree::steps(json(step), *WFSlot::fromToken(slot)).size(), count);
    }

    // Each row gives a document, an edit, the document expected afterwards and the text the edit
    // returns. Where the expected document is the starting one, the edit was refused or found
    // nothing to act on.
    void editsRewriteTheTree_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QString>("result");

        const QByteArray four = R"({"steps":[{"n":"a"},{"n":"b"},{"n":"c"},{"n":"d"}]})";
        const QByteArray nested
            = R"({"steps":[{"n":"a","thenSteps":[{"n":"t"}],"elseSteps":[{"n":"e"}]},{"n":"b"}]})";
        const QByteArray withIf = R"({"steps":[{"n":"a"},{"n":"b"},{"n":"c","thenSteps":[{"n":"t"}]}]})";
        const QByteArray parallel = R"({"steps":[{"n":"p","branches":[[{"n":"x"},{"n":"y"}],[{"n":"z"}]]}]})";

        QTest::newRow("setStep replaces a nested step")
            << nested << setStep("0/thenSteps:0", R"({"n":"T"})")
            << QByteArray(
                   R"({"steps":[{"n":"a","thenSteps":[{"n":"T"}],"elseSteps":[{"n":"e"}]},{"n":"b"}]})")
            << "";
        // Setting through the empty path acts on the first step, while a move from the empty path
        // is refused further down.
        QTest::newRow("setStep of the empty path replaces the first step")
            << four << setStep("", R"({"n":"A"})")
            << QByteArray(R"({"steps":[{"n":"A"},{"n":"b"},{"n":"c"},{"n":"d"}]})") << "";
        QTest::newRow("setStep beyond the end changes nothing") << four << setStep("4", "{}") << four << "";
        QTest::newRow("setStep into a slot that is not an array changes nothing")
            << QByteArray(R"({"steps":[{"onError":"x"}]})") << setStep("0/onError:0", "{}")
            << QByteArray(R"({"steps":[{"onError":"x"}]})") << "";

        // elseSteps goes away with its last step, whereas thenSteps and the document's own steps
        // stay as empty arrays in the next two rows.
        QTest::newRow("removing the only Else step removes elseSteps")
            << nested << removeAt("0/elseSteps:0")
            << QByteArray(R"({"steps":[{"n":"a","thenSteps":[{"n":"t"}]},{"n":"b"}]})") << R"({"n":"e"})";
        QTest::newRow("removing the only Then step keeps an empty thenSteps")
            << nested << removeAt("0/thenSteps:0")
            << QByteArray(R"({"steps":[{"n":"a","thenSteps":[],"elseSteps":[{"n":"e"}]},{"n":"b"}]})")
            << R"({"n":"t"})";
        QTest::newRow("removing the last top-level step keeps steps")
            << QByteArray(R"({"steps":[{"n":"a"}]})") << removeAt("0") << QByteArray(R"({"steps":[]})")
            << R"({"n":"a"})";
        // Dropping an emptied branch would renumber any that follow and make their paths point at
        // other lists.
        QTest::newRow("removing an emptied branch keeps the branch")
            << parallel << removeAt("0/branches#1:0")
            << QByteArray(R"({"steps":[{"n":"p","branches":[[{"n":"x"},{"n":"y"}],[]]}]})") << R"({"n":"z"})";
        QTest::newRow("removing at a negative index") << four << removeAt("-1") << four << "none";
        QTest::newRow("removing at a huge index")
            << four << removeAt("9223372036854775807") << four << "none";
        QTest::newRow("removing below a step that is not an object")
            << QByteArray(R"({"steps":["text"]})") << removeAt("0/thenSteps:0")
            << QByteArray(R"({"steps":["text"]})") << "none";

        // Positions are clamped to the list: 99 becomes 4, its size, and in the next row -5
        // becomes 0. The returned key holds the clamped position.
        QTest::newRow("insert beyond the end appends")
            << four << insertAt(std::nullopt, "steps", 99)
            << QByteArray(R"({"steps":[{"n":"a"},{"n":"b"},{"n":"c"},{"n":"d"},{"n":"new"}]})") << "4";
        QTest::newRow("insert at a negative index goes first")
            << four << insertAt(std::nullopt, "steps", -5)
            << QByteArray(R"({"steps":[{"n":"new"},{"n":"a"},{"n":"b"},{"n":"c"},{"n":"d"}]})") << "0";
        QTest::newRow("insert into a missing onError creates it")
            << nested << insertAt("1", "onError", 0)
            << QByteArray(
                   R"({"steps":[{"n":"a","thenSteps":[{"n":"t"}],"elseSteps":[{"n":"e"}]},{"n":"b","onError":[{"n":"new"}]}]})")
            << "1/onError:0";
        // The key comes back even though step 7 does not exist and the document is untouched, so a
        // caller cannot take it as a sign that the step went in.
        QTest::newRow("insert under a parent that does not resolve")
            << four << insertAt("7", "thenSteps", 0) << four << "7/thenSteps:0";
        // One branch exists, so 1 and 2 are added empty to make room for 3, and branch numbers
        // stay equal to positions.
        QTest::newRow("insert into branch 3 pads the branches")
            << QByteArray(R"({"steps":[{"n":"p","branches":[[{"n":"x"}]]}]})")
            << insertAt("0", "branches#3", 0)
            << QByteArray(R"({"steps":[{"n":"p","branches":[[{"n":"x"}],[],[],[{"n":"new"}]]}]})")
            << "0/branches#3:0";
        QTest::newRow("insert into a negative branch changes nothing")
            << parallel << insertAt("0", "branches#-1", 0) << parallel << "0/branches#-1:0";
        // Padding has a limit: filling up to this number would add about a hundred million empty
        // lists for one step.
        QTest::newRow("insert into a far branch changes nothing")
            << parallel << insertAt("0", "branches#100000000", 0) << parallel << "0/branches#100000000:0";
        QTest::newRow("insert into a step that is a string makes it an object")
            << QByteArray(R"({"steps":["s"]})") << insertAt("0", "thenSteps", 0)
            << QByteArray(R"({"steps":[{"thenSteps":[{"n":"new"}]}]})") << "0/thenSteps:0";

        // The target 3 is meant as the document stands before the move. Taking out a shifts d from
        // 3 to 2, so a goes in at 2, which is the key returned.
        QTest::newRow("move down before a later sibling")
            << four << moveBefore("0", "3")
            << QByteArray(R"({"steps":[{"n":"b"},{"n":"c"},{"n":"a"},{"n":"d"}]})") << "2";
        QTest::newRow("move up before the first")
            << four << moveBefore("3", "0")
            << QByteArray(R"({"steps":[{"n":"d"},{"n":"a"},{"n":"b"},{"n":"c"}]})") << "0";
        QTest::newRow("move to the end of its own list")
            << four << moveInto("1", std::nullopt, "steps")
            << QByteArray(R"({"steps":[{"n":"a"},{"n":"c"},{"n":"d"},{"n":"b"}]})") << "3";
        // Removing step 0 turns the parent from 2 into 1. Its Then list already holds t, so the
        // step lands behind it, at 1/thenSteps:1.
        QTest::newRow("move into the Then list of a later sibling")
            << withIf << moveInto("0", "2", "thenSteps")
            << QByteArray(R"({"steps":[{"n":"b"},{"n":"c","thenSteps":[{"n":"t"},{"n":"a"}]}]})")
            << "1/thenSteps:1";
        QTest::newRow("move out of a Then list before a top-level step")
            << nested << moveBefore("0/thenSteps:0", "1")
            << QByteArray(
                   R"({"steps":[{"n":"a","thenSteps":[],"elseSteps":[{"n":"e"}]},{"n":"t"},{"n":"b"}]})")
            << "1";
        QTest::newRow("move between branches")
            << parallel << moveBefore("0/branches#0:0", "0/branches#1:0")
            << QByteArray(R"({"steps":[{"n":"p","branches":[[{"n":"y"}],[{"n":"x"},{"n":"z"}]]}]})")
            << "0/branches#1:0";
        // The same shift happens at depth: once p is gone, its sibling q moves from thenSteps:1 to
        // thenSteps:0, and the returned path starts from there.
        QTest::newRow("move into a later sibling's slot one level down")
            << QByteArray(R"({"steps":[{"n":"a","thenSteps":[{"n":"p"},{"n":"q"}]}]})")
            << moveInto("0/thenSteps:0", "0/thenSteps:1", "elseSteps")
            << QByteArray(R"({"steps":[{"n":"a","thenSteps":[{"n":"q","elseSteps":[{"n":"p"}]}]}]})")
            << "0/thenSteps:0/elseSteps:0";
        // The target would leave the document together with the step, so there would be no place
        // left to put it. The next row refuses a step's own slot for the same reason.
        QTest::newRow("move before its own descendant is refused")
            << nested << moveBefore("0", "0/thenSteps:0") << nested << "none";
        QTest::newRow("move into its own slot is refused")
            << nested << moveInto("0", "0", "elseSteps") << nested << "none";
        QTest::newRow("move before itself is refused") << four << moveBefore("1", "1") << four << "none";
        QTest::newRow("move of a missing step is refused") << four << moveBefore("9", "0") << four << "none";
        QTest::newRow("move of the empty path is refused") << four << moveBefore("", "0") << four << "none";
        // The step must never be lost: a destination that does not resolve refuses the whole move.
        QTest::newRow("mend: move under a parent that does not resolve")
            << four << moveInto("0", "7", "thenSteps") << four << "none";
        QTest::newRow("mend: move before a step whose parent does not resolve")
            << four << moveBefore("0", "9/thenSteps:0") << four << "none";
        // An insert with such a slot still returns a key; a move must say none, so callers can
        // tell that the step stayed in its place.
        QTest::newRow("mend: move into a branch too far to pad")
            << parallel << moveInto("0/branches#0:0", "0", "branches#100000000") << parallel << "none";
    }
    void editsRewriteTheTree()
    {
        QFETCH(QByteArray, document);
        QFETCH(Operation, operation);
        QFETCH(QByteArray, expected);
        QFETCH(QString, result);
        JSONValue edited = json(document);
        // Calling the operation here performs the edit, so this has to come before the document is
        // compared.
        QCOMPARE(operation(edited), result);
        QCOMPARE(wfInline(edited), wfInline(json(expected)));
    }

    // The callback gets a single list deep in the document, and its change must reach every object
    // and array above it. The elements are plain numbers, so editSteps does not need them to be
    // steps.
    void editStepsWritesBackThroughEveryAncestor()
    {
        JSONValue document = json(R"({"steps":[{"n":"a","thenSteps":[{"n":"b","steps":[1,2,3]}]}]})");
        WFTree::editSteps(document, path("0/thenSteps:0"), WFSlot::steps(),
            [](QList<JSONValue> &list) { std::reverse(list.begin(), list.end()); });
        QCOMPARE(wfInline(document),
            wfInline(json(R"({"steps":[{"n":"a","thenSteps":[{"n":"b","steps":[3,2,1]}]}]})")));
        // The document itself when the parent is absent or empty.
        WFTree::editSteps(
            document, WFStepPath(), WFSlot::steps(), [](QList<JSONValue> &list) { list.clear(); });
        QCOMPARE(wfInline(document), R"({"steps":[]})");
    }

    // What is shown depends on the kind and on the members present. A slot such as thenSteps or
    // steps is shown even when the member is absent, while elseSteps and onError need a member
    // that is there and not null.
    void slotsAStepShows_data()
    {
        QTest::addColumn<QByteArray>("step");
        QTest::addColumn<QStringList>("slots");
        QTest::newRow("parallel without branches")
            << QByteArray(R"({"type":"parallel"})") << QStringList { "branches#0" };
        QTest::newRow("parallel with branches that are not an array")
            << QByteArray(R"({"type":"parallel","branches":{"a":[]}})") << QStringList { "branches#0" };
        QTest::newRow("parallel, three branches and onError")
            << QByteArray(R"({"type":"parallel","branches":[[],[],[]],"onError":[]})")
            << QStringList { "branches#0", "branches#1", "branches#2", "onError" };
        QTest::newRow("if without else")
            << QByteArray(R"({"type":"ifCondition"})") << QStringList { "thenSteps" };
        QTest::newRow("if with else, null onError")
            << QByteArray(R"({"type":"ifCondition","elseSteps":[],"onError":null})")
            << QStringList { "thenSteps", "elseSteps" };
        // Presence is enough: onError holds a text instead of a list and is shown all the same.
        QTest::newRow("for each") << QByteArray(R"({"type":"forEach","onError":"x"})")
                                  << QStringList { "steps", "onError" };
        QTest::newRow("kind without slots")
            << QByteArray(R"({"type":"wait","thenSteps":[{}]})") << QStringList {};
        QTest::newRow("unknown kind")
            << QByteArray(R"({"type":"IfCondition","thenSteps":[]})") << QStringList {};
        QTest::newRow("not an object") << QByteArray(R"(["ifCondition"])") << QStringList {};
    }
    void slotsAStepShows()
    {
        QFETCH(QByteArray, step);
        QFETCH(QStringList, slots);
        QStringList tokens;
        for (const WFSlot &s : WFTree::slotsOf(json(step)))
            tokens.append(s.token());
        QCOMPARE(tokens, slots);
    }

    void allPathsWalkInDocumentOrder_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("if with then and else, then a step")
            << QByteArray(R"({"steps":[{"type":"ifCondition","thenSteps":[{"type":"wait"}],)"
                          R"("elseSteps":[{"type":"wait"}]},{"type":"wait"}]})")
            << QStringList { "0", "0/thenSteps:0", "0/elseSteps:0", "1" };
        // onError stands first in the JSON, yet the branches are walked first: the order follows
        // the kind's slots, not the members as written. The loop inside branch 0 is finished
        // before branch 1 starts.
        QTest::newRow("branches before onError, loop body nested") << QByteArray(
            R"({"steps":[{"type":"parallel","onError":[{"type":"wait"}],)"
            R"("branches":[[{"type":"forEach","steps":[{"type":"wait"},{"type":"wait"}]}],[{"type":"wait"}]]}]})")
                                                                   << QStringList { "0", "0/branches#0:0",
                                                                          "0/branches#0:0/0",
                                                                          "0/branches#0:0/1",
                                                                          "0/branches#1:0", "0/onError:0" };
        // Elements that are not objects still get a path, and the indexes of the steps around them
        // match the array.
        QTest::newRow("slots of unknown kinds are not walked")
            << QByteArray(R"({"steps":[{"type":"nope","thenSteps":[{"type":"wait"}]},"text",7]})")
            << QStringList { "0", "1", "2" };
        QTest::newRow("steps not an array")
            << QByteArray(R"({"steps":{"0":{"type":"wait"}}})") << QStringList {};
        QTest::newRow("document not an object") << QByteArray(R"([{"type":"wait"}])") << QStringList {};
    }
    void allPathsWalkInDocumentOrder()
    {
        QFETCH(QByteArray, document);
        QFETCH(QStringList, paths);
        const JSONValue value = json(document);
        const QList<WFStepPath> all = WFTree::allPaths(value);
        QCOMPARE(keysOf(all), paths);
        for (const WFStepPath &p : all)
            QVERIFY(WFTree::step(value, p));
    }

    // A dotted path alternates slot names and indexes, except that branches takes two numbers, the
    // branch and the step in it. The name after the last step found is the field:
    // steps.1.branches.0.2.type is step 2 of branch 0 under step 1, with the field type.
    void runnerPathsLocateSteps_data()
    {
        QTest::addColumn<QString>("zodPath");
        QTest::addColumn<QString>("path"); // "none" when nothing is located
        QTest::addColumn<std::optional<QString>>("field");
        QTest::newRow("top-level member") << "steps.2.url"
                                          << "2" << std::optional<QString>("url");
        QTest::newRow("then list") << "steps.0.thenSteps.1.selector"
                                   << "0/thenSteps:1" << std::optional<QString>("selector");
        QTest::newRow("branch") << "steps.1.branches.0.2.type"
                                << "1/branches#0:2" << std::optional<QString>("type");
        QTest::newRow("step only") << "steps.3"
                                   << "3" << std::optional<QString>();
        QTest::newRow("no step") << "name"
                                 << "none" << std::optional<QString>();
        QTest::newRow("first hop is always steps") << "thenSteps.0"
                                                   << "0" << std::optional<QString>();
        // x cannot be an index, so the walk stops at step 1, and the name it could not follow
        // becomes the field.
        QTest::newRow("index not a number stops") << "steps.1.elseSteps.x"
                                                  << "1" << std::optional<QString>("elseSteps");
        // One number gives the branch but no step in it, so the result stays at step 1 and the 0
        // is not reported.
        QTest::newRow("branches with one number stops") << "steps.1.branches.0"
                                                        << "1" << std::optional<QString>("branches");
        QTest::newRow("empty pieces dropped") << "..steps..4..onError.0.ms."
                                              << "4/onError:0" << std::optional<QString>("ms");
        QTest::newRow("empty") << ""
                               << "none" << std::optional<QString>();
    }
    void runnerPathsLocateSteps()
    {
        QFETCH(QString, zodPath);
        QFETCH(QString, path);
        QFETCH(std::optional<QString>, field);
        const std::optional<WFTree::Location> location = WFTree::locate(zodPath);
        QCOMPARE(location ? location->path.key() : QStringLiteral("none"), path);
        if (location)
            QCOMPARE(location->field, field);
    }

    // As deep as the parser reads: every step is found, edited and checked without recursion trouble.
    void documentAtTheParserDepthLimit()
    {
        const int levels = 510; // two JSON levels per step: 1 + 2 * 510 + 1 < 1024
        QByteArray text = R"({"steps":)";
        // Each pass opens an array and an object and leaves thenSteps waiting for its value. The
        // innermost one gets [], and the second loop must run as many times as this one for the
        // text to balance.
        for (int i = 0; i < levels; ++i)
            text += R"([{"type":"ifCondition","condition":"x","thenSteps":)";
        text += "[]";
        for (int i = 0; i < levels; ++i)
            text += "}]";
        text += "}";
        std::optional<JSONValue> document = JSONValue::parse(text);
        QVERIFY(document);
        const QList<WFStepPath> paths = WFTree::allPaths(*document);
        QCOMPARE(paths.size(), levels);
        const WFStepPath deepest = paths.last();
        QCOMPARE(WFStepPath::fromKey(deepest.key()), std::optional(deepest));
        // The deepest If has an empty Then list. Turning it into a wait removes that gap before
        // the validator runs.
        WFTree::setStep(*document, deepest, json(R"({"type":"wait","ms":5})"));
        QCOMPARE(WFTree::step(*document, deepest).value()["ms"].intValue(), 5);
        // Every If has a condition and a Then step now; only the missing name is left.
        const QList<WFIssue> issues = WFValidator::validate(*document);
        QCOMPARE(issues.size(), 1);
        QCOMPARE(issues.first().message.wire(), "The workflow needs a name.");
        QVERIFY(document->serialize());
    }
};

PELORIN_TEST(tst_WFStepTree)
#include "tst_WFStepTree.moc"
