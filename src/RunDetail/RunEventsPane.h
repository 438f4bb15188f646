#pragma once
// The Events tab: a level picker, a search field and the count over the table of the run's events;
// below, the selected event's payload. The selection is held by id, so a filter that hides the
// selected event closes the payload and one that shows it again reopens it. Main thread.
#include "RunDetail/RunEventsModel.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QSplitter;
class QTableView;

namespace Pelorin {

class WFJSONBlock;

class RunEventsPane : public QWidget
{
    Q_OBJECT
public:
    explicit RunEventsPane(RunDetailModel &page, QWidget *parent = nullptr);

    QComboBox *levelPicker() const { return m_level; }
    QLineEdit *searchField() const { return m_search; }
    QLabel *countLabel() const { return m_count; }
    QLabel *cutLabel() const { return m_cut; }
    QTableView *table() const { return m_table; }
    QWidget *placeholder() const { return m_placeholder; }
    QWidget *payloadBox() const { return m_payloadBox; }
    WFJSONBlock *payload() const { return m_payload; }
    RunEventsTableModel &source() { return m_source; }
    RunEventsFilter &filter() { return m_filter; }
    const std::optional<QString> &selection() const { return m_selection; }
    void select(const QString &id);

private:
    void syncCount();
    void syncPlaceholder();
    void syncPayload();

    RunDetailModel &m_page;
    RunEventsTableModel m_source;
    RunEventsFilter m_filter;
    QComboBox *m_level;
    QLineEdit *m_search;
    QLabel *m_count;
    QLabel *m_cut;
    QTableView *m_table;
    QWidget *m_placeholder;
    QWidget *m_payloadBox;
    WFJSONBlock *m_payload;
    std::optional<QString> m_selection;
    bool m_selecting = false;
};

} // namespace Pelorin
