/*
 * Keeps a list of held edits and decides, for a given scope, which of them would be lost. Queries
 * and questions go through drops(), which walks QObject parents from an edit's owner and place up
 * to the scope's roots. ask() opens one question and keeps the rest of the work in a callback;
 * leave() wraps it for callers that go on at once when nothing is edited. QPointers let owners,
 * places and roots be destroyed at any time without telling the guard.
 */
#include "Shared/EditGuard.h"

#include <QVariant>
#include <algorithm>
#include <memory>

namespace Pelorin {

namespace {
const char attachedGuard[] = "pelorinEditGuard";

bool isInside(const QObject *object, const QObject *root)
{
    for (; object; object = object->parent()) {
        if (object == root)
            return true;
    }
    return false;
}
} // namespace

EditGuard::~EditGuard()
{
    // The roots hold a plain pointer to this guard in their property; left there, of() would read
    // it after the guard is gone.
    for (const QPointer<QObject> &root : std::as_const(m_attached)) {
        if (root)
            root->setProperty(attachedGuard, QVariant());
    }
}

void EditGuard::attach(QObject *root)
{
    if (!root)
        return;
    m_attached.removeIf([](const QPointer<QObject> &attached) { return !attached; });
    m_attached.append(root);
    root->setProperty(attachedGuard, QVariant::fromValue(static_cast<QObject *>(this)));
}

EditGuard *EditGuard::of(const QObject *object)
{
    for (; object; object = object->parent()) {
        // A property that is unset or was cleared casts to null, so the walk goes on to the parent
        // and the nearest attached guard wins.
        if (auto *guard = qobject_cast<EditGuard *>(object->property(attachedGuard).value<QObject *>()))
            return guard;
    }
    return nullptr;
}

void EditGuard::hold(QObject *owner, Edit edit, const QObject *place)
{
    if (!owner)
        return;
    // Removing first also moves a repeated hold to the end: A, B, then A again leaves B, A, so A's
    // question is the one asked.
    release(owner);
    m_held.append({ owner, place ? place : owner, std::move(edit) });
}

void EditGuard::release(const QObject *owner)
{
    m_held.removeIf([owner](const Held &held) { return held.owner == owner; });
    prune();
}

void EditGuard::addPlace(Place place, QObject *root)
{
    prune();
    if (!root)
        return;
    m_places.append({ place, root });
    attach(root);
}

void EditGuard::prune()
{
    // An edit is dead once either its owner or its place is destroyed. The const queries can't
    // prune, so drops() skips such entries itself.
    m_held.removeIf([](const Held &held) { return !held.owner || !held.place; });
    m_places.removeIf([](const Root &root) { return !root.root; });
}

bool EditGuard::drops(const Scope &scope, const Held &held) const
{
    if (!held.owner || !held.place)
        return false;
    if (scope.m_all)
        return true;
    // The edit is lost when its owner goes, or its place.
    const auto inside = [&](const QObject *root) {
        return root && (isInside(held.owner, root) || isInside(held.place, root));
    };
    if (scope.m_place) {
        return std::any_of(m_places.begin(), m_places.end(),
            [&](const Root &root) { return root.place == *scope.m_place && inside(root.root); });
    }
    // A null or since destroyed root matches nothing, so that scope drops no edit rather than all
    // of them.
    return inside(scope.m_root);
}

QList<EditGuard::Held> EditGuard::heldEdited(const Scope &scope) const
{
    QList<Held> result;
    for (const Held &held : m_held) {
        if (drops(scope, held) && held.edit.edited && held.edit.edited())
            result.append(held);
    }
    return result;
}

QList<QObject *> EditGuard::held(const Scope &scope) const
{
    QList<QObject *> owners;
    for (const Held &held : m_held) {
        if (drops(scope, held))
            owners.append(held.owner);
    }
    return owners;
}

QList<QObject *> EditGuard::edited(const Scope &scope) const
{
    QList<QObject *> owners;
    for (const Held &held : heldEdited(scope))
        owners.append(held.owner);
    return owners;
}

bool EditGuard::ask(const Scope &scope, std::function<void()> leave)
{
    // Returning false lets a nested leave() inside an agreed one run straight through.
    if (m_agreed)
        return false;
    if (isAsking())
        return true; // one question at a time; everything stays
    const QList<Held> edits = heldEdited(scope);
    if (edits.isEmpty())
        return false;
    // Discarding, placeLeft and leave() can each destroy the guard, so self is tested again after
    // them.
    QPointer self(this);
    const auto answer = [self, scope, leave = std::move(leave)](bool discard) {
        if (!self)
            return;
        self->m_question = nullptr;
        if (!discard)
            return;
        // What leave() does (select a page, close a window, quit) goes on without asking again.
        self->m_agreed = true;
        // The edits go first, the innermost first: where leave() keeps a page (a run link that finds
        // no run), it shows what is stored and asks nothing more.
        const QList<Held> dropped = self->heldEdited(scope);
        // This walks a copy made when the answer came: a discard may release its edit or destroy
        // another's owner, which the owner test then skips.
        for (auto held = dropped.crbegin(); held != dropped.crend(); ++held) {
            if (held->owner && held->edit.discard)
                held->edit.discard();
        }
        if (self && scope.m_place)
            Q_EMIT self->placeLeft(*scope.m_place);
        if (self && leave)
            leave();
        if (self)
            self->m_agreed = false;
    };
    // A question that answers at once leaves nothing open.
    auto open = std::make_shared<bool>(true);
    QObject *question = edits.last().edit.ask([open, answer](bool discard) {
        *open = false;
        answer(discard);
    });
    // If the answer came inside the call, the guard may already be gone, so the member is touched
    // only while the question is still open.
    if (*open)
        m_question = question;
    return true;
}

bool EditGuard::leave(const Scope &scope, const std::function<void()> &leave)
{
    if (ask(scope, leave))
        return false;
    if (scope.m_place)
        Q_EMIT placeLeft(*scope.m_place);
    leave();
    return true;
}

} // namespace Pelorin

#include "moc_EditGuard.cpp"
