/*
 * Turns one UnitEconomics into display text. The tiles function always returns the same six rows
 * and picks their hints by which figures are present, while missingNotes puts a label before each
 * reason the server gave. Dollar amounts go through the caller's usd function, so currency style
 * is not decided here.
 */
#include "PelorinKit/UnitEconomicsTiles.h"

#include "PelorinKit/PLFormat.h"
#include "Shared/OutsideText.h"

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

// Takes a fraction: 0.053 gives "5.3%".
QString percentText(double fraction)
{
    return QString::asprintf("%.1f%%", fraction * 100);
}

// Calls format only for a present value, so formatters need not handle absence. A 0 is formatted,
// not dashed.
template<class Format> QString orDash(const std::optional<double> &value, Format format)
{
    return value ? format(*value) : u"\u2014"_s;
}

} // namespace

QList<UnitEconomicsTile> tiles(const UnitEconomics &e, int days, const std::function<QString(double)> &usd)
{
    const QString needsSubscriptions = u"Needs subscriptions"_s;
    // MRR is tested first, because without it the lack of subscriptions explains the missing churn
    // as well. A revenueChurn of 0.02 gives "2.0% of MRR".
    QString churnHint;
    if (!e.mrr)
        churnHint = needsSubscriptions;
    else if (!e.revenueChurn)
        churnHint = u"None at start of range"_s;
    else
        churnHint = percentText(*e.revenueChurn) + u" of MRR"_s;
    QString ratioHint;
    if (e.paybackMonths)
        ratioHint = QString::asprintf("Payback %.1f months", *e.paybackMonths);
    else if (e.ltvToCac)
        ratioHint = u"Paid to date \u00F7 CAC"_s;
    else
        ratioHint = u"Needs LTV and CAC"_s;

    // Value and hint are chosen separately, so a dash can stand above a real hint: with no CAC but
    // a spend of 500, the tile still shows the spend.
    return {
        { u"MRR"_s, u"arrow.triangle.2.circlepath"_s, orDash(e.mrr, usd),
            e.subscribers ? PLFormat::compact(*e.subscribers) + u" subscribers"_s : needsSubscriptions },
        { u"Paid churn"_s, u"person.badge.minus"_s, orDash(e.customerChurn, percentText), churnHint },
        { u"User churn"_s, u"person.fill.xmark"_s, orDash(e.userChurn, percentText),
            e.userChurn ? u"Not back in %1 days"_s.arg(days) : u"Needs more live history"_s },
        { u"LTV"_s, u"hourglass"_s, orDash(e.ltv, usd),
            e.realizedLtv ? usd(*e.realizedLtv) + u" paid to date"_s : u"Needs revenue"_s },
        { u"CAC"_s, u"megaphone"_s, orDash(e.cac, usd),
            e.spend > 0 ? usd(e.spend) + u" spend"_s : u"Needs marketing spend"_s },
        { u"LTV:CAC"_s, u"scalemass"_s,
            orDash(e.ltvToCac, [](double ratio) { return QString::asprintf("%.1f\u00D7", ratio); }),
            ratioHint },
    };
}

QList<ShownText> missingNotes(const UnitEconomics &economics)
{
    // A list, not a map, because its order is the order of the notes. Reasons under keys not
    // listed here produce no note.
    static const QList<std::pair<QString, QString>> labels {
        { u"mrr"_s, u"MRR"_s },
        { u"churn"_s, u"Paid churn"_s },
        { u"userChurn"_s, u"User churn"_s },
        { u"ltv"_s, u"LTV"_s },
        { u"realizedLtv"_s, u"Paid to date"_s },
        { u"cac"_s, u"CAC"_s },
    };
    QList<ShownText> notes;
    for (const auto &[key, label] : labels) {
        const auto it = economics.missing.constFind(key);
        if (it != economics.missing.cend())
            notes.append(OutsideText::sentence(u"%1: %2"_s, OutsideText::Ours { label }, *it));
    }
    return notes;
}

} // namespace Pelorin
