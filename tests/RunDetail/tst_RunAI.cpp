/*
 * Checks how the runner's AI replies for a run become cards, and how the pane shows, loads and
 * retries them. The first tests feed JSON straight to the RunAI readers and compare the derived
 * texts, colours and bars. The others use the run detail fixture over the fake runner. Their order
 * is fixed: start() creates the event stream that make() hands to the model, load() needs that
 * model, and the pane is built once the run's status has been loaded. Replies arrive through the
 * event loop, so the pane's state is polled with QTRY macros.
 */
#include "JsonFixture.h"
#include "RunDetailFixture.h"
#include "TestRegistry.h"

#include "PelorinKit/Fmt.h"
#include "RunDetail/RunAIPane.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

// Qt Test runs each private slot as a test and pairs it with the slot of the same name ending in
// _data, running the body once per row. Renaming one of a pair without the other leaves QFETCH
// with no data.
class tst_RunAI : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readers_data();
    void readers();
    void aLongDimensionNameShowsItsStart();
    void suggestionItems();
    void loadsBySectionAndStatus_data();
    void loadsBySectionAndStatus();
    void repliesItCantReadFailTheirCard_data();
    void repliesItCantReadFailTheirCard();
    void failedSectionRecoversOnReload();
    void longRepliesShowTheirStart();
};

namespace {

// A reply that can't be read becomes an empty card here, so a refusal doesn't show. Tests that
// care whether a reply was accepted call RunAI::read themselves.
RunAI::Card aiCard(const char *section, const QByteArray &reply)
{
    const auto card = RunAI::read(QString::fromLatin1(section), Test::json(reply));
    return card.value_or(RunAI::Card {});
}

} // namespace

void tst_RunAI::readers_data()
{
    // The rows sit on both sides of the two colour steps, 50 and 80. A fraction is cut, not
    // rounded: 79.9 shows 79 and stays orange, where rounding would show 80, a number that is
    // otherwise green.
    QTest::addColumn<QByteArray>("quality");
    QTest::addColumn<QString>("score");
    QTest::addColumn<int>("color");
    QTest::newRow("79.9") << QByteArray(R"({"score":79.9})") << "79" << int(NamedColor::Orange);
    QTest::newRow("80") << QByteArray(R"({"score":80})") << "80" << int(NamedColor::Green);
    QTest::newRow("50") << QByteArray(R"({"score":50})") << "50" << int(NamedColor::Orange);
    QTest::newRow("49.9") << QByteArray(R"({"score":49.9})") << "49" << int(NamedColor::Red);
    QTest::newRow("no score is 0 in red") << QByteArray("{}") << "0" << int(NamedColor::Red);
    QTest::newRow("a score as text") << QByteArray(R"({"score":"50"})") << "50" << int(NamedColor::Orange);
}

void tst_RunAI::readers()
{
    QFETCH(QByteArray, quality);
    QFETCH(QString, score);
    QFETCH(int, color);
    const auto card = RunAI::read(QStringLiteral("quality"), Test::json(quality));
    QVERIFY(card);
    QCOMPARE(RunAI::scoreText(*card), score);
    QCOMPARE(int(RunAI::scoreColor(*card)), color);
    // A card that holds no reply shows a dash, unlike the reply {} above, which was read and
    // counts as a score of 0.
    QCOMPARE(RunAI::scoreText(RunAI::Card {}), "—");

    // The dimensions come back ordered by key, whatever their order in the reply, and a camel case
    // key is split into words. The bar is held to 0 to 100 while the value stays as sent: 120
    // gives a full bar labelled 120, and -5 an empty bar labelled -5.
    const QList<RunAI::Dimension> dims = RunAI::dimensions(
        aiCard("quality", R"({"score":1,"dimensions":{"errorHandling":120,"coverage":-5,"a":0}})"));
    QCOMPARE(dims.size(), 3);
    QCOMPARE(dims.at(0).label, QStringLiteral("A"));
    QCOMPARE(dims.at(1).label, QStringLiteral("Coverage"));
    QCOMPARE(dims.at(1).bar, 0.0);
    QCOMPARE(dims.at(1).value, -5);
    QCOMPARE(dims.at(2).label, QStringLiteral("Error Handling"));
    QCOMPARE(dims.at(2).bar, 100.0);
    QCOMPARE(dims.at(2).value, 120);
    // A dimension's value reads leniently, 0 when it has none; dimensions not an object are none.
    const QList<RunAI::Dimension> lenient
        = RunAI::dimensions(aiCard("quality", R"({"score":5,"dimensions":{"a":"x","b":"7","c":null}})"));
    QCOMPARE(lenient.size(), 3);
    QCOMPARE(lenient.at(0).value, 0);
    QCOMPARE(lenient.at(1).value, 7);
    QCOMPARE(lenient.at(1).bar, 7.0);
    QCOMPARE(lenient.at(2).value, 0);
    // Dimensions of the wrong type cost only the dimensions: the card is still read, so its score
    // stays usable.
    const auto listed = RunAI::read(QStringLiteral("quality"), Test::json(R"({"score":5,"dimensions":[1]})"));
    QVERIFY(listed);
    QVERIFY(RunAI::dimensions(*listed).isEmpty());
    QCOMPARE(RunAI::blameTitle(aiCard("blame", R"({"blame":"flaky_selector"})")),
        QStringLiteral("Flaky Selector"));
    QCOMPARE(RunAI::blameTitle(aiCard("blame", "{}")), QStringLiteral("Unknown"));
    // Confidence is a fraction and may come as text: "0.8" gives the same line as the number 0.8.
    // Without one there is no line at all, so a missing value can't pass for 0%.
    QCOMPARE(RunAI::confidenceText(aiCard("blame", R"({"blame":"x","confidence":"0.8"})")),
        std::optional(QStringLiteral("Confidence ") + Fmt::percent(0.8)));
    QVERIFY(!RunAI::confidenceText(aiCard("blame", "{}")));
    QVERIFY(RunAI::confidenceText(aiCard("blame", R"({"confidence":0.82})"))->contains(u"82"));
    QCOMPARE(RunAI::postmortemText(aiCard("postmortem", R"({"summary":"s"})")), QStringLiteral("s"));
    QCOMPARE(RunAI::postmortemText(aiCard("postmortem", "{}")), QStringLiteral("No postmortem available."));
}

