/*
 * Presents the page's events as a table and filters it by level and text. The table does not copy
 * the events: it reads them from the page model and keeps its own row count and one prepared
 * detail text per row. Appended events stay outside that count until a paced flush() announces
 * them together, while resets and removals take effect at once. The filter applies the same
 * passes() test as visible(), so both select the same events.
 */
#include "RunDetail/RunEventsModel.h"
#include "Shared/Outside.h"

#include "RunDetail/RunDetailModel.h"

#include <QColor>
#include <QLocale>

namespace Pelorin {

namespace RunEvents {

// The level must match exactly, while the search ignores case and may hit the type or the message.
// With level "warn" and search "time", a "warn" event of type "Timeout" passes; an "error" event
// is refused before its text is looked at.
bool passes(const WorkflowEventRow &event, const QString &level, const QString &search)
{
    if (level != u"all" && event.level != level)
        return false;
    if (search.isEmpty())
        return true;
    return event.type.wire().contains(search, Qt::CaseInsensitive)
        || (event.message && event.message->wire().contains(search, Qt::CaseInsensitive));
}

QList<WorkflowEventRow> visible(
    const QList<WorkflowEventRow> &events, const QString &level, const QString &search)
{
    QList<WorkflowEventRow> out;
    for (const WorkflowEventRow &event : events)
        if (passes(event, level, search))
            out.append(event);
    return out;
}

const QList<std::pair<QString, QString>> &levels()
{
    // Each pair is the label and then the value passes() compares. "all" is matched against no
    // event: it switches the level test off.
    static const QList<std::pair<QString, QString>> list {
        { QStringLiteral("All levels"), QStringLiteral("all") },
        { QStringLiteral("Info"), QStringLiteral("info") },
        { QStringLiteral("Warnings"), QStringLiteral("warn") },
        { QStringLiteral("Errors"), QStringLiteral("error") },
        { QStringLiteral("Debug"), QStringLiteral("debug") },
    };
    return list;
}

QString countText(qsizetype visible, qsizetype total)
{
    return QString::number(visible) + u" of " + QString::number(total);
}

} // namespace RunEvents

RunEventsTableModel::RunEventsTableModel(RunDetailModel &page, QObject *parent)
    : QAbstractTableModel(parent)
    , m_page(page)
    , m_rows(int(page.events().size()))
{
    takeDetails();
    connect(&page, &RunDetailModel::eventsReset, this, [this] {
        beginResetModel();
        m_rows = int(m_page.events().size());
        m_details.clear();
        takeDetails();
        endResetModel();
    });
    connect(&page, &RunDetailModel::eventsAppended, this, &RunEventsTableModel::scheduleFlush);
    // Past the page's cap a slice of old live rows goes at once: rare enough for a reset.
    connect(&page, &RunDetailModel::eventsAboutToBeRemoved, this, [this] { beginResetModel(); });
    // This closes the reset opened just before the removal, so the two signals must come as a
    // pair. The count is taken afresh and so includes appended events not yet flushed.
    connect(&page, &RunDetailModel::eventsRemoved, this, [this] {
        m_rows = int(m_page.events().size());
        m_details.clear();
        takeDetails();
        endResetModel();
    });
}

void RunEventsTableModel::takeDetails()
{
    const auto &events = m_page.events();
    m_details.reserve(m_rows);
    // Starts after the texts already held, so an append prepares just the new rows: with 100 held
    // and m_rows at 103, it reads rows 100 to 102. Callers set m_rows first, and clear the list
    // when old rows may have changed.
    for (qsizetype row = m_details.size(); row < m_rows && row < events.size(); ++row) {
        const std::optional<Outside> &message = events.at(row).message;
        // An event without a message still gets an entry, or the later texts would slip to the
        // wrong rows.
        m_details.append(message ? message->row() : QString());
    }
}

void RunEventsTableModel::scheduleFlush()
{
    m_flushPacer.request();
}

void RunEventsTableModel::flush()
{
    const int total = int(m_page.events().size());
    // An equal count is normal: a reset may have taken in the appended events before the paced
    // flush ran. A smaller one cannot be told as an insert, so the table is reset.
    if (total <= m_rows) {
        if (total < m_rows) {
            beginResetModel();
            m_rows = total;
            m_details.clear();
            takeDetails();
            endResetModel();
        }
        return;
    }
    // The last row is inclusive: growing from 100 to 130 announces rows 100 to 129. The page's
    // list is already longer by now, but rowCount() gives the old m_rows until the next line, as
    // Qt requires.
    beginInsertRows({}, m_rows, total - 1);
    m_rows = total;
    takeDetails();
    endInsertRows();
}

int RunEventsTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int RunEventsTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

const WorkflowEventRow *RunEventsTableModel::event(int row) const
{
    // Both bounds matter: m_rows hides events not yet announced, and the list's size guards
    // against a page that has shrunk first. The pointer leads into the page's list and must not be
    // kept across a change to it.
    return row >= 0 && row < m_rows && row < m_page.events().size() ? &m_page.events().at(row) : nullptr;
}

int RunEventsTableModel::rowOf(const QString &id) const
{
    for (int row = 0; row < m_rows && row < m_page.events().size(); ++row)
        if (m_page.events().at(row).id == id)
            return row;
    // An event still waiting for a flush is not found either.
    return -1;
}

QVariant RunEventsTableModel::data(const QModelIndex &index, int role) const
{
    const WorkflowEventRow *event = this->event(index.row());
    if (!event)
        return {};
    if (role == IdRole)
        return event->id.wire();
    if (role == LevelRole)
        return event->level.wire();
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case Time:
            return event->at ? QLocale().toString(event->at->toLocalTime().time(), QLocale::ShortFormat)
                             : QString();
        case Level:
            return Outside(event->level).row();
        case Step:
            // Step indexes count from zero and are shown from one, so index 0 reads "1".
            return event->stepIndex ? QString::number(*event->stepIndex + 1) : QString();
        case Event:
            return Outside(event->type).row();
        case Detail:
            return m_details.value(index.row());
        default:
            return {};
        }
    }
    return {};
}

QVariant RunEventsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList titles { QStringLiteral("Time"), QStringLiteral("Level"), QStringLiteral("Step"),
        QStringLiteral("Event"), QStringLiteral("Detail") };
    // The titles follow the order of the columns; a section outside the list gives an empty
    // string.
    return titles.value(section);
}

RunEventsFilter::RunEventsFilter(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
}

void RunEventsFilter::setLevel(const QString &level)
{
    // An unchanged value returns early, which spares testing every row again.
    if (level == m_level)
        return;
    m_level = level;
    invalidateFilter();
}

void RunEventsFilter::setSearch(const QString &search)
{
    if (search == m_search)
        return;
    m_search = search;
    invalidateFilter();
}

bool RunEventsFilter::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    // The cast is unchecked, so the source must be a RunEventsTableModel. With no source, or a row
    // it does not know, the row is refused.
    const auto *source = static_cast<const RunEventsTableModel *>(sourceModel());
    const WorkflowEventRow *event = source ? source->event(sourceRow) : nullptr;
    return event && RunEvents::passes(*event, m_level, m_search);
}

} // namespace Pelorin

#include "moc_RunEventsModel.cpp"
