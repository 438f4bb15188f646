// The Billing page's model against the fake cloud: the payment test, the payment check on a manual
// clock, checkout, the portal and the plan cancellation.
#include "CloudAccountHarness.h"

#include "Cloud/BillingModel.h"
#include "PelorinKit/BillingStore.h"

#include "TestRegistry.h"

#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;

// The data-driven tests below carry these types as table columns, and addColumn and QFETCH pass
// them through Qt's meta-type system.
Q_DECLARE_METATYPE(Pelorin::BillingCheckoutBaseline)
Q_DECLARE_METATYPE(Pelorin::BillingSummary)
Q_DECLARE_METATYPE(Pelorin::BillingModel::Notice::Tone)

namespace {

// A fixed moment in UTC, so the second offsets in the table mean the same on a machine in another
// time zone.
const QDateTime billingOpenedAt(QDate(2026, 3, 5), QTime(12, 0), Qt::UTC);

// The state remembered when a checkout opened: the tier being bought, the balance, the plan held
// then (empty for none), the opening time, and false for not yet reported.
BillingCheckoutBaseline billingBaseline(std::optional<QString> plan, double balance = 100)
{
    return { Outside(u"pack_1k"_s), balance, plan ? std::optional(Outside(*plan)) : std::nullopt,
        billingOpenedAt, false };
}

// The later state to compare with the baseline. Offsets are seconds from the opening: -4 makes a
// purchase at 11:59:56 with the id "tx-4", so two equal offsets would give two transactions one
// id. Without a plan the subscription stays empty.
BillingSummary billingSummary(std::optional<QString> plan, double balance, QList<qint64> transactionOffsets)
{
    BillingSummary summary;
    summary.enabled = true;
    summary.balance = balance;
    if (plan)
        summary.subscription = BillingSubscription { Outside(u"sub_1"_s), Outside(u"active"_s),
            Outside(*plan), 5000, 49, {}, false };
    for (qint64 offset : transactionOffsets)
        summary.transactions.append({ Outside(u"tx"_s + QString::number(offset)), Outside(u"purchase"_s),
            1000, {}, billingOpenedAt.addSecs(offset) });
    return summary;
}

// The fake cloud's summary after a payment: more credits and a fresh purchase.
BillingSummary billingPaid(const QDateTime &when)
{
    // Both signs of a pack payment are needed here: the balance rises by 1000, and the new
    // purchase carries the time passed in. The callers pass the manual clock's present, which lies
    // after the opening, so the purchase can't be taken for an old one.
    BillingSummary summary = Test::FakeCloud::sampleBilling();
    summary.balance += 1000;
    summary.transactions.prepend({ Outside(u"tx_paid"_s), Outside(u"purchase"_s), 1000, {}, when });
    return summary;
}

} // namespace

