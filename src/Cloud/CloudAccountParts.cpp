#include "Cloud/CloudAccountParts.h"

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
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void fixAccountColumn(QTableView *table, int column, int width)
{
    table->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Fixed);
    table->setColumnWidth(column, width);
}

void fitAccountTable(QTableView *table, qsizetype rows, int rowHeight, int cap)
{
    table->setVerticalScrollBarPolicy(rows > cap ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    table->setFixedHeight(
        cappedTableHeight(int(rows), cap, rowHeight, accountHeaderHeight, table->frameWidth()));
}

void attachAccountMenu(QTableView *table, std::function<QMenu *(const QPoint &)> menuAt)
{
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(table, &QWidget::customContextMenuRequested, table,
        [table, menuAt = std::move(menuAt)](const QPoint &point) {
            QMenu *menu = menuAt(point);
            if (menu->isEmpty())
                menu->deleteLater();
            else
                menu->popup(table->viewport()->mapToGlobal(point));
        });
}

QLabel *accountSecondaryText(const QString &text, double scale)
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

AccountUnavailableView::AccountUnavailableView(
    const QString &title, std::function<void()> retry, QWidget *parent)
    : QWidget(parent)
    , m_message(new QLabel)
    , m_tryAgain(new QPushButton(tr("Try Again")))
{
    auto *icon = new QLabel;
    icon->setPixmap(Icons::pixmap(
        QStringLiteral("exclamationmark.triangle"), 40, Theme::secondaryLabel(), devicePixelRatioF()));
    auto *heading = new QLabel(title);
    QFont font = heading->font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    for (QLabel *label : { heading, m_message }) {
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setMaximumWidth(460);
    }
    m_message->setForegroundRole(QPalette::PlaceholderText);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addWidget(heading, 0, Qt::AlignHCenter);
    layout->addWidget(m_message, 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    layout->addWidget(m_tryAgain, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    connect(m_tryAgain, &QPushButton::clicked, this, [retry = std::move(retry)] { retry(); });
}

void AccountUnavailableView::setMessage(const QString &message)
{
    m_message->setText(message);
}

QString AccountUnavailableView::message() const
{
    return m_message->text();
}

AccountContent::AccountContent(
    const QString &failureTitle, std::function<void()> retry, QWidget *loaded, QWidget *parent)
    : QWidget(parent)
    , m_stack(new QStackedLayout(this))
    , m_loading(new QWidget)
    , m_failed(new AccountUnavailableView(failureTitle, std::move(retry)))
    , m_loaded(loaded)
{
    auto *spinner = new QVBoxLayout(m_loading);
    spinner->addWidget(new BusyIndicator(32), 0, Qt::AlignCenter);
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_failed);
    m_stack->addWidget(m_loaded);
}

void AccountContent::sync(bool loaded, const std::optional<QString> &error)
{
    if (loaded) {
        m_stack->setCurrentWidget(m_loaded);
    } else if (error) {
        m_failed->setMessage(*error);
        m_stack->setCurrentWidget(m_failed);
    } else {
        m_stack->setCurrentWidget(m_loading);
    }
}

void syncAccountBanner(ErrorBanner *banner, const std::optional<QString> &error)
{
    if (error)
        banner->setMessage(*error);
    banner->setVisible(error.has_value());
}

} // namespace Pelorin

#include "moc_CloudAccountParts.cpp"
