#pragma once
// The day-sectioned list the notification page's tree shows: top-level rows are days (their title
// is the header), their children the day's notifications, newest first. Rebuilt whole from the page
// model's days() on every change of the list or the filters. No widgets; any view can read it.
#include "Notifications/NotificationHistoryModel.h"

#include "Shared/SectionedListModel.h"

namespace Pelorin {

class NotificationListModel : public SectionedListModel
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

    // The most lines of a body a row shows.
    static constexpr int bodyLines = 3;

    explicit NotificationListModel(QObject *parent = nullptr);

    // `titles` holds each day's header, in the order of `days`.
    void setDays(QList<NotificationHistoryModel::Day> days, QStringList titles, const QTimeZone &zone);

protected:
    int sectionCount() const override { return int(m_rows.size()); }
    int rowCountIn(int section) const override { return int(m_rows[section].size()); }
    QVariant sectionData(int section, int role) const override;
    QVariant rowData(int section, int row, int role) const override;

private:
    struct Row
    {
        RunnerNotification notification;
        QString typeLabel;
        // What the row draws, bounded when the rows are set: a row paints at every hover.
        QString title;
        QString body;
    };
    QList<QList<Row>> m_rows;
    QStringList m_titles;
    QTimeZone m_zone;
};

} // namespace Pelorin
