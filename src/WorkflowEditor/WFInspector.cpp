#include "WFInspector.h"

#include "WFFormParts.h"
#include "WFStepFormRules.h"
#include "Widgets/Icons.h"
#include "Widgets/Theme.h"
#include "WorkflowEditorModel.h"

#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Pelorin {

WFInspector::WFInspector(WorkflowEditorModel &editor, QWidget *parent)
    : QWidget(parent)
    , m_editor(editor)
    , m_stack(new QStackedWidget(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_stack);
    auto *empty = new QWidget(m_stack);
    auto *emptyColumn = new QVBoxLayout(empty);
    m_emptyIcon = new QLabel(empty);
    m_emptyTitle = new QLabel(empty);
    QFont f = m_emptyTitle->font();
    f.setPointSizeF(f.pointSizeF() * 1.2);
    f.setWeight(QFont::DemiBold);
    m_emptyTitle->setFont(f);
    m_emptyText = formSecondary(QString(), empty, false);
    m_emptyText->setAlignment(Qt::AlignCenter);
    emptyColumn->addStretch();
    emptyColumn->addWidget(m_emptyIcon, 0, Qt::AlignHCenter);
    emptyColumn->addWidget(m_emptyTitle, 0, Qt::AlignHCenter);
    emptyColumn->addWidget(m_emptyText);
    emptyColumn->addStretch();
    emptyColumn->setContentsMargins(24, 0, 24, 0);
    m_stack->addWidget(empty);
    auto *scroll = new QScrollArea(m_stack);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_forms = new QWidget(scroll);
    m_formColumn = new QVBoxLayout(m_forms);
    m_formColumn->setContentsMargins(0, 0, 0, 0);
    m_formColumn->setSpacing(0);
    scroll->setWidget(m_forms);
    m_stack->addWidget(scroll);
    m_checkWait.setSingleShot(true);
    m_checkWait.setInterval(CheckWaitMs);
    connect(&m_checkWait, &QTimer::timeout, this, &WFInspector::endWait);
    connect(&m_editor, &WorkflowEditorModel::selectionChanged, this, &WFInspector::sync);
    connect(&m_editor, &WorkflowEditorModel::documentChanged, this, &WFInspector::sync);
    connect(&m_editor, &WorkflowEditorModel::issuesChanged, this, &WFInspector::sync);
    sync();
}

QString WFInspector::emptyTitle() const
{
    return m_stack->currentIndex() == 0 ? m_emptyTitle->text() : QString();
}

// A form put aside stays hidden for a while: selecting a step of its kind again (undo, redo, going
// back and forth) shows it instead of building one.
void WFInspector::park(WFStepForm *form)
{
    if (!form)
        return;
    form->markStale();
    form->hide();
    m_spares.prepend(form);
    while (m_spares.size() > MaxSpareForms) {
        WFStepForm *oldest = m_spares.takeLast();
        m_formColumn->removeWidget(oldest);
        oldest->deleteLater();
    }
}

WFStepForm *WFInspector::takeSpare(const QString &kindType)
{
    for (qsizetype i = 0; i < m_spares.size(); ++i) {
        if (m_spares.at(i)->kindType() == kindType)
            return m_spares.takeAt(i);
    }
    return nullptr;
}

// The shown form is put aside until it can follow the selection: a turn of its own when a form is
// to be built, so the edit that moved the selection and the new form are two short steps, not one
// long one; and after an edit, the check of it, so the form is laid out and painted once with its
// step's issues, not again when they land (a frame at most). Meanwhile it writes nothing: its path
// may name another step now.
void WFInspector::wait(bool turn)
{
    m_form->markStale();
    m_shown.reset();
    m_waiting = true;
    m_turnPassed = !turn;
    if (!turn) {
        m_checkWait.start();
        return;
    }
    QTimer::singleShot(0, this, [this] {
        m_turnPassed = true;
        if (m_editor.issuesCurrent())
            endWait();
        else
            m_checkWait.start();
    });
}

void WFInspector::endWait()
{
    m_checkWait.stop();
    m_waiting = false;
    m_waited = true;
    sync();
}

void WFInspector::sync()
{
    if (m_waiting) {
        if (m_turnPassed && m_editor.issuesCurrent())
            endWait();
        return;
    }
    const bool waited = std::exchange(m_waited, false);
    if (m_shown && m_shown->serial == m_editor.docSerial() && m_shown->selection == m_editor.selection()
        && m_shown->issues == m_editor.shownIssues())
        return;
    const bool edited = !m_shown || m_shown->serial != m_editor.docSerial();
    m_shown = Shown { m_editor.docSerial(), m_editor.selection(), m_editor.shownIssues() };
    const std::optional<WFStepPath> path = m_editor.selectedPath();
    const bool hasStep = path && WFTree::step(m_editor.doc(), *path);
    if (hasStep) {
        const WFStepKind *kind = WFStepFormRules::kindOf(m_editor.step(*path));
        const QString kindType = kind ? kind->type : QString();
        if (m_form && m_form->path() == *path && m_form->kindType() == kindType) {
            if (waited)
                m_form->retarget(*path); // writes again
            else
                m_form->refresh();
            m_stack->setCurrentIndex(1);
            return;
        }
        // Another step of the same kind (a move, a duplicate, the next step clicked) keeps the
        // form, or takes a recent form of its kind: the editors follow the step at the new path.
        const bool keeps = m_form && m_form->kindType() == kindType;
        const bool builds = !keeps
            && std::none_of(m_spares.cbegin(), m_spares.cend(),
                [&](const WFStepForm *spare) { return spare->kindType() == kindType; });
        if (m_form && !waited && (builds || (edited && !m_editor.issuesCurrent()))) {
            wait(builds);
            return;
        }
        WFStepForm *reused = keeps ? m_form : takeSpare(kindType);
        if (reused) {
            if (reused != m_form)
                park(std::exchange(m_form, reused));
            reused->retarget(*path);
            reused->show();
            m_stack->setCurrentIndex(1);
            return;
        }
        park(std::exchange(m_form, nullptr));
        m_form = new WFStepForm(m_editor, *path, m_forms);
        m_formColumn->addWidget(m_form);
        m_form->show();
        m_stack->setCurrentIndex(1);
        return;
    }
    park(std::exchange(m_form, nullptr));
    const qsizetype n = m_editor.selection().size();
    const bool several = n >= 2;
    m_emptyTitle->setText(
        several ? QStringLiteral("%1 Steps Selected").arg(n) : QStringLiteral("No Step Selected"));
    m_emptyText->setText(several
            ? QStringLiteral("Delete, duplicate, move or wrap them from the context menu.")
            : QStringLiteral("Select a step to edit its fields, or add one with the + button."));
    m_emptyIcon->setPixmap(
        Icons::pixmap(several ? QStringLiteral("square.stack.3d.up") : QStringLiteral("sidebar.right"), 36,
            Theme::secondaryLabel(), devicePixelRatioF()));
    m_stack->setCurrentIndex(0);
}

} // namespace Pelorin

#include "moc_WFInspector.cpp"
