/*
 * Shows the cloud apps table and turns clicks, keys and menu choices into opening an app. Rows
 * come from the CloudAppsModel's table through a sorting proxy, so the view works with proxy
 * indexes and reads app ids through IdRole, which stay right however the rows are sorted. A
 * private delegate paints the cells by hand from the model's roles, and its size hint must reserve
 * the same margins and font weight that its painting uses. The constructor order matters: header
 * settings need the model's columns, and the sort arrow's correction relies on the view's own sort
 * having run first.
 */
#include "Cloud/AppsTableView.h"

#include "AppModel/AppModel.h"
#include "Charts/SparklineShape.h"
#include "Cloud/AppTable.h"
#include "Cloud/CloudAppsModel.h"
#include "Widgets/Icons.h"
#include "Widgets/TableColumns.h"
#include "Widgets/TableHeight.h"
#include "Widgets/Theme.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

#include <cmath>

namespace Pelorin {

namespace {

// Minimum and ideal width of each column; the trend and the open button keep theirs. The plain
// texts' columns (p95, active users, page views, last seen) are never narrower than their cells.
const QList<std::pair<int, int>> &appsColumnWidths()
{
    // The pairs are matched to columns by position, in the order of AppTableModel::Column, so a
    // new column needs its pair at the same place. A column whose two widths are equal, such as
    // the trend's 120 and 120, has no range to give way in.
    static const QList<std::pair<int, int>> widths { { 180, 240 }, { 100, 120 }, { 80, 95 },
        { wholeCellsWidth, 80 }, { wholeCellsWidth, 85 }, { wholeCellsWidth, 90 }, { wholeCellsWidth, 110 },
        { 120, 120 }, { 28, 28 } };
    return widths;
}

// The plain texts' columns, painted 6 in from each side of the cell.
bool paintsPlainText(int column)
{
    return column == AppTableModel::P95 || column == AppTableModel::ActiveUsers
        || column == AppTableModel::PageViews || column == AppTableModel::LastSeen;
}

// Paints a cell in two layers: the style draws the background and selection, then the switch on
// the column draws the content from the model's roles. It keeps no state, so one instance serves
// the whole table.
class AppsCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        const QString text = base.text;
        // The text is kept aside and cleared before the style draws the item; otherwise the style
        // would draw it too, underneath the hand-painted text.
        base.text.clear();
        base.widget->style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, base.widget);

        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect cell = option.rect.adjusted(6, 0, -6, 0);
        const bool totals = index.data(AppTableModel::TotalsRole).toBool();
        QColor color = index.data(AppTableModel::ColorRole).value<QColor>();
        if (!color.isValid())
            color = Theme::accent();
        QFont font = option.font;
        if (totals)
            font.setWeight(QFont::DemiBold);
        painter->setFont(font);
        const QVariant tone = index.data(AppTableModel::ToneRole);
        const bool selected = option.state & QStyle::State_Selected;
        // Selection wins over tone: a critical error rate on a selected row takes the highlighted
        // text colour, so it stays readable on the selection's background. Without a selection the
        // tone applies, and without a tone the palette's text colour.
        QColor ink = selected ? option.palette.color(QPalette::HighlightedText)
            : tone.isValid()  ? Theme::color(NamedColor(tone.toInt()))
                              : option.palette.color(QPalette::Text);
        painter->setPen(ink);

