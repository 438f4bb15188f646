/*
 * Edits a draft template in a sheet of fixed size. The fields are filled from the model's draft
 * first and connected after, so filling them is not taken for an edit. From then on typing goes to
 * the model, and changed() runs refresh(), which updates the footer, error and confirm button but
 * leaves the three fields to the user.
 */
#include "Settings/AI/AITemplateEditor.h"

#include "Panes/PaneStyle.h"
#include "Settings/AI/AIShared.h"
#include "Widgets/Layout.h"
#include "Widgets/StoredTextEdit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace Pelorin {

using namespace Layouting;

AITemplateEditor::AITemplateEditor(
    AIPromptTemplate draft, bool isNew, AITemplateEditorModel::Save save, QWidget *parent)
    : EditSheet(parent)
    , m_model(new AITemplateEditorModel(std::move(draft), isNew, std::move(save), this))
    , m_name(new QLineEdit)
    , m_description(new QLineEdit)
    , m_content(new QPlainTextEdit)
    , m_footer(PaneStyle::captionLabel(ShownText()))
    , m_error(PaneStyle::plainLabel(ShownText()))
    , m_cancel(new QPushButton(tr("Cancel")))
    , m_confirm(new QPushButton)
{
    // Sets the sheet to be deleted when it closes, so the model, a child of it, goes too.
    aiSheetFrame(this, QSize(560, 520), isNew ? tr("New Template") : tr("Edit Template"), m_error, m_confirm,
        m_cancel);
    m_name->setObjectName(QStringLiteral("name"));
    setStoredText(m_name, m_model->draft().name);
    m_description->setObjectName(QStringLiteral("description"));
    m_description->setPlaceholderText(tr("Optional"));
    setStoredText(m_description, m_model->draft().description);
    m_content->setObjectName(QStringLiteral("content"));
    m_content->setFont(PaneStyle::monospaced());
    m_content->setMinimumHeight(200);
    setStoredText(m_content, m_model->draft().content);
    m_footer->setObjectName(QStringLiteral("footer"));

    Column {
        margins(16), spacing(10),
        Form { ShownText::ours(tr("Name")), m_name, br, ShownText::ours(tr("Description")), m_description },
        Group { ShownText::ours(tr("Prompt")), Column { m_content, m_footer } }, m_error,
        Row { Stretch(), m_cancel, m_confirm }
    }.attachTo(this);

    AITemplateEditorModel *model = m_model;
    // textEdited comes only from typing, so a setText in code would not reach the model.
    connect(m_name, &QLineEdit::textEdited, model, &AITemplateEditorModel::setName);
    connect(m_description, &QLineEdit::textEdited, model, &AITemplateEditorModel::setDescription);
    // Tested once, after setStoredText has filled the field; the connection is made or left out
    // for the sheet's whole life.
    if (!m_content->isReadOnly()) // else the content stays as stored
        connect(m_content, &QPlainTextEdit::textChanged, this,
            [this] { m_model->setContent(storedTextOf(m_content)); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The sheet stays open after this; it closes when the model sends closeRequested.
    connect(m_confirm, &QPushButton::clicked, model, &AITemplateEditorModel::submit);
    connect(model, &AITemplateEditorModel::changed, this, &AITemplateEditor::refresh);
    connect(model, &AITemplateEditorModel::closeRequested, this, &QDialog::accept);
    // The confirm button was made without a title and gets it here.
    refresh();
}

void AITemplateEditor::refresh()
{
    m_footer->setText(m_model->footer());
    m_error->setText(m_model->error().value_or(ShownText()));
    m_error->setVisible(m_model->error().has_value());
    m_confirm->setText(m_model->confirmTitle());
    m_confirm->setEnabled(m_model->canSave());
}

} // namespace Pelorin

#include "moc_AITemplateEditor.cpp"
