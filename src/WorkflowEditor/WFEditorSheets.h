#pragma once
// The questions the editor, its tabs and the schedules table ask: window-modal sheets through the
// window's presenter at the lowest urgency, so an approval that comes meanwhile shows first and the
// question returns after it. A sheet is built again each time it returns, from what its maker reads
// then. What an owner still asks is withdrawn when the owner goes. Main thread.
#include "Shared/Outside.h"
#include "Shared/ShownText.h"
#include "Widgets/SheetPresenter.h"

#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <functional>

namespace Pelorin {

class WFEditorSheets
{
public:
    struct Answer
    {
        QString title; // empty: the standard Cancel button
        QMessageBox::ButtonRole role = QMessageBox::RejectRole;
        std::function<void()> act; // on its click, before the sheet closes
    };
    struct Question
    {
        QMessageBox::Icon icon = QMessageBox::Warning;
        ShownText title;
        ShownText text;
        ShownText informative;
        QList<Answer> answers; // none: nothing to ask any more
        int defaultAnswer = -1;
    };

    explicit WFEditorSheets(SheetPresenter *presenter);
    ~WFEditorSheets();
    WFEditorSheets(const WFEditorSheets &) = delete;
    WFEditorSheets &operator=(const WFEditorSheets &) = delete;

    // Shows `kind`'s sheet unless it is showing or waiting. `dismissed`: closed by the user, any way.
    // `place`: the view the sheet goes with (see SheetPresenter::Sheet).
    void present(const QString &kind, std::function<QDialog *(QWidget *parent)> make,
        std::function<void()> dismissed = {}, const QObject *place = nullptr);
    void ask(const QString &kind, std::function<Question()> question, std::function<void()> dismissed = {});
    // Closes `kind`'s sheet without its dismissal, or drops it from the line.
    void withdraw(const QString &kind);
    bool isAsking(const QString &kind) const;
    SheetPresenter *presenter() const { return m_presenter; }

    static QMessageBox *messageBox(const Question &question, QWidget *parent);

private:
    QString id(const QString &kind) const { return m_prefix + kind; }

    QPointer<SheetPresenter> m_presenter; // the window's; it may go first
    QString m_prefix;
    QStringList m_kinds;
};

// "Delete the schedule for “name”?" with Cancel and Delete.
WFEditorSheets::Question wfDeleteScheduleQuestion(const Outside &workflowName, std::function<void()> remove);

} // namespace Pelorin
