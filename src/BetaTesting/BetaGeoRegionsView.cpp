/*
 * Builds the tab's widgets once and from then on redraws them from the model. User actions go to
 * the model, whose changed() leads to sync() and whose comparisonChanged() leads to
 * syncComparison(); neither writes back to the model, so there is no loop. Regions are looked up
 * by id and then carried as copies, because a load can replace the list while a menu, sheet or
 * question is open. The constructor has to build the widgets before the first sync, and connect
 * the signals before it starts the model.
 */
#include "BetaTesting/BetaGeoRegionsView.h"

#include "BetaTesting/BetaFlowsGeoTables.h"
#include "BetaTesting/BetaFlowsGeoViews.h"
#include "BetaTesting/BetaGeoRegionEditor.h"
#include "BetaTesting/BetaGeoRegionEditorModel.h"
#include "BetaTesting/BetaGeoRegionsModel.h"
#include "BetaTesting/BetaViewPieces.h"
#include "Charts/BucketLabel.h"
#include "Shared/TaskRunner.h"
#include "TestingKit/TestingCells.h"
#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Labels.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/NamePicker.h"
#include "Widgets/Theme.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

// The values double as page indexes of m_content, so comparisonPane() must insert its pages in
// this order.
enum GeoComparisonPage { NoRun, NoRows, Grid, Failed };

QLabel *geoGridText(const ShownText &text, double size, QFont::Weight weight, const QColor &color = {})
{
    QLabel *label = textLabel(text, size, weight, color);
    // QLabel guesses the format by default; plain text keeps markup in a value from being
    // rendered.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

BetaGeoRegionsView::BetaGeoRegionsView(AppModel &app, BetaProject project, QWidget *parent)
    : QWidget(parent)
    , m_model(new BetaGeoRegionsModel(app, std::move(project), this))
{
    m_bannerBox
        = BetaFlowsGeoViews::bannerBox(m_banner, { 10, 10, 10, 10 }, [model = m_model] { model->retry(); });

    m_rows = new BetaGeoRegionsTable(*m_model, this);
    m_table = BetaFlowsGeoViews::idTable(m_rows, this,
        { [model = m_model](std::optional<QString> id) { model->setSelection(std::move(id)); },
            [this](const QString &id, QWidget *parent) { return menuFor({ id }, parent); },
            [this](const QString &id) {
                // The id is looked up at the moment of the click, and a row that is no longer
                // listed opens nothing.
                if (const BetaGeoRegion *region = m_model->region(id))
                    openEditor(*region);
            } });
    m_table->setObjectName(u"regions"_s);
    testingColumns(
        m_table, { { 160, 200 }, { 60, 60 }, { 160, 220 }, { 140, 200 } }, BetaGeoRegionsTable::Proxy);
    m_table->horizontalHeader()->setSectionResizeMode(BetaGeoRegionsTable::Country, QHeaderView::Fixed);
    auto *remove = new QShortcut(QKeySequence::Delete, m_table);
    // Delete works only while the table itself has the focus, so pressing it elsewhere in the tab
    // doesn't ask to delete a region.
    remove->setContext(Qt::WidgetShortcut);
    connect(remove, &QShortcut::activated, this, &BetaGeoRegionsView::deleteSelected);

    auto *noRegions = new EmptyState(u"globe.europe.africa"_s, ShownText::ours(tr("No Geo Regions")),
        ShownText::ours(
            tr("Add regions with a proxy, locale and time zone, then start a geo-distributed run to compare "
               "findings and load times.")));
    noRegions->setAction(ShownText::ours(tr("Add Region…")), [this] { openEditor(std::nullopt); });
    m_overlay = new LoadingOverlay(
        LoadingOverlay::Mode::Overlay, [model = m_model] { model->reload(); }, noRegions);
    QWidget *tableArea = overlaid(m_table, m_overlay);
    tableArea->setMinimumHeight(160);

    auto *split = new QSplitter(Qt::Vertical);
    split->setChildrenCollapsible(false);
    split->addWidget(tableArea);
    // comparisonPane() creates m_runs, m_grid and m_content, which sync() and syncComparison() use
    // without a null check, so it has to run before them.
    split->addWidget(comparisonPane());
    split->setStretchFactor(0, 1);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(10, 10, 10, 10);
    bar->addStretch(1);
    auto *add = new QPushButton(tr("Add Region…"));
    add->setObjectName(u"addRegion"_s);
    connect(add, &QPushButton::clicked, this, [this] { openEditor(std::nullopt); });
    bar->addWidget(add);

    m_loadError = ErrorBanner::forReload(
        u"BetaTesting/BetaGeoRegionsView.cpp"_s, [model = m_model] { model->reload(); });
    BetaFlowsGeoViews::tabColumn(this, BetaFlowsGeoViews::banners(m_bannerBox, { m_loadError }), split, bar);

    connect(m_model, &BetaGeoRegionsModel::changed, this, &BetaGeoRegionsView::sync);
    connect(m_model, &BetaGeoRegionsModel::comparisonChanged, this, &BetaGeoRegionsView::syncComparison);
    // The grid's headings take their colour when they are built, so a change of scheme rebuilds
    // the grid.
    connect(&Theme::instance(), &Theme::schemeChanged, this, &BetaGeoRegionsView::syncComparison);
    sync();
    syncComparison();
    // Started last: the load emits changed() as it begins, and the view must already be listening
    // to show it.
    m_model->start();
}

QWidget *BetaGeoRegionsView::comparisonPane()
{
    auto *pane = new QWidget;
    pane->setMinimumHeight(180);
    auto *column = new QVBoxLayout(pane);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    auto *header = new QHBoxLayout;
    header->addWidget(geoGridText(ShownText::ours(tr("Compare regions")), 1.0, QFont::DemiBold));
    header->addSpacing(12);
    header->addWidget(new QLabel(tr("Run")));
    m_runs = new QComboBox;
    m_runs->setObjectName(u"compareRun"_s);
    fitNamePicker(m_runs, 28);
    // `activated` fires only for a choice by the user, so the clear() and setCurrentIndex() calls
    // in syncPicker() don't come back as a new choice. The first entry has an invalid QVariant as
    // its data, which turns into no run.
    connect(m_runs, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_runs->itemData(index);
        m_model->setCompareRun(id.isValid() ? std::optional(id.toString()) : std::nullopt);
    });
    header->addWidget(m_runs);
    header->addStretch(1);
    column->addLayout(header);

    m_content = new QStackedWidget;
    m_content->setObjectName(u"comparison"_s);
    QLabel *choose = geoGridText(
        ShownText::ours(tr("Choose a geo-distributed run to compare findings and load times per region.")),
        1.0, QFont::Normal, Theme::secondaryLabel());
    BetaFlowsGeoViews::tintLabel(choose, &Theme::secondaryLabel);
    choose->setWordWrap(true);
    choose->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_content->insertWidget(NoRun, choose);
    m_noRows = geoGridText(
        ShownText::ours(
            tr("This run has no per-region results. Start a run with “Geo-distributed” checked.")),
        1.0, QFont::Normal, Theme::secondaryLabel());
    BetaFlowsGeoViews::tintLabel(m_noRows, &Theme::secondaryLabel);
    m_noRows->setWordWrap(true);
    m_noRows->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_content->insertWidget(NoRows, m_noRows);
    auto *gridBox = new QWidget;
    auto *gridColumn = new QVBoxLayout(gridBox);
    gridColumn->setContentsMargins(0, 0, 0, 0);
    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(18);
    m_grid->setVerticalSpacing(6);
    gridColumn->addLayout(m_grid);
    // The stretch takes the spare height and keeps the rows together at the top.
    gridColumn->addStretch(1);
    m_content->insertWidget(Grid, gridBox);
    // Trying again loads the comparison of the run still chosen and leaves the lists alone.
    m_comparisonFailure = new LoadingOverlay(
        LoadingOverlay::Mode::Detail, [model = m_model] { detach(model->loadComparison()); });
    m_content->insertWidget(Failed, m_comparisonFailure);
    column->addWidget(m_content, 1);
    return pane;
}

