#include "LoadTesting/LoadTestingViewKit.h"

#include "Shared/RunStatus.h"
#include "TestingKit/TestingCells.h"
#include "Widgets/Badges.h"
#include "Widgets/Icons.h"
#include "Widgets/PageHeader.h"
#include "Widgets/Pointer.h"
#include "Widgets/Theme.h"

#include <QDateTime>
#include <QDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

namespace Pelorin {

namespace {

// The mini spinner of a running row: a three-quarter arc in the secondary colour, turned by the
// time it is painted at, so a view that repaints the row now and then makes it turn.
void loadPaintSpinner(QPainter *painter, const QRect &box)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(Theme::secondaryLabel(), 1.6, Qt::SolidLine, Qt::RoundCap));
    painter->setBrush(Qt::NoBrush);
    const int turn = int((QDateTime::currentMSecsSinceEpoch() / 2) % 360);
    painter->drawArc(QRectF(box).adjusted(1.5, 1.5, -1.5, -1.5), (90 - turn) * 16, -270 * 16);
    painter->restore();
}

} // namespace

void LoadTestingDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QString text = opt.text;
    opt.text.clear();
    QStyle *style = opt.widget ? opt.widget->style() : nullptr;
    if (style)
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    const bool selected = opt.state & QStyle::State_Selected;
    const QRect area = opt.rect.adjusted(6, 0, -6, 0);
    QFont font = opt.font;
    if (index.data(LoadTestingRoles::Monospaced).toBool())
        font = Theme::callout(font, true);
    QColor color
        = selected ? opt.palette.color(QPalette::HighlightedText) : opt.palette.color(QPalette::Text);
    if (!selected && index.data(LoadTestingRoles::Secondary).toBool())
        color = Theme::secondaryLabel();
    if (!selected && index.data(LoadTestingRoles::Failing).toBool())
        color = Theme::color(NamedColor::Red);

    painter->save();
    const QVariant status = index.data(LoadTestingRoles::Status);
    const QVariant tint = index.data(LoadTestingRoles::Tint);
    if (status.isValid() || tint.isValid()) {
        QFont small = opt.font;
        small.setPointSizeF(small.pointSizeF() * 0.85);
        small.setWeight(QFont::Medium);
        const int height = QFontMetrics(small).height() + 4;
        const QPoint topLeft(area.left(), area.center().y() - height / 2);
        if (status.isValid()) {
            const QString word = status.toString();
            paintCapsule(painter, topLeft, height, statusTitle(word), RunStatus::symbol(word),
                Theme::color(RunStatus::color(word)), small, 0.13);
        } else {
            paintCapsule(painter, topLeft, height, text, QString(), Theme::color(NamedColor(tint.toInt())),
                small, 0.12);
        }
        painter->restore();
        return;
    }

    const QString detail = index.data(LoadTestingRoles::Detail).toString();
    const QString mark = index.data(LoadTestingRoles::Mark).toString();
    const bool spinner = index.data(LoadTestingRoles::Spinner).toBool();
    const QFontMetrics metrics(font);
    QRect line = area;
    if (!detail.isEmpty())
        line.setHeight(area.height() / 2 + metrics.height() / 4);
    const Qt::Alignment align
        = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
    const bool nameColumn = index.data(LoadTestingRoles::Mark).isValid();
    QFont first = font;
    if (nameColumn)
        first.setWeight(QFont::Medium);
    painter->setFont(first);
    painter->setPen(color);
    const Qt::TextElideMode elide
        = index.data(LoadTestingRoles::ElideHead).toBool() ? Qt::ElideLeft : Qt::ElideRight;
    int reserved = spinner ? metrics.height() + 6 : 0;
    QFont markFont = opt.font;
    markFont.setPointSizeF(markFont.pointSizeF() * 0.8);
    if (!mark.isEmpty())
        reserved += QFontMetrics(markFont).horizontalAdvance(mark) + 6;
    const QString shown = QFontMetrics(first).elidedText(text, elide, std::max(0, line.width() - reserved));
    const Qt::Alignment vertical = detail.isEmpty() ? Qt::AlignVCenter : Qt::AlignBottom;
    painter->drawText(line, (align ? align : Qt::AlignLeft) | vertical, shown);
    int x = line.left() + QFontMetrics(first).horizontalAdvance(shown) + 6;
    if (!mark.isEmpty()) {
        painter->setFont(markFont);
        painter->setPen(selected ? color : Theme::secondaryLabel());
        painter->drawText(
            QRect(x, line.top(), line.right() - x, line.height()), Qt::AlignLeft | vertical, mark);
        x += QFontMetrics(markFont).horizontalAdvance(mark) + 6;
    }
    if (spinner) {
        const int size = metrics.height() - 2;
        const int y = detail.isEmpty() ? line.center().y() - size / 2 : line.bottom() - size;
        loadPaintSpinner(painter, QRect(x, y, size, size));
    }
    if (!detail.isEmpty()) {
        QFont caption = opt.font;
        caption.setPointSizeF(caption.pointSizeF() * 0.85);
        painter->setFont(caption);
        painter->setPen(selected ? color : Theme::secondaryLabel());
        const QRect below(area.left(), line.bottom() + 2, area.width(), area.bottom() - line.bottom() - 2);
        painter->drawText(below, Qt::AlignLeft | Qt::AlignTop,
            QFontMetrics(caption).elidedText(detail, Qt::ElideRight, area.width()));
    }
    painter->restore();
}

