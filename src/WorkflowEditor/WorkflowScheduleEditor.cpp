/*
 * Builds the form for a workflow's schedule and keeps it in step with a schedule model. The
 * constructor lays out the widgets, sends the user's edits to the model and ends with a first
 * sync(). Each later change comes back through the model's changed signal, and sync() then
 * rewrites the widgets from the model, so handlers set model values and leave the display alone.
 * The surrounding editor's key, title, saved workflow and dirty flag flow in separately, through
 * inputsNow() whenever its state changes.
 */
#include "WorkflowScheduleEditor.h"

#include "Shared/Outside.h"
#include "WFPaneWidgets.h"
#include "Widgets/Theme.h"
#include "WorkflowEditorModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace Pelorin {

// The base receives its two lambdas before the body has created the model, which is why both test
// m_model first. m_editor must be set in the initializer list, as the body's first statement reads
// it through inputsNow().
WorkflowScheduleEditor::WorkflowScheduleEditor(
    WorkflowEditorModel &editor, SheetPresenter *sheets, Clock &clock, QWidget *parent)
    : EditPage([this] { return m_model && m_model->isEdited(); },
        [this] {
            if (m_model)
                m_model->revert();
        },
        parent)
    , m_editor(editor)
    , m_sheets(sheets)
{
    m_model = new WFScheduleEditorModel(editor.library(), editor.runner(), inputsNow(), clock, this);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 16);
    auto *top = new QGroupBox(content);
    auto *topColumn = new QVBoxLayout(top);
    m_notice = new QLabel(top);
    m_notice->setWordWrap(true);
    m_status = new QLabel(top);
    topColumn->addWidget(m_notice);
    topColumn->addWidget(m_status);
    column->addWidget(top);

    auto *when = new QGroupBox(QStringLiteral("When"), content);
    auto *whenForm = new QFormLayout(when);
    m_preset = new QComboBox(when);
    // Custom carries an empty expression and must stay at index 0, the index sync() falls back to
    // when the cron text matches no preset.
    m_preset->addItem(QStringLiteral("Custom"), QString());
    for (WFCronPreset preset : WFCronPresets::all())
        m_preset->addItem(WFCronPresets::label(preset), WFCronPresets::expression(preset));
    m_cron = new QLineEdit(when);
    m_cron->setPlaceholderText(QStringLiteral("m h dom mon dow"));
    m_cron->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_zone = new QComboBox(when);
    m_zone->addItems(WFScheduleEditorModel::zones());
    m_enabled = new QCheckBox(QStringLiteral("Enabled"), when);
    whenForm->addRow(QStringLiteral("Preset"), m_preset);
    whenForm->addRow(QStringLiteral("Cron expression"), m_cron);
    whenForm->addRow(QStringLiteral("Time zone"), m_zone);
    whenForm->addRow(m_enabled);
    column->addWidget(when);

    auto *next = new QGroupBox(QStringLiteral("Next runs"), content);
    auto *nextColumn = new QVBoxLayout(next);
    m_preview = new QLabel(next);
    m_preview->setWordWrap(true);
    m_preview->setTextFormat(Qt::PlainText);
    nextColumn->addWidget(m_preview);
    column->addWidget(next);
    m_message = new QLabel(content);
    m_message->setTextFormat(Qt::PlainText); // the runner's message
    m_message->setWordWrap(true);
    column->addWidget(m_message);

    auto *buttons = new QHBoxLayout;
    m_primary = new QPushButton(content);
    m_primary->setDefault(true);
    m_toggle = new QPushButton(content);
    m_delete = new QPushButton(QStringLiteral("Delete Schedule"), content);
    m_delete->setStyleSheet(QStringLiteral("color: #E03E3E"));
    buttons->addWidget(m_primary);
    buttons->addWidget(m_toggle);
    buttons->addStretch();
    buttons->addWidget(m_delete);
    column->addLayout(buttons);
    column->addStretch();
    WFPaneWidgets::scroll(this, content);

    // activated comes only from a user's choice, so sync() moving the index cannot rewrite the
    // cron text. Picking Custom leaves the present expression in place as a starting point.
    connect(m_preset, &QComboBox::activated, this, [this](int i) {
        const QString expression = m_preset->itemData(i).toString();
        if (!expression.isEmpty())
            m_model->setCron(expression);
    });
    // textEdited, unlike textChanged, stays silent when the text is set by code, so text written
    // by sync() does not return here as an edit.
    connect(m_cron, &QLineEdit::textEdited, m_model, &WFScheduleEditorModel::setCron);
    connect(
        m_zone, &QComboBox::activated, this, [this](int i) { m_model->setTimezone(m_zone->itemText(i)); });
    // toggled also fires on setChecked(), so sync() has to block this box's signals while it
    // writes.
    connect(m_enabled, &QCheckBox::toggled, m_model, &WFScheduleEditorModel::setEnabled);
    connect(m_primary, &QPushButton::clicked, this, [this] { detach(m_model->save()); });
    connect(m_toggle, &QPushButton::clicked, this, [this] {
        // Asks for the opposite of the stored state, not of the Enabled box, which may hold an
        // unsaved choice: a stored enabled schedule gives toggle(false).
        if (auto existing = m_model->existing())
            detach(m_model->toggle(!existing->enabled));
    });
    connect(m_delete, &QPushButton::clicked, this, [this] {
        // Both lambdas may run after this page and its model are gone, so they hold a QPointer and
        // test it: once when the question is built, again when removal is confirmed.
        QPointer<WFScheduleEditorModel> model(m_model);
        m_sheets.ask(QStringLiteral("deleteSchedule"), [model] {
            if (!model)
                return WFEditorSheets::Question();
            return wfDeleteScheduleQuestion(model->inputs().workflowName, [model] {
                if (model)
                    detach(model->remove());
            });
        });
    });
    connect(m_model, &WFScheduleEditorModel::changed, this, &WorkflowScheduleEditor::sync);
    connect(&m_editor, &WorkflowEditorModel::stateChanged, this, [this] { m_model->setInputs(inputsNow()); });
    // Started after the connections so that a change signalled during start() reaches sync(). The
    // direct sync() below fills the form even if none is.
    m_model->start();
    sync();
}

