#include "Notifications/NotificationListModel.h"

#include <QLocale>

namespace Pelorin {

NotificationListModel::NotificationListModel(QObject *parent)
    : QAbstractItemModel(parent)
{ }

void NotificationListModel::setDays(
    QList<NotificationHistoryModel::Day> days, QStringList titles, const QTimeZone &zone)
{
    beginResetModel();
    m_rows.clear();
    m_positions.clear();
    m_titles = std::move(titles);
    m_zone = zone;
    QHash<QString, QString> typeLabels;
    for (int d = 0; d < days.size(); ++d) {
        QList<Row> rows;
        rows.reserve(days[d].items.size());
        for (RunnerNotification &n : days[d].items) {
            auto label = typeLabels.constFind(n.type);
            if (label == typeLabels.constEnd())
                label = typeLabels.insert(n.type, NotificationHistoryModel::typeLabel(n.type));
            m_positions.insert(n.id, { d, int(rows.size()) });
            rows.append({ std::move(n), *label });
        }
        m_rows.append(std::move(rows));
    }
    endResetModel();
}

QModelIndex NotificationListModel::indexOf(const QString &id) const
{
    const auto it = m_positions.constFind(id);
    if (it == m_positions.constEnd())
        return {};
    return createIndex(it->second, 0, quintptr(it->first + 1));
}

QModelIndex NotificationListModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row < m_rows.size() ? createIndex(row, 0, quintptr(0)) : QModelIndex();
    if (parent.internalId() != 0 || parent.row() >= m_rows.size() || row >= m_rows[parent.row()].size())
        return {};
    return createIndex(row, 0, quintptr(parent.row() + 1));
}

QModelIndex NotificationListModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == 0)
        return {};
    return createIndex(int(child.internalId() - 1), 0, quintptr(0));
}

int NotificationListModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_rows.size());
    if (parent.internalId() != 0 || parent.column() != 0)
        return 0;
    return int(m_rows.value(parent.row()).size());
}

int NotificationListModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant NotificationListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (index.internalId() == 0) {
        if (role == Qt::DisplayRole)
            return m_titles.value(index.row());
        if (role == IsDayRole)
            return true;
        return {};
    }
    const Row &row = m_rows[int(index.internalId() - 1)][index.row()];
    const RunnerNotification &n = row.notification;
    switch (role) {
    case Qt::DisplayRole:
        return n.title;
    case Qt::AccessibleDescriptionRole:
        return n.read ? QString() : QStringLiteral("Unread");
    case IdRole:
        return n.id;
    case ReadRole:
        return n.read;
    case BodyRole:
        return n.body;
    case TimeRole: {
        // Only rows on screen ask, so the time is formatted here rather than for every row.
        const QLocale locale;
        return locale.toString(
            n.createdAt.toTimeZone(m_zone).time(), locale.timeFormat(QLocale::ShortFormat));
    }
    case TypeLabelRole:
        return row.typeLabel;
    case SymbolRole:
        return n.symbol().name;
    case ColorRole:
        return int(n.symbol().color);
    case IsDayRole:
        return false;
    default:
        return {};
    }
}

Qt::ItemFlags NotificationListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.internalId() == 0)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace Pelorin
