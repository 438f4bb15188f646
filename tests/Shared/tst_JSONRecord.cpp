// The field-table side of records: lenient decoding (the runner's), a wire form other than the type's,
// and encoding, equality and hashing following the table. The strict rules are tst_CloudDecoder's.
#include "JsonFixture.h"
#include "Shared/JSONRecord.h"
#include "TestRegistry.h"

#include <QTest>

using namespace Pelorin;

namespace {

enum class Tone { Calm, Loud };

struct Probe
{
    QString name = QStringLiteral("unknown");
    qint64 count = 7;
    bool on = false;
    double level = 0.5;
    std::optional<QDateTime> at;
    Tone tone = Tone::Calm;
    QStringList tags;
    QString state = QStringLiteral("unknown");

    PELORIN_JSON_RECORD(Probe)
    static constexpr FieldTable fields {
        field("name", &Probe::name),
        field("count", &Probe::count),
        field("on", &Probe::on),
        field("level", &Probe::level),
        field("at", &Probe::at),
        field("tone", &Probe::tone),
        field("tags", &Probe::tags),
        field("state", &Probe::state, Wire::InObject { "status" }),
    };
};

Probe lenient(const QByteArray &json)
{
    return JSONDecoder::decode<Probe>(Test::json(json), JSONDecoder::Mode::Lenient).value();
}

} // namespace

template<> struct Pelorin::WireEnum<Tone>
{
    static constexpr std::array cases { std::pair { Tone::Calm, "calm" }, std::pair { Tone::Loud, "loud" } };
};

Q_DECLARE_METATYPE(Probe)

class tst_JSONRecord : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lenientDecodingKeepsTheDefaultOfWhatItCannotRead_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<Probe>("expected");

        QTest::newRow("empty object") << QByteArray("{}") << Probe();
        QTest::newRow("not an object") << QByteArray("[1,2]") << Probe();
        QTest::newRow("every member null") << QByteArray(
            R"({"name":null,"count":null,"on":null,"level":null,"at":null,"tone":null,)"
            R"("tags":null,"state":null})") << Probe();
        QTest::newRow("unreadable members") << QByteArray(
            R"({"name":{},"count":"many","on":[],"level":"high","at":"soon","tone":"LOUD",)"
            R"("tags":"a","state":"up"})") << Probe();

        Probe read;
        read.name = QStringLiteral("12");
        read.count = 41;
        read.on = true;
        read.level = 2;
        read.at = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
        read.tone = Tone::Loud;
        read.tags = { QStringLiteral("a"), QStringLiteral("1") };
        read.state = QStringLiteral("up");
        QTest::newRow("scalars of other JSON types")
            << QByteArray(R"({"name":12,"count":"41.9","on":"yes","level":"2","at":1767225600,)"
                          R"("tone":"loud","tags":["a",1,null,{}],"state":{"status":"up"}})")
            << read;
    }

    void lenientDecodingKeepsTheDefaultOfWhatItCannotRead()
    {
        QFETCH(QByteArray, json);
        QFETCH(Probe, expected);
        const Probe probe = lenient(json);
        QCOMPARE(probe.encode().serialize().value(), expected.encode().serialize().value());
        QVERIFY(probe == expected);
    }

    void wireFormReportsTheKeyPathOfItsOwnMember()
    {
        const auto result = JSONDecoder::decode<Probe>(
            Test::json(R"({"name":"n","count":1,"on":true,"level":1,"tone":"calm","tags":[],"state":{}})"));
        QVERIFY(!result);
        QCOMPARE(result.error().kind, DecodingError::Kind::KeyNotFound);
        QCOMPARE(result.error().path, std::optional(QStringList { QStringLiteral("state") }));
        QCOMPARE(result.error().key, QStringLiteral("status"));
    }

    void encodingFollowsTheTableAndDecodesBack()
    {
        Probe probe;
        probe.tags = { QStringLiteral("x") };
        probe.state = QStringLiteral("down");
        const JSONValue json = probe.encode();
        QCOMPARE(json.serialize().value(),
            QByteArray(R"({"name":"unknown","count":7,"on":false,"level":0.5,"tone":"calm","tags":["x"],)"
                       R"("state":{"status":"down"}})"));

        const auto decoded = Probe::decode(json);
        QVERIFY(decoded);
        QVERIFY(*decoded == probe);
        QCOMPARE(qHash(*decoded), qHash(probe));

        Probe dated = probe;
        dated.at = QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);
        QVERIFY(dated != probe);
        QVERIFY(qHash(dated) != qHash(probe));
        QCOMPARE(Probe::decode(dated.encode()).value().at, dated.at);
    }
};

PELORIN_TEST(tst_JSONRecord)
#include "tst_JSONRecord.moc"
