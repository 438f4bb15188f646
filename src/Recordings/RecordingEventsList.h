#pragma once
// The Events tab: a type picker and a "Filter" field over the loaded events, one row per event
// (its symbol, title, frame number, detail and time; the rows of the frame on stage tinted), the
// "Load More Events" row while pages remain, and the empty state. It asks for the next page when
// that row comes into view or is clicked; the host ignores a request while one runs.
#include "Recordings/RecordingEventsModel.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

namespace Pelorin {

class BusyIndicator;

class RecordingEventsList : public QWidget
{
    Q_OBJECT
public:
    explicit RecordingEventsList(QWidget *parent = nullptr);

    // The host's state, applied as it changes.
    void setEvents(const QList<RecordingEvent> &events);
    void setRedactKeys(bool redact);
    void setCurrentFrameIndex(std::optional<qint64> index);
    void setPaging(bool exhausted, bool loading);
    // Back to every type and no search, as a newly shown list.
    void resetFilters();

    QComboBox *typePicker() const { return m_type; }
    QLineEdit *searchField() const { return m_search; }
    QListView *list() const { return m_list; }
    RecordingEventsFilter *filtered() const { return m_filter; }
    QPushButton *loadMoreButton() const { return m_loadMore; }
    QWidget *loadMoreRow() const { return m_loadMoreRow; }
    QLabel *emptyTitle() const { return m_emptyTitle; } // hidden unless empty

Q_SIGNALS:
    void eventSelected(const RecordingEvent &event);
    void loadMoreRequested();

private:
    void syncEmpty();
    void checkLoadMore();

    RecordingEventsModel *m_rows;
    RecordingEventsFilter *m_filter;
    QComboBox *m_type;
    QLineEdit *m_search;
    QListView *m_list;
    QWidget *m_loadMoreRow;
    QPushButton *m_loadMore;
    BusyIndicator *m_busy;
    QWidget *m_empty;
    QLabel *m_emptyTitle;
    QLabel *m_emptyText;
    bool m_exhausted = false;
    bool m_loading = false;
};

} // namespace Pelorin
