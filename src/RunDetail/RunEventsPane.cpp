/*
 * Lays the events table over a payload view and keeps both in step with one remembered event id.
 * Rows go from the page model through m_source and m_filter to the table, so row numbers are
 * mapped between the two before use. The picker and the search field change the filter, a click or
 * select() changes m_selection, and all of them end in syncPayload, which looks the id up again.
 * m_selecting is raised while code moves the selection, so that the selection handler doesn't take
 * it for the user's choice.
 */
#include "RunDetail/RunEventsPane.h"

#include "RunDetail/RunDetailKit.h"
#include "RunDetail/RunDetailModel.h"
#include "Shared/RunStatus.h"
#include "Widgets/EditSheet.h"
#include "Widgets/Theme.h"
#include "Workflows/WFJSONBlock.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

// Level in red or orange, monospaced type, secondary time and detail.
class EventsCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Time, Detail and a level other than "error" or "warn" keep the secondary colour set before
    // the switch; Event and Step go back to the palette's own text colour.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base fills the option's font and palette from the index, so it has to run before the
        // changes below or it would overwrite them.
        QStyledItemDelegate::initStyleOption(option, index);
        const QString level = index.data(RunEventsTableModel::LevelRole).toString();
        QColor color = Theme::secondaryLabel();
        switch (index.column()) {
        case RunEventsTableModel::Level:
            if (level == u"error")
                color = Theme::color(NamedColor::Red);
            else if (level == u"warn")
                color = Theme::color(NamedColor::Orange);
            break;
        case RunEventsTableModel::Event:
        case RunEventsTableModel::Step:
            color = option->palette.color(QPalette::Text);
            option->font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            break;
        default:
            break;
        }
        option->palette.setColor(QPalette::Text, color);
        option->textElideMode = Qt::ElideRight;
    }
};

} // namespace

RunEventsPane::RunEventsPane(RunDetailModel &page, QWidget *parent)
    : QWidget(parent)
    , m_page(page)
    , m_source(page)
    , m_level(new QComboBox)
    , m_search(new QLineEdit)
    , m_count(RunDetailKit::secondary({}, true))
    , m_cut(RunDetailKit::secondary({}, true))
    , m_table(new QTableView)
    , m_placeholder(nullptr)
    , m_payloadBox(new QWidget)
    , m_payload(new WFJSONBlock(JSONValue(), 100000))
{
    m_filter.setSourceModel(&m_source);
    // Filled before the picker's signal is connected further down: the first item added moves the
    // current index from -1 to 0, which would otherwise run the handler while the pane is half
    // built.
    for (const auto &[text, value] : RunEvents::levels())
        m_level->addItem(text, value);
    m_level->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_level->setAccessibleName(tr("Level"));
    m_search->setPlaceholderText(tr("Filter events"));
    markNotAnEdit(m_search); // what is shown, not what is saved
    m_search->setClearButtonEnabled(true);
    m_search->setMaximumWidth(260);

    auto *top = new QWidget;
    top->setMinimumHeight(200);
    auto *topColumn = new QVBoxLayout(top);
    topColumn->setContentsMargins(0, 0, 0, 0);
    topColumn->setSpacing(0);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 8, 8);
    bar->addWidget(m_level);
    bar->addWidget(m_search, 1);
    bar->addStretch(1);
    bar->addWidget(m_count);
    topColumn->addLayout(bar);
    m_cut->setObjectName(QStringLiteral("eventsCut"));
    m_cut->setContentsMargins(8, 0, 8, 8);
    topColumn->addWidget(m_cut);

    m_table->setModel(&m_filter);
    m_table->setItemDelegate(new EventsCellDelegate(m_table));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSortingEnabled(false);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(22);
    m_table->setWordWrap(false);
    m_table->setFrameShape(QFrame::NoFrame);
    QHeaderView *header = m_table->horizontalHeader();
    header->resizeSection(RunEventsTableModel::Time, 80);
    header->resizeSection(RunEventsTableModel::Level, 50);
    header->resizeSection(RunEventsTableModel::Step, 40);
    header->resizeSection(RunEventsTableModel::Event, 180);
    header->setMinimumSectionSize(40);
    header->setStretchLastSection(true);
    topColumn->addWidget(m_table, 1);

    const bool active = page.run() && RunStatus::isActive(page.run()->status.wire());
    m_placeholder = RunDetailKit::unavailable(QStringLiteral("list.bullet.rectangle"),
        ShownText::ours(active ? tr("Waiting for Events…") : tr("No Events")), {}, 120, m_table->viewport());
    // It lies on the viewport, so clicks and wheel turns have to pass through to the table.
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *payloadColumn = new QVBoxLayout(m_payloadBox);
    payloadColumn->setContentsMargins(8, 8, 8, 8);
    payloadColumn->addWidget(m_payload);
    m_payloadBox->setMinimumHeight(120);

    auto *split = new QSplitter(Qt::Vertical);
    split->addWidget(top);
    split->addWidget(m_payloadBox);
    split->setChildrenCollapsible(false);
    // Height gained is shared three to one: of 400 more pixels about 300 go to the table and 100
    // to the payload.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);

    connect(m_level, &QComboBox::currentIndexChanged, this, [this] {
        // The selection model follows the filter's rows; that is no choice of the user's.
        m_selecting = true;
        m_filter.setLevel(m_level->currentData().toString());
        m_selecting = false;
        syncPayload();
    });
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_selecting = true;
        m_filter.setSearch(text);
        m_selecting = false;
        syncPayload();
    });
    // The selection model came with the setModel call above; another setModel on the table would
    // bring a new one that this connection doesn't follow.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (m_selecting)
            return;
        const QModelIndexList rows = m_table->selectionModel()->selectedRows();
        if (rows.isEmpty()) {
            // A row the filter hid keeps its id; only a new choice replaces it.
            syncPayload();
            return;
        }
        m_selection = rows.first().data(RunEventsTableModel::IdRole).toString();
        syncPayload();
    });
    const auto syncTable = [this] {
        syncCount();
        syncPlaceholder();
    };
    connect(&m_filter, &QAbstractItemModel::rowsInserted, this, syncTable);
    connect(&m_filter, &QAbstractItemModel::rowsRemoved, this, syncTable);
    connect(&m_filter, &QAbstractItemModel::modelReset, this, syncTable);
    connect(&m_filter, &QAbstractItemModel::layoutChanged, this, syncTable);
    // A reset clears the table's selection without selectionChanged, so the remembered id has to
    // be looked up again here.
    connect(&m_filter, &QAbstractItemModel::modelReset, this, &RunEventsPane::syncPayload);
    connect(&page, &RunDetailModel::messageChanged, this, &RunEventsPane::syncPlaceholder);
    syncCount();
    syncPlaceholder();
    syncPayload();
}

