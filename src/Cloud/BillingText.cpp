/*
 * Turns billing values into the page's strings and finds the subscription's tier in a summary. The
 * functions keep no state and take absent data as normal, returning an empty result or a general
 * phrase in place of a date.
 */
#include "Cloud/BillingText.h"

#include "Charts/BucketLabel.h"
#include "PelorinKit/Billing.h"
#include "PelorinKit/CloudClient.h"
#include "PelorinKit/PLFormat.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace Pelorin::BillingText {

QString periodDate(const QDateTime &date)
{
    return BucketLabel::withSkeleton("yMMMd", date);
}

QString activityDate(const QDateTime &date)
{
    // In a skeleton, "j" stands for the hour in the locale's own 12- or 24-hour form.
    return BucketLabel::withSkeleton("yMMMdjmm", date);
}

ShownText words(const Outside &code)
{
    // Only the row form is cased: a megabyte status of the cloud's own shows its start.
    QStringList parts = QString(code.row()).replace(u'_', u' ').split(u' ');
    // Letters after the first are lowered, so "USD_refund" gives "Usd Refund". Empty parts are
    // kept, so a double underscore leaves two spaces.
    for (QString &part : parts) {
        if (!part.isEmpty())
            part = part.left(1).toUpper() + part.mid(1).toLower();
    }
    // Still the cloud's word, cased: shown as a row of it.
    return Outside(parts.join(u' ')).row();
}

QString signedCredits(double amount)
{
    // The sign is added by hand and the formatter sees only the absolute value, so no second minus
    // can appear. Zero gives a plus.
    return (amount >= 0 ? u"+"_s : u"−"_s) + PLFormat::credits(std::abs(amount));
}

// Returns a copy, or nothing when there is no subscription, it names no tier, or its id is not
// among the summary's tiers.
std::optional<BillingTier> currentTier(const BillingSummary &summary)
{
    if (!summary.subscription || !summary.subscription->tierId)
        return std::nullopt;
    for (const BillingTier &tier : summary.tiers) {
        if (tier.id == *summary.subscription->tierId)
            return tier;
    }
    return std::nullopt;
}

bool isCurrentPlan(const BillingSummary &summary, const BillingTier &tier)
{
    // An empty tierId equals no id, so a subscription without a tier marks no card as current.
    return summary.subscription && summary.subscription->tierId == tier.id;
}

QString planDetail(const BillingSummary &summary)
{
    if (!summary.subscription)
        return {};
    const auto tier = currentTier(summary);
    return PLFormat::money(summary.subscription->price, tier ? tier->currency : Outside(u"usd"_s))
        + u"/mo · "_s + PLFormat::credits(summary.subscription->creditsPerPeriod) + u" credits"_s;
}

QString planEndLine(const BillingSubscription &subscription)
{
    return u"Your plan ends "_s
        + (subscription.currentPeriodEnd ? periodDate(*subscription.currentPeriodEnd)
                                         : u"at the close of the current period"_s)
        + u'.';
}

QString cancelMessage(const std::optional<BillingSummary> &summary)
{
    const bool dated = summary && summary->subscription && summary->subscription->currentPeriodEnd;
    return u"Your plan stays active until "_s
        + (dated ? periodDate(*summary->subscription->currentPeriodEnd) : u"the end of the current period"_s)
        + u" and then ends. It won't renew."_s;
}

QString footer()
{
    return u"Payments are processed by Stripe through "_s + CloudClient::paymentSiteName + u'.';
}

} // namespace Pelorin::BillingText
