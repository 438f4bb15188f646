#include "Widgets/EditSheet.h"

#include "Shared/TaskRunner.h"
#include "Widgets/ConfirmDialog.h"
#include "Widgets/Theme.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSet>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>

namespace Pelorin {

namespace {
const char notAnEdit[] = "pelorinNotAnEdit";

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
bool spinSteps(QWidget *spin, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return spin->isEnabled();
    const int key = static_cast<QKeyEvent *>(event)->key();
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
}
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
    qApp->installEventFilter(this);
}

bool FieldEdits::changed() const
{
    if (m_changed)
        return true;
    return std::any_of(m_texts.begin(), m_texts.end(), [this](const QPointer<QWidget> &text) {
        return text && documentOf(text)->isModified() && !readOnly(text) && !isNotAnEdit(text, m_area);
    });
}

void FieldEdits::markClean()
{
    m_changed = false;
    for (const QPointer<QWidget> &text : std::as_const(m_texts)) {
        if (text)
            documentOf(text)->setModified(false);
    }
}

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
        if (qobject_cast<QAbstractSpinBox *>(widget) && m_area->isAncestorOf(widget)
            && spinSteps(widget, event))
            edited(widget);
        break;
    default:
        break;
    }
    return false;
}

void FieldEdits::edited(QWidget *field)
{
    if (!isNotAnEdit(field, m_area))
        m_changed = true;
}

void FieldEdits::watch(QWidget *widget)
{
    if (m_watched.contains(widget))
        return;
    m_watched.insert(widget);
    connect(widget, &QObject::destroyed, this, [this, widget] { m_watched.remove(widget); });
    if (auto *line = qobject_cast<QLineEdit *>(widget)) {
        connect(line, &QLineEdit::textEdited, this, [this, line] { edited(line); });
    } else if (qobject_cast<QPlainTextEdit *>(widget) || qobject_cast<QTextEdit *>(widget)) {
        m_texts.append(widget);
    } else if (m_kinds == Kinds::Text) {
        return;
    } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        connect(combo, &QComboBox::activated, this, [this, combo] { edited(combo); });
    } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        connect(button, &QAbstractButton::clicked, this, [this, button] {
            if (button->isCheckable())
                edited(button);
        });
    }
}

QMessageBox *askDiscardChanges(QWidget *over, std::function<void(bool discard)> done)
{
    return askDestructive(over, QStringLiteral("Discard unsaved changes?"), QString(),
        QStringLiteral("Discard Changes"), std::move(done));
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

HeldEdit::HeldEdit(std::function<bool()> edited, std::function<void()> discard)
    : m_edited(std::move(edited))
    , m_discard(std::move(discard))
{ }

void HeldEdit::join(QWidget *owner)
{
    if (m_joined)
        return;
    if (EditGuard *guard = EditGuard::of(owner)) {
        m_joined = true;
        guardEdit(owner, *guard, m_edited, m_discard);
    }
}

EditPage::EditPage(std::function<bool()> edited, std::function<void()> discard, QWidget *parent)
    : QWidget(parent)
    , m_edit(std::move(edited), std::move(discard))
{ }

void EditPage::setVisible(bool visible)
{
    if (visible)
        m_edit.join(this);
    QWidget::setVisible(visible);
}

EditPopover::EditPopover(QWidget *parent, std::function<bool()> edited, std::function<void()> discard)
    : QFrame(parent, Qt::Popup)
    , m_edit(std::move(edited), std::move(discard))
{
    m_edit.join(this);
}

void EditPopover::setVisible(bool visible)
{
    if (visible)
        m_edit.join(this);
    QFrame::setVisible(visible);
}

void markNotAnEdit(QWidget *control)
{
    control->setProperty(notAnEdit, true);
}

EditSheet::EditSheet(QWidget *parent)
    : QDialog(parent)
    , m_fields(new FieldEdits(this))
    , m_saveError(new QLabel(this))
{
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

void EditSheet::placeSaveError()
{
    if (m_saveError->parentWidget() != this || !layout() || layout()->indexOf(m_saveError) >= 0)
        return;
    if (auto *box = qobject_cast<QBoxLayout *>(layout())) {
        box->insertWidget(std::max(0, box->count() - 1), m_saveError);
        if (box->contentsMargins().left() == 0) // a sheet whose rows bring their own margins
            m_saveError->setContentsMargins(20, 8, 20, 0);
    } else if (auto *form = qobject_cast<QFormLayout *>(layout())) {
        form->addRow(m_saveError);
    }
}

void EditSheet::submit(Save save)
{
    if (m_submitting || !save)
        return;
    detach(submitTask(std::move(save)));
}

QCoro::Task<> EditSheet::submitTask(Save save)
{
    QPointer self(this);
    setSubmitting(true);
    m_saveError->hide();
    const std::optional<QString> failed = co_await save();
    if (!self)
        co_return;
    setSubmitting(false);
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
    if (visible && !m_guard) {
        if (EditGuard *guard = EditGuard::of(parent()))
            guardEdits(*guard);
    }
    QDialog::setVisible(visible);
}

void EditSheet::reject()
{
    EditGuard &guard = m_guard ? *m_guard : m_own;
    QPointer self(this);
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
    QDialog::reject();
}

} // namespace Pelorin

#include "moc_EditSheet.cpp"
