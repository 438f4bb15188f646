/*
 * Draws the workflow's steps as a flat, indented list and turns clicks, shortcuts, menu choices
 * and drops into calls on the editor model. Editor signals lead to rebuild(), which refreshes the
 * rows, and then to restoreSelection(), which copies the editor's selection into the list. In the
 * other direction pushSelection() sends the user's selection to the editor, with m_syncing
 * blocking it while the code itself changes rows or selection. The buttons on slot rows are
 * painted, not widgets, so the delegate's paint() and clickedAt() must use the same offsets.
 */
#include "WFStepOutline.h"

#include "WFAddStepMenu.h"
#include "Widgets/Icons.h"
#include "Widgets/ItemRows.h"
#include "Widgets/Theme.h"
#include "WorkflowEditorModel.h"
#include "Workflows/WFStepCatalog.h"
#include "Workflows/WorkflowJSON.h"

#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

using Row = WFOutlineModel::Row;

constexpr int OutlineRowHeight = 34;
constexpr int OutlineSlotHeight = 24;

// An unknown kind gets the same accent colour as the categories without a tint of their own.
QColor outlineKindTint(const WFStepKind *kind)
{
    if (!kind)
        return Theme::accent();
    if (kind->category == WFStepKind::Category::AI)
        return QColor(0xE0, 0x4C, 0x8A);
    if (kind->category == WFStepKind::Category::Control)
        return QColor(0x8E, 0x5B, 0xD8);
    return Theme::accent();
}

// Decides both whether the remove button is painted and whether a click there counts, so the two
// cannot disagree. A branch slot has one, including branch 0, because the test is for presence and
// not for the number. An onError slot has one too, while thenSteps and steps do not.
bool outlineHasRemove(const Row &row)
{
    return row.slot.branch || (row.slot.key != u"thenSteps" && row.slot.key != u"steps");
}

