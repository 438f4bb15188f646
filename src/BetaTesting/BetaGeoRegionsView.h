#pragma once
// The "Geo Regions" tab of a webapp's page: its regions above the per-region comparison of a
// finished run, Add Region… below. Opens the region editor and asks before a region is deleted.
// A thin view over BetaGeoRegionsModel, which it owns and starts when it is made.
#include "BetaTesting/BetaGeoRegion.h"

#include <QSet>
#include <QWidget>

class QComboBox;
class QGridLayout;
class QLabel;
class QMenu;
class QStackedWidget;
class QTableView;

namespace Pelorin {

class AppModel;
class BetaGeoRegionEditor;
class BetaGeoRegionsModel;
class BetaGeoRegionsTable;
class ErrorBanner;
class LoadingOverlay;

class BetaGeoRegionsView : public QWidget
{
    Q_OBJECT
public:
    BetaGeoRegionsView(AppModel &app, BetaProject project, QWidget *parent = nullptr);

    BetaGeoRegionsModel &model() const { return *m_model; }
    QTableView *table() const { return m_table; }
    LoadingOverlay *overlay() const { return m_overlay; }
    ErrorBanner *banner() const { return m_banner; }
    ErrorBanner *loadError() const { return m_loadError; }
    LoadingOverlay *comparisonFailure() const { return m_comparisonFailure; }
    QComboBox *runPicker() const { return m_runs; }
    QStackedWidget *comparisonContent() const { return m_content; }
    // The grid's texts row by row, the headings first.
    QList<QStringList> comparisonTexts() const;

    // The menu of the rows with these ids; nothing when none of them is listed.
    QMenu *menuFor(const QSet<QString> &ids, QWidget *parent);
    BetaGeoRegionEditor *openEditor(std::optional<BetaGeoRegion> region);
    void askDelete(const BetaGeoRegion &region);
    // The Delete command: the selected region, when it is listed.
    void deleteSelected();

private:
    QWidget *comparisonPane();
    void sync();
    void syncPicker();
    void syncComparison();

    BetaGeoRegionsModel *m_model;
    BetaGeoRegionsTable *m_rows = nullptr;
    QTableView *m_table = nullptr;
    LoadingOverlay *m_overlay = nullptr;
    ErrorBanner *m_banner = nullptr;
    QWidget *m_bannerBox = nullptr;
    ErrorBanner *m_loadError = nullptr;
    LoadingOverlay *m_comparisonFailure = nullptr;
    QComboBox *m_runs = nullptr;
    QStackedWidget *m_content = nullptr;
    QLabel *m_noRows = nullptr;
    QGridLayout *m_grid = nullptr;
};

} // namespace Pelorin
