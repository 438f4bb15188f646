/*
 * Checks that JSON turns into typed values through CloudDecoder and back through CloudEncoder,
 * using two local records whose decode and encode functions name the same keys. The failure table
 * sends replies through Sample and compares the error's kind, path and key, so the order in which
 * Sample::decode reads its keys decides which of several faults is reported. Dates, unparsable
 * bodies and enumeration texts have tests of their own. The last test closes the loop by writing a
 * filled Sample to text and decoding it to an equal value.
 */
#include "JsonFixture.h"
#include "PelorinKit/CloudDecoder.h"
#include "PelorinKit/CloudEncoder.h"
#include "TestRegistry.h"

#include <QTest>
#include <QTimeZone>

using namespace Pelorin;

namespace {

// The wire texts are not derived from these names. They come from the WireEnum specialisation
// below, which has to stand outside this anonymous namespace because that namespace does not
// enclose Pelorin.
enum class Shade { Light, Dark };

struct Item
{
    QString id;
    std::optional<double> weight;

    // A failed read is not tested for here. It reaches the caller through the result of
    // CloudDecoder::decode, as a path such as items.2 when the element was the third in Sample's
    // list.
    static Item decode(CloudDecoder &d)
    {
        Item item;
        item.id = d.required<QString>(QStringLiteral("id"));
        item.weight = d.optional<double>(QStringLiteral("weight"));
        return item;
    }
    JSONValue encode() const
    {
        return CloudEncoder()
            .field(QStringLiteral("id"), id)
            .field(QStringLiteral("weight"), weight)
            .object();
    }
    friend bool operator==(const Item &, const Item &) = default;
};

struct Sample
{
    QString id;
    std::optional<QString> name;
    // Read as a whole number, not as a double: 3.5 and 1e19 are refused, while 3e2 passes because
    // its value has no fraction.
    qint64 count = 0;
    std::optional<bool> flag;
    QList<Item> items;
    std::optional<QDateTime> at;
    std::optional<Shade> shade;
    std::optional<QMap<QString, Item>> byKey;

    // The id is read first, and the row "first failure is kept" depends on that: its reply also
    // has a wrong name and a wrong count, yet the missing id is what gets reported.
    static Sample decode(CloudDecoder &d)
    {
        Sample sample;
        sample.id = d.required<QString>(QStringLiteral("id"));
        sample.name = d.optional<QString>(QStringLiteral("name"));
        sample.count = d.required<qint64>(QStringLiteral("count"));
        sample.flag = d.optional<bool>(QStringLiteral("flag"));
        sample.items = d.requiredArray<Item>(QStringLiteral("items"));
        sample.at = d.optional<QDateTime>(QStringLiteral("at"));
        sample.shade = d.optional<Shade>(QStringLiteral("shade"));
        sample.byKey = d.optional<QMap<QString, Item>>(QStringLiteral("byKey"));
        return sample;
    }
    // The encoder test compares the resulting keys as an ordered list, so moving one of these
    // calls can break it.
    JSONValue encode() const
    {
        return CloudEncoder()
            .field(QStringLiteral("id"), id)
            .field(QStringLiteral("name"), name)
            .field(QStringLiteral("count"), count)
            .field(QStringLiteral("flag"), flag)
            .field(QStringLiteral("items"), items)
            .field(QStringLiteral("at"), at)
            .field(QStringLiteral("shade"), shade)
            .field(QStringLiteral("byKey"), byKey)
            .object();
    }
    // Dates compare as instants and absent optionals differ from present empty ones, which is what
    // the round trip at the end relies on.
    friend bool operator==(const Sample &, const Sample &) = default;
};

QDateTime utcTime(int year, int month, int day, int hour, int minute, int second, int ms = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), QTimeZone::utc());
}

} // namespace

// The order of the pairs is the order allCases returns. Texts match letter for letter, so "Dark"
// in a reply is refused although "dark" is known.
template<> struct Pelorin::WireEnum<Shade>
{
    static constexpr std::array cases { std::pair { Shade::Light, "light" },
        std::pair { Shade::Dark, "dark" } };
};

// Lets Kind be a column of a data table, whose cells are stored by meta type. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(DecodingError::Kind)

