/*
 * Turns the page's days of notifications into rows that a tree can ask for role by role. setDays()
 * takes in the whole list at once and stores with each notification its type label and its bounded
 * title and body, so sectionData() and rowData() can hand these out ready made. The time and the
 * symbol are worked out on request, the time in the zone that setDays() stored.
 */
#include "Notifications/NotificationListModel.h"

#include "Shared/OutsideText.h"

#include <QLocale>

namespace Pelorin {

NotificationListModel::NotificationListModel(QObject *parent)
    : SectionedListModel(parent)
{ }

void NotificationListModel::setDays(
    QList<NotificationHistoryModel::Day> days, QStringList titles, const QTimeZone &zone)
{
    // Rows, ids and titles change together between the begin and the end of the reset, so a view
    // sees either the old list or the new one.
    beginResetModel();
    m_rows.clear();
    clearRowIds();
    m_titles = std::move(titles);
    m_zone = zone;
    QHash<Outside, QString> typeLabels;
    for (int d = 0; d < days.size(); ++d) {
        QList<Row> rows;
        rows.reserve(days[d].items.size());
        for (RunnerNotification &n : days[d].items) {
            // Each type is labelled once per call: two hundred notifications of three types ask
            // for three labels.
            auto label = typeLabels.constFind(n.type);
            if (label == typeLabels.constEnd())
                label = typeLabels.insert(n.type, NotificationHistoryModel::typeLabel(n.type));
            // The id and both texts are taken before n is moved into its row, as its contents
            // can't be relied on afterwards.
            noteRow(n.id.wire(), d, int(rows.size()));
            QString title = n.title.row();
            QString body = n.body.row(bodyLines);
            rows.append({ std::move(n), *label, std::move(title), std::move(body) });
        }
        m_rows.append(std::move(rows));
    }
    endResetModel();
}

QVariant NotificationListModel::sectionData(int section, int role) const
{
    if (role == Qt::DisplayRole)
        return m_titles.value(section);
    if (role == IsDayRole)
        return true;
    return {};
}

QVariant NotificationListModel::rowData(int section, int index, int role) const
{
    const Row &row = m_rows[section][index];
    const RunnerNotification &n = row.notification;
    switch (role) {
    case Qt::DisplayRole:
        return row.title;
    case Qt::AccessibleDescriptionRole:
        return n.read ? QString() : QStringLiteral("Unread");
    case IdRole:
        return n.id.wire();
    case ReadRole:
        return n.read;
    case BodyRole:
        return row.body;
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

} // namespace Pelorin

#include "moc_NotificationListModel.cpp"
