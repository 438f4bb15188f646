#include "Shared/JSONRecord.h"
#include "Shared/Outside.h"
#include "TestRegistry.h"

#include <QTest>

#include <type_traits>

Q_DECLARE_METATYPE(Pelorin::ShownText)

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

struct Named
{
    Outside name;
    std::optional<Outside> note;

    PELORIN_JSON_RECORD(Named)
    static constexpr FieldTable fields {
        field("name", &Named::name),
        field("note", &Named::note),
    };
};

// A run as the runner names it: its id and status are the runner's words too.
struct Run
{
    Outside id;
    std::optional<Outside> status;

    PELORIN_JSON_RECORD(Run)
    static constexpr FieldTable fields {
        field("id", &Run::id, Wire::Id {}),
        field("status", &Run::status),
    };
};

// The ways an outside string reached the screen unbounded or joined to our words do not compile.
static_assert(!std::is_convertible_v<Outside, QString>);
static_assert(!std::is_convertible_v<Outside, QStringView>);
static_assert(!std::is_convertible_v<Outside, QAnyStringView>);
static_assert(!std::is_convertible_v<QString, Outside>);
// A list joined for the screen is made of shown texts only: plain strings, which may hold outside
// text, do not join.
template<typename List>
concept JoinsForTheScreen = requires(const List &list)
{
    OutsideText::joined(list, QString());
};
static_assert(JoinsForTheScreen<QList<ShownText>>);
static_assert(!JoinsForTheScreen<QStringList>);
// So `ours + theirs`, `ours.arg(theirs)` and a label's setText(theirs) do not compile (QStringBuilder's
// `+` fails outside the immediate context, so it cannot be asked here without failing the build).

} // namespace

class tst_Outside : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Decoded strictly as a string, sent back as the same characters, shown only bounded.
    void readsSendsAndShowsTheSameCharacters()
    {
        const QString hostile = u"<b>x</b>\u202Eevil\n"_s + QString(100'000, u'm');
        const auto decoded = Named::decode(JSONValue::object({ { u"name"_s, hostile } }));
        QVERIFY(decoded);
        QCOMPARE(decoded->name.wire(), hostile);
        QVERIFY(!decoded->note);
        QCOMPARE(decoded->encode()[u"name"_s].string(), hostile);
        QVERIFY(decoded->name.shown().text().size() <= OutsideText::shownLimit);
        QVERIFY(decoded->name.shown().text().endsWith(u'…'));
        const QString sentence = OutsideText::sentence(u"Deleted %1."_s, decoded->name);
        QVERIFY(sentence.startsWith(u"Deleted \u2068"_s));
        QVERIFY(sentence.endsWith(u"\u2069."_s));
        QVERIFY(sentence.size() < 2 * OutsideText::shownLimit);
        // A menu entry or button shows an ampersand of the name as itself, never as a mnemonic.
        QCOMPARE(Outside(u"R&D"_s).action(), u"R&&D"_s);
        QCOMPARE(Outside(u"Q&&A"_s).action(), u"Q&&&&A"_s);
        QCOMPARE(OutsideText::sentence(u"Open %1 & more"_s, Outside(u"R&D"_s)).action(),
            u"Open \u2068R&&D\u2069 && more"_s);
        for (const char *wrong :
            { R"({"name":5})", R"({"name":null})", R"({})", R"({"name":"a","note":true})" })
            QVERIFY2(!Named::decode(*JSONValue::parse(wrong)), wrong);
    }

    // An id or a status is compared with our words as the characters came, and goes back unchanged.
    void idsAndWordsCompareWithOursAsTheyCame()
    {
        const auto run = Run::decode(*JSONValue::parse(R"({"id":"ŕ","status":"running"})"));
        QVERIFY(run);
        QVERIFY(run->status == u"running");
        QVERIFY(run->status != u"Running");
        QVERIFY(run->id != u"r");
        QVERIFY(run->id != u"ŕ"); // the composed letter is another id
        QCOMPARE(run->encode()[u"id"_s].string(), u"ŕ"_s);
        for (const char *wrong : { R"({"id":""})", R"({"id":true})", R"({"id":5})", R"({"status":"x"})" })
            QVERIFY2(!Run::decode(*JSONValue::parse(wrong)), wrong);
    }

    // A list in one of our sentences: each name isolated, so a right-to-left one cannot reorder the
    // separators or our words; a long list ends in "…" instead of holding the window.
    void aListIsolatesEachNameAndEnds()
    {
        QCOMPARE(OutsideText::joined(QList<Outside>(), u", "_s), u""_s);
        QCOMPARE(OutsideText::joined({ Outside(u"ada"_s), Outside(u"\u05D0\u202E"_s) }, u", "_s),
            u"\u2068ada\u2069, \u2068\u05D0\u2069"_s);
        QList<Outside> many(5000, Outside(u"user"_s));
        const ShownText list = OutsideText::joined(many, u", "_s);
        QVERIFY(list.text().size() < OutsideText::shownLimit + 20);
        QVERIFY(list.text().endsWith(u", \u2026"_s));
    }

    // Shown texts on one line: each goes in as it was made (an outside one isolated by its maker,
    // ours as written), an empty one in its place as QStringList::join puts it, and a long one cut
    // only as it was made, so our words after it still show.
    void shownTextsJoinAsTheyWereMade_data()
    {
        QTest::addColumn<QList<ShownText>>("texts");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("joined");
        const ShownText hebrew = OutsideText::isolated(Outside(u"\u05D0\u202E x"_s).row());
        QTest::newRow("none") << QList<ShownText>() << u", "_s << QString();
        QTest::newRow("an outside part and ours")
            << QList<ShownText> { hebrew, ShownText::ours(u"1440\u00d760 at 0,840"_s) } << u" "_s
            << u"\u2068\u05D0 x\u2069 1440\u00d760 at 0,840"_s;
        QTest::newRow("an empty part keeps its place")
            << QList<ShownText> { ShownText(), ShownText::ours(u"a"_s), ShownText(), ShownText::ours(u"b"_s) }
            << u"; "_s << u"; a; ; b"_s;
        QTest::newRow("no separator: one after another") << QList<ShownText> {
            OutsideText::sentence(u"%1, %2"_s, Outside(u"x"_s), Outside(u"y"_s)), ShownText::ours(u" +3"_s)
        } << QString() << u"\u2068x\u2069, \u2068y\u2069 +3"_s;
        const ShownText longName = OutsideText::isolated(Outside(QString(50'000, u'm')).shown());
        QTest::newRow("a long part, then ours")
            << QList<ShownText> { longName, ShownText::ours(u"and 3 more"_s) } << u" "_s
            << longName.text() + u" and 3 more"_s;
    }
    void shownTextsJoinAsTheyWereMade()
    {
        QFETCH(QList<ShownText>, texts);
        QFETCH(QString, separator);
        QTEST(OutsideText::joined(texts, separator).text(), "joined");
    }
};

PELORIN_TEST(tst_Outside)
#include "tst_Outside.moc"
