#pragma once
// Values the runner hands out exactly once (a new API token, fresh backup codes), as the reveal
// sheet shows them, and numbered JSON rows for lists that need a stable identity. Widget-free.
#include "Shared/JSONValue.h"
#include "Shared/Outside.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace Pelorin {

struct ConnReveal
{
    QUuid id = QUuid::createUuid(); // a new reveal is a new presentation
    QString title;
    ShownText message;
    QList<Outside> values; // distinct, in order
    QString fileName; // offered by "Save…"

    // What Copy puts on the clipboard: the values as sent, one per line, no line feed after the last.
    QString copyText() const
    {
        QStringList lines;
        for (const Outside &value : values)
            lines.append(value.wire());
        return lines.join(u'\n');
    }
    // What Save… writes: every value ended by a line feed (an empty list writes one line feed).
    QByteArray fileBytes() const { return (copyText() + u'\n').toUtf8(); }
};

struct ConnRow
{
    int id = 0; // the element's position in its array
    JSONValue json;

    static QList<ConnRow> rows(const QList<JSONValue> &elements)
    {
        QList<ConnRow> rows;
        rows.reserve(elements.size());
        for (qsizetype i = 0; i < elements.size(); ++i)
            rows.append(ConnRow { int(i), elements.at(i) });
        return rows;
    }
};

} // namespace Pelorin