void BetaGeoRegionsView::sync()
{
    BetaFlowsGeoViews::showError(m_bannerBox, m_banner, m_model->error());
    // The overlay follows the regions alone, so a load in which only the runs failed still shows
    // the table as loaded. With regions failed and none listed the overlay carries the failure and
    // the banner is told not to; with regions failed over three older rows, the banner is the one
    // to tell it.
    const LoadState regions = m_model->regionsState();
    m_overlay->setListState(regions, m_model->regions().isEmpty());
    // The banner says what the overlay doesn't: a failure over regions shown, or of the runs alone.
    m_loadError->showReload(m_model->loadState(), !(regions.isFailed() && m_model->regions().isEmpty()));
    syncPicker();
}

void BetaGeoRegionsView::syncPicker()
{
    QList<std::pair<QString, QVariant>> items { { tr("Choose a run…"), QVariant() } };
    for (const BetaRun &run : m_model->finishedRuns())
        items.append(
            { run.startedAt ? BucketLabel::withSkeleton("yMMMdjmm", *run.startedAt) : u"—"_s, run.id.key() });
    // changed() also comes for a mere selection or error, so the entries are rebuilt only when a
    // label or id differs. The count is compared first, which keeps the loop's indexes within both
    // lists.
    bool same = m_runs->count() == items.size();
    for (int i = 0; same && i < items.size(); ++i)
        same = m_runs->itemText(i) == items[i].first && m_runs->itemData(i) == items[i].second;
    if (!same) {
        m_runs->clear();
        for (const auto &[label, id] : items)
            m_runs->addItem(label, id);
    }
    // The chosen run may be missing from the entries, since a load never changes the choice.
    // findData() then gives -1 and the picker shows no entry, while the model keeps its run.
    const std::optional<QString> &chosen = m_model->compareRun();
    m_runs->setCurrentIndex(chosen ? m_runs->findData(*chosen) : 0);
}

