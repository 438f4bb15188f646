#pragma once
// What the quit alert says when workflow editors hold unsaved changes, and what its buttons mean.
#include "Shared/ShownText.h"

#include <QString>
#include <QStringList>

namespace Pelorin {

struct QuitPrompt
{
    enum class Outcome { Save, Cancel, Quit };

    ShownText message;
    ShownText informative; // our words and the workflows' names, each isolated in them
    QStringList buttons; // in order; the last is destructive
    QList<Outcome> outcomes; // one per button

    // `titles` (the workflows' names) not empty; `canSave`: the open editor can save now.
    static QuitPrompt build(const QStringList &titles, bool canSave);
};

} // namespace Pelorin
