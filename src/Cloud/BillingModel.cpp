/*
 * Runs the Billing page's account actions as coroutines and turns their outcomes into one notice
 * and three busy flags. A checkout stores a baseline of the account on the application model
 * before the browser opens; each later load compares the store's summary with it, and clearing the
 * baseline is how a load tells the payment check that the money arrived. The model can be
 * destroyed while a coroutine waits, so each one guards its later use of members with a QPointer
 * or holds its own reference to the application model.
 */
#include "Cloud/BillingModel.h"

#include "AppModel/AppModel.h"
#include "Cloud/CloudAccountLoads.h"
#include "PelorinKit/BillingStore.h"
#include "PelorinKit/CloudSession.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace Pelorin {

const QString BillingModel::paymentReceived
    = u"Payment received — credits appear as soon as Stripe confirms, usually within seconds."_s;
const QString BillingModel::noPaymentYet = u"No payment seen yet — it can take a minute to appear."_s;
const QString BillingModel::planWillEnd = u"Your plan will end at the close of the current period."_s;
const QString BillingModel::noActivePlan = u"No active plan to cancel"_s;
const QString BillingModel::notConfigured = u"Billing isn't configured for this deployment yet."_s;

BillingModel::BillingModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_store(new BillingStore(this))
{ }

BillingModel::~BillingModel() = default;

QUrl BillingModel::productionPage(const QString &path)
{
    // The path must begin with a slash, so one at the end of the base is dropped first: base paths
    // "/" and "" both give "/billing", and "/app/" gives "/app/billing".
    QUrl url = CloudClient::productionBaseURL();
    QString base = url.path();
    if (base.endsWith(u'/'))
        base.chop(1);
    url.setPath(base + path);
    return url;
}

void BillingModel::start()
{
    // A page that appears again must not set up the version-driven load a second time.
    if (m_started)
        return;
    m_started = true;
    loadOnCloudVersion(this, m_app, m_keyedLoad, [this](CancellationToken cancel) { return load(cancel); });
}

void BillingModel::refresh()
{
    detach(load(m_lifetime.token()));
    // The sidebar shows the balance too: one refresh brings both.
    detach(m_app.refreshCloudNav());
}

void BillingModel::dismissNotice()
{
    setNotice(std::nullopt);
}

void BillingModel::startCheckout(const BillingTier &tier)
{
    detach(checkout(tier));
}

void BillingModel::openPortal()
{
    detach(manage());
}

void BillingModel::startCancelPlan()
{
    detach(cancelPlan());
}

void BillingModel::becameActive()
{
    const auto &baseline = m_app.billingCheckout();
    // Both tests for a running check are needed: the flag covers a verifyCheckout() awaited
    // directly, the runner also covers the single load for a reported baseline, which does not
    // raise the flag.
    if (!baseline || m_checkingCheckout || m_check.isRunning())
        return;
    // The limit itself passes: 15 seconds after the checkout opened nothing happens, at exactly 20
    // the check starts.
    if (baseline->openedAt.msecsTo(m_app.clock().now()) < std::chrono::milliseconds(checkAfter).count())
        return;
    m_check.start([this](CancellationToken cancel) { return verifyCheckout(cancel); });
}

QCoro::Task<> BillingModel::load(CancellationToken cancel)
{
    QPointer self(this);
    CloudClient client = m_app.cloud().client();
    // The model may be gone when the load returns, so members are touched only after the guard.
    // The load's outcome is not examined here; reportPayment() works from whatever summary the
    // store holds.
    co_await m_store->load(client, cloudAccountHandler(m_app), cancel);
    if (!self)
        co_return;
    reportPayment();
}

void BillingModel::reportPayment()
{
    const auto &baseline = m_app.billingCheckout();
    const auto &summary = m_store->summary();
    if (!baseline || !summary || !baseline->changed(*summary))
        return;
    // The baseline above is a reference to the application model's own value, so it must not be
    // read once this line has cleared it. Clearing it also ends a running payment check and keeps
    // later loads from reporting the same payment again.
    m_app.setBillingCheckout(std::nullopt);
    setNotice(Notice { paymentReceived, Notice::Tone::Good, false });
}

// Loads up to four times with a pause of 3 seconds between loads, so the pauses add up to 9
// seconds. It ends early when the payment is seen, a load fails or the token is cancelled; only a
// full run without a result marks the baseline as reported.
QCoro::Task<> BillingModel::verifyCheckout(CancellationToken cancel)
{
    QPointer self(this);
    const auto baseline = m_app.billingCheckout();
    if (!baseline || m_checkingCheckout)
        co_return;
    if (baseline->reported) {
        co_await load(cancel);
        co_return;
    }
    setCheckingCheckout(true);
    for (int attempt = 1; attempt <= checkLoads; ++attempt) {
        if (cancel.isCancelled())
            break;
        co_await load(cancel);
        if (!self)
            co_return;
        // Seen (the load said so), or failed (the banner says so): the check ends unreported.
        if (!m_app.billingCheckout() || m_store->error()) {
            setCheckingCheckout(false);
            co_return;
        }
        // No pause follows the last load, so the notice comes as soon as that load has answered.
        if (attempt < checkLoads) {
            co_await m_app.clock().sleep(checkInterval, cancel);
            if (!self)
                co_return;
        }
    }
    // A cancelled check leaves the baseline unreported, so a later activation starts a full check
    // again instead of a single load.
    if (cancel.isCancelled()) {
        setCheckingCheckout(false);
        co_return;
    }
    // The baseline is read anew because the loads took time and it may have changed since the
    // start. It stays in place, marked, so a payment that arrives late is still recognised by the
    // next load.
    if (auto current = m_app.billingCheckout()) {
        current->reported = true;
        m_app.setBillingCheckout(std::move(current));
    }
    setNotice(Notice { noPaymentYet, Notice::Tone::Neutral, true });
    setCheckingCheckout(false);
}

