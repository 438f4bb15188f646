#include "BetaTesting/BetaRunsView.h"

#include "AppModel/AppModel.h"
#include "BetaTesting/BetaRunsModel.h"
#include "BetaTesting/BetaTestingModel.h"
#include "BetaTesting/BetaTestingTables.h"
#include "Shared/NavPath.h"
#include "TestingKit/TestingCells.h"
#include "TestingKit/TestingRoles.h"
#include "Widgets/Labels.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/PageHeader.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/Theme.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QShortcut>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace Pelorin {

BetaRunsView::BetaRunsView(AppModel &app, BetaProject project, NavPath &path, QWidget *parent)
    : QWidget(parent)
    , m_model(new BetaRunsModel(app, std::move(project), this))
    , m_path(path)
{
    m_refresh = new RefreshButton;
    m_refresh->setToolTip(tr("Refresh (Ctrl+R)"));
    connect(m_refresh, &QToolButton::clicked, m_model, &BetaRunsModel::refresh);
    auto *key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), this);
    key->setContext(Qt::WidgetWithChildrenShortcut);
    connect(key, &QShortcut::activated, m_model, &BetaRunsModel::refresh);
    QLabel *title = nullptr;
    QHBoxLayout *header = pageHeader(m_model->project().name, m_subtitle, { m_refresh }, &title);

    m_rows = new BetaRunsTableModel(
        *m_model, [app = &app] { return app->clock().now(); }, this);
    m_table = testingTable();
    m_table->setObjectName(QStringLiteral("runs"));
    m_table->setModel(m_rows);
    m_table->setItemDelegate(new TestingCellDelegate(m_table));
    testingColumns(m_table, { { 110, 140 }, { 90, 110 }, { 70, 80 }, { 100, 120 }, { 60, 70 }, { 80, 100 } },
        BetaRunsTableModel::Started);
    connect(m_table, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (const BetaRun *run = m_rows->runAt(index.row()))
            m_path.push(BetaRoute::run(run->id, m_model->project().name).toVariant());
    });
    m_overlay = new LoadingOverlay(
        LoadingOverlay::Mode::Overlay, [model = m_model] { model->refresh(); },
        [] {
            auto *empty = textLabel(QObject::tr("No runs yet."), 1.0, QFont::Normal, Theme::secondaryLabel());
            empty->setAlignment(Qt::AlignCenter);
            return empty;
        }());
    auto *runsArea = new QWidget;
    auto *grid = new QGridLayout(runsArea);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_table, 0, 0);
    grid->addWidget(m_overlay, 0, 0);

    m_tests = new QListWidget;
    m_tests->setObjectName(QStringLiteral("tests"));
    auto *testsBox = new QWidget;
    auto *testsLayout = new QVBoxLayout(testsBox);
    testsLayout->setContentsMargins(12, 8, 12, 8);
    testsLayout->addWidget(textLabel(tr("Tests"), 1.0, QFont::DemiBold));
    testsLayout->addWidget(m_tests, 1);

    auto *split = new QSplitter(Qt::Horizontal);
    split->setChildrenCollapsible(false);
    split->addWidget(runsArea);
    split->addWidget(testsBox);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *headerBox = new QWidget;
    headerBox->setLayout(header);
    layout->addWidget(headerBox);
    layout->addWidget(split, 1);

    connect(m_model, &BetaRunsModel::changed, this, &BetaRunsView::sync);
    sync();
    m_model->start();
}

void BetaRunsView::sync()
{
    const BetaProject &project = m_model->project();
    m_subtitle->setText(project.url);
    m_refresh->setLoading(m_model->loadState().kind == LoadState::Kind::Loading);
    m_overlay->setState(m_model->loadState(), m_rows->rowCount() == 0);
    m_overlay->setVisible(m_overlay->showing() != LoadingOverlay::Showing::Nothing);
    m_tests->clear();
    for (const BetaTest &test : m_model->tests()) {
        auto *item = new QListWidgetItem(test.name.isEmpty() ? tr("Untitled test") : test.name, m_tests);
        item->setToolTip(test.description);
    }
}

} // namespace Pelorin

#include "moc_BetaRunsView.cpp"