        switch (index.column()) {
        case AppTableModel::App:
            paintApp(painter, cell, index, text, color, totals, ink, selected);
            break;
        case AppTableModel::Requests: {
            QRect textRect = cell;
            if (!totals && !index.data(AppTableModel::BrowserOnlyRole).toBool()) {
                const int textWidth = painter->fontMetrics().horizontalAdvance(text);
                // The 44 wide track ends 6 before the right-aligned number, so its place shifts
                // with the number's width. With the cell's right edge at 200 and a text 30 wide,
                // it runs from 120 to 164.
                const QRectF track(cell.right() - textWidth - 6 - 44, cell.center().y() - 2.5, 44, 5);
                painter->setPen(Qt::NoPen);
                painter->setBrush(Theme::quaternaryFill());
                painter->drawRoundedRect(track, 2.5, 2.5);
                const double fraction = index.data(AppTableModel::FractionRole).toDouble();
                // A fraction of 0 leaves the bare track. A fraction of 0.5 fills 22 of its 44, in
                // the app's colour.
                if (fraction > 0) {
                    painter->setBrush(color);
                    painter->drawRoundedRect(
                        QRectF(track.topLeft(), QSizeF(track.width() * fraction, 5)), 2.5, 2.5);
                }
                // The bar was drawn without a pen; the number would not show unless the ink is set
                // again.
                painter->setPen(ink);
            }
            painter->drawText(textRect, Qt::AlignRight | Qt::AlignVCenter, text);
            break;
        }
        case AppTableModel::ErrorRate: {
            const QString mark = index.data(AppTableModel::MarkRole).toString();
            painter->drawText(cell, Qt::AlignRight | Qt::AlignVCenter, text);
            if (!mark.isEmpty()) {
                QFont small = font;
                small.setPointSizeF(font.pointSizeF() * 0.75);
                painter->setFont(small);
                // The width is measured in the full-size font, although the painter already holds
                // the small one, because the rate was drawn at full size. The mark's right edge
                // then lands 3 before the rate: a rate 40 wide moves it 43 in from the cell's
                // right.
                const int textWidth = QFontMetrics(font).horizontalAdvance(text);
                painter->drawText(
                    cell.adjusted(0, 0, -textWidth - 3, 0), Qt::AlignRight | Qt::AlignVCenter, mark);
            }
            break;
        }
        case AppTableModel::Trend:
            if (!totals)
                paintSparkline(
                    painter, cell, index.data(AppTableModel::SparklineRole).value<QList<double>>(), color);
            break;
        case AppTableModel::Open:
            if (!totals)
                Icons::get(QStringLiteral("chevron.right"))
                    .paint(painter, option.rect.adjusted(6, 7, -6, -7));
            break;
        default:
            // A column given way to its minimum ends its text in an ellipsis ("30 minutes…").
            painter->drawText(cell, int(index.data(Qt::TextAlignmentRole).toInt()),
                painter->fontMetrics().elidedText(text, Qt::ElideRight, cell.width()));
            break;
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // These columns take their width hint from the base class and only fix the height at 30,
        // the same as the vertical header's default section size.
        if (!paintsPlainText(index.column()))
            return { QStyledItemDelegate::sizeHint(option, index).width(), 30 };
        // The totals row is painted in DemiBold, so it has to be measured in it too; the regular
        // weight could give a width that is too small and cut the text.
        QFont font = option.font;
        if (index.data(AppTableModel::TotalsRole).toBool())
            font.setWeight(QFont::DemiBold);
        // Rounded up: what paint() elides to must hold the whole text.
        const qreal text = QFontMetricsF(font).horizontalAdvance(index.data(Qt::DisplayRole).toString());
        // The 12 is the margin of 6 that paint() takes off each side. A text 71.2 wide gives 72 +
        // 12 = 84, which leaves paint() 72 to draw in.
        return { int(std::ceil(text)) + 12, 30 };
    }

private:
    // Lays out an app's cell from left to right: colour dot, name, environment pill. The pill
    // follows the name directly instead of sitting at the cell's edge, so the name is elided and
    // measured before the pill is placed. The totals row has only its name.
    static void paintApp(QPainter *painter, const QRect &cell, const QModelIndex &index, const QString &name,
        const QColor &color, bool totals, const QColor &ink, bool selected)
    {
        if (totals) {
            painter->drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, name);
            return;
        }
        const QRectF dot(cell.left(), cell.center().y() - 5, 10, 10);
        painter->setPen(QPen(QColor(0, 0, 0, 26), 0.5));
        painter->setBrush(color);
        painter->drawEllipse(dot);
        const auto environment = AppEnvironment(index.data(AppTableModel::EnvironmentRole).toInt());
        const QString pill = label(environment);
        QFont small = painter->font();
        small.setPointSizeF(small.pointSizeF() * 0.8);
        const int pillWidth = QFontMetrics(small).horizontalAdvance(pill) + 12;
        QFont medium = painter->font();
        medium.setWeight(QFont::Medium);
        painter->setFont(medium);
        // What is left for the name: 18 for the dot and the gap after it, 8 between name and pill,
        // and the pill itself. In a column of 240 the cell is 228 wide, so a pill of 60 leaves 228
        // - 18 - 8 - 60 = 142. The floor of 20 keeps a negative or tiny width from reaching the
        // elision.
        const int room = cell.width() - 18 - 8 - pillWidth;
        const QString shown = painter->fontMetrics().elidedText(name, Qt::ElideRight, std::max(room, 20));
        const int nameWidth = painter->fontMetrics().horizontalAdvance(shown);
        painter->setPen(ink);
        painter->drawText(QRect(cell.left() + 18, cell.top(), nameWidth + 1, cell.height()),
            Qt::AlignLeft | Qt::AlignVCenter, shown);
        // On a selected row in the selection's text colour, as the name is.
        const QColor tint = selected ? ink : Theme::color(environmentTint(environment));
        const QRectF capsule(cell.left() + 18 + nameWidth + 8, cell.center().y() - 8, pillWidth, 16);
        QColor fill = tint;
        fill.setAlphaF(0.14f);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(capsule, 8, 8);
        painter->setFont(small);
        painter->setPen(tint);
        painter->drawText(capsule, Qt::AlignCenter, pill);
    }

    static void paintSparkline(
        QPainter *painter, const QRect &cell, const QList<double> &values, const QColor &color)
    {
        // The box is centred on the row and at most 110 wide. The column's 120 less the two
        // margins is 108, so there the cell sets the width.
        const QRectF box(cell.left(), cell.center().y() - 11, std::min(110, cell.width()), 22);
        const SparklineShape shape = SparklineShape::fit(values, box);
        QColor area = color;
        area.setAlphaF(0.15f);
        // Each run is filled and stroked separately, so nothing connects one run to the next. A
        // run of a single point has no line to draw and is skipped.
        for (const QPolygonF &run : shape.runs) {
            if (run.size() < 2)
                continue;
            QPainterPath fill;
            // The area starts on the baseline below the first point, follows the run and comes
            // down again below the last point; filling closes it along the baseline.
            fill.moveTo(run.first().x(), shape.baseline);
            for (const QPointF &point : run)
                fill.lineTo(point);
            fill.lineTo(run.last().x(), shape.baseline);
            painter->fillPath(fill, area);
            painter->setPen(QPen(color, 1.5));
            painter->drawPolyline(run);
        }
    }
};

} // namespace

