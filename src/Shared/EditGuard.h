#pragma once
// The one guard of unsaved edits. A page, sheet or popover that edits holds its edit here for its
// owner's life; every way out that would drop an edit (another page, a window's close, quit, the
// runner's restart, stop or sign-out, the cloud's sign-out, a sheet's own close) asks the guard
// first. The guard asks once for all the edits a way out drops that hold unsaved changes, with the
// question of the one held last (the innermost: a sheet over its page): Cancel keeps them and the way
// out does nothing; once the user lets them go each is discarded and the way out goes on.
//
// Widget-free: an edit brings its own question (Widgets/EditGuards.h builds them), and what a way out
// drops is told by QObject parentage: the edits whose owner or place is one of the way out's roots or
// inside one. Main thread.
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

namespace Pelorin {

class EditGuard : public QObject
{
    Q_OBJECT
public:
    // Where the edits live that one kind of way out drops: the window's page (another page), a
    // runner account's pages and panes (a restart, stop or sign-out of the runner), a cloud
    // account's (a sign-out of the cloud). Their roots register with addPlace().
    enum class Place { Page, Runner, Cloud };
    Q_ENUM(Place)

    // What a way out drops: every edit, the edits inside one object, or those inside a place's roots.
    class Scope
    {
    public:
        static Scope everything() { return Scope(); }
        static Scope within(const QObject *root)
        {
            Scope scope;
            scope.m_root = root;
            scope.m_all = false;
            return scope;
        }
        static Scope place(Place place)
        {
            Scope scope;
            scope.m_place = place;
            scope.m_all = false;
            return scope;
        }

    private:
        friend class EditGuard;
        Scope() = default;
        bool m_all = true;
        QPointer<const QObject> m_root;
        std::optional<Place> m_place;
    };

    struct Edit
    {
        // The edit holds unsaved changes now.
        std::function<bool()> edited;
        // Opens the question over the edit and returns it (the guard asks nothing more while it
        // lives); `answer(true)` once the user lets the changes go, `answer(false)` however else it
        // ends. Called with an edit that holds changes.
        std::function<QObject *(std::function<void(bool discard)> answer)> ask;
        // Drops the changes: reverts them, or closes the sheet without asking. Optional.
        std::function<void()> discard;
    };

    using QObject::QObject;
    ~EditGuard() override;

    // `owner` holds `edit` until it is destroyed or released; holding again replaces the edit.
    // `place`: what must go for the edit to be lost, the owner when none (a sheet of the window's
    // presenter names the page that asked for it).
    void hold(QObject *owner, Edit edit, const QObject *place = nullptr);
    void release(const QObject *owner);
    // `root` and everything inside it belong to `place` for the root's life (and are attached).
    void addPlace(Place place, QObject *root);
    // Everything inside `root` (a window) finds this guard with of(): a sheet opened there holds
    // its edit here without being told.
    void attach(QObject *root);
    // The guard attached to `object` or to the nearest of its parents; none outside every window.
    static EditGuard *of(const QObject *object);

    // The owners of the edits `scope` drops that hold unsaved changes now, in the order held.
    QList<QObject *> edited(const Scope &scope) const;
    // The owners of every edit `scope` drops, changed or not, in the order held.
    QList<QObject *> held(const Scope &scope) const;
    // A question of the guard is open.
    bool isAsking() const { return !m_question.isNull(); }

    // A way out: false when nothing `scope` drops holds unsaved changes (leave() is not called), or
    // while an agreed leave() runs; true when it asks (or a question is open already): leave() runs
    // once the user lets the changes go, after each edit was discarded, and never when the user
    // stays. While an agreed leave() runs, nothing asks again.
    bool ask(const Scope &scope, std::function<void()> leave);
    // Runs leave() now and returns true, or returns false and leaves it to the question.
    bool leave(const Scope &scope, const std::function<void()> &leave);

Q_SIGNALS:
    // A way out of `place` goes on: nothing there held a change, or the user let them go. What the
    // place keeps hidden for its account's return goes with it.
    void placeLeft(Pelorin::EditGuard::Place place);

private:
    struct Held
    {
        QPointer<QObject> owner;
        QPointer<const QObject> place;
        Edit edit;
    };
    struct Root
    {
        Place place;
        QPointer<QObject> root;
    };

    bool drops(const Scope &scope, const Held &held) const;
    QList<Held> heldEdited(const Scope &scope) const;
    void prune();

    QList<Held> m_held;
    QList<Root> m_places;
    QList<QPointer<QObject>> m_attached;
    QPointer<QObject> m_question;
    bool m_agreed = false; // an agreed leave() runs
};

} // namespace Pelorin
