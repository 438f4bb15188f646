#include "Widgets/EditSheet.h"

#include "Widgets/ConfirmDialog.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSet>
#include <QTextDocument>
#include <QTextEdit>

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

// Whether the user changed a field of `area` since it was made or last marked clean. A field is
// watched from its polish, so rows and tabs built later count too; only signals that the user's own
// input emits (or a spin box's step while it has the focus) mark the area edited.
class FieldEdits : public QObject
{
public:
    explicit FieldEdits(QWidget *area)
        : QObject(area)
        , m_area(area)
    {
        qApp->installEventFilter(this);
    }

    bool changed() const { return m_changed; }
    void markClean() { m_changed = false; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (m_area->isAncestorOf(widget))
                watch(widget);
        }
        return false;
    }

private:
    void edited(QWidget *field)
    {
        if (!isNotAnEdit(field, m_area))
            m_changed = true;
    }

    void watch(QWidget *widget)
    {
        if (m_watched.contains(widget))
            return;
        m_watched.insert(widget);
        connect(widget, &QObject::destroyed, this, [this, widget] { m_watched.remove(widget); });
        if (auto *line = qobject_cast<QLineEdit *>(widget)) {
            connect(line, &QLineEdit::textEdited, this, [this, line] { edited(line); });
            if (auto *spin = qobject_cast<QAbstractSpinBox *>(line->parentWidget())) {
                connect(line, &QLineEdit::textChanged, this, [this, spin] {
                    if (spin->hasFocus())
                        edited(spin);
                });
            }
        } else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget)) {
            watchDocument(plain, plain->document(), [plain] { return plain->isReadOnly(); });
        } else if (auto *rich = qobject_cast<QTextEdit *>(widget)) {
            watchDocument(rich, rich->document(), [rich] { return rich->isReadOnly(); });
        } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            connect(combo, &QComboBox::activated, this, [this, combo] { edited(combo); });
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            connect(button, &QAbstractButton::clicked, this, [this, button] {
                if (button->isCheckable())
                    edited(button);
            });
        }
    }

    // setPlainText() and the like leave a document unmodified; the user's typing modifies it.
    void watchDocument(QWidget *field, QTextDocument *document, std::function<bool()> readOnly)
    {
        connect(document, &QTextDocument::modificationChanged, this,
            [this, field, readOnly = std::move(readOnly)](bool modified) {
                if (modified && !readOnly())
                    edited(field);
            });
    }

    QWidget *m_area;
    QSet<QWidget *> m_watched;
    bool m_changed = false;
};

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

void markNotAnEdit(QWidget *control)
{
    control->setProperty(notAnEdit, true);
}

EditSheet::EditSheet(QWidget *parent)
    : QDialog(parent)
    , m_fields(new FieldEdits(this))
{
    m_own.hold(this, edit());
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
    return m_edited ? m_edited() : m_fields->changed();
}

void EditSheet::markClean()
{
    m_fields->markClean();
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
        QDialog::reject();
}

} // namespace Pelorin

#include "moc_EditSheet.cpp"