// Keeps no row data of its own: each call looks the row up in the model by number, so it follows a
// rebuild without being told.
class OutlineDelegate : public QStyledItemDelegate
{
public:
    OutlineDelegate(WFOutlineModel *model, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_model(model)
    { }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const Row *row = m_model->row(index.row());
        // A missing row falls back to the slot height, as do slot and end rows. These heights
        // differ from step rows, which is why the list has uniform item sizes switched off.
        const int height = row && row->kind == Row::Kind::Step ? OutlineRowHeight : OutlineSlotHeight;
        return { option.rect.width(), height };
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const Row *row = m_model->row(index.row());
        if (!row)
            return;
        // The background is drawn from a copy filled in for this index. The code below keeps
        // reading the untouched option.
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        drawRowBackground(painter, base);
        painter->save();
        const bool selected = option.state & QStyle::State_Selected;
        const QColor primary = selected ? option.palette.highlightedText().color() : Theme::primaryLabel();
        const QColor secondary
            = selected ? option.palette.highlightedText().color() : Theme::secondaryLabel();
        const QRect r = option.rect;
        QFont font = option.font;
        QFont caption = font;
        caption.setPointSizeF(font.pointSizeF() * 0.85);
        const qreal dpr = painter->device()->devicePixelRatioF();
        if (row->kind == Row::Kind::Step) {
            // Indentation follows the number of hops in the path. A top-level step has one hop and
            // starts at left + 6; a step one level down has two and starts at left + 42.
            int x = r.left() + 6 + int(row->path.hops.size() - 1) * 36;
            painter->setFont(caption);
            painter->setPen(secondary);
            // Indexes count from zero within their own list, so the number shown restarts at 1 in
            // each slot.
            painter->drawText(QRect(x, r.top(), 22, r.height()), Qt::AlignRight | Qt::AlignVCenter,
                QString::number(row->path.hops.last().index + 1));
            const JSONValue step = m_model->stepAt(index.row());
            x += 30;
            const WFOutlineModel::Row::Texts &texts = *m_model->texts(index.row());
            const WFStepKind *kind = texts.kind;
            // A kind that is unknown, or whose symbol has no icon, still gets a placeholder, so
            // the title column stays aligned.
            const QString symbol = kind && Icons::has(kind->symbol)
                ? kind->symbol
                : QStringLiteral("questionmark.square.dashed");
            painter->drawPixmap(x, r.center().y() - 8, Icons::pixmap(symbol, 16, outlineKindTint(kind), dpr));
            x += 26;
            // Trailing marks, right to left.
            int right = r.right() - 8;
            // Each mark that is drawn moves right inwards, so absent marks leave no gap. With the
            // row ending at 400, right starts at 392, the badge covers 376 to 392 and the next
            // mark ends at 370.
            if (const WFOutlineModel::Badge badge = m_model->badge(index.row()); badge.worst) {
                const bool error = *badge.worst == WFIssue::Severity::Error;
                painter->drawPixmap(right - 16, r.center().y() - 8,
                    Icons::pixmap(error ? QStringLiteral("xmark.octagon.fill")
                                        : QStringLiteral("exclamationmark.triangle.fill"),
                        16, error ? QColor(0xE0, 0x3E, 0x3E) : QColor(0xF0, 0x8C, 0x1A), dpr));
                right -= 22;
            }
            // One shield stands for both reasons, a kind that is dangerous by itself and a step
            // that asks for review, so a step with both shows it once.
            if ((kind && kind->dangerous) || step["requiresReview"].boolValue().value_or(false)) {
                painter->drawPixmap(right - 16, r.center().y() - 8,
                    Icons::pixmap(
                        QStringLiteral("exclamationmark.shield"), 16, QColor(0xF0, 0x8C, 0x1A), dpr));
                right -= 22;
            }
            painter->setFont(caption);
            painter->setPen(secondary);
            if (!texts.tag.isEmpty()) {
                // A long id takes at most a third of the row, so the title still shows.
                const QFontMetrics metrics(caption);
                // With right at 370 and x at 61 the tag may take (370 - 61) / 3 = 103 pixels. In a
                // very narrow row the difference can be negative, hence the floor of zero.
                const int room = std::max(0, (right - x) / 3);
                const QString text = metrics.horizontalAdvance(texts.tag) > room
                    ? metrics.elidedText(texts.tag, Qt::ElideRight, room)
                    : texts.tag;
                const int w = metrics.horizontalAdvance(text);
                painter->drawText(QRect(right - w, r.top(), w, r.height()), Qt::AlignVCenter, text);
                right -= w + 8;
            }
            if (step["optional"].boolValue().value_or(false)) {
                const QString text = QStringLiteral("Optional");
                const int w = QFontMetrics(caption).horizontalAdvance(text);
                painter->drawText(QRect(right - w, r.top(), w, r.height()), Qt::AlignVCenter, text);
                right -= w + 8;
            }
            const QString &summary = texts.summary;
            QFont medium = font;
            medium.setWeight(QFont::Medium);
            painter->setFont(medium);
            painter->setPen(primary);
            // The title and the summary get what the icon and trailing marks left over, so this
            // has to come after the last change to right.
            const int width = std::max(0, right - x - 6);
            const QString title = QFontMetrics(medium).elidedText(texts.title, Qt::ElideRight, width);
            // Without a summary the title is centred in the full height. With one, the title sits
            // at the bottom of the upper half and the summary at the top of the lower half, so the
            // two lines meet near the middle.
            if (summary.isEmpty()) {
                painter->drawText(QRect(x, r.top(), width, r.height()), Qt::AlignVCenter, title);
            } else {
                painter->drawText(QRect(x, r.top() + 2, width, r.height() / 2), Qt::AlignBottom, title);
                painter->setFont(caption);
                painter->setPen(secondary);
                // Eliding in the middle keeps both the start and the end of a long summary
                // readable.
                painter->drawText(QRect(x, r.center().y() + 1, width, r.height() / 2 - 2), Qt::AlignTop,
                    QFontMetrics(caption).elidedText(summary, Qt::ElideMiddle, width));
            }
        } else if (row->kind == Row::Kind::Slot) {
            // Slot rows indent by the model's depth, 18 pixels a level, and not by hops as step
            // rows do.
            int x = r.left() + row->depth * 18 + 30;
            const QString symbol = row->slot.branch ? QStringLiteral("square.split.2x1")
                : row->slot.key == u"onError" ? QStringLiteral("exclamationmark.arrow.triangle.2.circlepath")
                                              : QStringLiteral("arrow.turn.down.right");
            painter->drawPixmap(x, r.center().y() - 7, Icons::pixmap(symbol, 14, secondary, dpr));
            x += 20;
            QFont bold = caption;
            bold.setWeight(QFont::DemiBold);
            painter->setFont(bold);
            painter->setPen(secondary);
            const QString label = row->slot.label();
            painter->drawText(QRect(x, r.top(), r.width(), r.height()), Qt::AlignVCenter, label);
            x += QFontMetrics(bold).horizontalAdvance(label) + 8;
            if (row->count == 0) {
                painter->setFont(caption);
                painter->setPen(Theme::tertiaryLabel());
                painter->drawText(QRect(x, r.top(), r.width(), r.height()), Qt::AlignVCenter,
                    QStringLiteral("empty — drop steps here"));
            }
            // These trailing offsets are repeated in clickedAt(). Moving the remove icon or "+
            // Add" here without changing them there would separate the picture from the area that
            // responds.
            int right = r.right() - 8;
            if (outlineHasRemove(*row)) {
                painter->drawPixmap(right - 14, r.center().y() - 7,
                    Icons::pixmap(QStringLiteral("minus.circle"), 14, secondary, dpr));
                right -= 22;
            }
            painter->setFont(caption);
            painter->setPen(Theme::accent());
            painter->drawText(QRect(right - 50, r.top(), 50, r.height()), Qt::AlignRight | Qt::AlignVCenter,
                QStringLiteral("+ Add"));
        } else if (WFOutlineModel::hasSteps(JSONValue()) || m_model->rows().size() > 1) {
            painter->setFont(font);
            painter->setPen(Theme::accent());
            painter->drawText(QRect(r.left() + 30, r.top(), r.width(), r.height()), Qt::AlignVCenter,
                QStringLiteral("+ Add Step"));
        }
        // Pairs with the save() above, so this row's pen and font do not leak into the next one
        // painted. The early return for a missing row comes before that save().
        painter->restore();
    }

private:
    WFOutlineModel *m_model;
};

} // namespace

