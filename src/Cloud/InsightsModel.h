#pragma once
// The users-and-revenue page: its store, the load keyed by the range, the cloud version and the
// refresh counter, the per-app table (filter and order survive reloads), the users sheet to show,
// and the page's navigation path (app ids as text, ErrorRoute values from pages pushed over it).
// Main thread only.
#include "Cloud/CloudReloadTask.h"
#include "Cloud/CloudTableModel.h"
#include "PelorinKit/EndUser.h"
#include "PelorinKit/InsightsStore.h"
#include "Shared/NavPath.h"

#include <QObject>

namespace Pelorin {

class AppModel;

class InsightsModel : public QObject
{
    Q_OBJECT
public:
    // The end-users sheet: one app's or every app's users in an initial order.
    struct UsersSheet
    {
        std::optional<QString> appId;
        EndUserSort sort = EndUserSort::Recent;
        // "a1-recent", "all-spend".
        QString id() const;
        friend bool operator==(const UsersSheet &, const UsersSheet &) = default;
    };
    enum AppColumn { AppName, TotalUsers, New, Active, Revenue, Paying, Arpu, Usage, UsageDelta };

    InsightsModel(AppModel &app, QObject *parent = nullptr);

    AppModel &app() const { return m_app; }
    InsightsStore &store() const { return *m_store; }
    CloudReloadTask &reload() const { return *m_reload; }
    NavPath &path() const { return *m_path; }
    CloudTableModel<InsightApp> &apps() const { return *m_apps; }

    QString filter() const { return m_filter; }
    void setFilter(const QString &filter);
    const std::optional<UsersSheet> &usersSheet() const { return m_usersSheet; }
    void setUsersSheet(std::optional<UsersSheet> sheet);

    void openApp(const QString &appId) { m_path->push(appId); }
    // The new-app sheet closed: every cloud page reloads, and a created app opens.
    void createClosed(const std::optional<QString> &createdAppId);

Q_SIGNALS:
    void filterChanged();
    void usersSheetChanged();

private:
    void syncApps();

    AppModel &m_app;
    InsightsStore *m_store;
    CloudReloadTask *m_reload;
    NavPath *m_path;
    CloudTableModel<InsightApp> *m_apps;
    QString m_filter;
    std::optional<UsersSheet> m_usersSheet;
};

} // namespace Pelorin
