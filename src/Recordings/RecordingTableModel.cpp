#include "Recordings/RecordingTableModel.h"

#include "AppModel/AppModel.h"
#include "PelorinKit/Fmt.h"
#include "Recordings/RecordingImages.h"
#include "Shared/OutsideText.h"

#include <QLocale>

namespace Pelorin {

RecordingTableModel::RecordingTableModel(
    RecordingsModel &page, RecordingThumbnails &thumbnails, QObject *parent)
    : QAbstractTableModel(parent)
    , m_page(page)
    , m_thumbnails(thumbnails)
{
    connect(&page, &RecordingsModel::sessionsChanged, this, &RecordingTableModel::sync);
    connect(&page, &RecordingsModel::liveChanged, this, [this] {
        if (!m_ids.isEmpty())
            Q_EMIT dataChanged(index(0, Duration), index(rowCount() - 1, Frames));
    });
    connect(&thumbnails, &RecordingThumbnails::ready, this, [this](const QString &id) {
        const int row = rowOf(id);
        if (row >= 0)
            Q_EMIT dataChanged(index(row, Name), index(row, Name), { ThumbnailRole });
    });
    sync();
}

RecordingTableModel::Shown RecordingTableModel::shownOf(const RecordingSession &session)
{
    const Outside name = session.displayName();
    Shown shown { name.row(), name.toolTip(), session.nameSortKey(), {}, {} };
    // Names side by side: each isolated, so none reorders the next.
    QStringList apps;
    for (const Outside &app : session.apps.mid(0, 4))
        apps.append(OutsideText::sentence(QStringLiteral("%1"), app));
    shown.apps = apps.join(QStringLiteral(", "));
    for (const Outside &tag : session.tags.mid(0, 3))
        shown.tags.append(tag.row());
    return shown;
}

const RecordingTableModel::Shown &RecordingTableModel::shownFor(const RecordingSession &session) const
{
    static const Shown none;
    const auto found = m_shown.constFind(session.id.key());
    return found == m_shown.cend() ? none : *found;
}

void RecordingTableModel::sync()
{
    QStringList ids;
    ids.reserve(m_page.sessions().size());
    QHash<QString, Shown> shown;
    shown.reserve(m_page.sessions().size());
    for (const RecordingSession &session : m_page.sessions()) {
        ids.append(session.id.key());
        shown.insert(session.id.key(), shownOf(session));
    }
    m_shown = std::move(shown);
    if (ids == m_ids) {
        if (!ids.isEmpty())
            Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
        return;
    }
    if (ids.size() > m_ids.size() && ids.mid(0, m_ids.size()) == m_ids) {
        beginInsertRows({}, int(m_ids.size()), int(ids.size()) - 1);
        m_ids = std::move(ids);
        endInsertRows();
        return;
    }
    beginResetModel();
    m_ids = std::move(ids);
    endResetModel();
}

int RecordingTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_ids.size());
}

int RecordingTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

bool RecordingTableModel::sorts(int column)
{
    return column == Name || column == Started || column == Duration || column == Events || column == Frames;
}

int RecordingTableModel::rowOf(const QString &id) const
{
    return int(m_ids.indexOf(id));
}

const RecordingSession *RecordingTableModel::session(int row) const
{
    if (row < 0 || row >= m_ids.size())
        return nullptr;
    const RecordingSession *found = row < m_page.sessions().size() ? &m_page.sessions()[row] : nullptr;
    return found && found->id.key() == m_ids[row] ? found : m_page.find(m_ids[row]);
}

QString RecordingTableModel::clockText(qint64 seconds)
{
    seconds = std::max<qint64>(0, seconds);
    const qint64 h = seconds / 3600;
    const qint64 m = seconds / 60 % 60;
    const QString s = QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(s);
    return QStringLiteral("%1:%2").arg(m).arg(s);
}

QString RecordingTableModel::cellText(const RecordingSession &session, int column) const
{
    const QDateTime now = m_page.app().clock().now();
    switch (column) {
    case Name:
        return shownFor(session).name;
    case Status:
        return session.statusLabel();
    case Started:
        return session.startedAt ? QLocale().toString(session.startedAt->toLocalTime(), QLocale::ShortFormat)
                                 : QStringLiteral("—");
    case Duration:
        if (session.status == u"recording" && session.startedAt)
            return clockText(session.startedAt->secsTo(now));
        return Fmt::duration(session.durationMs(now));
    case Events:
        return QString::number(m_page.shownEvents(session));
    case Frames:
        return QString::number(m_page.shownFrames(session));
    default:
        return {};
    }
}

QVariant RecordingTableModel::data(const QModelIndex &index, int role) const
{
    const RecordingSession *row = session(index.row());
    if (!row || !index.isValid())
        return {};
    const RecordingSession &s = *row;
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return cellText(s, column);
    case Qt::ToolTipRole:
        if (column == Favorite)
            return s.isFavorite ? QStringLiteral("Remove from favourites")
                                : QStringLiteral("Add to favourites");
        return column == Name ? QVariant(shownFor(s).toolTip) : QVariant();
    case Qt::TextAlignmentRole:
        return column == Events || column == Frames ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                    : QVariant();
    case IdRole:
        return s.id.key();
    case SortRole:
        switch (column) {
        case Name:
            return shownFor(s).sortKey;
        case Started:
            return s.startedSortKey();
        case Duration:
            return s.durationSortKey(m_page.app().clock().now());
        case Events:
            return s.totalEvents;
        case Frames:
            return s.totalFrames;
        default:
            return {};
        }
    case AppsRole:
        return shownFor(s).apps;
    case TagsRole:
        return shownFor(s).tags;
    case ThumbnailRole:
        return m_thumbnails.image(s.id.key(), s.hasFrames());
    case FavoriteRole:
        return s.isFavorite;
    case StatusSymbolRole:
        return RecordingStatusLook::of(s.status).symbol;
    case TintRole:
        return int(RecordingStatusLook::of(s.status).tint);
    case LiveRole:
        return s.isLive();
    case RunningRole:
        return s.status == u"recording" && s.startedAt.has_value();
    default:
        return {};
    }
}

QVariant RecordingTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char *const titles[ColumnCount]
        = { "", "Recording", "Status", "Started", "Duration", "Events", "Frames", "Tags" };
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(titles[section]) : QVariant();
}

void RecordingTableModel::tick()
{
    for (int row = 0; row < m_ids.size(); ++row) {
        const RecordingSession *s = session(row);
        if (s && s->isLive())
            Q_EMIT dataChanged(index(row, Duration), index(row, Duration), { Qt::DisplayRole });
    }
}

} // namespace Pelorin

#include "moc_RecordingTableModel.cpp"
