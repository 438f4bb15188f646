/*
 * Tells whether the user has unsaved input in a group of widgets and puts a question before it is
 * lost. An application-wide event filter finds fields as they show and records their loaded
 * values; change signals then sort new values into the user's, which may count as an edit, and the
 * program's, which become the new loaded value. Hosts hand the answer to an EditGuard as
 * callbacks, which also ask and discard. The sheet's reject() goes through such a guard too, and a
 * save runs as a coroutine that accepts the sheet once it succeeds. The sorting depends on the
 * order of events and signals within one turn of the event loop.
 */
#include "Widgets/EditSheet.h"

#include "Shared/TaskRunner.h"
#include "Widgets/ConfirmDialog.h"
#include "Widgets/Theme.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSet>
#include <QSpinBox>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <utility>

namespace Pelorin {

namespace {
const char notAnEdit[] = "pelorinNotAnEdit";

// Climbs from the widget towards the area, so one mark on a container covers all the fields in it.
// The area itself is not looked at: a mark on it has no effect here.
bool isNotAnEdit(const QWidget *widget, const QWidget *area)
{
    for (; widget && widget != area; widget = widget->parentWidget()) {
        if (widget->property(notAnEdit).toBool())
            return true;
    }
    return false;
}
} // namespace

namespace {
// For a key press, only the four stepping keys count; digits go through the box's inner line edit,
// which is watched as a field of its own. A wheel or mouse press counts whenever the box is
// enabled.
bool spinSteps(QWidget *spin, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return spin->isEnabled();
    const int key = static_cast<QKeyEvent *>(event)->key();
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
}
// The caller must already know that the widget is a QPlainTextEdit or a QTextEdit: the second cast
// is unchecked. The same holds for readOnly().
QTextDocument *documentOf(QWidget *text)
{
    if (auto *plain = qobject_cast<QPlainTextEdit *>(text))
        return plain->document();
    return static_cast<QTextEdit *>(text)->document();
}
bool readOnly(QWidget *text)
{
    if (auto *plain = qobject_cast<QPlainTextEdit *>(text))
        return plain->isReadOnly();
    return static_cast<QTextEdit *>(text)->isReadOnly();
}
} // namespace

FieldEdits::FieldEdits(QWidget *area, Kinds kinds)
    : QObject(area)
    , m_area(area)
    , m_kinds(kinds)
{
    // Events of children at any depth pass through the application, so fields built later are
    // found without being registered. A filter on the area would see the area's own events only.
    qApp->installEventFilter(this);
}

namespace {
bool isPicker(const QWidget *widget)
{
    return qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractButton *>(widget);
}

// The form in which values are stored and compared. Rich text is reduced to plain text, so a
// change of formatting alone makes no difference; a widget of another kind gives an invalid
// QVariant.
QVariant valueOf(const QWidget *widget)
{
    if (auto *line = qobject_cast<const QLineEdit *>(widget))
        return line->text();
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return plain->toPlainText();
    if (auto *rich = qobject_cast<const QTextEdit *>(widget))
        return rich->toPlainText();
    // Both parts are needed: two rows can share a text, and an editable combo box can change its
    // text while the index stays.
    if (auto *combo = qobject_cast<const QComboBox *>(widget))
        return QVariantList { combo->currentIndex(), combo->currentText() };
    if (auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->isChecked();
    if (auto *spin = qobject_cast<const QAbstractSpinBox *>(widget))
        return spin->text();
    return QVariant();
}
} // namespace

// Tested when asked, not when the field changes, so a mark set or a field made read-only after
// watch() still takes effect.
bool FieldEdits::differs(const Field &field) const
{
    QWidget *widget = field.widget;
    if (!widget || isNotAnEdit(widget, m_area))
        return false;
    // The flag alone is not enough: typing a letter and deleting it leaves the line modified, but
    // its text equals the loaded one again, so it is no edit.
    if (auto *line = qobject_cast<QLineEdit *>(widget)) // setText() clears its modified flag
        return line->isModified() && !line->isReadOnly() && line->text() != field.loaded.toString();
    if (qobject_cast<QPlainTextEdit *>(widget) || qobject_cast<QTextEdit *>(widget)) {
        if (!documentOf(widget)->isModified() || readOnly(widget))
            return false;
        // With no loaded text to compare to, the document's modified flag decides alone.
        return !field.loaded.isValid() || valueOf(widget) != field.loaded;
    }
    return field.touched && valueOf(widget) != field.loaded;
}

bool FieldEdits::changed() const
{
    return std::any_of(
        m_fields.begin(), m_fields.end(), [this](const Field &field) { return differs(field); });
}

// Takes the present values as loaded. Dropping the pending pickers keeps a change made just before
// this call from being sorted afterwards, when a queued settleChanges() runs; that call then finds
// an empty set.
void FieldEdits::markClean()
{
    for (Field &field : m_fields) {
        if (!field.widget)
            continue;
        if (auto *line = qobject_cast<QLineEdit *>(field.widget))
            line->setModified(false);
        else if (qobject_cast<QPlainTextEdit *>(field.widget) || qobject_cast<QTextEdit *>(field.widget))
            documentOf(field.widget)->setModified(false);
        field.loaded = valueOf(field.widget);
        field.before = field.loaded;
        field.touched = false;
    }
    m_pending.clear();
}

// Only observes: it returns false on every path, so the event still reaches its widget.
bool FieldEdits::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::Show:
        // Shown inside the area, a field is there for the user (one may be polished earlier,
        // before it was put in).
        if (m_area->isAncestorOf(widget))
            watch(widget);
        break;
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::MouseButtonPress:
        // A spin box steps by its keys, wheel and arrows; what is typed in it is its text field's.
        if (qobject_cast<QAbstractSpinBox *>(widget) && m_fields.contains(widget)
            && spinSteps(widget, event)) {
            // The filter runs before the box handles the event, so touch() still reads the value
            // before the step. From 5, Up stores "5" as loaded and the box goes to 6, an edit;
            // Down brings it back to 5, and differs() is false again.
            touch(widget);
            m_stepping = widget; // the step's change is the user's
            QMetaObject::invokeMethod(
                this,
                [this, widget] {
                    // Another spin box may have taken the place before this queued call runs; its
                    // mark must stay.
                    if (m_stepping == widget)
                        m_stepping = nullptr;
                },
                Qt::QueuedConnection);
        }
        break;
    default:
        break;
    }
    return false;
}

