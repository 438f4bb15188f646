#pragma once
// Credits and how to buy them: the balance, the tiers on offer (plans that renew and packs bought
// once), the current subscription, the credit ledger, and replies that carry a payment address.
// Open-ended server words (billingType, status, type) stay text.
#include "PelorinKit/CloudDecoder.h"
#include "Shared/Outside.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <expected>
#include <optional>

namespace Pelorin {

struct BillingTier
{
    Outside id;
    Outside name;
    double credits = 0;
    double price = 0; // main unit of currency, not cents
    Outside currency;
    Outside billingType; // "recurring", "one_time" or another word
    std::optional<Outside> description;
    std::optional<bool> popular;

    // Not exactly "one_time".
    bool isRecurring() const;

    PELORIN_JSON_RECORD(BillingTier)
    static constexpr FieldTable fields {
        field("id", &BillingTier::id),
        field("name", &BillingTier::name),
        field("credits", &BillingTier::credits),
        field("price", &BillingTier::price),
        field("currency", &BillingTier::currency),
        field("billingType", &BillingTier::billingType),
        field("description", &BillingTier::description),
        field("popular", &BillingTier::popular),
    };
};

struct BillingSubscription
{
    Outside id;
    Outside status;
    std::optional<Outside> tierId;
    double creditsPerPeriod = 0;
    double price = 0;
    std::optional<QDateTime> currentPeriodEnd;
    bool cancelAtPeriodEnd = false;

    PELORIN_JSON_RECORD(BillingSubscription)
    static constexpr FieldTable fields {
        field("id", &BillingSubscription::id),
        field("status", &BillingSubscription::status),
        field("tierId", &BillingSubscription::tierId),
        field("creditsPerPeriod", &BillingSubscription::creditsPerPeriod),
        field("price", &BillingSubscription::price),
        field("currentPeriodEnd", &BillingSubscription::currentPeriodEnd),
        field("cancelAtPeriodEnd", &BillingSubscription::cancelAtPeriodEnd),
    };
};

struct BillingTransaction
{
    Outside id;
    Outside type;
    double amount = 0; // signed credits
    std::optional<Outside> reason;
    QDateTime createdAt;

    PELORIN_JSON_RECORD(BillingTransaction)
    static constexpr FieldTable fields {
        field("id", &BillingTransaction::id),
        field("type", &BillingTransaction::type),
        field("amount", &BillingTransaction::amount),
        field("reason", &BillingTransaction::reason),
        field("createdAt", &BillingTransaction::createdAt),
    };
};

struct BillingSummary
{
    bool enabled = false;
    double balance = 0;
    Outside creditTypeName;
    QList<BillingTier> tiers;
    std::optional<BillingSubscription> subscription;
    QList<BillingTransaction> transactions;

    // Tiers not exactly "one_time" / not exactly "recurring", in tier order. A tier of any other
    // billing type is in both lists.
    QList<BillingTier> plans() const;
    QList<BillingTier> packs() const;

    PELORIN_JSON_RECORD(BillingSummary)
    static constexpr FieldTable fields {
        field("enabled", &BillingSummary::enabled),
        field("balance", &BillingSummary::balance),
        field("creditTypeName", &BillingSummary::creditTypeName),
        field("tiers", &BillingSummary::tiers),
        field("subscription", &BillingSummary::subscription),
        field("transactions", &BillingSummary::transactions),
    };
};

struct CreditBalance
{
    bool enabled = false;
    double balance = 0;
    Outside creditTypeName;

    PELORIN_JSON_RECORD(CreditBalance)
    static constexpr FieldTable fields {
        field("enabled", &CreditBalance::enabled),
        field("balance", &CreditBalance::balance),
        field("creditTypeName", &CreditBalance::creditTypeName),
    };
};

struct URLResponse
{
    QString url;

    PELORIN_JSON_RECORD(URLResponse)
    static constexpr FieldTable fields {
        field("url", &URLResponse::url),
    };
};

} // namespace Pelorin
