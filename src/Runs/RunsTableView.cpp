/*
 * Draws the runs table and translates between selected rows and run ids. The delegate lets the
 * style paint the cell's background, then draws the content itself by column, taking texts and
 * marks from the model's roles. The view reports a user's selection as a set of ids, and
 * selectIds() applies such a set from outside; m_syncing mutes the report meanwhile, so the two
 * directions don't echo each other. setModel() does the setup that needs a model, namely column
 * widths and the selection connection, and relies on the columns being those of RunsTableModel.
 */
#include "Runs/RunsTableView.h"

#include "Runs/RunsTableModel.h"
#include "Shared/RunStatus.h"
#include "Widgets/Badges.h"
#include "Widgets/Icons.h"
#include "Widgets/Theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>

namespace Pelorin {

namespace {

// Returns the font itself when the digits 1 to 9 are as wide as 0, else the system's fixed font at
// the same point size, so that numbers line up from row to row. The cache holds a single font in
// static variables without a lock, so this belongs to the GUI thread.
QFont tableTabularFont(const QFont &base)
{
    // Asked for every painted cell: the answer for the last font is kept.
    static QFont lastBase;
    static QFont lastAnswer;
    static bool known = false;
    if (known && base == lastBase)
        return lastAnswer;
    known = true;
    lastBase = base;
    lastAnswer = base;
    // Qt 6.4 cannot ask for tabular figures; most interface fonts draw them by default.
    const QFontMetricsF metrics(base);
    const qreal zero = metrics.horizontalAdvance(u'0');
    for (char16_t digit = u'1'; digit <= u'9'; ++digit) {
        if (!qFuzzyCompare(metrics.horizontalAdvance(digit), zero)) {
            lastAnswer = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            lastAnswer.setPointSizeF(base.pointSizeF());
            break;
        }
    }
    return lastAnswer;
}

QFont tableSmallFont(const QFont &base, double factor)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * factor);
    return font;
}

} // namespace

RunsCellDelegate::RunsCellDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{ }

QSize RunsCellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Keeps at least 12 pixels beyond the font's height, and more if the style asks for it.
    size.setHeight(std::max(size.height(), QFontMetrics(option.font).height() + 12));
    return size;
}

void RunsCellDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem base = option;
    // initStyleOption() fills in the display text, and clearing it afterwards leaves the style to
    // draw just the background and the selection. Without the clearing, the text would appear
    // twice, under the delegate's own.
    initStyleOption(&base, index);
    base.text.clear();
    const QWidget *widget = option.widget;
    (widget ? widget->style() : QApplication::style())
        ->drawControl(QStyle::CE_ItemViewItem, &base, painter, widget);
    const bool selected = option.state & QStyle::State_Selected;
    const QColor text = selected ? option.palette.color(QPalette::HighlightedText) : Theme::primaryLabel();
    switch (index.column()) {
    case RunsTableModel::Status:
        paintStatus(painter, option, index.data(RunsTableModel::StatusRole).toString());
        return;
    case RunsTableModel::Workflow:
        paintWorkflow(painter, option, index);
        return;
    case RunsTableModel::Steps:
        paintSteps(painter, option, index);
        return;
    case RunsTableModel::Error:
        // Errors keep their red in a selected row too, unlike the other texts, which switch to the
        // highlight colour.
        paintText(painter, option, index.data().toString(), Theme::color(NamedColor::Red), false);
        return;
    default:
        paintText(painter, option, index.data().toString(), text, true);
        return;
    }
}

void RunsCellDelegate::paintText(QPainter *painter, const QStyleOptionViewItem &option, const QString &text,
    const QColor &color, bool tabular) const
{
    painter->save();
    // The font has to be set before the text is elided, because painter->fontMetrics() measures
    // with the painter's current font.
    painter->setFont(tabular ? tableTabularFont(option.font) : option.font);
    painter->setPen(color);
    const QRect r = option.rect.adjusted(6, 0, -6, 0);
    // Line breaks become spaces so that a text of several lines stays on the cell's one line and
    // is cut at the right edge.
    painter->drawText(r, Qt::AlignVCenter | Qt::AlignLeft,
        painter->fontMetrics().elidedText(QString(text).replace(u'\n', u' '), Qt::ElideRight, r.width()));
    painter->restore();
}

