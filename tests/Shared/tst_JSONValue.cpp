/*
 * Pins down how a JSONValue is parsed, read, compared, hashed, edited and written, and how the
 * memory behind it is kept and given back. Parsing is strict and gives nothing for text that is
 * not one whole JSON value, while the accessors are lenient and answer with an empty optional, a
 * null value or an empty list. Values come from two sides, from text through parsed() and from the
 * builders, and several tests run the same checks on both. Sub-values and shared parts hold on to
 * the memory of the document they came from, so some tests end a document's life first and read
 * afterwards. The tests of the arena compare Internal::keptMemory() before and after a step, so
 * their allocations and frees must stay in order.
 */
#include "Shared/JSONText.h"
#include "Shared/JSONValue.h"
#include "Shared/JSONValueEdits.h"
#include "Shared/JSONValueMemory.h"
#include "TestRegistry.h"

#include <QSet>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// Under AddressSanitizer every arena block comes from the heap and none is kept for reuse.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool ArenaBlocksKept = false;
#else
// When false, the two tests that expect a freed block to be taken again skip themselves, as there
// is no kept block to count.
constexpr bool ArenaBlocksKept = true;
#endif

// The view runs to the first NUL of the literal, so a fixture cannot hold one inside. Text that
// does not parse ends the process with its content, which keeps a typing error in a fixture from
// looking like a wrong result.
JSONValue parsed(const char *json)
{
    const std::optional<JSONValue> value = JSONValue::parse(QByteArrayView(json));
    if (!value)
        qFatal("test fixture does not parse: %s", json);
    return *value;
}

// Shapes every accessor is tried on.
JSONValue objectValue()
{
    // Has no member named "missing", which the lookup tests rely on.
    return JSONValue::object({ { "a", 1 } });
}
JSONValue arrayValue()
{
    return JSONValue::array({ 1, "x" });
}

// An empty optional becomes an invalid QVariant, so a single expected column can say both "no
// value" and which value.
QVariant opt(const std::optional<QString> &v)
{
    return v ? QVariant(*v) : QVariant();
}
QVariant opt(const std::optional<bool> &v)
{
    return v ? QVariant(*v) : QVariant();
}
// The variant holds a qint64, and the tables write qint64(42) and not 42 so that both sides have
// the same type.
QVariant opt(const std::optional<qint64> &v)
{
    return v ? QVariant(*v) : QVariant();
}

} // namespace

