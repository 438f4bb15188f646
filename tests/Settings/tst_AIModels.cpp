/*
 * Covers the custom model registry from its data to its pane: decoding the list, the sheet that
 * registers a model, the rows and their widths, removal, and the pane that remembers its chosen
 * tab. Tests of data alone call apply() or the sheet's model directly and need no running runner.
 * The others use AIModelsFixture, which signs in and routes the list before any tab or model
 * exists. Registering and removing both end in a reload of the list, so many checks count GET
 * requests or change the GET answer to prove that the reload took place.
 */
#include "PageWidths.h"
#include "Panes/PaneState.h"
#include "Panes/RunnerPane.h"
#include "Settings/AI/AICustomModelSheet.h"
#include "Settings/AI/AIModelPicker.h"
#include "Settings/AI/AIModelRegistry.h"
#include "Settings/AI/AIModelRegistryTab.h"
#include "Settings/AI/AIModelsPane.h"
#include "Settings/AI/AIShared.h"
#include "SettingsFixture.h"
#include "Shared/OutsideText.h"
#include "TestMetaTypes.h"
#include "TestRegistry.h"
#include "Widgets/Labels.h"
#include "Widgets/SegmentedControl.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

namespace {

// Picks the registry's requests of one method, in order of arrival, leaving out the health and
// account checks that the runner also receives. The prefix takes in the removals, whose path goes
// on with an id.
QList<Test::FakeRequest> aiModelsRequests(const Test::FakeServer &runner, const QByteArray &method)
{
    QList<Test::FakeRequest> out;
    for (const auto &request : runner.requests()) {
        if (request.method == method && request.path.startsWith(u"/api/ai-models/custom"))
            out.append(request);
    }
    return out;
}

// A ready runner that serves the given list. The routes are set before a test can build its tab or
// model, so the first load already finds them.
struct AIModelsFixture
{
    Test::SettingsFixture f;

    explicit AIModelsFixture(const QByteArray &list)
    {
        QCoro::waitFor(f.supervisor().start());
        // QVERIFY in a constructor would by default only leave the constructor and let the test
        // run on with a runner that isn't ready, so this ends the program instead.
        if (!f.makeReady())
            qFatal("runner not ready");
        f.runner.route("GET", u"/api/ai-models/custom"_s, FakeResponse::json(list));
        f.runner.route("POST", u"/api/ai-models/custom"_s, FakeResponse::json("{}"));
    }
};

// Each entry covers a different case: the first has its model id under both spellings, the second
// has no id, and the third has a date but neither provider nor model id.
const QByteArray aiModelsList = R"([
    {"id":"42","nickname":"Triage","provider":"ollama","model_id":"llama3.2:tuned","modelId":"ignored"},
    {"nickname":"Azure one","provider":"azure openai","modelId":"gpt-x","notes":"EU region"},
    {"id":"m3","nickname":"Third","created_at":"2026-12-01T10:00:00Z"}])";

} // namespace

