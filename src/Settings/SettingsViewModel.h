#pragma once
// The state of one settings view: the search text (its own, empty at first) and the selected pane,
// which is the user default `settingsTab` shared by every settings view on screen. An unknown or
// absent stored value shows General and stays as stored until the user picks a row. Main thread.
#include "Settings/SettingsPane.h"

#include <QObject>

namespace Pelorin {

class UserDefaults;

class SettingsViewModel : public QObject
{
    Q_OBJECT
public:
    explicit SettingsViewModel(UserDefaults &defaults, QObject *parent = nullptr);

    // The pane the detail area and the list selection show.
    SettingsPane current() const;
    // Stores the pane's raw value; nothing leaves the stored pane unchanged.
    void select(std::optional<SettingsPane> pane);

    const QString &query() const { return m_query; }
    void setQuery(const QString &query);
    QList<SettingsCatalog::Section> sections() const { return SettingsCatalog::sections(m_query); }
    // A non-empty query that no pane passes.
    bool noMatches() const;

Q_SIGNALS:
    void currentChanged(); // the shown pane changed, whoever stored it
    void queryChanged();

private:
    UserDefaults &m_defaults;
    SettingsPane m_current;
    QString m_query;
};

} // namespace Pelorin
