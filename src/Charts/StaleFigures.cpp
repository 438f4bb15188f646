/*
 * Builds the sentences a page shows for figures that are out of date or could not be loaded. Plain
 * label lists are joined as strings, while lists that may hold shown texts go through OutsideText
 * so that those parts stay marked as coming from outside. Both forms separate names with commas
 * and put "and" before the last one.
 */
#include "Charts/StaleFigures.h"

#include "Shared/OutsideText.h"

#include <QObject>

namespace Pelorin::StaleFigures {

QString all()
{
    return QObject::tr("The figures shown are from an earlier load.");
}

ShownText afterError(const ShownText &error)
{
    return OutsideText::lines({ error, ShownText::ours(all()) });
}

namespace {

// Needs at least one name, which both callers check first. Three names a, b, c become "a, b and
// c".
QString listed(const QStringList &names)
{
    QString last = names.last();
    if (names.size() == 1)
        return last;
    return QStringList(names.cbegin(), names.cend() - 1).join(QStringLiteral(", ")) + QObject::tr(" and ")
        + last;
}

} // namespace

QString text(const QStringList &stale, qsizetype shown)
{
    if (stale.isEmpty())
        return {};
    // A partial list would name each figure on the page, so the general sentence replaces it.
    if (stale.size() >= shown)
        return all();
    return QObject::tr("Not refreshed: %1. These show figures from an earlier load.").arg(listed(stale));
}

QString unread(const QStringList &figures)
{
    return figures.isEmpty() ? QString() : QObject::tr("Couldn't load: %1.").arg(listed(figures));
}

namespace {

// A name as a sentence's value: ours as written, a shown text isolated.
OutsideText::Ours value(const QString &ours)
{
    return { ours };
}
const ShownText &value(const ShownText &shown)
{
    return shown;
}

// `a`, our `separator`, then `b`: still our words while both are ours, else one of our sentences.
Figure joined(const Figure &a, const QString &separator, const Figure &b)
{
    // Two labels stay a plain string, so the next join or the final sentence still treats them as
    // our own words.
    if (std::holds_alternative<QString>(a) && std::holds_alternative<QString>(b))
        return std::get<QString>(a) + separator + std::get<QString>(b);
    return std::visit(
        [&](const auto &first, const auto &second) -> Figure {
            return OutsideText::sentence(u"%1" + separator + u"%2", value(first), value(second));
        },
        a, b);
}

} // namespace

ShownText unreadNames(const QList<Figure> &figures)
{
    if (figures.isEmpty())
        return {};
    if (figures.size() == 1)
        return std::visit(
            [](const auto &name) {
                return OutsideText::sentence(QObject::tr("Couldn't load: %1."), value(name));
            },
            figures.first());
    Figure names = figures.first();
    // Stops before the last figure, which the final sentence adds after "and". With two figures
    // the loop does not run.
    for (qsizetype i = 1; i + 1 < figures.size(); ++i)
        names = joined(names, QStringLiteral(", "), figures[i]);
    return std::visit(
        [](const auto &first, const auto &last) {
            return OutsideText::sentence(QObject::tr("Couldn't load: %1 and %2."), value(first), value(last));
        },
        names, figures.last());
}

} // namespace Pelorin::StaleFigures
