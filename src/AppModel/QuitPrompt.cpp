#include "AppModel/QuitPrompt.h"

#include "Shared/OutsideText.h"

namespace Pelorin {

QuitPrompt QuitPrompt::build(const QStringList &titles, bool canSave)
{
    QuitPrompt prompt;
    if (titles.size() == 1)
        prompt.message = OutsideText::sentence(
            QStringLiteral("Save changes to \u201c%1\u201d before quitting?"), titles.first());
    else
        prompt.message = u"You have unsaved changes in " % QString::number(titles.size()) % u" workflows.";

    prompt.informative = QStringLiteral("Unsaved edits are lost when Pelorin quits.");
    if (titles.size() >= 2) {
        QStringList quoted;
        for (const auto &title : titles.mid(0, 5))
            quoted.append(OutsideText::sentence(QStringLiteral("\u201c%1\u201d"), title));
        prompt.informative += u' ' % quoted.join(u", ");
        if (titles.size() >= 6)
            prompt.informative += u"\u2026";
        if (canSave)
            prompt.informative
                += u"\n\nSave saves the workflow that's open; open the others from the library to save them.";
    }

    if (canSave) {
        prompt.buttons.append(QStringLiteral("Save"));
        prompt.outcomes.append(Outcome::Save);
    }
    prompt.buttons.append({ QStringLiteral("Cancel"), QStringLiteral("Quit Without Saving") });
    prompt.outcomes.append({ Outcome::Cancel, Outcome::Quit });
    return prompt;
}

} // namespace Pelorin