// A dimension's name is the runner's key: a megabyte one is named by its start.
void tst_RunAI::aLongDimensionNameShowsItsStart()
{
    // The key is 1,048,576 letters long. The label may be one character over the row limit, which
    // leaves room for the mark of the cut, and the failure message prints its size instead of the
    // label itself.
    const QList<RunAI::Dimension> dims = RunAI::dimensions(
        aiCard("quality", R"({"score":1,"dimensions":{")" + QByteArray(1 << 20, 'd') + R"(":50}})"));
    QCOMPARE(dims.size(), 1);
    QVERIFY2(dims.at(0).label.startsWith(u"Ddd") && dims.at(0).label.size() <= OutsideText::rowLimit + 1,
        qPrintable(QString::number(dims.at(0).label.size())));
}

void tst_RunAI::suggestionItems()
{
    // A suggestion may be a bare string or an object. The title is taken from title or message and
    // the detail from detail or description; a bare string has no detail.
    const auto card = RunAI::read(QStringLiteral("suggestions"),
        Test::json(
            R"({"suggestions":["plain",{"message":"m","detail":"d"},{"title":"t","description":"a"}]})"));
    QVERIFY(card && card->suggestions);
    const QList<RunAI::Suggestion> &items = *card->suggestions;
    QCOMPARE(items.size(), 3);
    QCOMPARE(items.at(0).title.wire(), QStringLiteral("plain"));
    QVERIFY(!items.at(0).detail);
    QCOMPARE(items.at(1).title.wire(), QStringLiteral("m"));
    QCOMPARE(items.at(1).detail, std::optional(Outside(QStringLiteral("d"))));
    QCOMPARE(items.at(2).detail, std::optional(Outside(QStringLiteral("a"))));

    // A number is its own text, and an object without a title is written out as one.
    const auto other = RunAI::read(QStringLiteral("suggestions"),
        Test::json(R"({"suggestions":[7,{"x":1,"detail":"d"},{"title":{},"message":"m"}]})"));
    // The middle item has a detail but no title, so the whole object becomes the title, with its
    // keys in sorted order: detail before x. In the last item the title is an object, which is no
    // usable text, so the message takes its place.
    QVERIFY(other && other->suggestions);
    QStringList titles;
    for (const RunAI::Suggestion &item : *other->suggestions)
        titles << item.title.wire();
    QCOMPARE(titles, (QStringList { u"7"_s, uR"({"detail":"d","x":1})"_s, u"m"_s }));
}

void tst_RunAI::loadsBySectionAndStatus_data()
{
    // A completed run loads three sections by itself and leaves the postmortem to a button; a
    // failed or stopped run loads all four.
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("requests");
    QTest::newRow("completed: three") << "completed" << 3;
    QTest::newRow("failed: four") << "failed" << 4;
    QTest::newRow("stopped: four") << "stopped" << 4;
}

