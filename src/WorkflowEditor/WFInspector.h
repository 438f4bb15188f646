#pragma once
// The inspector column of the Steps tab: the form of the single selected step, or "No Step
// Selected", or "<n> Steps Selected". Main thread.
#include "WFStepForm.h"

#include <QSet>
#include <QTimer>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace Pelorin {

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
