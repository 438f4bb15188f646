#pragma once
// A run that a notification, a pelorin://run link or the stored start route opens.
#include <QMap>
#include <QString>
#include <optional>

namespace Pelorin {

struct NotificationRoute
{
    enum class Kind { AppTest, BetaTest, Workflow };
    Kind kind = Kind::Workflow;
    QString runId;

    // The notification's user info: "kind" -> "app", "beta" or "workflow", "runId" -> the id.
    QMap<QString, QString> encoded() const;
    // From user info: needs "runId" and one of the three kinds.
    static std::optional<NotificationRoute> fromEncoded(const QMap<QString, QString> &info);
    // "kind:runId": split at the first ":", empty parts dropped, exactly two parts.
    static std::optional<NotificationRoute> fromPath(QStringView path);

    friend bool operator==(const NotificationRoute &, const NotificationRoute &) = default;
};

} // namespace Pelorin