// Fixes the loaded value at the user's first change; later ones return early, so the comparison
// stays with the value from before the first. A picker has already changed when this runs, hence
// `before`; a spin box has not, hence its present value.
void FieldEdits::touch(QWidget *field)
{
    auto found = m_fields.find(field);
    if (found == m_fields.end() || found->touched)
        return;
    found->touched = true;
    found->loaded = isPicker(field) ? found->before : valueOf(field);
}

void FieldEdits::changedBy(QWidget *field, bool user)
{
    auto found = m_fields.find(field);
    if (found == m_fields.end())
        return;
    if (user) {
        // Must come before `before` is overwritten, or a picker's loaded value would become the
        // one just picked. For a combo box going from row 0 to row 2, touch() stores row 0 as
        // loaded, and only then does `before` become row 2.
        touch(field);
        found->before = valueOf(field);
        return;
    }
    // The program set a new value: it is the field's loaded one.
    found->loaded = valueOf(field);
    found->before = found->loaded;
    found->touched = false;
}

// Runs queued, once the signals of the turn have been delivered. Clicking radio B also unchecks A:
// B's clicked() settles B at once and sets m_userTurn, and A, still pending, is sorted here as the
// user's too. Flags and set are emptied before the loop, so a change arriving during it starts a
// new round.
void FieldEdits::settleChanges()
{
    // A picker's change in a turn with no user signal (activated, clicked) was the program's; in
    // one with, it went with the user's (the other radio of a group).
    m_settling = false;
    const bool user = std::exchange(m_userTurn, false);
    const QSet<QWidget *> pending = std::exchange(m_pending, {});
    for (QWidget *field : pending)
        changedBy(field, user);
}

