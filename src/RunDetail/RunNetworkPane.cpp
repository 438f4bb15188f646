/*
 * Shows a run's recorded requests in a table filled from the loader's last good reply. The
 * loader's callback only stores the rows in m_read; its changed signal then runs sync, which
 * copies them to m_rows, refills m_items if they differ, and brings the counts, the overlay and
 * the banner in line with the load's state. m_proxy sorts and filters on top of m_items, so row
 * numbers in the table aren't positions in m_rows, and the menu finds a request by the id stored
 * in each cell instead.
 */
#include "RunDetail/RunNetworkPane.h"

#include "PelorinKit/Fmt.h"
#include "RunDetail/RunDetailKit.h"
#include "RunDetail/RunDetailModel.h"
#include "Shared/CountedWords.h"
#include "Shared/OutsideText.h"
#include "Widgets/EditSheet.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/Theme.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

// Cells sort by this value rather than their text: as text, "10" would come before "9".
constexpr int networkSortRole = Qt::UserRole + 1;
constexpr int networkIdRole = Qt::UserRole + 2;

// The caller owns the cell until it is appended to the model. The id goes into each cell, so that
// a click in any column finds its request.
QStandardItem *networkCell(const QString &text, const QVariant &sortValue, qint64 id)
{
    auto *item = new QStandardItem(text);
    item->setData(sortValue, networkSortRole);
    item->setData(id, networkIdRole);
    return item;
}

} // namespace

RunNetworkPane::RunNetworkPane(
    RunDetailModel &page, std::function<void(const QString &)> copyText, QWidget *parent)
    : QWidget(parent)
    , m_copy(std::move(copyText))
    , m_loader(page.dependencies().runner, page.runId(), QStringLiteral("network"),
          RunTabLoader::reading<RunNetwork::Requests>(
              [this](const RunNetwork::Requests &read) { m_read = read.rows; }))
    , m_search(new QLineEdit)
    , m_failed(new QLabel)
    , m_count(RunDetailKit::secondary({}, true))
    , m_items(new QStandardItemModel(0, 6, this))
    , m_proxy(new QSortFilterProxyModel(this))
    , m_table(new QTableView)
    , m_tableBox(new QWidget)
{
    m_search->setPlaceholderText(tr("Filter URLs"));
    markNotAnEdit(m_search); // what is shown, not what is saved
    m_search->setClearButtonEnabled(true);
    m_search->setMaximumWidth(300);
    QFont caption = m_failed->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    m_failed->setFont(caption);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 8, 8);
    bar->addWidget(m_search, 1);
    bar->addStretch(1);
    bar->addWidget(m_failed);
    bar->addWidget(m_count);

    m_items->setHorizontalHeaderLabels(
        { tr("#"), tr("Step"), tr("Method"), tr("Status"), tr("URL"), tr("Latency") });
    m_proxy->setSourceModel(m_items);
    m_proxy->setSortRole(networkSortRole);
    // The filter compares the URL text as shown, since the filter role is left at the display
    // role.
    m_proxy->setFilterKeyColumn(Url);
    m_proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_table->setModel(m_proxy);
    m_table->setSortingEnabled(true);
    // Enabling sorting sorts at once by the header's own indicator; this then sets the order of
    // the reply.
    m_table->sortByColumn(Index, Qt::AscendingOrder);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setTextElideMode(Qt::ElideMiddle);
    m_table->setWordWrap(false);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    QHeaderView *header = m_table->horizontalHeader();
    for (const auto &[column, width] :
        { std::pair { Index, 36 }, { Step, 40 }, { Method, 60 }, { Status, 54 }, { Latency, 70 } })
        header->resizeSection(column, width);
    header->setSectionResizeMode(Url, QHeaderView::Stretch);

    auto *tableLayout = new QVBoxLayout(m_tableBox);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    tableLayout->addWidget(m_table);
    m_overlay = new LoadingOverlay(
        LoadingOverlay::Mode::Overlay, [this] { m_loader.load(); },
        RunDetailKit::unavailable(QStringLiteral("network"), ShownText::ours(tr("No Network Requests")),
            ShownText::ours(tr("Browser steps record their requests here."))),
        m_tableBox);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // A failed reload under the requests shown is said above them.
    m_banner
        = ErrorBanner::forReload(QStringLiteral("RunDetail/RunNetworkPane.cpp"), [this] { m_loader.load(); });
    column->addWidget(m_banner);
    column->addLayout(bar);
    column->addWidget(m_tableBox, 1);

    // The text is matched literally, so the "?" and "." of a URL are no pattern.
    connect(m_search, &QLineEdit::textChanged, m_proxy, &QSortFilterProxyModel::setFilterFixedString);
    connect(m_table, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const QModelIndex index = m_table->indexAt(pos);
        if (!index.isValid())
            return;
        // Read before the menu opens: exec runs an event loop of its own, and a reload that ends
        // meanwhile may replace the items behind `index`.
        const qint64 id = index.data(networkIdRole).toLongLong();
        QMenu menu(this);
        menu.addAction(tr("Copy URL"), this, [this, id] { copyUrl(id); });
        menu.exec(m_table->viewport()->mapToGlobal(pos));
    });
    // Connected before the first load so that no change is missed; the sync after it shows the
    // first state in any case.
    connect(&m_loader, &RunTabLoader::changed, this, &RunNetworkPane::sync);
    m_loader.load();
    sync();
}

