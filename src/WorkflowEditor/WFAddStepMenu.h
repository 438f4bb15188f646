#pragma once
// The menu from which a new step's kind is picked: one submenu per category, every kind of the
// catalog once, in catalog order. It edits nothing: the chosen type goes to `onPick`. Main thread.
#include <QToolButton>
#include <functional>

class QMenu;

namespace Pelorin {

class WFAddStepMenu : public QToolButton
{
    Q_OBJECT
public:
    WFAddStepMenu(
        const QString &title, std::function<void(const QString &type)> onPick, QWidget *parent = nullptr);

    // The submenus alone, for hosts with a menu of their own ("Insert Before").
    static void fill(
        QMenu *menu, const std::function<void(const QString &type)> &onPick, bool symbols = true);
    static QString categorySymbol(int category);
};

} // namespace Pelorin