// The tier is taken by value: the coroutine outlives the call that started it, and a reference
// could dangle after the first wait.
QCoro::Task<> BillingModel::checkout(BillingTier tier)
{
    QPointer self(this);
    if (!m_store->summary())
        co_return;
    // The account as the user saw it when pressing the button.
    const BillingSummary seen = *m_store->summary();
    CloudClient client = m_app.cloud().client();
    const auto url
        = co_await m_store->checkout(tier.id.wire(), client, cloudAccountHandler(m_app), m_lifetime.token());
    if (!self || !url)
        co_return;
    setNotice(std::nullopt);
    // Stored before the browser opens, so the baseline is in place when the user comes back. The
    // time starts the 20 second wait, and the false lets this checkout have its own full check
    // even if an earlier one was already reported.
    m_app.setBillingCheckout(BillingCheckoutBaseline { tier.id, seen.balance,
        seen.subscription ? seen.subscription->tierId : std::nullopt, m_app.clock().now(), false });
    m_app.openInBrowser(*url);
}

// The browser opens even if the page has gone meanwhile, which is why the application model is
// held in a local reference; only the busy flag needs this object.
QCoro::Task<> BillingModel::manage()
{
    QPointer self(this);
    AppModel &app = m_app; // outlives the page
    setOpeningPortal(true);
    CloudClient client = app.cloud().client();
    // Any failure, a 401 included, quietly falls back to the site's own billing page; the answer of
    // a session that ended meanwhile (the account changed) opens nothing.
    const auto portal = co_await client.billingPortalURL();
    if (portal || !portal.error().isCancellation())
        app.openInBrowser(portal ? *portal : productionPage(u"/billing"_s));
    if (self)
        setOpeningPortal(false);
}

QCoro::Task<> BillingModel::cancelPlan()
{
    QPointer self(this);
    AppModel &app = m_app; // outlives the page
    setCancelling(true);
    const auto &summary = m_store->summary();
    // The id is copied out before the wait, because the summary belongs to the store, which is
    // destroyed with this model. It is recorded on success even when the page is gone.
    const std::optional<QString> subscription
        = summary && summary->subscription ? std::optional(summary->subscription->id.wire()) : std::nullopt;
    CloudClient client = app.cloud().client();
    const auto result = co_await client.cancelSubscription();
    std::optional<Notice> notice;
    if (result) {
        app.setBillingCancelledSubscription(subscription);
        notice = Notice { planWillEnd, Notice::Tone::Neutral, false };
    } else {
        const CloudError &error = result.error();
        const bool server = error.kind() == CloudError::Kind::Server;
        // A 404 and a 503 are answers about billing itself and become notices only; other errors,
        // except a cancellation, also go to the cloud session's handler.
        if (server && error.status() == 404) {
            notice
                = Notice { error.text().isEmpty() ? noActivePlan : error.text(), Notice::Tone::Bad, false };
        } else if (server && error.status() == 503) {
            notice = Notice { notConfigured, Notice::Tone::Bad, false };
        } else if (error.isCancellation()) {
            // A cancelled request says nothing about the plan, so there is no notice and no
            // reload.
            if (self)
                setCancelling(false);
            co_return;
        } else {
            app.cloud().handle(error);
            notice = Notice { error.userMessage(), Notice::Tone::Bad, false };
        }
    }
    if (!self)
        co_return;
    setNotice(notice);
    // The flag stays up until the reload ends, so the page does not leave its busy state while
    // still showing the old summary. The notice is set first; if this load finds a payment, that
    // message replaces it.
    co_await load(m_lifetime.token());
    if (self)
        setCancelling(false);
}

void BillingModel::setNotice(std::optional<Notice> notice)
{
    if (m_notice == notice)
        return;
    m_notice = std::move(notice);
    Q_EMIT noticeChanged();
}

void BillingModel::setCheckingCheckout(bool checking)
{
    // The exchange stores the new value before the signal goes out, so a listener that reads the
    // getter sees the new state. Setting true over true emits nothing.
    if (std::exchange(m_checkingCheckout, checking) != checking)
        Q_EMIT checkingCheckoutChanged();
}

void BillingModel::setOpeningPortal(bool opening)
{
    if (std::exchange(m_openingPortal, opening) != opening)
        Q_EMIT openingPortalChanged();
}

void BillingModel::setCancelling(bool cancelling)
{
    if (std::exchange(m_cancelling, cancelling) != cancelling)
        Q_EMIT cancellingChanged();
}

} // namespace Pelorin

#include "moc_BillingModel.cpp"
