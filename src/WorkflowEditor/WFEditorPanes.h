#pragma once
// The editor's Inputs, Settings, JSON, History and Schedule tabs. Each is made when its tab is
// shown and dropped when another is chosen; it works on the editor's document through the
// editor's binding (one undoable edit per write, named for the tab) and follows the document in
// place. Main thread.
#include "WFEditorSheets.h"
#include "WFHistoryModel.h"
#include "WFJSONEditorModel.h"
#include "WFLineDiff.h"
#include "WFScheduleModels.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QVBoxLayout;
class QFormLayout;
class QComboBox;
class QCheckBox;
class QLineEdit;

namespace Pelorin {

class WorkflowEditorModel;
class ErrorBanner;

class WFInputsEditor : public QWidget
{
    Q_OBJECT
public:
    explicit WFInputsEditor(WorkflowEditorModel &editor, QWidget *parent = nullptr);

private:
    void rebuild();
    void refresh();
    void write(const JSONValue &doc);

    WorkflowEditorModel &m_editor;
    QVBoxLayout *m_sections;
    qsizetype m_shownCount = -1;
    QList<std::function<void()>> m_refreshers;
};

class WFSettingsEditor : public QWidget
{
    Q_OBJECT
public:
    WFSettingsEditor(WorkflowEditorModel &editor, SheetPresenter *sheets, QWidget *parent = nullptr);
    // POST /projects with the trimmed name; the new project is chosen after the list reloads.
    QCoro::Task<> createProject(QString name);

private:
    void refresh();
    void write(const JSONValue &doc);

    WorkflowEditorModel &m_editor;
    WFEditorSheets m_sheets;
    QString m_newProjectName; // kept while its sheet waits behind another
    QList<std::function<void()>> m_refreshers;
};

class WFJSONEditor : public QWidget
{
    Q_OBJECT
public:
    explicit WFJSONEditor(WorkflowEditorModel &editor, QWidget *parent = nullptr);
    static std::expected<JSONValue, QString> parse(const QString &text)
    {
        return WFJSONEditorModel::parse(text);
    }
    WFJSONEditorModel &model() { return *m_model; }
    QPlainTextEdit *text() const { return m_text; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sync();
    WFJSONEditorModel *m_model;
    QPlainTextEdit *m_text;
    QLabel *m_status;
    QPushButton *m_revert;
    QPushButton *m_format;
    QPushButton *m_apply;
};

// Rows of a line diff; the diff is computed off the main thread.
class WFLineDiffView : public QWidget
{
    Q_OBJECT
public:
    explicit WFLineDiffView(QWidget *parent = nullptr);
    void compare(const QString &oldText, const QString &newText);
    QList<WFLineDiffLine> lines() const { return m_lines; }

private:
    QCoro::Task<> run(QString oldText, QString newText, quint64 serial);
    QLabel *m_same;
    QPlainTextEdit *m_text;
    QList<WFLineDiffLine> m_lines;
    quint64 m_serial = 0;
};

class WFHistoryPane : public QWidget
{
    Q_OBJECT
public:
    WFHistoryPane(WorkflowEditorModel &editor, SheetPresenter *sheets, QWidget *parent = nullptr);
    WFHistoryModel &model() { return *m_model; }

private:
    void sync();
    void syncDetail();
    void confirmRevert(const WFVersion &version);

    WorkflowEditorModel &m_editor;
    WFEditorSheets m_sheets;
    WFHistoryModel *m_model;
    QTableWidget *m_table;
    QWidget *m_overlay;
    QLabel *m_overlayText;
    QWidget *m_detail;
    QWidget *m_placeholder;
    QLabel *m_detailTitle;
    QPushButton *m_revert;
    ErrorBanner *m_error;
    WFLineDiffView *m_diff;
};

class WorkflowScheduleEditor : public QWidget
{
    Q_OBJECT
public:
    WorkflowScheduleEditor(WorkflowEditorModel &editor, SheetPresenter *sheets,
        Clock &clock = Clock::system(), QWidget *parent = nullptr);
    WFScheduleEditorModel &model() { return *m_model; }

private:
    void sync();
    WFScheduleEditorModel::Inputs inputsNow() const;

    WorkflowEditorModel &m_editor;
    WFEditorSheets m_sheets;
    WFScheduleEditorModel *m_model;
    QLabel *m_notice;
    QLabel *m_status;
    QComboBox *m_preset;
    QLineEdit *m_cron;
    QComboBox *m_zone;
    QCheckBox *m_enabled;
    QLabel *m_preview;
    QLabel *m_message;
    QPushButton *m_primary;
    QPushButton *m_toggle;
    QPushButton *m_delete;
};

} // namespace Pelorin
