#include "AutoTesting/AutoTestingTables.h"

#include "AutoTesting/AutoTestLogStore.h"
#include "PelorinKit/Fmt.h"
#include "Shared/NamedColor.h"
#include "Shared/RunStatus.h"
#include "Shared/TitleCase.h"

#include <QLocale>

namespace Pelorin {

AutoSessionsTable::AutoSessionsTable(AutoTestingModel &page, std::function<QDateTime()> now, QObject *parent)
    : QAbstractTableModel(parent)
    , m_page(page)
    , m_now(std::move(now))
{
    connect(&page, &AutoTestingModel::sessionsChanged, this, &AutoSessionsTable::rebuild);
    connect(&page, &AutoTestingModel::sortChanged, this, &AutoSessionsTable::rebuild);
    rebuild();
}

void AutoSessionsTable::rebuild()
{
    QList<AutoTestSession> fresh = m_page.sortedSessions();
    const bool same = fresh.size() == m_rows.size()
        && std::equal(m_rows.begin(), m_rows.end(), fresh.begin(),
            [](const AutoTestSession &a, const AutoTestSession &b) { return a.id == b.id; });
    if (!same) {
        beginResetModel();
        m_rows = std::move(fresh);
        endResetModel();
    } else if (m_rows != fresh) {
        m_rows = std::move(fresh);
        Q_EMIT dataChanged(index(0, 0), index(int(m_rows.size()) - 1, ColumnCount - 1));
    }
}

const AutoTestSession *AutoSessionsTable::session(int row) const
{
    return row >= 0 && row < m_rows.size() ? &m_rows[row] : nullptr;
}

QString AutoSessionsTable::findingsText(const AutoTestSession &session)
{
    QString text = QString::number(session.totalFindings);
    if (session.criticalFindings >= 1)
        text += u"  " + QString::number(session.criticalFindings) + tr(" critical");
    return text;
}

int AutoSessionsTable::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int AutoSessionsTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AutoSessionsTable::data(const QModelIndex &index, int role) const
{
    const AutoTestSession *s = session(index.row());
    if (!s || index.column() < 0 || index.column() >= ColumnCount)
        return {};
    if (role == TestingRoles::Id)
        return s->id;
    const bool running = !s->isFinished();
    switch (index.column()) {
    case Target:
        if (role == Qt::DisplayRole)
            return s->githubRepo.value_or(s->inputUrl);
        if (role == Qt::DecorationRole)
            return s->inputType == u"github" ? QStringLiteral("chevron.left.forwardslash.chevron.right")
                                             : QStringLiteral("globe");
        if (role == TestingRoles::Detail && s->detectedUrl && *s->detectedUrl != s->inputUrl)
            return *s->detectedUrl;
        break;
    case Status:
        if (role == Qt::DisplayRole)
            return running ? AutoTestSession::phaseLabel(s->status) : titleCased(s->status, u'_');
        if (role == TestingRoles::Busy)
            return running;
        if (role == TestingRoles::Tint)
            return int(running ? NamedColor::Accent : RunStatus::color(s->status));
        if (role == TestingRoles::Capsule)
            return !running;
        break;
    case Projects:
        if (role == Qt::DisplayRole)
            return QString::number(s->createdProjects.size());
        break;
    case Findings:
        if (role == Qt::DisplayRole)
            return findingsText(*s);
        if (role == TestingRoles::Tint && s->criticalFindings >= 1)
            return int(NamedColor::Red);
        break;
    case Started:
        if (role == Qt::DisplayRole)
            return Fmt::relative(s->createdAt, m_now());
        if (role == TestingRoles::Tint)
            return int(NamedColor::Secondary);
        break;
    }
    return {};
}

QVariant AutoSessionsTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char *const titles[] = { "Target", "Status", "Projects", "Findings", "Started" };
    return section >= 0 && section < ColumnCount ? tr(titles[section]) : QVariant();
}

// ---- activity ----

AutoLogList::AutoLogList(AutoTestLogStore &store, QString sessionId, QObject *parent)
    : QAbstractListModel(parent)
    , m_store(store)
    , m_sessionId(std::move(sessionId))
    , m_count(store.count(m_sessionId))
{
    connect(&store, &AutoTestLogStore::lineAdded, this, &AutoLogList::added);
}

void AutoLogList::added(const QString &sessionId, bool droppedFirst)
{
    if (sessionId != m_sessionId)
        return;
    if (droppedFirst && m_count > 0) {
        beginRemoveRows({}, 0, 0);
        --m_count;
        endRemoveRows();
    }
    beginInsertRows({}, int(m_count), int(m_count));
    ++m_count;
    endInsertRows();
}

int AutoLogList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_count);
}

QVariant AutoLogList::data(const QModelIndex &index, int role) const
{
    const auto it = m_store.logs().constFind(m_sessionId);
    if (it == m_store.logs().constEnd() || index.row() < 0 || index.row() >= it->size())
        return {};
    const AutoTestLogEntry &entry = it->at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return entry.message;
    case Level:
        return entry.level;
    case Time:
        return QLocale().toString(entry.timestamp.toLocalTime().time(), QLocale::LongFormat);
    default:
        return {};
    }
}

} // namespace Pelorin
