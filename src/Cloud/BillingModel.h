#pragma once
// The state of the Billing page and its account actions: the summary load, the checkout in the
// browser and the check that its payment arrived, the payment portal and the plan cancellation.
//
// Rules:
// - Every load, whatever started it, compares the summary with the application model's checkout
//   baseline; a summary that shows the payment clears the baseline and says so.
// - The payment check runs when the application becomes active while the page shows, at least
//   checkAfter after the checkout opened: four loads checkInterval apart, then one "no payment"
//   notice per baseline; later activations load once. One check at a time.
// - Loads and the payment check end with the model. Cancelling the plan and the portal run to
//   their end; what they apply to the page needs the page still there. The baseline lives on the
//   application model, so the next visit's first load still reports the payment.
//
// Main thread only. Signals fire only on change.
#include "Shared/Cancellation.h"
#include "Shared/TaskRunner.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <chrono>
#include <optional>

namespace Pelorin {

class AppModel;
class BillingStore;
class CloudError;
struct BillingSummary;
struct BillingTier;

class BillingModel : public QObject
{
    Q_OBJECT
public:
    struct Notice
    {
        enum class Tone { Good, Bad, Neutral };
        QString text;
        Tone tone = Tone::Neutral;
        bool offersRefresh = false;
        friend bool operator==(const Notice &, const Notice &) = default;
    };

    static constexpr std::chrono::seconds checkAfter { 20 };
    static constexpr std::chrono::seconds checkInterval { 3 };
    static constexpr int checkLoads = 4;

    static const QString paymentReceived;
    static const QString noPaymentYet;
    static const QString planWillEnd;
    static const QString noActivePlan;
    static const QString notConfigured;

    explicit BillingModel(AppModel &app, QObject *parent = nullptr);
    ~BillingModel() override;

    AppModel &app() const { return m_app; }
    BillingStore &store() const { return *m_store; }
    const std::optional<Notice> &notice() const { return m_notice; }
    bool checkingCheckout() const { return m_checkingCheckout; }
    bool openingPortal() const { return m_openingPortal; }
    bool cancelling() const { return m_cancelling; }

    // The page appeared: loads now and again whenever the cloud version changes.
    void start();

    // Intents of the view.
    void refresh(); // the refresh button, the banner's retry, "Try Again", the notice's "Refresh"
    void dismissNotice();
    void startCheckout(const BillingTier &tier);
    void openPortal();
    void startCancelPlan(); // the confirmation's destructive button
    // The application became active while the page shows.
    void becameActive();

    // The operations, awaitable for tests.
    QCoro::Task<> load(CancellationToken cancel = {});
    QCoro::Task<> checkout(BillingTier tier);
    QCoro::Task<> verifyCheckout(CancellationToken cancel = {});
    QCoro::Task<> manage();
    QCoro::Task<> cancelPlan();

    // The production site's page for a path ("/billing").
    static QUrl productionPage(const QString &path);

Q_SIGNALS:
    void noticeChanged();
    void checkingCheckoutChanged();
    void openingPortalChanged();
    void cancellingChanged();

private:
    void reportPayment();
    void setNotice(std::optional<Notice> notice);
    void setCheckingCheckout(bool checking);
    void setOpeningPortal(bool opening);
    void setCancelling(bool cancelling);

    AppModel &m_app;
    BillingStore *m_store;
    std::optional<Notice> m_notice;
    bool m_checkingCheckout = false;
    bool m_openingPortal = false;
    bool m_cancelling = false;
    bool m_started = false;
    TaskRunner m_keyedLoad;
    TaskRunner m_check;
    CancellationSource m_lifetime; // loads started by the user end with the model
};

} // namespace Pelorin
