#pragma once
// The Recordings page's table over the page model's sessions: one row per session in list order
// (the view sorts through a proxy by SortRole), keyed by session id, so appending a page inserts
// rows and a reload of the same ids only changes cells. Counts show the larger of the stored and
// the live figure; the running session's duration follows tick(). Thumbnails come from the shared
// thumbnail cache; a picture that arrives repaints its row. Main thread.
#include "Recordings/RecordingsModel.h"

#include <QAbstractTableModel>
#include <QHash>

namespace Pelorin {

class RecordingThumbnails;

class RecordingTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Favorite, Name, Status, Started, Duration, Events, Frames, Tags, ColumnCount };
    enum Role {
        IdRole = Qt::UserRole + 1,
        SortRole, // a value that sorts the column; invalid for columns that do not sort
        AppsRole, // "Mail, Safari" (first four), empty without apps
        TagsRole, // QStringList, the first three
        ThumbnailRole, // QImage, null until loaded
        FavoriteRole, // bool
        StatusSymbolRole,
        TintRole, // int: NamedColor
        LiveRole, // bool: the status is recording or paused
        RunningRole, // bool: recording with a start time (the duration counts up in red)
    };

    RecordingTableModel(RecordingsModel &page, RecordingThumbnails &thumbnails, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static bool sorts(int column);
    int rowOf(const QString &id) const;
    const RecordingSession *session(int row) const;
    // Repaints the durations of live rows (the page timer, once a second).
    void tick();
    // "0:07", "12:03", "1:02:03": seconds as a running clock.
    static QString clockText(qint64 seconds);

private:
    // What a row shows of its session's outside texts, made when the sessions are set: a view asks
    // for a cell at every paint.
    struct Shown
    {
        QString name;
        QString toolTip;
        QString sortKey;
        QString apps;
        QStringList tags;
    };
    static Shown shownOf(const RecordingSession &session);
    const Shown &shownFor(const RecordingSession &session) const;

    void sync();
    QString cellText(const RecordingSession &session, int column) const;

    RecordingsModel &m_page;
    RecordingThumbnails &m_thumbnails;
    QStringList m_ids;
    QHash<QString, Shown> m_shown; // by id
};

} // namespace Pelorin
