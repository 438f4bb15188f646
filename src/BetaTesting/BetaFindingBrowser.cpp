/*
 * Lays a sortable findings table beside a stacked detail pane and keeps both in step with a
 * browser model that holds the list, the selected id and the sort order. Clicks on rows and
 * headers go to that model, and its signals come back through sync(), syncSelection() and
 * syncDetail(), which set the sort indicator, the selected row and the inspector. The widget keeps
 * no selection or order of its own. App and model are held by reference, not owned.
 */
#include "BetaTesting/BetaFindingBrowser.h"

#include "AppModel/AppModel.h"
#include "BetaTesting/BetaFindingBrowserModel.h"
#include "BetaTesting/BetaFindingInspector.h"
#include "BetaTesting/BetaTestingModel.h"
#include "BetaTesting/BetaViewPieces.h"
#include "TestingKit/TestingCells.h"
#include "TestingKit/TestingRoles.h"
#include "Widgets/EmptyState.h"
#include "Widgets/FitSplitter.h"
#include "Widgets/Icons.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/Theme.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

namespace Pelorin {

BetaFindingBrowser::BetaFindingBrowser(
    AppModel &app, BetaFindingBrowserModel &model, KeyHandler onKey, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_model(model)
    , m_onKey(std::move(onKey))
{
    BetaFindingsModel &rows = m_model.table();
    m_table = testingTable();
    m_table->setObjectName(QStringLiteral("findings"));
    m_table->setModel(&rows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    // A view does not take ownership of its delegate, so the table is made its parent and frees
    // it.
    m_table->setItemDelegate(new TestingCellDelegate(m_table));
    // These five pairs repeat those in browserColumns(), in the same order; a new or moved column
    // has to change both places and the model's Column enum.
    testingColumns(m_table, { { 80, 80 }, { 150, 240 }, { 70, 100 }, { 80, 80 }, { 70, 90 } },
        BetaFindingBrowserModel::Finding);
    m_table->horizontalHeader()->setSortIndicatorShown(true);
    m_table->horizontalHeader()->setSortIndicator(m_model.sortColumn(), Qt::AscendingOrder);
    // The model keeps the order; the indicator follows it, also after a click on "Webapp".
    connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, this,
        [this](int column) { m_model.table().sort(column, Qt::AscendingOrder); });
    connect(&m_model, &BetaFindingBrowserModel::sortChanged, this, &BetaFindingBrowser::sync);
    // On a click the header flips its own indicator before it sends sectionClicked, so this puts
    // back the model's column and direction at once; the sort that follows moves the indicator
    // through sortChanged. Without the blocker, setSortIndicator would signal again and re-enter
    // this slot.
    connect(m_table->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, [this] {
        const QSignalBlocker block(m_table->horizontalHeader());
        m_table->horizontalHeader()->setSortIndicator(
            m_model.sortColumn(), m_model.sortOrder().first().order);
    });
    // The id is read from column 0, whichever cell was activated. Passing false opens the run
    // without the webapp's name as title, unlike the menu's "Open Run".
    connect(m_table, &QTableView::activated, this, [this](const QModelIndex &index) {
        if (const std::optional<BetaFinding> finding
            = m_model.actedOn({ index.siblingAtColumn(0).data(TestingRoles::Id).toString() }))
            m_model.openRun(*finding, false);
    });
    // The position is in viewport coordinates, so it is mapped from the viewport; mapping from the
    // table would be off by the header's height. A click below the last row gives an empty id set,
    // for which menuFor() returns null and nothing pops up.
    connect(m_table, &QTableView::customContextMenuRequested, this, [this](const QPoint &position) {
        const QModelIndex index = m_table->indexAt(position);
        const QSet<QString> ids = index.isValid()
            ? QSet<QString> { index.siblingAtColumn(0).data(TestingRoles::Id).toString() }
            : QSet<QString>();
        if (QMenu *menu = menuFor(ids, this)) {
            // popup() returns at once, so the menu has to outlive this slot; it is deleted on
            // closing rather than kept until the browser goes.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(m_table->viewport()->mapToGlobal(position));
        }
    });
    // setModel() has to come first, since it creates the selection model used here. An emptied
    // selection is not passed on, so the model's id survives when its row goes.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndexList selected = m_table->selectionModel()->selectedRows();
        if (!selected.isEmpty())
            m_model.setSelection(selected.first().data(TestingRoles::Id).toString());
    });
    // A reset empties the view's selection without a selectionChanged. The selection model was
    // connected earlier, by setModel(), so it has done its clearing when this slot looks the row
    // up again by id.
    connect(&rows, &QAbstractItemModel::modelReset, this, &BetaFindingBrowser::syncSelection);
    connect(&rows, &QAbstractItemModel::rowsMoved, this, &BetaFindingBrowser::syncSelection);
    connect(&rows, &QAbstractItemModel::layoutChanged, this, &BetaFindingBrowser::syncSelection);
    connect(&m_model, &BetaFindingBrowserModel::selectionChanged, this, &BetaFindingBrowser::syncSelection);
    connect(&m_model, &BetaFindingBrowserModel::selectionChanged, this, &BetaFindingBrowser::syncDetail);
    connect(&m_model, &BetaFindingBrowserModel::findingsChanged, this, &BetaFindingBrowser::sync);
    m_table->installEventFilter(this);

    m_empty = new EmptyState(QStringLiteral("checkmark.seal"), ShownText());
    m_empty->setObjectName(QStringLiteral("browserEmpty"));
    m_empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *tableArea = overlaid(m_table, m_empty);
    tableArea->setMinimumWidth(340);