// The values are positional and must follow the field order of Inputs.
WFScheduleEditorModel::Inputs WorkflowScheduleEditor::inputsNow() const
{
    return { m_editor.editorKey(), m_editor.title(), m_editor.saved(), m_editor.dirty() };
}

// Safe to repeat: it reads everything from the model and must not feed a value back as though the
// user had entered it.
void WorkflowScheduleEditor::sync()
{
    const auto secondary = QStringLiteral("color: %1").arg(Theme::secondaryLabel().name(QColor::HexArgb));
    // A saved version without steps outranks unsaved edits, so when both hold only the first
    // notice shows.
    if (!m_model->savedHasSteps()) {
        m_notice->setText(
            QStringLiteral("⚠ Save the workflow before scheduling it. The schedule runs the saved version."));
        m_notice->setStyleSheet(QStringLiteral("color: #F08C1A"));
    } else if (m_model->inputs().dirty) {
        m_notice->setText(QStringLiteral(
            "ⓘ You have unsaved edits. The schedule runs the last saved version until you save."));
        m_notice->setStyleSheet(secondary);
    } else {
        m_notice->setText(QString());
    }
    m_notice->setVisible(!m_notice->text().isEmpty());
    const std::optional<WFSchedule> existing = m_model->existing();
    if (existing) {
        const QString last = existing->lastRunAt
            ? QLocale().toString(existing->lastRunAt->toLocalTime(), QLocale::ShortFormat)
            : QStringLiteral("—");
        // Both values go into one arg() call, so a percent sign in the date text is not taken for
        // a placeholder.
        m_status->setText(
            QStringLiteral("Status: %1\nLast run: %2")
                .arg(existing->enabled ? QStringLiteral("Enabled") : QStringLiteral("Paused"), last));
    } else {
        // Blank until loading is done, so that a schedule not yet fetched is not reported as
        // absent.
        m_status->setText(
            m_model->loaded() ? QStringLiteral("This workflow has no schedule yet.") : QString());
    }
    m_status->setStyleSheet(secondary);
    WFPaneWidgets::setText(m_cron, m_model->cron());
    {
        const QSignalBlocker block(m_preset);
        const auto preset = WFCronPresets::matching(m_model->cron());
        m_preset->setCurrentIndex(preset ? m_preset->findData(WFCronPresets::expression(*preset)) : 0);
    }
    {
        const QSignalBlocker block(m_zone);
        // A zone missing from the list gives index -1, which leaves the box with no selection
        // while the model keeps its value.
        m_zone->setCurrentIndex(m_zone->findText(m_model->timezone()));
    }
    {
        const QSignalBlocker block(m_enabled);
        m_enabled->setChecked(m_model->enabled());
    }
    // An error takes precedence over any run dates the model still holds.
    if (m_model->previewError()) {
        // The runner's words isolated after our mark, and wrapped inside the group.
        m_preview->setText(OutsideText::shownWrapped(
            OutsideText::sentence(QStringLiteral("✕ %1"), *m_model->previewError())));
        m_preview->setStyleSheet(QStringLiteral("color: #E03E3E"));
    } else if (!m_model->preview().isEmpty()) {
        QStringList lines;
        for (const QDateTime &date : m_model->preview())
            lines.append(m_model->previewLine(date));
        // The empty entry becomes a blank line before the note: three dates make five lines.
        lines.append(QString());
        lines.append(QStringLiteral("Preview in UTC cron time, shown in your local time."));
        m_preview->setText(lines.join(u'\n'));
        m_preview->setStyleSheet(QString());
    } else {
        m_preview->setText(QStringLiteral("—"));
        m_preview->setStyleSheet(secondary);
    }
    if (const auto message = m_model->message()) {
        m_message->setText(OutsideText::sentence(
            message->isError ? QStringLiteral("⚠ %1") : QStringLiteral("✓ %1"), message->text));
        m_message->setStyleSheet(
            message->isError ? QStringLiteral("color: #F08C1A") : QStringLiteral("color: #2EA043"));
    }
    // With no message the label keeps its old text and colour, so hiding it is what removes the
    // message from view.
    m_message->setVisible(m_model->message().has_value());
    m_primary->setText(existing ? QStringLiteral("Save Schedule") : QStringLiteral("Create Schedule"));
    m_primary->setEnabled(m_model->canSave());
    m_toggle->setVisible(existing.has_value());
    m_delete->setVisible(existing.has_value());
    // The button names the action, the status line the state: an enabled schedule reads "Enabled"
    // above and "Pause" here.
    if (existing)
        m_toggle->setText(existing->enabled ? QStringLiteral("Pause") : QStringLiteral("Resume"));
    m_toggle->setEnabled(!m_model->busy());
    m_delete->setEnabled(!m_model->busy());
}

} // namespace Pelorin
