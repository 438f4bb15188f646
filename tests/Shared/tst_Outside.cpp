#include "Shared/JSONRecord.h"
#include "Shared/Outside.h"
#include "TestRegistry.h"

#include <QTest>

#include <type_traits>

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

// The ways an outside string reached the screen unbounded or joined to our words do not compile.
static_assert(!std::is_convertible_v<Outside, QString>);
static_assert(!std::is_convertible_v<Outside, QStringView>);
static_assert(!std::is_convertible_v<Outside, QAnyStringView>);
static_assert(!std::is_convertible_v<QString, Outside>);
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
        QVERIFY(decoded->name.shown().size() <= OutsideText::shownLimit);
        QVERIFY(decoded->name.shown().endsWith(u'…'));
        const QString sentence = OutsideText::sentence(u"Deleted %1."_s, decoded->name);
        QVERIFY(sentence.startsWith(u"Deleted \u2068"_s));
        QVERIFY(sentence.endsWith(u"\u2069."_s));
        QVERIFY(sentence.size() < 2 * OutsideText::shownLimit);
        // A menu entry or button shows an ampersand of the name as itself, never as a mnemonic.
        QCOMPARE(Outside(u"R&D"_s).action(), u"R&&D"_s);
        QCOMPARE(Outside(u"Q&&A"_s).action(), u"Q&&&&A"_s);
        for (const char *wrong :
            { R"({"name":5})", R"({"name":null})", R"({})", R"({"name":"a","note":true})" })
            QVERIFY2(!Named::decode(*JSONValue::parse(wrong)), wrong);
    }
};

PELORIN_TEST(tst_Outside)
#include "tst_Outside.moc"
