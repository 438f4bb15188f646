#pragma once
// What the quit alert says when workflow editors hold unsaved changes, and what its buttons mean.
#include <QString>
#include <QStringList>

namespace Pelorin {

struct QuitPrompt
{
    enum class Outcome { Save, Cancel, Quit };

    QString message;
    QString informative;
    QStringList buttons; // in order; the last is destructive
    QList<Outcome> outcomes; // one per button

    // `titles` not empty; `canSave`: the open editor can save now.
    static QuitPrompt build(const QStringList &titles, bool canSave);
};

} // namespace Pelorin
