/*
 * Checks the queue of AI outputs waiting for review, from decoding one item up to the tab and its
 * correction sheet, against a fake runner. Each load makes two requests, one for the items and one
 * for the counts, and the two can fail separately: items show without counts, while old counts
 * outlive a failed read. Actions are posted by the runner's own id and followed by a reload, and
 * their outcome appears as a notice, or in the sheet if a correction fails. Several tests swap a
 * route's answer before they start the next request, so the order of those lines matters. Long and
 * right-to-left texts are used to check that what is shown may be cut or isolated while what is
 * sent stays whole.
 */
#include "PageWidths.h"
#include "Panes/PaneState.h"
#include "Panes/RunnerPane.h"
#include "Settings/AI/AICorrectionSheet.h"
#include "Settings/AI/AIReviewQueueModel.h"
#include "Settings/AI/AIReviewQueueTab.h"
#include "SettingsFixture.h"
#include "Shared/OutsideText.h"
#include "TestMetaTypes.h"
#include "TestRegistry.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

namespace {

// The fake runner gives these four whatever status is asked for, so one load shows every case: a
// plain pending item whose id needs escaping, a corrected one, an unknown status, and a "Pending"
// whose capital makes it something else.
const QByteArray aiReviewItems = R"({"items":[
    {"id":"q/1","ai_output":"Send the refund","prompt_snippet":"Customer asks","status":"pending","confidence":0.734,
     "filter_matched":"Money","run_id":"abcdefghijk","step_index":1,"created_at":"2026-12-17T10:00:00Z"},
    {"id":"q2","ai_output":"Fine","status":"corrected","corrected_output":"Better","confidence":1},
    {"id":"q3","ai_output":"Hmm","status":"weird"},
    {"id":"q4","ai_output":"Odd","status":"Pending","run_id":"short"}]})";

// The text of the shown label named `name`, empty while there is none.
QString aiReviewText(const QWidget &root, const QString &name)
{
    for (QLabel *label : root.findChildren<QLabel *>(name)) {
        if (!label->isHidden())
            return label->text();
    }
    return {};
}

// The shown widgets named `name`: rows of an earlier rebuild wait for deletion, hidden.
QList<QWidget *> aiReviewShown(const QWidget &root, const QString &name)
{
    QList<QWidget *> shown;
    for (QWidget *widget : root.findChildren<QWidget *>(name)) {
        if (!widget->isHidden())
            shown.append(widget);
    }
    return shown;
}

// A ready runner with an answer for each request the queue makes. A test replaces the ones it
// wants to fail, hold or change.
struct AIReviewFixture
{
    Test::SettingsFixture f;

    AIReviewFixture()
    {
        // Starting comes before readiness, and both before any model is built, because a model can
        // load only from a ready runner.
        QCoro::waitFor(f.supervisor().start());
        if (!f.makeReady())
            qFatal("runner not ready");
        f.runner.route("GET", u"/api/ai-safety/review-queue"_s, FakeResponse::json(aiReviewItems));
        // "rejected" is left out on purpose of the picker check, which expects it to be shown as
        // 0.
        f.runner.route("GET", u"/api/ai-safety/review-queue/stats"_s,
            FakeResponse::json(R"({"pending":3,"approved":0,"corrected":1})"));
        // A prefix, because the id and the action are part of the path.
        f.runner.routePrefix("POST", u"/api/ai-safety/review-queue/"_s, FakeResponse::json("{}"));
        f.runner.route(
            "DELETE", u"/api/ai-safety/review-queue/cleared"_s, FakeResponse::json(R"({"deleted":1})"));
    }

    // The requests with this method, in order. A path that ends in "/" is a prefix and any other
    // must match whole, so asking for ".../review-queue" doesn't count the requests for
    // ".../review-queue/stats".
    QList<Test::FakeRequest> sent(const QByteArray &method, const QByteArray &prefix) const
    {
        QList<Test::FakeRequest> out;
        for (const auto &request : f.runner.requests()) {
            if (request.method == method
                && (prefix.endsWith('/') ? request.rawPath.startsWith(prefix) : request.rawPath == prefix))
                out.append(request);
        }
        return out;
    }
};

} // namespace

