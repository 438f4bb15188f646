/*
 * Supplies the General pane with an appearance choice wired straight to the application model and
 * with fixed shortcut texts. A choice made through it goes to AppModel's setter, and
 * appearanceChanged reports it back, so no copy here can fall out of step.
 */
#include "Settings/GeneralSettingsModel.h"

#include "AppModel/AppModel.h"

namespace Pelorin {

GeneralSettingsModel::GeneralSettingsModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
{ }

PaneChoice<Appearance> GeneralSettingsModel::appearance() const
{
    QList<std::pair<Appearance, QString>> options;
    for (Appearance a : { Appearance::System, Appearance::Light, Appearance::Dark }) {
        QString label = rawValue(a);
        // Capitalises the first letter, so "dark" would read "Dark". Indexing at 0 needs a
        // non-empty name.
        label[0] = label.at(0).toUpper();
        options.append({ a, label });
    }
    return { PaneValue<Appearance>::member(
                 &m_app, &AppModel::appearance, &AppModel::setAppearance, &AppModel::appearanceChanged),
        options };
}

QList<GeneralSettingsModel::Shortcut> GeneralSettingsModel::shortcuts()
{
    // Plain literals with no link to the menus' bindings: a changed binding has to be repeated
    // here by hand.
    return {
        { tr("Command palette"), QStringLiteral("Ctrl+K") },
        { tr("Ask the Pelorin agent"), QStringLiteral("Ctrl+J") },
        { tr("Go to a section"), QStringLiteral(u"Ctrl+1 \u2013 Ctrl+9") },
        { tr("Refresh the current page"), QStringLiteral("Ctrl+R") },
        { tr("New app, project or workflow"), QStringLiteral("Ctrl+N") },
        { tr("Notification history"), QStringLiteral("Ctrl+Shift+N") },
        { tr("Restart the runner"), QStringLiteral("Ctrl+Alt+R") },
        { tr("Settings"), QStringLiteral("Ctrl+,") },
    };
}

QString GeneralSettingsModel::appearanceNote()
{
    return tr("Light, dark, or follow your system. Saved on this computer.");
}

} // namespace Pelorin

#include "moc_GeneralSettingsModel.cpp"