WFStepOutline::WFStepOutline(WorkflowEditorModel &editor, QWidget *parent)
    : QWidget(parent)
    , m_editor(editor)
    , m_model(new WFOutlineModel(this))
    , m_list(new QListView(this))
    , m_empty(new QWidget(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_list);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new OutlineDelegate(m_model, this));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setDragDropMode(QAbstractItemView::DragDrop);
    // In overwrite mode Qt does not remove the dragged rows by itself after a move. The rows
    // change when the editor's document does, through the move handler set below.
    m_list->setDragDropOverwriteMode(true);
    m_list->setDefaultDropAction(Qt::MoveAction);
    m_list->setUniformItemSizes(false);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setFrameShape(QFrame::NoFrame);
    // Mouse events of an item view arrive at its viewport, so a filter on the list itself would
    // miss the clicks on the painted buttons.
    m_list->viewport()->installEventFilter(this);
    m_model->setMoveHandler([this](const WFStepPath &moved, const std::optional<WFStepPath> &before,
                                const std::optional<WFStepPath> &parent,
                                const WFSlot &slot) { m_editor.move(moved, before, parent, slot); });

    // The empty state over the list.
    auto *emptyColumn = new QVBoxLayout(m_empty);
    auto *icon = new QLabel(m_empty);
    icon->setPixmap(
        Icons::pixmap(QStringLiteral("list.number"), 40, Theme::secondaryLabel(), devicePixelRatioF()));
    auto *title = new QLabel(QStringLiteral("No Steps Yet"), m_empty);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    auto *description = new QLabel(
        QStringLiteral(
            "Add desktop, AI, browser, control-flow or Claude Code steps. They run top to bottom."),
        m_empty);
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignCenter);
    // With no steps yet, the new one goes to index 0 of the top-level list.
    auto *add = new WFAddStepMenu(
        QStringLiteral("Add First Step"),
        [this](const QString &type) { m_editor.insert(type, std::nullopt, WFSlot::steps(), 0); }, m_empty);
    emptyColumn->addStretch();
    emptyColumn->addWidget(icon, 0, Qt::AlignHCenter);
    emptyColumn->addWidget(title, 0, Qt::AlignHCenter);
    emptyColumn->addWidget(description);
    emptyColumn->addWidget(add, 0, Qt::AlignHCenter);
    emptyColumn->addStretch();
    emptyColumn->setContentsMargins(40, 0, 40, 0);

    const auto shortcut = [this](const QKeySequence &keys, std::function<void()> action) {
        // The keys work only while focus is in this widget or one of its children, so Delete
        // pressed in a text field elsewhere in the window does not delete steps.
        auto *s = new QShortcut(keys, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, std::move(action));
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_D), [this] { m_editor.duplicateSelected(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Up), [this] { m_editor.shiftSelected(-1); });
    shortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Down), [this] { m_editor.shiftSelected(1); });
    shortcut(QKeySequence::Delete, [this] { m_editor.deleteSelected(); });

    connect(m_list, &QListView::customContextMenuRequested, this, [this](const QPoint &pos) {
        const QModelIndex index = m_list->indexAt(pos);
        // A right click on an unselected row makes that row the selection, while a click inside a
        // multiple selection keeps it whole. The change reaches the editor through pushSelection()
        // before the menu opens, which matters because the menu's actions work on the editor's
        // selection.
        if (index.isValid() && !m_list->selectionModel()->isSelected(index)
            && (m_model->flags(index) & Qt::ItemIsSelectable))
            m_list->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
        QStringList ids;
        for (const QModelIndex &selected : m_list->selectionModel()->selectedIndexes())
            ids.append(selected.data(WFOutlineModel::IdRole).toString());
        if (ids.isEmpty())
            return;
        QMenu *menu = selectionMenu(ids);
        // popup() returns at once, so the menu cannot be deleted here; it deletes itself when
        // closed.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_list->viewport()->mapToGlobal(pos));
    });
    connect(&m_editor, &WorkflowEditorModel::documentChanged, this, &WFStepOutline::rebuild);
    connect(&m_editor, &WorkflowEditorModel::issuesChanged, this, &WFStepOutline::rebuild);
    connect(&m_editor, &WorkflowEditorModel::selectionChanged, this, &WFStepOutline::restoreSelection);
    // The first build also connects the selection model, so until this call a selection in the
    // list would not reach the editor.
    rebuild();
}

