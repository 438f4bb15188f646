/*
 * Checks how workflow documents are normalised, reduced for the runner, edited and written as
 * text. Most cases parse literal JSON or a fixture with json(), pass it through one or two library
 * calls and compare the resulting text, which wfInline and written() give with sorted members.
 * Where the question is whether a value was rebuilt at all, the values themselves are compared.
 * The byte-level tests share the fixture canonical.json, and the last test feeds generated values
 * through writing and parsing. The class stays outside the Q_MOC_RUN guards because moc has to see
 * its declaration.
 */
#include "JsonFixture.h"
#include "TestPaths.h"
#include "TestRegistry.h"
#include "Workflows/WFStepTree.h"
#include "Workflows/WorkflowJSON.h"
#include "Workflows/WorkflowLibrary.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <cmath>

#ifndef Q_MOC_RUN // moc cannot lex some of the raw strings below
using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

using Test::json;

// Reads the whole file at once. A missing fixture ends the run through qFatal, because QVERIFY
// returns without a value and cannot be used in a function that returns bytes.
QByteArray fixture(const char *name)
{
    QFile file(Test::testPath("WORKFLOW_FIXTURES") + u'/' + QString::fromUtf8(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

// The form of library files.
QByteArray written(const JSONValue &value)
{
    // The result is unwrapped without a check, so callers must pass a value that can be written. A
    // number that is not finite has no JSON form, which is why Generator makes only finite ones.
    return value.serialize(JSONValue::Format::Pretty, JSONValue::KeyOrder::Sorted, JSONValue::Style::Document)
        .value();
}

// Generated values for the round trip: nesting, Unicode and numbers that are hard to write back.
class Generator
{
public:
    explicit Generator(quint32 seed)
        : m_random(seed)
    { }

    // Kinds 0 to 3 are scalars, 4 and 5 objects, 6 an array. Beyond depth 5 only scalars are
    // drawn, so the recursion ends: the deepest container sits at depth 5 and its elements at
    // depth 6.
    JSONValue value(int depth)
    {
        const int kind = depth > 5 ? int(m_random.bounded(4)) : int(m_random.bounded(7));
        switch (kind) {
        case 0:
            return JSONValue();
        case 1:
            return m_random.bounded(2) == 1;
        case 2:
            return JSONValue::number(number());
        case 3:
            return text();
        case 4:
        case 5: {
            QList<JSONValue::Member> members;
            // Makes 0 to 4 members. Keys come from text(), so an empty key or the same key twice
            // can occur. The braces evaluate left to right, so the key is drawn before its value.
            for (int i = int(m_random.bounded(5)); i > 0; --i)
                members.append({ text(), value(depth + 1) });
            return JSONValue::object(members);
        }
        default: {
            QList<JSONValue> elements;
            for (int i = int(m_random.bounded(5)); i > 0; --i)
                elements.append(value(depth + 1));
            return JSONValue::array(elements);
        }
        }
    }

private:
    double number()
    {
        // Values at the edges of a double: the smallest subnormal, the largest finite value, a
        // negative zero, and both ends of the 64-bit integer range. 9007199254740993 is 2^53 + 1
        // and is already rounded to 9007199254740992 here.
        static const double odd[] = { 0.1, 1.5, -0.0, 5e-324, 1e-300, 1.7976931348623157e308,
            9007199254740993.0, 9223372036854775808.0, -9223372036854775808.0, 1e21, 1e-5, 0.0001,
            123456789.123, 1e15 + 0.3, -42 };
        if (m_random.bounded(2) == 0)
            return odd[m_random.bounded(int(std::size(odd)))];
        // The factor lies in [-0.5, 0.5) and the exponent in -20 to 19, so the product is always
        // finite.
        return (m_random.generateDouble() - 0.5) * std::pow(10.0, int(m_random.bounded(40)) - 20);
    }

    QString text()
    {
        // The pieces cover escapes, control characters and text outside ASCII. The two forms of é
        // look alike but differ in code points, and the lone surrogate 0xD800 has no valid UTF-8
        // form.
        static const QString pieces[]
            = { u"a"_s, u"/"_s, u"\\"_s, u"\""_s, u"\n"_s, u"\u0001"_s, u"\u007f"_s, u"é"_s, u"e\u0301"_s,
                  u"日本"_s, u"😀"_s, u"\u2028"_s, u" "_s, u"<\\/script>"_s, QString(QChar(0xD800)) };
        QString result;
        for (int i = int(m_random.bounded(6)); i > 0; --i)
            result += pieces[m_random.bounded(int(std::size(pieces)))];
        return result;
    }

    QRandomGenerator m_random;
};

} // namespace

#endif

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the rows for the
// slot of the same name without the suffix, so the two must be renamed together.
class tst_WorkflowDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void normalisationGuaranteesFourMembers_data();
    void normalisationGuaranteesFourMembers();
    void aDocumentThatNeedsNothingComesBackAsItIs();
    void runnerPayloadKeepsOnlyWhatTheRunnerNeeds();

    // A file in the canonical form, read and written without an edit, keeps every byte.
    void canonicalFileIsWrittenBackByteForByte();
    void editChangesOnlyTheEditedMembersLines();

    // Numbers are doubles: 1.50, 1e3 and integers beyond 2^53 come back in their canonical spelling.
    void otherLayoutBecomesCanonicalThenStays();
    void generatedDocumentsRoundTrip();
};

#ifndef Q_MOC_RUN
void tst_WorkflowDocument::normalisationGuaranteesFourMembers_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QByteArray>("expected"); // "NEW" stands for a new id
    // The result for a document that is not an object: nothing of the input is kept, and the four
    // members get their defaults.
    const QByteArray fresh = R"({"id":"NEW","name":"Untitled workflow","steps":[],"version":1})";
    QTest::newRow("array") << QByteArray(R"([{"id":"wf_1"}])") << fresh;
    QTest::newRow("null") << QByteArray("null") << fresh;
    QTest::newRow("string") << QByteArray(R"("wf")") << fresh;
    QTest::newRow("id with a space") << QByteArray(R"({"id":"a b","name":"n","version":1,"steps":[]})")
                                     << QByteArray(R"({"id":"NEW","name":"n","steps":[],"version":1})");
    // One character more than the 100 that wfIsValidID accepts.
    QTest::newRow("id of 101 characters")
        << QByteArray(R"({"id":")") + QByteArray(101, 'a') + R"(","name":"n","version":1,"steps":[]})"
        << QByteArray(R"({"id":"NEW","name":"n","steps":[],"version":1})");
    QTest::newRow("empty id") << QByteArray(R"({"id":"","name":"n","version":1,"steps":[]})")
                              << QByteArray(R"({"id":"NEW","name":"n","steps":[],"version":1})");
    QTest::newRow("id as an array") << QByteArray(R"({"id":["wf"],"name":"n","version":1,"steps":[]})")
                                    << QByteArray(R"({"id":"NEW","name":"n","steps":[],"version":1})");
    QTest::newRow("number id stays a number") << QByteArray(R"({"id":42,"name":"n","version":1,"steps":[]})")
                                              << QByteArray(R"({"id":42,"name":"n","steps":[],"version":1})");
    QTest::newRow("blank name") << QByteArray(R"({"id":"w","name":" \t ","version":1,"steps":[]})")
                                << QByteArray(
                                       R"({"id":"w","name":"Untitled workflow","steps":[],"version":1})");
    // Only the row with spaces and a tab counts as blank. A name made of a line break is kept.
    QTest::newRow("line-break name stays") << QByteArray(R"({"id":"w","name":"\n","version":1,"steps":[]})")
                                           << QByteArray(R"({"id":"w","name":"\n","steps":[],"version":1})");
    QTest::newRow("name keeps its spaces") << QByteArray(R"({"id":"w","name":" x ","version":1,"steps":[]})")
                                           << QByteArray(R"({"id":"w","name":" x ","steps":[],"version":1})");
    QTest::newRow("boolean name is text") << QByteArray(R"({"id":"w","name":false,"version":1,"steps":[]})")
                                          << QByteArray(R"({"id":"w","name":false,"steps":[],"version":1})");
    // Zero, negative, unreadable and huge versions all fall back to 1. The accepted ones in the
    // next loop keep their own form: 1.9 is not cut to 1, and "3" stays a string.
    for (const char *version : { "0", "-3", "false", R"("abc")", "null", "1e300" }) {
        QTest::addRow("version %s becomes 1", version)
            << QByteArray(R"({"id":"w","name":"n","steps":[],"version":)") + version + "}"
            << QByteArray(R"({"id":"w","name":"n","steps":[],"version":1})");
    }
    for (const char *version : { "1.9", R"("3")", "true", "7" }) {
        QTest::addRow("version %s stays", version)
            << QByteArray(R"({"id":"w","name":"n","steps":[],"version":)") + version + "}"
            << QByteArray(R"({"id":"w","name":"n","steps":[],"version":)") + version + "}";
    }
    QTest::newRow("null steps") << QByteArray(R"({"id":"w","name":"n","version":1,"steps":null})")
                                << QByteArray(R"({"id":"w","name":"n","steps":[],"version":1})");
    // Only null is replaced here. An object under steps is kept although it is not an array, so
    // code that reads steps cannot rely on its type.
    QTest::newRow("object steps stay") << QByteArray(R"({"id":"w","name":"n","version":1,"steps":{}})")
                                       << QByteArray(R"({"id":"w","name":"n","steps":{},"version":1})");
    QTest::newRow("unknown members are kept")
        << QByteArray(R"({"x":{"y":[1]},"name":"n","steps":[]})")
        << QByteArray(R"({"id":"NEW","name":"n","steps":[],"version":1,"x":{"y":[1]}})");
}

void tst_WorkflowDocument::normalisationGuaranteesFourMembers()
{
    QFETCH(QByteArray, document);
    QFETCH(QByteArray, expected);
    const JSONValue normalized = WorkflowLibrary::normalized(json(document));
    JSONValue check = normalized;
    // A new id differs on every run, so its form is checked first and then "NEW" is put in its
    // place to allow a comparison of the text. The 15 characters are "wf_" and 12 more. An id that
    // is not a string reads as empty and fails the check.
    if (expected.contains(R"("id":"NEW")")) {
        const QString id = normalized["id"].string().value_or(QString());
        QVERIFY2(id.size() == 15 && id.startsWith(u"wf_") && wfIsValidID(id), qPrintable(id));
        check = wfSetting(check, "id", JSONValue("NEW"));
    }
    QCOMPARE(wfInline(check), QString::fromUtf8(expected));
    // Normalising again changes nothing once the id is valid.
    QCOMPARE(WorkflowLibrary::normalized(normalized), normalized);
}

void tst_WorkflowDocument::aDocumentThatNeedsNothingComesBackAsItIs()
{
    // NaN differs from itself element by element: equality here means the very same node.
    const JSONValue document = JSONValue::object({ { "id", "w" }, { "name", "n" }, { "version", 1 },
        { "steps", JSONValue::array({}) }, { "odd", JSONValue::number(std::nan("")) } });
    // The document has four usable members and no requiresReview key, so neither call has a reason
    // to build a new value.
    QVERIFY(WorkflowLibrary::normalized(document) == document);
    QVERIFY(wfRemovingKeys(document, { "requiresReview" }) == document);
}

void tst_WorkflowDocument::runnerPayloadKeepsOnlyWhatTheRunnerNeeds()
{
    // projectId goes only at the root, while requiresReview goes at every depth, whatever its
    // value. The string "requiresReview" inside a branch is an element and not a key, so it stays.
    const JSONValue document = json(
        R"({"id":"w","projectId":"p","requiresReview":true,"steps":[)"
        R"({"type":"wait","projectId":"kept","requiresReview":false},)"
        R"({"type":"parallel","branches":[[{"type":"wait","requiresReview":{"why":"x"}}],["requiresReview"]]}],)"
        R"("meta":{"requiresReview":1,"deep":[{"requiresReview":2,"keep":3}]}})");
    QCOMPARE(wfInline(WorkflowLibrary::runnerPayload(document)),
        wfInline(json(R"({"id":"w","steps":[{"type":"wait","projectId":"kept"},)"
                      R"({"type":"parallel","branches":[[{"type":"wait"}],["requiresReview"]]}],)"
                      R"("meta":{"deep":[{"keep":3}]}})")));
    QCOMPARE(wfInline(WorkflowLibrary::runnerPayload(JSONValue("text"))), "{}");
    QCOMPARE(wfInline(WorkflowLibrary::runnerPayload(json("[1]"))), "{}");
    QCOMPARE(WorkflowLibrary::localOnlyKeys(), QSet<QString>({ "projectId" }));
}

void tst_WorkflowDocument::canonicalFileIsWrittenBackByteForByte()
{
    const QByteArray bytes = fixture("canonical.json");
    QCOMPARE(written(json(bytes)), bytes);
    QCOMPARE(wfPrettyText(json(bytes)).toUtf8(), bytes);
}

void tst_WorkflowDocument::editChangesOnlyTheEditedMembersLines()
{
    const QByteArray bytes = fixture("canonical.json");
    JSONValue document = json(bytes);
    const WFStepPath wait = WFStepPath::fromKey(u"2/elseSteps:0").value();
    // wfSetting returns a changed value and leaves its input alone, so the step has to be put back
    // into the document with setStep.
    WFTree::setStep(document, wait, wfSetting(WFTree::step(document, wait).value(), "ms", 2500));
    const QList<QByteArray> before = bytes.split('\n');
    const QList<QByteArray> after = written(document).split('\n');
    // Must come before the loop: a failed QCOMPARE leaves the test, so after.at(i) cannot run past
    // the end.
    QCOMPARE(after.size(), before.size());
    QList<qsizetype> changed;
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (before.at(i) != after.at(i))
            changed.append(i);
    }
    QCOMPARE(changed.size(), 1);
    QCOMPARE(before.at(changed.first()).trimmed(), QByteArray(R"("ms" : 1500,)"));
    QCOMPARE(after.at(changed.first()).trimmed(), QByteArray(R"("ms" : 2500,)"));

    // A new member adds its own line and moves nothing else.
    JSONValue added = json(bytes);
    // Starts again from the file's bytes, so the edit of ms is not part of this comparison.
    added = wfSetting(added, "priority", JSONValue("high"));
    QList<QByteArray> lines = written(added).split('\n');
    QCOMPARE(lines.size(), before.size() + 1);
    // With the new line taken out, the rest must equal the old lines in the same order.
    QVERIFY(lines.removeOne(R"(  "priority" : "high",)"));
    QCOMPARE(lines, before);
}

void tst_WorkflowDocument::otherLayoutBecomesCanonicalThenStays()
{
    const QByteArray other = fixture("other-layout.json");
    const QByteArray once = written(json(other));
    // The two fixtures must hold the same data, so a change to one needs the same change in the
    // other.
    QCOMPARE(once, fixture("canonical.json"));
    QCOMPARE(written(json(once)), once);
}

void tst_WorkflowDocument::generatedDocumentsRoundTrip()
{
    Generator generator(20260417);
    for (int i = 0; i < 300; ++i) {
        const JSONValue value = generator.value(0);
        const QByteArray first = written(value);
        const std::optional<JSONValue> back = JSONValue::parse(first);
        QVERIFY2(back, first.constData());
        // Compares text with text, so it shows that writing is stable after one pass, not that the
        // parsed value equals the generated one.
        QCOMPARE(written(*back), first);
        QVERIFY(!first.endsWith('\n'));
    }
}
#endif

// A class with Q_OBJECT in a .cpp file needs moc's output included after it, or its meta-object
// code is missing when linking.
PELORIN_TEST(tst_WorkflowDocument)
#include "tst_WorkflowDocument.moc"
