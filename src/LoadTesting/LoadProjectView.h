#pragma once
// The page of one load-testing project: a top pane (the header with its folder, Edit…, the banner
// of a run in progress and four tiles; the last notice; the stress configurations) whose height
// follows its content within 120 to 420, and the project's runs below; a failed reload shows its
// error with Retry above them. Opens runs on the Load Testing page's stack. A thin view over
// LoadProjectModel, which it owns and starts when it is made.
#include "LoadTesting/LoadProjectModel.h"
#include "TestingKit/TestingLinks.h"
#include "Widgets/EmptyState.h"
#include "Widgets/PageFrame.h"

#include <QScrollArea>

class QLabel;
class QPushButton;
class QTableView;
class QToolButton;
class QVBoxLayout;

namespace Pelorin {

class AppModel;
class ErrorBanner;
class LoadingOverlay;
class NameButton;
class LoadRunTableModel;
class RefreshButton;
class StatTile;

// A scroll area as tall as its content wants, between `minimum` and `maximum`.
class LoadFittedScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    LoadFittedScrollArea(int minimum, int maximum, QWidget *parent = nullptr);
    void fit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int m_minimum;
    int m_maximum;
};

class LoadProjectView : public PageFrame
{
    Q_OBJECT
public:
    struct Dependencies
    {
        TestingLinks::Opener openFolder;
        std::function<std::optional<QString>(const QString &, QWidget *)> chooseFolder;
    };
    LoadProjectView(AppModel &app, QString projectId, NavPath &path, Dependencies dependencies = {},
        QWidget *parent = nullptr);

    LoadProjectModel &model() const { return *m_model; }
    QToolButton *runPytestButton() const { return m_runPytest; }
    LoadFittedScrollArea *topPane() const { return m_top; }
    QWidget *banner() const { return m_banner; }
    QList<StatTile *> tiles() const { return m_tiles; }
    QWidget *configsCard() const { return m_configsCard; }
    QVBoxLayout *configRows() const { return m_configRows; }
    QTableView *runsTable() const { return m_runs; }
    LoadRunTableModel *runsModel() const { return m_runRows; }
    QLabel *notice() const { return m_notice; }
    QWidget *noRuns() const { return m_noRuns; }
    ErrorBanner *loadError() const { return m_loadError; } // a failed reload over the shown project
    QMenu *runMenuFor(const QSet<QString> &ids, QWidget *parent);
    QMenu *configMenuFor(const LoadTestConfig &config, QWidget *parent);
    void editConfig(const LoadTestConfig &config);
    void generateConfig();
    void editProject();

private:
    void buildToolbar();
    QWidget *buildTopPane();
    QWidget *buildHeader();
    QWidget *buildNotice();
    QWidget *buildRuns();
    void connectModel();
    void syncProject();
    void syncHeader();
    void rebuildConfigs();
    void syncRuns();

    AppModel &m_app;
    Dependencies m_deps;
    LoadProjectModel *m_model;
    RefreshButton *m_refresh = nullptr;
    QToolButton *m_runPytest = nullptr;
    LoadingOverlay *m_placeholder = nullptr;
    ErrorBanner *m_loadError = nullptr;
    LoadFittedScrollArea *m_top = nullptr;
    NameButton *m_folder = nullptr;
    QWidget *m_banner = nullptr;
    QLabel *m_bannerText = nullptr;
    QList<StatTile *> m_tiles;
    QLabel *m_notice = nullptr;
    QWidget *m_configsCard = nullptr;
    QVBoxLayout *m_configRows = nullptr;
    QTableView *m_runs = nullptr;
    LoadRunTableModel *m_runRows = nullptr;
    EmptyState *m_noRuns = nullptr;
};

} // namespace Pelorin
