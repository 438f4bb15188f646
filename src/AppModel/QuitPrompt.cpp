/*
 * Builds the alert's text and its buttons from the unsaved workflows' titles. Titles go through
 * OutsideText and fixed wording through ShownText::ours, and the pieces are joined as ShownText,
 * so the two kinds stay distinct until the end.
 */
#include "AppModel/QuitPrompt.h"

#include "Shared/OutsideText.h"

using namespace Qt::StringLiterals;

namespace Pelorin {

QuitPrompt QuitPrompt::build(const QStringList &titles, bool canSave)
{
    QuitPrompt prompt;
    if (titles.size() == 1)
        prompt.message = OutsideText::sentence(
            QStringLiteral("Save changes to \u201c%1\u201d before quitting?"), titles.first());
    else
        prompt.message
            = ShownText::ours(QStringLiteral("You have unsaved changes in %1 workflows.").arg(titles.size()));

    const ShownText lost = ShownText::ours(QStringLiteral("Unsaved edits are lost when Pelorin quits."));
    prompt.informative = lost;
    // A single title is already named in the message, so the list is for two or more.
    if (titles.size() >= 2) {
        QList<ShownText> quoted;
        for (const auto &title : titles.mid(0, 5))
            quoted.append(OutsideText::sentence(QStringLiteral("\u201c%1\u201d"), title));
        QList<ShownText> parts { lost, ShownText::ours(QStringLiteral(" ")),
            OutsideText::joined(quoted, u", "_s) };
        // Has to agree with the cut at five above: five titles are all quoted, while seven show
        // five and then the ellipsis.
        if (titles.size() >= 6)
            parts.append(ShownText::ours(QStringLiteral("\u2026")));
        if (canSave)
            parts.append(ShownText::ours(QStringLiteral(
                "\n\nSave saves the workflow that's open; open the others from the library to save them.")));
        prompt.informative = OutsideText::joined(parts, QString());
    }

    // Buttons and outcomes are appended in step, because a button's index selects its outcome:
    // Cancel is 1 with Save present and 0 without.
    if (canSave) {
        prompt.buttons.append(QStringLiteral("Save"));
        prompt.outcomes.append(Outcome::Save);
    }
    prompt.buttons.append({ QStringLiteral("Cancel"), QStringLiteral("Quit Without Saving") });
    prompt.outcomes.append({ Outcome::Cancel, Outcome::Quit });
    return prompt;
}

} // namespace Pelorin
