#pragma once
// The page of one webapp: its runs, newest first, each opening its live page, and its named tests.
// A thin view over BetaRunsModel, which it owns and starts when it is made.
#include "BetaTesting/BetaTestingRecords.h"

#include <QWidget>

class QListWidget;
class QTableView;

namespace Pelorin {

class AppModel;
class BetaRunsModel;
class BetaRunsTableModel;
class LoadingOverlay;
class NavPath;
class RefreshButton;

class BetaRunsView : public QWidget
{
    Q_OBJECT
public:
    BetaRunsView(AppModel &app, BetaProject project, NavPath &path, QWidget *parent = nullptr);

    BetaRunsModel &model() const { return *m_model; }
    QTableView *table() const { return m_table; }
    QListWidget *testsList() const { return m_tests; }

private:
    void sync();

    BetaRunsModel *m_model;
    NavPath &m_path;
    BetaRunsTableModel *m_rows = nullptr;
    QTableView *m_table = nullptr;
    QListWidget *m_tests = nullptr;
    LoadingOverlay *m_overlay = nullptr;
    RefreshButton *m_refresh = nullptr;
    class QLabel *m_subtitle = nullptr;
};

} // namespace Pelorin
