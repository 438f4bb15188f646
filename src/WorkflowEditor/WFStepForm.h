#pragma once
// The inspector column of the Steps tab and the form of the selected step: a header with the
// kind and a type menu, the step's issues, one editor per field of its kind, its nested slots and
// branches, the execution options every step has, its raw JSON, and Delete Step. The form is built
// when the selected path (or the step's kind) changes; any other change of the document updates
// its editors in place, so the field being typed in keeps focus and cursor. Every write is one
// editor change ("Edit Step", coalesced per step). Main thread.
#include "Workflows/WFStepTree.h"
#include "Workflows/WFValidator.h"

#include <QSet>

#include <QTimer>
#include <QWidget>
#include <functional>

class QLabel;
class QLayout;
class QPlainTextEdit;
class QLineEdit;
class QStackedWidget;
class QVBoxLayout;

namespace Pelorin {

class WorkflowEditorModel;
struct WFStepField;

// Rows of key = value text pairs. Fills from the host's pairs and refills when they change
// elsewhere; writes every row (empty and repeated keys included) after each change of the rows.
class WFKeyValueEditor : public QWidget
{
    Q_OBJECT
public:
    using Pairs = QList<std::pair<QString, QString>>;
    WFKeyValueEditor(
        const QString &keyPlaceholder, std::function<void(const Pairs &)> write, QWidget *parent = nullptr);
    // The host's current pairs: refills the rows unless they already say the same.
    void show(const Pairs &pairs);
    Pairs rows() const;
    QList<QLineEdit *> keyFields() const;
    void addRow();

private:
    void appendRow(const QString &key, const QString &value);
    void written();

    QString m_keyPlaceholder;
    std::function<void(const Pairs &)> m_write;
    QVBoxLayout *m_rows;
    Pairs m_lastShown;
};

// The selected step as pretty JSON with Apply and Reset; Apply accepts an object with a "type"
// that has a text form.
class WFStepJSONEditor : public QWidget
{
    Q_OBJECT
public:
    WFStepJSONEditor(std::function<void(const JSONValue &)> write, QWidget *parent = nullptr);
    void follow(const JSONValue &step); // the step changed: the text follows, the error clears
    void apply();
    void reset();
    QPlainTextEdit *editor() const { return m_text; }
    QString error() const;

private:
    void setError(const QString &error);
    std::function<void(const JSONValue &)> m_write;
    JSONValue m_step;
    QPlainTextEdit *m_text;
    QLabel *m_error;
};

class WFStepForm : public QWidget
{
    Q_OBJECT
public:
    WFStepForm(WorkflowEditorModel &editor, WFStepPath path, QWidget *parent = nullptr);
    const WFStepPath &path() const { return m_path; }
    QString kindType() const { return m_kindType; }
    // Reads the step again into every editor.
    void refresh();
    QWidget *field(const QString &key) const { return m_fields.value(key); }
    // Made when the JSON section is first opened.
    WFStepJSONEditor *jsonEditor() const { return m_json; }
    void convertTo(const QString &type);
    // About to be replaced: its edits are no longer written.
    void markStale() { m_stale = true; }
    // Shows the step of the same kind at `path`: the editors stay, their values follow.
    void retarget(const WFStepPath &path);

private:
    struct Refresher
    {
        std::function<void(const JSONValue &)> apply;
    };
    // The caption, editor and help text of one field, made in `box`.
    QLayout *fieldEditor(const WFStepField &field, QWidget *box);
    QWidget *nestedSection();
    // A section under a toggle, made by `make` (in the box it is given) when first opened.
    QLayout *collapsible(const QString &title, bool *open, std::function<QWidget *(QWidget *)> make);
    void write(const JSONValue &step);
    QLabel *issueLabel(const std::optional<QString> &field, QWidget *parent = nullptr);

    WorkflowEditorModel &m_editor;
    WFStepPath m_path;
    QString m_kindType;
    QLabel *m_location = nullptr;
    QList<Refresher> m_refreshers;
    QList<WFIssue> m_issues; // of this step, as of the last refresh
    QHash<QString, QWidget *> m_fields;
    WFStepJSONEditor *m_json = nullptr;
    bool m_showJSON = false;
    bool m_showCommon = false;
    bool m_stale = false;
};

// Shows the form of the single selected step, or "No Step Selected", or "<n> Steps Selected".
class WFInspector : public QWidget
{
    Q_OBJECT
public:
    explicit WFInspector(WorkflowEditorModel &editor, QWidget *parent = nullptr);
    WFStepForm *form() const { return m_form; }
    QString emptyTitle() const;

private:
    // Forms of the kinds last shown, one each: an edit, a wrap and their undo go between four or
    // five kinds (the step, its neighbour, the wrapper, an inserted one) and an empty selection.
    static constexpr qsizetype MaxSpareForms = 8;
    static constexpr int CheckWaitMs = 32;
    void sync();
    void wait(bool turn);
    void endWait();
    void park(WFStepForm *form);
    WFStepForm *takeSpare(const QString &kindType);
    WorkflowEditorModel &m_editor;
    QStackedWidget *m_stack;
    QWidget *m_forms = nullptr; // the scroll area's content: the shown form and the hidden spares
    QVBoxLayout *m_formColumn = nullptr;
    QList<WFStepForm *> m_spares; // most recent first
    QLabel *m_emptyTitle;
    QLabel *m_emptyText;
    QLabel *m_emptyIcon;
    WFStepForm *m_form = nullptr;
    // What the column last showed: one edit signals the document, the issues and the selection,
    // and only the first of them finds anything new.
    struct Shown
    {
        quint64 serial = 0;
        QSet<QString> selection;
        QList<WFIssue> issues;
    };
    std::optional<Shown> m_shown;
    // The form follows another step once the turn has passed and the check of the edit landed.
    bool m_waiting = false;
    bool m_turnPassed = false;
    bool m_waited = false;
    QTimer m_checkWait; // the longest the form waits for the check
};

} // namespace Pelorin