AppsTableView::AppsTableView(AppModel &app, CloudAppsModel &model, QWidget *parent)
    : QTableView(parent)
    , m_app(app)
    , m_model(model)
    , m_proxy(new AppTableSortProxy(this))
{
    // The model is set before the header is configured, because the per-column resize modes below
    // need sections that exist only once the model has supplied its columns.
    m_proxy->setSourceModel(&model.table());
    setModel(m_proxy);
    // The view does not take ownership of a delegate; the parent given here is what deletes it.
    setItemDelegate(new AppsCellDelegate(this));
    setSelectionBehavior(SelectRows);
    setSelectionMode(ExtendedSelection);
    setSortingEnabled(true);
    setShowGrid(false);
    setAlternatingRowColors(false);
    setWordWrap(false);
    setMouseTracking(true);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(30);
    horizontalHeader()->setFixedHeight(34);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    setHorizontalScrollMode(ScrollPerPixel);
    fitTableColumns(this, appsColumnWidths(), AppTableModel::App);
    horizontalHeader()->setSectionResizeMode(AppTableModel::Trend, QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(AppTableModel::Open, QHeaderView::Fixed);
    // Sorting is already enabled, so moving the indicator also sorts the proxy: the table opens
    // with the most requests first, below the totals row.
    horizontalHeader()->setSortIndicator(AppTableModel::Requests, Qt::DescendingOrder);
    // The trend and the open button do not sort: a click there keeps the order and its indicator.
    connect(horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, [this](int column, Qt::SortOrder) {
        // The view's own sort was connected earlier and has run by now. With Requests sorted, a
        // click on Trend leaves the proxy's sort column at Requests, so the two differ and the
        // arrow is put back. Signals are blocked so that this does not sort again.
        if (column != m_proxy->sortColumn()) {
            QSignalBlocker block(horizontalHeader());
            horizontalHeader()->setSortIndicator(m_proxy->sortColumn(), m_proxy->sortOrder());
        }
    });
    setFrameShape(QFrame::NoFrame);
    keepTableHeight(this, rowCap);

    // A double-click acts on the row it hit, even when several rows are selected.
    connect(this, &QTableView::doubleClicked, this,
        [this](const QModelIndex &index) { activate({ index.data(AppTableModel::IdRole).toString() }); });
    connect(this, &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (index.column() == AppTableModel::Open)
            m_model.openApp(index.data(AppTableModel::IdRole).toString());
    });
}

