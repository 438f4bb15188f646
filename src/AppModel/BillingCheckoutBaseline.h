#pragma once
// The billing page's record of a checkout it opened in the browser, kept by the application model so
// the page can tell the user when the payment has arrived.
#include <QDateTime>
#include <QString>
#include <optional>

namespace Pelorin {

struct BillingCheckoutBaseline
{
    QString tierId;
    double balance = 0;
    std::optional<QString> subscriptionTierId;
    QDateTime openedAt;
    bool reported = false;

    friend bool operator==(const BillingCheckoutBaseline &, const BillingCheckoutBaseline &) = default;
};

} // namespace Pelorin
