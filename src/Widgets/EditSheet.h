#pragma once
// The views' side of the edit guard (Shared/EditGuard.h): the one question before unsaved changes
// are lost, a page's or popover's edit held with the guard, and the sheet whose own close asks.
//
// An EditSheet is a dialog whose every close by the user (Escape, Cancel, its close button, the
// window's close) asks "Discard unsaved changes?" while it holds an unsaved edit: Cancel keeps the
// sheet as it is, "Discard Changes" closes it. Shown in a window the guard is attached to (or given
// one), it holds its edit there, so every way out of the guard that drops the sheet asks too. Unless the
// sheet says otherwise, it holds an edit once the user changed one of its fields since it opened (or since
// markClean()): typed into a text field, picked in a combo box, clicked a check box, radio or other checkable
// button, stepped a spin box it had focused. accept() and done() close without asking.
//
// A sheet whose Save goes to the runner or the cloud saves through submit(): it stays open, with
// what was typed, until the save succeeds, and a failed save says why inside the sheet. Main thread.
#include "Shared/EditGuard.h"
#include "Shared/ShownText.h"

#include <QCoroTask>
#include <QDialog>
#include <QFrame>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QVariant>
#include <functional>
#include <optional>

class QLabel;
class QMessageBox;

namespace Pelorin {

// "Discard unsaved changes?" over `over`, with "Discard Changes" and Cancel (the default);
// done(true) once the changes may go. The box deletes itself once closed.
QMessageBox *askDiscardChanges(QWidget *over, std::function<void(bool discard)> done);

// `owner` (a page, a popover) holds an edit with `guard` for its life while `edited()`: the question
// opens over the owner (a popup's over the widget it pops from, the popup hidden first); `discard`
// drops the changes once the user lets them go. `place`: see EditGuard::hold().
void guardEdit(QWidget *owner, EditGuard &guard, std::function<bool()> edited,
    std::function<void()> discard = {}, const QObject *place = nullptr);

// A control in an edit that changes what is shown, not what is edited (a sheet's tabs): a click on
// it or on a button inside it is no edit. A dialog marked so is a question whose fields answer it
// (a password, a new name, "RESTORE"): closing it is the answer no, never an edit lost.
void markNotAnEdit(QWidget *control);

// Whether the user changed a field of `area` from the value it held when loaded (when it was made,
// last set by the program, or last marked clean): a text field or area, a combo box, a checkable
// button, a spin box. A field is watched from when it first shows, so rows and tabs built later
// count too; only what the user's own input does counts (a program's setText() or setChecked() is a
// new loaded value), and a field put back as it was loaded is no edit. `Text`: only what is typed
// (text fields and areas, spin boxes), for a pane whose pickers act at once or choose what is shown.
class FieldEdits : public QObject
{
public:
    enum class Kinds { All, Text };
    explicit FieldEdits(QWidget *area, Kinds kinds = Kinds::All);
    bool changed() const;
    void markClean();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Field
    {
        QPointer<QWidget> widget;
        QVariant loaded; // invalid: a text area whose loaded text was not kept (it was read-only)
        QVariant before; // a picker's value before its latest change
        bool touched = false; // a picker or spin box the user changed since it was loaded
    };
    void watch(QWidget *widget);
    void changedBy(QWidget *field, bool user);
    void touch(QWidget *field);
    bool differs(const Field &field) const;
    void settleChanges();