// Starts tracking a field with its present value as the loaded one.
void FieldEdits::watch(QWidget *widget)
{
    // A field shows again whenever its tab or page does; recording it anew would take the user's
    // input for the loaded value.
    if (m_fields.contains(widget))
        return;
    const bool text = qobject_cast<QLineEdit *>(widget) || qobject_cast<QPlainTextEdit *>(widget)
        || qobject_cast<QTextEdit *>(widget) || qobject_cast<QAbstractSpinBox *>(widget);
    auto *button = qobject_cast<QAbstractButton *>(widget);
    // Spin boxes count as text, so they are watched for either kind. A plain push button holds no
    // value and is left out.
    if (!text && (m_kinds == Kinds::Text || !isPicker(widget) || (button && !button->isCheckable())))
        return;
    Field field { widget, valueOf(widget), valueOf(widget), false };
    if (qobject_cast<QPlainTextEdit *>(widget) || qobject_cast<QTextEdit *>(widget)) {
        if (readOnly(widget)) // a log's text is not kept: it is no edit while read-only
            field.loaded = QVariant();
    }
    m_fields.insert(widget, field);
    // By the time destroyed() is emitted the widget part is gone, so the pointer serves only as a
    // key here.
    connect(widget, &QObject::destroyed, this, [this, widget] {
        m_fields.remove(widget);
        m_pending.remove(widget);
    });
    if (auto *line = qobject_cast<QLineEdit *>(widget)) {
        connect(line, &QLineEdit::textChanged, this, [this, line] {
            // setText() has cleared the flag when textChanged arrives, while typing has set it.
            // Typed text therefore leaves the loaded value alone.
            if (!line->isModified()) // set by the program
                changedBy(line, false);
        });
    } else if (qobject_cast<QPlainTextEdit *>(widget) || qobject_cast<QTextEdit *>(widget)) {
        connect(documentOf(widget), &QTextDocument::contentsChanged, this, [this, widget] {
            if (documentOf(widget)->isModified())
                return;
            auto found = m_fields.find(widget);
            if (found != m_fields.end())
                found->loaded = readOnly(widget) ? QVariant() : valueOf(widget);
        });
    } else if (auto *spin = qobject_cast<QAbstractSpinBox *>(widget)) {
        // m_stepping is set only around a step by key, wheel or press, so a setValue() from the
        // program at another time becomes the loaded value.
        const auto changed = [this, spin] { changedBy(spin, m_stepping == spin); };
        // QAbstractSpinBox has no signal for a changed value, so each concrete class is connected
        // through its own.
        if (auto *integer = qobject_cast<QSpinBox *>(spin))
            connect(integer, &QSpinBox::valueChanged, this, changed);
        else if (auto *real = qobject_cast<QDoubleSpinBox *>(spin))
            connect(real, &QDoubleSpinBox::valueChanged, this, changed);
        else if (auto *date = qobject_cast<QDateTimeEdit *>(spin))
            connect(date, &QDateTimeEdit::dateTimeChanged, this, changed);
    } else {
        // A picker tells its change first and the user's signal after it, in the same turn.
        const auto pending = [this, widget] {
            auto found = m_fields.find(widget);
            if (found == m_fields.end())
                return;
            if (!m_pending.contains(widget))
                m_pending.insert(widget);
            // One queued call serves all pickers that change in this turn.
            if (!m_settling) {
                m_settling = true;
                QMetaObject::invokeMethod(
                    this, [this] { settleChanges(); }, Qt::QueuedConnection);
            }
        };
        const auto user = [this, widget] {
            // Choosing the row a combo box already shows emits activated() with no change before
            // it. Nothing is pending then, and nothing is recorded.
            if (m_pending.remove(widget)) {
                m_userTurn = true;
                changedBy(widget, true);
            }
        };
        if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            connect(combo, &QComboBox::currentIndexChanged, this, pending);
            connect(combo, &QComboBox::currentTextChanged, this, pending);
            connect(combo, &QComboBox::activated, this, user);
        } else if (button) {
            connect(button, &QAbstractButton::toggled, this, pending);
            connect(button, &QAbstractButton::clicked, this, user);
        }
    }
}

HeldFields::HeldFields(
    QWidget *host, std::function<bool()> alsoEdited, std::function<void()> discard, FieldEdits::Kinds kinds)
    : QObject(host)
    , m_host(host)
    , m_fields(new FieldEdits(host, kinds))
    , m_alsoEdited(std::move(alsoEdited))
    , m_discard(std::move(discard))
{
    host->installEventFilter(this);
    // The host may not be in its window yet, in which case no guard is found; the filter above
    // tries again at each show until one is.
    join();
}

bool HeldFields::isEdited() const
{
    return m_fields->changed() || (m_alsoEdited && m_alsoEdited());
}

