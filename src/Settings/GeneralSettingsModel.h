#pragma once
// The General pane's values: the application's appearance (kept by the application model) and the
// fixed list of the main keyboard shortcuts as the menus bind them. Holds no state of its own.
#include "Panes/PaneValue.h"

#include <QObject>

namespace Pelorin {

class AppModel;
enum class Appearance;

class GeneralSettingsModel : public QObject
{
    Q_OBJECT
public:
    explicit GeneralSettingsModel(AppModel &app, QObject *parent = nullptr);

    // System, Light, Dark; choosing one stores and applies it at once.
    PaneChoice<Appearance> appearance() const;

    struct Shortcut
    {
        QString label;
        QString keys;
    };
    // Reference text only: editing it changes no shortcut.
    static QList<Shortcut> shortcuts();
    static QString appearanceNote();

private:
    AppModel &m_app;
};

} // namespace Pelorin
