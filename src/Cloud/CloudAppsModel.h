#pragma once
// The cloud Overview page: one traffic overview of all the user's apps for the shared range, the
// apps table over it (filtered by the toolbar's text), and the page's navigation path, on which an
// app's id opens that app's page and an ErrorRoute an error group's page.
//
// Loads follow CloudPageLoad: the previous overview stays while the next load runs, a failure over
// an overview keeps it (the page shows a banner), and a reply for a range no longer selected is
// dropped. Main thread only; signals fire only on change.
#include "Cloud/AppTable.h"
#include "Cloud/CloudPageLoad.h"
#include "PelorinKit/MonitoredApp.h"
#include "Shared/NavPath.h"
#include "Shared/ShownText.h"

namespace Pelorin {

class CloudAppsModel : public CloudPageLoad
{
    Q_OBJECT
public:
    explicit CloudAppsModel(AppModel &app, QObject *parent = nullptr);

    const std::optional<MetricsOverview> &overview() const { return m_overview; }
    // "Aggregated across 3 apps · past 24 hours" with an overview, else the range's label.
    ShownText subtitle() const;

    const QString &filter() const { return m_filter; }
    void setFilter(const QString &filter);
    // Matching apps of the held overview are none (the table holds only its totals row).
    bool nothingMatches() const;
    AppTableModel &table() { return m_table; }

    NavPath &path() { return m_path; }
    // Pushes an app's page; the totals row's id opens nothing.
    void openApp(const QString &appId);
    // The New App sheet ended: the cloud pages reload, and a created app's page opens.
    void createFinished(const std::optional<CreateAppResponse> &created);

    // The cloud's web pages of all apps and of one app, on the production origin.
    static QUrl appsWebURL();
    static QUrl appWebURL(const QString &appId);

Q_SIGNALS:
    void overviewChanged();
    void filterChanged();

protected:
    QCoro::Task<> load(CancellationToken cancel) override;

private:
    void rebuildTable();

    std::optional<MetricsOverview> m_overview;
    QString m_filter;
    AppTableModel m_table;
    NavPath m_path;
};

} // namespace Pelorin
