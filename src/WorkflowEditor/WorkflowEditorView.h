#pragma once
// The workflow editor page: a toolbar (back, the tab picker, Add Step, the issues button with its
// popover, Run, Save, the inspector toggle), the banners, and the selected tab. It owns its model;
// showing the page loads it and makes its undo history the window's active one (the window's
// QUndoGroup, found as a child of the top-level window), hiding it keeps drafts and the quit hook.
// Page keys: Ctrl+S, Ctrl+Return, Ctrl+Alt+I. Its dialogs are the window's sheets. Main thread.
#include "WFEditorSheets.h"
#include "WFScheduleModels.h"
#include "WorkflowEditorModel.h"

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QPushButton;
class QTableWidget;
class QStackedWidget;
class QToolButton;
class QSplitter;
class QVBoxLayout;

namespace Pelorin {

class SegmentedControl;
class SheetPresenter;
class WFStepOutline;
class WFInspector;

// One line of text elided in its middle to the width it gets, the whole text as its tooltip when
// cut. It asks for its text's width but makes do with a few characters, so a long workflow name
// never widens the toolbar (nor the window).
class WFElidedLabel : public QWidget
{
public:
    explicit WFElidedLabel(QWidget *parent = nullptr);
    // `roomFor`, when longer, is the width asked for: a text that comes and goes (" — Edited")
    // then moves nothing.
    void setText(const QString &text, const QString &roomFor = {});
    QString text() const { return m_text; }
    // The text as painted at the current width.
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void syncToolTip();

    QString m_text;
    QString m_roomFor;
};

// The issues popover under the toolbar's issues button: "Problems" with "Check with Runner", then
// "No problems found." or one row per issue; a row opens its issue. A popup window: a click
// outside closes it, and closing it clears the editor's showIssues.
class WFIssuesPopover : public QFrame
{
    Q_OBJECT
public:
    WFIssuesPopover(WorkflowEditorModel &model, QWidget *parent);
    // Fills it again from the editor (its issues, whether a check runs).
    void sync();
    QPushButton *checkButton() const { return m_check; }
    QList<QPushButton *> rows() const { return m_rows; }

protected:
    void hideEvent(QHideEvent *event) override;

private:
    QPointer<WorkflowEditorModel> m_model;
    QPushButton *m_check;
    QVBoxLayout *m_list;
    QList<QPushButton *> m_rows;
    QList<WFIssue> m_shown;
    bool m_filled = false;
};

class WorkflowEditorView : public QWidget
{
    Q_OBJECT
public:
    WorkflowEditorView(WorkflowLibrary &library, WFRunnerLink runner, WFEditorSeed seed,
        WorkflowEditorModel::Callbacks callbacks, SheetPresenter &sheets, QWidget *parent = nullptr);
    ~WorkflowEditorView() override;

    WorkflowEditorModel &model() { return *m_model; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *runButton() const { return m_run; }
    QPushButton *issuesButton() const { return m_issues; }
    QWidget *addStepMenu() const { return m_addStep; }
    QPushButton *inspectorButton() const { return m_inspectorToggle; }
    QWidget *tabContent() const { return m_tabContent; }
    WFIssuesPopover *issuesPopover() const { return m_popover; }
    QString bannerTexts() const; // the strips shown, one a line (tests)
    QString windowTitleText() const;
    WFElidedLabel *titleLabel() const { return m_title; }
    WFElidedLabel *subtitleLabel() const { return m_subtitle; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *buildToolbar();
    void syncState();
    void syncTab();
    void syncBanners();
    void showIssuesPopover();
    void askToClose();
    void showConflict();
    void showInputsSheet();
    void attachUndo(bool active);
    struct ShownSymbol
    {
        QString symbol;
        QRgb tint = 0;
        bool tinted = false;
        friend bool operator==(const ShownSymbol &, const ShownSymbol &) = default;
    };
    static void setSymbol(
        QAbstractButton *button, ShownSymbol &shown, const QString &symbol, const QColor &tint = QColor());
    void holdIssuesWidth(int errors);

    WorkflowEditorModel *m_model;
    WFEditorSheets m_sheets;
    QWidget *m_body = nullptr;
    QStackedWidget *m_pages;
    QLabel *m_loadError;
    WFElidedLabel *m_title;
    WFElidedLabel *m_subtitle;
    SegmentedControl *m_tabs;
    QWidget *m_addStep;
    QPushButton *m_issues;
    QPushButton *m_run;
    QPushButton *m_save;
    QPushButton *m_inspectorToggle;
    ShownSymbol m_issuesSymbol;
    ShownSymbol m_saveSymbol;
    struct IssuesHeld
    {
        qsizetype digits = 0;
        qint64 icon = 0;
        QFont font;
        QString text;
        friend bool operator==(const IssuesHeld &, const IssuesHeld &) = default;
    };
    std::optional<IssuesHeld> m_issuesHeld;
    struct ToolbarShown
    {
        bool loaded = false;
        std::optional<ShownText> loadError;
        Outside title;
        bool dirty = false;
        QString subtitle;
        WFEditorTab tab = WFEditorTab::Steps;
        int errors = 0;
        bool canRun = false;
        bool canSave = false;
        bool saving = false;
        friend bool operator==(const ToolbarShown &, const ToolbarShown &) = default;
    };
    std::optional<ToolbarShown> m_toolbarShown; // what the bar was last set to
    QVBoxLayout *m_banners;
    QWidget *m_tabContent = nullptr;
    QVBoxLayout *m_contentHost;
    WFEditorTab m_shownTab = WFEditorTab::Steps;
    bool m_tabBuilt = false;
    QWidget *m_inspectorColumn = nullptr;
    struct BannersShown
    {
        bool jsonDraft = false;
        bool restoredDraft = false;
        std::optional<WorkflowEditorModel::Message> message;
        friend bool operator==(const BannersShown &, const BannersShown &) = default;
    };
    std::optional<BannersShown> m_bannersShown;
    QPointer<WFIssuesPopover> m_popover;
};

} // namespace Pelorin
