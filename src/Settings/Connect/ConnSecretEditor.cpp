/*
 * Builds the form around m_draft, the sheet's own copy, and keeps the two in step: user edits go
 * from a field into the draft, and refresh derives the hint, the date row, the spinner and the
 * Save button from it and from m_busy. The secret value takes a longer way, through a binding that
 * calls setValue and listens to draftChanged. Save runs startSave, then saveTask, which passes the
 * draft to the m_save callback and puts a failure's text back into the form.
 */
#include "Settings/Connect/ConnSecretEditor.h"

#include "Panes/PaneStyle.h"
#include "Panes/SecretField.h"
#include "Settings/Connect/ConnSheetSave.h"
#include "Shared/Outside.h"
#include "Shared/OutsideText.h"
#include "Shared/TaskRunner.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/StoredTextEdit.h"
#include "Widgets/Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace Pelorin {

ConnSecretEditor::ConnSecretEditor(ConnSecretDraft draft, Save save, QWidget *parent)
    : EditSheet(parent)
    , m_draft(std::move(draft))
    , m_save(std::move(save))
    , m_header(new QLabel)
    , m_name(new QLineEdit)
    , m_hint(PaneStyle::captionLabel(
          ShownText::ours(tr("Use letters, digits and underscores; start with a letter or underscore."))))
    , m_value(nullptr)
    , m_description(new QLineEdit)
    , m_scope(new QComboBox)
    , m_expires(new QCheckBox(tr("Expires")))
    , m_dateRow(new QWidget)
    , m_date(new QDateEdit)
    , m_error(new QLabel)
    , m_cancel(new QPushButton(tr("Cancel")))
    , m_saveButton(new QPushButton(tr("Save")))
    , m_spinner(new BusyIndicator(14))
{
    setModal(true);
    setFixedWidth(480);
    // Presence of the id decides, not its content: a listed secret with an empty id is still being
    // edited, not created.
    const bool editing = m_draft.id.has_value();
    // Whether a value is stored does not change while the sheet is open, so this binding has an
    // empty setter and returns a null connection instead of subscribing to a signal.
    const PaneValue<bool> stored([editing] { return editing; }, [](const bool &) {},
        [](QObject *, std::function<void()>) { return QMetaObject::Connection(); });
    const PaneValue<QString> value([this] { return m_draft.value; },
        [this](const QString &text) { setValue(text); },
        [this](QObject *context, std::function<void()> onChange) {
            return QObject::connect(this, &ConnSecretEditor::draftChanged, context, std::move(onChange));
        });
    m_value = new SecretField(ShownText::ours(tr("Value")), std::nullopt, stored, value);
    m_value->hideHeading();

    QFont header = m_header->font();
    header.setBold(true);
    m_header->setFont(header);
    m_name->setPlaceholderText(QStringLiteral("STRIPE_API_KEY"));
    m_name->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setStoredText(m_name, Outside(m_draft.name));
    QPalette red = m_hint->palette();
    red.setColor(QPalette::WindowText, Theme::color(NamedColor::Red));
    m_hint->setPalette(red);
    m_error->setPalette(red);
    m_error->setWordWrap(true);
    m_description->setPlaceholderText(tr("Optional"));
    setStoredText(m_description, Outside(m_draft.description));
    m_scope->addItem(tr("Personal"), QStringLiteral("personal"));
    m_scope->addItem(tr("Shared"), QStringLiteral("shared"));
    // findData gives -1 for a scope not in the list. Such a scope is appended behind the two known
    // ones, at index 2, and selected there, so saving an otherwise unchanged secret keeps its
    // scope.
    const int scopeIndex = m_scope->findData(m_draft.scope);
    if (scopeIndex < 0)
        m_scope->addItem(
            OutsideText::rowText(m_draft.scope), m_draft.scope); // a scope the runner knows and we don't
    m_scope->setCurrentIndex(scopeIndex < 0 ? m_scope->count() - 1 : scopeIndex);
    m_expires->setChecked(m_draft.expires);
    m_date->setCalendarPopup(true);
    m_date->setMinimumDate(QDate::currentDate());
    m_date->setDate(m_draft.expiresAt.toLocalTime().date());

    auto *form = new QFormLayout;
    form->addRow(m_header);
    form->addRow(tr("Name"), m_name);
    form->addRow(QString(), m_hint);
    // In the form's columns, like the other fields.
    form->addRow(tr("Value"), m_value);
    if (editing)
        form->addRow(QString(),
            PaneStyle::captionLabel(ShownText::ours(tr("Leave empty to keep the current value."))));
    form->addRow(tr("Description"), m_description);
    form->addRow(tr("Scope"), m_scope);
    form->addRow(QString(), m_expires);
    auto *dateLayout = new QHBoxLayout(m_dateRow);
    dateLayout->setContentsMargins(0, 0, 0, 0);
    dateLayout->addWidget(new QLabel(tr("Expiry date")));
    dateLayout->addWidget(m_date, 1);
    form->addRow(m_dateRow);

    // In a QDialog a focused auto-default button takes over the Enter key; turning that off for
    // Cancel leaves Enter to Save.
    m_cancel->setAutoDefault(false);
    m_saveButton->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(20, 20, 20, 20);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_spinner);
    buttons->addWidget(m_saveButton);

    auto *column = new QVBoxLayout(this);
    column->setSpacing(0);
    auto *formBox = new QWidget;
    formBox->setLayout(form);
    column->addWidget(formBox);
    auto *errorBox = new QHBoxLayout;
    errorBox->setContentsMargins(20, 0, 20, 0);
    errorBox->addWidget(m_error);
    column->addLayout(errorBox);
    column->addLayout(buttons);

    // These handlers are connected after the fields were filled, so filling them writes nothing
    // back. textEdited also stays silent for later setText calls and reports just the user's
    // typing.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_draft.name = text;
        refresh();
    });
    connect(m_description, &QLineEdit::textEdited, this,
        [this](const QString &text) { m_draft.description = text; });
    connect(m_scope, &QComboBox::currentIndexChanged, this,
        [this] { m_draft.scope = m_scope->currentData().toString(); });
    connect(m_expires, &QCheckBox::toggled, this, [this](bool on) {
        m_draft.expires = on;
        refresh();
    });
    connect(m_date, &QDateEdit::dateChanged, this, [this](QDate date) {
        // Keep the time of day of the draft's moment; only the day is chosen.
        const QDateTime local = m_draft.expiresAt.toLocalTime();
        // With a draft expiring at 14:30 local time on 1 March, picking 5 March gives 5 March,
        // 14:30 local time.
        m_draft.expiresAt = QDateTime(date, local.time());
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_saveButton, &QPushButton::clicked, this, &ConnSecretEditor::startSave);
    refresh();
}

