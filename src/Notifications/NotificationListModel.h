#pragma once
// The day-sectioned list the notification page's tree shows: top-level rows are days (their title
// is the header), their children the day's notifications, newest first. Rebuilt whole from the page
// model's days() on every change of the list or the filters. No widgets; any view can read it.
#include "Notifications/NotificationHistoryModel.h"

#include <QAbstractItemModel>

namespace Pelorin {

class NotificationListModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        ReadRole,
        BodyRole,
        TimeRole, // hour and minute in the user's locale
        TypeLabelRole,
        SymbolRole,
        ColorRole, // NamedColor as int
        IsDayRole,
    };

    explicit NotificationListModel(QObject *parent = nullptr);

    // `titles` holds each day's header, in the order of `days`.
    void setDays(QList<NotificationHistoryModel::Day> days, QStringList titles, const QTimeZone &zone);
    // The index of the notification with that id; invalid when it is not shown.
    QModelIndex indexOf(const QString &id) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct Row
    {
        RunnerNotification notification;
        QString typeLabel;
    };
    QList<QList<Row>> m_rows;
    QStringList m_titles;
    QHash<QString, std::pair<int, int>> m_positions;
    QTimeZone m_zone;
};

} // namespace Pelorin
