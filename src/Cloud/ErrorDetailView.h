#pragma once
// One error group's page: the header, the latest stack, the recent events and the details, with
// Resolve / Ignore or Reopen, "Copy stack" and "Open in Browser" in its toolbar. A thin view over
// ErrorDetailModel, which it owns; the load runs while the page is on screen. The whole page is
// disabled while a status change runs.
#include "Cloud/ErrorDetailModel.h"

#include <QWidget>

class QStackedWidget;
class QTableView;
class QToolButton;

namespace Pelorin {

class BusyIndicator;
class CloudUnavailable;
class CopyButton;
class PageFrame;

class ErrorDetailView : public QWidget
{
    Q_OBJECT
public:
    ErrorDetailView(AppModel &app, qint64 id, QWidget *parent = nullptr);

    ErrorDetailModel &model() const { return *m_model; }
    PageFrame *frame() const { return m_frame; }
    QToolButton *resolveButton() const { return m_resolve; }
    QToolButton *ignoreButton() const { return m_ignore; }
    QToolButton *reopenButton() const { return m_reopen; }
    QToolButton *browserButton() const { return m_browser; }
    CopyButton *copyStackButton() const { return m_copyStack; }
    CloudUnavailable *unavailable() const { return m_unavailable; }
    QWidget *content() const { return m_content; }
    QTableView *eventsTable() const { return m_events; }

private:
    void sync();
    void rebuild();
    QWidget *header(const ErrorGroupDetail &detail);
    QWidget *stackCard(const ErrorGroupDetail &detail);
    QWidget *eventsCard(const ErrorGroupDetail &detail);
    QWidget *detailsCard(const ErrorGroupDetail &detail);

    AppModel &m_app;
    ErrorDetailModel *m_model;
    PageFrame *m_frame;
    QStackedWidget *m_states;
    BusyIndicator *m_busy;
    CloudUnavailable *m_unavailable;
    QWidget *m_content = nullptr;
    QTableView *m_events = nullptr;
    QToolButton *m_resolve;
    QToolButton *m_ignore;
    QToolButton *m_reopen;
    QToolButton *m_browser;
    CopyButton *m_copyStack = nullptr;
    QWidget *m_copyHolder;
};

} // namespace Pelorin
