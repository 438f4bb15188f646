#pragma once
// The texts of the Billing page: money, credits with their sign, dates, words from server codes and
// the fixed lines built from a summary. Formatted in the current locale. Main thread only.
#include "Shared/Outside.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace Pelorin {

struct BillingSubscription;
struct BillingSummary;
struct BillingTier;

namespace BillingText {

QString periodDate(const QDateTime &date); // "Mar 5, 2026"
QString activityDate(const QDateTime &date); // "Mar 5, 2026, 3:04 PM"
// "past_due" -> "Past Due".
ShownText words(const Outside &code);
// "+50,000", "−1,500" (U+2212).
QString signedCredits(double amount);

// The tier of the summary's subscription, looked up among all tiers.
std::optional<BillingTier> currentTier(const BillingSummary &summary);
bool isCurrentPlan(const BillingSummary &summary, const BillingTier &tier);

// "$49.00/mo · 50,000 credits", priced in the current tier's currency, else USD.
QString planDetail(const BillingSummary &summary);
// "Your plan ends Mar 5, 2026." or "... ends at the close of the current period."
QString planEndLine(const BillingSubscription &subscription);
// The cancel confirmation's message.
QString cancelMessage(const std::optional<BillingSummary> &summary);
// "Payments are processed by Stripe through stripe.com."
QString footer();

} // namespace BillingText

} // namespace Pelorin
