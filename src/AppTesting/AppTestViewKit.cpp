/*
 * Builds the buttons, overlaid tables, status capsules and row menus of the App Testing tables,
 * and carries selections between a table's rows and a model's ids. The helpers keep no state of
 * their own: callers pass in the table with functions that map a row to its id or an id to its
 * row. Ids are what callers keep, since row numbers shift with every sort and filter.
 */
#include "AppTesting/AppTestViewKit.h"

#include "Shared/RunStatus.h"
#include "TestingKit/TestingFiles.h"
#include "Widgets/Badges.h"
#include "Widgets/Icons.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/Theme.h"

#include <QBoxLayout>
#include <QDesktopServices>
#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QTableView>
#include <QToolButton>

namespace Pelorin {

QToolButton *appTestToolButton(const QString &text, const QString &symbol, const QString &help)
{
    // Made without a parent; the layout or widget the caller adds it to takes ownership.
    auto *button = new QToolButton;
    button->setText(text);
    button->setIcon(Icons::get(symbol));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setToolTip(help);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

LoadingOverlay *appTestOverlaidTable(
    QBoxLayout *column, QWidget *table, std::function<void()> retry, QWidget *empty)
{
    auto *overlay = new LoadingOverlay(LoadingOverlay::Mode::Overlay, std::move(retry), empty);
    auto *grid = new QGridLayout;
    // Both widgets share the one cell, so the overlay always has the table's exact rectangle.
    grid->addWidget(table, 0, 0);
    grid->addWidget(overlay, 0, 0);
    column->addLayout(grid, 1);
    return overlay;
}

QRect paintStatusCapsule(
    QPainter *painter, const QRect &box, const QString &status, const QFont &font, const QColor *selectedText)
{
    QFont small = font;
    small.setPointSizeF(font.pointSizeF() * 0.85);
    small.setWeight(QFont::Medium);
    const QFontMetrics metrics(small);
    const QString title = statusTitle(Outside(status));
    const QColor tint = selectedText ? *selectedText : Theme::color(RunStatus::color(status));
    // The 14 extra pixels exceed the 8 held back when eliding, so a title is cut only when the box
    // is too narrow. A 60 pixel title gives a 74 pixel pill with 66 for text; in a 50 pixel box it
    // gets 42 and is elided.
    const int width = std::min(metrics.horizontalAdvance(title) + 14, box.width());
    const QRect pill(box.left(), box.center().y() - metrics.height() / 2 - 2, width, metrics.height() + 4);
    // The painter is shared with the cells drawn after this one, so font, pen and antialiasing
    // must be put back.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(pill, pill.height() / 2.0, pill.height() / 2.0);
    painter->fillPath(path, Theme::withAlpha(tint, selectedText ? 0.22 : 0.13));
    painter->setFont(small);
    painter->setPen(tint);
    painter->drawText(pill, Qt::AlignCenter, metrics.elidedText(title, Qt::ElideRight, pill.width() - 8));
    painter->restore();
    return pill;
}

void appTestSelectRows(
    QTableView *table, const QSet<QString> &ids, const std::function<int(const QString &)> &rowOf)
{
    QItemSelection selection;
    // Ranges run to the last column because selectedRows(), which appTestSelectedIds reads, counts
    // a row only when all its columns are selected.
    const int last = table->model()->columnCount() - 1;
    for (const QString &id : ids) {
        const int row = rowOf(id);
        if (row >= 0)
            selection.select(table->model()->index(row, 0), table->model()->index(row, last));
    }
    // Applied in one step, so the selection doesn't pass through a state per row. With no row
    // found the selection is empty and this clears the table.
    table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

QSet<QString> appTestSelectedIds(QTableView *table, const std::function<QString(int)> &idAt)
{
    QSet<QString> ids;
    for (const QModelIndex &index : table->selectionModel()->selectedRows())
        ids.insert(idAt(index.row()));
    return ids;
}

void appTestExecRowMenu(QTableView *table, const QPoint &position, const QSet<QString> &selection,
    const std::function<QString(int)> &idAt, const std::function<void(QMenu &, const QSet<QString> &)> &fill)
{
    const QModelIndex index = table->indexAt(position);
    QSet<QString> ids;
    if (index.isValid()) {
        const QString id = idAt(index.row());
        // With a and b selected, a click on b acts on both and a click on c on c alone; the
        // table's own selection is not changed here.
        ids = selection.contains(id) ? selection : QSet<QString> { id };
    }
    QMenu menu;
    // The ids are settled before the menu opens, so rows that move while it is open don't change
    // what it acts on. Below the rows, `fill` still runs, with an empty set.
    fill(menu, ids);
    if (!menu.isEmpty())
        menu.exec(table->viewport()->mapToGlobal(position));
}

QStringList appTestMenuTitles(QMenu &menu)
{
    QStringList titles;
    for (QAction *action : menu.actions())
        titles.append(action->isSeparator()
                ? QString()
                : action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (disabled)")));
    return titles;
}

void AppTestCellDelegate::paintBackground(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // Only the text is dropped; an icon or check mark the model supplies is still drawn.
    background.text.clear();
    if (QStyle *style = background.widget ? background.widget->style() : nullptr)
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, background.widget);
}

AppTestFiles appTestDesktopFiles(std::shared_ptr<QPointer<QWidget>> host)
{
    AppTestFiles files;
    // The shared pointer is captured, not the widget, so a host set later is picked up and a
    // destroyed one reads as null.
    files.save = [host](const QByteArray &data, const QString &name) {
        return TestingDownload::save(host->data(), data, name);
    };
    files.copyText = TestingDownload::copyText;
    files.openFile = [](const QUrl &file) { QDesktopServices::openUrl(file); };
    return files;
}

} // namespace Pelorin