void RunsCellDelegate::paintStatus(
    QPainter *painter, const QStyleOptionViewItem &option, const QString &status) const
{
    // The status badge's look (Capsule), drawn straight into the cell.
    const bool selected = option.state & QStyle::State_Selected;
    // One tint serves the text, the icon and, at 13% opacity, the capsule behind them. In a
    // selected row it is the highlight's text colour, so the badge stands out from the selection.
    const QColor tint
        = selected ? option.palette.color(QPalette::HighlightedText) : Theme::color(RunStatus::color(status));
    const QString text = statusTitle(Outside(status));
    QFont font = option.font;
    font.setPointSizeF(font.pointSizeF() * 0.85);
    font.setWeight(QFont::Medium);
    const QFontMetrics metrics(font);
    const int h = metrics.height();
    const QString symbol = RunStatus::symbol(status);
    // 15 is the padding of 7 on both sides plus a spare pixel; a symbol adds a square of the
    // font's height and a gap of 5. With a text 50 wide and a height of 14 this makes 50 + 15 + 19
    // = 84. After the padding and the icon 52 pixels remain, so the text is not elided.
    const int width = metrics.horizontalAdvance(text) + 15 + (symbol.isEmpty() ? 0 : h + 5);
    // Centred vertically: in a cell 30 high with a font height of 14, the badge is 18 high with 6
    // above and 6 below. Its width is capped at the cell's less 8, and then the text is elided to
    // what is left.
    const QRectF badge(option.rect.left() + 6, option.rect.top() + (option.rect.height() - h - 4) / 2.0,
        std::min(width, option.rect.width() - 8), h + 4);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Theme::withAlpha(tint, 0.13));
    painter->drawRoundedRect(badge, badge.height() / 2, badge.height() / 2);
    QRect content = badge.toRect().adjusted(7, 2, -7, -2);
    if (!symbol.isEmpty()) {
        const QRect icon(content.left(), content.top() + (content.height() - h) / 2, h, h);
        // The pixmap is requested for the device's pixel ratio so that the icon stays sharp on
        // scaled displays.
        painter->drawPixmap(icon, Icons::pixmap(symbol, h, tint, painter->device()->devicePixelRatioF()));
        content.setLeft(icon.right() + 5);
    }
    painter->setFont(font);
    painter->setPen(tint);
    painter->drawText(
        content, Qt::AlignVCenter | Qt::AlignLeft, metrics.elidedText(text, Qt::ElideRight, content.width()));
    painter->restore();
}

void RunsCellDelegate::paintWorkflow(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    const QColor primary = selected ? option.palette.color(QPalette::HighlightedText) : Theme::primaryLabel();
    const QColor secondary = selected ? primary : Theme::secondaryLabel();
    QRect r = option.rect.adjusted(6, 0, -6, 0);
    QString marks;
    painter->save();
    const QFont caption2 = tableSmallFont(option.font, 0.8);
    const QFont caption = tableSmallFont(option.font, 0.85);
    // The space the marks need is added up first and taken from the name. In 200 pixels, with a
    // \"Dry run\" text 40 wide and an icon of 12, the marks take 44 + 16 = 60 and the name is
    // elided to 140.
    int trailing = 0;
    const bool dryRun = index.data(RunsTableModel::DryRunRole).toBool();
    const bool resumed = index.data(RunsTableModel::ResumedRole).toBool();
    const QString dryText = tr("Dry run");
    if (dryRun)
        trailing += QFontMetrics(caption2).horizontalAdvance(dryText) + 4;
    const int iconSize = QFontMetrics(caption).height();
    if (resumed)
        trailing += iconSize + 4;
    // The name is measured and drawn before caption2 is set, so both steps use the same font. The
    // lower bound of 0 covers a column narrower than its marks.
    const QString name = painter->fontMetrics().elidedText(
        index.data().toString().replace(u'\n', u' '), Qt::ElideRight, std::max(0, r.width() - trailing));
    painter->setPen(primary);
    painter->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, name);
    // The marks follow the end of the drawn name rather than the right edge of the cell, and x
    // moves on past each one.
    int x = r.left() + painter->fontMetrics().horizontalAdvance(name) + 4;
    if (dryRun) {
        painter->setFont(caption2);
        painter->setPen(secondary);
        painter->drawText(
            QRect(x, r.top(), r.right() - x, r.height()), Qt::AlignVCenter | Qt::AlignLeft, dryText);
        x += painter->fontMetrics().horizontalAdvance(dryText) + 4;
    }
    if (resumed) {
        const QRect icon(x, r.top() + (r.height() - iconSize) / 2, iconSize, iconSize);
        painter->drawPixmap(icon,
            Icons::pixmap(QStringLiteral("arrow.uturn.forward"), iconSize, secondary,
                painter->device()->devicePixelRatioF()));
    }
    painter->restore();
}