    QWidget *m_area;
    Kinds m_kinds;
    QHash<QWidget *, Field> m_fields;
    QSet<QWidget *> m_pending; // pickers changed this turn, by the user unless no user signal follows
    QPointer<QWidget> m_stepping; // the spin box an input event goes to now
    bool m_settling = false;
    bool m_userTurn = false;
};

// The edit a host of editable fields holds with the guard of the window it shows in: every field
// inside `host` (added later too) the user changed from its loaded value, unless it or a part that
// holds it is marked not an edit (markNotAnEdit), and whatever `alsoEdited` tells (a draft a model
// keeps, a list of rows). It joins at the host's first show that finds the window's guard, for the
// host's life; `discard` drops the changes once the user lets them go. A host that reloads what
// its fields show calls markClean().
class HeldFields : public QObject
{
public:
    explicit HeldFields(QWidget *host, std::function<bool()> alsoEdited = {},
        std::function<void()> discard = {}, FieldEdits::Kinds kinds = FieldEdits::Kinds::All);
    bool isEdited() const;
    void markClean() { m_fields->markClean(); }
    FieldEdits &fields() const { return *m_fields; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void join();

    QWidget *m_host;
    FieldEdits *m_fields;
    std::function<bool()> m_alsoEdited;
    std::function<void()> m_discard;
    bool m_joined = false;
};

// The panes of a host that builds a tab's pane each time its tab is chosen: a pane left while it
// holds an unsaved edit (with the guard of the host's window) is kept, hidden, and comes back when
// its tab is chosen again, what was typed in it as it was.
class KeptTabPanes
{
public:
    explicit KeptTabPanes(QWidget *host)
        : m_host(host)
    { }
    // The panes it keeps or retired go with it, ahead of the members declared before it (the model
    // they read), not after them with the host's children.
    ~KeptTabPanes();
    KeptTabPanes(const KeptTabPanes &) = delete;
    KeptTabPanes &operator=(const KeptTabPanes &) = delete;
    // True when `pane`, left for another tab, is kept for `tab`; else the caller retires it.
    bool keep(int tab, QWidget *pane);
    // `pane`, left for another tab and not kept: hidden, and deleted once a call of its own that may
    // still be running (a link to another tab) has returned.
    void retire(QWidget *pane);
    // The pane kept for `tab`, shown, or none.
    QWidget *take(int tab);

private:
    QWidget *m_host;
    QHash<int, QPointer<QWidget>> m_panes;
    QList<QPointer<QWidget>> m_retired;
};

// A page that edits in place (a list and its editor): its edit, and every field inside it, is
// held by construction (HeldFields).
class EditPage : public QWidget
{
public:
    EditPage(std::function<bool()> edited, std::function<void()> discard, QWidget *parent = nullptr);
    HeldFields &heldFields() const { return *m_edit; }

private:
    HeldFields *m_edit;
};

// A popover that edits: a popup frame whose edit, and every field inside it, is held by construction.
class EditPopover : public QFrame
{
public:
    EditPopover(QWidget *parent, std::function<bool()> edited, std::function<void()> discard = {});
    HeldFields &heldFields() const { return *m_edit; }

private:
    HeldFields *m_edit;
};

class EditSheet : public QDialog
{
    Q_OBJECT
public:
    explicit EditSheet(QWidget *parent = nullptr);
    ~EditSheet() override;

    // Holds the sheet's edit with `guard` (every way out of it that drops the sheet asks) and asks
    // through it when the sheet is closed. `place`: see EditGuard::hold(); a sheet of the window's
    // presenter names the page it belongs to. Without a call, the sheet holds its edit with the
    // guard of its window when it first shows; a sheet with no guard asks only at its own close.
    void guardEdits(EditGuard &guard, const QObject *place = nullptr);
    // The sheet's own test of an unsaved edit, in place of fieldsEdited().
    void setEdited(std::function<bool()> edited) { m_edited = std::move(edited); }
    bool isEdited() const;
    // The user changed a field since the sheet was made or markClean().
    bool fieldsEdited() const;
    // What the fields hold now is saved: no edit until the user changes one again.
    void markClean();
    // The open question, none when none.
    QMessageBox *question() const;

    // Escape, Cancel, the close button and the window's close: asks first while the sheet holds an
    // edit, then rejectNow().
    void reject() final;
    void setVisible(bool visible) override;

    // A save that ends with nothing when it succeeded, or with the failure's text.
    using Save = std::function<QCoro::Task<std::optional<ShownText>>()>;
    // Runs `save` with the sheet open: it closes (accept()) once the save succeeded; a failure's
    // text shows in saveError() and the sheet stays as it was. A press while a save runs does
    // nothing; the sheet's own save button follows submittingChanged().
    void submit(Save save);
    bool isSubmitting() const { return m_submitting; }
    // The failed save's text, in the sheet's layout (before its last row, the buttons, as a rule).
    QLabel *saveError() const { return m_saveError; }

Q_SIGNALS:
    void submittingChanged(bool submitting);

protected:
    // Closes the sheet as the user asked, without asking: QDialog::reject() unless the sheet has a
    // way of its own (one that tells its model first, or refuses while a request runs).
    virtual void rejectNow();

private:
    EditGuard::Edit edit();
    void closeNow();
    void placeSaveError();
    QCoro::Task<> submitTask(Save save);
    void setSubmitting(bool submitting);

    FieldEdits *m_fields;
    std::function<bool()> m_edited;
    QPointer<EditGuard> m_guard;
    EditGuard m_own; // asks at the sheet's own close when no guard is given
    QPointer<QMessageBox> m_question;
    QLabel *m_saveError;
    bool m_submitting = false;
};

} // namespace Pelorin
