#pragma once
// The root of the Workflows page's stack: the header with the page's title, subtitle, toolbar and
// search field; the filter bar (project picker, project menu, tag chips); the previous app's import
// banner; the message strip or the library warning strip; the table with its load and empty states
// over it; and the page's keys (Ctrl+N, Ctrl+O, Ctrl+Shift+G), which act only while it shows.
// It keeps no state: everything is the page model's. Main thread.
#include "Shared/ShownText.h"

#include <QAbstractButton>
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QHBoxLayout;

namespace Pelorin {

class ErrorBanner;
class LoadingOverlay;
class RefreshButton;
class WorkflowsPageModel;
class WorkflowsTableView;

// The one-line strip of the banner and the result: a tinted symbol, the text (two lines at most,
// selectable) and trailing actions, on the tint at 8 %.
class WFStrip : public QWidget
{
    Q_OBJECT
public:
    explicit WFStrip(QWidget *parent = nullptr);
    void setContent(const ShownText &text, const QString &symbol, std::function<QColor()> tint);
    QLabel *label() const { return m_text; }
    QHBoxLayout *actions() const { return m_actions; }

protected:
    void paintEvent(QPaintEvent *) override;
    void changeEvent(QEvent *event) override;

private:
    void refreshIcon();
    QLabel *m_icon;
    QLabel *m_text;
    QHBoxLayout *m_actions;
    QString m_symbol;
    std::function<QColor()> m_tint;
};

// A tag filter chip: white on the accent when selected, else on a faint capsule.
class WFTagChip : public QAbstractButton
{
    Q_OBJECT
public:
    WFTagChip(const QString &label, bool selected, QWidget *parent = nullptr);
    bool isChipSelected() const { return m_selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QFont chipFont() const;
    bool m_selected;
};

class WorkflowsLibraryPane : public QWidget
{
    Q_OBJECT
public:
    struct Actions
    {
        std::function<void()> exportListed; // the toolbar's Export
        std::function<void(QMenu *menu, const QSet<QString> &ids)> fillRowMenu;
        std::function<void()> showLibraryFolder;
    };
    WorkflowsLibraryPane(WorkflowsPageModel &model, Actions actions, QWidget *parent = nullptr);

    WorkflowsTableView *table() const { return m_table; }
    QLineEdit *searchField() const { return m_search; }
    QLabel *subtitle() const { return m_subtitle; }
    QComboBox *projectPicker() const { return m_projects; }
    QToolButton *projectMenuButton() const { return m_projectMenu; }
    QList<WFTagChip *> chips() const;
    WFStrip *banner() const { return m_banner; }
    WFStrip *messageStrip() const { return m_message; }
    ErrorBanner *warningStrip() const { return m_warning; }
    LoadingOverlay *overlay() const { return m_overlay; }
    QToolButton *newButton() const { return m_new; }
    QToolButton *exportButton() const { return m_export; }
    QToolButton *schedulesButton() const { return m_schedules; }
    QToolButton *folderButton() const { return m_folder; }
    RefreshButton *refreshButton() const { return m_refresh; }
    // "No Matches" or "No Workflows", whichever the overlay's empty view shows.
    QString emptyTitle() const;

private:
    QWidget *header();
    QWidget *filterBar();
    QWidget *tableArea();
    QWidget *emptyView();
    void syncSubtitle();
    void syncProjects();
    void syncProjectMenu();
    void syncChips();
    void syncStrips();
    void syncOverlay();
    void syncToolbar();

    WorkflowsPageModel &m_model;
    Actions m_actions;
    QLabel *m_subtitle = nullptr;
    QLineEdit *m_search = nullptr;
    QToolButton *m_new = nullptr;
    QToolButton *m_export = nullptr;
    QToolButton *m_schedules = nullptr;
    QToolButton *m_folder = nullptr;
    RefreshButton *m_refresh = nullptr;
    QComboBox *m_projects = nullptr;
    QToolButton *m_projectMenu = nullptr;
    QWidget *m_chipRow = nullptr;
    WFStrip *m_banner = nullptr;
    WFStrip *m_message = nullptr;
    ErrorBanner *m_warning = nullptr;
    WorkflowsTableView *m_table = nullptr;
    LoadingOverlay *m_overlay = nullptr;
    QWidget *m_noMatches = nullptr;
    QWidget *m_noWorkflows = nullptr;
    bool m_syncingProjects = false;
};

} // namespace Pelorin