void RunsCellDelegate::paintSteps(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    QRect r = option.rect.adjusted(6, 0, -6, 0);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QVariant progress = index.data(RunsTableModel::ProgressRole);
    // The role is null unless the run is active and has steps; then no bar is drawn and the label
    // starts at the cell's left edge.
    if (progress.isValid()) {
        const QPointF p = progress.toPointF();
        const QRectF track(r.left(), r.center().y() - 2, 40, 4);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Theme::quaternaryFill());
        painter->drawRoundedRect(track, 2, 2);
        painter->setBrush(Theme::accent());
        // The fill is the share of the 40 pixel track: step 3 of 4 gives 40 * 3 / 4 = 30. The
        // model guarantees a total of at least 1 and a value no greater than the total.
        painter->drawRoundedRect(QRectF(track.topLeft(), QSizeF(track.width() * p.x() / p.y(), 4)), 2, 2);
        r.setLeft(r.left() + 46);
    }
    painter->setFont(tableTabularFont(option.font));
    painter->setPen(selected ? option.palette.color(QPalette::HighlightedText) : Theme::primaryLabel());
    painter->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, index.data().toString());
    painter->restore();
}

RunsTableView::RunsTableView(QWidget *parent)
    : QTableView(parent)
{
    setItemDelegate(new RunsCellDelegate(this));
    setSelectionBehavior(SelectRows);
    setSelectionMode(ExtendedSelection);
    setShowGrid(false);
    setWordWrap(false);
    setEditTriggers(NoEditTriggers);
    setContextMenuPolicy(Qt::CustomContextMenu);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 14);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // This only places the arrow. The view's own sorting is not switched on, so the rows stay in
    // the model's order.
    horizontalHeader()->setSortIndicator(RunsTableModel::Started, Qt::DescendingOrder);
    connect(this, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            Q_EMIT runActivated(index.data(RunsTableModel::IdRole).toString());
    });
}

void RunsTableView::setModel(QAbstractItemModel *model)
{
    // The base class has to go first: it gives the header its sections, without which no width can
    // be set, and creates the selection model connected below.
    QTableView::setModel(model);
    const auto &columns = RunsTableModel::columns();
    for (int i = 0; i < columns.size(); ++i) {
        // Error has an ideal width of 0 and is skipped; as the last section it stretches over the
        // remaining space.
        if (columns.at(i).idealWidth > 0)
            setColumnWidth(i, columns.at(i).idealWidth);
    }
    horizontalHeader()->setMinimumSectionSize(60);
    // The Status column fits the longest badge in this font.
    QFont badge = font();
    badge.setPointSizeF(badge.pointSizeF() * 0.85);
    badge.setWeight(QFont::Medium);
    const QFontMetrics badgeMetrics(badge);
    // The column is only ever widened here. With a font height of 14, a longest title of 60 needs
    // 118 and leaves the ideal 124 in place, while one of 80 widens it to 138.
    setColumnWidth(RunsTableModel::Status,
        std::max(columnWidth(RunsTableModel::Status),
            std::max(badgeMetrics.horizontalAdvance(QStringLiteral("Completed")),
                badgeMetrics.horizontalAdvance(QStringLiteral("Timed Out")))
                + badgeMetrics.height() + 44));
    // The connection is to the selection model of this call. A selection made by selectIds()
    // arrives here too and is held back by the flag.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_syncing)
            Q_EMIT idsSelected(selectedIds());
    });
    // Alternating rows only while there are rows, so an empty table reads as empty.
    const auto alternate = [this] { setAlternatingRowColors(this->model()->rowCount() > 0); };
    // A reset is the signal to watch, because setRuns() is where RunsTableModel's row count
    // changes. The direct call below covers rows the model already has.
    connect(model, &QAbstractItemModel::modelReset, this, alternate);
    alternate();
}

QSet<QString> RunsTableView::selectedIds() const
{
    QSet<QString> ids;
    // selectedRows() returns one index per fully selected row, in column 0, and the id role can be
    // read from that column.
    for (const QModelIndex &index : selectionModel()->selectedRows())
        ids.insert(index.data(RunsTableModel::IdRole).toString());
    return ids;
}

void RunsTableView::selectIds(const QSet<QString> &ids)
{
    // Leaves an equal selection untouched. An id without a row makes the sets differ, so then the
    // selection is simply applied again.
    if (ids == selectedIds())
        return;
    // select() emits selectionChanged before it returns, so the flag has to be raised around that
    // call and lowered after it.
    m_syncing = true;
    QItemSelection selection;
    const int rows = model()->rowCount();
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = model()->index(row, 0);
        // The range spans every column, because selectedRows() leaves out a row with only some of
        // its cells selected.
        if (ids.contains(index.data(RunsTableModel::IdRole).toString()))
            selection.select(index, model()->index(row, model()->columnCount() - 1));
    }
    // Replacing everything in a single call also clears the old selection when none of the ids has
    // a row.
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_syncing = false;
}

QSet<QString> RunsTableView::idsAt(const QPoint &pos) const
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return {};
    if (selectionModel()->isRowSelected(index.row(), {}))
        return selectedIds();
    return { index.data(RunsTableModel::IdRole).toString() };
}

} // namespace Pelorin

#include "moc_RunsTableView.cpp"