void WFStepOutline::rebuild()
{
    // An edit signals a new document and the issues shown, then the pool's check signals the
    // issues again: each changes only the rows it touched.
    const bool sameDoc = m_built && m_built->first == m_editor.docSerial();
    // Neither the document nor the issues changed, so the rows stand and only the selection may
    // need to follow.
    if (sameDoc && m_built->second == m_editor.shownIssues()) {
        restoreSelection();
        return;
    }
    m_built = std::pair(m_editor.docSerial(), m_editor.shownIssues());
    // Replacing rows can make the list drop its selection. Without this guard pushSelection()
    // would send that loss to the editor as if the user had deselected the steps.
    m_syncing = true;
    // With the same document only the issues are replaced; the rows are not built again.
    if (sameDoc)
        m_model->setIssues(m_editor.shownIssues(), m_editor.shownIssueKeys());
    else
        m_model->setDocument(m_editor.doc(), m_editor.shownIssues(), m_editor.shownIssueKeys());
    m_syncing = false;
    // m_wiredSelection is null on the first build and equal to the list's model afterwards, so
    // repeated rebuilds do not stack up connections. A replaced selection model would be wired
    // again.
    if (m_list->selectionModel() != m_wiredSelection) {
        m_wiredSelection = m_list->selectionModel();
        connect(
            m_wiredSelection, &QItemSelectionModel::selectionChanged, this, &WFStepOutline::pushSelection);
    }
    const bool empty = !WFOutlineModel::hasSteps(m_editor.doc());
    m_empty->setVisible(empty);
    m_empty->setGeometry(rect());
    // The empty state is a sibling of the list and outside the layout, so it needs its geometry
    // set by hand and has to be raised above the list.
    m_empty->raise();
    restoreSelection();
}

