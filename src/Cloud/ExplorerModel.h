#pragma once
// The metric explorer page: the range shared with the other cloud pages (`cloudRange`), the metric
// catalogue reloaded with the cloud version and the refresh counter, the busy state of the
// catalogue and of the panel's query, and the page's navigation path (app ids, ErrorRoute
// values). Only the newest catalogue load clears the busy state. Main thread only.
#include "Cloud/CloudPageLoad.h"
#include "Cloud/CloudReloadTask.h"
#include "PelorinKit/MetricExplorer.h"
#include "PelorinKit/TrafficOverview.h"
#include "Shared/NavPath.h"

#include <QObject>

namespace Pelorin {

class AppModel;

class ExplorerModel : public QObject
{
    Q_OBJECT
public:
    explicit ExplorerModel(AppModel &app, QObject *parent = nullptr);

    AppModel &app() const { return m_app; }
    CloudReloadTask &reload() const { return *m_reload; }
    NavPath &path() const { return *m_path; }
    MetricRange range() const;
    void setRange(MetricRange range);
    const std::optional<QList<MetricName>> &names() const { return m_names; }
    // Why the catalog's last read failed; the catalog shown stays.
    const std::optional<ShownText> &namesError() const { return m_namesError; }
    bool isBusy() const { return m_loading || m_queryLoading; }
    void setQueryLoading(bool loading);

Q_SIGNALS:
    void rangeChanged();
    void namesChanged();
    void busyChanged();

private:
    QCoro::Task<> loadNames(CancellationToken cancel);
    void setLoading(bool loading);

    AppModel &m_app;
    CloudReloadTask *m_reload;
    NavPath *m_path;
    std::optional<QList<MetricName>> m_names;
    std::optional<ShownText> m_namesError;
    bool m_loading = false;
    bool m_queryLoading = false;
    qint64 m_namesGeneration = 0;
};

} // namespace Pelorin