void tst_RunAI::loadsBySectionAndStatus()
{
    QFETCH(QString, status);
    QFETCH(int, requests);
    Test::RunDetailFixture f;
    QVERIFY(f.start(status));
    // One reply serves every section, because each reader takes only the keys it knows.
    for (const QString &section : RunAI::sections)
        f.runner.server.route("GET", u"/api/runs/r1/ai/" + section,
            FakeResponse::json(R"({"score":90,"blame":"x","suggestions":[],"postmortem":"p"})"));
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    RunAIPane pane(model);
    pane.show();
    QTRY_VERIFY(pane.model().reply(QStringLiteral("quality")));
    QTRY_VERIFY(!pane.model().isLoading(QStringLiteral("suggestions")));
    // The sum covers every section, the postmortem too, so a request for it on a completed run
    // would make 4 of the expected 3.
    int sent = 0;
    for (const QString &section : RunAI::sections)
        sent += f.requestsTo(u"/api/runs/r1/ai/" + section);
    QCOMPARE(sent, requests);
    // An empty list is a valid answer with its own sentence; a reply with no list at all is an
    // error, as the next test checks.
    QVERIFY(pane.texts(QStringLiteral("suggestions")).contains(u"No suggestions for this run."));
    // Only the completed row gets here. The card offers nothing but its button, and the count of 1
    // after the click also shows that no postmortem was asked for earlier.
    if (requests == 3) {
        QCOMPARE(pane.texts(QStringLiteral("postmortem")), QStringList { "Write Postmortem" });
        pane.card(QStringLiteral("postmortem"))->findChild<QPushButton *>()->click();
        QTRY_VERIFY(pane.model().reply(QStringLiteral("postmortem")));
        QCOMPARE(f.requestsTo(QStringLiteral("/api/runs/r1/ai/postmortem")), 1);
    }
}

// A reply of another shape is no card of defaults ("0" in red, "No suggestions for this run.").
void tst_RunAI::repliesItCantReadFailTheirCard_data()
{
    // Each reply is valid JSON of the wrong shape. What is acceptable depends on the section: {}
    // is a readable quality reply with score 0, but suggestions need their list.
    QTest::addColumn<QString>("section");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("quality a list") << "quality" << QByteArray("[1]");
    QTest::newRow("blame a string") << "blame" << QByteArray(R"("x")");
    QTest::newRow("suggestions without their list") << "suggestions" << QByteArray("{}");
    QTest::newRow("suggestions as an object") << "suggestions" << QByteArray(R"({"suggestions":{}})");
}

void tst_RunAI::repliesItCantReadFailTheirCard()
{
    QFETCH(QString, section);
    QFETCH(QByteArray, reply);
    Test::RunDetailFixture f;
    QVERIFY(f.start(QStringLiteral("completed")));
    // Only the section of this row gets the bad reply, so the error can be tied to its shape.
    for (const QString &other : RunAI::sections)
        f.runner.server.route("GET", u"/api/runs/r1/ai/" + other,
            FakeResponse::json(other == section ? reply : QByteArray(R"({"score":90,"suggestions":[]})")));
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    RunAIPane pane(model);
    pane.show();
    QTRY_VERIFY(pane.model().error(section));
    QCOMPARE(*pane.model().error(section), QStringLiteral("The runner's reply couldn't be read."));
    // No reply may be stored beside the error, or the card could draw default values from it. The
    // exact list of texts below rules out such leftovers on screen.
    QVERIFY(!pane.model().reply(section));
    QCOMPARE(pane.texts(section), (QStringList { "The runner's reply couldn't be read.", "Retry" }));
}

