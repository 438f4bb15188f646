/*
 * Turns a question into a message box and hands it to the window's presenter under an id made from
 * an owner prefix and a kind. ask() goes through present() with a maker that calls the question
 * function at each build, and present() notes the kind so that the destructor can withdraw it. The
 * presenter is held weakly, so calls that need it test it first and do nothing, or answer false,
 * once it is gone.
 */
#include "WFEditorSheets.h"

#include "Shared/OutsideText.h"
#include "Widgets/PlainMessageBox.h"
#include "Widgets/SheetPresenter.h"

#include <QPushButton>

namespace Pelorin {

namespace {
// Raised before use, so the first owner's prefix is "workflowEditor.1." and the next one's
// "workflowEditor.2."; owners can then use the same kind without sharing an id.
quint64 wfSheetsOwners = 0;
}

WFEditorSheets::WFEditorSheets(SheetPresenter *presenter)
    : m_presenter(presenter)
    , m_prefix(QStringLiteral("workflowEditor.%1.").arg(++wfSheetsOwners))
{ }

WFEditorSheets::~WFEditorSheets()
{
    // withdraw() leaves m_kinds as it is, so the list can be walked while it runs.
    for (const QString &kind : std::as_const(m_kinds))
        withdraw(kind);
}

void WFEditorSheets::present(const QString &kind, std::function<QDialog *(QWidget *parent)> make,
    std::function<void()> dismissed, const QObject *place)
{
    if (!m_presenter)
        return;
    if (!m_kinds.contains(kind))
        m_kinds.append(kind);
    SheetPresenter::Sheet sheet;
    sheet.id = id(kind);
    sheet.make = std::move(make);
    sheet.dismissed = std::move(dismissed);
    sheet.rank = SheetPresenter::Other;
    sheet.place = place;
    m_presenter->present(std::move(sheet));
}

void WFEditorSheets::ask(
    const QString &kind, std::function<Question()> question, std::function<void()> dismissed)
{
    present(
        kind, [question = std::move(question)](QWidget *parent) { return messageBox(question(), parent); },
        std::move(dismissed));
}

void WFEditorSheets::withdraw(const QString &kind)
{
    if (m_presenter)
        m_presenter->withdraw(id(kind));
}

bool WFEditorSheets::isAsking(const QString &kind) const
{
    return m_presenter && (m_presenter->isShowing(id(kind)) || m_presenter->isQueued(id(kind)));
}

QMessageBox *WFEditorSheets::messageBox(const Question &question, QWidget *parent)
{
    if (question.answers.isEmpty())
        return nullptr;
    auto *box = new QMessageBox(question.icon, question.title, question.text, QMessageBox::NoButton, parent);
    // Keeps Qt from detecting markup in the text and rendering it as rich text.
    box->setTextFormat(Qt::PlainText);
    if (!question.informative.isEmpty())
        setPlainInformativeText(box, question.informative);
    for (qsizetype i = 0; i < question.answers.size(); ++i) {
        const Answer &answer = question.answers.at(i);
        QPushButton *button = answer.title.isEmpty() ? box->addButton(QMessageBox::Cancel)
                                                     : box->addButton(answer.title, answer.role);
        // The initial defaultAnswer of -1 matches no index, which leaves the default button to Qt.
        if (i == question.defaultAnswer)
            box->setDefaultButton(button);
        // buttonClicked reports whichever button was clicked, so each handler compares it with its
        // own. The act is copied because the question may be a temporary, as it is in ask().
        if (answer.act) {
            // The box tells of the click before it closes, so the answer lands before any dismissal.
            QObject::connect(
                box, &QMessageBox::buttonClicked, box, [button, act = answer.act](QAbstractButton *clicked) {
                    if (clicked == button)
                        act();
                });
        }
    }
    return box;
}

WFEditorSheets::Question wfDeleteScheduleQuestion(const Outside &workflowName, std::function<void()> remove)
{
    WFEditorSheets::Question question;
    question.title = ShownText::ours(QStringLiteral("Delete Schedule"));
    question.text = OutsideText::sentence(QStringLiteral("Delete the schedule for “%1”?"), workflowName);
    question.answers = { { QString(), QMessageBox::RejectRole, {} },
        { QStringLiteral("Delete"), QMessageBox::DestructiveRole, std::move(remove) } };
    return question;
}

} // namespace Pelorin