void ConnSecretEditor::setValue(const QString &value)
{
    // An unchanged value ends here. Without this, a listener that answers draftChanged by writing
    // the same text back would start an endless round of signals.
    if (value == m_draft.value)
        return;
    m_draft.value = value;
    Q_EMIT draftChanged();
    refresh();
}

void ConnSecretEditor::refresh()
{
    m_header->setText(m_draft.id ? OutsideText::sentence(tr("Edit %1"), m_draft.name) : tr("New secret"));
    // An empty name shows no hint, though it still blocks saving; 9KEY shows it, because the first
    // character is a digit.
    m_hint->setVisible(!m_draft.name.isEmpty() && !m_draft.nameValid());
    m_dateRow->setVisible(m_draft.expires);
    m_error->setVisible(!m_error->text().isEmpty());
    m_spinner->setVisible(m_busy);
    m_saveButton->setEnabled(m_draft.canSave() && !m_busy);
}

void ConnSecretEditor::startSave()
{
    if (m_busy || !m_draft.canSave())
        return;
    // The save goes on to its end when the sheet closes meanwhile; the pane completes it.
    detach(saveTask());
}

QCoro::Task<> ConnSecretEditor::saveTask()
{
    // Busy is set and shown before the first suspension, so Save is already disabled when control
    // returns to the event loop. m_save takes its draft by value, so typing during the save
    // changes the form but not what was handed over.
    m_busy = true;
    m_error->clear();
    refresh();
    co_await connFinishSave(this, m_save(m_draft), [this](const std::optional<ShownText> &failure) {
        m_busy = false;
        if (failure)
            m_error->setText(*failure);
        refresh();
    });
}

} // namespace Pelorin

#include "moc_ConnSecretEditor.cpp"