QStringList AppsTableView::selectedIds() const
{
    QStringList ids;
    for (const QModelIndex &index : selectionModel()->selectedRows())
        ids.append(index.data(AppTableModel::IdRole).toString());
    return ids;
}

// Only the first id counts: with two apps selected, both actions are for the first, and a list
// that begins with the totals row gives an empty menu. The actions hold a copy of the id, so
// sorting or reloading while the menu is open does not change their target. The caller has to
// dispose of the menu, an empty one included.
QMenu *AppsTableView::contextMenuFor(const QStringList &ids, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    const QString id = ids.value(0);
    if (id.isEmpty() || id == AppTableRow::totalsID)
        return menu;
    menu->addAction(QStringLiteral("Open"), this, [this, id] { m_model.openApp(id); });
    menu->addAction(QStringLiteral("Open in Browser"), this,
        [this, id] { m_app.openInBrowser(CloudAppsModel::appWebURL(id)); });
    return menu;
}

void AppsTableView::activate(const QStringList &ids)
{
    // An empty list yields an empty id here rather than an access out of range; ids after the
    // first are ignored.
    m_model.openApp(ids.value(0));
}

void AppsTableView::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return;
    QStringList ids = selectedIds();
    // A right-click outside the selection acts on the row under the pointer and leaves the
    // selection alone; inside the selection it acts on the selected ids.
    if (!selectionModel()->isRowSelected(index.row(), {}))
        ids = { index.data(AppTableModel::IdRole).toString() };
    QMenu *menu = contextMenuFor(ids, this);
    if (!menu->isEmpty())
        menu->popup(event->globalPos());
    // popup() returns at once, so the menu must outlive this method and goes when it hides.
    // Deferred deletion keeps it alive while the chosen action is still being delivered. An empty
    // menu is not shown and so does not hide, which is why it is disposed of separately.
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    if (menu->isEmpty())
        menu->deleteLater();
}

void AppsTableView::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        // The current row can be unselected, for example after a Ctrl-click takes it out of the
        // selection; Return then opens that row. The event stops here, so the base class does not
        // handle the same key as well.
        activate(selectedIds().isEmpty()
                ? QStringList { currentIndex().data(AppTableModel::IdRole).toString() }
                : selectedIds());
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace Pelorin

#include "moc_AppsTableView.cpp"
