/*
 * Shows the page model's workflows as a table and turns clicks, keys and menus back into calls on
 * that model. The view holds no rows or sort order of its own: signals from the model run the sync
 * methods, which redraw the selection and the sort arrow from the model's state. User edits go the
 * other way, through selectionEdited() and the lambdas connected in the constructor, and m_syncing
 * keeps the two directions from feeding each other. The delegate reads the same model by row
 * number, so view and delegate must both stay on model.table(), with no proxy in between.
 */
#include "WorkflowsTableView.h"

#include "WorkflowsPageModel.h"

#include "Shared/OutsideText.h"

#include "Widgets/Icons.h"
#include "Widgets/Theme.h"

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>

namespace Pelorin {

namespace {

using Col = WorkflowTableModel::Column;

// Pixels: the padding left and right inside a cell, and the side of the square schedule badge and
// play icon.
constexpr int tablePad = 6;
constexpr int tableBadge = 14;

QFont scaledFont(QFont font, double factor, QFont::Weight weight = QFont::Normal)
{
    font.setPointSizeF(font.pointSizeF() * factor);
    font.setWeight(weight);
    return font;
}

bool isSelected(const QStyleOptionViewItem &option)
{
    return option.state.testFlag(QStyle::State_Selected);
}

QColor tableText(const QStyleOptionViewItem &option)
{
    return isSelected(option) ? option.palette.highlightedText().color() : option.palette.text().color();
}

// On a selected row the secondary colour gives way to the highlight's text colour, so captions
// stay readable on the highlight.
QColor tableSecondary(const QStyleOptionViewItem &option)
{
    return isSelected(option) ? option.palette.highlightedText().color() : Theme::secondaryLabel();
}

// Starting width in pixels, and whether the user is kept from dragging the column's edge.
struct TableColumnWidth
{
    int ideal;
    bool fixed;
};

// Looked up by column number, so the entries must stay in the order of WorkflowTableModel::Column.
// The first width, 300, is only a starting value: the constructor later sets the name column to
// stretch.
const TableColumnWidth TableWidths[WorkflowTableModel::ColumnCount] = {
    { 300, false },
    { 160, false },
    { 110, false },
    { 50, true },
    { 110, false },
    { 100, false },
    { 100, false },
    { 28, true },
};

} // namespace

// --- Delegate ---------------------------------------------------------------------------------------

WorkflowsTableDelegate::WorkflowsTableDelegate(WorkflowsPageModel &model, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
{ }

void WorkflowsTableDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The option is const, so a copy is filled with the index's text, font and state before
    // anything is changed.
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    const int column = index.column();
    if (column == Col::NameColumn || column == Col::TagsColumn || column == Col::RunColumn) {
        // With the text cleared the style draws just the cell's background, selection and hover;
        // the cell's own content is then painted on top. Without this the model's text would show
        // through beneath it.
        base.text.clear();
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &base, painter, widget);
        if (column == Col::NameColumn)
            paintName(painter, option, index);
        else if (column == Col::TagsColumn)
            paintTags(painter, option, index);
        else {
            const QRect r = option.rect;
            // The icon is requested at the device's pixel ratio so it stays sharp on high-density
            // screens. On a selected row it takes the text colour, because the accent could vanish
            // against the highlight.
            const QPixmap icon = Icons::pixmap(QStringLiteral("play.fill"), tableBadge,
                isSelected(option) ? tableText(option) : Theme::accent(),
                painter->device()->devicePixelRatioF());
            // Centred by hand: in a cell 28 wide that starts at x 0, center() is 13 and the
            // 14-pixel icon starts at 6.
            painter->drawPixmap(r.center().x() - tableBadge / 2, r.center().y() - tableBadge / 2, icon);
        }
        return;
    }
    // The remaining columns are plain text. The step count keeps the normal text colour and is
    // aligned right; the others turn secondary. The base paint() runs initStyleOption() again on
    // its own copy, so a foreground or alignment role supplied by the model would win over what is
    // set here.
    if (column != Col::StepsColumn)
        base.palette.setColor(QPalette::Text, Theme::secondaryLabel());
    else
        base.displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    QStyledItemDelegate::paint(painter, base, QModelIndex(index));
}