QSize LoadTestingDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const int line = option.fontMetrics.height();
    size.setHeight(std::max(size.height(), line * 2 + 10));
    return size;
}

namespace LoadTestingViews {

QTableView *table(QAbstractTableModel *model, const QList<LoadTestingColumn> &columns, int sortColumn,
    Qt::SortOrder order, QWidget *parent)
{
    auto *view = new QTableView(parent);
    view->setModel(model);
    view->setItemDelegate(new LoadTestingDelegate(view));
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setShowGrid(false);
    view->setWordWrap(false);
    view->setFrameShape(QFrame::NoFrame);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() * 2 + 10);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    QHeaderView *header = view->horizontalHeader();
    header->setHighlightSections(false);
    header->setSectionsClickable(true);
    // The last column takes the room left; short of room the others give way toward their minimums.
    QList<std::pair<int, int>> widths;
    for (const LoadTestingColumn &column : columns)
        widths.append({ column.minWidth, column.idealWidth });
    testingColumns(view, widths, int(columns.size()) - 1);
    for (int i = 0; i + 1 < columns.size(); ++i)
        if (columns[i].minWidth == columns[i].idealWidth)
            header->setSectionResizeMode(i, QHeaderView::Fixed);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(sortColumn, order);
    QObject::connect(header, &QHeaderView::sortIndicatorChanged, view,
        [view, model, columns, header](int section, Qt::SortOrder newOrder) {
            if (section < 0 || section >= columns.size() || !columns[section].sortable) {
                // Not sortable: the indicator goes back to the column the model sorts by.
                const QSignalBlocker block(header);
                header->setSortIndicator(
                    view->property("sortColumn").toInt(), Qt::SortOrder(view->property("sortOrder").toInt()));
                return;
            }
            view->setProperty("sortColumn", section);
            view->setProperty("sortOrder", int(newOrder));
            model->sort(section, newOrder);
        });
    view->setProperty("sortColumn", sortColumn);
    view->setProperty("sortOrder", int(order));
    const auto alternate = [view, model] { view->setAlternatingRowColors(model->rowCount() > 0); };
    QObject::connect(model, &QAbstractItemModel::modelReset, view, alternate);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, view, alternate);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, view, alternate);
    alternate();
    return view;
}

QSet<QString> selectedIds(const QTableView *table)
{
    QSet<QString> ids;
    if (!table->selectionModel())
        return ids;
    for (const QModelIndex &index : table->selectionModel()->selectedRows())
        ids.insert(index.data(LoadTestingRoles::Id).toString());
    return ids;
}

QSet<QString> menuIds(const QTableView *table, const QPoint &pos)
{
    const QModelIndex under = table->indexAt(pos);
    if (!under.isValid())
        return {};
    if (table->selectionModel() && table->selectionModel()->isRowSelected(under.row(), under.parent()))
        return selectedIds(table);
    return { under.siblingAtColumn(0).data(LoadTestingRoles::Id).toString() };
}

QLabel *errorLine()
{
    auto *line = new QLabel;
    line->setObjectName(QStringLiteral("sheetError"));
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    line->setFont(Theme::callout(line->font()));
    QPalette red = line->palette();
    red.setColor(QPalette::WindowText, Theme::color(NamedColor::Red));
    line->setPalette(red);
    line->hide();
    return line;
}

void showError(QLabel *line, const std::optional<QString> &error)
{
    line->setText(error.value_or(QString()));
    line->setVisible(error.has_value());
}

QHBoxLayout *sheetButtons(QDialog *sheet, QPushButton *&confirm, const QString &confirmTitle)
{
    auto *cancel = new QPushButton(QObject::tr("Cancel"));
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAutoDefault(false);
    QObject::connect(cancel, &QPushButton::clicked, sheet, &QDialog::reject);
    confirm = new QPushButton(confirmTitle);
    confirm->setObjectName(QStringLiteral("confirm"));
    confirm->setDefault(true);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(cancel);
    row->addWidget(confirm);
    return row;
}

QToolButton *toolButton(const QString &title, const QString &symbol)
{
    auto *button = new QToolButton;
    button->setText(title);
    button->setIcon(Icons::get(symbol));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    setPointer(button);
    return button;
}

QLabel *sheetTitle(const QString &text)
{
    auto *title = new QLabel(text);
    title->setObjectName(QStringLiteral("sheetTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(pageTitleFont(title->font()));
    return title;
}

} // namespace LoadTestingViews

} // namespace Pelorin

#include "moc_LoadTestingViewKit.cpp"