// Called on every change: the selection and the scroll position are touched only when the rows
// they concern changed (a keystroke in the inspector neither reselects nor scrolls the list).
void WFStepOutline::restoreSelection()
{
    // The serial is part of the comparison because the same keys may name other rows after an
    // edit: keys are paths, and paths shift when steps are added or removed.
    std::pair restored(m_built ? m_built->first : 0, m_editor.selection());
    if (restored == m_restored)
        return;
    m_restored = std::move(restored);
    m_syncing = true;
    QItemSelection selection;
    QList<int> rows;
    for (const QString &key : m_editor.selection()) {
        const int row = m_model->rowOf(key);
        // A selected key without a row is skipped and stays in the editor's selection.
        if (row < 0)
            continue;
        const QModelIndex index = m_model->index(row);
        selection.select(index, index);
        rows.append(row);
    }
    // The editor's selection is an unordered set, so both row lists are sorted before they are
    // compared. Sorting also makes rows.last() the lowest selected row on screen.
    std::sort(rows.begin(), rows.end());
    QList<int> shown;
    for (const QModelIndex &index : m_list->selectionModel()->selectedIndexes())
        shown.append(index.row());
    std::sort(shown.begin(), shown.end());
    if (rows != shown)
        m_list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    const std::pair<int, int> target(rows.isEmpty() ? -1 : rows.last(), m_model->rowCount());
    // Scrolling needs a single selected step whose row, or the row count, has changed. Typing in
    // the inspector with row 3 of 10 selected keeps the target at (3, 10) and leaves the view
    // still; a step added above gives (4, 11) and scrolls to it.
    if (!rows.isEmpty() && m_editor.selection().size() == 1 && (rows != shown || target != m_scrolledTo)) {
        m_list->scrollTo(m_model->index(rows.last()));
        m_scrolledTo = target;
    }
    m_syncing = false;
}

void WFStepOutline::pushSelection()
{
    if (m_syncing)
        return;
    QSet<QString> keys;
    for (const QModelIndex &index : m_list->selectionModel()->selectedIndexes()) {
        const Row *row = m_model->row(index.row());
        // Slot and end rows have no step behind them, so they are left out of what the editor
        // sees.
        if (row && row->kind == Row::Kind::Step)
            keys.insert(row->id());
    }
    m_editor.setSelection(keys);
}

bool WFStepOutline::eventFilter(QObject *watched, QEvent *event)
{
    // The event is still passed on below, so the list does its own selection handling as well. The
    // position is in viewport coordinates, which indexAt() and visualRect() also use.
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex index = m_list->indexAt(mouse->position().toPoint());
        if (index.isValid() && mouse->button() == Qt::LeftButton)
            clickedAt(index, mouse->position().toPoint());
    }
    if (watched == m_list->viewport() && event->type() == QEvent::Resize) {
        m_empty->setGeometry(rect());
    }
    return QWidget::eventFilter(watched, event);
}

