/*
 * Reads the economics record from a decoder, writes it back as JSON and hashes it. Each of the
 * three functions lists the twelve fields by hand, so a new figure has to be added to all of them
 * and to the header's FieldTable.
 */
#include "PelorinKit/UnitEconomics.h"

#include "PelorinKit/CloudEncoder.h"

namespace Pelorin {

UnitEconomics UnitEconomics::decode(CloudDecoder &d)
{
    UnitEconomics e;
    // An absent figure stays an empty optional: a churn of 0 is a result, a missing churn is not.
    e.mrr = d.optional<double>(QStringLiteral("mrr"));
    e.subscribers = d.optional<double>(QStringLiteral("subscribers"));
    e.customerChurn = d.optional<double>(QStringLiteral("customerChurn"));
    e.revenueChurn = d.optional<double>(QStringLiteral("revenueChurn"));
    e.userChurn = d.optional<double>(QStringLiteral("userChurn"));
    e.ltv = d.optional<double>(QStringLiteral("ltv"));
    e.realizedLtv = d.optional<double>(QStringLiteral("realizedLtv"));
    // Required, so a reply that lacks spend can't pass for one with a spend of 0.
    e.spend = d.required<double>(QStringLiteral("spend"));
    e.cac = d.optional<double>(QStringLiteral("cac"));
    e.ltvToCac = d.optional<double>(QStringLiteral("ltvToCac"));
    e.paybackMonths = d.optional<double>(QStringLiteral("paybackMonths"));
    e.missing = d.required<QMap<QString, QString>>(QStringLiteral("missing"));
    return e;
}

// The keys must match those in decode letter for letter, or an encoded record can't be read back.
JSONValue UnitEconomics::encode() const
{
    return CloudEncoder()
        .field(QStringLiteral("mrr"), mrr)
        .field(QStringLiteral("subscribers"), subscribers)
        .field(QStringLiteral("customerChurn"), customerChurn)
        .field(QStringLiteral("revenueChurn"), revenueChurn)
        .field(QStringLiteral("userChurn"), userChurn)
        .field(QStringLiteral("ltv"), ltv)
        .field(QStringLiteral("realizedLtv"), realizedLtv)
        .field(QStringLiteral("spend"), spend)
        .field(QStringLiteral("cac"), cac)
        .field(QStringLiteral("ltvToCac"), ltvToCac)
        .field(QStringLiteral("paybackMonths"), paybackMonths)
        .field(QStringLiteral("missing"), missing)
        .object();
}

// Equal records must hash alike, so a field left out of the comparison must be left out here too.
size_t qHash(const UnitEconomics &e, size_t seed)
{
    return Internal::hashFields(seed, e.mrr, e.subscribers, e.customerChurn, e.revenueChurn, e.userChurn,
        e.ltv, e.realizedLtv, e.spend, e.cac, e.ltvToCac, e.paybackMonths, e.missing);
}

} // namespace Pelorin
