/*
 * Builds the whole form once, with an edit row and a saved row that take turns being visible.
 * Typing goes from the fields into the model, and the model's `changed` signal comes back to
 * `sync()`, which sets the rows, the Save button and the error line. `sync()` never writes to the
 * text fields, so typing causes no loop and does not move the cursor.
 */
#include "Recordings/SaveWorkflowSheet.h"

#include "Platform/FileReveal.h"
#include "Recordings/SaveWorkflowModel.h"
#include "Shared/Outside.h"
#include "Shared/TaskRunner.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/PageHeader.h"
#include "Widgets/StoredTextEdit.h"
#include "Widgets/Theme.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace Pelorin {

// The sheet keeps a reference to the model and reads it in its handlers, so the model must outlive
// the sheet.
SaveWorkflowSheet::SaveWorkflowSheet(
    SaveWorkflowModel &model, std::function<void()> openWorkflows, QWidget *parent)
    : EditSheet(parent)
    , m_model(model)
{
    setWindowTitle(tr("Save as Workflow"));
    setFixedWidth(460);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    QLabel *title = textLabel(ShownText::ours(tr("Save as Workflow")));
    title->setFont(pageTitleFont(font()));
    column->addWidget(title);

    auto *form = new QFormLayout;
    // The suggestion's texts as it came: one too long to edit shows its start, read-only.
    m_name = new QLineEdit;
    // Filled before `textChanged` is connected, so the first text, possibly shortened for display,
    // is not sent back to the model as an edit.
    setStoredText(m_name, Outside(model.name()));
    connect(m_name, &QLineEdit::textChanged, &model, &SaveWorkflowModel::setName);
    m_description = new QPlainTextEdit;
    setStoredText(m_description, Outside(model.description()));
    // Two to four text lines plus 12 pixels: with a line spacing of 16, the field is between 44
    // and 76 pixels high.
    const int line = QFontMetrics(font()).lineSpacing();
    m_description->setMinimumHeight(line * 2 + 12);
    m_description->setMaximumHeight(line * 4 + 12);
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
        // A read-only field may show only the start of the description; passing that on would
        // replace the full text in the model.
        if (!m_description->isReadOnly())
            m_model.setDescription(storedTextOf(m_description));
    });
    // Read once, since the model offers no way to change its suggestion.
    m_steps = textLabel(ShownText::ours(QString::number(model.suggestion().steps.size())));
    m_savedTo = textLabel(ShownText::ours(SaveWorkflowModel::savedToText()));
    m_savedTo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(tr("Name"), m_name);
    form->addRow(tr("Description"), m_description);
    form->addRow(tr("Steps"), m_steps);
    form->addRow(tr("Saved to"), m_savedTo);
    column->addLayout(form);

    m_error = textLabel(ShownText(), 0.92, QFont::Normal, Theme::color(NamedColor::Red));
    m_error->setWordWrap(true);
    column->addWidget(m_error);

    m_editRow = new QWidget;
    auto *edit = new QHBoxLayout(m_editRow);
    edit->setContentsMargins(0, 0, 0, 0);
    edit->addStretch(1);
    auto *cancel = new QPushButton(tr("Cancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_save = new QPushButton(tr("Save"));
    m_save->setDefault(true);
    // The save is detached, so closing the sheet does not cancel it. The handler holds a guarded
    // pointer to the model and does nothing once that is gone.
    connect(m_save, &QPushButton::clicked, this, [model = QPointer(&m_model)] {
        if (model)
            detach(model->save());
    });
    edit->addWidget(cancel);
    edit->addWidget(m_save);
    column->addWidget(m_editRow);

    m_savedRow = new QWidget;
    auto *saved = new QHBoxLayout(m_savedRow);
    saved->setContentsMargins(0, 0, 0, 0);
    auto *check = new QLabel;
    check->setPixmap(Icons::pixmap(
        QStringLiteral("checkmark.circle.fill"), 16, Theme::color(NamedColor::Green), devicePixelRatioF()));
    saved->addWidget(check);
    saved->addWidget(
        textLabel(ShownText::ours(tr("Saved")), 1.0, QFont::Normal, Theme::color(NamedColor::Green)));
    auto *reveal = new QPushButton(tr("Show in Folder"));
    reveal->setFlat(true);
    reveal->setCursor(Qt::PointingHandCursor);
    QPalette link = reveal->palette();
    link.setColor(QPalette::ButtonText, Theme::accent());
    reveal->setPalette(link);
    connect(reveal, &QPushButton::clicked, this, [this] {
        if (const std::optional<QString> &path = m_model.savedPath()) {
            // The folder is worked out here and copied into the callback, which then needs neither
            // the sheet nor the model when it runs.
            const QString folder = QFileInfo(*path).absolutePath();
            revealFile(*path, [folder] { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); });
        }
    });
    saved->addWidget(reveal);
    saved->addStretch(1);
    m_open = new QPushButton(tr("Open Workflows"));
    // The callback is moved into the handler because the constructor's parameter does not outlive
    // the constructor. With an empty callback the button just closes the sheet.
    connect(m_open, &QPushButton::clicked, this, [this, openWorkflows = std::move(openWorkflows)] {
        accept();
        if (openWorkflows)
            openWorkflows();
    });
    auto *done = new QPushButton(tr("Done"));
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    saved->addWidget(m_open);
    saved->addWidget(done);
    column->addWidget(m_savedRow);
    // Saved, nothing typed is lost any more.
    setEdited([this] { return !m_model.savedPath() && fieldsEdited(); });
    connect(&m_model, &SaveWorkflowModel::changed, this, &SaveWorkflowSheet::sync);
    // The model has not signalled anything yet, so this first call hides the row that does not
    // apply and sets the Save button.
    sync();
}

void SaveWorkflowSheet::sync()
{
    // The saved path alone picks the row, so the sheet shows "Saved" while the model may still be
    // running its last callback.
    const bool saved = m_model.savedPath().has_value();
    m_editRow->setVisible(!saved);
    m_savedRow->setVisible(saved);
    m_save->setEnabled(m_model.canSave());
    // A failed save says why; a failed registration is told below "Saved".
    const std::optional<ShownText> &line = m_model.error() ? m_model.error() : m_model.registerError();
    m_error->setText(line.value_or(ShownText()));
    m_error->setVisible(line.has_value());
    if (saved) {
        // Finds "Done" by position: it was the last button added to the row, after "Show in
        // Folder" and "Open Workflows". A button added behind it would become the default instead.
        // Making it the default takes that role from the now hidden Save button, so Return closes
        // the sheet.
        if (auto *done = m_savedRow->findChildren<QPushButton *>().last())
            done->setDefault(true);
    }
}

} // namespace Pelorin

#include "moc_SaveWorkflowSheet.cpp"
