#include "AutoTesting/AutoTestingTables.h"

#include "AutoTesting/AutoTestLogStore.h"
#include "PelorinKit/Fmt.h"
#include "Shared/NamedColor.h"
#include "Shared/RunStatus.h"
#include "Shared/TitleCase.h"

#include <QLocale>
#include <QRegularExpression>

namespace Pelorin {

namespace {

// The locale's long time (with its seconds) without the time zone, which the line's time column
// has no room for: it showed as a sliver after each time.
QString autoLogTime(const QDateTime &at)
{
    const QLocale locale;
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b")));
    return locale.toString(at.toLocalTime().time(), format.trimmed());
}

} // namespace

AutoSessionsTable::AutoSessionsTable(AutoTestingModel &page, std::function<QDateTime()> now, QObject *parent)
    : TestingRowsTable({ tr("Target"), tr("Status"), tr("Projects"), tr("Findings"), tr("Started") }, parent)
    , m_page(page)
    , m_now(std::move(now))
{
    connect(&page, &AutoTestingModel::sessionsChanged, this, &AutoSessionsTable::rebuild);
    connect(&page, &AutoTestingModel::sortChanged, this, &AutoSessionsTable::rebuild);
    rebuild();
}

void AutoSessionsTable::rebuild()
{
    setRows(m_page.sortedSessions());
}

QString AutoSessionsTable::findingsText(const AutoTestSession &session)
{
    QString text = QString::number(session.totalFindings);
    if (session.criticalFindings >= 1)
        text += u"  " + QString::number(session.criticalFindings) + tr(" critical");
    return text;
}

QVariant AutoSessionsTable::data(const QModelIndex &index, int role) const
{
    const AutoTestSession *s = rowAt(index);
    if (!s)
        return {};
    if (role == TestingRoles::Id)
        return s->id.key();
    const bool running = !s->isFinished();
    switch (index.column()) {
    case Target:
        if (role == Qt::DisplayRole)
            return s->githubRepo.value_or(s->inputUrl).row();
        if (role == Qt::DecorationRole)
            return s->inputType == u"github" ? QStringLiteral("chevron.left.forwardslash.chevron.right")
                                             : QStringLiteral("globe");
        if (role == TestingRoles::Detail && s->detectedUrl && *s->detectedUrl != s->inputUrl)
            return s->detectedUrl->row();
        break;
    case Status:
        if (role == Qt::DisplayRole)
            return running ? AutoTestSession::phaseLabel(s->status) : titleCased(s->status, u'_');
        if (role == TestingRoles::Busy)
            return running;
        if (role == TestingRoles::Tint)
            return int(running ? NamedColor::Accent : RunStatus::color(s->status.wire()));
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

// ---- activity ----

AutoLogList::AutoLogList(AutoTestLogStore &store, QString sessionId, QObject *parent)
    : QAbstractListModel(parent)
    , m_store(store)
    , m_sessionId(std::move(sessionId))
    , m_count(store.count(m_sessionId))
{
    connect(&store, &AutoTestLogStore::lineAdded, this, &AutoLogList::added);
    connect(&store, &AutoTestLogStore::sessionDropped, this, [this](const QString &sessionId) {
        if (sessionId != m_sessionId || m_count == 0)
            return;
        beginResetModel();
        m_count = 0;
        endResetModel();
    });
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
        return entry.shownMessage;
    case Level:
        return entry.level;
    case Time:
        return autoLogTime(entry.timestamp);
    default:
        return {};
    }
}

} // namespace Pelorin
