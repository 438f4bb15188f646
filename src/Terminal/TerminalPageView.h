#pragma once
// The Terminal page: a strip of tab chips, the current tab's terminal filling the page with its
// status banner over the top edge while the shell is not simply running, and a toolbar with the
// coding-CLI control and "New Tab" (Ctrl+Shift+T). Its state and actions live in its
// TerminalPageModel over the process's tab list; the page keeps one view per tab, so leaving a tab
// keeps where it was scrolled. Main thread.
#include <QHash>
#include <QPointer>
#include <QWidget>

class QAction;
class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QToolButton;

namespace Pelorin {

class AppModel;
class ErrorBanner;
class TerminalHost;
class TerminalLaunch;
class TerminalPageModel;
class TerminalSession;
class TerminalStatusBanner;
class TerminalTabButton;
class TerminalView;

class TerminalPageView : public QWidget
{
    Q_OBJECT
public:
    TerminalPageView(AppModel &app, TerminalLaunch &launch, QWidget *parent = nullptr);
    ~TerminalPageView() override;

    TerminalPageModel &model() const { return *m_model; }
    QList<TerminalTabButton *> chips() const;
    TerminalHost *host() const { return m_host; }
    TerminalView *currentView() const;
    TerminalStatusBanner *banner() const { return m_banner; }
    QLabel *subtitle() const { return m_subtitle; }
    QToolButton *newTabButton() const { return m_newTab; }
    QToolButton *claudeButton() const { return m_claude; }
    ErrorBanner *envBanner() const { return m_envError; }
    QToolButton *plusButton() const { return m_plus; }
    QWidget *emptyState() const { return m_empty; }
    QAction *newTabAction() const { return m_newTabAction; }
    // The view of a tab, made on first use.
    TerminalView *viewFor(TerminalSession *session);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void rebuildChips();
    void syncCurrent();
    void syncSelection();
    void syncSubtitle();
    void syncClaude();

    TerminalPageModel *m_model;
    QLabel *m_subtitle;
    QToolButton *m_claude;
    ErrorBanner *m_envError;
    QToolButton *m_newTab;
    QAction *m_newTabAction;
    QHBoxLayout *m_strip;
    QToolButton *m_plus;
    QStackedWidget *m_stack;
    QWidget *m_area;
    TerminalHost *m_host;
    TerminalStatusBanner *m_banner;
    QWidget *m_empty;
    QHash<TerminalSession *, QPointer<TerminalView>> m_views;
    QPointer<TerminalSession> m_current;
    bool m_shown = false;
};

// The banner above a tab's terminal, in the terminal area's layout: "Starting shell…" while it connects, a
// card with Restart and Close after the shell exited, a card with Reconnect after the connection dropped;
// nothing while the shell runs.
class TerminalStatusBanner : public QWidget
{
    Q_OBJECT
public:
    explicit TerminalStatusBanner(TerminalPageModel &model, QWidget *parent = nullptr);

    void setSession(TerminalSession *session);
    void sync();
    QString text() const;
    QToolButton *primaryButton() const { return m_primary; }
    QToolButton *closeButton() const { return m_close; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TerminalPageModel &m_model;
    QPointer<TerminalSession> m_session;
    QWidget *m_busy;
    QLabel *m_icon;
    QLabel *m_text;
    QToolButton *m_primary;
    QToolButton *m_close;
    bool m_capsule = false;
};

} // namespace Pelorin