// Tests that talk to the cloud build their own harness, so request counts start afresh in each.
// Where the moment matters, a reply is held and released by hand, or the manual clock is moved,
// instead of waiting in real time.
class tst_BillingModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The baseline has a balance of 100 throughout. A row is one rule of the payment test, and the
    // last column says whether the summary counts as a payment.
    void paymentTest_data()
    {
        QTest::addColumn<BillingCheckoutBaseline>("baseline");
        QTest::addColumn<BillingSummary>("summary");
        QTest::addColumn<bool>("changed");
        const std::optional<QString> none;
        const std::optional<QString> pro = u"tier_pro"_s;
        // A changed plan is enough by itself: the balance falls from 100 to 50 and the answer is
        // still true.
        QTest::newRow("a plan where there was none, balance down")
            << billingBaseline(none) << billingSummary(pro, 50, {}) << true;
        QTest::newRow("no plan where there was one")
            << billingBaseline(pro) << billingSummary(none, 100, {}) << true;
        QTest::newRow("another plan")
            << billingBaseline(pro) << billingSummary(u"tier_max"_s, 100, {}) << true;
        // A rise this small counts as no change, which keeps rounding in a floating-point balance
        // from passing for a payment. The next row's 0.01 is large enough.
        QTest::newRow("balance up by exactly 0.0001")
            << billingBaseline(pro) << billingSummary(pro, 100.0001, {}) << false;
        // With no transactions listed there is nothing to contradict the rise, so the rise alone
        // decides.
        QTest::newRow("balance up, no transactions")
            << billingBaseline(pro) << billingSummary(pro, 100.01, {}) << true;
        // The balance doubles, but the newest purchase is from 11:59:55, 5 s before the opening,
        // so the rise is put down to something older than this checkout.
        QTest::newRow("balance up, every transaction older")
            << billingBaseline(pro) << billingSummary(pro, 200, { -5, -60 }) << false;
        // One recent enough transaction suffices, whatever the age of the others. At 4 s before
        // the opening it still counts, which leaves some room for two clocks that differ slightly;
        // 5 s is too much.
        QTest::newRow("balance up, one 4 s before opening")
            << billingBaseline(pro) << billingSummary(pro, 200, { -60, -4 }) << true;
        // A fresh transaction doesn't help when the plan is the same and the balance fell from 100
        // to 90.
        QTest::newRow("balance down") << billingBaseline(pro) << billingSummary(pro, 90, { 10 }) << false;
    }
    void paymentTest()
    {
        QFETCH(BillingCheckoutBaseline, baseline);
        QFETCH(BillingSummary, summary);
        QFETCH(bool, changed);
        QCOMPARE(baseline.changed(summary), changed);
    }

    // 19 s after the checkout nothing happens; from 20 s four loads 3 s apart, then one
    // "no payment" notice; a later activation loads once and can still see the payment.
    void paymentCheckAfterComingBack()
    {
        Test::CloudAccountHarness h;
        BillingModel model(*h.model);
        // The summary has to be loaded first: checkout takes its baseline balance and plan from
        // it.
        QCoro::waitFor(model.load());
        const BillingTier pack = model.store().summary()->tiers.at(1);
        QCoro::waitFor(model.checkout(pack));
        QCOMPARE(h.opened, QList<QUrl> { QUrl(Test::FakeCloud::sampleCheckout().url) });
        QVERIFY(h.model->billingCheckout());
        QCOMPARE(h.model->billingCheckout()->balance, Test::FakeCloud::sampleBilling().balance);
        QCOMPARE(h.model->billingCheckout()->subscriptionTierId, std::optional(u"tier_pro"_s));
        // Counts summary requests that reached the cloud, the measure of how often the model
        // loaded.
        const auto loads = [&] { return h.requestsTo("GET", u"/api/billing"_s).size(); };
        // The one load is the explicit one above; opening a checkout doesn't reload the summary.
        QCOMPARE(loads(), 1);

        // One second short of the 20 s that must pass after the opening, so coming back now is too
        // early to ask about a payment.
        h.clock.advance(19'000);
        model.becameActive();
        QTest::qWait(20); // no load comes meanwhile
        QCOMPARE(loads(), 1);
        QVERIFY(!model.checkingCheckout());

        // 19 s and 1 s make exactly 20 s, and the limit itself already counts.
        h.clock.advance(1'000);
        model.becameActive();
        QVERIFY(model.checkingCheckout());
        model.becameActive(); // a second activation while checking does nothing
        // Four loads have three gaps of 3 s between them, about 9 s on the manual clock, well
        // within the 20 s allowed here.
        QVERIFY(h.clock.runUntil([&] { return !model.checkingCheckout(); }, 20'000));
        // One load before the checkout and four by the check. The activation in the middle added
        // none.
        QCOMPARE(loads(), 5);
        QCOMPARE(model.notice(),
            std::optional(BillingModel::Notice {
                BillingModel::noPaymentYet, BillingModel::Notice::Tone::Neutral, true }));
        // The baseline is kept and marked as reported. That mark is why the next activation makes
        // a single load instead of a new round of four.
        QVERIFY(h.model->billingCheckout()->reported);

        // Cleared so that the check further down proves the later load brings no second "no
        // payment" notice.
        model.dismissNotice();
        model.becameActive();
        QTRY_COMPARE(loads(), 6);
        QVERIFY(!model.checkingCheckout());
        QVERIFY(!model.notice());
        // An activation while that load runs is ignored: let it end before the payment arrives.
        QTRY_VERIFY(!model.store().isLoading());

        // The purchase is dated by the manual clock, by now more than 20 s after the opening, so
        // it passes the age rule.
        h.cloud.answer("GET", u"/api/billing"_s, Test::FakeCloud::reply(billingPaid(h.clock.now()).encode()));
        model.becameActive();
        // A recognised payment removes the baseline, so later activations have nothing left to
        // look for.
        QTRY_VERIFY(!h.model->billingCheckout());
        QCOMPARE(model.notice()->text, BillingModel::paymentReceived);
        QCOMPARE(model.notice()->tone, BillingModel::Notice::Tone::Good);
    }

    // Two ways for the check to end before its fourth load: the payment shows up, or a load fails.
    void paymentCheckStopsEarly_data()
    {
        QTest::addColumn<bool>("paid");
        QTest::newRow("payment on the second load") << true;
        QTest::newRow("second load fails") << false;
    }
    void paymentCheckStopsEarly()
    {
        QFETCH(bool, paid);
        Test::CloudAccountHarness h;
        BillingModel model(*h.model);
        QCoro::waitFor(model.load());
        QCoro::waitFor(model.checkout(model.store().summary()->tiers.at(1)));
        const auto loads = [&] { return h.requestsTo("GET", u"/api/billing"_s).size(); };
        // Well past the 20 s limit, so the activation starts a check at once.
        h.clock.advance(30'000);
        model.becameActive();
        // The check's first load must have reached the cloud before the answer is changed, so that
        // the new answer meets the second. The second can't slip in earlier, because it waits for
        // the manual clock to move.
        QTRY_COMPARE(loads(), 2);
        h.cloud.answer("GET", u"/api/billing"_s,
            paid ? Test::FakeCloud::reply(billingPaid(h.clock.now()).encode())
                 : Test::FakeCloud::errorReply(500, u"down"_s));
        QVERIFY(h.clock.runUntil([&] { return !model.checkingCheckout(); }, 20'000));
        h.clock.advance(10'000);
        // The load before the checkout, the check's first and its second make 3; a check that ran
        // to its end would make 5.
        QCOMPARE(loads(), 3);
        if (paid) {
            QVERIFY(!h.model->billingCheckout());
            QCOMPARE(model.notice()->text, BillingModel::paymentReceived);
        } else {
            // A failed load says nothing about the payment. The baseline stays and isn't marked as
            // reported, and the store's error is shown in place of a "no payment" notice.
            QVERIFY(h.model->billingCheckout());
            QVERIFY(!h.model->billingCheckout()->reported);
            QCOMPARE(model.store().error(), std::optional(u"down"_s));
            QVERIFY(!model.notice());
        }
    }

    void checkoutNeedsASummaryAndAnAddress()
    {
        Test::CloudAccountHarness h;
        BillingModel model(*h.model);
        // Taken from the sample, since the model has no summary yet. Checkout must then return
        // without sending a request, having no balance or plan to compare with later.
        const BillingTier pack = Test::FakeCloud::sampleBilling().tiers.at(1);
        QCoro::waitFor(model.checkout(pack));
        QCOMPARE(h.requestsTo("POST", u"/api/billing/checkout"_s).size(), 0);

        QCoro::waitFor(model.load());
        // An earlier notice stays when the checkout fails; the store's error says why.
        h.cloud.answer("POST", u"/api/billing/cancel"_s, Test::FakeCloud::errorReply(503, u"x"_s));
        // The failing cancellation is here just to put a notice on the page for the checkout to
        // keep or clear.
        QCoro::waitFor(model.cancelPlan());
        QVERIFY(model.notice());
        // The request succeeds, but the address isn't a web one. It must not reach the browser,
        // and no baseline may stay behind, or a later activation would look for a payment that
        // could not have been made.
        h.cloud.answer("POST", u"/api/billing/checkout"_s,
            Test::FakeCloud::reply(URLResponse { u"javascript:alert(1)"_s }.encode()));
        QCoro::waitFor(model.checkout(pack));
        QVERIFY(model.notice());
        QVERIFY(!h.model->billingCheckout());
        QVERIFY(h.opened.isEmpty());
        QVERIFY(model.store().error());
        // The busy mark has to be cleared on failure as well, or the tier buttons would stay off.
        QVERIFY(!model.store().busyTierId());

        h.cloud.answer("POST", u"/api/billing/checkout"_s,
            Test::FakeCloud::reply(Test::FakeCloud::sampleCheckout().encode()));
        QCoro::waitFor(model.checkout(pack));
        // A checkout that does open clears the old notice.
        QVERIFY(!model.notice());
        QCOMPARE(h.opened.size(), 1);
        QCOMPARE(h.model->billingCheckout()->tierId, u"pack_1k"_s);
        // The opening time comes from the injected clock, which hasn't moved in this test, so the
        // two are exactly equal.
        QCOMPARE(h.model->billingCheckout()->openedAt, h.clock.now());
    }

    // Whatever the portal request does, a browser opens, and nobody is signed out.
    void portalFallsBackToTheSite_data()
    {
        // The columns are the cloud's reply and the one address the browser must be given for it.
        QTest::addColumn<Test::FakeResponse>("reply");
        QTest::addColumn<QUrl>("opened");
        const QUrl site = BillingModel::productionPage(u"/billing"_s);
        QTest::newRow("portal") << Test::FakeCloud::reply(Test::FakeCloud::samplePortal().encode())
                                << QUrl(Test::FakeCloud::samplePortal().url);
        // A 401 here leaves the user signed in, unlike the 401 of a cancellation in
        // cancelOutcomes.
        QTest::newRow("401") << Test::FakeResponse::empty(401) << site;
        QTest::newRow("500") << Test::FakeCloud::errorReply(500, u"x"_s) << site;
        // A reply that succeeds but carries a file address is treated like a failed one: the
        // site's own page opens.
        QTest::newRow("not a web address")
            << Test::FakeCloud::reply(URLResponse { u"file:///etc/passwd"_s }.encode()) << site;
    }
    void portalFallsBackToTheSite()
    {
        QFETCH(Test::FakeResponse, reply);
        QFETCH(QUrl, opened);
        Test::CloudAccountHarness h;
        BillingModel model(*h.model);
        h.cloud.answer("POST", u"/api/billing/portal"_s, reply);
        QSignalSpy opening(&model, &BillingModel::openingPortalChanged);
        QCoro::waitFor(model.manage());
        QCOMPARE(h.opened, QList<QUrl> { opened });
        // Two signals, one when the request starts and one when it ends, on the fallback paths
        // too.
        QCOMPARE(opening.size(), 2);
        QVERIFY(!model.openingPortal());
        QVERIFY(h.session().user());
        // Checks the expected column itself: the portal row must lead to the portal's host and the
        // other rows to the production site, so a wrong constant can't make both sides agree.
        QCOMPARE(opened.host(),
            opened == QUrl(Test::FakeCloud::samplePortal().url) ? u"billing.example.com"_s
                                                                : CloudClient::productionBaseURL().host());
    }

    // The portal of an account that has signed out meanwhile opens for nobody.
    void portalAnsweredAfterTheAccountChangedOpensNothing()
    {
        Test::CloudAccountHarness h;
        BillingModel model(*h.model);
        // Held so that the account can change between the request and its answer.
        h.cloud.hold("POST", u"/api/billing/portal"_s);
        auto managing = model.manage();
        // Signing out before the request has reached the cloud would test another case, so the
        // test waits for it to arrive.
        QTRY_COMPARE(h.cloud.heldCount(), 1);
        QCoro::waitFor(h.session().signOut());
        h.signInToCloud(u"u2"_s);
        // The reply is a valid portal address. Had the account stayed the same it would open, so
        // the empty list below is due to the change of account.
        QVERIFY(h.cloud.release(0, Test::FakeCloud::reply(Test::FakeCloud::samplePortal().encode())));
        QCoro::waitFor(std::move(managing));
        QCOMPARE(h.opened, QList<QUrl> {});
        QVERIFY(!model.openingPortal());
    }

    // "recorded" says whether the subscription's id is kept as cancelled, and "signedIn" whether
    // the user is still there afterwards.
    void cancelOutcomes_data()
    {
        QTest::addColumn<Test::FakeResponse>("reply");
        QTest::addColumn<QString>("text");
        QTest::addColumn<BillingModel::Notice::Tone>("tone");
        QTest::addColumn<bool>("recorded");
        QTest::addColumn<bool>("signedIn");
        using Tone = BillingModel::Notice::Tone;
        QTest::newRow("success") << Test::FakeResponse::empty(204) << BillingModel::planWillEnd
                                 << Tone::Neutral << true << true;
        // The cloud's own text is preferred for a 404; the fixed sentence steps in when that text
        // is empty, as here.
        QTest::newRow("404 without text") << Test::FakeCloud::errorReply(404, QString())
                                          << BillingModel::noActivePlan << Tone::Bad << false << true;
        QTest::newRow("404 with text") << Test::FakeCloud::errorReply(404, u"Nothing to cancel"_s)
                                       << u"Nothing to cancel"_s << Tone::Bad << false << true;
        // For a 503 the cloud's text is dropped: "nope" must not appear in the notice.
        QTest::newRow("503") << Test::FakeCloud::errorReply(503, u"nope"_s) << BillingModel::notConfigured
                             << Tone::Bad << false << true;
        QTest::newRow("500") << Test::FakeCloud::errorReply(500, u"Stripe is down"_s) << u"Stripe is down"_s
                             << Tone::Bad << false << true;
        // The one outcome that ends the session. The notice stays to tell why the user is gone.
        QTest::newRow("401") << Test::FakeResponse::empty(401)
                             << u"Your session has expired. Sign in again."_s << Tone::Bad << false << false;
    }
    void cancelOutcomes()
    {
        QFETCH(Test::FakeResponse, reply);
        QFETCH(QString, text);
        QFETCH(BillingModel::Notice::Tone, tone);
        QFETCH(bool, recorded);
        QFETCH(bool, signedIn);
        Test::CloudAccountHarness h;
        BillingModel model(*h.model);
        // Supplies the subscription whose id, sub_1, is recorded on success.
        QCoro::waitFor(model.load());
        h.cloud.answer("POST", u"/api/billing/cancel"_s, reply);
        QCoro::waitFor(model.cancelPlan());
        QCOMPARE(model.notice(), std::optional(BillingModel::Notice { text, tone, false }));
        QCOMPARE(
            h.model->billingCancelledSubscription(), recorded ? std::optional(u"sub_1"_s) : std::nullopt);
        QCOMPARE(h.session().user().has_value(), signedIn);
        QVERIFY(!model.cancelling());
        // Every outcome but a cancelled one reloads the summary.
        QCOMPARE(h.requestsTo("GET", u"/api/billing"_s).size(), 2);
    }

    // The connection closes with no status at all. Just the start of the notice is compared, and
    // nothing is recorded as cancelled.
    void unreachableCancelSaysSo()
    {
        Test::CloudAccountHarness h;
        BillingModel model(*h.model);
        h.cloud.answer("POST", u"/api/billing/cancel"_s, Test::FakeResponse::closeWithoutAnswer());
        QCoro::waitFor(model.cancelPlan());
        QVERIFY(model.notice()->text.startsWith(u"Can't reach Pelorin Cloud. "_s));
        QCOMPARE(h.model->billingCancelledSubscription(), std::nullopt);
    }

    // The subscription recorded is the one shown when the cancellation started.
    void cancelRecordsTheSubscriptionItStartedWith()
    {
        Test::CloudAccountHarness h;
        BillingModel model(*h.model);
        QCoro::waitFor(model.load());
        h.cloud.hold("POST", u"/api/billing/cancel"_s);
        // Starts the cancellation without giving the test a task to wait for, so the steps below
        // poll its state instead.
        model.startCancelPlan();
        QTRY_COMPARE(h.cloud.heldCount(), 1);
        QVERIFY(model.cancelling());
        // While the cancellation is held, a reload puts sub_2 on the page. Reading the id when the
        // reply arrives would record sub_2, a subscription nobody asked to cancel.
        BillingSummary other = Test::FakeCloud::sampleBilling();
        other.subscription->id = Outside(u"sub_2"_s);
        h.cloud.answer("GET", u"/api/billing"_s, Test::FakeCloud::reply(other.encode()));
        QCoro::waitFor(model.load());
        QVERIFY(h.cloud.release(0, Test::FakeResponse::empty(204)));
        QTRY_VERIFY(!model.cancelling());
        QCOMPARE(h.model->billingCancelledSubscription(), std::optional(u"sub_1"_s));
    }

    // The cancellation runs to its end when the page goes; the application model keeps its record.
    void cancelOutlivesThePage()
    {
        Test::CloudAccountHarness h;
        auto model = std::make_unique<BillingModel>(*h.model);
        QCoro::waitFor(model->load());
        h.cloud.hold("POST", u"/api/billing/cancel"_s);
        model->startCancelPlan();
        QTRY_COMPARE(h.cloud.heldCount(), 1);
        // The model is destroyed while its request is still open; the reply released next must not
        // touch it. The record lands in the harness's application model, which lives on.
        model.reset();
        QVERIFY(h.cloud.release(0, Test::FakeResponse::empty(204)));
        QTRY_COMPARE(h.model->billingCancelledSubscription(), std::optional(u"sub_1"_s));
    }

    void cloudVersionReloads()
    {
        Test::CloudAccountHarness h;
        BillingModel model(*h.model);
        model.start();
        // The first load has to be finished before the version changes, so that the second request
        // can only come from the change.
        QTRY_VERIFY(model.store().summary());
        h.model->setCloudVersion(h.model->cloudVersion() + 1);
        QTRY_COMPARE(h.requestsTo("GET", u"/api/billing"_s).size(), 2);
    }
};

// The class uses Q_OBJECT inside a source file, so its generated moc code has to be included after
// it here.
PELORIN_TEST(tst_BillingModel)
#include "tst_BillingModel.moc"