void BetaGeoRegionsView::syncComparison()
{
    // takeAt() only detaches an item, so the widget and the layout item are both deleted here.
    // This happens before the page is chosen, so comparisonTexts() is empty on every page but the
    // grid.
    while (QLayoutItem *item = m_grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<BetaGeoComparisonRow> rows = m_model->comparisonRows();
    // The order of these tests matters. Without a run the other two say nothing useful, and a
    // failed comparison has no rows either, so testing for rows first would show it as a run
    // without results.
    if (!m_model->compareRun()) {
        m_content->setCurrentIndex(NoRun);
        return;
    }
    if (m_model->comparisonState().isFailed()) {
        m_comparisonFailure->setState(m_model->comparisonState(), true);
        m_content->setCurrentIndex(Failed);
        return;
    }
    if (rows.isEmpty()) {
        m_content->setCurrentIndex(NoRows);
        return;
    }
    int column = 0;
    // Headings fill row 0, so the comparison's row 0 goes into grid row 1, and so on.
    for (const QString &heading : { tr("Region"), tr("Findings"), tr("Avg load") })
        m_grid->addWidget(
            geoGridText(ShownText::ours(heading), 0.85, QFont::DemiBold, Theme::secondaryLabel()), 0,
            column++, Qt::AlignLeft);
    // A fixed-width font keeps the digits of the two figure columns in line from row to row.
    const QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (int row = 0; row < rows.size(); ++row) {
        // A long region name ends in an ellipsis inside its column instead of widening the tab.
        auto *region = new ElidedLabel(rows[row].region.row());
        region->setToolTip(rows[row].region.toolTip());
        m_grid->addWidget(region, row + 1, 0);
        QLabel *findings
            = geoGridText(ShownText::ours(BetaTesting::countText(rows[row].findings)), 1.0, QFont::Normal);
        findings->setFont(digits);
        m_grid->addWidget(findings, row + 1, 1, Qt::AlignLeft);
        QLabel *load = geoGridText(rows[row].avgLoad, 1.0, QFont::Normal);
        load->setFont(digits);
        m_grid->addWidget(load, row + 1, 2, Qt::AlignLeft);
    }
    // Column 3 holds nothing; it takes the spare width so that the three real columns stay
    // together on the left.
    m_grid->setColumnStretch(3, 1);
    m_content->setCurrentIndex(Grid);
}

QList<QStringList> BetaGeoRegionsView::comparisonTexts() const
{
    QList<QStringList> texts;
    // QGridLayout doesn't lower rowCount() when items are taken out. After five regions and then
    // two, the later rows are still counted but have no items, and the empty line is dropped
    // below.
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        QStringList line;
        // Each cell is cast to QLabel without a check, so whatever syncComparison() puts into
        // these three columns has to be one.
        for (int column = 0; column < 3; ++column)
            if (QLayoutItem *item = m_grid->itemAtPosition(row, column))
                line.append(static_cast<QLabel *>(item->widget())->text());
        if (!line.isEmpty())
            texts.append(line);
    }
    return texts;
}

QMenu *BetaGeoRegionsView::menuFor(const QSet<QString> &ids, QWidget *parent)
{
    const BetaGeoRegion *region = BetaFlowsGeoViews::firstListed(m_model->regions(), ids);
    if (!region)
        return nullptr;
    auto *menu = new QMenu(parent);
    // Each action holds a copy of the region, because `region` points into the model's list and a
    // load may replace that while the menu is open.
    menu->addAction(tr("Edit Region…"), this, [this, region = *region] { openEditor(region); });
    menu->addAction(tr("Delete Region…"), this, [this, region = *region] { askDelete(region); });
    return menu;
}

// A selection can outlive its row, since a load or delete leaves it as it was. With no selection,
// or one no longer listed, nothing is asked.
void BetaGeoRegionsView::deleteSelected()
{
    if (const std::optional<QString> &id = m_model->selection())
        if (const BetaGeoRegion *region = m_model->region(*id))
            askDelete(*region);
}

// No region means a new one. The editing model belongs to the regions model and the sheet to this
// view, so a save can finish after the sheet has gone.
BetaGeoRegionEditor *BetaGeoRegionsView::openEditor(std::optional<BetaGeoRegion> region)
{
    BetaGeoRegionEditorModel *editing = m_model->edit(std::move(region));
    auto *sheet = new BetaGeoRegionEditor(*editing, this);
    BetaFlowsGeoViews::openSheet(sheet, *editing);
    return sheet;
}

// Nothing is deleted until the callback runs. By then the model may be gone, hence the QPointer,
// and the list may have changed, hence the copied region.
void BetaGeoRegionsView::askDelete(const BetaGeoRegion &region)
{
    BetaFlowsGeoViews::askDelete(
        this, region.name, ShownText::ours(tr("Delete Region")), [model = QPointer(m_model), region] {
            if (model)
                detach(model->remove(region));
        });
}

} // namespace Pelorin

#include "moc_BetaGeoRegionsView.cpp"
