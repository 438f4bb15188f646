#pragma once
// A failed user action on a page, shown in the page's action alert: a title naming what failed and
// the reason. Every value gets a fresh id, so the same failure twice shows the alert twice.
//
// A page model keeps one ActionErrorSlot; the alert shows while it holds a value and empties it
// when the user closes the alert. Main thread.
#include "AssignIfChanged.h"
#include "Outside.h"
#include "OutsideText.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace Pelorin {

struct ActionError
{
    ActionError(ShownText title, ShownText message)
        : id(QUuid::createUuid())
        , title(std::move(title))
        , message(std::move(message))
    { }
    // An outside message kept whole, for the alert's details and Copy.
    ActionError(ShownText title, const Outside &message)
        : id(QUuid::createUuid())
        , title(std::move(title))
        , message(message.detail())
        , whole(message)
    { }

    QUuid id;
    ShownText title;
    ShownText message;
    std::optional<Outside> whole;
    friend bool operator==(const ActionError &, const ActionError &) = default;
};

class ActionErrorSlot : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    const std::optional<ActionError> &value() const { return m_value; }
    // Notifies on every change; a new value (a fresh id) is always a change.
    void set(std::optional<ActionError> value)
    {
        if (assignIfChanged(m_value, std::move(value)))
            Q_EMIT changed();
    }
    void show(const ShownText &title, const ShownText &message) { set(ActionError(title, message)); }
    void show(const ShownText &title, const Outside &message) { set(ActionError(title, message)); }
    void clear() { set(std::nullopt); }

Q_SIGNALS:
    void changed();

private:
    std::optional<ActionError> m_value;
};

// The message of a removal that left some items in place: one line per item that stayed,
// "“name” stayed: reason", the name and the reason (often the runner's) isolated.
struct KeptItem
{
    QString name; // outside text: bounded and isolated in the line
    ShownText reason;
};
inline ShownText keptItemsText(const QList<KeptItem> &kept)
{
    QList<ShownText> lines;
    for (const KeptItem &item : kept)
        lines.append(
            OutsideText::sentence(QStringLiteral("\u201c%1\u201d stayed: %2"), item.name, item.reason));
    return OutsideText::lines(lines);
}

} // namespace Pelorin
