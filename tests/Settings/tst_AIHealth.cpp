/*
 * Checks the provider health list at three levels: one record decoded into its display words, the
 * tab with its rows and Refresh button, and the model alone with refreshes that overlap. The rule
 * behind the later tests is that rows already shown are replaced only by a readable answer to the
 * newest request. Errors and odd shapes are fed through routes or straight into apply(), and held
 * responses let a test choose the order in which answers arrive.
 */
#include "PageWidths.h"
#include "Panes/PaneState.h"
#include "Panes/RunnerPane.h"
#include "Settings/AI/AIHealthModel.h"
#include "Settings/AI/AIHealthTab.h"
#include "SettingsFixture.h"
#include "Shared/OutsideText.h"
#include "TestMetaTypes.h"
#include "TestRegistry.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

class tst_AIHealth : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A row reads name|status word|colour|calls line|dated or none, joined in that order by the
    // test below.
    void recordsReadAsTheRunnerWritesThem_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("row");
        // The error rate is cut, not rounded: 8.7 shows as 8%, where rounding would give 9%.
        QTest::newRow("ok, truncated rate")
            << QByteArray(R"({"provider":"openai","status":"ok","totalCalls24h":12,"errorRate24h":8.7})")
            << u"OpenAI|Ok|green|12 calls · 8% errors|none"_s;
        // The word is cased for display, so "OK" and "ok" both show as Ok, but the colour needs
        // the exact "ok". A provider that isn't known gets a capital on each word.
        QTest::newRow("case-sensitive status") << QByteArray(R"({"provider":"my llm","status":"OK"})")
                                               << u"My Llm|Ok|secondary|0 calls · 0% errors|none"_s;
        // One call takes the singular, and a number in lastCallAt is read as a date.
        QTest::newRow("degraded, dated") << QByteArray(
            R"({"provider":"claude","status":"degraded","totalCalls24h":1,"lastCallAt":1700000000})")
                                         << u"Claude (Anthropic)|Degraded|orange|1 call · 0% errors|dated"_s;
        // Members in the runner's other forms read as their defaults or their values; a row that is
        // no record fails ("!").
        QTest::newRow("not an object") << QByteArray("7") << u"!"_s;
        QTest::newRow("no provider") << QByteArray(R"({"status":"ok"})")
                                     << u"|Ok|green|0 calls · 0% errors|none"_s;
        // A status that is a number shows as its digits; it neither fails the record nor turns
        // into Unknown, which stands for a missing status.
        QTest::newRow("status of 5") << QByteArray(R"({"provider":"openai","status":5})")
                                     << u"OpenAI|5|secondary|0 calls · 0% errors|none"_s;
        QTest::newRow("no status") << QByteArray(R"({"provider":"openai"})")
                                   << u"OpenAI|Unknown|secondary|0 calls · 0% errors|none"_s;
        QTest::newRow("calls as text") << QByteArray(R"({"provider":"openai","totalCalls24h":"12"})")
                                       << u"OpenAI|Unknown|secondary|12 calls · 0% errors|none"_s;
        // A date that can't be read is dropped alone, and the rest of the record is kept.
        QTest::newRow("a date that is none") << QByteArray(R"({"provider":"openai","lastCallAt":"soon"})")
                                             << u"OpenAI|Unknown|secondary|0 calls · 0% errors|none"_s;
    }
    void recordsReadAsTheRunnerWritesThem()
    {
        QFETCH(QByteArray, record);
        QFETCH(QString, row);
        const auto read = RunnerClient::decode<AIProviderHealth>(*JSONValue::parse(record));
        if (row == u"!") {
            QVERIFY(!read);
            return;
        }
        QVERIFY(read);
        const AIProviderHealth &health = *read;
        // Any colour other than green or orange is written as "secondary" here, so the rows tell
        // just these three cases apart.
        const QString color = health.statusColor() == NamedColor::Green ? u"green"_s
            : health.statusColor() == NamedColor::Orange                ? u"orange"_s
                                                                        : u"secondary"_s;
        QCOMPARE(QStringList({ health.name(), health.statusWord(), color, health.callsLine(),
                                 health.lastCallAt ? u"dated"_s : u"none"_s })
                     .join(u'|'),
            row);
    }

    // A provider and a status of the runner's own show cased from their bounded start: the row's
    // labels held a megabyte of each whole.
    void wordsOfTheRunnersOwnShowTheirStart()
    {
        const QString provider(1 << 20, u'p');
        const QString status(1 << 20, u's');
        const auto read = RunnerClient::decode<AIProviderHealth>(
            JSONValue::object({ { u"provider"_s, provider }, { u"status"_s, status } }));
        QVERIFY(read);
        // The expected starts have one capital, so the check covers both the casing and the length
        // of the cut text.
        for (const auto &[shown, start] :
            { std::pair { read->name(), u"Ppp"_s }, { read->statusWord(), u"Sss"_s } })
            QVERIFY2(shown.text().startsWith(start) && shown.text().size() <= OutsideText::rowLimit + 1,
                qPrintable(QString::number(shown.text().size())));
        // Only the shown words are cut; the record keeps the provider whole.
        QCOMPARE(read->provider, provider);
    }

    void replyShapesAndAFailedRefresh()
    {
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        // The second provider has no status and still gets its row, so two rows are expected.
        f.runner.route("GET", u"/api/ai-models/providers/health"_s,
            FakeResponse::json(
                R"({"providers":[{"provider":"gemini","status":"ok"},{"provider":"ollama"}]})"));
        AIHealthTab tab(*f.model);
        tab.show();
        QTRY_COMPARE(tab.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        QCOMPARE(tab.findChildren<QWidget *>(u"provider"_s).size(), 2);

        // Setting the same method and path again replaces the earlier answer, so the next refresh
        // gets the 503.
        f.runner.route("GET", u"/api/ai-models/providers/health"_s,
            FakeResponse::json(R"({"error":"Stats offline"})", 503));
        tab.refreshButton()->click();
        QTRY_COMPARE(tab.model().state().error(), std::optional(u"Stats offline"_s));
        QCOMPARE(tab.model().providers().size(), 2); // the earlier rows stay

        // A reply without its list is unreadable: the rows stay, never an empty list.
        for (const char *shape : { "[]", R"({"other":1})", R"({"providers":{}})" }) {
            // apply() is called directly and no request is made, so its result alone tells that
            // the shape was refused. An object in place of the list is refused too, not taken as
            // an empty list.
            QVERIFY2(!tab.model().apply(*JSONValue::parse(shape)), shape);
            QCOMPARE(tab.model().providers().size(), 2);
        }
    }

    // A 300-character provider and status end in an ellipsis instead of widening the tab.
    void longWordsKeepTheTabInsideItsWindow()
    {
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        const QString word(300, u'w');
        f.runner.route("GET", u"/api/ai-models/providers/health"_s,
            FakeResponse::json(*JSONValue::object(
                { { u"providers"_s,
                    JSONValue::array(
                        { JSONValue::object({ { u"provider"_s, word }, { u"status"_s, word } }) }) } })
                                    .serialize()));
        AIHealthTab tab(*f.model);
        tab.show();
        QTRY_COMPARE(tab.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        // The row has to exist before widths are measured, since a tab without rows would pass the
        // width check for nothing.
        QCOMPARE(tab.findChildren<QWidget *>(u"provider"_s).size(), 1);
        // The result is empty when nothing is too wide; otherwise it is printed as the reason for
        // the failure.
        const QString wide = Test::tooWideAtEitherSize(tab);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
    }

    // Refresh pressed twice: the older answer, released last, is not shown.
    void newestRefreshWins()
    {
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        f.runner.route("GET", u"/api/ai-models/providers/health"_s, FakeResponse::held());
        AIHealthModel model(*f.model);
        model.refresh();
        // Waiting for each request to arrive fixes the numbering: held request 0 is the older
        // refresh and 1 the newer.
        QTRY_COMPARE(f.runner.heldCount(), 1);
        model.refresh();
        QTRY_COMPARE(f.runner.heldCount(), 2);
        // The spy starts after both refreshes were sent, so it counts changes that come from the
        // answers and not from starting the requests.
        QSignalSpy applied(&model, &AIHealthModel::changed);
        f.runner.release(1, FakeResponse::json(R"({"providers":[{"provider":"new"}]})"));
        QTRY_COMPARE(model.providers().size(), 1);
        // The old answer has two rows and the new one has one, so a list that took the late answer
        // would differ in size.
        f.runner.release(0, FakeResponse::json(R"({"providers":[{"provider":"old"},{"provider":"old"}]})"));
        // A third load settles after the old answer went out: only two loads were ever applied.
        f.runner.route(
            "GET", u"/api/ai-models/providers/health"_s, FakeResponse::json(R"({"providers":[]})"));
        // There is no signal to wait for when an answer is ignored. This further refresh gives the
        // test something to wait for, and its empty list can't be mistaken for either earlier
        // answer.
        model.refresh();
        QTRY_VERIFY(model.providers().isEmpty());
        // The two changes are the "new" row and the empty list; a third would mean that the old
        // answer was applied.
        QCOMPARE(applied.count(), 2);
        // An overtaken answer must not be reported as a failure either.
        QVERIFY(!model.state().error());
    }
};

PELORIN_TEST(tst_AIHealth)
#include "tst_AIHealth.moc"
