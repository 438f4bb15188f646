/*
 * Shows the document as editable text and connects the widgets to a WFJSONEditorModel, which holds
 * the rules for drafts. Typing goes to the model's edit(), while the buttons and Ctrl+Shift+Return
 * call revert, format and apply. The model's changed signal then runs sync(), which sets the text,
 * the status line and the buttons from the model. The draft is kept by the workflow editor's model
 * and reached through callbacks, so this widget holds no copy of it.
 */
#include "WFJSONEditor.h"

#include "WFFormParts.h"
#include "Widgets/Icons.h"
#include "Widgets/StoredTextEdit.h"
#include "Widgets/Theme.h"
#include "WorkflowEditorModel.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

WFJSONEditor::WFJSONEditor(WorkflowEditorModel &editor, QWidget *parent)
    : QWidget(parent)
{
    // The callbacks test this pointer on every call. Once the editor model is destroyed, reads
    // give an empty value or no draft and writes do nothing.
    QPointer<WorkflowEditorModel> guard(&editor);
    m_model = new WFJSONEditorModel({ [guard] { return guard ? guard->doc() : JSONValue(); },
                                        [guard](const JSONValue &doc) {
                                            if (guard)
                                                guard->setDocument(
                                                    QStringLiteral("Edit JSON"), std::nullopt, doc);
                                        },
                                        [guard] { return guard ? guard->jsonDraft() : std::nullopt; },
                                        [guard](const std::optional<QString> &draft) {
                                            if (guard)
                                                guard->setJsonDraft(draft);
                                        } },
        this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(10, 10, 10, 10);
    bar->setSpacing(10);
    m_status = new QLabel(this);
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    m_revert = new QPushButton(QStringLiteral("Revert"), this);
    m_format = new QPushButton(QStringLiteral("Format"), this);
    m_apply = new QPushButton(QStringLiteral("Apply"), this);
    auto *copy = new QToolButton(this);
    copy->setIcon(Icons::get(QStringLiteral("doc.on.doc")));
    copy->setToolTip(QStringLiteral("Copy JSON"));
    bar->addWidget(m_status, 1);
    bar->addWidget(m_revert);
    bar->addWidget(m_format);
    bar->addWidget(m_apply);
    bar->addWidget(copy);
    column->addLayout(bar);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    column->addWidget(line);
    m_text = new QPlainTextEdit(this);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    column->addWidget(m_text, 1);
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_text->isReadOnly()) // a document too long to edit here stays as stored
            m_model->edit(storedTextOf(m_text));
    });
    connect(m_revert, &QPushButton::clicked, m_model, &WFJSONEditorModel::revert);
    connect(m_format, &QPushButton::clicked, m_model, &WFJSONEditorModel::format);
    connect(m_apply, &QPushButton::clicked, m_model, &WFJSONEditorModel::apply);
    // The context limits the keys to times when the focus is in this pane or one of its children.
    auto *applyKeys = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Return), this, nullptr,
        nullptr, Qt::WidgetWithChildrenShortcut);
    connect(applyKeys, &QShortcut::activated, m_model, &WFJSONEditorModel::apply);
    // In the text itself the keys are taken before the shortcut map sees them: there Ctrl+Return
    // of the page would match them too (Shift left out), and an ambiguous pair fires neither.
    m_text->installEventFilter(this);
    // Copies what the model shows, so an unapplied draft is copied as typed, not the stored
    // document.
    connect(copy, &QToolButton::clicked, this, [this] {
        QApplication::clipboard()->clear();
        QApplication::clipboard()->setText(m_model->text());
    });
    connect(m_model, &WFJSONEditorModel::changed, this, &WFJSONEditor::sync);
    // A document change passes through the model, which signals only if the document's text
    // differs; a state change goes straight to sync(). One edit can reach sync() by both ways, so
    // it must bear being repeated.
    connect(&editor, &WorkflowEditorModel::documentChanged, m_model, &WFJSONEditorModel::documentChanged);
    connect(&editor, &WorkflowEditorModel::stateChanged, this, &WFJSONEditor::sync);
    sync();
}

bool WFJSONEditor::eventFilter(QObject *watched, QEvent *event)
{
    // Accepting ShortcutOverride makes Qt deliver the keys as an ordinary KeyPress instead of
    // trying shortcuts. Both events arrive for one stroke, so apply() runs on the second only.
    if (watched == m_text
        && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Enter on the number pad carries a keypad flag as well; without it the exact comparison
        // with Ctrl+Shift holds for both Enter keys.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) {
            event->accept();
            if (event->type() == QEvent::KeyPress)
                m_model->apply();
            // Stops the event here, so the text box doesn't insert a line break.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void WFJSONEditor::sync()
{
    // After a keystroke this is the text just typed: edit() either stored it as the draft or found
    // it equal to the document's text.
    const QString text = m_model->text();
    formSetPlain(m_text, text);
    const bool draft = m_model->hasDraft();
    m_status->setText(m_model->status());
    m_status->setStyleSheet(m_model->error()
            ? QStringLiteral("color: #E03E3E")
            : QStringLiteral("color: %1").arg(Theme::secondaryLabel().name(QColor::HexArgb)));
    // All three act on a draft. Apply stays enabled for text that doesn't parse, since pressing it
    // is what brings up the error.
    m_revert->setEnabled(draft);
    m_format->setEnabled(draft);
    m_apply->setEnabled(draft);
}

} // namespace Pelorin