bool HeldFields::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Show)
        join();
    return false;
}

void HeldFields::join()
{
    if (m_joined)
        return;
    if (EditGuard *guard = EditGuard::of(m_host)) {
        m_joined = true;
        // The guard keeps the callback, so it holds a weak pointer: once this object is gone the
        // answer is simply that there is no edit.
        QPointer self(this);
        guardEdit(
            m_host, *guard, [self] { return self && self->isEdited(); }, m_discard);
    }
}

QMessageBox *askDiscardChanges(QWidget *over, std::function<void(bool discard)> done)
{
    return askDestructive(over, ShownText::ours(QStringLiteral("Discard unsaved changes?")), ShownText(),
        ShownText::ours(QStringLiteral("Discard Changes")), std::move(done));
}

void guardEdit(QWidget *owner, EditGuard &guard, std::function<bool()> edited, std::function<void()> discard,
    const QObject *place)
{
    QPointer<QWidget> self(owner);
    EditGuard::Edit edit;
    edit.edited = std::move(edited);
    edit.ask = [self](std::function<void(bool)> answer) -> QObject * {
        QWidget *over = self;
        if (self && self->windowType() == Qt::Popup) {
            // A popup grabs the mouse and keys: it gives way to the question over its page.
            self->hide();
            over = self->parentWidget();
        }
        return askDiscardChanges(over, std::move(answer));
    };
    edit.discard = std::move(discard);
    guard.hold(owner, std::move(edit), place);
}

// False for no pane, for a window without a guard and for a pane without edits; the pane is then
// left untouched.
bool KeptTabPanes::keep(int tab, QWidget *pane)
{
    const EditGuard *edits = EditGuard::of(m_host);
    if (!pane || !edits || edits->edited(EditGuard::Scope::within(pane)).isEmpty())
        return false;
    pane->hide();
    // insert() overwrites the entry, so a different pane kept earlier for this tab must be retired
    // first or the map would lose track of it.
    if (QWidget *older = m_panes.value(tab); older && older != pane)
        retire(older);
    m_panes.insert(tab, pane);
    return true;
}

// Weak pointers make this hold for panes already deleted elsewhere: they read as null, and
// deleting null does nothing. A pane still waiting for its deleteLater() is deleted here, and Qt
// drops the waiting event.
KeptTabPanes::~KeptTabPanes()
{
    for (const QPointer<QWidget> &pane : std::as_const(m_retired))
        delete pane.data();
    for (const QPointer<QWidget> &pane : std::as_const(m_panes))
        delete pane.data();
}

void KeptTabPanes::retire(QWidget *pane)
{
    if (!pane)
        return;
    pane->hide();
    pane->deleteLater();
    // Clears out panes whose deletion has happened since, so the list does not grow with each tab
    // change.
    m_retired.removeIf([](const QPointer<QWidget> &gone) { return !gone; });
    m_retired.append(pane);
}

// The pane leaves the map, so the caller must offer it to keep() again when its tab is next left.
QWidget *KeptTabPanes::take(int tab)
{
    QWidget *pane = m_panes.take(tab);
    if (pane)
        pane->show();
    return pane;
}

EditPage::EditPage(std::function<bool()> edited, std::function<void()> discard, QWidget *parent)
    : QWidget(parent)
    , m_edit(new HeldFields(this, std::move(edited), std::move(discard)))
{ }

EditPopover::EditPopover(QWidget *parent, std::function<bool()> edited, std::function<void()> discard)
    : QFrame(parent, Qt::Popup)
    , m_edit(new HeldFields(this, std::move(edited), std::move(discard)))
{ }

void markNotAnEdit(QWidget *control)
{
    control->setProperty(notAnEdit, true);
}

EditSheet::EditSheet(QWidget *parent)
    : QDialog(parent)
    , m_fields(new FieldEdits(this))
    , m_saveError(new QLabel(this))
{
    // Lets reject() work the same way with or without a window's guard.
    m_own.hold(this, edit());
    m_saveError->setObjectName(QStringLiteral("saveError"));
    m_saveError->setTextFormat(Qt::PlainText); // a runner's or the cloud's words
    m_saveError->setWordWrap(true);
    m_saveError->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette palette = m_saveError->palette();
    palette.setColor(QPalette::WindowText, Theme::color(NamedColor::Red));
    m_saveError->setPalette(palette);
    m_saveError->hide();
}