// Slot rows carry "+ Add" and the remove button at their trailing edge; the end row adds a step.
void WFStepOutline::clickedAt(const QModelIndex &index, const QPoint &pos)
{
    const Row *row = m_model->row(index.row());
    if (!row || row->kind == Row::Kind::Step)
        return;
    const QRect r = m_list->visualRect(index);
    // The menu stays open after this method returns, and a rebuild in the meantime could replace
    // the model's rows. The callbacks therefore hold a copy and not the pointer.
    const Row copy = *row;
    const auto popupAdd = [this, pos](std::function<void(const QString &)> pick) {
        auto *menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        WFAddStepMenu::fill(menu, pick);
        menu->popup(m_list->viewport()->mapToGlobal(pos));
    };
    if (copy.kind == Row::Kind::End) {
        // Only the left 140 pixels, around the "+ Add Step" text, respond; the rest of the end row
        // does nothing.
        if (pos.x() < r.left() + 140)
            popupAdd([this](const QString &type) {
                // The count is read when a type is picked, not when the menu opens, so the step
                // goes to the end of the list as it is then.
                m_editor.insert(type, std::nullopt, WFSlot::steps(),
                    m_editor.doc()["steps"].isArray() ? m_editor.doc()["steps"].count() : 0);
            });
        return;
    }
    // With the row ending at 400, right is 392 and the remove button takes clicks from 374 on.
    // Right then becomes 370, and "+ Add" takes those from 316 to 373. Without a remove button "+
    // Add" starts at 338. Both areas reach 4 pixels further left than what is painted.
    int right = r.right() - 8;
    if (outlineHasRemove(copy)) {
        if (pos.x() >= right - 18) {
            m_editor.removeBranch(copy.path, copy.slot);
            return;
        }
        right -= 22;
    }
    if (pos.x() >= right - 54)
        popupAdd(
            [this, copy](const QString &type) { m_editor.insert(type, copy.path, copy.slot, copy.count); });
}

// The ids supply the count for the labels and, for a single step, its path. Duplicate, toggle,
// move, wrap and delete act on the editor's own selection, so the ids must match it. The menu
// belongs to this widget, and the caller decides how it is shown and when it is deleted.
QMenu *WFStepOutline::selectionMenu(const QStringList &ids)
{
    auto *menu = new QMenu(this);
    const qsizetype n = ids.size();
    menu->addAction(n == 1 ? QStringLiteral("Duplicate") : QStringLiteral("Duplicate %1 Steps").arg(n), this,
        [this] { m_editor.duplicateSelected(); });
    menu->addAction(QStringLiteral("Toggle Optional"), this, [this] { m_editor.toggleOptional(); });
    if (n == 1) {
        menu->addAction(QStringLiteral("Move Up"), this, [this] { m_editor.shiftSelected(-1); });
        menu->addAction(QStringLiteral("Move Down"), this, [this] { m_editor.shiftSelected(1); });
    }
    QMenu *wrap = menu->addMenu(QStringLiteral("Wrap In"));
    for (const auto &[title, type] :
        { std::pair { "If / Else", "ifCondition" }, std::pair { "For Each", "forEach" },
            std::pair { "Pagination Loop", "paginationLoop" }, std::pair { "Parallel", "parallel" } }) {
        // Each action needs its own copy of the type, because it runs long after the loop has
        // ended.
        const QString stepType = QString::fromLatin1(type);
        wrap->addAction(
            QString::fromLatin1(title), this, [this, stepType] { m_editor.wrapSelected(stepType); });
    }
    if (n == 1) {
        // A key that cannot be read back as a path leaves out the two entries that need one; the
        // rest of the menu still works.
        if (const std::optional<WFStepPath> path = WFStepPath::fromKey(ids.first())) {
            QMenu *before = menu->addMenu(QStringLiteral("Insert Before"));
            const WFStepPath p = *path;
            WFAddStepMenu::fill(
                before,
                [this, p](const QString &type) {
                    // Inserting at the step's own index puts the new step in its place and pushes
                    // it one down.
                    m_editor.insert(type, p.parent(), p.slot(), p.hops.last().index);
                },
                false);
            menu->addAction(QStringLiteral("Copy Step JSON"), this, [this, p] {
                // The step is looked up when the action runs, so the copied JSON is the current
                // one. If the path no longer leads to a step, the clipboard is left alone.
                if (const auto step = WFTree::step(m_editor.doc(), p)) {
                    QApplication::clipboard()->clear();
                    QApplication::clipboard()->setText(wfPrettyText(*step));
                }
            });
        }
    }
    menu->addSeparator();
    menu->addAction(n == 1 ? QStringLiteral("Delete") : QStringLiteral("Delete %1 Steps").arg(n), this,
        [this] { m_editor.deleteSelected(); });
    return menu;
}

} // namespace Pelorin

#include "moc_WFStepOutline.cpp"
