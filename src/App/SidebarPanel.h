#pragma once
// The side panel: the Monitor group's app switcher (signed in), the group's pages as a selectable
// source list with count badges, the "API docs" row of the Build panel, the "Apps" section
// (Monitor, signed in), and the footer.
#include "App/NavGroup.h"

#include <QListWidget>
#include <QToolButton>
#include <QWidget>

class QLabel;

namespace Pelorin {

class AppModel;
class RootModel;
class StatusDot;

// The menu button above the Monitor list naming the app the pages are pinned to.
class SidebarAppSwitcher : public QToolButton
{
    Q_OBJECT
public:
    SidebarAppSwitcher(AppModel &app, QWidget *parent = nullptr);
    void refresh();
    QString title() const { return m_title; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    AppModel &m_app;
    QString m_title;
    QColor m_swatch;
};

class SidebarFooter : public QWidget
{
    Q_OBJECT
public:
    SidebarFooter(AppModel &app, QWidget *parent = nullptr);
    void refresh();

    QWidget *accountRow() const { return m_account; }
    QLabel *accountTitle() const { return m_accountTitle; }
    QLabel *accountSubtitle() const { return m_accountSubtitle; }
    QToolButton *balanceButton() const { return m_balance; }
    QWidget *runnerRow() const { return m_runner; }
    QLabel *runnerTitle() const { return m_runnerTitle; }
    QLabel *runnerSubtitle() const { return m_runnerSubtitle; }

protected:
    void paintEvent(QPaintEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void elideAccount();

    AppModel &m_app;
    QWidget *m_account;
    QLabel *m_accountTitle;
    QLabel *m_accountSubtitle; // the e-mail shortened in its middle to the width it has
    QString m_who;
    QToolButton *m_balance;
    QWidget *m_runner;
    StatusDot *m_dot;
    QLabel *m_runnerTitle;
    QLabel *m_runnerSubtitle;
};

class SidebarPanel : public QWidget
{
    Q_OBJECT
public:
    // Roles of the list's rows.
    enum Role {
        KindRole = Qt::UserRole + 1,
        PageRole,
        AppIdRole,
        SymbolRole,
        BadgeRole,
        SwatchRole,
        LiveRole
    };
    enum class RowKind { Header, Page, App, ApiDocs, AllApps };

    SidebarPanel(RootModel &root, QWidget *parent = nullptr);

    // Rebuilds the rows for the shown group and the model's state.
    void refresh();
    QListWidget *list() const { return m_list; }
    SidebarAppSwitcher *switcher() const { return m_switcher; }
    SidebarFooter *footer() const { return m_footer; }
    // The row for a page or an app, or -1.
    int rowOfPage(SidebarItem item) const;
    int rowOfText(const QString &text) const;
    // What a click on the row does.
    void activateRow(int row);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    qint64 badge(SidebarItem item) const;
    void addHeader(const QString &title);

    RootModel &m_root;
    AppModel &m_app;
    SidebarAppSwitcher *m_switcher;
    QWidget *m_switcherBox;
    QListWidget *m_list;
    SidebarFooter *m_footer;
    bool m_refreshing = false;
};

} // namespace Pelorin
