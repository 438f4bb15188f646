#pragma once
// The Overview pane of the Beta Testing page: the totals as tiles over the webapps' grades and
// latest runs. Made anew when the pane picker shows it; a thin view over BetaAggregateModel.
#include <QWidget>

class QGridLayout;
class QLabel;

namespace Pelorin {

class BetaAggregateModel;
class BetaTestingModel;
class ErrorBanner;
class RefreshButton;
class StatTile;

class BetaAggregateView : public QWidget
{
    Q_OBJECT
public:
    explicit BetaAggregateView(BetaTestingModel &page, QWidget *parent = nullptr);

    BetaAggregateModel &model() const { return *m_model; }
    ErrorBanner *banner() const { return m_banner; }
    QList<StatTile *> tiles() const { return m_tiles; }
    QWidget *webappGrid() const { return m_grid; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void sync();
    void rebuildGrid();

    BetaTestingModel &m_page;
    BetaAggregateModel *m_model;
    RefreshButton *m_refresh = nullptr;
    ErrorBanner *m_banner = nullptr;
    QList<StatTile *> m_tiles;
    QLabel *m_noWebapps = nullptr;
    QWidget *m_gridHolder = nullptr;
    QWidget *m_grid = nullptr;
};

} // namespace Pelorin
