/*
 * Builds the button and submenus that offer the step kinds. The constructor makes an instant-popup
 * button and has fill() populate its menu, while hosts with their own QMenu call fill() directly.
 * A triggered entry passes its type string to the caller's callback and changes nothing else here.
 */
#include "WFAddStepMenu.h"

#include "Widgets/Icons.h"
#include "Widgets/Pointer.h"
#include "Workflows/WFStepCatalog.h"

#include <QMenu>

namespace Pelorin {

QString WFAddStepMenu::categorySymbol(int category)
{
    static const char *symbols[] = { "desktopcomputer", "sparkles", "safari", "wrench.and.screwdriver",
        "arrow.triangle.branch", "terminal" };
    // A category outside 0 to 5 gives an empty string rather than a read past the table: 5 gives
    // "terminal", 6 gives nothing. A new category needs its entry here and a higher bound.
    return category >= 0 && category < 6 ? QString::fromLatin1(symbols[category]) : QString();
}

void WFAddStepMenu::fill(QMenu *menu, const std::function<void(const QString &)> &onPick, bool symbols)
{
    for (const WFStepKind::Category category : WFStepKind::allCategories()) {
        QMenu *sub = menu->addMenu(WFStepKind::categoryName(category));
        if (symbols && Icons::has(categorySymbol(int(category))))
            sub->setIcon(Icons::get(categorySymbol(int(category))));
        sub->setToolTipsVisible(true);
        for (const WFStepKind &kind : WFStepCatalog::all()) {
            if (kind.category != category)
                continue;
            QAction *item = sub->addAction(kind.label);
            if (symbols && Icons::has(kind.symbol))
                item->setIcon(Icons::get(kind.symbol));
            item->setToolTip(kind.summary);
            const QString type = kind.type;
            // The callback and type are captured by value, because the loop's locals are gone when
            // the entry is triggered.
            QObject::connect(item, &QAction::triggered, menu, [onPick, type] { onPick(type); });
        }
    }
}

WFAddStepMenu::WFAddStepMenu(
    const QString &title, std::function<void(const QString &)> onPick, QWidget *parent)
    : QToolButton(parent)
{
    setText(title);
    setIcon(Icons::get(QStringLiteral("plus")));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setToolTip(QStringLiteral("Add a step after the selection"));
    setPopupMode(QToolButton::InstantPopup);
    setAutoRaise(true);
    setPointer(this);
    auto *menu = new QMenu(this);
    fill(menu, onPick);
    setMenu(menu);
}

} // namespace Pelorin

#include "moc_WFAddStepMenu.cpp"
