#pragma once
// The Events tab's rows: the viewer's loaded events keyed by their id (a later page is inserted
// after the rows there, so it never resets the list), each row's title and its searched text
// worked out once, and the rows of the frame on stage marked. RecordingEventsFilter narrows them
// by type and search text.
//
// Main thread.
#include "Recordings/RecordingRecords.h"

#include <QAbstractListModel>
#include <QHash>
#include <QSortFilterProxyModel>
#include <optional>

namespace Pelorin {

class RecordingEventsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        DetailRole,
        SymbolRole,
        FrameIndexRole, // qint64, or invalid
        TimeRole, // "10:42:17.25 AM", or empty
        CurrentRole, // the row's frame is on stage
        TypeRole,
        SearchTextRole,
    };

    using QAbstractListModel::QAbstractListModel;

    // The viewer's list: when it extends the shown one, only the new rows are inserted.
    void setEvents(const QList<RecordingEvent> &events);
    void setRedactKeys(bool redact);
    bool redactKeys() const { return m_redact; }
    void setCurrentFrameIndex(std::optional<qint64> index);
    const RecordingEvent &event(int row) const { return m_events[row]; }
    // What the filter reads, without going through data().
    const QString &searchTextAt(int row) const { return m_search[row]; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // "Click", "Key", …; another type as its words capitalised ("drag_start" → "Drag Start").
    static QString title(const Outside &type);
    // The type picker: label and the type it admits ("all" for every type).
    struct FilterOption
    {
        QString label;
        QString type;
    };
    static QList<FilterOption> filterOptions();
    static QString timeText(const QDateTime &timestamp);

private:
    QString searchText(const RecordingEvent &event) const;
    void rebuildSearch();

    QList<RecordingEvent> m_events;
    QStringList m_search; // per row: title, a blank, detail
    QHash<qint64, QList<int>> m_rowsOfFrame;
    bool m_redact = false;
    std::optional<qint64> m_current;
};

class RecordingEventsFilter : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit RecordingEventsFilter(QObject *parent = nullptr);
    void setType(const QString &type); // "all": every type
    void setSearch(const QString &search); // empty: everything; not trimmed
    const QString &type() const { return m_type; }
    const QString &search() const { return m_searchText; }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override;

private:
    QString m_type = QStringLiteral("all");
    QString m_searchText;
};

} // namespace Pelorin