class tst_JSONValue : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The last row is an object after all, to show that a missing key and a value of the wrong
    // type give the same answer.
    void lookupOnAnythingButAnObjectYieldsNull_data()
    {
        QTest::addColumn<JSONValue>("value");
        QTest::newRow("string") << JSONValue("text");
        QTest::newRow("number") << JSONValue(3);
        QTest::newRow("bool") << JSONValue(true);
        QTest::newRow("array") << arrayValue();
        QTest::newRow("null") << JSONValue();
        QTest::newRow("object without the key") << objectValue();
    }
    void lookupOnAnythingButAnObjectYieldsNull()
    {
        QFETCH(JSONValue, value);
        QVERIFY(value["missing"].isNull());
        // A lookup on null gives null again, so callers may chain keys without checking each step.
        QVERIFY(value["missing"]["deeper"]["still"].isNull());
        QVERIFY(value[QStringLiteral("missing")].isNull());
        QVERIFY(!value.contains(u"missing"));
        // The array has two elements, so index 5 is past its end; that too gives null and is no
        // error.
        QVERIFY(value.at(5).isNull());
    }

    void nullHasNoPayloadThroughAnyAccessor()
    {
        // Null stays apart from empty text, false and zero: each scalar accessor answers with no
        // value, and those that return lists give empty ones.
        const JSONValue null;
        QVERIFY(!null.string());
        QVERIFY(!null.boolValue());
        QVERIFY(!null.doubleValue());
        QVERIFY(!null.intValue());
        QVERIFY(!null.date());
        QVERIFY(null.stringArray().isEmpty());
        QCOMPARE(null.count(), 0);
        QVERIFY(null.keys().isEmpty());
        QVERIFY(null.elements().isEmpty());
    }

    void stringAccessor_data()
    {
        QTest::addColumn<JSONValue>("value");
        QTest::addColumn<QVariant>("expected");
        // A whole number is shown without ".0", whichever way it was built.
        QTest::newRow("integral double") << JSONValue::number(3.0) << QVariant("3");
        QTest::newRow("fraction") << JSONValue::number(2.5) << QVariant("2.5");
        // The sign of negative zero is dropped, so 0.0 and -0.0, which compare equal, also read
        // alike.
        QTest::newRow("negative zero") << JSONValue::number(-0.0) << QVariant("0");
        QTest::newRow("negative integer") << JSONValue(-12) << QVariant("-12");
        QTest::newRow("true") << JSONValue(true) << QVariant("true");
        QTest::newRow("false") << JSONValue(false) << QVariant("false");
        QTest::newRow("text") << JSONValue("héllo") << QVariant("héllo");
        QTest::newRow("small number in exponent form") << JSONValue::number(1e-05) << QVariant("1e-05");
        QTest::newRow("1e-4 stays decimal") << JSONValue::number(0.0001) << QVariant("0.0001");
        QTest::newRow("beyond 64 bits") << JSONValue::number(1e20) << QVariant("1e+20");
        QTest::newRow("just beyond 2^63") << JSONValue::number(9.3e18) << QVariant("9.3e+18");
        // 2^63 is the first whole number a qint64 cannot hold, so it falls to the exponent form
        // with the fewest digits that read back the same. -2^63 in the next row still fits and is
        // written in full.
        QTest::newRow("2^63 itself") << JSONValue::number(9223372036854775808.0)
                                     << QVariant("9.223372036854776e+18");
        QTest::newRow("-2^63 is an integer")
            << JSONValue::number(-9223372036854775808.0) << QVariant("-9223372036854775808");
        // 0.1 + 0.2 is not the double nearest to 0.3, and fewer digits than these 17 would read
        // back as another number.
        QTest::newRow("shortest round trip")
            << JSONValue::number(0.1 + 0.2) << QVariant("0.30000000000000004");
        QTest::newRow("infinity") << JSONValue::number(std::numeric_limits<double>::infinity())
                                  << QVariant("inf");
        QTest::newRow("minus infinity")
            << JSONValue::number(-std::numeric_limits<double>::infinity()) << QVariant("-inf");
        // The sign bit of a NaN is not shown.
        QTest::newRow("nan") << JSONValue::number(-std::nan("")) << QVariant("nan");
        QTest::newRow("object") << objectValue() << QVariant();
        QTest::newRow("array") << arrayValue() << QVariant();
        QTest::newRow("null") << JSONValue() << QVariant();
    }
    void stringAccessor()
    {
        QFETCH(JSONValue, value);
        QFETCH(QVariant, expected);
        QCOMPARE(opt(value.string()), expected);
        // The text read for what is shown is the same lenient form, as an outside text.
        const std::optional<Outside> text = value.text();
        // text() and string() must agree on whether there is a text at all, and then on its
        // characters.
        QCOMPARE(text.has_value(), value.string().has_value());
        if (text)
            QCOMPARE(text->wire(), *value.string());
    }

    // A string's own bytes, shared by every copy of the value; no other type has any.
    void utf8ViewsTheStringAsTheDocumentHoldsIt()
    {
        const JSONValue value = parsed(R"({"text": "r\u00e9sum\u00e9 \ud83d\ude00", "empty": "", "n": 3})");
        const std::optional<std::string_view> text = value["text"].utf8();
        QVERIFY(text);
        QCOMPARE(QString::fromUtf8(text->data(), qsizetype(text->size())), u"résumé 😀"_s);
        // The same bytes, not a copy: the two views start at one address.
        QVERIFY(value["text"].utf8()->data() == text->data());
        // An empty string has a view of length zero, which is not the same as having no view.
        QCOMPARE(value["empty"].utf8(), std::optional<std::string_view>(std::string_view()));
        QCOMPARE(JSONValue(u"abc"_s).utf8(), std::optional<std::string_view>("abc"));
        // utf8() is stricter than string(): the number 3 has a string() of "3" but no bytes to
        // show.
        for (const JSONValue &other : { value["n"], value, JSONValue(), JSONValue(true), arrayValue() })
            QVERIFY(!other.utf8());
    }

    // A member's bytes read in place are the member's own utf8(), however the key is found: in
    // order, out of order, again, missing, not a string, or shared from another document.
    void memberUtf8ReadsTheMembersTextInPlace()
    {
        const JSONValue doc = parsed(R"({"type": "event", "n": 3, "runId": "r-1", "last": "z"})");
        const JSONValue part = parsed(R"({"inner": "kept"})");
        // The member "shared" is taken from another document, so its text may have to be reached
        // there and not among the bytes of this object.
        const JSONValue built = JSONValue::object(
            { { "a", u"x"_s }, { "n", 3 }, { "shared", part["inner"] }, { "b", u"y"_s } });
        // The order matters. It goes forward, back and over the same key again, so a lookup that
        // tries the place of the last hit is also tried where that place is wrong. Keys of one
        // object are missing in the other, which covers misses.
        const char *keys[]
            = { "type", "n", "runId", "type", "last", "runId", "missing", "a", "shared", "b", "a" };
        for (const JSONValue &object : { doc, built }) {
            for (const char *key : keys)
                QCOMPARE(object.memberUtf8(key), object.member(key).utf8());
        }
        QCOMPARE(doc.memberUtf8("runId"), std::optional<std::string_view>("r-1"));
        QCOMPARE(built.memberUtf8("shared"), std::optional<std::string_view>("kept"));
        for (const JSONValue &other : { JSONValue(), JSONValue(u"abc"_s), arrayValue() })
            QVERIFY(!other.memberUtf8("a"));
    }

    void boolAccessor_data()
    {
        QTest::addColumn<JSONValue>("value");
        QTest::addColumn<QVariant>("expected");
        // Words are matched without regard to case.
        QTest::newRow("Yes") << JSONValue("Yes") << QVariant(true);
        QTest::newRow("TRUE") << JSONValue("TRUE") << QVariant(true);
        QTest::newRow("text 1") << JSONValue("1") << QVariant(true);
        QTest::newRow("no") << JSONValue("no") << QVariant(false);
        QTest::newRow("text 0") << JSONValue("0") << QVariant(false);
        // A text that is no known word is false and not "no value". Absence is left to null,
        // arrays and objects.
        QTest::newRow("maybe") << JSONValue("maybe") << QVariant(false);
        // The text is not trimmed, so the space makes it an unknown word and thereby false.
        QTest::newRow("true with a space") << JSONValue(" true") << QVariant(false);
        QTest::newRow("number 0") << JSONValue(0) << QVariant(false);
        QTest::newRow("number 2") << JSONValue(2) << QVariant(true);
        // Any number but zero is true; 0.5 would come out false if it were first cut to an
        // integer.
        QTest::newRow("number 0.5") << JSONValue::number(0.5) << QVariant(true);
        QTest::newRow("false") << JSONValue(false) << QVariant(false);
        QTest::newRow("null") << JSONValue() << QVariant();
        QTest::newRow("array") << arrayValue() << QVariant();
        QTest::newRow("object") << objectValue() << QVariant();
    }
    void boolAccessor()
    {
        QFETCH(JSONValue, value);
        QFETCH(QVariant, expected);
        QCOMPARE(opt(value.boolValue()), expected);
    }

    void doubleAccessor_data()
    {
        QTest::addColumn<JSONValue>("value");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("number") << JSONValue::number(2.5) << QVariant(2.5);
        QTest::newRow("true") << JSONValue(true) << QVariant(1.0);
        QTest::newRow("false") << JSONValue(false) << QVariant(0.0);
        QTest::newRow("decimal text") << JSONValue("-12.5e1") << QVariant(-125.0);
        // The sign, ".5" and "5." are accepted in text here, although none of the three is a
        // number in JSON itself.
        QTest::newRow("plus sign") << JSONValue("+5") << QVariant(5.0);
        QTest::newRow("bare fraction") << JSONValue(".5") << QVariant(0.5);
        QTest::newRow("trailing point") << JSONValue("5.") << QVariant(5.0);
        // Too small a number becomes zero, while one too large, "1e400" below, gives no value:
        // zero is a finite result and infinity is not.
        QTest::newRow("underflow is zero") << JSONValue("1e-400") << QVariant(0.0);
        // Text from outside is a finite decimal, or no number.
        QTest::newRow("hexadecimal") << JSONValue("0x1p4") << QVariant();
        QTest::newRow("hexadecimal integer") << JSONValue("0x10") << QVariant();
        QTest::newRow("infinity word") << JSONValue("-Infinity") << QVariant();
        QTest::newRow("inf") << JSONValue("inf") << QVariant();
        QTest::newRow("nan") << JSONValue("nan") << QVariant();
        QTest::newRow("nan with payload") << JSONValue("NAN(123)") << QVariant();
        QTest::newRow("beyond the double range") << JSONValue("1e400") << QVariant();
        QTest::newRow("a point alone") << JSONValue(".") << QVariant();
        QTest::newRow("sign alone") << JSONValue("-") << QVariant();
        QTest::newRow("leading space") << JSONValue(" 1") << QVariant();
        QTest::newRow("trailing space") << JSONValue("1 ") << QVariant();
        QTest::newRow("trailing newline") << JSONValue("1\n") << QVariant();
        QTest::newRow("empty") << JSONValue("") << QVariant();
        QTest::newRow("word") << JSONValue("abc") << QVariant();
        QTest::newRow("dangling exponent") << JSONValue("1e") << QVariant();
        // The length of 3 is given because a plain pointer would end at the NUL. A reader that
        // stopped there would wrongly return 1.
        QTest::newRow("embedded nul") << JSONValue(QStringView(u"1\u00002", 3)) << QVariant();
        // An Arabic-Indic digit one. It is a digit to Unicode but not in a decimal of ASCII
        // digits.
        QTest::newRow("arabic digits") << JSONValue("\u0661") << QVariant();
        QTest::newRow("null") << JSONValue() << QVariant();
        QTest::newRow("array") << arrayValue() << QVariant();
    }
    void doubleAccessor()
    {
        QFETCH(JSONValue, value);
        QFETCH(QVariant, expected);
        const std::optional<double> result = value.doubleValue();
        // The presence is compared first, since reading a missing optional is undefined.
        QCOMPARE(result.has_value(), expected.isValid());
        if (result)
            QCOMPARE(*result, expected.toDouble());
    }

    // A runner's "nan" reads as no number everywhere it could: no value unequal to itself reaches
    // a record or a sort.
    void nanTextIsNoNumber()
    {
        // Asks the shared helper directly, and then the accessors that could let such a number
        // through.
        QVERIFY(!numericText(u"nan"));
        QVERIFY(!numericText(u"0x1p4"));
        QVERIFY(!JSONValue("nan").intValue());
        QVERIFY(!JSONValue("nan").date());
        QCOMPARE(JSONValue("1700000000").date(), QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
    }

    void intAccessor_data()
    {
        QTest::addColumn<JSONValue>("value");
        QTest::addColumn<QVariant>("expected");
        // The text is read as a double first and then cut toward zero, so 42.9 gives 42 and -42.9
        // gives -42, not -43.
        QTest::newRow("text 42.9") << JSONValue("42.9") << QVariant(qint64(42));
        QTest::newRow("text -42.9") << JSONValue("-42.9") << QVariant(qint64(-42));
        QTest::newRow("true") << JSONValue(true) << QVariant(qint64(1));
        QTest::newRow("1e300") << JSONValue::number(1e300) << QVariant();
        // Out of range means no value, unlike saturatingInt64() at the end of this class, which
        // clamps.
        QTest::newRow("2^63") << JSONValue::number(9223372036854775808.0) << QVariant();
        // The range is lopsided: -2^63 is a qint64, but 2^63 in the row above is not.
        QTest::newRow("-2^63") << JSONValue::number(-9223372036854775808.0)
                               << QVariant(std::numeric_limits<qint64>::min());
        QTest::newRow("infinity") << JSONValue::number(std::numeric_limits<double>::infinity()) << QVariant();
        QTest::newRow("-1e300") << JSONValue::number(-1e300) << QVariant();
        QTest::newRow("NaN") << JSONValue::number(std::nan("")) << QVariant();
        QTest::newRow("-0.9") << JSONValue::number(-0.9) << QVariant(qint64(0));
        // 2^63 - 1024, the largest double below 2^63 and so the last one that must still convert.
        QTest::newRow("below 2^63") << JSONValue::number(9223372036854774784.0)
                                    << QVariant(qint64(9223372036854774784));
        QTest::newRow("abc") << JSONValue("abc") << QVariant();
        QTest::newRow("array") << arrayValue() << QVariant();
        QTest::newRow("null") << JSONValue() << QVariant();
    }
    void intAccessor()
    {
        QFETCH(JSONValue, value);
        QFETCH(QVariant, expected);
        QCOMPARE(opt(value.intValue()), expected);
    }

    void dateAccessor_data()
    {
        QTest::addColumn<JSONValue>("value");
        QTest::addColumn<QVariant>("expectedMillis");
        QTest::newRow("seconds") << JSONValue(1700000000) << QVariant(qint64(1700000000000));
        QTest::newRow("fractional seconds")
            << JSONValue::number(1700000000.25) << QVariant(qint64(1700000000250));
        // The border between seconds and milliseconds belongs to the seconds: 1e10 is read as
        // seconds and becomes 1e13 ms. One more, in the next row, is taken as milliseconds and
        // left as it is.
        QTest::newRow("exactly 1e10 is seconds")
            << JSONValue::number(1e10) << QVariant(qint64(10000000000000));
        QTest::newRow("just above 1e10 is milliseconds")
            << JSONValue::number(1e10 + 1) << QVariant(qint64(10000000001));
        QTest::newRow("milliseconds") << JSONValue(qint64(1700000000123)) << QVariant(qint64(1700000000123));
        // Numbers inside text follow the same border as real numbers.
        QTest::newRow("text 1e10 is seconds") << JSONValue("10000000000") << QVariant(qint64(10000000000000));
        QTest::newRow("text above 1e10 is milliseconds")
            << JSONValue("10000000001") << QVariant(qint64(10000000001));
        QTest::newRow("ISO with fraction")
            << JSONValue("2024-03-01T12:30:45.123Z") << QVariant(qint64(1709296245123));
        QTest::newRow("ISO without fraction")
            << JSONValue("2024-03-01T12:30:45Z") << QVariant(qint64(1709296245000));
        // 14:30:45 at two hours east is 12:30:45 in UTC, the same instant as in the row above.
        QTest::newRow("ISO with offset")
            << JSONValue("2024-03-01T14:30:45+02:00") << QVariant(qint64(1709296245000));
        QTest::newRow("yesterday") << JSONValue("yesterday") << QVariant();
        // A boolean has a doubleValue() of 1 or 0, but it must not turn into a date one second
        // after 1970.
        QTest::newRow("bool") << JSONValue(true) << QVariant();
        QTest::newRow("array") << arrayValue() << QVariant();
        QTest::newRow("infinity") << JSONValue::number(std::numeric_limits<double>::infinity()) << QVariant();
    }
    void dateAccessor()
    {
        QFETCH(JSONValue, value);
        QFETCH(QVariant, expectedMillis);
        const std::optional<QDateTime> date = value.date();
        QCOMPARE(date.has_value(), expectedMillis.isValid());
        if (date) {
            QCOMPARE(date->toMSecsSinceEpoch(), expectedMillis.toLongLong());
            QCOMPARE(date->timeSpec(), Qt::UTC);
        }
    }

    void stringArrayKeepsOnlyScalarElements()
    {
        // Null, the object and the inner array are left out and leave no gap: four texts come from
        // seven elements, so an index into the result is no index into the array.
        const JSONValue value = parsed(R"(["text", 1, true, null, {"a": 1}, [2], 2.5])");
        QCOMPARE(value.stringArray(), QStringList({ "text", "1", "true", "2.5" }));
        // A lone text is not taken as a list of one.
        QVERIFY(JSONValue("text").stringArray().isEmpty());
        QVERIFY(objectValue().stringArray().isEmpty());
        QCOMPARE(JSONValue::strings({ "a", "b" }).stringArray(), QStringList({ "a", "b" }));
        QCOMPARE(JSONValue::list({ "a" }), JSONValue::array({ "a" }));
    }

    void laterDuplicateKeyWins_data()
    {
        QTest::addColumn<JSONValue>("value");
        QTest::addColumn<int>("count");
        // "a" is given twice, so three members written make two that are kept.
        QTest::newRow("literal") << JSONValue::object({ { "a", 1 }, { "b", 2 }, { "a", 3 } }) << 2;
        QTest::newRow("parsed") << parsed(R"({"a": 1, "b": 2, "a": 3})") << 2;
        // The first value of "a" has elements of its own, which must go with it and not be left
        // behind in the object.
        QTest::newRow("parsed, earlier value a container") << parsed(R"({"a": [1, 2], "b": 2, "a": 3})") << 2;
        // Forty keys k0 to k39 and then "a" make 41 names; the second "k7" and the second "a" must
        // add none. Here a repeat has to be found among many keys.
        QString big = "{";
        for (int i = 0; i < 40; ++i)
            big += QStringLiteral("\"k%1\": %1, ").arg(i);
        big += "\"a\": 1, \"k7\": 0, \"a\": 3}";
        QTest::newRow("parsed, indexed object") << parsed(big.toUtf8().constData()) << 41;
    }
    void laterDuplicateKeyWins()
    {
        QFETCH(JSONValue, value);
        QFETCH(int, count);
        QCOMPARE(value["a"].intValue(), std::optional<qint64>(3));
        QCOMPARE(value.count(), count);
        QCOMPARE(value.keys().size(), count);
        // The key is listed once, so a walk over keys() does not meet the member twice.
        QCOMPARE(value.keys().count("a"), 1);
    }

    // A look at one path of a text agrees with what parse() would give there.
    void typeAtAPathAgreesWithTheParsedValue_data()
    {
        using Type = JSONValue::Type;
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<std::optional<Type>>("type");
        const auto some = [](Type t) { return std::optional(t); };
        QTest::newRow("object") << QByteArray(R"({"s":{"p":{"command":"node"}}})") << some(Type::Object);
        // A member that is null has a type, unlike one that is missing, which gives no type below.
        QTest::newRow("null") << QByteArray(R"({"s":{"p":null}})") << some(Type::Null);
        // Both levels repeat: the later "s" replaces the first one whole, and within it the later
        // "p", the number 2, replaces "a".
        QTest::newRow("later duplicate wins")
            << QByteArray(R"({"s":{"p":[1]},"x":1,"s":{"p":"a","p":2}})") << some(Type::Number);
        QTest::newRow("missing member") << QByteArray(R"({"s":{"q":1}})") << std::optional<Type>();
        QTest::newRow("not an object on the way")
            << QByteArray(R"({"s":[{"p":1}]})") << std::optional<Type>();
        QTest::newRow("top-level array") << QByteArray("[1]") << std::optional<Type>();
        // The closing brace is missing. The value at the path could be read, but the text as a
        // whole is refused and so is the answer.
        QTest::newRow("malformed") << QByteArray(R"({"s":{"p":1})") << std::optional<Type>();
        // A number beyond 64 bits that is not on the path must not spoil the look at the one that
        // is.
        QTest::newRow("big number elsewhere")
            << QByteArray(R"({"id":123456789012345678901234567890,"s":{"p":true}})") << some(Type::Bool);
        QTest::newRow("big number, missing") << QByteArray(R"({"id":1e400,"s":{}})") << std::optional<Type>();
        QTest::newRow("empty") << QByteArray() << std::optional<Type>();
    }
    void typeAtAPathAgreesWithTheParsedValue()
    {
        QFETCH(QByteArray, text);
        QFETCH(std::optional<JSONValue::Type>, type);
        // Both keys are followed from the top of the text, without a JSONValue being built by the
        // test.
        QCOMPARE(JSONValue::typeAt(text, { "s", "p" }), type);
        // Compared only when there is a type: in the parsed value a missing member reads as null,
        // so type() there cannot tell the two apart.
        if (const auto value = JSONValue::parse(text); value && type)
            QCOMPARE((*value)["s"]["p"].type(), *type);
    }

    void largeObjectFindsEveryMember()
    {
        QList<JSONValue::Member> members;
        for (int i = 0; i < 500; ++i)
            members.append({ QStringLiteral("key%1").arg(i), i });
        const JSONValue built = JSONValue::object(members);
        // The same 500 members once as built from a list and once as read from text, since the two
        // come about in different ways.
        const JSONValue reparsed = parsed(built.serialize()->constData());
        for (const JSONValue &value : { built, reparsed }) {
            QCOMPARE(value.count(), 500);
            for (int i = 0; i < 500; ++i)
                QCOMPARE(value[QStringLiteral("key%1").arg(i)].intValue(), std::optional<qint64>(i));
            QVERIFY(value["key500"].isNull());
            // A prefix of all 500 keys and equal to none of them.
            QVERIFY(!value.contains(u"key"));
        }
    }

    // Growing the table of interned keys re-read each key through a view into the arena's text
    // while appending to that text: a read of freed memory once an object reached 129 keys.
    void growingInternedKeyTableReadsNoFreedText()
    {
        QStringList keys;
        // Every third key has an é in it, so keys that are plain ASCII and keys that are not are
        // mixed while the table grows.
        for (int i = 0; i < 600; ++i)
            keys.append(i % 3 == 2 ? u"clé%1"_s.arg(i) : u"k%1"_s.arg(i));
        QList<JSONValue::Member> members;
        QByteArray json = "{";
        for (int i = 0; i < keys.size(); ++i) {
            members.append({ keys[i], i });
            json += (i ? ",\"" : "\"") + keys[i].toUtf8() + "\":" + QByteArray::number(i);
        }
        json += "}";
        // Builder and parser both have to take in the 600 keys, and both must keep their order.
        for (const JSONValue &value : { JSONValue::object(members), parsed(json.constData()) }) {
            QCOMPARE(value.keys(), keys);
            for (int i = 0; i < keys.size(); ++i)
                QCOMPARE(value[keys[i]].intValue(), std::optional<qint64>(i));
            // Found only when the object still knows it holds non-ASCII keys.
            QCOMPARE(value[u"cle\u0301599"_s].intValue(), std::optional<qint64>(599));
        }
    }

    // A large block given back is taken again for a request a little larger (a document that each
    // update sends whole again): no fresh mapping for every one.
    void largeBlockServesTheNextSlightlyLargerRequest()
    {
        // Tells a skip from a pass, as the checks below would say nothing of a build that keeps no
        // block.
        if (!ArenaBlocksKept)
            QSKIP("under AddressSanitizer every block comes from the heap and none is kept");
        // Three sizes, far apart, so that the reuse does not hold for one size class alone.
        for (const size_t bytes : { size_t(100'000), size_t(700'000), size_t(3'000'000) }) {
            void *first = Internal::allocateBlock(bytes);
            // Writes all the bytes that were asked for, here and in the block taken next, so each
            // block has to be really that large.
            std::memset(first, 1, bytes);
            Internal::freeBlock(first);
            const size_t kept = Internal::keptMemory().blockBytes;
            // The count is taken after the free and before the next request: what is kept includes
            // at least the block just given back.
            QVERIFY(kept >= bytes);
            void *next = Internal::allocateBlock(bytes + 64);
            // The kept bytes can only go down if the request was served from a kept block; a fresh
            // one would leave them as they were.
            QVERIFY2(Internal::keptMemory().blockBytes < kept, qPrintable(QString::number(bytes)));
            std::memset(next, 2, bytes + 64);
            Internal::freeBlock(next);
        }
    }

    // Blocks kept from smaller documents make room for a larger one given back, rather than have it
    // unmapped: a document that keeps growing reuses its blocks once the small ones fill every slot.
    void largerBlockGivenBackTakesTheSlotOfASmallerOne()
    {
        if (!ArenaBlocksKept)
            QSKIP("under AddressSanitizer every block comes from the heap and none is kept");
        // The sixteen blocks are all taken before the first is given back. Freed one at a time,
        // the same block would be handed out again and again, and a single slot would be filled.
        std::vector<void *> small;
        for (int i = 0; i < 16; ++i)
            small.push_back(Internal::allocateBlock(70'000));
        for (void *block : small)
            Internal::freeBlock(block);
        // Much larger than the blocks now kept, none of which could serve it, so this one is new
        // and on its return has to find a place.
        void *large = Internal::allocateBlock(10'000'000);
        Internal::freeBlock(large);
        const size_t kept = Internal::keptMemory().blockBytes;
        void *again = Internal::allocateBlock(10'000'064);
        // A drop shows that the large block was kept and is now in use again, even though the
        // request is 64 bytes larger.
        QVERIFY(Internal::keptMemory().blockBytes < kept);
        Internal::freeBlock(again);
    }

    // A process that parsed a large reply and dropped it returns to the memory it had before.
    void memoryKeptForReuseGoesBackOnceParsingIsIdle()
    {
        // Builds a list of 20000 small objects by hand, enough text to need memory well beyond
        // that of the other fixtures.
        QByteArray json = "[";
        for (int i = 0; i < 20000; ++i)
            json += (i ? ",{\"id\":\"run_" : "{\"id\":\"run_") + QByteArray::number(i)
                + "\",\"n\":" + QByteArray::number(i) + "}";
        json += "]";
        {
            // The scope ends the value before the wait begins; as long as it lived, its memory
            // would be in use and not merely kept.
            const JSONValue value = parsed(json.constData());
            QCOMPARE(value.at(19999)["n"].intValue(), std::optional<qint64>(19999));
        }
        const auto kept = [] { return Internal::keptMemory(); };
        // The memory is given back a while after the last parse, so the check is repeated, with
        // events being handled in between, for up to ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(kept().parsers == 0 && kept().blockBytes == 0, 10000);
        // And parsing works again from nothing.
        QCOMPARE(parsed(json.constData()).at(7)["id"].string(), std::optional<QString>(u"run_7"_s));
    }

    void similarKeysStayApart()
    {
        // Keys alike at both ends, of every length class the parser treats differently. Each
        // object shifts them by one, so that a member position sees a different look-alike key
        // in each object.
        const QStringList all = { "a", "ab", "ba", "aab", "abb", "abcd", "abdd", "abcde", "abxde", "abcdefgh",
            "abcdefghi", "abcdefgXhi", "abcdefgYhi", "0123456789abcdefXYZ", "0123456789abcdefxYZ",
            QString(40, 'k'), QString(41, 'k') };
        // Turns the list by copy places: copy 1 begins with "ab" and ends with "a". The set of
        // keys stays the same while each one moves.
        const auto keysOf = [&](int copy) { return all.mid(copy) + all.first(copy); };
        QByteArray json = "[";
        for (int copy = 0; copy < 3; ++copy) {
            const QStringList keys = keysOf(copy);
            json += copy ? ",{" : "{";
            // The value tells both the key and the object: there are 17 keys, so i + copy * 100
            // never gives the same number twice, and a key mistaken for its neighbour or for the
            // one of another object shows.
            for (int i = 0; i < keys.size(); ++i)
                json += (i ? ",\"" : "\"") + keys[i].toUtf8() + "\":" + QByteArray::number(i + copy * 100);
            json += "}";
        }
        json += "]";
        const JSONValue value = parsed(json.constData());
        for (int copy = 0; copy < 3; ++copy) {
            const QStringList keys = keysOf(copy);
            // The order counts as well: keys() gives them as they were written.
            QCOMPARE(value.at(copy).keys(), keys);
            for (int i = 0; i < keys.size(); ++i)
                QCOMPARE(value.at(copy)[keys[i]].intValue(), std::optional<qint64>(i + copy * 100));
        }
    }

    void lookupOrderDoesNotMatter()
    {
        // Lookups in reverse, jumping between objects of different sizes, with misses in between.
        const JSONValue value = parsed(R"({"small":{"x":1,"y":2},
            "wide":{"a":0,"abcd":1,"0123456X89abcdef":2,"0123456Y89abcdef":3,"abcdefghijklmnopq":4,"z":5}})");
        // Both objects are held side by side from one document, so lookups can jump between them.
        const JSONValue small = value["small"];
        const JSONValue wide = value["wide"];
        const char *const wideKeys[]
            = { "a", "abcd", "0123456X89abcdef", "0123456Y89abcdef", "abcdefghijklmnopq", "z" };
        // The second round meets whatever the first one left behind in a cache of positions.
        for (int round = 0; round < 2; ++round) {
            for (int i = 5; i >= 0; --i) {
                QCOMPARE(wide[wideKeys[i]].intValue(), std::optional<qint64>(i));
                QCOMPARE(small["y"].intValue(), std::optional<qint64>(2));
                // Differs from two real keys in a single character in the middle, so comparing
                // only the ends and the length would find it.
                QVERIFY(wide["0123456Z89abcdef"].isNull());
                QCOMPARE(small["x"].intValue(), std::optional<qint64>(1));
                // "z" is a key of the other object, which was looked up moments before.
                QVERIFY(!small.contains(u"z"));
            }
        }
    }

    // A lookup tries where the same key text was found last time; the same buffer holding
    // another key, or an object that has the key elsewhere or not at all, must not mislead it.
    void lookupThroughAReusedKeyBuffer()
    {
        const JSONValue list = parsed(R"([{"id":1,"name":"a","kind":"x"},{"kind":"y","id":2,"name":"b"},
            {"name":"c","code":"3"},{"deep":{"id":4,"kind":"z"},"id":5}])");
        // The rows go back and forth between objects that hold the same key at different places or
        // not at all: "id" is first in object 0, second in object 1 and missing in object 2. The
        // order of the rows is part of the test.
        const struct
        {
            int object;
            const char *key;
            std::optional<QString> expected;
        } reads[] = { { 0, "id", u"1"_s }, { 0, "kind", u"x"_s }, { 1, "id", u"2"_s }, { 1, "kind", u"y"_s },
            { 0, "name", u"a"_s }, { 2, "kind", std::nullopt }, { 2, "code", u"3"_s }, { 1, "name", u"b"_s },
            { 2, "id", std::nullopt }, { 3, "id", u"5"_s }, { 0, "id", u"1"_s }, { 2, "name", u"c"_s } };
        // One buffer for all the lookups: its address stays while its text changes, so a lookup
        // that knew a key by its address would give the value of the key before. The longest key
        // has four letters and fits with its NUL.
        char key[8];
        for (int round = 0; round < 2; ++round) {
            for (const auto &read : reads) {
                std::strcpy(key, read.key);
                QCOMPARE(list.at(read.object)[key].string(), read.expected);
                // A second lookup with the same buffer, in the inner object. It has "id" and
                // "kind" with values of their own, so an answer from the outer object, where "id"
                // is 5, would show.
                QCOMPARE(list.at(3)["deep"][key].string(),
                    std::strcmp(key, "id") == 0         ? std::optional(u"4"_s)
                        : std::strcmp(key, "kind") == 0 ? std::optional(u"z"_s)
                                                        : std::nullopt);
            }
        }
    }

    void parsingKeepsBooleansAndNumbersApart()
    {
        const JSONValue value = parsed(R"({"flag": true, "one": 1, "zero": 0, "no": false})");
        // Types are checked by the is functions because the accessors would hide a mix-up:
        // boolValue() of 1 is true as well.
        QVERIFY(value["flag"].isBool());
        QVERIFY(value["no"].isBool());
        QVERIFY(value["one"].isNumber());
        QVERIFY(value["zero"].isNumber());
        QVERIFY(value["one"] != value["flag"]);
    }

    void parsedNumbers_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<double>("expected");
        // 2^53 + 1 has no double of its own and goes to the even neighbour, 2^53. Ids of that size
        // therefore do not survive as numbers.
        QTest::newRow("id above 2^53 comes back rounded")
            << QByteArray("9007199254740993") << 9007199254740992.0;
        // The expected literal is rounded in the same way, to 2^64.
        QTest::newRow("largest unsigned 64-bit")
            << QByteArray("18446744073709551615") << 18446744073709551615.0;
        QTest::newRow("beyond 64 bits") << QByteArray("18446744073709551616") << 18446744073709551616.0;
        QTest::newRow("thirty digits")
            << QByteArray("123456789012345678901234567890") << 1.2345678901234568e29;
        QTest::newRow("below -2^63") << QByteArray("-9223372036854775809") << -9223372036854775808.0;
        // Overflow is no parse error: the number becomes infinity and the rest of the text stays
        // readable. Such a value cannot be written again, as notFiniteNumberCannotBeWritten shows.
        QTest::newRow("beyond the double range")
            << QByteArray("1e400") << std::numeric_limits<double>::infinity();
        QTest::newRow("negative beyond the range")
            << QByteArray("[-1e400]") << -std::numeric_limits<double>::infinity();
        QTest::newRow("underflow") << QByteArray("1e-400") << 0.0;
        // The comparison takes 0.0 and -0.0 as equal, so the sign is not settled here;
        // numbersReadAsStrtodReadsThem compares the bits.
        QTest::newRow("negative zero") << QByteArray("-0.0") << 0.0;
        QTest::newRow("exponent") << QByteArray("2.5E+3") << 2500.0;
    }
    void parsedNumbers()
    {
        QFETCH(QByteArray, json);
        QFETCH(double, expected);
        const std::optional<JSONValue> value = JSONValue::parse(json);
        QVERIFY(value);
        // One row wraps its number in an array, and this takes it out.
        const JSONValue number = value->isArray() ? value->at(0) : *value;
        QVERIFY(number.isNumber());
        QCOMPARE(number.doubleValue(), std::optional<double>(expected));
    }

    // Every number reads back as the double strtod gives for its text, bit for bit: the
    // short forms converted in one step and the long ones alike.
    void numbersReadAsStrtodReadsThem()
    {
        // Chosen around the limits of a double: 1e22 is the last power of ten it holds exactly and
        // 1e23 the first it does not, 9007199254740993 lies halfway between two doubles, and the
        // list also has the smallest and the largest finite values.
        const char *const texts[] = { "0", "-0", "7", "0.1", "0.30000000000000004", "-2.5e-3", "123.456e-5",
            "1e22", "1e23", "9007199254740993", "9007199254740993.5", "123e-22", "123e-23", "4.9e-324",
            "2.2250738585072014e-308", "1.7976931348623157e308", "1234567890123456789",
            "12345678901234567890", "-9223372036854775808", "0.000000000000000000000000000001",
            "1709296245123", "0.99", "3.14159265358979" };
        QByteArray list = "[";
        for (const char *text : texts) {
            const std::optional<JSONValue> value = JSONValue::parse(QByteArrayView(text));
            QVERIFY2(value && value->isNumber(), text);
            const double expected = std::strtod(text, nullptr);
            const double read = *value->doubleValue();
            // Compares bytes because == would take 0 for -0, and "-0" is among the texts.
            QVERIFY2(std::memcmp(&read, &expected, sizeof expected) == 0, text);
            // The list holds just its bracket, one character, before the first text, which
            // therefore gets no comma.
            list += (list.size() > 1 ? "," : "") + QByteArray(text);
        }
        // The same inside a list, each ended by the next byte rather than by the text's end.
        list += "]";
        const JSONValue values = parsed(list.constData());
        // The numbers stand in the list in the order of the texts, so one index serves both.
        for (qsizetype i = 0; i < values.count(); ++i)
            QCOMPARE(*values.at(i).doubleValue(), std::strtod(texts[i], nullptr));
    }

    // The objects of a list mostly repeat their keys in order; one that differs at some place
    // (a repeated key, a look-alike, an escape, spaces) still reads as written.
    void keysThatDifferFromTheObjectBefore_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("expected"); // the last object, compact
        // The later value wins but takes the place of the first: "a" stays before "b" and becomes
        // 4.
        QTest::newRow("repeated key")
            << QByteArray(R"([{"a":1,"b":2},{"a":3,"a":4,"b":5}])") << QByteArray(R"({"a":4,"b":5})");
        // The repeat comes after another member whose value has elements. "b" still keeps the
        // first place, and the value of "a" is left whole.
        QTest::newRow("repeat of a later key") << QByteArray(R"([{"a":1,"b":2},{"b":3,"a":{"x":[1]},"b":4}])")
                                               << QByteArray(R"({"b":4,"a":{"x":[1]}})");
        // The key before is a prefix of this one, so a match has to look at where the key ends.
        // The next row turns that round.
        QTest::newRow("longer key") << QByteArray(R"([{"ab":1},{"abc":2}])") << QByteArray(R"({"abc":2})");
        QTest::newRow("shorter key") << QByteArray(R"([{"abc":1},{"ab":2}])") << QByteArray(R"({"ab":2})");
        // After the a comes an escaped quote, which does not end the key.
        QTest::newRow("escaped quote")
            << QByteArray("[{\"ab\":1},{\"a\\\"b\":2}]") << QByteArray("{\"a\\\"b\":2}");
        QTest::newRow("escaped letter")
            << QByteArray(R"([{"ab":1},{"a\u0062":2}])") << QByteArray(R"({"ab":2})");
        QTest::newRow("spaces") << QByteArray("[{\"a\":1},{ \"a\" :\n2 }]") << QByteArray(R"({"a":2})");
        // The two keys are alike in their first 32 characters and differ in the last.
        QTest::newRow("long keys") << QByteArray(R"([{"0123456789abcdef0123456789abcdefX":1},)"
                                                 R"({"0123456789abcdef0123456789abcdefY":2}])")
                                   << QByteArray(R"({"0123456789abcdef0123456789abcdefY":2})");
        QTest::newRow("non-ASCII") << QByteArray(R"([{"clé":1},{"clé":2,"cle":3}])")
                                   << QByteArray(R"({"clé":2,"cle":3})");
    }
    void keysThatDifferFromTheObjectBefore()
    {
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, expected);
        const std::optional<JSONValue> value = JSONValue::parse(json);
        QVERIFY(value);
        // Only the last object is looked at; the one before it is there to set the pattern it
        // departs from.
        QCOMPARE(value->at(value->count() - 1).serialize(), std::optional<QByteArray>(expected));
    }

    void bigNumberDoesNotSpoilTheRestOfTheReply()
    {
        // The number needs more than 64 bits. The members after it hold escapes, a nested list and
        // a null, and each must read as if the number were not there.
        const JSONValue value = parsed(R"({"id": 123456789012345678901234567890, "name": "r\u00e9sum\u00e9",
                                           "list": [1, 2, {"x": "\ud83d\ude00"}], "ok": true, "n": null})");
        QCOMPARE(value["name"].string(), std::optional<QString>(u"résumé"_s));
        QCOMPARE(value["list"].at(2)["x"].string(), std::optional<QString>(u"😀"_s));
        QCOMPARE(value["ok"].boolValue(), std::optional<bool>(true));
        // contains() tells a member that is null from one that is missing; the lookup gives null
        // for both.
        QVERIFY(value.contains(u"n"));
        QVERIFY(value["n"].isNull());
        QCOMPARE(value.count(), 5);
    }

    void anyValueIsAllowedAtTheTopLevel_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<JSONValue>("expected");
        // Space around the value is allowed; a second value after it is not, as the row "two
        // values" of badInputGivesNothing has it.
        QTest::newRow("number") << QByteArray(" 42 ") << JSONValue(42);
        QTest::newRow("string") << QByteArray("\"x\"") << JSONValue("x");
        QTest::newRow("true") << QByteArray("true") << JSONValue(true);
        QTest::newRow("null") << QByteArray("null") << JSONValue();
        QTest::newRow("empty array") << QByteArray("[]") << JSONValue::array(QList<JSONValue>());
        QTest::newRow("empty object") << QByteArray("{}") << JSONValue::object(QList<JSONValue::Member>());
    }
    void anyValueIsAllowedAtTheTopLevel()
    {
        QFETCH(QByteArray, json);
        QFETCH(JSONValue, expected);
        const std::optional<JSONValue> value = JSONValue::parse(json);
        QVERIFY(value);
        QCOMPARE(value->type(), expected.type());
        QVERIFY(*value == expected);
    }

    void badInputGivesNothing_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("whitespace") << QByteArray("  \n ");
        QTest::newRow("truncated object") << QByteArray(R"({"a": [1, 2)");
        QTest::newRow("truncated string") << QByteArray("{\"a\": \"abc");
        // The rows with 1e400 pair a fault with a number out of range, since a text with such a
        // number must be held to the same rules as one without it.
        QTest::newRow("truncated with a big number") << QByteArray(R"({"a": 1e400, "b": [)");
        QTest::newRow("trailing comma") << QByteArray("[1,]");
        QTest::newRow("trailing comma with a big number") << QByteArray("[1e400,]");
        QTest::newRow("missing value") << QByteArray(R"({"a":})");
        QTest::newRow("two values") << QByteArray("1 2");
        QTest::newRow("leading zero") << QByteArray("[01]");
        QTest::newRow("leading zero beside a big number") << QByteArray("[1e400, 01]");
        QTest::newRow("bare word") << QByteArray("tru");
        QTest::newRow("NaN literal") << QByteArray("NaN");
        QTest::newRow("single quotes") << QByteArray("['a']");
        QTest::newRow("invalid UTF-8") << QByteArray("[\"\xff\xfe\"]");
        QTest::newRow("invalid UTF-8 beside a big number") << QByteArray("[1e400, \"\xc3\"]");
        // Invalid bytes in a text are refused and not repaired, other than in a value built from a
        // literal, which invalidUtf8LiteralIsRepaired covers.
        QTest::newRow("overlong UTF-8") << QByteArray("\"\xc0\xaf\"");
        QTest::newRow("raw control character") << QByteArray("[\"a\nb\"]");
        QTest::newRow("bad escape") << QByteArray("[\"\\x\"]");
        QTest::newRow("deep nesting") << QByteArray(100000, '[');
        // This is well-formed JSON and is refused for its depth alone. moderateNestingParses reads
        // 1000 levels, so the limit lies somewhere between 1000 and 5000.
        QTest::newRow("deep nesting, closed") << QByteArray(5000, '[') + QByteArray(5000, ']');
        // One more closing bracket than opening ones in the run, because the outer array with the
        // number has to be closed too.
        QTest::newRow("deep nesting beside a big number")
            << QByteArray("[1e400," + QByteArray(5000, '[') + QByteArray(5001, ']'));
    }
    void badInputGivesNothing()
    {
        QFETCH(QByteArray, json);
        QVERIFY(!JSONValue::parse(json));
    }

    // A string is read as written: a surrogate escape without its other half (a string cut through
    // an emoji) reads as the replacement character, and a leading byte-order mark stays.
    void stringsReadAsWritten_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected"); // the last element's text
        const QString bom(QChar(0xFEFF));
        QTest::newRow("lone high surrogate") << QByteArray(R"(["\ud800"])") << u"\uFFFD"_s;
        QTest::newRow("lone low surrogate beside a big number")
            << QByteArray(R"([1e400, "\udc00"])") << u"\uFFFD"_s;
        QTest::newRow("cut emoji at the end") << QByteArray(R"(["ok \ud83d"])") << u"ok \uFFFD"_s;
        // Just the half without its partner is replaced; the A after it is kept.
        QTest::newRow("high surrogate before a letter") << QByteArray(R"(["\ud800\u0041"])") << u"\uFFFDA"_s;
        // The first half stands alone, and the second begins a real pair. Joining the first two,
        // or dropping the pair with them, would lose the emoji.
        QTest::newRow("high surrogate before a pair")
            << QByteArray(R"(["\ud800\ud83d\ude00"])") << u"\uFFFD😀"_s;
        // The right halves in the wrong order do not make a pair, so each is replaced on its own.
        QTest::newRow("low before high") << QByteArray(R"(["\udc00\ud800"])") << u"\uFFFD\uFFFD"_s;
        QTest::newRow("escaped mark") << QByteArray(R"(["\uFEFF"])") << bom;
        QTest::newRow("raw mark") << QByteArray("[\"\xef\xbb\xbf\"]") << bom;
        QTest::newRow("two marks before text")
            << QByteArray(R"(["\uFEFF\uFEFFa\u00e9"])") << bom + bom + u"aé"_s;
    }
    void stringsReadAsWritten()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        const std::optional<JSONValue> value = JSONValue::parse(json);
        QVERIFY(value);
        const JSONValue last = value->at(value->count() - 1);
        QCOMPARE(last.string(), std::optional(expected));
        // Writing the text and reading it again must settle on the same value, with no further
        // change on the second pass.
        QCOMPARE(JSONValue::parse(*last.serialize()), std::optional(last));
        // Each expected text has a mark or a replacement character in it, so taking them out must
        // give another value. Equality may not pass over them as invisible.
        QVERIFY(
            last != JSONValue(QString(expected).remove(QChar(0xFEFF)).remove(QChar::ReplacementCharacter)));
    }

    // A key that begins with a byte-order mark is another key than the one without it.
    void keysKeepALeadingMark()
    {
        const QString marked = QChar(0xFEFF) + u"k"_s;
        const JSONValue one = parsed("{\"\\uFEFFk\": 1}");
        QCOMPARE(one.keys(), QStringList { marked });
        QVERIFY(one["k"].isNull());
        QCOMPARE(one[marked].intValue(), std::optional<qint64>(1));
        QVERIFY(one != parsed(R"({"k": 1})"));
        // Both keys in one object: were the mark dropped, the second would count as a repeat and
        // overwrite the first.
        const JSONValue two = parsed("{\"k\": 1, \"\\uFEFFk\": 2}");
        QCOMPARE(two.keys(), (QStringList { u"k"_s, marked }));
        QCOMPARE(two.members().at(1).first, marked);
        QCOMPARE(two["k"].intValue(), std::optional<qint64>(1));
        // typeAt() has to accept the lone half of a pair too, as parse() does.
        QCOMPARE(JSONValue::typeAt(R"({"s": {"p": "\ud800"}})", { "s", "p" }),
            std::optional(JSONValue::Type::String));
    }

    void everyTruncationOfAReplyIsRefused()
    {
        // Holds an escape, an exponent, a number beyond 64 bits, literals and empty containers, so
        // that the cuts fall inside many kinds of token.
        const QByteArray reply = R"({"runs": [{"id": "r-1", "status": "passed", "duration": 1.5e3,)"
                                 R"( "big": 123456789012345678901234567890, "tags": ["a\/b", "\u00e9"],)"
                                 R"( "ok": true, "none": null, "nested": {"x": [[], {}]}}], "total": -1})";
        QVERIFY(JSONValue::parse(reply));
        // Starts at length 0 and stops one byte short of the whole. The outer object closes with
        // the last byte, so no shorter piece is complete.
        for (qsizetype n = 0; n < reply.size(); ++n)
            QVERIFY2(!JSONValue::parse(reply.first(n)), reply.first(n).constData());
    }

    // A reply is often a view into a larger buffer: the bytes after its end are not part of it,
    // whether they sit mid-page or the view ends close to a page boundary.
    void bytesAfterTheInputAreNotRead_data()
    {
        // The buffer is longer than the size that is parsed; what follows the cut is chosen to
        // make a tempting continuation.
        QTest::addColumn<QByteArray>("buffer");
        QTest::addColumn<int>("size");
        QTest::addColumn<QByteArray>("expected"); // compact form, empty when refused
        QTest::newRow("number") << QByteArray("123456") << 3 << QByteArray("123");
        QTest::newRow("negative fraction") << QByteArray("-1.5e3") << 4 << QByteArray("-1.5");
        QTest::newRow("array") << QByteArray("[1,2],3]") << 5 << QByteArray("[1,2]");
        QTest::newRow("object") << QByteArray(R"({"a":"b"},"c":1})") << 9 << QByteArray(R"({"a":"b"})");
        // The byte just past the view would complete the word, and the text must be refused all
        // the same.
        QTest::newRow("truncated literal") << QByteArray("true") << 3 << QByteArray();
        QTest::newRow("truncated string") << QByteArray(R"("abc")") << 4 << QByteArray();
        QTest::newRow("truncated array") << QByteArray("[1,2]") << 4 << QByteArray();
    }
    void bytesAfterTheInputAreNotRead()
    {
        QFETCH(QByteArray, buffer);
        QFETCH(int, size);
        QFETCH(QByteArray, expected);
        constexpr size_t Page = 4096;
        // Memory from aligned_alloc has to go back through free, hence the deleter. Two pages are
        // taken so that bytes after the end of the first one still belong to the test.
        std::unique_ptr<char, decltype(&std::free)> pages(
            static_cast<char *>(std::aligned_alloc(Page, 2 * Page)), &std::free);
        // Filled with a digit: a number read past its end would grow by some nines and no longer
        // match, where zero bytes would end it quietly.
        std::memset(pages.get(), '9', 2 * Page);
        // The view ends mid-page, then a few bytes before the page's end, then right at it.
        for (const size_t end : { Page / 2, Page - 3, Page }) {
            // Places the view so that its last byte lies just before end, whatever its size.
            char *start = pages.get() + end - size_t(size);
            // Copies the whole buffer and not just size bytes, so the tempting rest really follows
            // the view.
            std::memcpy(start, buffer.constData(), size_t(buffer.size()));
            const std::optional<JSONValue> value = JSONValue::parse(QByteArrayView(start, size));
            QCOMPARE(value ? *value->serialize() : QByteArray(), expected);
            // Clears what this pass wrote, so the next position again has nothing but nines around
            // it.
            std::memset(pages.get(), '9', 2 * Page);
        }
    }

    void moderateNestingParses()
    {
        const QByteArray json = QByteArray(1000, '[') + "7" + QByteArray(1000, ']');
        std::optional<JSONValue> value = JSONValue::parse(json);
        QVERIFY(value);
        // Goes down one level per step and ends at the 7, which shows that all the levels are
        // there.
        JSONValue inner = *value;
        for (int i = 0; i < 1000; ++i)
            inner = inner.at(0);
        QCOMPARE(inner.intValue(), std::optional<qint64>(7));
        QCOMPARE(value->serialize(), std::optional<QByteArray>(json));
    }

    void compactWriting_data()
    {
        QTest::addColumn<JSONValue>("value");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("null") << JSONValue() << QByteArray("null");
        // Negative zero is written as 0; it reads back equal, since the two zeros are equal.
        QTest::newRow("scalars") << JSONValue::array({ true, false, JSONValue(), 3, JSONValue::number(-0.0) })
                                 << QByteArray("[true,false,null,3,0]");
        // The last number is given as a qint64 and still comes out as ...992: numbers are held as
        // doubles, so an integer above 2^53 may be rounded as soon as the value is made.
        QTest::newRow("numbers") << JSONValue::array({ JSONValue::number(2.5), JSONValue::number(1e-7),
            JSONValue::number(1e20), JSONValue(qint64(9007199254740993)) })
                                 << QByteArray("[2.5,1e-07,1e+20,9007199254740992]");
        QTest::newRow("escapes") << JSONValue(QString::fromUtf8("q\"b\\s/\b\f\n\r\t\x01\x1f\x7f é😀"))
                                 << QByteArray("\"q\\\"b\\\\s/\\b\\f\\n\\r\\t\\u0001\\u001f\x7f é😀\"");
        QTest::newRow("nested") << parsed(R"({"a": [1, {"b": null}], "c": {}})")
                                << QByteArray(R"({"a":[1,{"b":null}],"c":{}})");
        // A QString can hold half a pair, UTF-8 cannot, so it is replaced rather than written as
        // invalid bytes.
        QTest::newRow("lone surrogate becomes the replacement character")
            << JSONValue(QString(QChar(0xD800))) << QByteArray("\"\xef\xbf\xbd\"");
    }
    void compactWriting()
    {
        QFETCH(JSONValue, value);
        QFETCH(QByteArray, expected);
        QCOMPARE(value.serialize(), std::optional<QByteArray>(expected));
        // The row's value has to be what its text means: escapes and rounding may not lose
        // anything that equality sees.
        QCOMPARE(JSONValue::parse(expected), std::optional<JSONValue>(value));
    }

    void prettyWritingWithSortedKeys()
    {
        // Keys sort by character code and not as in a dictionary: "B" comes before "a", and "é"
        // after "b". The object inside the list is sorted as well, and empty containers stay on
        // one line even in the pretty form.
        const JSONValue value = parsed(R"({"b": [1, {"z": 1, "y": []}], "a": "x", "é": 1, "B": {}})");
        const QByteArray expected = "{\n"
                                    "  \"B\": {},\n"
                                    "  \"a\": \"x\",\n"
                                    "  \"b\": [\n"
                                    "    1,\n"
                                    "    {\n"
                                    "      \"y\": [],\n"
                                    "      \"z\": 1\n"
                                    "    }\n"
                                    "  ],\n"
                                    "  \"é\": 1\n"
                                    "}";
        QCOMPARE(
            value.serialize(JSONValue::Format::Pretty, JSONValue::KeyOrder::Sorted), std::optional(expected));
        QCOMPARE(value.serialize(JSONValue::Format::Compact, JSONValue::KeyOrder::Sorted),
            std::optional(QByteArray(R"({"B":{},"a":"x","b":[1,{"y":[],"z":1}],"é":1})")));
    }

    void documentStyleSpacesKeysAndEscapesSlashes()
    {
        // Differs from the plain style in two ways: a slash is escaped, in keys as in texts, and
        // in the pretty form a space stands before the colon. The compact form below has the
        // escape but no spaces.
        const JSONValue value = parsed(R"({"b": ["a/b", {}], "a/": 1, "c": []})");
        const QByteArray pretty = "{\n"
                                  "  \"a\\/\" : 1,\n"
                                  "  \"b\" : [\n"
                                  "    \"a\\/b\",\n"
                                  "    {}\n"
                                  "  ],\n"
                                  "  \"c\" : []\n"
                                  "}";
        QCOMPARE(value.serialize(
                     JSONValue::Format::Pretty, JSONValue::KeyOrder::Sorted, JSONValue::Style::Document),
            std::optional(pretty));
        QCOMPARE(value.serialize(
                     JSONValue::Format::Compact, JSONValue::KeyOrder::Sorted, JSONValue::Style::Document),
            std::optional(QByteArray(R"({"a\/":1,"b":["a\/b",{}],"c":[]})")));
        // An escaped slash reads as a slash, so the style changes the text and not the value.
        QCOMPARE(JSONValue::parse(pretty), std::optional(value));
    }

    // A snapshot that shares the document's node is equal at once, even where element-wise
    // comparison would say no (NaN).
    void copiesSharingANodeAreEqual()
    {
        const JSONValue nan = JSONValue::array({ JSONValue::number(std::nan("")) });
        const JSONValue snapshot = nan;
        QVERIFY(snapshot == nan);
        // Two lookups of one element lead to one node, so they are equal although the number is
        // NaN.
        QVERIFY(nan.at(0) == nan.at(0));
        // A second array built in the same way has its own node, so here the elements are
        // compared, and NaN makes them unequal.
        QVERIFY(JSONValue::array({ JSONValue::number(std::nan("")) }) != nan);
    }

    void notFiniteNumberCannotBeWritten_data()
    {
        QTest::addColumn<JSONValue>("value");
        // Infinity and NaN have no form in JSON, so one of them at whatever depth makes
        // serialize() give nothing for the entire value, rather than null in its place or half a
        // text.
        const JSONValue inf = JSONValue::number(std::numeric_limits<double>::infinity());
        QTest::newRow("top level") << inf;
        QTest::newRow("nan in an array") << JSONValue::array({ 1, JSONValue::number(std::nan("")) });
        QTest::newRow("deep in an object")
            << JSONValue::object({ { "a", JSONValue::object({ { "b", inf } }) } });
        // Such a number can come from outside: the text parses, and it is the way back that fails.
        QTest::newRow("parsed out-of-range number") << parsed("[1e999]");
    }
    void notFiniteNumberCannotBeWritten()
    {
        QFETCH(JSONValue, value);
        QVERIFY(!value.serialize());
        QVERIFY(!value.serialize(JSONValue::Format::Pretty, JSONValue::KeyOrder::Sorted));
    }

    // Kept as text, or as it is where JSON text cannot carry it: the value reads back equal.
    void keptTextReadsBackTheValue_data() { notFiniteNumberCannotBeWritten_data(); }
    void keptTextReadsBackTheValue()
    {
        // The rows are the values that cannot be written. Each runs beside the ordinary ones in
        // the list, so one loop covers both ways of keeping a value.
        QFETCH(JSONValue, value);
        const QList<JSONValue> values { value, JSONValue(), JSONValue("x"), JSONValue::array({}),
            parsed(R"({"b":[1,{"c":"\u00e9\n"}],"a":-0.5,"b":true})"),
            // Written in 22 bytes, kept in place, and in 23, kept in a block of its own.
            parsed(R"({"a":"12345678901234"})"), parsed(R"({"a":"123456789012345"})"), JSONValue(0) };
        for (const JSONValue &original : values) {
            const JSONText text(original);
            // With NaN inside, this holds because a value kept as it is still shares its node; a
            // rebuilt copy would be unequal.
            QVERIFY(text.value() == original);
            // An empty array, a zero and an empty result must not be taken for null, which a test
            // for emptiness would do.
            QCOMPARE(text.isNull(), original.isNull());
            QVERIFY(text == JSONText(original));
        }
        QVERIFY(JSONText(parsed("[1]")) != JSONText(parsed("[2]")));
        // The two texts have the same length, 22 bytes, and differ in the last digit, so the
        // comparison has to reach the end of the text kept in place.
        QVERIFY(
            JSONText(parsed(R"({"a":"12345678901234"})")) != JSONText(parsed(R"({"a":"12345678901235"})")));
    }

    void writingThenParsingGivesAnEqualValue()
    {
        // Takes in the smallest and largest finite doubles, an empty text, a null, and control
        // characters with and without a short escape.
        const JSONValue value = JSONValue::object({
            { "id", "run-1" },
            { "count", 12 },
            { "ratio", JSONValue::number(0.1) },
            { "tiny", JSONValue::number(5e-324) },
            { "huge", JSONValue::number(1.7976931348623157e308) },
            { "tags", JSONValue::strings({ "a", "ü", "" }) },
            { "nested", JSONValue::object({ { "flag", false }, { "none", nullptr }, { "ctl", "\x02\t" } }) },
        });
        for (auto format : { JSONValue::Format::Compact, JSONValue::Format::Pretty }) {
            const std::optional<QByteArray> text = value.serialize(format);
            QVERIFY(text);
            const std::optional<JSONValue> back = JSONValue::parse(*text);
            QVERIFY(back);
            QVERIFY(*back == value);
            // The two values come from different documents and must still hash alike, as equal
            // values have to in a set.
            QCOMPARE(qHash(*back), qHash(value));
            // Writing again gives the same bytes, so a stored text does not change by being read
            // and saved.
            QCOMPARE(back->serialize(format), text);
        }
    }

    void equality_data()
    {
        QTest::addColumn<JSONValue>("a");
        QTest::addColumn<JSONValue>("b");
        QTest::addColumn<bool>("equal");
        // The members are in another order at both levels. The hash must not depend on that order
        // either, since the slot compares hashes for equal rows.
        QTest::newRow("member order is irrelevant")
            << parsed(R"({"a": 1, "b": [1, 2], "c": {"x": null, "y": "z"}})")
            << parsed(R"({"c": {"y": "z", "x": null}, "b": [1, 2], "a": 1})") << true;
        QTest::newRow("element order matters") << parsed("[1, 2]") << parsed("[2, 1]") << false;
        QTest::newRow("zero and negative zero") << JSONValue::number(0.0) << JSONValue::number(-0.0) << true;
        QTest::newRow("integer and double") << JSONValue(3) << JSONValue::number(3.0) << true;
        QTest::newRow("nan is not itself")
            << JSONValue::number(std::nan("")) << JSONValue::number(std::nan("")) << false;
        // Texts are equal when they are canonically equivalent in Unicode, here é as one character
        // and as e with a combining accent. Comparing bytes would tell them apart.
        QTest::newRow("composed and decomposed text")
            << JSONValue(u"\u00e9"_s) << JSONValue(u"e\u0301"_s) << true;
        // The Kelvin sign is canonically the letter K, so even a text of one non-ASCII character
        // can equal a plain ASCII one.
        QTest::newRow("kelvin sign and K") << JSONValue(u"\u212a"_s) << JSONValue("K") << true;
        QTest::newRow("canonically equivalent keys") << JSONValue::object({ { u"\u00e9"_s, 1 } })
                                                     << JSONValue::object({ { u"e\u0301"_s, 1 } }) << true;
        QTest::newRow("different texts") << JSONValue("a") << JSONValue("b") << false;
        QTest::newRow("text and number") << JSONValue("1") << JSONValue(1) << false;
        // Equality goes by type first, although boolValue() and doubleValue() would read these two
        // alike.
        QTest::newRow("true and one") << JSONValue(true) << JSONValue(1) << false;
        QTest::newRow("null and false") << JSONValue() << JSONValue(false) << false;
        QTest::newRow("extra member") << parsed(R"({"a": 1})") << parsed(R"({"a": 1, "b": 2})") << false;
        QTest::newRow("different member value")
            << parsed(R"({"a": 1, "b": 2})") << parsed(R"({"a": 1, "b": 3})") << false;
        // Both objects have the same keys and the same set of values, so a check that did not pair
        // key and value would pass them.
        QTest::newRow("same keys, swapped values")
            << parsed(R"({"a": 1, "b": 2})") << parsed(R"({"a": 2, "b": 1})") << false;
        QTest::newRow("sub-value and literal")
            << parsed(R"({"x": {"k": [true]}})")["x"]
            << JSONValue::object({ { "k", JSONValue::array({ true }) } }) << true;
    }
    void equality()
    {
        QFETCH(JSONValue, a);
        QFETCH(JSONValue, b);
        QFETCH(bool, equal);
        QCOMPARE(a == b, equal);
        // Asked both ways round, as a comparison that starts from one side could miss a member
        // that only the other has.
        QCOMPARE(b == a, equal);
        QCOMPARE(a != b, !equal);
        // Unequal rows are left out here: two different values are allowed to share a hash.
        if (equal) {
            QCOMPARE(qHash(a), qHash(b));
            QCOMPARE(qHash(a, 42), qHash(b, 42));
            QCOMPARE(std::hash<JSONValue>()(a), std::hash<JSONValue>()(b));
        }
    }

    void commonEnds_data()
    {
        QTest::addColumn<JSONValue>("a");
        QTest::addColumn<JSONValue>("b");
        QTest::addColumn<qsizetype>("head");
        QTest::addColumn<qsizetype>("tail");
        const JSONValue step = parsed(R"({"t": "a", "in": [1]})");
        const JSONValue other = parsed(R"({"t": "b"})");
        // From the front 1 matches and 2 meets 9; from the back 3 and 2 match. Between the two
        // runs lies the inserted 9.
        QTest::newRow("one inserted")
            << parsed("[1, 2, 3]") << parsed("[1, 9, 2, 3]") << qsizetype(1) << qsizetype(2);
        QTest::newRow("one removed") << parsed("[1, 2, 3]") << parsed("[1, 3]") << qsizetype(1)
                                     << qsizetype(1);
        // When all is equal the head takes everything and nothing is left for the tail, so the two
        // never count an element twice.
        QTest::newRow("the same") << parsed("[1, 2]") << parsed("[1, 2]") << qsizetype(2) << qsizetype(0);
        // The shorter array has one element. It matches at both ends but is given to the head, as
        // head and tail together cannot exceed the shorter length.
        QTest::newRow("runs never overlap")
            << parsed("[1, 1]") << parsed("[1]") << qsizetype(1) << qsizetype(0);
        QTest::newRow("nothing shared") << parsed("[1]") << parsed("[2]") << qsizetype(0) << qsizetype(0);
        // The first and last elements are equal by content, with their members in another order
        // and from another document; 2 against 3 ends both runs.
        QTest::newRow("equal values of other documents")
            << JSONValue::array({ step, 2, other }) << parsed(R"([{"in": [1], "t": "a"}, 3, {"t": "b"}])")
            << qsizetype(1) << qsizetype(1);
        // The arrays hold their elements as shared parts, and the removed middle one is found in
        // the same way as with copies.
        QTest::newRow("shared parts") << sharingArray({ step, other, step }) << sharingArray({ step, step })
                                      << qsizetype(1) << qsizetype(1);
        QTest::newRow("element order matters")
            << parsed("[1, 2]") << parsed("[2, 1]") << qsizetype(0) << qsizetype(0);
        // The two are equal, and still nothing is counted, for ends are a matter of arrays.
        QTest::newRow("not arrays") << parsed(R"({"a": 1})") << parsed(R"({"a": 1})") << qsizetype(0)
                                    << qsizetype(0);
        QTest::newRow("null and an array") << JSONValue() << parsed("[]") << qsizetype(0) << qsizetype(0);
    }
    void commonEnds()
    {
        QFETCH(JSONValue, a);
        QFETCH(JSONValue, b);
        QFETCH(qsizetype, head);
        QFETCH(qsizetype, tail);
        QCOMPARE(JSONValue::commonEnds(a, b), std::pair(head, tail));
        // Swapping the two sides may not change the counts.
        QCOMPARE(JSONValue::commonEnds(b, a), std::pair(head, tail));
    }

    void valuesServeAsSetKeys()
    {
        QSet<JSONValue> set;
        set.insert(parsed(R"({"a": 1, "b": 2})"));
        set.insert(parsed(R"({"b": 2, "a": 1})"));
        set.insert(JSONValue::number(-0.0));
        set.insert(JSONValue(0));
        set.insert(JSONValue(false));
        set.insert(JSONValue());
        // Six inserts leave four: the two objects differ just in the order of members, and -0.0
        // equals 0. False and null remain values of their own.
        QCOMPARE(set.size(), 4);
        QVERIFY(set.contains(JSONValue::object({ { "b", 2 }, { "a", 1 } })));
    }

    void subValueOutlivesItsDocument()
    {
        JSONValue run;
        {
            const JSONValue doc = parsed(R"({"runs": [{"id": "r1", "steps": ["a", "b"]}]})");
            // Keeps a part of the document beyond this scope, where doc itself goes away. The part
            // has to hold on to the memory it points into.
            run = doc["runs"].at(0);
        }
        QCOMPARE(run["id"].string(), std::optional<QString>("r1"));
        QCOMPARE(run["steps"].stringArray(), QStringList({ "a", "b" }));
        const JSONValue copy = run;
        QVERIFY(copy == run);
    }

    void buildingFromSubValuesCopiesThem()
    {
        const JSONValue doc = parsed(R"({"a": {"x": [1, "two"]}, "b": "é"})");
        // "zz" is not in doc, so a null goes in. The member is still there afterwards, which is
        // why three are counted.
        const JSONValue built
            = JSONValue::object({ { "first", doc["a"] }, { "second", doc["b"] }, { "none", doc["zz"] } });
        QCOMPARE(built.serialize(JSONValue::Format::Compact, JSONValue::KeyOrder::Sorted),
            std::optional<QByteArray>(R"({"first":{"x":[1,"two"]},"none":null,"second":"é"})"));
        QCOMPARE(built.members().size(), 3);
        // Asking an object for its elements gives an empty list, not the values of its members.
        QCOMPARE(built.elements().size(), 0);
        QCOMPARE(doc["a"]["x"].elements(), QList<JSONValue>({ 1, "two" }));
    }

    // An edited document shares what it left alone: across a long chain of edits (longer than the
    // chain a document may keep alive) it reads, writes, hashes and compares as the same edits
    // made by copying, and outlives every document it came from.
    void sharingEditsActAsCopies()
    {
        // Both start from the same value and go through the same forty edits, one by sharing parts
        // and one by copying. The copied one is the measure for the other.
        JSONValue shared;
        JSONValue copied;
        {
            const JSONValue start = parsed(
                R"({"name": "é", "steps": [{"t": "a", "in": [{"t": "x"}]}, {"t": "b", "n": [1, 2.5]}, []]})");
            shared = start;
            copied = start;
            for (int i = 0; i < 40; ++i) {
                // Takes the builders as arguments, so one piece of code makes both edits and the
                // two cannot drift apart.
                const auto edit = [i](const JSONValue &doc, auto makeArray, auto makeObject) {
                    QList<JSONValue> steps = doc["steps"].elements();
                    const qsizetype at = i % steps.size();
                    // The empty array among the steps has no members. The move at i = 0 puts it in
                    // second place, so at i = 1 it is edited and becomes an object with the single
                    // key k1.
                    QList<JSONValue::Member> step = steps.at(at).members();
                    step.append({ u"k%1"_s.arg(i), makeArray(QList<JSONValue> { i, doc["name"] }) });
                    steps[at] = makeObject(step);
                    // Moving the first step to the end now and then changes the places, so parts
                    // of different age come to stand side by side.
                    if (i % 3 == 0)
                        steps.move(0, steps.size() - 1);
                    QList<JSONValue::Member> members = doc.members();
                    // Replaces the value in place, which leaves the order of members as it was;
                    // the unsorted texts compared below rely on that.
                    for (JSONValue::Member &m : members) {
                        if (m.first == u"steps")
                            m.second = makeArray(steps);
                    }
                    return makeObject(members);
                };
                shared = edit(shared, &sharingArray, &sharingObject);
                copied = edit(
                    copied, [](QList<JSONValue> e) { return JSONValue::array(std::move(e)); },
                    [](QList<JSONValue::Member> m) { return JSONValue::object(std::move(m)); });
            }
        }
        // By now start and the forty documents in between are gone, apart from what shared still
        // holds.
        QVERIFY(shared == copied);
        QVERIFY(copied == shared);
        QCOMPARE(qHash(shared), qHash(copied));
        QCOMPARE(shared.serialize(), copied.serialize());
        QCOMPARE(shared.serialize(JSONValue::Format::Pretty, JSONValue::KeyOrder::Sorted),
            copied.serialize(JSONValue::Format::Pretty, JSONValue::KeyOrder::Sorted));
        QCOMPARE(shared["steps"].count(), 3);
        QCOMPARE(shared["steps"].elements(), copied["steps"].elements());
        QCOMPARE(shared["steps"].at(1).keys(), copied["steps"].at(1).keys());
        QCOMPARE(
            shared["steps"].at(0)["in"].at(0)["t"].string(), copied["steps"].at(0)["in"].at(0)["t"].string());
        QCOMPARE(removingMembers(shared, { u"t"_s }), removingMembers(copied, { u"t"_s }));
        // Building from the members makes a plain copy out of a shared value, which must again
        // read the same.
        const JSONValue copy = JSONValue::object(shared.members());
        QVERIFY(copy == copied);
        QCOMPARE(copy.serialize(), copied.serialize());
        QVERIFY(shared != JSONValue::object({ { "name", "é" } }));

        // Each level wraps the last: past the chain a document keeps, levels are copied.
        JSONValue nestedShared = parsed(R"([{"a": [1]}])");
        // Here the document grows deeper with each step, while the edits above kept its depth.
        JSONValue nestedCopied = nestedShared;
        for (int i = 0; i < 40; ++i) {
            nestedShared = sharingArray({ nestedShared, i });
            nestedCopied = JSONValue::array({ nestedCopied, i });
        }
        QVERIFY(nestedShared == nestedCopied);
        QCOMPARE(nestedShared.serialize(), nestedCopied.serialize());
        QCOMPARE(qHash(nestedShared), qHash(nestedCopied));
    }

    // A shared part is the part itself: it compares equal at once, as a copy of a value does.
    void sharedPartIsTheSameValue()
    {
        // NaN serves as a probe: an array with it is equal to itself only when both sides are the
        // same node, so equality shows whether a part was shared or copied.
        const JSONValue nan = JSONValue::array({ JSONValue::number(std::nan("")) });
        const JSONValue list = sharingArray({ nan, 1, JSONValue::array(QList<JSONValue>()) });
        QVERIFY(list.at(0) == nan);
        // The plain builder copies its parts, so the node is a new one and the NaN inside makes
        // the two unequal.
        QVERIFY(JSONValue::array({ nan }).at(0) != nan);
        const JSONValue holder = sharingObject({ { "list", list }, { "text", "x" } });
        // Sharing goes through two levels: the part is still the original node when its holder is
        // shared in turn.
        QVERIFY(holder["list"].at(0) == nan);
        QCOMPARE(holder["list"].at(2).count(), 0);
        // The writer has to go into shared parts as well, and the NaN two levels down leaves it
        // with nothing to write.
        QCOMPARE(holder.serialize(JSONValue::Format::Compact, JSONValue::KeyOrder::Sorted), std::nullopt);
    }

    void keyLookupTakesAnyKeyForm()
    {
        const JSONValue value = parsed(R"({"naïve": 1, "plain": 2})");
        QCOMPARE(value["naïve"].intValue(), std::optional<qint64>(1));
        // Asked for with i and a combining diaeresis, and found under the single character: keys
        // match by canonical equivalence, as texts do.
        QCOMPARE(value[u"nai\u0308ve"_s].intValue(), std::optional<qint64>(1));
        QCOMPARE(value[QStringView(u"plain")].intValue(), std::optional<qint64>(2));
        QCOMPARE(value.member("plain").intValue(), std::optional<qint64>(2));
        QVERIFY(value.contains(u"naïve"));
    }

    void invalidUtf8LiteralIsRepaired()
    {
        // Text from the program itself is repaired, with the replacement character for the bad
        // byte. The parser refuses such a byte instead.
        const JSONValue value("a\xff");
        QCOMPARE(value.string(), std::optional<QString>(u"a\ufffd"_s));
        QCOMPARE(value.serialize(), std::optional<QByteArray>("\"a\xef\xbf\xbd\""));
        // A null pointer gives the null value and not an empty text. The cast picks the
        // constructor that takes a C string.
        QVERIFY(JSONValue(static_cast<const char *>(nullptr)).isNull());
    }

    void saturatingInt64_data()
    {
        QTest::addColumn<double>("input");
        QTest::addColumn<qint64>("expected");
        const qint64 max = std::numeric_limits<qint64>::max();
        const qint64 min = std::numeric_limits<qint64>::min();
        // NaN has no nearest integer and gives 0, whereas intValue() gives no value for it.
        QTest::newRow("nan") << std::nan("") << qint64(0);
        QTest::newRow("1e19") << 1e19 << max;
        QTest::newRow("-1e19") << -1e19 << min;
        // 9.2e18 would still fit a qint64, whose largest value is about 9.223e18, but it already
        // gives the maximum: the clamp begins at or before this number, on the negative side as
        // well.
        QTest::newRow("9.2e18") << 9.2e18 << max;
        QTest::newRow("-9.2e18") << -9.2e18 << min;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << max;
        // Within the range the number is cut toward zero, as in intValue(): 2.9 gives 2 and -2.9
        // gives -2.
        QTest::newRow("2.9") << 2.9 << qint64(2);
        QTest::newRow("-2.9") << -2.9 << qint64(-2);
    }
    void saturatingInt64()
    {
        QFETCH(double, input);
        QFETCH(qint64, expected);
        QCOMPARE(Pelorin::saturatingInt64(input), expected);
    }
};

PELORIN_TEST(tst_JSONValue)
#include "tst_JSONValue.moc"
