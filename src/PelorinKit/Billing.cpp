#include "PelorinKit/Billing.h"

#include "PelorinKit/CloudEncoder.h"

namespace Pelorin {

bool BillingTier::isRecurring() const
{
    return billingType != u"one_time";
}

BillingTier BillingTier::decode(CloudDecoder &d)
{
    BillingTier t;
    t.id = d.required<QString>(QStringLiteral("id"));
    t.name = d.required<QString>(QStringLiteral("name"));
    t.credits = d.required<double>(QStringLiteral("credits"));
    t.price = d.required<double>(QStringLiteral("price"));
    t.currency = d.required<QString>(QStringLiteral("currency"));
    t.billingType = d.required<QString>(QStringLiteral("billingType"));
    t.description = d.optional<QString>(QStringLiteral("description"));
    t.popular = d.optional<bool>(QStringLiteral("popular"));
    return t;
}

JSONValue BillingTier::encode() const
{
    return CloudEncoder()
        .field(QStringLiteral("id"), id)
        .field(QStringLiteral("name"), name)
        .field(QStringLiteral("credits"), credits)
        .field(QStringLiteral("price"), price)
        .field(QStringLiteral("currency"), currency)
        .field(QStringLiteral("billingType"), billingType)
        .field(QStringLiteral("description"), description)
        .field(QStringLiteral("popular"), popular)
        .object();
}

size_t qHash(const BillingTier &t, size_t seed)
{
    return Internal::hashFields(
        seed, t.id, t.name, t.credits, t.price, t.currency, t.billingType, t.description, t.popular);
}

BillingSubscription BillingSubscription::decode(CloudDecoder &d)
{
    BillingSubscription s;
    s.id = d.required<QString>(QStringLiteral("id"));
    s.status = d.required<QString>(QStringLiteral("status"));
    s.tierId = d.optional<QString>(QStringLiteral("tierId"));
    s.creditsPerPeriod = d.required<double>(QStringLiteral("creditsPerPeriod"));
    s.price = d.required<double>(QStringLiteral("price"));
    s.currentPeriodEnd = d.optional<QDateTime>(QStringLiteral("currentPeriodEnd"));
    s.cancelAtPeriodEnd = d.required<bool>(QStringLiteral("cancelAtPeriodEnd"));
    return s;
}

JSONValue BillingSubscription::encode() const
{
    return CloudEncoder()
        .field(QStringLiteral("id"), id)
        .field(QStringLiteral("status"), status)
        .field(QStringLiteral("tierId"), tierId)
        .field(QStringLiteral("creditsPerPeriod"), creditsPerPeriod)
        .field(QStringLiteral("price"), price)
        .field(QStringLiteral("currentPeriodEnd"), currentPeriodEnd)
        .field(QStringLiteral("cancelAtPeriodEnd"), cancelAtPeriodEnd)
        .object();
}

size_t qHash(const BillingSubscription &s, size_t seed)
{
    return Internal::hashFields(
        seed, s.id, s.status, s.tierId, s.creditsPerPeriod, s.price, s.currentPeriodEnd, s.cancelAtPeriodEnd);
}

BillingTransaction BillingTransaction::decode(CloudDecoder &d)
{
    BillingTransaction t;
    t.id = d.required<QString>(QStringLiteral("id"));
    t.type = d.required<QString>(QStringLiteral("type"));
    t.amount = d.required<double>(QStringLiteral("amount"));
    t.reason = d.optional<QString>(QStringLiteral("reason"));
    t.createdAt = d.required<QDateTime>(QStringLiteral("createdAt"));
    return t;
}

JSONValue BillingTransaction::encode() const
{
    return CloudEncoder()
        .field(QStringLiteral("id"), id)
        .field(QStringLiteral("type"), type)
        .field(QStringLiteral("amount"), amount)
        .field(QStringLiteral("reason"), reason)
        .field(QStringLiteral("createdAt"), createdAt)
        .object();
}

size_t qHash(const BillingTransaction &t, size_t seed)
{
    return Internal::hashFields(seed, t.id, t.type, t.amount, t.reason, t.createdAt);
}

QList<BillingTier> BillingSummary::plans() const
{
    QList<BillingTier> result;
    for (const BillingTier &tier : tiers) {
        if (tier.billingType != u"one_time")
            result.append(tier);
    }
    return result;
}

QList<BillingTier> BillingSummary::packs() const
{
    QList<BillingTier> result;
    for (const BillingTier &tier : tiers) {
        if (tier.billingType != u"recurring")
            result.append(tier);
    }
    return result;
}

BillingSummary BillingSummary::decode(CloudDecoder &d)
{
    BillingSummary s;
    s.enabled = d.required<bool>(QStringLiteral("enabled"));
    s.balance = d.required<double>(QStringLiteral("balance"));
    s.creditTypeName = d.required<QString>(QStringLiteral("creditTypeName"));
    s.tiers = d.requiredArray<BillingTier>(QStringLiteral("tiers"));
    s.subscription = d.optional<BillingSubscription>(QStringLiteral("subscription"));
    s.transactions = d.requiredArray<BillingTransaction>(QStringLiteral("transactions"));
    return s;
}

PELORIN_DEFINE_CLOUD_DECODE(BillingSummary)

JSONValue BillingSummary::encode() const
{
    return CloudEncoder()
        .field(QStringLiteral("enabled"), enabled)
        .field(QStringLiteral("balance"), balance)
        .field(QStringLiteral("creditTypeName"), creditTypeName)
        .field(QStringLiteral("tiers"), tiers)
        .field(QStringLiteral("subscription"), subscription)
        .field(QStringLiteral("transactions"), transactions)
        .object();
}

CreditBalance CreditBalance::decode(CloudDecoder &d)
{
    CreditBalance b;
    b.enabled = d.required<bool>(QStringLiteral("enabled"));
    b.balance = d.required<double>(QStringLiteral("balance"));
    b.creditTypeName = d.required<QString>(QStringLiteral("creditTypeName"));
    return b;
}

PELORIN_DEFINE_CLOUD_DECODE(CreditBalance)

JSONValue CreditBalance::encode() const
{
    return CloudEncoder()
        .field(QStringLiteral("enabled"), enabled)
        .field(QStringLiteral("balance"), balance)
        .field(QStringLiteral("creditTypeName"), creditTypeName)
        .object();
}

URLResponse URLResponse::decode(CloudDecoder &d)
{
    return URLResponse { d.required<QString>(QStringLiteral("url")) };
}

PELORIN_DEFINE_CLOUD_DECODE(URLResponse)

JSONValue URLResponse::encode() const
{
    return CloudEncoder().field(QStringLiteral("url"), url).object();
}

} // namespace Pelorin
