/*
 * Gives account tables one look and one height rule, and gives a page a body that shows a spinner,
 * a failure or the loaded view. A table's height is worked out from the row height the caller
 * passes and the header height fixed here, so styleAccountTable and fitAccountTable must be given
 * the same row height. AccountContent::sync picks the view from the load state, while
 * syncAccountBanner can report an error over a page that stays loaded.
 */
#include "Cloud/CloudAccountParts.h"

#include "Cloud/CloudAnalyticsKit.h"

#include "Widgets/ErrorBanner.h"
#include "Widgets/Icons.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/TableHeight.h"
#include "Widgets/Theme.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedLayout>
#include <QTableView>
#include <QVBoxLayout>

namespace Pelorin {

namespace {
constexpr int accountHeaderHeight = 32;
}

void styleAccountTable(QTableView *table, int rowHeight)
{
    table->verticalHeader()->hide();
    // Fixed rows keep fitAccountTable's sum true: neither the user nor the contents can change a
    // row's height.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(rowHeight);
    table->horizontalHeader()->setFixedHeight(accountHeaderHeight);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->horizontalHeader()->setHighlightSections(false);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setFocusPolicy(Qt::NoFocus);
    table->setShowGrid(false);
    table->setWordWrap(false);
    table->setFrameShape(QFrame::NoFrame);
    // Narrower than its columns (beside the agent, at the window's minimum), the table scrolls
    // sideways rather than cutting its last columns off.
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void fitAccountTable(QTableView *table, qsizetype rows, int rowHeight, int cap)
{
    // With a cap of 10, ten rows show whole; an eleventh makes rows > cap true, and the table
    // scrolls itself.
    setTableHeight(table,
        cappedTableHeight(int(rows), cap, rowHeight, accountHeaderHeight, table->frameWidth()), rows > cap);
}

void attachAccountMenu(QTableView *table, std::function<QMenu *(const QPoint &)> menuAt)
{
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(table, &QWidget::customContextMenuRequested, table,
        [table, menuAt = std::move(menuAt)](const QPoint &point) {
            // `menuAt` must return a menu, as the result is used unchecked. An empty one is
            // deleted here because it is never shown.
            QMenu *menu = menuAt(point);
            if (menu->isEmpty())
                menu->deleteLater();
            else
                menu->popup(table->viewport()->mapToGlobal(point));
        });
}

QLabel *accountSecondaryText(const ShownText &text, double scale)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    label->setFont(font);
    return label;
}

AccountContent::AccountContent(
    const ShownText &failureTitle, std::function<void()> retry, QWidget *loaded, QWidget *parent)
    : QWidget(parent)
    , m_stack(new QStackedLayout(this))
    , m_loading(new QWidget)
    , m_failed(new CloudUnavailable(failureTitle, QStringLiteral("exclamationmark.triangle")))
    , m_loaded(loaded)
{
    auto *spinner = new QVBoxLayout(m_loading);
    spinner->addWidget(new BusyIndicator(32), 0, Qt::AlignCenter);
    m_failed->setAction(tr("Try Again"), std::move(retry));
    // The first widget added is the current one, so the spinner shows before any sync. Adding also
    // makes the three children of this widget, `loaded` included.
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_failed);
    m_stack->addWidget(m_loaded);
}

void AccountContent::sync(bool loaded, const std::optional<ShownText> &error)
{
    // Loaded is tested first, so an error beside loaded data changes nothing here.
    if (loaded) {
        m_stack->setCurrentWidget(m_loaded);
    } else if (error) {
        m_failed->setMessage(*error);
        m_stack->setCurrentWidget(m_failed);
    } else {
        m_stack->setCurrentWidget(m_loading);
    }
}

void syncAccountBanner(ErrorBanner *banner, const std::optional<ShownText> &error)
{
    if (error)
        banner->setMessage(*error);
    banner->setVisible(error.has_value());
}

} // namespace Pelorin

#include "moc_CloudAccountParts.cpp"