EditSheet::~EditSheet() = default;

// The guard may call these after the sheet is gone, so each holds a weak pointer and checks it.
EditGuard::Edit EditSheet::edit()
{
    EditGuard::Edit edit;
    QPointer self(this);
    edit.edited = [self] { return self && self->isEdited(); };
    edit.ask = [self](std::function<void(bool)> answer) -> QObject * {
        if (!self)
            return nullptr;
        self->m_question = askDiscardChanges(self, std::move(answer));
        return self->m_question;
    };
    edit.discard = [self] {
        if (self)
            self->closeNow();
    };
    return edit;
}

void EditSheet::guardEdits(EditGuard &guard, const QObject *place)
{
    m_guard = &guard;
    guard.hold(this, edit(), place);
}

bool EditSheet::isEdited() const
{
    return m_edited ? m_edited() : fieldsEdited();
}

bool EditSheet::fieldsEdited() const
{
    return m_fields->changed();
}

QMessageBox *EditSheet::question() const
{
    return m_question;
}

void EditSheet::markClean()
{
    m_fields->markClean();
}

// Called at show and again on failure, since the layout does not exist yet in the constructor. It
// leaves the label alone when a sheet has moved it to another parent or it is already in the
// layout.
void EditSheet::placeSaveError()
{
    if (m_saveError->parentWidget() != this || !layout() || layout()->indexOf(m_saveError) >= 0)
        return;
    if (auto *box = qobject_cast<QBoxLayout *>(layout())) {
        // With three items the label goes in at index 2, ahead of the last; with none, the index
        // is held at 0.
        box->insertWidget(std::max(0, box->count() - 1), m_saveError);
        if (box->contentsMargins().left() == 0) // a sheet whose rows bring their own margins
            m_saveError->setContentsMargins(20, 8, 20, 0);
    } else if (auto *form = qobject_cast<QFormLayout *>(layout())) {
        form->addRow(m_saveError);
    }
}

void EditSheet::submit(Save save)
{
    // Calling an empty std::function would throw, so no save means no run.
    if (m_submitting || !save)
        return;
    detach(submitTask(std::move(save)));
}

// `save` is taken by value so that it lives in the coroutine's frame across the wait; a reference
// could dangle.
QCoro::Task<> EditSheet::submitTask(Save save)
{
    QPointer self(this);
    setSubmitting(true);
    m_saveError->hide();
    const std::optional<QString> failed = co_await save();
    // The sheet may have been deleted during the wait; no member may be touched before this check.
    if (!self)
        co_return;
    setSubmitting(false);
    // Having a value means failure, even if the text is empty.
    if (failed) {
        placeSaveError();
        m_saveError->setText(*failed);
        m_saveError->show();
        co_return;
    }
    markClean();
    accept();
}

void EditSheet::setSubmitting(bool submitting)
{
    if (m_submitting == submitting)
        return;
    m_submitting = submitting;
    Q_EMIT submittingChanged(submitting);
}

void EditSheet::setVisible(bool visible)
{
    if (visible)
        placeSaveError();
    // Looked up at show because the parent chain may be complete only then. Once m_guard is set,
    // later shows do not hold the edit again.
    if (visible && !m_guard) {
        if (EditGuard *guard = EditGuard::of(parent()))
            guardEdits(*guard);
    }
    QDialog::setVisible(visible);
}

void EditSheet::reject()
{
    // m_guard is a weak pointer, so a sheet that outlives its window's guard falls back to its
    // own.
    EditGuard &guard = m_guard ? *m_guard : m_own;
    QPointer self(this);
    // The sheet may still be open when this returns, as the answer comes later through the
    // callback. QDialog ignores a window close after which it is still visible, so the sheet stays
    // behind the question.
    guard.leave(EditGuard::Scope::within(this), [self] {
        if (self)
            self->closeNow();
    });
}

void EditSheet::closeNow()
{
    // A sheet already closed (its edit discarded on the way out) is not closed twice.
    if (isVisible())
        rejectNow();
}

void EditSheet::rejectNow()
{
    // Names the base class on purpose: plain reject() would go back to the guard.
    QDialog::reject();
}

} // namespace Pelorin

#include "moc_EditSheet.cpp"