// Draws one or two lines, centred vertically as a block: the name, with a schedule badge right
// behind it, and the description when there is one.
void WorkflowsTableDelegate::paintName(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const WorkflowItem &item = m_model.table().item(index.row());
    const WorkflowTableModel::Shown &shown = m_model.table().shown(index.row());
    const QRect r = option.rect.adjusted(tablePad, 0, -tablePad, 0);
    const QFont nameFont = scaledFont(option.font, 1.0, QFont::Medium);
    const QFont captionFont = scaledFont(option.font, 0.85);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics captionMetrics(captionFont);
    const bool described = !shown.description.isEmpty();
    // With a name line of 16 and a caption of 13 the block is 16 + 1 + 13 = 30 high, so in a row
    // of 40 it starts 5 below the top. Without a description only the name's 16 count and it
    // starts at 12.
    const int height = nameMetrics.height() + (described ? 1 + captionMetrics.height() : 0);
    int y = r.top() + (r.height() - height) / 2;

    painter->save();
    painter->setFont(nameFont);
    painter->setPen(tableText(option));
    // Room for the badge is taken off before the name is shortened, so the badge still fits behind
    // a long name. In a cell 300 wide, 288 remain after padding and 269 after the badge and its
    // gap of 5.
    const int badgeRoom = item.hasSchedule ? tableBadge + 5 : 0;
    // A column dragged narrower than the badge's room would give a negative width, hence the floor
    // of 0.
    const QString name
        = nameMetrics.elidedText(shown.name, Qt::ElideRight, std::max(0, r.width() - badgeRoom));
    painter->drawText(
        QRect(r.left(), y, r.width(), nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
    if (item.hasSchedule) {
        const QColor tint = isSelected(option)
            ? tableText(option)
            : (item.scheduleEnabled ? Theme::accent() : Theme::secondaryLabel());
        const QPixmap badge = Icons::pixmap(
            item.scheduleEnabled ? QStringLiteral("calendar.badge.clock") : QStringLiteral("calendar"),
            tableBadge, tint, painter->device()->devicePixelRatioF());
        // Measured from the shortened name, not the full one: the badge follows the text that is
        // really drawn.
        painter->drawPixmap(r.left() + nameMetrics.horizontalAdvance(name) + 5,
            y + (nameMetrics.height() - tableBadge) / 2, badge);
    }
    if (described) {
        y += nameMetrics.height() + 1;
        painter->setFont(captionFont);
        painter->setPen(tableSecondary(option));
        painter->drawText(QRect(r.left(), y, r.width(), captionMetrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter,
            captionMetrics.elidedText(shown.description, Qt::ElideRight, r.width()));
    }
    painter->restore();
}

// Draws the row's tags as rounded pills from left to right, then "+n" for the tags the model left
// out of its shown list.
void WorkflowsTableDelegate::paintTags(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const WorkflowTableModel::Shown &shown = m_model.table().shown(index.row());
    const QStringList &tags = shown.tags;
    const qsizetype more = shown.moreTags;
    const QRect r = option.rect.adjusted(tablePad, 0, -tablePad, 0);
    const QFont pillFont = scaledFont(option.font, 0.85, QFont::Medium);
    const QFontMetrics metrics(pillFont);
    const int pillHeight = metrics.height() + 4;
    int x = r.left();
    painter->save();
    // Pills are not measured against the column's width, so the clip cuts off whatever runs past
    // the cell. The restore() at the end has to lift it again, or the next cell would be painted
    // through this one's clip.
    painter->setClipRect(r);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setFont(pillFont);
    const QColor accent = Theme::accent();
    for (const QString &tag : tags) {
        // A tag 30 wide makes a pill of 44, with 7 free on each side of the centred text; the next
        // pill starts 48 further right.
        const int width = metrics.horizontalAdvance(tag) + 14;
        const QRectF pill(x, r.center().y() - pillHeight / 2.0, width, pillHeight);
        QPainterPath path;
        path.addRoundedRect(pill, pillHeight / 2.0, pillHeight / 2.0);
        painter->fillPath(path, Theme::withAlpha(accent, 0.13));
        painter->setPen(isSelected(option) ? tableText(option) : accent);
        painter->drawText(pill, Qt::AlignCenter, tag);
        x += width + 4;
    }
    if (more > 0) {
        painter->setFont(scaledFont(option.font, 0.85));
        painter->setPen(tableSecondary(option));
        painter->drawText(QRect(x, r.top(), r.right() - x, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
            QStringLiteral("+%1").arg(more));
    }
    painter->restore();
}

// Makes the play icon behave as a button without an editor widget. The view offers mouse events to
// the delegate before it looks at its edit triggers, so this works although the table sets
// NoEditTriggers. Returning true marks the release as handled, and the rest of the event's default
// handling in the delegate is skipped.
bool WorkflowsTableDelegate::editorEvent(
    QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (index.column() == Col::RunColumn && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && option.rect.contains(mouse->position().toPoint())) {
            Q_EMIT runClicked(index.row());
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

// --- Table ------------------------------------------------------------------------------------------

WorkflowsTableView::WorkflowsTableView(WorkflowsPageModel &model, MenuFiller fillMenu, QWidget *parent)
    : QTableView(parent)
    , m_model(model)
    , m_fillMenu(std::move(fillMenu))
{
    // Comes first: the header has no sections to size before a model is set, and setModel()
    // installs a new selection model, so the connection to selectionModel() below must be made
    // after it.
    setModel(&model.table());
    auto *delegate = new WorkflowsTableDelegate(model, this);
    setItemDelegate(delegate);
    setSelectionBehavior(SelectRows);
    setSelectionMode(ExtendedSelection);
    setEditTriggers(NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setFrameShape(QFrame::NoFrame);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setMouseTracking(true);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(RowHeight);
    QHeaderView *head = horizontalHeader();
    head->setHighlightSections(false);
    head->setSectionsClickable(true);
    head->setSortIndicatorShown(true);
    head->setStretchLastSection(false);
    head->setMinimumSectionSize(28);
    for (int column = 0; column < WorkflowTableModel::ColumnCount; ++column) {
        head->resizeSection(column, TableWidths[column].ideal);
        head->setSectionResizeMode(
            column, TableWidths[column].fixed ? QHeaderView::Fixed : QHeaderView::Interactive);
    }
    // Overrides the mode the loop gave this column: the name takes the width the other columns
    // leave.
    head->setSectionResizeMode(Col::NameColumn, QHeaderView::Stretch);

    // The header moves its arrow by itself on a click, even over a column that cannot be sorted.
    // Syncing afterwards puts the arrow back on the order the model really has.
    connect(head, &QHeaderView::sectionClicked, this, [this](int section) {
        if (const auto column = WorkflowTableModel::sortColumn(section))
            m_model.sortBy(*column);
        syncSortIndicator();
    });
    connect(delegate, &WorkflowsTableDelegate::runClicked, this,
        [this](int row) { m_model.start(m_model.table().item(row)); });
    // The run column is left out, so a double click on the play icon does not also activate the
    // workflow.
    connect(this, &QTableView::activated, this, [this](const QModelIndex &index) {
        if (index.isValid() && index.column() != Col::RunColumn)
            m_model.activate({ m_model.table().item(index.row()).id });
    });
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const QModelIndex index = indexAt(pos);
        if (!index.isValid())
            return;
        // popup() returns at once, so the menu cannot live on the stack; it deletes itself when it
        // closes.
        QMenu *menu = rowMenu(index.row());
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(viewport()->mapToGlobal(pos));
    });
    connect(
        selectionModel(), &QItemSelectionModel::selectionChanged, this, &WorkflowsTableView::selectionEdited);
    connect(&model, &WorkflowsPageModel::visibleChanged, this, &WorkflowsTableView::syncRows);
    connect(&model, &WorkflowsPageModel::selectionChanged, this, &WorkflowsTableView::syncSelection);
    connect(&model, &WorkflowsPageModel::sortChanged, this, &WorkflowsTableView::syncSortIndicator);
    // WidgetShortcut limits Delete to the moment the table itself has the focus, so the key keeps
    // its meaning in text fields elsewhere on the page.
    auto *remove = new QShortcut(QKeySequence::Delete, this, nullptr, nullptr, Qt::WidgetShortcut);
    connect(remove, &QShortcut::activated, this, [this] { m_model.trashSelection(); });
    // The model may already hold rows, a selection and a sort order whose signals were sent before
    // these connections existed.
    syncRows();
    syncSortIndicator();
}

// With A and B selected, a right-click on A returns both, and so do any selected ids the filters
// hide. A right-click on an unselected C first makes C the whole selection, so the highlight
// matches what the menu will act on.
QSet<QString> WorkflowsTableView::menuIds(int row)
{
    const QString id = m_model.table().item(row).id;
    if (m_model.selection().contains(id))
        return m_model.selection();
    m_model.setSelection({ id });
    return { id };
}

QMenu *WorkflowsTableView::rowMenu(int row)
{
    auto *menu = new QMenu(this);
    m_fillMenu(menu, menuIds(row));
    return menu;
}

// Shows the hand cursor over the play icons. Moves arrive without a pressed button because the
// constructor turns on mouse tracking. The event still goes to the base class, which needs it for
// hover and drag selection.
bool WorkflowsTableView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::MouseMove) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex index = indexAt(mouse->position().toPoint());
        viewport()->setCursor(
            index.isValid() && index.column() == Col::RunColumn ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    return QTableView::viewportEvent(event);
}

// A change of rows leaves the old row numbers pointing at other workflows, so the highlight is
// rebuilt from the ids.
void WorkflowsTableView::syncRows()
{
    setAlternatingRowColors(m_model.table().rowCount() > 0);
    syncSelection();
}

void WorkflowsTableView::syncSelection()
{
    // The id set is the truth; the rows showing are selected in ranges of neighbours.
    const QSet<QString> &ids = m_model.selection();
    const WorkflowTableModel &table = m_model.table();
    QItemSelection selection;
    int start = -1;
    const int rows = table.rowCount();
    const int lastColumn = WorkflowTableModel::ColumnCount - 1;
    // Runs one step past the last row, where `selected` is false, to close a range that reaches
    // the end. With 5 rows and 1, 2 and 4 selected, row 3 closes the range 1 to 2 and the extra
    // step 5 closes 4 to 4.
    for (int row = 0; row <= rows; ++row) {
        const bool selected = row < rows && ids.contains(table.item(row).id);
        if (selected && start < 0)
            start = row;
        if (!selected && start >= 0) {
            selection.select(table.index(start, 0), table.index(row - 1, lastColumn));
            start = -1;
        }
    }
    // select() emits selectionChanged before it returns. Without the flag selectionEdited() would
    // take this redraw for a user's edit and write it back to the model.
    m_syncing = true;
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_syncing = false;
}

// Carries a user's change of the highlighted rows into the model's id set.
void WorkflowsTableView::selectionEdited()
{
    if (m_syncing)
        return;
    // Selected ids the table does not show stay selected: the filters hide them, they are not lost.
    QSet<QString> ids = m_model.selection();
    const WorkflowTableModel &table = m_model.table();
    // With A and a hidden H selected, a click on B removes A here, since its row is showing,
    // leaves H, and then adds B: the result is H and B.
    for (int row = 0; row < table.rowCount(); ++row)
        ids.remove(table.item(row).id);
    for (const QModelIndex &index : selectionModel()->selectedRows())
        ids.insert(table.item(index.row()).id);
    m_model.setSelection(ids);
}

// Only the first sort key gets the arrow; with no key the arrow stays where it was. Setting it
// here does not sort, since the order is the model's.
void WorkflowsTableView::syncSortIndicator()
{
    const auto &sort = m_model.sort();
    if (sort.isEmpty())
        return;
    horizontalHeader()->setSortIndicator(WorkflowTableModel::columnOf(sort.first().column),
        sort.first().ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

} // namespace Pelorin

#include "moc_WorkflowsTableView.cpp"
