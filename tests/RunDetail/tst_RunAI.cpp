#include "JsonFixture.h"
#include "RunDetailFixture.h"
#include "TestRegistry.h"

#include "RunDetail/RunAIPane.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Pelorin;
using Test::FakeResponse;

class tst_RunAI : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readers_data();
    void readers();
    void suggestionItems();
    void loadsBySectionAndStatus_data();
    void loadsBySectionAndStatus();
    void repliesItCantReadFailTheirCard_data();
    void repliesItCantReadFailTheirCard();
    void failedSectionRecoversOnReload();
};

void tst_RunAI::readers_data()
{
    QTest::addColumn<QByteArray>("quality");
    QTest::addColumn<qint64>("score");
    QTest::addColumn<int>("color");
    QTest::newRow("79.9") << QByteArray(R"({"score":79.9})") << qint64(79) << int(NamedColor::Orange);
    QTest::newRow("80") << QByteArray(R"({"score":80})") << qint64(80) << int(NamedColor::Green);
    QTest::newRow("50") << QByteArray(R"({"score":"50"})") << qint64(50) << int(NamedColor::Orange);
    QTest::newRow("49.9") << QByteArray(R"({"score":49.9})") << qint64(49) << int(NamedColor::Red);
    QTest::newRow("none") << QByteArray(R"({})") << qint64(0) << int(NamedColor::Red);
}

void tst_RunAI::readers()
{
    QFETCH(QByteArray, quality);
    QFETCH(qint64, score);
    QFETCH(int, color);
    QCOMPARE(RunAI::score(Test::json(quality)), score);
    QCOMPARE(int(RunAI::scoreColor(Test::json(quality))), color);

    const QList<RunAI::Dimension> dims
        = RunAI::dimensions(Test::json(R"({"dimensions":{"errorHandling":120,"coverage":-5,"a":"x"}})"));
    QCOMPARE(dims.size(), 3);
    QCOMPARE(dims.at(0).label, QStringLiteral("A"));
    QCOMPARE(dims.at(1).label, QStringLiteral("Coverage"));
    QCOMPARE(dims.at(1).bar, 0.0);
    QCOMPARE(dims.at(1).value, -5);
    QCOMPARE(dims.at(2).label, QStringLiteral("Error Handling"));
    QCOMPARE(dims.at(2).bar, 100.0);
    QCOMPARE(dims.at(2).value, 120);
    QCOMPARE(
        RunAI::blameTitle(Test::json(R"({"blame":"flaky_selector"})")), QStringLiteral("Flaky Selector"));
    QCOMPARE(RunAI::blameTitle(Test::json("{}")), QStringLiteral("Unknown"));
    QVERIFY(!RunAI::confidenceText(Test::json("{}")));
    QVERIFY(RunAI::confidenceText(Test::json(R"({"confidence":0.82})"))->contains(u"82"));
    QCOMPARE(RunAI::postmortemText(Test::json(R"({"summary":"s"})")), QStringLiteral("s"));
    QCOMPARE(RunAI::postmortemText(Test::json("{}")), QStringLiteral("No postmortem available."));
}

void tst_RunAI::suggestionItems()
{
    const QList<RunAI::Suggestion> items = RunAI::suggestions(
        Test::json(R"(["plain",{"message":"m","detail":"d"},{"x":1},{"title":"t","description":"a"}])"));
    QCOMPARE(items.size(), 4);
    QCOMPARE(items.at(0).title, QStringLiteral("plain"));
    QVERIFY(!items.at(0).detail);
    QCOMPARE(items.at(1).title, QStringLiteral("m"));
    QCOMPARE(items.at(1).detail, QStringLiteral("d"));
    QCOMPARE(items.at(2).title, QStringLiteral(R"({"x":1})"));
    QCOMPARE(items.at(3).detail, QStringLiteral("a"));
    QVERIFY(RunAI::suggestions(Test::json("{}")).isEmpty());
}