// Each test that talks to the runner builds its own fixture, so its request log and routes start
// fresh.
class tst_AISafetyReview : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The percentages and counts compared below are written as in US English, so the locale is
    // fixed before the first test.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void itemsDecodeStrictly()
    {
        // An item without an id still needs something to tell its row from others, so `id` gets a
        // made-up key of 36 characters while `runnerId` stays empty. Code that sends must go by
        // `runnerId`.
        const auto bare = RunnerClient::decode<AIReviewItem>(*JSONValue::parse(R"({"status":"pending"})"));
        QVERIFY(bare);
        QCOMPARE(bare->id.wire().size(), 36); // a row key of ours, never sent
        QCOMPARE(bare->id.wire(), bare->id.wire().toUpper());
        QVERIFY(!bare->runnerId);
        QVERIFY(!bare->confidence && !bare->createdAt && !bare->stepIndex && !bare->runReference());
        // Step 0 is a real step and not a missing one: it is shown counted from 1, as "step 1".
        const auto read = RunnerClient::decode<AIReviewItem>(*JSONValue::parse(
            R"({"id":"7","status":"pending","run_id":"\u05d0bc","step_index":0,"confidence":0.5,"aiOutput":"no"})"));
        QVERIFY(read);
        QCOMPARE(read->runnerId, std::optional(u"7"_s));
        // The runner's id isolated: a right-to-left one leaves the step after it.
        QCOMPARE(read->runReference(), std::optional(u"Run \u2068\u05d0bc\u2069 \u00b7 step 1"_s));
        QCOMPARE(read->confidence, std::optional(0.5));
        // Not an object, an empty id, and an id that is a flag. Each has to fail: an id that can't
        // name the item would lead an action to the wrong path.
        for (const char *bad : { "42", R"({"id":"","status":"pending"})", R"({"id":true})" })
            QVERIFY2(!RunnerClient::decode<AIReviewItem>(*JSONValue::parse(bad)), bad);
        // The runner's other forms read: an empty item, a number id as its digits, a number status,
        // a flag output as text, a step as text.
        for (const char *other : { "{}", R"({"id":7,"status":"pending"})", R"({"status":5})",
                 R"({"status":"pending","ai_output":true})", R"({"status":"pending","step_index":"0"})" })
            QVERIFY2(RunnerClient::decode<AIReviewItem>(*JSONValue::parse(other)), other);
        QCOMPARE(RunnerClient::decode<AIReviewItem>(*JSONValue::parse(R"({"id":7})"))->runnerId,
            std::optional(u"7"_s));
        // The status must match exactly. "Pending" with a capital isn't pending, so it gets the
        // same badge as a finished item.
        const QList<std::pair<QString, QString>> badges { { u"pending"_s, u"pending"_s },
            { u"approved"_s, u"passed"_s }, { u"rejected"_s, u"failed"_s },
            { u"corrected"_s, u"completed"_s }, { u"Pending"_s, u"completed"_s } };
        for (const auto &[status, badge] : badges) {
            AIReviewItem item;
            item.status = Outside(status);
            QCOMPARE(item.badgeStatus(), badge);
        }
        // One takes the singular, while 0 and 12 take the plural.
        QCOMPARE(AIReviewQueueModel::removedText(1), u"Removed 1 reviewed item."_s);
        QCOMPARE(AIReviewQueueModel::removedText(0), u"Removed 0 reviewed items."_s);
        QCOMPARE(AIReviewQueueModel::removedText(12), u"Removed 12 reviewed items."_s);
    }

    void tabShowsTheQueueAndCounts()
    {
        AIReviewFixture a;
        AIReviewQueueTab tab(*a.f.model);
        tab.resize(700, 800);
        tab.show();
        QTRY_COMPARE(tab.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        // The queue opens on pending items, and asks the runner for them instead of picking them
        // out itself.
        QCOMPARE(a.sent("GET", "/api/ai-safety/review-queue").first().queryValue(u"status"_s), u"pending"_s);
        QStringList titles;
        for (int i = 0; i < tab.statusPicker()->count(); ++i)
            titles.append(tab.statusPicker()->itemText(i));
        // Once the counts have been read, a status they leave out is 0, as with Rejected here. All
        // has no count of its own.
        QCOMPARE(titles,
            QStringList(
                { u"Pending (3)"_s, u"Approved (0)"_s, u"Rejected (0)"_s, u"Corrected (1)"_s, u"All"_s }));
        // One corrected item is counted, so there is something to clear. Later, with counts of
        // "{}", the same button must be disabled.
        QVERIFY(tab.clearButton()->isEnabled());
        QTRY_COMPARE(aiReviewShown(tab, u"item"_s).size(), 4);
        // Only the exactly pending item has actions, and with them its run.
        const auto actions = aiReviewShown(tab, u"actions"_s);
        QCOMPARE(actions.size(), 1);
        // The eleven letters of the run id are cut to eight, and `step_index` 1 is shown as step
        // 2. The last item has a run id too but no actions, so its run isn't shown.
        QCOMPARE(aiReviewText(*actions.first(), u"run"_s), u"Run \u2068abcdefgh\u2069 \u00b7 step 2"_s);
        QStringList confidences;
        // The cast relies on "confidence" being the name of labels and of nothing else. Two of the
        // four items carry a value: 0.734 becomes 73%, and 1 becomes 100%.
        for (QWidget *label : aiReviewShown(tab, u"confidence"_s))
            confidences.append(static_cast<QLabel *>(label)->text());
        QCOMPARE(confidences, QStringList({ u"Confidence 73%"_s, u"Confidence 100%"_s }));
        QCOMPARE(aiReviewText(tab, u"corrected"_s), u"Better"_s);
        // The rows exist before they are on screen, so the picture has to wait until one is really
        // visible.
        QTRY_VERIFY(aiReviewShown(tab, u"item"_s).constFirst()->isVisible());
        Test::saveShotBothSchemes(tab, u"ai-safety-review"_s);

        // "all" sends no query at all; a list that doesn't read shows none of the last filter's
        // rows and no empty text; an empty list says so.
        a.f.runner.route("GET", u"/api/ai-safety/review-queue"_s, FakeResponse::json(R"({"items":{}})"));
        tab.model().setStatus(u"all"_s);
        QTRY_COMPARE(tab.model().state().error(), RunnerError::unreadable().errorDescription().text());
        QVERIFY(!a.sent("GET", "/api/ai-safety/review-queue").last().hasQuery);
        QTRY_VERIFY(aiReviewShown(tab, u"item"_s).isEmpty());
        QVERIFY(aiReviewShown(tab, u"emptyText"_s).isEmpty());
        a.f.runner.route("GET", u"/api/ai-safety/review-queue"_s, FakeResponse::json(R"({"items":[]})"));
        // An empty object is a readable answer that counts nothing, so it raises no error and
        // leaves Clear with nothing to do.
        a.f.runner.route("GET", u"/api/ai-safety/review-queue/stats"_s, FakeResponse::json("{}"));
        QCoro::waitFor(tab.model().load());
        QTRY_COMPARE(aiReviewText(tab, u"emptyText"_s), u"No items."_s);
        QTRY_VERIFY(!tab.clearButton()->isEnabled());
        QCOMPARE(tab.model().state().error(), std::nullopt);
        // The empty text follows the chosen status: "No items." for all, and the status by name
        // for a single one.
        tab.model().setStatus(u"corrected"_s);
        QTRY_COMPARE(tab.model().emptyText(), u"No corrected items."_s);
    }

    // The list shows as soon as it arrives; a failing count keeps the old counts and is named in
    // the banner.
    void itemsApplyBeforeAFailingCount()
    {
        AIReviewFixture a;
        // No tab here, so nothing loads until the test asks. This first load leaves the counts 3
        // and 1 that must survive the failure below.
        AIReviewQueueModel model(*a.f.model);
        QCoro::waitFor(model.load());
        QCOMPARE(model.count(u"pending"_s), 3);
        // Holding the counts proves the order: if the model waited for both answers, the new item
        // could not show while this one is open.
        a.f.runner.route("GET", u"/api/ai-safety/review-queue/stats"_s, FakeResponse::held());
        a.f.runner.route("GET", u"/api/ai-safety/review-queue"_s,
            FakeResponse::json(R"({"items":[{"id":"n","ai_output":"new","status":"approved"}]})"));
        model.setStatus(u"approved"_s);
        QTRY_COMPARE(model.items().size(), 1);
        QTRY_COMPARE(a.f.runner.heldCount(), 1);
        // The runner's own words end up on the second line of the banner, under the name of the
        // part that failed.
        a.f.runner.release(0, FakeResponse::json(R"({"error":"stats down"})", 500));
        QTRY_COMPARE(model.state().error(), std::optional(u"Couldn't load: review counts.\nstats down"_s));
        QCOMPARE(model.items().at(0).id, u"n"_s);
        // Still the 3 and 1 of the first load, though the list beside them is already the new one.
        QCOMPARE(model.count(u"pending"_s), 3);
        QCOMPARE(model.count(u"corrected"_s), 1);
    }

    // Counts never read show no count in the picker (never "(0)") and are named.
    void unreadCountsShowNoCount()
    {
        AIReviewFixture a;
        // Valid JSON, but a string where an object is expected, so the counts of this first load
        // can't be read and there are no older ones to keep.
        a.f.runner.route("GET", u"/api/ai-safety/review-queue/stats"_s, FakeResponse::json(R"("walk")"));
        AIReviewQueueModel model(*a.f.model);
        QCoro::waitFor(model.load());
        // Failed counts don't fail the load: the phase is loaded and the four items are there,
        // with the trouble named in the banner alone.
        QCOMPARE(model.state().phase(), LoadState::loaded());
        QCOMPARE(model.items().size(), 4);
        QVERIFY(!model.statsKnown());
        QCOMPARE(model.choiceTitle(u"pending"_s), u"Pending"_s);
        QCOMPARE(model.state().error(),
            u"Couldn't load: review counts.\n"_s + RunnerError::unreadable().errorDescription().text());
    }

    // The items are gone on any success answer; one that is no object says no count.
    void clearAnsweredWithNoObjectStillRemoves()
    {
        // Success without a body, and success with a list where an object is expected. Neither
        // gives a number, so the notice leaves it out, and neither may be reported as an error.
        for (const FakeResponse &answer : { FakeResponse::empty(204), FakeResponse::json("[]") }) {
            // Built anew for each answer, so the notice waited for can't be left over from the
            // round before.
            AIReviewFixture a;
            AIReviewQueueTab tab(*a.f.model);
            tab.show();
            QTRY_COMPARE(tab.gate()->presentation(), RunnerPaneModel::Presentation::Content);
            a.f.runner.route("DELETE", u"/api/ai-safety/review-queue/cleared"_s, answer);
            tab.model().clearReviewed();
            QTRY_COMPARE(tab.model().state().notice(), std::optional(u"Removed the reviewed items."_s));
            QVERIFY(!tab.model().state().error());
        }
    }

    void actionsPostByIdAndReload()
    {
        AIReviewFixture a;
        AIReviewQueueTab tab(*a.f.model);
        tab.show();
        QTRY_COMPARE(tab.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        // A copy, because the reloads below replace the model's list while the test goes on using
        // this item.
        const AIReviewItem item = tab.model().items().at(0);

        a.f.runner.routePrefix("POST", u"/api/ai-safety/review-queue/"_s, FakeResponse::held());
        tab.model().act(item, u"approve"_s);
        QTRY_COMPARE(a.f.runner.heldCount(), 1);
        // The slash in the id "q/1" is escaped as %2F. Unescaped, it would split the id into two
        // path segments and the runner would look for another item.
        QCOMPARE(a.f.runner.heldRequest(0).rawPath, QByteArray("/api/ai-safety/review-queue/q%2F1/approve"));
        QCOMPARE(a.f.runner.heldRequest(0).body, QByteArray("{}"));
        // While the request is open the row stays, with its buttons disabled, so that a second
        // click can't send the action again.
        QTRY_VERIFY(aiReviewShown(tab, u"actions"_s).size() == 1
            && !aiReviewShown(tab, u"actions"_s).constFirst()->isEnabled());
        // Taken while the answer is held, so the one request more after the release is the reload
        // that the action caused.
        const qsizetype loads = a.sent("GET", "/api/ai-safety/review-queue/stats").size();
        a.f.runner.release(0, FakeResponse::json("{}"));
        QTRY_COMPARE(tab.model().state().notice(), std::optional(u"Approved."_s));
        QTRY_COMPARE(a.sent("GET", "/api/ai-safety/review-queue/stats").size(), loads + 1);

        // A correction that fails shows in the sheet; the banner stays clean.
        a.f.runner.routePrefix(
            "POST", u"/api/ai-safety/review-queue/"_s, FakeResponse::json(R"({"error":"Too late"})", 409));
        // The sheet starts from the item's present output, so the reviewer edits it instead of
        // writing it anew.
        tab.openCorrection(item);
        QPointer sheet = tab.sheet();
        QCOMPARE(sheet->textField()->toPlainText(), u"Send the refund"_s);
        // Spaces and line breaks alone count as blank, so there is nothing to save.
        sheet->textField()->setPlainText(u" \n "_s);
        QVERIFY(!sheet->saveButton()->isEnabled());
        // The spaces and the line break at the ends must arrive as typed, as the body below shows;
        // trimming is for the blank check and not for what is sent.
        sheet->textField()->setPlainText(u" Refund half \n"_s);
        sheet->saveButton()->click();
        QTRY_COMPARE(sheet->errorLabel()->text(), u"Too late"_s);
        QVERIFY(!tab.model().state().error());
        // After a failure Save must work again with the text still in place, or the reviewer would
        // lose the correction.
        QVERIFY(sheet->saveButton()->isEnabled());
        a.f.runner.routePrefix("POST", u"/api/ai-safety/review-queue/"_s, FakeResponse::json("{}"));
        sheet->saveButton()->click();
        // The sheet deletes itself after a save without an error, which turns the `QPointer` null.
        QTRY_VERIFY(!sheet);
        const auto posts = a.sent("POST", "/api/ai-safety/review-queue/");
        QCOMPARE(posts.last().rawPath, QByteArray("/api/ai-safety/review-queue/q%2F1/correct"));
        QCOMPARE(posts.last().body, QByteArray(R"({"output":" Refund half \n"})"));
        QCOMPARE(tab.model().state().notice(), std::optional(u"Correction saved."_s));

        tab.model().clearReviewed();
        QTRY_COMPARE(tab.model().state().notice(), std::optional(u"Removed 1 reviewed item."_s));
        // A success answer that is an object but has no "deleted" in it.
        a.f.runner.route("DELETE", u"/api/ai-safety/review-queue/cleared"_s, FakeResponse::json("{}"));
        tab.model().clearReviewed();
        // A count the runner didn't give is not said as 0.
        QTRY_COMPARE(tab.model().state().notice(), std::optional(u"Removed the reviewed items."_s));
    }
    // A megabyte output, on one line or on many, opens the sheet and resizes it: the label shows
    // its start; the editor holds the many lines to edit, and of the one line its start,
    // read-only, so that Save sends the output as it came.
    void aLongOutputOpensItsStartAndSavesWhole()
    {
        // 1,048,576 characters without a single break, the hardest case for laying out a line.
        const QString oneLine(1 << 20, u'o');
        QString manyLines;
        // About as much text as the one line: 35,000 lines of 28 to 32 characters, 1,108,890 in
        // all.
        for (int i = 0; i < 35'000; ++i)
            manyLines += u"line of the output number %1\n"_s.arg(i);
        for (const bool whole : { false, true }) {
            const QString &output = whole ? manyLines : oneLine;
            AIReviewItem item;
            item.id = Outside(u"q"_s);
            item.status = Outside(u"pending"_s);
            item.output = Outside(output);
            QStringList saved;
            // Allocated with no parent and not deleted here, since the sheet goes away by itself
            // after a save; `guard` sees that happen. The callback notes each text it is given and
            // reports no error.
            auto *sheet = new AICorrectionSheet(
                item, [&saved](QString text) -> QCoro::Task<std::optional<ShownText>> {
                    saved.append(text);
                    co_return std::nullopt;
                });
            QPointer guard(sheet);
            sheet->show();
            // Lets the sheet be laid out at its first size, so that the resize after it makes the
            // long text go through layout a second time.
            QCoreApplication::processEvents();
            sheet->resize(sheet->width(), sheet->height() + 200);
            QCoreApplication::processEvents();

            auto *label = sheet->findChild<QLabel *>(u"output"_s);
            QVERIFY(label);
            QVERIFY2(label->text().size() <= 2 * OutsideText::shownLimit,
                qPrintable(QString::number(label->text().size())));
            QVERIFY(label->text().endsWith(u'\u2026'));
            // Read-only goes with a cut text. Where the editor holds all of the output it can be
            // changed, and where it holds the start, an edit would lose the rest.
            QCOMPARE(!sheet->textField()->isReadOnly(), whole);
            if (whole)
                QCOMPARE(sheet->textField()->toPlainText(), output);
            else
                QVERIFY2(sheet->textField()->toPlainText().size() <= OutsideText::detailLimit + 1,
                    qPrintable(QString::number(sheet->textField()->toPlainText().size())));
            QVERIFY(sheet->saveButton()->isEnabled());
            sheet->saveButton()->click();
            QTRY_VERIFY(!guard);
            // Saved once per sheet, and in both rounds with the whole output, even where the field
            // held only its start.
            QCOMPARE(saved.size(), 1);
            QCOMPARE(saved.at(0), output);
        }
    }
    // A 300-character filter name, prompt, output and correction keep the queue inside its window.
    void longTextsKeepTheQueueInsideItsWindow()
    {
        AIReviewFixture a;
        // One word of 300 letters has no place to wrap between words, so a label that asks for its
        // full width would push the window wider.
        const QString word(300, u'w');
        a.f.runner.route("GET", u"/api/ai-safety/review-queue"_s,
            FakeResponse::json(
                *JSONValue::object({ { u"items"_s,
                                       JSONValue::array({ JSONValue::object({ { u"id"_s, u"q1"_s },
                                           { u"status"_s, u"pending"_s }, { u"ai_output"_s, word },
                                           { u"prompt_snippet"_s, word }, { u"filter_matched"_s, word },
                                           { u"corrected_output"_s, word }, { u"run_id"_s, word } }) }) } })
                     .serialize()));
        AIReviewQueueTab tab(*a.f.model);
        tab.show();
        QTRY_COMPARE(tab.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        QTRY_COMPARE(aiReviewShown(tab, u"item"_s).size(), 1);
        // Gives the names of what is too wide, or an empty text if everything fits, so a failure
        // says where to look.
        const QString wide = Test::tooWideAtEitherSize(tab);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
        // However the name is shortened, its start must still be shown, with the opening isolate
        // mark before it.
        QVERIFY(aiReviewText(tab, u"filter"_s).startsWith(u"Filter: \u2068www"_s));
    }
};

// As the class is defined in this source file, the moc output has to be included after it for
// `Q_OBJECT` to work.
PELORIN_TEST(tst_AISafetyReview)
#include "tst_AISafetyReview.moc"
