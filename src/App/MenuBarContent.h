#pragma once
// The tray panel: the runner's state and address, the running jobs by kind, the unread runner
// notifications and the main commands. 280 wide; its Ctrl shortcuts act only while it has focus.
// Follows the model on its own; keeps no state but each row's hover. Main thread.
#include "AppModel/SidebarItem.h"

#include <QAbstractButton>
#include <QKeySequence>
#include <QWidget>
#include <functional>

class QLabel;

namespace Pelorin {

class AppModel;
class StatusDot;

// A command row: icon and title inset 8×5, a rounded accent background at 0.18 opacity while
// hovered or pressed, the pointing hand over it.
class MenuRowButton : public QAbstractButton
{
    Q_OBJECT
public:
    MenuRowButton(const QString &title, const QString &symbol, QWidget *parent = nullptr);
    bool hovering() const { return m_hovering; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    bool m_hovering = false;
};

// One running-jobs row: title, then the count at the far edge; clickable over its whole width.
class JobRowButton : public QAbstractButton
{
    Q_OBJECT
public:
    JobRowButton(const QString &title, const QString &symbol, bool boldCount, QWidget *parent = nullptr);
    void setCount(qint64 count);
    qint64 count() const { return m_count; }
    // The count in the primary text colour (else the secondary one).
    bool countIsPrimary() const { return m_boldCount || m_count > 0; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_symbol;
    bool m_boldCount;
    qint64 m_count = 0;
};

class MenuBarContent : public QWidget
{
    Q_OBJECT
public:
    struct Actions
    {
        std::function<void(SidebarItem)> goTo; // select, open the main window, activate
        // "Open Pelorin": a main window closed during this run comes back as it was; empty: the
        // overview.
        std::function<void()> openMain;
        std::function<void()> askAgent;
        std::function<void()> openSettings;
        std::function<void()> quit;
    };

    MenuBarContent(AppModel &model, Actions actions, QWidget *parent = nullptr);

    // Texts and rows as shown (for the checks of the panel).
    QString headerTitle() const;
    QString headerAddress() const;
    QString runningTotal() const;
    JobRowButton *jobRow(SidebarItem page) const;
    JobRowButton *unreadRow() const { return m_unread; }
    bool signInHintShown() const;
    MenuRowButton *commandRow(const QString &id) const;

Q_SIGNALS:
    // A row or shortcut was used; the popup closes.
    void commandTriggered();

private:
    void refresh();
    MenuRowButton *addCommand(const QString &id, const QString &title, const QString &symbol,
        QKeySequence key, std::function<void()> action);

    AppModel &m_model;
    Actions m_actions;
    StatusDot *m_dot = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_address = nullptr;
    QLabel *m_total = nullptr;
    JobRowButton *m_workflows = nullptr;
    JobRowButton *m_appTests = nullptr;
    JobRowButton *m_betaTests = nullptr;
    JobRowButton *m_unread = nullptr;
    QWidget *m_unreadSpace = nullptr;
    QLabel *m_hint = nullptr;
    QWidget *m_commands = nullptr;
};

} // namespace Pelorin
