// The field-table side of records: lenient decoding, the runner's reading (lenient scalars, a strict
// shape), a wire form other than the type's, and encoding, equality and hashing following the table.
// The strict rules are tst_CloudDecoder's.
#include "JsonFixture.h"
#include "Shared/JSONRecord.h"
#include "Shared/JSONReply.h"
#include "Shared/RowId.h"
#include "TestRegistry.h"

#include <QTest>
#include <QUuid>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// The wire words of the two cases stand in the WireEnum specialisation further down.
enum class Tone { Calm, Loud };

// The defaults of name, count and level are neither empty nor zero, so a kept default can be told
// from a member that was read as nothing.
struct Probe
{
    QString name = QStringLiteral("unknown");
    qint64 count = 7;
    bool on = false;
    double level = 0.5;
    // Without a value the member is left out when the record is encoded, and it may be missing
    // when the record is read strictly.
    std::optional<QDateTime> at;
    Tone tone = Tone::Calm;
    QStringList tags;
    // On the wire this text sits one level down, as {"state":{"status":"down"}}. A plain text
    // under "state" is not taken for it and leaves the default.
    QString state = QStringLiteral("unknown");

    PELORIN_JSON_RECORD(Probe)
    static constexpr FieldTable fields {
        // encode() writes the members in the order of this table, and the expected text in
        // encodingFollowsTheTableAndDecodesBack depends on that order.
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

// A row that is nothing but its identity. Wire::Id reads a text or a number, so 5 gives "5", and
// fails the record when the id is missing, empty, a boolean or an object.
struct RunnerItem
{
    QString id;

    PELORIN_JSON_READ_RECORD(RunnerItem)
    static constexpr FieldTable fields { field("id", &RunnerItem::id, Wire::Id {}) };
};

// In the runner's reading only id and items have to be there; the other members fall back to their
// defaults when missing, null or unreadable. A rowId that is there but empty or a boolean is the
// exception and fails the record.
struct RunnerProbe
{
    QString id;
    // A default RowId makes an id of its own, so a missing or null member still leaves the row
    // with a key.
    RowId rowId;
    QString name = QStringLiteral("Untitled");
    qint64 count = 7;
    // A number that does not fit an int keeps the default: 1e12 leaves 3, and is neither wrapped
    // nor clamped.
    int small = 3;
    bool on = false;
    double level = 0.5;
    std::optional<QDateTime> at;
    // Keeps "not said" apart from false, which a plain bool such as on cannot do.
    std::optional<bool> pinned;
    QStringList tags;
    // One row that cannot be read fails the whole probe; rows are not dropped one by one.
    QList<RunnerItem> items;

    PELORIN_JSON_READ_RECORD(RunnerProbe)
    static constexpr FieldTable fields {
        field("id", &RunnerProbe::id, Wire::Id {}),
        field("rowId", &RunnerProbe::rowId, Wire::RowIdForm {}),
        field("name", &RunnerProbe::name),
        field("count", &RunnerProbe::count),
        field("small", &RunnerProbe::small),
        field("on", &RunnerProbe::on),
        field("level", &RunnerProbe::level),
        field("at", &RunnerProbe::at),
        field("pinned", &RunnerProbe::pinned),
        field("tags", &RunnerProbe::tags),
        field("items", &RunnerProbe::items),
    };
};

// Holds names under Wire::WholeList, which must be there as an array, against the plain tags of
// RunnerProbe, where "tags":"a" just reads as empty. In both, elements that are no scalars are
// passed over.
struct RunnerLists
{
    QMap<QString, QString> vars;
    QStringList names;

    PELORIN_JSON_READ_RECORD(RunnerLists)
    static constexpr FieldTable fields {
        field("vars", &RunnerLists::vars),
        field("names", &RunnerLists::names, Wire::WholeList {}),
    };
};

// A record of whatever value it is given.
struct AnyValue
{
    JSONValue value;
    static constexpr bool anyValue = true;
    // Takes the decoder's value as it stands and has no way to fail, hence the plain return type.
    static AnyValue decode(JSONDecoder &decoder) { return { decoder.value() }; }
};

// Hands back the result unopened, since many tests want the failure and not the record.
std::expected<RunnerProbe, DecodingError> runner(const QByteArray &json)
{
    return JSONDecoder::decode<RunnerProbe>(Test::json(json), JSONDecoder::Mode::Runner);
}

// value() throws when there is an error, so a lenient read that failed would break the test at
// once and not be compared as a default record.
Probe lenient(const QByteArray &json)
{
    return JSONDecoder::decode<Probe>(Test::json(json), JSONDecoder::Mode::Lenient).value();
}

} // namespace

// Stands outside the unnamed namespace because a specialisation has to be declared in a namespace
// that encloses its template. The words match by exact case: "loud" is read, "LOUD" is not.
template<> struct Pelorin::WireEnum<Tone>
{
    static constexpr std::array cases { std::pair { Tone::Calm, "calm" }, std::pair { Tone::Loud, "loud" } };
};

// QTest carries column values in QVariant, which needs Probe as a known meta type.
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
        // Each member has a type or a word its field cannot take. "state":"up" belongs here
        // because an object with "status" is wanted in that place.
        QTest::newRow("unreadable members") << QByteArray(
            R"({"name":{},"count":"many","on":[],"level":"high","at":"soon","tone":"LOUD",)"
            R"("tags":"a","state":"up"})") << Probe();

