/*
 * Converts a route to and from a notification's string map, and reads it from a "kind:runId" text.
 * Both readers go through kindFromName(), which compares with the words kindName() writes, so the
 * spelling is kept in one place.
 */
#include "AppModel/NotificationRoute.h"

namespace Pelorin {

namespace {

QString kindName(NotificationRoute::Kind kind)
{
    switch (kind) {
    case NotificationRoute::Kind::AppTest:
        return QStringLiteral("app");
    case NotificationRoute::Kind::BetaTest:
        return QStringLiteral("beta");
    case NotificationRoute::Kind::Workflow:
        return QStringLiteral("workflow");
    }
    return {};
}

std::optional<NotificationRoute::Kind> kindFromName(QStringView name)
{
    // A new kind must be added to this list as well as to kindName(), or its own encoded form is
    // not read back.
    for (auto kind : { NotificationRoute::Kind::AppTest, NotificationRoute::Kind::BetaTest,
             NotificationRoute::Kind::Workflow }) {
        if (kindName(kind) == name)
            return kind;
    }
    return std::nullopt;
}

} // namespace

QMap<QString, QString> NotificationRoute::encoded() const
{
    return { { QStringLiteral("kind"), kindName(kind) }, { QStringLiteral("runId"), runId } };
}

std::optional<NotificationRoute> NotificationRoute::fromEncoded(const QMap<QString, QString> &info)
{
    const auto runId = info.constFind(QStringLiteral("runId"));
    // A missing "kind" yields an empty string, which matches none of the words.
    const auto kind = kindFromName(info.value(QStringLiteral("kind")));
    // For the run id the key's presence is enough: an empty value passes here, whereas fromPath()
    // drops it.
    if (runId == info.constEnd() || !kind)
        return std::nullopt;
    return NotificationRoute { *kind, *runId };
}

std::optional<NotificationRoute> NotificationRoute::fromPath(QStringView path)
{
    // Split at the first colon only: a run id may hold colons of its own.
    const qsizetype colon = path.indexOf(u':');
    QList<QStringView> parts;
    if (colon < 0) {
        if (!path.isEmpty())
            parts.append(path);
    } else {
        for (QStringView part : { path.first(colon), path.sliced(colon + 1) }) {
            if (!part.isEmpty())
                parts.append(part);
        }
    }
    // "app:a:b" gives "app" and "a:b" and passes; "app:", ":a" and "app" give one part and are
    // refused.
    if (parts.size() != 2)
        return std::nullopt;
    const auto kind = kindFromName(parts[0]);
    if (!kind)
        return std::nullopt;
    return NotificationRoute { *kind, parts[1].toString() };
}

} // namespace Pelorin
