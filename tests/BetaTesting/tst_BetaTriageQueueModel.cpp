/*
 * Drives the triage queue pane and the knowledge search pane against a fake runner. A test
 * registers canned replies in actions under a "METHOD /path" key, calls makeReady, builds the page
 * model and then the pane on top of it, and awaits the pane's coroutines or sends it key presses.
 * It then reads the pane's state and the runner's request log together. Keys put in held leave
 * their requests unanswered until release, so a test can look at what the pane does in between.
 */
#include "BetaInsightsFixture.h"
#include "BetaTesting/BetaKnowledgeBaseModel.h"
#include "BetaTesting/BetaTestingModel.h"
#include "BetaTesting/BetaTriageQueueModel.h"
#include "BetaTestingFixture.h"
#include "TestRegistry.h"

#include <QLocale>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

namespace {

// The keys carry no query string although the requests do: a reload sends a limit, a search sends
// q and projectId. Those values are checked through queryValue on the logged request instead.
const QString queueKey = u"GET /api/beta-testing/findings/queue"_s;
const QString searchKey = u"GET /api/beta-testing/findings/search"_s;

// The id has to be percent-encoded by the caller, since the key holds the path as it goes over the
// wire.
QString confirmKey(const QString &encodedId)
{
    return u"PATCH /api/beta-testing/findings/"_s + encodedId + u"/confirm"_s;
}

// Reply order l, c2, c1, h, x; queue order c1 (undated leads), c2, h, l, x (an unknown severity).
const QByteArray queue = R"({"findings":[
  {"id":"l","severity":"low","title":"Low"},
  {"id":"c2","severity":"critical","discoveredAt":"2025-12-02T00:00:00Z"},
  {"id":"c1","severity":"critical"},
  {"id":"h","severity":"high","discoveredAt":"2025-11-01T00:00:00Z"},
  {"id":"x","severity":"Critical"}]})";

// A fixture whose queue is already loaded. The pane is built on the page and the page on the
// base's model, so the members stand in that order: destruction runs backwards and takes the pane
// first.
struct QueueReady : Test::BetaTestingFixture
{
    std::unique_ptr<BetaTestingModel> page;
    std::unique_ptr<BetaTriageQueueModel> pane;
    QueueReady(const QByteArray &reply = queue)
    {
        // Registered before the reload below, which would otherwise not get this reply.
        actions.insert(queueKey, FakeResponse::json(reply));
        makeReady();
        page = std::make_unique<BetaTestingModel>(*model);
        pane = std::make_unique<BetaTriageQueueModel>(*page);
        QCoro::waitFor(pane->reload());
        // Drops the requests of the first load, so the counts in the tests start at zero and cover
        // only what the test itself caused.
        runner.clearRequests();
    }
    // Turns a missing selection into plain text, so one QCOMPARE covers both cases. No finding in
    // these tests may have the id "none".
    QString selected() const { return pane->selection().value_or(u"none"_s); }
    // Takes the id in its percent-encoded form, as confirmKey does. Confirming and marking a false
    // positive use the same path, so both are counted here.
    int confirms(const QByteArray &id) const
    {
        return count("PATCH", "/api/beta-testing/findings/" + id + "/confirm");
    }
};

} // namespace

