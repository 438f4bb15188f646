/*
 * Holds the loaded events as a flat list model and narrows them with a proxy filter. The model
 * keeps two things in step with its events: a search text for each row and a map from frame index
 * to rows. The filter reads events and search texts directly by row number, so both must be
 * complete before the model announces a change. The setters return early when nothing changes,
 * which spares the view needless repaints and resets.
 */
#include "Recordings/RecordingEventsModel.h"
#include "Shared/TitleCase.h"

#include <QLocale>

namespace Pelorin {

// Chooses between appending and a full reset. If the shown ids are the start of a longer new list,
// only the tail is inserted and the scroll position survives: ids 1, 2 followed by 1, 2, 3 insert
// just row 2. An empty model counts as such a start.
void RecordingEventsModel::setEvents(const QList<RecordingEvent> &events)
{
    const qsizetype shown = m_events.size();
    bool extends = events.size() > shown;
    for (qsizetype i = 0; extends && i < shown; ++i)
        extends = events[i].id == m_events[i].id;
    if (extends) {
        // Both row numbers are inclusive. The search text and the frame map are filled before
        // endInsertRows(), since the filter tests the new rows as soon as that is called.
        beginInsertRows({}, int(shown), int(events.size() - 1));
        for (qsizetype i = shown; i < events.size(); ++i) {
            m_events.append(events[i]);
            m_search.append(searchText(events[i]));
            if (events[i].frameIndex)
                m_rowsOfFrame[*events[i].frameIndex].append(int(i));
        }
        endInsertRows();
        return;
    }
    if (events == m_events)
        return;
    // Row numbers may all have moved, so the frame map and the search texts are built anew before
    // the reset ends.
    beginResetModel();
    m_events = events;
    m_rowsOfFrame.clear();
    for (qsizetype i = 0; i < m_events.size(); ++i)
        if (m_events[i].frameIndex)
            m_rowsOfFrame[*m_events[i].frameIndex].append(int(i));
    rebuildSearch();
    endResetModel();
}

void RecordingEventsModel::setRedactKeys(bool redact)
{
    if (m_redact == redact)
        return;
    m_redact = redact;
    // Rebuilt before the signal, so that whoever reacts to it reads the new text. With no events
    // there is no last row to name, hence the test below.
    rebuildSearch();
    if (!m_events.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_events.size() - 1)), { DetailRole, SearchTextRole });
}

void RecordingEventsModel::setCurrentFrameIndex(std::optional<qint64> frame)
{
    if (m_current == frame)
        return;
    const std::optional<qint64> before = m_current;
    // Set before the signals, because data() compares against it when the view repaints. Going
    // from frame 4 to frame 5 repaints only the rows of those two frames.
    m_current = frame;
    for (const std::optional<qint64> &changed : { before, frame }) {
        if (!changed)
            continue;
        // A frame without events gives an empty list here, and value() adds no entry to the map.
        for (int row : m_rowsOfFrame.value(*changed))
            Q_EMIT dataChanged(index(row), index(row), { CurrentRole });
    }
}

void RecordingEventsModel::rebuildSearch()
{
    m_search.clear();
    m_search.reserve(m_events.size());
    for (const RecordingEvent &event : std::as_const(m_events))
        m_search.append(searchText(event));
}

QString RecordingEventsModel::searchText(const RecordingEvent &event) const
{
    // Searched, not shown: without the isolates the detail puts around the runner's names, and a
    // type of the runner's own whole, so its end is found too.
    QString detail = event.detail(m_redact);
    // U+2066 to U+2069 are the invisible bidi isolates. Left in, they would break a match that
    // runs from the surrounding words into a name.
    detail.removeIf([](QChar c) { return c >= u'\u2066' && c <= u'\u2069'; });
    const Outside &type = event.type;
    // These are the types that title() has a fixed label for, and the two lists must agree. Any
    // other type is spelled out from its wire text, so "drag_start" is searched as "Drag Start"
    // and then its detail.
    const bool named = type == u"mouse_click" || type == u"keyboard" || type == u"mouse_move"
        || type == u"window_change" || type == u"screen_change";
    return (named ? title(type) : titleCased(QStringView(type.wire()), u'_')) + u' ' + detail;
}

int RecordingEventsModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children; a list model must answer 0 for a valid parent.
    return parent.isValid() ? 0 : int(m_events.size());
}

QVariant RecordingEventsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_events.size())
        return {};
    const RecordingEvent &e = m_events[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return title(e.type);
    case DetailRole:
        return e.detail(m_redact);
    case SymbolRole:
        return e.symbol();
    case FrameIndexRole:
        // An event without a frame gives an invalid variant, which the delegate takes as "draw no
        // number"; frame 0 stays valid.
        return e.frameIndex ? QVariant(*e.frameIndex) : QVariant();
    case TimeRole:
        return e.timestamp ? timeText(*e.timestamp) : QString();
    case CurrentRole:
        // Both values must be present, so events without a frame are not marked while no frame is
        // on stage.
        return e.frameIndex && m_current && *e.frameIndex == *m_current;
    case TypeRole:
        return e.type.wire();
    case SearchTextRole:
        return m_search.value(index.row());
    default:
        return {};
    }
}

QString RecordingEventsModel::title(const Outside &type)
{
    if (type == u"mouse_click")
        return tr("Click");
    if (type == u"keyboard")
        return tr("Key");
    if (type == u"mouse_move")
        return tr("Move");
    if (type == u"window_change")
        return tr("Window change");
    if (type == u"screen_change")
        return tr("Screen change");
    // A type of the runner's own is titled from its bounded start.
    return titleCased(type, u'_');
}

// "all" must stay first, since resetting the picker selects index 0, and must match the filter's
// initial type. The other values are compared with the wire type as they stand. A type without an
// entry shows only under "all".
QList<RecordingEventsModel::FilterOption> RecordingEventsModel::filterOptions()
{
    return {
        { tr("All"), QStringLiteral("all") },
        { tr("Clicks"), QStringLiteral("mouse_click") },
        { tr("Keys"), QStringLiteral("keyboard") },
        { tr("Moves"), QStringLiteral("mouse_move") },
        { tr("Windows"), QStringLiteral("window_change") },
    };
}

QString RecordingEventsModel::timeText(const QDateTime &timestamp)
{
    const QLocale locale;
    const QTime time = timestamp.toLocalTime().time();
    const bool twelveHour = locale.timeFormat(QLocale::ShortFormat).contains(u"ap", Qt::CaseInsensitive);
    // Cut off, not rounded, and padded to two digits: 257 ms gives "25", 50 ms gives "05", and 999
    // ms gives "99" rather than spilling into the next second.
    const QString hundredths = QStringLiteral("%1").arg(time.msec() / 10, 2, 10, QLatin1Char('0'));
    const QString clock
        = locale.toString(time, twelveHour ? QStringLiteral("h:mm:ss") : QStringLiteral("HH:mm:ss"));
    const QString text = clock + locale.decimalPoint() + hundredths;
    return twelveHour ? text + u' ' + locale.toString(time, QStringLiteral("AP")) : text;
}

RecordingEventsFilter::RecordingEventsFilter(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
}

void RecordingEventsFilter::setType(const QString &type)
{
    if (m_type == type)
        return;
    m_type = type;
    // The new type is stored first, because this call runs filterAcceptsRow() again over the rows.
    invalidateRowsFilter();
}

void RecordingEventsFilter::setSearch(const QString &search)
{
    if (m_searchText == search)
        return;
    m_searchText = search;
    invalidateRowsFilter();
}

// A row must pass both tests. The type is compared first, so the text search is skipped for rows
// of another type. The cast is unchecked: the source model must be a RecordingEventsModel.
bool RecordingEventsFilter::filterAcceptsRow(int row, const QModelIndex &) const
{
    // Read straight from the rows: a keystroke filters every loaded event.
    const auto *rows = static_cast<const RecordingEventsModel *>(sourceModel());
    if (m_type != u"all" && rows->event(row).type != QStringView(m_type))
        return false;
    return m_searchText.isEmpty() || rows->searchTextAt(row).contains(m_searchText, Qt::CaseInsensitive);
}

} // namespace Pelorin

#include "moc_RecordingEventsModel.cpp"