void tst_RunAI::loadsBySectionAndStatus_data()
{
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
    for (const QString &section : RunAI::sections)
        f.runner.server.route("GET", u"/api/runs/r1/ai/" + section,
            FakeResponse::json(R"({"score":90,"blame":"x","suggestions":[],"postmortem":"p"})"));
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    RunAIPane pane(model);
    pane.show();
    QTRY_VERIFY(pane.model().reply(QStringLiteral("quality")));
    QTRY_VERIFY(!pane.model().isLoading(QStringLiteral("suggestions")));
    int sent = 0;
    for (const QString &section : RunAI::sections)
        sent += f.requestsTo(u"/api/runs/r1/ai/" + section);
    QCOMPARE(sent, requests);
    QVERIFY(pane.texts(QStringLiteral("suggestions")).contains(u"No suggestions for this run."));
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
    for (const QString &other : RunAI::sections)
        f.runner.server.route("GET", u"/api/runs/r1/ai/" + other,
            FakeResponse::json(other == section ? reply : QByteArray(R"({"score":90,"suggestions":[]})")));
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    RunAIPane pane(model);
    pane.show();
    QTRY_VERIFY(pane.model().error(section));
    QCOMPARE(*pane.model().error(section), QStringLiteral("The runner's reply couldn't be read."));
    QVERIFY(!pane.model().reply(section));
    QCOMPARE(pane.texts(section), (QStringList { "The runner's reply couldn't be read.", "Retry" }));
}

void tst_RunAI::failedSectionRecoversOnReload()
{
    Test::RunDetailFixture f;
    QVERIFY(f.start(QStringLiteral("completed")));
    f.runner.server.route(
        "GET", "/api/runs/r1/ai/quality", FakeResponse::json(R"({"error":"model offline"})", 503));
    f.runner.server.route(
        "GET", "/api/runs/r1/ai/blame", FakeResponse::json(R"({"error":"model offline"})", 503));
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    RunAIPane pane(model);
    pane.show();
    QTRY_COMPARE(pane.texts(QStringLiteral("quality")), (QStringList { "model offline", "Retry" }));
    QTRY_VERIFY(pane.model().error(QStringLiteral("blame")));
    // A failure line's Retry asks again for every section that failed.
    f.runner.server.route("GET", "/api/runs/r1/ai/quality", FakeResponse::json(R"({"score":85})"));
    f.runner.server.route(
        "GET", "/api/runs/r1/ai/blame", FakeResponse::json(R"({"category":"flaky_selector"})"));
    const int asked = f.requestsTo(QStringLiteral("/api/runs/r1/ai/quality"));
    const int askedBlame = f.requestsTo(QStringLiteral("/api/runs/r1/ai/blame"));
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
    pane.reloadButton(QStringLiteral("quality"))->click();
    QTRY_VERIFY(!pane.model().isLoading(QStringLiteral("quality")));
    QVERIFY(pane.texts(QStringLiteral("quality")).contains(u"85"));
    QVERIFY(pane.texts(QStringLiteral("quality")).contains(u"Couldn't refresh: \u2068again\u2069"));
    // Two loads of one section: the newer wins and the section loads until it ends.
    f.runner.server.route("GET", "/api/runs/r1/ai/quality", FakeResponse::held());
    pane.model().load(QStringLiteral("quality"));
    pane.model().load(QStringLiteral("quality"));
    QTRY_COMPARE(f.runner.server.heldCount(), 2);
    QTest::qWait(20); // the section stays loading meanwhile
    QVERIFY(pane.model().isLoading(QStringLiteral("quality")));
    f.runner.server.release(1, FakeResponse::json(R"({"score":12})"));
    QTRY_VERIFY(!pane.model().isLoading(QStringLiteral("quality")));
    QCOMPARE(RunAI::score(*pane.model().reply(QStringLiteral("quality"))), 12);
}

PELORIN_TEST(tst_RunAI)
#include "tst_RunAI.moc"