// Runs on each change of the load's state, so also when a reload starts or fails. m_read is then
// still the last good reply and equals m_rows, so the table keeps its items, selection and scroll
// position.
void RunNetworkPane::sync()
{
    QList<RunNetworkRequest> rows = m_loader.hasList() ? m_read : m_rows;
    if (rows != m_rows) {
        m_rows = std::move(rows);
        // Drops the rows but keeps the header labels, which clear() would remove too.
        m_items->setRowCount(0);
        const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        for (const RunNetworkRequest &request : std::as_const(m_rows)) {
            // Ids count from 0 and are shown from 1: the request with id 0 reads "1".
            QStandardItem *index = networkCell(QString::number(request.id + 1), request.id, request.id);
            index->setForeground(Theme::secondaryLabel());
            QStandardItem *method = networkCell(request.method.row(), request.method.wire(), request.id);
            method->setFont(mono);
            QStandardItem *status
                = networkCell(RunNetwork::statusText(request.status), request.status, request.id);
            status->setForeground(Theme::color(RunNetwork::statusColor(request.status)));
            QStandardItem *url = networkCell(request.url.row(), request.url.wire(), request.id);
            url->setToolTip(request.url.toolTip());
            // The cells follow the order of enum Column. A missing step or latency sorts as -1,
            // ahead of step 0 and 0 ms.
            m_items->appendRow({ index,
                networkCell(RunVariables::stepText(request.step), request.step.value_or(-1), request.id),
                method, status, url,
                networkCell(Fmt::duration(request.latency), request.latency.value_or(-1), request.id) });
        }
    }
    const qsizetype failed = RunNetwork::failedCount(m_rows);
    m_failed->setVisible(failed > 0);
    m_failed->setText(QString::number(failed) + u" failed");
    QPalette palette = m_failed->palette();
    palette.setColor(QPalette::WindowText, Theme::color(NamedColor::Orange));
    m_failed->setPalette(palette);
    m_count->setText(counted(m_rows.size(), u"request", u"requests"));
    m_count->setVisible(m_loader.hasList()); // no count of requests it never read
    m_overlay->setState(m_loader.state(), m_rows.isEmpty());
    m_banner->showReload(m_loader.state(), !m_rows.isEmpty());
}

// Copies wire(), not the row() text of the cell. An id not in m_rows, or an empty m_copy, does
// nothing.
void RunNetworkPane::copyUrl(qint64 id)
{
    for (const RunNetworkRequest &request : std::as_const(m_rows))
        if (request.id == id && m_copy)
            return m_copy(request.url.wire());
}

// The overlay is in no layout here, so it is given the table box's size by hand.
void RunNetworkPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_overlay->setGeometry(m_tableBox->rect());
}

} // namespace Pelorin

#include "moc_RunNetworkPane.cpp"