class tst_AIModels : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void customModelsDecodeStrictly()
    {
        // The runner is never started here, as the replies are passed straight to apply().
        Test::SettingsFixture f;
        AIModelRegistryModel model(*f.model);
        model.apply(*JSONValue::parse(aiModelsList));
        const auto &models = model.models();
        QCOMPARE(models.size(), 3);
        QCOMPARE(models.at(0).id, u"42"_s);
        // When both spellings are present, model_id wins over modelId; the second entry shows that
        // modelId alone is read as well.
        QCOMPARE(models.at(0).modelId.wire(), u"llama3.2:tuned"_s);
        // U+2068 and U+2069 isolate each part's text direction, so a right-to-left provider or
        // model id can't reorder the other part or the dot between them.
        QCOMPARE(models.at(0).detail(), u"\u2068Ollama (Local)\u2069 · \u2068llama3.2:tuned\u2069"_s);
        QCOMPARE(models.at(1).modelId.wire(), u"gpt-x"_s);
        QCOMPARE(models.at(1).detail(), u"\u2068Azure Openai\u2069 · \u2068gpt-x\u2069"_s);
        QCOMPARE(models.at(1).id.wire().size(), 36);
        // The row gets a generated id so that it can be listed, while runnerId stays empty. That
        // keeps a made-up id apart from one the runner knows.
        QVERIFY(!models.at(1).runnerId);
        QVERIFY(models.at(2).createdAt);
        // This is a copy on purpose: models refers to the model's own list, which the next apply()
        // replaces.
        const Outside generated = models.at(1).id;
        model.apply(*JSONValue::parse(aiModelsList));
        QVERIFY(model.models().at(1).id != generated); // a fresh row key on every load

        // The list is the reply itself, whole: anything else is unreadable and changes nothing.
        // Members in the runner's other forms read: a number id is its digits, a number nickname its
        // text, a date that is none no date.
        for (const char *other :
            { R"([{"id":42}])", R"([{"id":"a","nickname":5}])", R"([{"id":"a","created_at":"x"}])" }) {
            // A new model for each form makes the size of 1 come from this reply and not from an
            // earlier one.
            AIModelRegistryModel reading(*f.model);
            QVERIFY2(reading.apply(*JSONValue::parse(other)), other);
            QCOMPARE(reading.models().size(), 1);
        }
        // One bad element refuses the whole reply: in the last case the valid "a" is not taken
        // either, and the three earlier models stay.
        for (const char *bad :
            { R"({"models":[{"id":"a"}]})", R"([1,"two",null])", R"([{"id":"a"},{"id":true}])" }) {
            QVERIFY2(!model.apply(*JSONValue::parse(bad)), bad);
            QCOMPARE(model.models().size(), 3);
        }
    }

    void sheetBodyAndEnabling()
    {
        int calls = 0;
        // The outer lambda is no coroutine, so the count rises as soon as it is called. The inner
        // one is a coroutine but captures nothing, so it may outlive the temporary lambda that
        // started it.
        AICustomModelSheetModel sheet([&calls](JSONValue) -> QCoro::Task<std::optional<ShownText>> {
            ++calls;
            return []() -> QCoro::Task<std::optional<ShownText>> { co_return std::nullopt; }();
        });
        QVERIFY(!sheet.canRegister());
        sheet.setNickname(u"   "_s);
        sheet.setModelId(u"m"_s);
        QVERIFY(!sheet.canRegister()); // a nickname of blanks
        sheet.setNickname(u"\n"_s);
        QVERIFY(sheet.canRegister()); // a line break counts
        sheet.setNickname(u"  Classifier\t"_s);
        sheet.setModelId(u" ft:gpt-4o:acme "_s);
        sheet.setNotes(u" keep \n"_s);
        // The nickname and model id are trimmed but the notes go out as typed, with their blanks
        // and line break. The provider was never set, so "openai" is the sheet's default.
        QCOMPARE(sheet.body(),
            *JSONValue::parse(
                R"({"nickname":"Classifier","provider":"openai","modelId":"ft:gpt-4o:acme","notes":" keep \n"})"));
        sheet.setNotes(QString());
        QCOMPARE(sheet.body()["notes"].string(), QString());
        // Setting fields, asking canRegister() and building the body must not send anything.
        QCOMPARE(calls, 0);
    }

    // A custom model's row is made of the runner's texts: each shows a bounded start, and a long
    // name, model id or notes neither holds the page nor widens it.
    void aRowShowsTheStartOfALongText()
    {
        const QString huge(200'000, u'm');
        AIModelsFixture a(QJsonDocument(
            QJsonArray { QJsonObject { { u"id"_s, u"a"_s }, { u"nickname"_s, huge },
                { u"provider"_s, u"openai"_s }, { u"modelId"_s, huge }, { u"notes"_s, huge } } })
                              .toJson());
        AIModelRegistryTab tab(*a.f.model);
        tab.resize(720, 640);
        tab.show();
        QTRY_COMPARE(tab.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        const QList<QWidget *> rows = tab.findChildren<QWidget *>(u"customModel"_s);
        QCOMPARE(rows.size(), 1);
        const QList<QLabel *> labels = rows.at(0)->findChildren<QLabel *>();
        QCOMPARE(labels.size(), 3);
        // The limit allows one added character for each unbrokenRun characters shown, and one
        // more.
        for (QLabel *label : labels) {
            // An elided label keeps its whole text but measures and paints only its start.
            const QString shown = dynamic_cast<ElidedLabel *>(label)
                ? static_cast<ElidedLabel *>(label)->shownText()
                : label->text();
            QVERIFY2(shown.size()
                    <= OutsideText::shownLimit + OutsideText::shownLimit / OutsideText::unbrokenRun + 1,
                qPrintable(QString::number(shown.size())));
        }
        // The minimum width is what a row would force on the page. Its actual width follows the
        // window and would hide a row that wants more.
        QVERIFY2(rows.at(0)->minimumSizeHint().width() <= 720,
            qPrintable(QString::number(rows.at(0)->minimumSizeHint().width())));
    }

    // A custom model's texts and an unknown provider 300 characters without a space: the tab,
    // about 600 wide in the smallest settings window, is widened by none of them.
    void longTextsKeepTheTabInsideItsWindow()
    {
        // The provider is long as well, so the row can't fall back on a short built-in name.
        const QString m(300, u'm');
        AIModelsFixture a(QJsonDocument(QJsonArray { QJsonObject { { u"id"_s, u"a"_s }, { u"nickname"_s, m },
                                            { u"provider"_s, m }, { u"modelId"_s, m }, { u"notes"_s, m } } })
                              .toJson());
        AIModelRegistryTab tab(*a.f.model);
        tab.resize(600, 640);
        tab.show();
        QTRY_COMPARE(tab.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        // The row must be there first, since an empty registry would pass the width check for
        // nothing.
        QTRY_COMPARE(tab.findChildren<QWidget *>(u"customModel"_s).size(), 1);
        const QString wide = Test::tooWide(&tab, 600);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
    }

    void registerReloadsBeforeTheSheetCloses()
    {
        AIModelsFixture a(aiModelsList);
        AIModelRegistryTab tab(*a.f.model);
        tab.show();
        QTRY_COMPARE(tab.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        QCOMPARE(tab.findChildren<QWidget *>(u"customModel"_s).size(), 3);
        tab.resize(720, 640);
        // A model's notes wrap at the row's width, not in a column beside a stretch.
        QTRY_VERIFY(tab.findChildren<QWidget *>(u"customModel"_s).at(1)->width() > 400);
        for (QWidget *row : tab.findChildren<QWidget *>(u"customModel"_s)) {
            for (QLabel *label : row->findChildren<QLabel *>()) {
                if (label->text() == u"EU region"_s)
                    QVERIFY2(
                        label->width() > row->width() * 3 / 4, qPrintable(QString::number(label->width())));
            }
        }
        // Does nothing unless PELORIN_SHOTS is set; the colour scheme is switched for the second
        // grab and then put back.
        Test::saveShotBothSchemes(tab, u"ai-models-registry"_s);

        // A failure goes to the sheet, not the pane; the next attempt's success closes it.
        a.f.runner.route(
            "POST", u"/api/ai-models/custom"_s, FakeResponse::json(R"({"error":"Duplicate nickname"})", 409));
        tab.registerButton()->click();
        // The QPointer turns null when the sheet is deleted, which is how the test sees it close.
        QPointer sheet = tab.sheet();
        QVERIFY(sheet);
        QVERIFY(!sheet->registerButton()->isEnabled());
        QTest::keyClicks(sheet->nicknameField(), u"Triage"_s);
        QTest::keyClicks(sheet->picker()->modelField(), u"x"_s);
        // Return on the button and the click right after it must send one request between them.
        // The two POSTs counted at the end are one for the refused attempt and one for the
        // accepted one.
        QTest::keyClick(sheet->registerButton(), Qt::Key_Return);
        sheet->registerButton()->click();
        QTRY_COMPARE(sheet->errorLabel()->text(), u"Duplicate nickname"_s);
        QVERIFY(!tab.model().state().error());
        QVERIFY(sheet->registerButton()->isEnabled());

        a.f.runner.route("POST", u"/api/ai-models/custom"_s, FakeResponse::json("{}"));
        // The list now has one model instead of three, so a size of 1 can only come from a reload
        // after the registration.
        a.f.runner.route(
            "GET", u"/api/ai-models/custom"_s, FakeResponse::json(R"([{"id":"n","nickname":"New"}])"));
        sheet->registerButton()->click();
        // The click returns before the answer arrives, so this sees the sheet in the middle of the
        // attempt.
        QVERIFY(sheet->errorLabel()->isVisible()); // the old failure stays while the attempt runs
        QTRY_VERIFY(!sheet);
        // This compares once, without waiting: the list must already be new when the sheet is
        // gone. Closing first and reloading later would still show three models here.
        QCOMPARE(tab.model().models().size(), 1); // reloaded before the sheet closed
        QCOMPARE(tab.model().state().notice(), std::optional(u"Model registered."_s));
        const auto posts = aiModelsRequests(a.f.runner, "POST");
        QCOMPARE(posts.size(), 2);
        // The bytes are compared as sent, so the order of the members counts too.
        QCOMPARE(posts.last().body,
            QByteArray(R"({"nickname":"Triage","provider":"openai","modelId":"x","notes":""})"));
    }

    // Cancel during a registration: it still ends, and the registry reloads.
    void sheetClosedDuringRegistration()
    {
        AIModelsFixture a("[]");
        // Holding the answer keeps the registration open for as long as the test needs to cancel
        // the sheet.
        a.f.runner.route("POST", u"/api/ai-models/custom"_s, FakeResponse::held());
        AIModelRegistryTab tab(*a.f.model);
        tab.show();
        QTRY_COMPARE(tab.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        tab.openSheet();
        QPointer sheet = tab.sheet();
        sheet->model().setNickname(u"n"_s);
        sheet->model().setModelId(u"m"_s);
        sheet->registerButton()->click();
        // The request must have reached the runner before Cancel, otherwise the test might cancel
        // a registration that was never sent.
        QTRY_COMPARE(a.f.runner.heldCount(), 1);
        sheet->cancelButton()->click();
        QTRY_VERIFY(!sheet);
        // The new list is routed before the held answer is released, because the reload follows
        // that answer at once.
        a.f.runner.route("GET", u"/api/ai-models/custom"_s, FakeResponse::json(R"([{"id":"n"}])"));
        a.f.runner.release(0, FakeResponse::json("{}"));
        // The sheet is gone by now, so both the reload and the notice have to come from the tab's
        // model, which outlives it.
        QTRY_COMPARE(tab.model().models().size(), 1);
        QCOMPARE(tab.model().state().notice(), std::optional(u"Model registered."_s));
    }

    void removeSendsTheIdAsOneSegment()
    {
        AIModelsFixture a(R"([{"id":"a/../b","nickname":"Odd"},{"id":"42"}])");
        // A prefix route is needed because each removal has its own path, ending in the id.
        a.f.runner.routePrefix("DELETE", u"/api/ai-models/custom/"_s, FakeResponse::json("{}"));
        AIModelRegistryModel model(*a.f.model);
        QCoro::waitFor(model.load());
        model.remove(model.models().at(0));
        // The second GET is the reload after the first removal. Waiting for it matters because the
        // reload replaces the list from which the next model is taken.
        QTRY_COMPARE(aiModelsRequests(a.f.runner, "GET").size(), 2);
        model.remove(model.models().at(1));
        QTRY_COMPARE(aiModelsRequests(a.f.runner, "DELETE").size(), 2);
        // rawPath is the path before decoding. The slashes inside "a/../b" go out as %2F, so the
        // id stays one segment and its dots can't lead to another path.
        QCOMPARE(aiModelsRequests(a.f.runner, "DELETE").at(0).rawPath,
            QByteArray("/api/ai-models/custom/a%2F..%2Fb"));
        QCOMPARE(
            aiModelsRequests(a.f.runner, "DELETE").at(1).rawPath, QByteArray("/api/ai-models/custom/42"));
        QTRY_COMPARE(model.state().notice(), std::optional(u"Model removed."_s));

        a.f.runner.routePrefix(
            "DELETE", u"/api/ai-models/custom/"_s, FakeResponse::json(R"({"error":"Locked"})", 500));
        // The load and the two removals make three GETs. All must have arrived before the next
        // step, or a late one would look like a reload after the failed removal.
        QTRY_COMPARE(aiModelsRequests(a.f.runner, "GET").size(), 3); // each removal reloaded
        const int loads = 3;
        model.remove(model.models().at(0));
        QTRY_VERIFY(!model.state().isBusy(u"delete"_s));
        QCOMPARE(model.state().error(), std::optional(u"Locked"_s));
        // A refused removal changed nothing on the runner, so the list is not loaded again.
        QCOMPARE(aiModelsRequests(a.f.runner, "GET").size(), loads);

        // A row the runner gave no id is shown, but its removal is refused unsent.
        a.f.runner.route("GET", u"/api/ai-models/custom"_s, FakeResponse::json(R"([{"nickname":"Anon"}])"));
        QCoro::waitFor(model.load());
        QCOMPARE(model.models().size(), 1);
        // The count is taken just before the attempt, so the check below doesn't depend on how
        // many removals came earlier.
        const qsizetype deletes = aiModelsRequests(a.f.runner, "DELETE").size();
        model.remove(model.models().at(0));
        QTRY_COMPARE(
            model.state().error(), std::optional(u"This item has no ID, so the request wasn't sent."_s));
        QCOMPARE(aiModelsRequests(a.f.runner, "DELETE").size(), deletes);
    }

    // "unknown" has a stored value that names no tab and "none" has no stored value; both open
    // Registry, but they differ in what the defaults hold afterwards.
    void paneRestoresTheTab_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QString>("label");
        QTest::newRow("usage") << std::optional(u"usage"_s) << u"Usage & Cost"_s;
        QTest::newRow("unknown") << std::optional(u"charts"_s) << u"Registry"_s;
        QTest::newRow("none") << std::optional<QString>() << u"Registry"_s;
    }
    void paneRestoresTheTab()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(QString, label);
        Test::SettingsFixture f;
        // The choice is stored before the pane is built, because the pane picks its first tab
        // while it is constructed.
        if (stored)
            f.defaults->set(AIModelsTabs::aiModelsTab, *stored);
        AIModelsPane pane(*f.model);
        const auto *bar = pane.tabBar()->control();
        QCOMPARE(bar->options().value(bar->currentIndex()), label);
        // Falling back to Registry leaves the stored value alone: "charts" is still "charts"
        // afterwards. With nothing stored, get() gives the setting's default, "registry".
        QCOMPARE(f.defaults->get(AIModelsTabs::aiModelsTab), stored.value_or(u"registry"_s)); // not rewritten

        QPointer first = pane.tabView();
        // Emitting activated() stands for a click on the fifth segment, Advanced, and must both
        // store the choice and swap the view.
        Q_EMIT pane.tabBar()->control()->activated(4);
        QCOMPARE(f.defaults->get(AIModelsTabs::aiModelsTab), u"advanced"_s);
        // No events run between the signal and this check, so the old view must be deleted at
        // once; deleteLater() would leave it alive here.
        QVERIFY(!first);
        QPointer advanced = pane.tabView();
        Q_EMIT pane.tabBar()->control()->activated(0);
        QVERIFY(!advanced); // built afresh on each choice
        QVERIFY(qobject_cast<AIModelRegistryTab *>(pane.tabView()));
    }
};

PELORIN_TEST(tst_AIModels)
#include "tst_AIModels.moc"
