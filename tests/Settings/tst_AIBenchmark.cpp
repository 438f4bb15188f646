#include "PageWidths.h"
#include "Panes/PaneState.h"
#include "Panes/RunnerPane.h"
#include "Settings/AI/AIBenchmarkModel.h"
#include "Settings/AI/AIBenchmarkTab.h"
#include "SettingsFixture.h"
#include "Shared/OutsideText.h"
#include "TestMetaTypes.h"
#include "TestRegistry.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

class tst_AIBenchmark : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A row names its provider; figures the runner left out show as none, and a member of the
    // wrong type fails the row (an empty text is row "" below, no row is "!").
    void resultsReadAsTheRunnerWritesThem_data()
    {
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<QString>("row");
        QTest::newRow("gemini") << QByteArray(
            R"({"provider":"gemini","latencyMs":1234,"tokens":56,"outputSnippet":"Hi"})")
                                << u"Google Gemini|1234 ms · 56 tokens|-"_s;
        QTest::newRow("no figures") << QByteArray(R"({"provider":"mistral"})") << u"Mistral||-"_s;
        QTest::newRow("empty error") << QByteArray(R"({"provider":"openai","error":""})") << u"OpenAI||"_s;
        QTest::newRow("null error") << QByteArray(R"({"provider":"openai","error":null})") << u"OpenAI||-"_s;
        // Read as the runner writes them: a flag for an error is its text, a count as text is
        // that count, a missing provider is an empty one.
        QTest::newRow("false error") << QByteArray(R"({"provider":"openai","error":false})")
                                     << u"OpenAI||false"_s;
        QTest::newRow("no provider") << QByteArray(R"({"latencyMs":3})") << u"|3 ms|-"_s;
        QTest::newRow("latency text")
            << QByteArray(R"({"provider":"openai","latencyMs":"3"})") << u"OpenAI|3 ms|-"_s;
        QTest::newRow("not an object") << QByteArray("[]") << u"!"_s;
    }
    void resultsReadAsTheRunnerWritesThem()
    {
        QFETCH(QByteArray, element);
        QFETCH(QString, row);
        const auto result = RunnerClient::decode<AIBenchmarkResult>(*JSONValue::parse(element));
        if (row == u"!") {
            QVERIFY(!result);
            return;
        }
        QVERIFY(result);
        QCOMPARE(
            QStringList({ result->name(), result->figures(), result->error.value_or(Outside(u"-"_s)).wire() })
                .join(u'|'),
            row);
    }

    void runSendsTheChosenProvidersInTableOrder()
    {
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        f.runner.route("POST", u"/api/ai-models/benchmark"_s, FakeResponse::held());
        AIBenchmarkTab tab(*f.model);
        tab.show();
        QTRY_COMPARE(tab.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        QVERIFY(!tab.resultsBox()->isVisible());
        for (QCheckBox *toggle : tab.toggles()) {
            if (toggle->isChecked())
                toggle->click();
        }
        QVERIFY(!tab.runButton()->isEnabled());
        tab.toggles().at(3)->click(); // Ollama first, then OpenAI
        tab.toggles().at(0)->click();
        tab.promptField()->selectAll();
        QTest::keyClick(tab.promptField(), Qt::Key_Delete); // an empty prompt is still sent
        QVERIFY(tab.runButton()->isEnabled());
        tab.runButton()->click();
        QVERIFY(!tab.runButton()->isEnabled());
        QTRY_COMPARE(f.runner.heldCount(), 1);
        QCOMPARE(
            f.runner.heldRequest(0).body, QByteArray(R"({"providers":["openai","ollama"],"prompt":""})"));
        f.runner.release(0,
            FakeResponse::json(
                R"({"results":[{"provider":"openai","latencyMs":10,"tokens":3},{"provider":"ollama","error":"not running"}]})"));
        QTRY_VERIFY(tab.runButton()->isEnabled());
        QVERIFY(tab.resultsBox()->isVisible());
        QCOMPARE(tab.findChildren<QWidget *>(u"result"_s).size(), 2);
        QCOMPARE(tab.findChildren<QLabel *>(u"error"_s).first()->text(), u"not running"_s);

        // A failure keeps the rows; another shape clears them.
        f.runner.route("POST", u"/api/ai-models/benchmark"_s, FakeResponse::json(R"({"error":"Busy"})", 503));
        tab.runButton()->click();
        QTRY_COMPARE(tab.model().state().error(), std::optional(u"Busy"_s));
        QCOMPARE(tab.model().results().size(), 2);
        for (const char *shape : { R"({"results":[]})", "{}", R"({"results":{}})", "[1]" }) {
            tab.model().apply(*JSONValue::parse(shape));
            QVERIFY2(tab.model().results().isEmpty(), shape);
        }
        QVERIFY(!tab.resultsBox()->isVisible());
    }

    // A result's model, error and answer 300 characters without a space, and an answer of a
    // megabyte: each row shows a bounded start, and the tab, about 600 wide in the smallest
    // settings window, is widened by none of them.
    void longTextsKeepTheTabInsideItsWindow()
    {
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        AIBenchmarkTab tab(*f.model);
        tab.resize(600, 700);
        tab.show();
        QTRY_COMPARE(tab.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        const QString m(300, u'm');
        QVERIFY(tab.model().apply(*JSONValue::parse(
            QStringLiteral(R"({"results":[{"provider":"openai","model":"%1","outputSnippet":"%1 %2"},
                {"provider":"ollama","model":"%1","error":"%1"}]})")
                .arg(m, QString(1'000'000, u'x'))
                .toUtf8())));
        QTRY_COMPARE(tab.findChildren<QWidget *>(u"result"_s).size(), 2);
        for (const QLabel *label : tab.resultsBox()->findChildren<QLabel *>())
            QVERIFY2(label->text().size()
                    <= OutsideText::shownLimit + OutsideText::shownLimit / OutsideText::unbrokenRun + 1,
                qPrintable(QString::number(label->text().size())));
        const QString wide = Test::tooWide(&tab, 600);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
    }
};

PELORIN_TEST(tst_AIBenchmark)
#include "tst_AIBenchmark.moc"