void tst_RunAI::failedSectionRecoversOnReload()
{
    Test::RunDetailFixture f;
    QVERIFY(f.start(QStringLiteral("completed")));
    // Both sections fail with a 503 whose body has an error text; the card shows that text, not
    // the status code.
    f.runner.server.route(
        "GET", "/api/runs/r1/ai/quality", FakeResponse::json(R"({"error":"model offline"})", 503));
    f.runner.server.route(
        "GET", "/api/runs/r1/ai/blame", FakeResponse::json(R"({"error":"model offline"})", 503));
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    RunAIPane pane(model);
    pane.show();
    QTRY_COMPARE(pane.texts(QStringLiteral("quality")), (QStringList { "model offline", "Retry" }));
    // Blame must have failed before Retry is pressed on the quality card, since Retry covers the
    // sections that have failed by then.
    QTRY_VERIFY(pane.model().error(QStringLiteral("blame")));
    // A failure line's Retry asks again for every section that failed.
    f.runner.server.route("GET", "/api/runs/r1/ai/quality", FakeResponse::json(R"({"score":85})"));
    f.runner.server.route(
        "GET", "/api/runs/r1/ai/blame", FakeResponse::json(R"({"blame":"flaky_selector"})"));
    // The counts are taken before the click, so the checks for one more request measure only what
    // Retry sends.
    const int asked = f.requestsTo(QStringLiteral("/api/runs/r1/ai/quality"));
    const int askedBlame = f.requestsTo(QStringLiteral("/api/runs/r1/ai/blame"));
    // Looks the button up afresh at each call and returns null while none is visible, so it can be
    // polled.
    const auto retry = [&]() -> QPushButton * {
        for (QPushButton *button : pane.card(QStringLiteral("quality"))->findChildren<QPushButton *>())
            if (button->isVisible() && button->text() == u"Retry")
                return button;
        return nullptr;
    };
    // A button added to a card on screen shows a turn later.
    QTRY_VERIFY(retry());
    retry()->click();
    QTRY_VERIFY(pane.texts(QStringLiteral("quality")).contains(u"85"));
    QCOMPARE(f.requestsTo(QStringLiteral("/api/runs/r1/ai/quality")), asked + 1);
    QTRY_VERIFY(!pane.model().error(QStringLiteral("blame")));
    QCOMPARE(f.requestsTo(QStringLiteral("/api/runs/r1/ai/blame")), askedBlame + 1);
    QVERIFY(!pane.texts(QStringLiteral("quality")).contains(u"Retry"));
    // A failed reload keeps the reply on show.
    f.runner.server.route("GET", "/api/runs/r1/ai/quality", FakeResponse::json(R"({"error":"again"})", 500));
    // This time the section already has a reply, so the error is added as a line beside the score
    // of 85. The invisible characters around the runner's text are Unicode direction isolates,
    // which keep right-to-left text from reordering the sentence.
    pane.reloadButton(QStringLiteral("quality"))->click();
    QTRY_VERIFY(!pane.model().isLoading(QStringLiteral("quality")));
    QVERIFY(pane.texts(QStringLiteral("quality")).contains(u"85"));
    QVERIFY(pane.texts(QStringLiteral("quality")).contains(u"Couldn't refresh: \u2068again\u2069"));
    // Two loads of one section: the newer wins and the section loads until it ends.
    f.runner.server.route("GET", "/api/runs/r1/ai/quality", FakeResponse::held());
    // Both requests are held at the server, so the test decides which is answered. Releasing the
    // one at index 1, the second, ends the loading with score 12 although the first has had no
    // answer.
    pane.model().load(QStringLiteral("quality"));
    pane.model().load(QStringLiteral("quality"));
    QTRY_COMPARE(f.runner.server.heldCount(), 2);
    QTest::qWait(20); // the section stays loading meanwhile
    QVERIFY(pane.model().isLoading(QStringLiteral("quality")));
    f.runner.server.release(1, FakeResponse::json(R"({"score":12})"));
    QTRY_VERIFY(!pane.model().isLoading(QStringLiteral("quality")));
    QVERIFY(pane.model().reply(QStringLiteral("quality")));
    QCOMPARE(RunAI::scoreText(*pane.model().reply(QStringLiteral("quality"))), "12");
}

// A megabyte written by the analysis, in every text a card shows: each card shows its start, so
// laying the tab out takes no whole text.
void tst_RunAI::longRepliesShowTheirStart()
{
    const QByteArray text(1'000'000, 'w');
    Test::RunDetailFixture f;
    QVERIFY(f.start(QStringLiteral("failed")));
    // The same long text fills every text field, so one reply covers whichever field a section
    // displays.
    for (const QString &section : RunAI::sections)
        f.runner.server.route("GET", u"/api/runs/r1/ai/" + section,
            FakeResponse::json(R"({"score":9,"blame":")" + text + R"(","reason":")" + text
                + R"(","clusterLabel":")" + text + R"(","postmortem":")" + text + R"(","failureCause":")"
                + text + R"(","suggestions":[")" + text + R"(",{"title":")" + text + R"(","detail":")" + text
                + R"("}]})"));
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    RunAIPane pane(model);
    pane.show();
    for (const QString &section : RunAI::sections)
        QTRY_VERIFY(pane.model().reply(section));
    for (const QString &section : RunAI::sections) {
        const QStringList texts = pane.texts(section);
        // Looking for the cut text with its ellipsis keeps a blank card from passing. Quality is
        // exempt because its card is built from a number here. The messages print at most 20
        // characters of a text that is too long.
        QVERIFY2(section == u"quality" || texts.join(QString()).contains(u"ww…"), qPrintable(section));
        for (const QString &shown : texts)
            QVERIFY2(
                shown.size() <= 2 * OutsideText::shownLimit, qPrintable(section + u": " + shown.left(20)));
    }
}

// The class with Q_OBJECT is declared in a .cpp, so its moc output has to be included here, after
// the class, or the test won't link.
PELORIN_TEST(tst_RunAI)
#include "tst_RunAI.moc"
