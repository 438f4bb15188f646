/*
 * Caches the selected pane from a user default and keeps the search text local. select only writes
 * the default; the cached pane and currentChanged follow from the store's own change signal, so a
 * pane stored by another view takes the same path as one stored here.
 */
#include "Settings/SettingsViewModel.h"

#include "AppModel/AppModel.h"
#include "Shared/UserDefaults.h"

namespace Pelorin {

namespace {
SettingsPane stored(const UserDefaults &defaults)
{
    const QString key = AppSettings::settingsTab.name();
    if (!defaults.contains(key))
        return SettingsPane::General;
    return SettingsCatalog::current(defaults.get(AppSettings::settingsTab));
}
} // namespace

SettingsViewModel::SettingsViewModel(UserDefaults &defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_current(stored(defaults))
{
    connect(&defaults, &UserDefaults::changed, this, [this](const QString &key) {
        if (key != AppSettings::settingsTab.name())
            return;
        const SettingsPane next = stored(m_defaults);
        // Different stored values can mean one pane: going from no value to General's own changes
        // nothing shown, so no signal goes out.
        if (next == m_current)
            return;
        m_current = next;
        Q_EMIT currentChanged();
    });
}

SettingsPane SettingsViewModel::current() const
{
    return m_current;
}

void SettingsViewModel::select(std::optional<SettingsPane> pane)
{
    if (pane)
        m_defaults.set(AppSettings::settingsTab, SettingsCatalog::rawValue(*pane));
}

void SettingsViewModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
}

bool SettingsViewModel::noMatches() const
{
    // A query of blanks alone counts as no query.
    return !SettingsCatalog::trimmedQuery(m_query).isEmpty() && sections().isEmpty();
}

} // namespace Pelorin

#include "moc_SettingsViewModel.cpp"