// An id with no visible row is kept all the same: the payload stays closed until a later sync
// finds the row.
void RunEventsPane::select(const QString &id)
{
    m_selection = id;
    syncPayload();
}

void RunEventsPane::syncCount()
{
    m_count->setText(RunEvents::countText(m_filter.rowCount(), m_source.rowCount()));
    m_cut->setText(m_page.eventsCutText());
    m_cut->setVisible(!m_cut->text().isEmpty());
}

void RunEventsPane::syncPlaceholder()
{
    // Events that couldn't be read are no "No Events": the notice line above says what failed.
    const bool empty = m_source.rowCount() == 0;
    m_placeholder->setVisible(empty && !m_page.eventsUnread());
    if (empty)
        m_placeholder->setGeometry(m_table->viewport()->rect());
}

// Goes from id to source row to filtered row; if either step fails, nothing is selected and the
// box closes, but m_selection stays. For example, an event in source row 7 that the filter shows
// third gives proxyRow 2 for the table, while the event itself is still read by row 7.
void RunEventsPane::syncPayload()
{
    const WorkflowEventRow *shown = nullptr;
    int proxyRow = -1;
    if (m_selection) {
        const int row = m_source.rowOf(*m_selection);
        const QModelIndex proxy = row >= 0 ? m_filter.mapFromSource(m_source.index(row, 0)) : QModelIndex();
        if (proxy.isValid()) {
            shown = m_source.event(row);
            proxyRow = proxy.row();
        }
    }
    // The earlier value is put back afterwards, so a caller that had raised the flag finds it
    // still raised. Without the flag, the select and clear calls below would run the selection
    // handler, which calls this method again.
    const bool selecting = std::exchange(m_selecting, true);
    if (proxyRow >= 0)
        m_table->selectionModel()->select(
            m_filter.index(proxyRow, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        m_table->selectionModel()->clearSelection();
    m_selecting = selecting;
    // With no event to show, the block keeps its old value behind the hidden box.
    m_payloadBox->setVisible(shown != nullptr);
    if (shown)
        m_payload->setValue(shown->payload.value());
}

} // namespace Pelorin

#include "moc_RunEventsPane.cpp"