        // What the row below should read: "41.9" is cut to 41, "yes" is true, 1767225600 is
        // seconds since 1970 and so the start of 2026, and of the tags the null and the object are
        // dropped while 1 becomes "1".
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
        // The encoded texts are compared first because a mismatch then prints both records; the
        // equality check after it would say no more than false.
        QCOMPARE(probe.encode().serialize().value(), expected.encode().serialize().value());
        QVERIFY(probe == expected);
    }

    void runnerScalarsReadAsTheRunnerWritesThem_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected"); // id|rowId|name|count|small|on|level|at|pinned|tags

        QTest::newRow("only what must be there")
            << QByteArray(R"({"id":"a","items":[]})") << u"a|made|Untitled|7|3|0|0.5|-|-|"_s;
        QTest::newRow("every scalar null")
            << QByteArray(R"({"id":"a","rowId":null,"name":null,"count":null,"small":null,"on":null,)"
                          R"("level":null,"at":null,"pinned":null,"tags":null,"items":[]})")
            << u"a|made|Untitled|7|3|0|0.5|-|-|"_s;
        QTest::newRow("numbers, booleans and dates as text") << QByteArray(
            R"({"id":42,"rowId":7,"name":12,"count":"41.9","small":"-2","on":"YES",)"
            R"("level":"2","at":"1767225600","pinned":"yes","tags":["a",1,true,null,{}],)"
            R"("items":[{"id":5}]})") << u"42|7|12|41|-2|1|2|2026-01-01T00:00:00Z|1|a,1,true"_s;
        // "no" for pinned gives 0 and not "-", as the optional does hold a value. count, small and
        // level are not in this text and show their defaults.
        QTest::newRow("booleans as numbers and other words") << QByteArray(
            R"({"id":"a","on":1,"pinned":"no","name":true,"at":"2026-01-01T00:00:00Z",)"
            R"("items":[]})") << u"a|made|true|7|3|1|0.5|2026-01-01T00:00:00Z|0|"_s;
        // 1e12 is a readable number, yet it belongs to this row because small is an int.
        QTest::newRow("unreadable scalars keep their defaults")
            << QByteArray(R"({"id":"a","name":{},"count":"many","small":1e12,"on":[],"level":"high",)"
                          R"("at":"soon","pinned":{},"tags":[{},[]],"items":[]})")
            << u"a|made|Untitled|7|3|0|0.5|-|-|"_s;
        // A member's list of texts that is no list is none, as stringArray() reads it.
        QTest::newRow("a list of texts that is no list")
            << QByteArray(R"({"id":"a","tags":"a","items":[]})") << u"a|made|Untitled|7|3|0|0.5|-|-|"_s;
    }

    void runnerScalarsReadAsTheRunnerWritesThem()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        const auto probe = runner(json);
        // The condition in the message is needed: error() must not be called on a result that
        // holds a value.
        QVERIFY2(probe, probe ? "" : qPrintable(probe.error().debugDescription));
        // Puts ten fields on one line in the order of the column's note. "made" stands for a row
        // id of our own, whose text differs on each run, and "-" for an optional without a value.
        const QStringList read {
            probe->id,
            probe->rowId.isMade() ? u"made"_s : probe->rowId.wire(),
            probe->name,
            QString::number(probe->count),
            QString::number(probe->small),
            QString::number(int(probe->on)),
            QString::number(probe->level),
            probe->at ? probe->at->toString(Qt::ISODate) : u"-"_s,
            probe->pinned ? QString::number(int(*probe->pinned)) : u"-"_s,
            probe->tags.join(u','),
        };
        QCOMPARE(read.join(u'|'), expected);
    }

    // An id of ours is a version 4 UUID in upper case, new each time, and names no request.
    void aMadeRowIdIsAFreshUpperCaseUuid()
    {
        const RowId first;
        const RowId second;
        QVERIFY(first.isMade());
        QVERIFY(first.wire().isEmpty());
        QVERIFY(first.key() != second.key());
        // A text QUuid cannot read gives a null id, whose version is not Random, so the version
        // check also covers the form of the key.
        const QUuid uuid(first.key());
        QCOMPARE(uuid.version(), QUuid::Random);
        QCOMPARE(uuid.variant(), QUuid::DCE);
        QCOMPARE(first.key(), uuid.toString(QUuid::WithoutBraces).toUpper());
        // An id that was given is kept as it is: no upper case and no UUID is asked of it.
        QVERIFY(!RowId::given(u"r-1"_s).isMade());
        QCOMPARE(RowId::given(u"r-1"_s).key(), u"r-1"_s);
    }

    // What stays strict in the runner's reading: an identity, and a shape that would make junk rows.
    void runnerShapeAndIdentityStayStrict_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("not an object") << QByteArray("[]");
        QTest::newRow("no id") << QByteArray(R"({"items":[]})");
        QTest::newRow("an empty id") << QByteArray(R"({"id":"","items":[]})");
        QTest::newRow("an id that is a boolean") << QByteArray(R"({"id":true,"items":[]})");
        QTest::newRow("an id that is an object") << QByteArray(R"({"id":{},"items":[]})");
        // A rowId that is null gets a made id, but one that is there and empty is refused.
        QTest::newRow("an empty row id") << QByteArray(R"({"id":"a","rowId":"","items":[]})");
        QTest::newRow("a row id that is a boolean") << QByteArray(R"({"id":"a","rowId":false,"items":[]})");
        QTest::newRow("the list missing") << QByteArray(R"({"id":"a"})");
        QTest::newRow("the list as an object") << QByteArray(R"({"id":"a","items":{}})");
        QTest::newRow("a list of junk") << QByteArray(R"({"id":"a","items":[1,"two",null]})");
        // The first row is whole, and still the second one fails the entire read.
        QTest::newRow("a row without its id") << QByteArray(R"({"id":"a","items":[{"id":"b"},{}]})");
    }

    void runnerShapeAndIdentityStayStrict()
    {
        QFETCH(QByteArray, json);
        QVERIFY(!runner(json));
    }

    // A reply's own list of texts: what the runner wrote as text or a number is read, other elements
    // are passed over, but the list itself must be there and be a list.
    void aReplysListOfTextsIsThereOrTheReadFails()
    {
        using Ids = ListUnder<"ids", QString>;
        const auto ids = JSONDecoder::decode<Ids>(
            Test::json(R"({"ids":[42,"w3",null,{},true]})"), JSONDecoder::Mode::Runner);
        QVERIFY(ids);
        QCOMPARE(ids->items, QStringList({ u"42"_s, u"w3"_s, u"true"_s }));
        // In turn: the list missing, null, an object, a text, and a reply that is itself a text.
        // None of them may pass as an empty list.
        for (const char *wrong : { "{}", R"({"ids":null})", R"({"ids":{}})", R"({"ids":"w1"})", R"("busy")" })
            QVERIFY2(!JSONDecoder::decode<Ids>(Test::json(wrong), JSONDecoder::Mode::Runner), wrong);
    }

    // An answer read as its record only when it is an object: anything else is no record, never a
    // failure; an object that is no whole record still fails.
    void anAnswerThatIsNoObjectIsNoRecord()
    {
        const auto read = [](const QByteArray &json) {
            return JSONDecoder::decode<IfObject<RunnerItem>>(Test::json(json), JSONDecoder::Mode::Runner);
        };
        const auto item = read(R"({"id":"a"})");
        QVERIFY(item && item->record);
        QCOMPARE(item->record->id, u"a"_s);
        for (const char *other : { "null", "[]", R"(["a"])", R"("done")", "true", "3" }) {
            const auto none = read(other);
            // Two levels are checked: the read succeeds, and inside it there is no record.
            QVERIFY2(none && !none->record, other);
        }
        // These are objects, so they are held to the rules of RunnerItem, and both fail for want
        // of an id.
        QVERIFY(!read("{}"));
        QVERIFY(!read(R"({"id":""})"));
        // A record of any value reads what it is given, an object or not.
        for (const char *any : { "null", "[1]", R"("done")", R"({"a":1})" })
            QCOMPARE(JSONDecoder::decode<AnyValue>(Test::json(any), JSONDecoder::Mode::Runner).value().value,
                Test::json(any));
        // A whole value that may be none is none only when null.
        const auto optional = [](const QByteArray &json) {
            // The counterpart to IfObject: here "[]" and a text are failures, while IfObject reads
            // them as no record.
            return JSONDecoder::decode<std::optional<RunnerItem>>(
                Test::json(json), JSONDecoder::Mode::Runner);
        };
        QVERIFY(optional("null") && !*optional("null"));
        QCOMPARE(optional(R"({"id":"a"})").value()->id, u"a"_s);
        for (const char *other : { "[]", R"("done")", "{}" })
            QVERIFY2(!optional(other), other);
    }

    // A map of scalars keeps the entries it can read, as a list of them does; a whole list must be
    // there as an array, or the record fails.
    void runnerMapsAndWholeLists()
    {
        const auto read = [](const QByteArray &json) {
            return JSONDecoder::decode<RunnerLists>(Test::json(json), JSONDecoder::Mode::Runner);
        };
        // "D" is an object and "E" is null, so both entries go, while 3 and true become text. The
        // names lose their null and their inner array in the same way.
        const auto lists
            = read(R"({"vars":{"A":"x","B":3,"C":true,"D":{},"E":null},"names":["a",1,null,[]]})");
        QVERIFY2(lists, lists ? "" : qPrintable(lists.error().debugDescription));
        QCOMPARE(lists->vars,
            (QMap<QString, QString> { { u"A"_s, u"x"_s }, { u"B"_s, u"3"_s }, { u"C"_s, u"true"_s } }));
        QCOMPARE(lists->names, (QStringList { u"a"_s, u"1"_s }));
        // Empty is fine for both; it is the missing or wrongly shaped list in the lines below that
        // fails.
        QVERIFY(read(R"({"vars":{},"names":[]})"));
        QVERIFY(!read(R"({"vars":{}})"));
        QVERIFY(!read(R"({"vars":{},"names":null})"));
        QVERIFY(!read(R"({"vars":{},"names":{"a":1}})"));
        QVERIFY(!read(R"({"vars":{},"names":"a"})"));
    }

    void wireFormReportsTheKeyPathOfItsOwnMember()
    {
        // No mode is given, and the default one fails on a missing member. "at" is missing too but
        // is optional, so the error is the one inside "state": the path names the member that was
        // entered, and the key names what was not found in it.
        const auto result = JSONDecoder::decode<Probe>(
            Test::json(R"({"name":"n","count":1,"on":true,"level":1,"tone":"calm","tags":[],"state":{}})"));
        QVERIFY(!result);
        QCOMPARE(result.error().kind, DecodingError::Kind::KeyNotFound);
        QCOMPARE(result.error().path, std::optional(QStringList { QStringLiteral("state") }));
        QCOMPARE(result.error().key, QStringLiteral("status"));
    }

    // What a test that holds a reply's records to a table is told: each record read, nested and in a
    // list that leaves out what it can't read, with its value and whether it read; nothing once the
    // watch is gone, and an inner watch hands back to the outer one.
    void aRecordWatchIsToldOfEachRecordRead()
    {
        using Items = ListUnder<"items", Skipping<RunnerItem>>;
        struct Told
        {
            bool probe;
            QByteArray value;
            bool read;
        };
        QList<Told> told;
        // Other record types are passed over, so the counts below hold for the two types under
        // test alone.
        const auto watch = [&told](const std::type_info &type, const JSONValue &value, bool read) {
            if (type == typeid(RunnerProbe) || type == typeid(RunnerItem))
                told.append({ type == typeid(RunnerProbe), value.serialize().value_or(QByteArray()), read });
        };
        {
            // The watch lasts as long as this object, so the braces around it decide which reads
            // are told.
            const JSONDecoder::RecordWatch outer(watch);
            QVERIFY(runner(R"({"id":"p","items":[{"id":"a"}]})"));
            QCOMPARE(told.size(), 2);
            // The item comes first: a record is told once its reading is done, and the items are
            // read within the probe.
            QVERIFY(!told.at(0).probe && told.at(0).read);
            QCOMPARE(told.at(0).value, QByteArray(R"({"id":"a"})"));
            QVERIFY(told.at(1).probe && told.at(1).read);

            told.clear();
            const auto items = JSONDecoder::decode<Items>(
                Test::json(R"({"items":[{"id":"a"},{"id":true},{"id":"c"}]})"), JSONDecoder::Mode::Runner);
            QVERIFY(items);
            QCOMPARE(told.size(), 3);
            // Skipping leaves this row out of the list, but the watch still hears of it, as not
            // read.
            QCOMPARE(told.at(1).value, QByteArray(R"({"id":true})"));
            QVERIFY(told.at(0).read && !told.at(1).read && told.at(2).read);

            told.clear();
            int inner = 0;
            {
                const JSONDecoder::RecordWatch nested(
                    [&](const std::type_info &, const JSONValue &, bool) { ++inner; });
                // While the inner watch lives it alone is told. The outer one hears nothing of
                // this read and is back for the next, after the inner scope ends.
                QVERIFY(runner(R"({"id":"p","items":[]})"));
            }
            QCOMPARE(inner, 1);
            QVERIFY(told.isEmpty());
            QVERIFY(runner(R"({"id":"p","items":[]})"));
            QCOMPARE(told.size(), 1);
        }
        told.clear();
        QVERIFY(runner(R"({"id":"p","items":[{"id":"a"}]})"));
        QVERIFY(told.isEmpty());
    }

    void encodingFollowsTheTableAndDecodesBack()
    {
        Probe probe;
        probe.tags = { QStringLiteral("x") };
        probe.state = QStringLiteral("down");
        const JSONValue json = probe.encode();
        // "at" has no value and does not appear, and the state is wrapped in its object.
        QCOMPARE(json.serialize().value(),
            QByteArray(R"({"name":"unknown","count":7,"on":false,"level":0.5,"tone":"calm","tags":["x"],)"
                       R"("state":{"status":"down"}})"));

        // What encode() writes satisfies the strict reading, with no need of the lenient modes.
        const auto decoded = Probe::decode(json);
        QVERIFY(decoded);
        QVERIFY(*decoded == probe);
        QCOMPARE(qHash(*decoded), qHash(probe));

        Probe dated = probe;
        dated.at = QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);
        QVERIFY(dated != probe);
        // Unequal records may in general share a hash; for these two values it shows that "at"
        // goes into it.
        QVERIFY(qHash(dated) != qHash(probe));
        QCOMPARE(Probe::decode(dated.encode()).value().at, dated.at);
    }
};

PELORIN_TEST(tst_JSONRecord)
#include "tst_JSONRecord.moc"
