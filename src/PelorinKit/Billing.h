#pragma once
// Credits and how to buy them: the balance, the tiers on offer (plans that renew and packs bought
// once), the current subscription, the credit ledger, and replies that carry a payment address.
// Open-ended server words (billingType, status, type) stay text.
#include "PelorinKit/CloudDecoder.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <expected>
#include <optional>

namespace Pelorin {

struct BillingTier
{
    QString id;
    QString name;
    double credits = 0;
    double price = 0; // main unit of currency, not cents
    QString currency;
    QString billingType; // "recurring", "one_time" or another word
    std::optional<QString> description;
    std::optional<bool> popular;

    // Not exactly "one_time".
    bool isRecurring() const;

    static BillingTier decode(CloudDecoder &decoder);
    JSONValue encode() const;
    friend bool operator==(const BillingTier &, const BillingTier &) = default;
};
size_t qHash(const BillingTier &tier, size_t seed = 0);

struct BillingSubscription
{
    QString id;
    QString status;
    std::optional<QString> tierId;
    double creditsPerPeriod = 0;
    double price = 0;
    std::optional<QDateTime> currentPeriodEnd;
    bool cancelAtPeriodEnd = false;

    static BillingSubscription decode(CloudDecoder &decoder);
    JSONValue encode() const;
    friend bool operator==(const BillingSubscription &, const BillingSubscription &) = default;
};
size_t qHash(const BillingSubscription &subscription, size_t seed = 0);

struct BillingTransaction
{
    QString id;
    QString type;
    double amount = 0; // signed credits
    std::optional<QString> reason;
    QDateTime createdAt;

    static BillingTransaction decode(CloudDecoder &decoder);
    JSONValue encode() const;
    friend bool operator==(const BillingTransaction &, const BillingTransaction &) = default;
};
size_t qHash(const BillingTransaction &transaction, size_t seed = 0);

struct BillingSummary
{
    bool enabled = false;
    double balance = 0;
    QString creditTypeName;
    QList<BillingTier> tiers;
    std::optional<BillingSubscription> subscription;
    QList<BillingTransaction> transactions;

    // Tiers not exactly "one_time" / not exactly "recurring", in tier order. A tier of any other
    // billing type is in both lists.
    QList<BillingTier> plans() const;
    QList<BillingTier> packs() const;

    static BillingSummary decode(CloudDecoder &decoder);
    static std::expected<BillingSummary, DecodingError> decode(const JSONValue &value);
    JSONValue encode() const;
};

struct CreditBalance
{
    bool enabled = false;
    double balance = 0;
    QString creditTypeName;

    static CreditBalance decode(CloudDecoder &decoder);
    static std::expected<CreditBalance, DecodingError> decode(const JSONValue &value);
    JSONValue encode() const;
    friend bool operator==(const CreditBalance &, const CreditBalance &) = default;
};

struct URLResponse
{
    QString url;

    static URLResponse decode(CloudDecoder &decoder);
    static std::expected<URLResponse, DecodingError> decode(const JSONValue &value);
    JSONValue encode() const;
};

} // namespace Pelorin