class tst_BetaTriageQueueModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void loadsInQueueOrderAndSelectsTheFirst()
    {
        // The severity "Critical" of x doesn't match "critical", because the case counts. It ranks
        // as unknown and lands behind low.
        QueueReady f;
        QCOMPARE(
            Test::findingIds(f.pane->ordered()), QStringList({ u"c1"_s, u"c2"_s, u"h"_s, u"l"_s, u"x"_s }));
        QCOMPARE(f.selected(), u"c1"_s);
        QCOMPARE(f.pane->loadState(), LoadState::loaded());
        // The pane gives this title with five findings loaded, so having it doesn't mean that the
        // list is empty.
        QCOMPARE(f.pane->emptyTitle(), u"Inbox zero"_s);

        // A reload that keeps the selected finding keeps it; one without it selects the first.
        f.pane->setSelection(u"h"_s);
        // The same five findings come back, so h is found again and stays selected although c1
        // leads the queue.
        QCoro::waitFor(f.pane->reload());
        QCOMPARE(f.selected(), u"h"_s);
        // The log was emptied after the first load, so its first entry is the reload just made.
        QCOMPARE(f.runner.requests().first().queryValue(u"limit"_s), u"500"_s);
        // Neither finding is h. The reply lists l first, but medium ranks above low, so the
        // fallback must pick m: the first in queue order, not the first in the reply.
        f.actions.insert(queueKey,
            FakeResponse::json(
                R"({"findings":[{"id":"l","severity":"low"},{"id":"m","severity":"medium"}]})"));
        QCoro::waitFor(f.pane->reload());
        QCOMPARE(f.selected(), u"m"_s);

        // A failed reload keeps the list and the selection and shows nothing over them.
        f.actions.insert(queueKey, FakeResponse::json(R"({"error":"queue broke"})", 500));
        QCoro::waitFor(f.pane->reload());
        // The reason comes from the error field of the reply. It is text from outside, so the load
        // state holds it in the form that Outside gives it for display.
        QCOMPARE(f.pane->loadState(), LoadState::failed(Outside(u"queue broke"_s).shown()));
        QCOMPARE(f.pane->findings().size(), 2);
        QCOMPARE(f.selected(), u"m"_s);
    }

    // The queue's reply gives no total: a full page says the list is cut, and keeps saying so
    // while its findings are reviewed, until a load gets fewer.
    void aFullQueueSaysTheListIsCut()
    {
        // Builds exactly as many findings as the limit. The comma goes before each item but the
        // first: q0 is added as {"id":"q0"} and q1 as ,{"id":"q1"}.
        QByteArray list = "[";
        for (int i = 0; i < BetaTriageQueueModel::limit; ++i)
            list += (i ? ",{\"id\":\"q" : "{\"id\":\"q") + QByteArray::number(i) + "\"}";
        QueueReady f("{\"findings\":" + list + "]}");
        // The expected number is formatted with the default locale, so the test holds whatever
        // group separator the machine uses.
        const QString cut = u"Showing the first "_s + QLocale().toString(BetaTriageQueueModel::limit)
            + u" findings. Refresh after reviewing them for the rest."_s;
        QCOMPARE(f.pane->cutText(), cut);
        // No reply is registered for this confirmation; the fixture answers it with success. The
        // list is now one short of the limit, so the notice must come from what the load returned,
        // not from the present size.
        QCoro::waitFor(f.pane->review(1));
        QCOMPARE(f.pane->findings().size(), BetaTriageQueueModel::limit - 1);
        QCOMPARE(f.pane->cutText(), cut);
        // Five findings are fewer than a full page, so this load shows the whole queue and takes
        // the notice away.
        f.actions.insert(queueKey, FakeResponse::json(queue));
        QCoro::waitFor(f.pane->reload());
        QCOMPARE(f.pane->cutText(), QString());
    }

    // Findings as the runner writes them are the queue: a severity of a number is its text, a
    // number id its text, and a confirmation that is no number unreviewed.
    void findingsOfTheRunnersOtherFormsAreQueued()
    {
        QueueReady f(R"({"findings":[{"id":"a","severity":5},{"id":2,"confirmed":"yes"}]})");
        QCOMPARE(f.pane->loadState(), LoadState::loaded());
        QCOMPARE(Test::findingIds(f.pane->findings()), (QStringList { u"a"_s, u"2"_s }));
        QCOMPARE(f.pane->findings()[0].severity, u"5"_s);
        // Zero is unreviewed; a review sends 1 for confirmed and -1 for a false positive.
        QCOMPARE(f.pane->findings()[1].confirmed, 0);
    }

    // An empty list is an empty queue; a reply without its list fails, never reading as one.
    void malformedRepliesFailAndOnlyAnEmptyListIsAnEmptyQueue_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("failure"); // none: loaded
        const QString unreadable = u"The runner's reply couldn't be read."_s;
        QTest::newRow("empty array") << QByteArray(R"({"findings":[]})") << QString();
        QTest::newRow("no findings") << QByteArray(R"({"ok":true})") << unreadable;
        QTest::newRow("findings not an array") << QByteArray(R"({"findings":{"id":"a"}})") << unreadable;
        QTest::newRow("not an object") << QByteArray("[1,2]") << unreadable;
        // A list of the wrong items is no queue: it read as "3 to review".
        QTest::newRow("wrong items") << QByteArray(R"({"findings":[1,"two",null]})") << unreadable;
        // An id of the wrong type fails the load, while a finding with no id at all is accepted,
        // as the orphan test below shows.
        QTest::newRow("an id of true") << QByteArray(R"({"findings":[{"id":true}]})") << unreadable;
        // One unreadable item rejects the whole list. The good finding "a" isn't shown, since a
        // shortened queue would hide that something was lost.
        QTest::newRow("one bad of two")
            << QByteArray(R"({"findings":[{"id":"a","severity":"high"},7]})") << unreadable;
    }
    void malformedRepliesFailAndOnlyAnEmptyListIsAnEmptyQueue()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, failure);
        QueueReady f(reply);
        QVERIFY(f.pane->findings().isEmpty());
        QVERIFY(!f.pane->selection());
        QCOMPARE(f.pane->loadState(),
            failure.isEmpty() ? LoadState::loaded() : LoadState::failed(Outside(failure).shown()));
        // With nothing selected the keys still return true, so they count as taken, but there is
        // no finding to review or to move to.
        QVERIFY(f.pane->handleKey(u'c')); // handled, nothing sent
        QVERIFY(f.pane->handleKey(u'j'));
        QCOMPARE(f.runner.requests().size(), 0);
    }

    // A finding the runner gave no id is shown under one of ours, which a review never sends.
    void aFindingWithoutAnIdIsReviewedNowhere()
    {
        QueueReady f(R"({"findings":[{"severity":"high","title":"Orphan"}]})");
        QCOMPARE(f.pane->findings().size(), 1);
        // The selection holds the made-up id, so the finding can be picked like the others even
        // though no request can name it.
        QVERIFY(f.pane->selection());
        QVERIFY(f.pane->handleKey(u'c'));
        // handleKey returns before the review has run its course, so the error is waited for
        // rather than read at once.
        QTRY_VERIFY(f.pane->error());
        QCOMPARE(*f.pane->error(), u"This item has no ID, so the request wasn't sent."_s);
        QCOMPARE(f.runner.requests().size(), 0);
        QCOMPARE(f.pane->findings().size(), 1); // still waiting for its review
    }

    // All rows use the default queue c1, c2, h, l, x. At either end a move stays where it is: j on
    // x gives x, and k on c1 gives c1.
    void keysMoveInQueueOrderWithoutWrapping_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QChar>("key");
        QTest::addColumn<QString>("to");
        QTest::newRow("j from the first") << u"c1"_s << QChar(u'j') << u"c2"_s;
        QTest::newRow("shift-J acts like j") << u"c1"_s << QChar(u'J') << u"c2"_s;
        QTest::newRow("k from the middle") << u"h"_s << QChar(u'k') << u"c2"_s;
        QTest::newRow("j on the last") << u"x"_s << QChar(u'j') << u"x"_s;
        QTest::newRow("k on the first") << u"c1"_s << QChar(u'k') << u"c1"_s;
        // An id that is not in the queue has no neighbours, so both directions go to the first
        // finding.
        QTest::newRow("k from a finding gone") << u"gone"_s << QChar(u'k') << u"c1"_s;
        QTest::newRow("j from a finding gone") << u"gone"_s << QChar(u'j') << u"c1"_s;
    }
    void keysMoveInQueueOrderWithoutWrapping()
    {
        QFETCH(QString, from);
        QFETCH(QChar, key);
        QFETCH(QString, to);
        QueueReady f;
        // setSelection takes an id that is not in the list as it stands, which is what the two
        // "gone" rows rely on.
        f.pane->setSelection(from);
        QVERIFY(f.pane->handleKey(key));
        QCOMPARE(f.selected(), to);
        // False tells the caller that the key wasn't used here.
        QVERIFY(!f.pane->handleKey(u'x'));
        QVERIFY(!f.pane->handleKey(u'1'));
    }

    // The next finding is the one after the reviewed one in queue order: removing c2 from c1, c2,
    // h selects h. Behind x there is nothing, so the selection steps back to l.
    void reviewRemovesTheFindingAndSelectsTheNextInQueueOrder_data()
    {
        QTest::addColumn<QString>("reviewed");
        QTest::addColumn<QChar>("key");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("next");
        QTest::newRow("confirm in the middle") << u"c2"_s << QChar(u'c') << 1 << u"h"_s;
        QTest::newRow("false positive of the last") << u"x"_s << QChar(u'f') << -1 << u"l"_s;
        QTest::newRow("shift-C confirms") << u"c1"_s << QChar(u'C') << 1 << u"c2"_s;
    }
    void reviewRemovesTheFindingAndSelectsTheNextInQueueOrder()
    {
        QFETCH(QString, reviewed);
        QFETCH(QChar, key);
        QFETCH(int, value);
        QFETCH(QString, next);
        QueueReady f;
        f.pane->setSelection(reviewed);
        QVERIFY(f.pane->handleKey(key));
        // The key only starts the review. The counter rises once the runner has accepted it, and
        // the checks below need that state.
        QTRY_COMPARE(f.pane->reviewed(), 1);
        QCOMPARE(f.selected(), next);
        QVERIFY(!Test::findingIds(f.pane->findings()).contains(reviewed));
        const Test::FakeRequest request = f.runner.requests().last();
        QCOMPARE(request.method, QByteArray("PATCH"));
        // The value goes out as a bare number, as in {"confirmed":-1}, and the body holds no other
        // field.
        QCOMPARE(request.body, QByteArray("{\"confirmed\":") + QByteArray::number(value) + '}');
    }

    void reviewingTheOnlyFindingLeavesInboxZero()
    {
        // The id has a slash in it. Left unencoded it would split the path in two and address
        // something else, so the count below looks for a%2Fb.
        QueueReady f(R"({"findings":[{"id":"a/b","severity":"low"}]})");
        QCoro::waitFor(f.pane->review(1));
        QCOMPARE(f.confirms("a%2Fb"), 1); // one path segment
        QVERIFY(f.pane->findings().isEmpty());
        QVERIFY(!f.pane->selection());
    }

    void aFailedReviewShowsItsErrorUntilCleared()
    {
        QueueReady f;
        f.actions.insert(confirmKey(u"c1"_s), FakeResponse::json(R"({"error":"locked"})", 409));
        QCoro::waitFor(f.pane->review(1));
        // error() gives the runner's words as they came, while the load state wraps its message
        // for display.
        QCOMPARE(f.pane->error(), std::optional(u"locked"_s));
        // A refused review changes nothing else: the finding stays in the list and selected, ready
        // for another try.
        QCOMPARE(f.selected(), u"c1"_s);
        QCOMPARE(f.pane->reviewed(), 0);
        QCOMPARE(f.pane->findings().size(), 5);
        // A later success and a reload leave the banner; only clearing hides it.
        f.pane->setSelection(u"h"_s);
        QCoro::waitFor(f.pane->review(1));
        QCoro::waitFor(f.pane->reload());
        QCOMPARE(f.pane->reviewed(), 1);
        QVERIFY(f.pane->error());
        f.pane->clearError();
        QVERIFY(!f.pane->error());
    }

    void heldKeysDoNotReviewUnseenFindings()
    {
        // The fault: a held c kept confirming, and each reply moved on to a finding nobody saw.
        QueueReady f;
        // Holds the confirmation of c1, so the following keys arrive while that review is still
        // open.
        f.held.insert(confirmKey(u"c1"_s));
        QVERIFY(f.pane->handleKey(u'c'));
        // The request must have reached the runner before the next keys are sent, or the test
        // wouldn't show what happens during a running review.
        QTRY_COMPARE(f.runner.heldCount(), 1);
        QVERIFY(f.pane->handleKey(u'c', true)); // auto-repeat: handled, nothing sent
        QVERIFY(f.pane->handleKey(u'f', true));
        QVERIFY(f.pane->handleKey(u'c')); // pressed again while on its way: not sent again
        QVERIFY(f.pane->handleKey(u'f'));
        // Cleared before the release, so that a second confirmation of c1 would be answered and
        // counted instead of being held unnoticed.
        f.held.clear();
        f.runner.release(0, FakeResponse::json(R"({"ok":true})"));
        QTRY_COMPARE(f.pane->reviewed(), 1);
        // c and f share the confirm path, so a count of one rules out a second request from either
        // key.
        QCOMPARE(f.confirms("c1"), 1);
        QCOMPARE(f.selected(), u"c2"_s);
        QCOMPARE(f.pane->findings().size(), 4);
    }

    void knowledgeSearchesTrimmedTextAndRepeatsOnAWebappChange()
    {
        Test::BetaTestingFixture f;
        f.actions.insert(searchKey, FakeResponse::json(R"({"findings":[
          {"id":"low","severity":"low"},{"id":"crit","severity":"critical"}]})"));
        f.makeReady();
        BetaTestingModel page(*f.model);
        BetaKnowledgeBaseModel pane(page);
        QCOMPARE(pane.emptyState().title, u"Search past findings"_s);
        QCOMPARE(pane.emptyState().symbol, u"books.vertical"_s);
        // With no text in the field, choosing a webapp only stores the choice; it is used by the
        // first search below.
        pane.setProjectId(u"w1"_s); // before any search: nothing
        pane.setQuery(u"  \t"_s);
        QVERIFY(!pane.canSearch());
        // The wait ends although nothing is sent: search returns by itself when only blanks are
        // left after trimming.
        QCoro::waitFor(pane.search());
        QCOMPARE(f.runner.requests().size(), 0);

        pane.setQuery(u"  checkout\t"_s);
        QCoro::waitFor(pane.search());
        QCOMPARE(f.runner.requests().size(), 1);
        Test::FakeRequest sent = f.runner.requests().last();
        QCOMPARE(sent.queryValue(u"q"_s), u"checkout"_s);
        QCOMPARE(sent.queryValue(u"projectId"_s), u"w1"_s);
        QCOMPARE(pane.selection(), std::optional(u"low"_s)); // the reply's first, not the severity sort's
        QCOMPARE(pane.submitted(), u"checkout"_s);

        // Changing the text sends nothing by itself. The webapp change that follows triggers the
        // search, with "cart" from the field rather than the "checkout" submitted before.
        pane.setQuery(u"cart"_s);
        pane.setProjectId(QString()); // all webapps: again, with the field's text and no projectId
        // setProjectId starts the search on its own and gives nothing to await, so the request and
        // then its result are polled for.
        QTRY_COMPARE(f.runner.requests().size(), 2);
        QTRY_COMPARE(pane.loadState(), LoadState::loaded());
        sent = f.runner.requests().last();
        QCOMPARE(sent.queryValue(u"q"_s), u"cart"_s);
        // A null value means that the parameter is absent, not present and empty.
        QVERIFY(sent.queryValue(u"projectId"_s).isNull());

        pane.setQuery(QString());
        pane.setProjectId(u"w2"_s); // a cleared field sends nothing and keeps the results
        QCOMPARE(f.runner.requests().size(), 2);
        QCOMPARE(pane.findings().size(), 2);

        f.actions.insert(searchKey, FakeResponse::json(R"({"findings":[]})"));
        pane.setQuery(u"x"_s);
        QCoro::waitFor(pane.search());
        QVERIFY(pane.findings().isEmpty());
        // The query stands between the Unicode isolate marks U+2068 and U+2069, so right-to-left
        // text typed by the user can't reorder the title around it.
        QCOMPARE(pane.emptyState().title, u"No results for “\u2068x\u2069”"_s);
        QCOMPARE(pane.emptyState().description, u"Try a page path, an error message or a component name."_s);
    }

    // A search that failed, or whose reply holds no list of findings, says so: never "No results".
    void knowledgeFailureIsNeverNoResults_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("message");
        const QString unreadable = u"The runner's reply couldn't be read."_s;
        QTest::newRow("500") << FakeResponse::json(R"({"error":"index down"})", 500) << u"index down"_s;
        QTest::newRow("findings a text") << FakeResponse::json(R"({"findings":"none"})") << unreadable;
        QTest::newRow("no findings") << FakeResponse::json(R"({})") << unreadable;
        QTest::newRow("not JSON") << FakeResponse::text("<html>", 200, "text/html") << unreadable;
    }
    void knowledgeFailureIsNeverNoResults()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, message);
        Test::BetaTestingFixture f;
        f.makeReady();
        BetaTestingModel page(*f.model);
        BetaKnowledgeBaseModel pane(page);
        // Replies are looked up when a request arrives, so registering one after makeReady is
        // early enough, as long as it comes before the search.
        f.actions.insert(searchKey, answer);
        pane.setQuery(u"Order"_s);
        QCoro::waitFor(pane.search());
        QCOMPARE(pane.loadState(), LoadState::failed(Outside(message).shown()));
        QVERIFY(pane.findings().isEmpty());
        // The empty state has to carry the failure: the title repeats the submitted text, the
        // symbol is a warning, and the description is the message without the display form used in
        // the load state.
        const BetaKnowledgeBaseModel::EmptyState shown = pane.emptyState();
        QCOMPARE(shown.title, u"Couldn't search for “\u2068Order\u2069”"_s);
        QCOMPARE(shown.symbol, u"exclamationmark.triangle"_s);
        QCOMPARE(shown.description, message);
    }

    void knowledgeFailureEmptiesResultsAndNewestSearchWins()
    {
        Test::BetaTestingFixture f;
        f.makeReady();
        BetaTestingModel page(*f.model);
        BetaKnowledgeBaseModel pane(page);
        f.actions.insert(searchKey, FakeResponse::json(R"({"findings":[{"id":"a"}]})"));
        pane.setQuery(u"a"_s);
        QCoro::waitFor(pane.search());
        // The same text is searched again and now fails. The earlier finding must go, or old
        // results would look like the answer to this search.
        f.actions.insert(searchKey, FakeResponse::json(R"({"error":"index down"})", 500));
        QCoro::waitFor(pane.search());
        QVERIFY(pane.findings().isEmpty());
        QCOMPARE(pane.selection(), std::optional(u"a"_s)); // left as it was
        QCOMPARE(pane.emptyState().description, u"index down"_s);

        // An older search answered after a newer one is dropped.
        f.held.insert(searchKey);
        pane.setQuery(u"old"_s);
        // Started without waiting, because its reply is held and a wait here would never end.
        detach(pane.search());
        // The old search must be held by the runner before held is cleared below; otherwise it
        // could be answered at once and wouldn't be late.
        QTRY_COMPARE(f.runner.heldCount(), 1);
        QCOMPARE(pane.emptyState().title, u"Searching…"_s);
        f.held.clear();
        f.actions.insert(searchKey, FakeResponse::json(R"({"findings":[{"id":"new"}]})"));
        pane.setQuery(u"new"_s);
        QCoro::waitFor(pane.search());
        // The reply to the older search comes in last. Its finding "old" must replace neither the
        // list nor the submitted text.
        f.runner.release(0, FakeResponse::json(R"({"findings":[{"id":"old"}]})"));
        QCOMPARE(pane.findings().first().id.key(), u"new"_s);
        QCOMPARE(pane.submitted(), u"new"_s);
    }
};

// The class is declared in a .cpp file, so the moc output has to be included at the end for its
// meta-object to be compiled in.
PELORIN_TEST(tst_BetaTriageQueueModel)
#include "tst_BetaTriageQueueModel.moc"