class tst_CloudDecoder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A missing key is reported as the path of its container plus the key, while a value that is
    // present but wrong has its own name at the end of the path and leaves the key empty. In the
    // third element, {} gives items.2 with key id, and {"id":false} gives items.2.id with no key.
    void failuresCarryTheirKindAndKeyPath_data()
    {
        QTest::addColumn<QByteArray>("json");
        // Unknown means the decode succeeds.
        QTest::addColumn<DecodingError::Kind>("kind");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("key");
        using K = DecodingError::Kind;
        const auto ok = K::Unknown;

        QTest::newRow("every key present")
            << QByteArray(R"({"id":"a","name":"n","count":3,"flag":true,"items":[{"id":"x"}]})") << ok << ""
            << "";
        QTest::newRow("unknown keys are ignored")
            << QByteArray(R"({"id":"a","count":3,"items":[],"extra":{"deep":[1]}})") << ok << ""
            << "";
        QTest::newRow("optional missing or null")
            << QByteArray(R"({"id":"a","name":null,"count":3,"items":[],"flag":null})") << ok << ""
            << "";
        QTest::newRow("required key missing")
            << QByteArray(R"({"count":3,"items":[]})") << K::KeyNotFound << ""
            << "id";
        // Null counts as present without a value, so the kind differs from a missing key and the
        // path already includes id.
        QTest::newRow("required key null")
            << QByteArray(R"({"id":null,"count":3,"items":[]})") << K::ValueNotFound << "id"
            << "";
        QTest::newRow("required text is a number")
            << QByteArray(R"({"id":7,"count":3,"items":[]})") << K::TypeMismatch << "id"
            << "";
        QTest::newRow("present optional of another type")
            << QByteArray(R"({"id":"a","name":5,"count":3,"items":[]})") << K::TypeMismatch << "name"
            << "";
        QTest::newRow("flag written as a word")
            << QByteArray(R"({"id":"a","count":3,"items":[],"flag":"yes"})") << K::TypeMismatch << "flag"
            << "";
        QTest::newRow("flag written as a number")
            << QByteArray(R"({"id":"a","count":3,"items":[],"flag":1})") << K::TypeMismatch << "flag"
            << "";
        QTest::newRow("integer as a string")
            << QByteArray(R"({"id":"a","count":"3","items":[]})") << K::TypeMismatch << "count"
            << "";
        // The JSON type is right and the value does not fit, hence corrupted data instead of a
        // type mismatch.
        QTest::newRow("integer with a fraction")
            << QByteArray(R"({"id":"a","count":3.5,"items":[]})") << K::DataCorrupted << "count"
            << "";
        // 1e19 is above the largest qint64, about 9.22e18.
        QTest::newRow("integer beyond 64 bits")
            << QByteArray(R"({"id":"a","count":1e19,"items":[]})") << K::DataCorrupted << "count"
            << "";
        QTest::newRow("negative integer") << QByteArray(R"({"id":"a","count":-3,"items":[]})") << ok << ""
                                          << "";
        QTest::newRow("integral number written with exponent")
            << QByteArray(R"({"id":"a","count":3e2,"items":[]})") << ok << ""
            << "";
        QTest::newRow("array missing") << QByteArray(R"({"id":"a","count":3})") << K::KeyNotFound << ""
                                       << "items";
        QTest::newRow("array is an object")
            << QByteArray(R"({"id":"a","count":3,"items":{}})") << K::TypeMismatch << "items"
            << "";
        QTest::newRow("key missing in third element")
            << QByteArray(R"({"id":"a","count":3,"items":[{"id":"x"},{"id":"y"},{}]})") << K::KeyNotFound
            << "items.2"
            << "id";
        QTest::newRow("wrong type in third element")
            << QByteArray(R"({"id":"a","count":3,"items":[{"id":"x"},{"id":"y"},{"id":false}]})")
            << K::TypeMismatch << "items.2.id"
            << "";
        QTest::newRow("null element") << QByteArray(R"({"id":"a","count":3,"items":[{"id":"x"},null]})")
                                      << K::ValueNotFound << "items.1"
                                      << "";
        QTest::newRow("element is not an object")
            << QByteArray(R"({"id":"a","count":3,"items":["x"]})") << K::TypeMismatch << "items.0"
            << "";
        // k1 decodes without a weight because that is optional. k2 has a weight but no id, and the
        // map key becomes a step of the path.
        QTest::newRow("map member breaks a key")
            << QByteArray(R"({"id":"a","count":3,"items":[],"byKey":{"k1":{"id":"x"},"k2":{"weight":2}}})")
            << K::KeyNotFound << "byKey.k2"
            << "id";
        QTest::newRow("unknown enumeration text")
            << QByteArray(R"({"id":"a","count":3,"items":[],"shade":"Dark"})") << K::DataCorrupted << "shade"
            << "";
        QTest::newRow("top level is an array") << QByteArray(R"([{"id":"a"}])") << K::TypeMismatch << ""
                                               << "";
        QTest::newRow("top level is null") << QByteArray("null") << K::ValueNotFound << ""
                                           << "";
        QTest::newRow("first failure is kept")
            << QByteArray(R"({"name":5,"count":"x","items":[]})") << K::KeyNotFound << ""
            << "id";
    }

    void failuresCarryTheirKindAndKeyPath()
    {
        QFETCH(QByteArray, json);
        QFETCH(DecodingError::Kind, kind);
        QFETCH(QString, path);
        QFETCH(QString, key);

        const auto result = CloudDecoder::decode<Sample>(Test::json(json));
        if (kind == DecodingError::Kind::Unknown) {
            // The error may be read only when there is one, so the message expression tests the
            // result again.
            QVERIFY2(result.has_value(), result ? "" : qPrintable(result.error().debugDescription));
            return;
        }
        QVERIFY(!result.has_value());
        QCOMPARE(result.error().kind, kind);
        // The path is optional in itself. A failure at the top level must carry an empty list, not
        // an absent one.
        QVERIFY(result.error().path.has_value());
        QCOMPARE(result.error().path->join(u'.'), path);
        QCOMPARE(result.error().key, key);
    }

    // Covers a large negative integer that must arrive exactly, 12 read as 12.0 for a double, and
    // a weight that is absent in one item and null in another.
    void decodedValuesKeepTheirTypes()
    {
        const auto result = CloudDecoder::decode<Sample>(
            Test::json(R"({"id":"a","count":-9007199254740992,"items":[{"id":"x","weight":12},{"id":"y"}],)"
                       R"("shade":"dark","byKey":{"k":{"id":"z","weight":null}}})"));
        QVERIFY(result.has_value());
        QCOMPARE(result->count, Q_INT64_C(-9007199254740992));
        QCOMPARE(result->items.size(), 2);
        QCOMPARE(result->items.at(0).weight, std::optional<double>(12.0));
        QCOMPARE(result->items.at(1).weight, std::nullopt);
        QCOMPARE(result->shade, std::optional<Shade>(Shade::Dark));
        QCOMPARE(result->byKey->value(QStringLiteral("k")).id, QStringLiteral("z"));
    }

    void datesReadWithAndWithoutFractionalSeconds_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QDateTime>("expected"); // invalid: the decode fails as corrupted data

        QTest::newRow("plain with Z") << QByteArray("2026-03-01T09:30:00Z") << utcTime(2026, 3, 1, 9, 30, 0);
        QTest::newRow("fraction with Z")
            << QByteArray("2026-03-01T09:30:00.250Z") << utcTime(2026, 3, 1, 9, 30, 0, 250);
        QTest::newRow("numeric offset")
            << QByteArray("2026-03-01T11:30:00+02:00") << utcTime(2026, 3, 1, 9, 30, 0);
        // A single fraction digit means tenths: .5 is 500 ms. The offset is then taken off, so
        // 11:30 at +02:00 becomes 09:30 UTC.
        QTest::newRow("fraction and offset")
            << QByteArray("2026-03-01T11:30:00.5+02:00") << utcTime(2026, 3, 1, 9, 30, 0, 500);
        QTest::newRow("bare calendar date") << QByteArray("2026-03-01") << QDateTime();
        QTest::newRow("no zone") << QByteArray("2026-03-01T09:30:00") << QDateTime();
        QTest::newRow("empty text") << QByteArray("") << QDateTime();
    }

    void datesReadWithAndWithoutFractionalSeconds()
    {
        QFETCH(QByteArray, text);
        QFETCH(QDateTime, expected);

        const auto result = CloudDecoder::decode<QDateTime>(JSONValue(QString::fromUtf8(text)));
        if (expected.isValid()) {
            QVERIFY(result.has_value());
            // QDateTime equality compares instants, so the time zone held by the decoded value
            // does not matter.
            QCOMPARE(*result, expected);
            return;
        }
        QVERIFY(!result.has_value());
        QCOMPARE(result.error().kind, DecodingError::Kind::DataCorrupted);
        QCOMPARE(result.error().debugDescription, QStringLiteral("Bad date ") + QString::fromUtf8(text));
    }

    // A whole number is not taken as a timestamp, and the kind keeps this case apart from text
    // that is no date.
    void dateThatIsNotTextIsATypeMismatch()
    {
        const auto result = CloudDecoder::decode<QDateTime>(JSONValue(qint64(1767225600)));
        QVERIFY(!result.has_value());
        QCOMPARE(result.error().kind, DecodingError::Kind::TypeMismatch);
    }

    void textThatIsNotJSONIsCorruptedDataAtTheTop_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("whitespace") << QByteArray("  \n");
        QTest::newRow("html") << QByteArray("<html>oops</html>");
        QTest::newRow("truncated") << QByteArray(R"({"id":"a")");
    }

    // Uses the overload that takes raw bytes, so the parse failure itself has to come back as a
    // decoding error. Its path is present and empty, as no key was reached.
    void textThatIsNotJSONIsCorruptedDataAtTheTop()
    {
        QFETCH(QByteArray, body);
        const auto result = CloudDecoder::decode<Sample>(QByteArrayView(body));
        QVERIFY(!result.has_value());
        QCOMPARE(result.error().kind, DecodingError::Kind::DataCorrupted);
        QCOMPARE(result.error().path, std::optional<QStringList>(QStringList()));
    }

    void wireTextsMatchExactly()
    {
        QCOMPARE(fromWireText<Shade>(u"light"), std::optional<Shade>(Shade::Light));
        QCOMPARE(fromWireText<Shade>(u"Light"), std::nullopt);
        QCOMPARE(fromWireText<Shade>(u""), std::nullopt);
        QCOMPARE(wireText(Shade::Dark), QStringLiteral("dark"));
        QCOMPARE(allCases<Shade>(), (QList<Shade> { Shade::Light, Shade::Dark }));
    }

    void encoderLeavesAbsentOptionalsOutAndWritesDatesInUTCWithoutFraction()
    {
        Sample sample;
        sample.id = QStringLiteral("a");
        sample.count = 4;
        // The offset is 7200 seconds, two hours, so 11:30:00.750 is written as 09:30:00Z. The 750
        // ms are cut off; rounding would have given 09:30:01.
        sample.at = QDateTime(QDate(2026, 3, 1), QTime(11, 30, 0, 750), QTimeZone(7200));
        const JSONValue json = sample.encode();
        // The empty items list still gets its key. What is left out are the optionals that hold
        // nothing.
        QCOMPARE(json.keys(),
            (QStringList { QStringLiteral("id"), QStringLiteral("count"), QStringLiteral("items"),
                QStringLiteral("at") }));
        QCOMPARE(json["at"].string(), std::optional<QString>(QStringLiteral("2026-03-01T09:30:00Z")));
        QVERIFY(!json.serialize()->contains("null"));
    }

    void encodedValuesDecodeToEqualValues()
    {
        Sample sample;
        sample.id = QStringLiteral("a");
        // A null QString inside a filled optional is written as empty text and compares equal to
        // the empty text read back.
        sample.name = QString(); // present but empty stays present
        sample.count = -12;
        sample.flag = false;
        sample.items = { Item { QStringLiteral("x"), 2.5 }, Item { QStringLiteral("y"), std::nullopt } };
        // Whole seconds on purpose of the comparison: the encoder drops fractions, so a time with
        // milliseconds would not come back equal.
        sample.at = utcTime(2026, 1, 2, 3, 4, 5);
        sample.shade = Shade::Light;
        sample.byKey = QMap<QString, Item> { { QStringLiteral("k"), Item { QStringLiteral("z"), 1 } } };

        const auto text = sample.encode().serialize();
        QVERIFY(text);
        const auto decoded = CloudDecoder::decode<Sample>(QByteArrayView(*text));
        QVERIFY(decoded.has_value());
        QCOMPARE(*decoded, sample);
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its moc output is included below and must carry
// this file's base name.
PELORIN_TEST(tst_CloudDecoder)
#include "tst_CloudDecoder.moc"