    m_detail = new QStackedWidget;
    m_detail->setMinimumWidth(340);
    m_noSelection = new EmptyState(QStringLiteral("sidebar.right"), ShownText::ours(tr("Select a finding")));
    m_noSelection->setObjectName(QStringLiteral("noSelection"));
    m_detail->addWidget(m_noSelection);

    auto *split = new FitSplitter;
    split->setChildrenCollapsible(false);
    split->addWidget(tableArea);
    split->addWidget(m_detail);
    // Index 1 is the detail pane: it takes the extra width when the splitter grows.
    split->setStretchFactor(1, 1);
    split->setSizes({ 440, 600 });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);

    // The inspector's repository comes from the page's webapp list, which can change while the
    // same finding stays selected.
    connect(&m_model.page(), &BetaTestingModel::projectsChanged, this, &BetaFindingBrowser::syncDetail);
    // The connections above report later changes only, so the model's present state is applied
    // once here.
    sync();
    syncSelection();
    syncDetail();
}

QLabel *BetaFindingBrowser::emptyTitle() const
{
    return m_empty->titleLabel();
}

QLabel *BetaFindingBrowser::emptyText() const
{
    return m_empty->messageLabel();
}

void BetaFindingBrowser::setEmpty(const Empty &empty)
{
    m_empty->set(empty.symbol, empty.title, empty.description);
}

// The inspector is kept once built, so a non-null pointer alone does not mean it is in front; the
// placeholder may be.
bool BetaFindingBrowser::showsInspector() const
{
    return m_inspector && m_detail->currentWidget() == m_inspector;
}

void BetaFindingBrowser::sync()
{
    m_empty->setVisible(m_model.findings().isEmpty());
    m_table->setAlternatingRowColors(!m_model.findings().isEmpty());
    const QSignalBlocker block(m_table->horizontalHeader());
    // first() needs at least one rule; the model's order starts with one.
    m_table->horizontalHeader()->setSortIndicator(m_model.sortColumn(), m_model.sortOrder().first().order);
    syncDetail();
}

// An id that is unset or not listed gives row -1, which clears the table's selection but leaves
// the model's id alone. If the finding is listed again, the next call selects its new row.
void BetaFindingBrowser::syncSelection()
{
    const int row = m_model.selection() ? m_model.table().rowOf(*m_model.selection()) : -1;
    const QSignalBlocker block(m_table->selectionModel());
    if (row < 0) {
        m_table->clearSelection();
    } else {
        m_table->selectRow(row);
        m_table->scrollTo(m_table->model()->index(row, 0));
    }
}

// Safe to call repeatedly: the inspector is built for the first finding shown and reused after
// that. Its repository is set again on each call, because either the finding or its webapp may
// have changed. The inspector gets the finding's id and the table model, not the pointer, which is
// used within this call only.
void BetaFindingBrowser::syncDetail()
{
    const BetaFinding *finding = m_model.selected();
    if (!finding) {
        m_detail->setCurrentWidget(m_noSelection);
        return;
    }
    const BetaProject *project = m_model.projectOf(*finding);
    const std::optional<Outside> repo = project ? project->githubRepo : std::nullopt;
    if (!m_inspector) {
        m_inspector = new BetaFindingInspector(m_app, m_model.table(), finding->id.key(), repo);
        m_detail->addWidget(m_inspector);
    } else {
        m_inspector->setFinding(finding->id.key());
        m_inspector->setProjectRepo(repo);
    }
    m_detail->setCurrentWidget(m_inspector);
}

// The ids are resolved once, when the menu is built, and the actions work on that copy. They still
// act on the same finding if the list is replaced while the menu is open.
QMenu *BetaFindingBrowser::menuFor(const QSet<QString> &ids, QWidget *parent)
{
    const std::optional<BetaFinding> found = m_model.actedOn(ids);
    if (!found)
        return nullptr;
    const BetaFinding finding = *found;
    auto *menu = new QMenu(parent);
    QPointer<BetaFindingBrowserModel> model(&m_model);
    menu->addAction(tr("Open Run"), this, [model, finding] {
        if (model)
            model->openRun(finding, true);
    });
    // An address that strict parsing rejects gets no menu entry, rather than one that opens a
    // corrected guess.
    const QUrl url(finding.url.wire(), QUrl::StrictMode);
    if (!finding.url.isEmpty() && url.isValid())
        menu->addAction(tr("Open Page in Browser"), this, [this, url] { m_app.openInBrowser(url); });
    menu->addAction(tr("Copy Title"), this, [title = finding.title] {
        QApplication::clipboard()->clear();
        QApplication::clipboard()->setText(title.wire());
    });
    return menu;
}

// The handler's answer becomes the filter's: true stops the key here, false lets the table handle
// it as usual. Arrows, digits and Return skip the handler, as does any key when none was given.
bool BetaFindingBrowser::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_table && event->type() == QEvent::KeyPress && m_onKey) {
        auto *key = static_cast<QKeyEvent *>(event);
        // text() follows the keyboard layout, and lower-casing makes Shift+A and A both arrive as
        // "a".
        const QString text = key->text().toLower();
        // Letters only, and never with Ctrl or Alt, which belong to shortcuts.
        if (!text.isEmpty() && text.front().isLetter()
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            return m_onKey(text.front(), key->isAutoRepeat());
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace Pelorin

#include "moc_BetaFindingBrowser.cpp"
