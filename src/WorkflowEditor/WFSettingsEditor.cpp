/*
 * Builds the settings pane for one workflow and keeps its controls in step with the editor's
 * document. The constructor makes the controls, and for those that show document values it appends
 * a refresher to a shared list. A user's edit derives a new document from the current one and
 * hands it to the editor model, whose documentChanged signal runs the refreshers. Refreshers must
 * therefore never count as edits, or a refresh would write again. Creating a project is the one
 * asynchronous path, and it can outlive the pane.
 */
#include "WFSettingsEditor.h"
#include "Widgets/NamePicker.h"

#include "WFFormParts.h"
#include "WFPaneRules.h"
#include "WFPaneRunner.h"
#include "WFPaneWidgets.h"
#include "Widgets/EditSheet.h"
#include "Widgets/NamePicker.h"
#include "Widgets/Pointer.h"
#include "Widgets/StoredTextEdit.h"
#include "WorkflowEditorModel.h"
#include "Workflows/WFTagViews.h"

#include "Shared/JSONRecord.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QInputDialog>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

// A project made: its id, when the reply names one.
struct SettingsCreatedProject
{
    std::optional<QString> projectId;
    static constexpr FieldTable fields { field("projectId", &SettingsCreatedProject::projectId) };
};

} // namespace

// The three row helpers below are locals of this constructor, but the connections and refreshers
// they make live on, so those capture the key, callbacks and control pointers by value.
WFSettingsEditor::WFSettingsEditor(WorkflowEditorModel &editor, SheetPresenter *sheets, QWidget *parent)
    : QWidget(parent)
    , m_editor(editor)
    , m_sheets(sheets)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 16);
    const auto textRow = [this](QFormLayout *form, const QString &label, const QString &key,
                             const QString &placeholder = {}) {
        auto *field = new QLineEdit;
        field->setPlaceholderText(placeholder);
        form->addRow(label, field);
        // textEdited fires for typing only, not for setText, so the refresher below needs no
        // signal blocker. The document is read when the edit happens, so each edit builds on the
        // latest one.
        connect(field, &QLineEdit::textEdited, this,
            [this, key](const QString &t) { write(WFSettingsRules::setText(m_editor.doc(), key, t)); });
        m_refreshers.append([this, field, key] {
            WFPaneWidgets::setText(field, WFSettingsRules::text(m_editor.doc(), key));
        });
        return field;
    };
    const auto toggleRow = [this](QFormLayout *form, const QString &label, const QString &key) {
        auto *check = new QCheckBox(label);
        form->addRow(check);
        connect(check, &QCheckBox::toggled, this,
            [this, key](bool on) { write(WFSettingsRules::setFlag(m_editor.doc(), key, on)); });
        m_refreshers.append([this, check, key] {
            // toggled also fires when code changes the box. Without the blocker, showing another
            // document's flag would write it back as an edit.
            const QSignalBlocker block(check);
            check->setChecked(WFSettingsRules::flag(m_editor.doc(), key));
        });
    };
    const auto pickerRow
        = [this](QFormLayout *form, const QString &label, QList<std::pair<QString, QString>> options,
              std::function<QString()> read, std::function<void(const QString &)> change) {
              auto *combo = new QComboBox;
              for (const auto &[shown, value] : options)
                  combo->addItem(shown, value);
              form->addRow(label, combo);
              // activated fires only on a user's choice, so refreshing the selection writes
              // nothing. What is written is the item's data and not its label: choosing "Linear"
              // passes "linear".
              connect(combo, &QComboBox::activated, this,
                  [combo, change](int i) { change(combo->itemData(i).toString()); });
              m_refreshers.append([combo, read] { WFPaneWidgets::setCombo(combo, read()); });
              return combo;
          };

    auto *general = new QGroupBox(QStringLiteral("General"), content);
    auto *generalForm = new QFormLayout(general);
    textRow(generalForm, QStringLiteral("Name"), QStringLiteral("name"));
    // Asked once, while the pane is built: the ID is a text field for a new workflow and a
    // selectable label otherwise. A pane already open keeps the kind of row it started with.
    if (m_editor.isNew()) {
        QLineEdit *id = textRow(generalForm, QStringLiteral("ID"), QStringLiteral("id"));
        id->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    } else {
        auto *id = new QLabel;
        id->setTextInteractionFlags(Qt::TextSelectableByMouse);
        id->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        generalForm->addRow(QStringLiteral("ID"), id);
        m_refreshers.append([this, id] {
            const QString text = WFSettingsRules::text(m_editor.doc(), QStringLiteral("id"));
            id->setText(text.isEmpty() ? QStringLiteral("—") : text);
        });
    }
    auto *description = new QPlainTextEdit;
    description->setMaximumHeight(100);
    generalForm->addRow(QStringLiteral("Description"), description);
    // QPlainTextEdit has no signal for typing alone. textChanged also fires when code replaces the
    // text, so this handler can run without a user's edit.
    connect(description, &QPlainTextEdit::textChanged, this, [this, description] {
        if (description->isReadOnly()) // a description too long to edit here stays as stored
            return;
        write(WFSettingsRules::setText(
            m_editor.doc(), QStringLiteral("description"), storedTextOf(description)));
    });
    m_refreshers.append([this, description] {
        formSetPlain(description, WFSettingsRules::text(m_editor.doc(), QStringLiteral("description")));
    });
    auto *tags = new WFTagEditor;
    // The suggestions are read once here; tags added to the library later are not offered until
    // the pane is built again.
    tags->setSuggestions(m_editor.library().allTags());
    generalForm->addRow(QStringLiteral("Tags"), tags);
    connect(tags, &WFTagEditor::tagsChanged, this,
        [this](const QStringList &list) { write(WFSettingsRules::setTags(m_editor.doc(), list)); });
    m_refreshers.append([this, tags] {
        const QStringList now = WFSettingsRules::tags(m_editor.doc());
        // The tag editor is touched only when its list differs from the document's, so a refresh
        // caused by its own edit leaves it alone once both agree.
        if (tags->tags() != now)
            tags->setTags(now);
    });
    auto *project = new QComboBox;
    fitNamePicker(project);
    // Rebuilds the whole list, then selects the document's project again, since clear() drops the
    // selection. The blocker keeps listeners from seeing the states in between. A project id that
    // is not in the list gives index -1, which shows no selection and leaves the document's id as
    // it is.
    const auto fillProjects = [this, project] {
        const QSignalBlocker block(project);
        project->clear();
        project->addItem(QStringLiteral("None"), QString());
        for (const WFProject &p : m_editor.library().projects()) {
            project->addItem(p.name.row(), p.id.wire());
            // A key of ours names no project of the runner's: no document is filed under it.
            if (p.id.isMade())
                if (auto *items = qobject_cast<QStandardItemModel *>(project->model()))
                    items->item(project->count() - 1)->setEnabled(false);
        }
        project->setCurrentIndex(
            project->findData(WFSettingsRules::text(m_editor.doc(), QStringLiteral("projectId"))));
    };
    fillProjects();
    // The combo box is the connection's context, so the refill stops when the box is destroyed.
    // The list follows the library here, while the refresher below only moves the selection when
    // the document changes.
    connect(&m_editor.library(), &WorkflowLibrary::projectsChanged, project, fillProjects);
    connect(project, &QComboBox::activated, this, [this, project](int i) {
        write(WFSettingsRules::setText(
            m_editor.doc(), QStringLiteral("projectId"), project->itemData(i).toString()));
    });
    m_refreshers.append([this, project] {
        WFPaneWidgets::setCombo(project, WFSettingsRules::text(m_editor.doc(), QStringLiteral("projectId")));
    });
    auto *newProject = new QPushButton(QStringLiteral("New Project…"));
    newProject->setFlat(true);
    setPointer(newProject);
    connect(newProject, &QPushButton::clicked, this, [this] {
        m_newProjectName.clear();
        // The presenter keeps this callback and may call it after the pane has gone, so it holds a
        // guarded pointer and then gives no dialog.
        QPointer<WFSettingsEditor> self(this);
        m_sheets.present(QStringLiteral("newProject"), [self](QWidget *parent) -> QDialog * {
            if (!self)
                return nullptr;
            auto *dialog = new QInputDialog(parent);
            markNotAnEdit(dialog); // a prompt: its one field answers it
            dialog->setWindowTitle(QStringLiteral("New Project"));
            dialog->setLabelText(QStringLiteral("Name"));
            // The typed name is kept in the pane and each change is stored back, so a dialog built
            // again by this callback opens with the text so far. A new click on the button starts
            // from an empty name.
            dialog->setTextValue(self->m_newProjectName);
            connect(dialog, &QInputDialog::textValueChanged, self,
                [self](const QString &text) { self->m_newProjectName = text; });
            connect(dialog, &QInputDialog::textValueSelected, self,
                [self](const QString &name) { detach(self->createProject(name)); });
            return dialog;
        });
    });
    generalForm->addRow(QStringLiteral("Project"), project);
    generalForm->addRow(QString(), newProject);
    column->addWidget(general);

    auto *reliability = new QGroupBox(QStringLiteral("Reliability"), content);
    auto *reliabilityForm = new QFormLayout(reliability);
    auto *retries = new QSpinBox;
    retries->setRange(0, 10);
    retries->setSuffix(QStringLiteral("×"));
    reliabilityForm->addRow(QStringLiteral("Retry failed steps"), retries);
    connect(retries, &QSpinBox::valueChanged, this,
        [this](int n) { write(WFSettingsRules::setRetryCount(m_editor.doc(), n)); });
    m_refreshers.append([this, retries] {
        const QSignalBlocker block(retries);
        // Clamped as 64-bit before narrowing to int, so a huge stored count cannot wrap. A stored
        // 25 shows as 10, and with signals blocked the document keeps 25 until the user changes
        // the box.
        retries->setValue(int(std::clamp<qint64>(WFSettingsRules::retryCount(m_editor.doc()), 0, 10)));
    });
    pickerRow(
        reliabilityForm, QStringLiteral("Retry backoff"),
        { { QStringLiteral("None"), QString() },
            { QStringLiteral("Exponential"), QStringLiteral("exponential") },
            { QStringLiteral("Linear"), QStringLiteral("linear") } },
        [this] { return WFSettingsRules::backoff(m_editor.doc()); },
        [this](const QString &v) { write(WFSettingsRules::setBackoff(m_editor.doc(), v)); });
    auto *patterns = new QLineEdit;
    patterns->setPlaceholderText(QStringLiteral("Optional, comma-separated patterns"));
    reliabilityForm->addRow(QStringLiteral("Retry only on errors matching"), patterns);
    connect(patterns, &QLineEdit::textEdited, this,
        [this](const QString &t) { write(WFSettingsRules::setPatterns(m_editor.doc(), t)); });
    m_refreshers.append([this, patterns] {
        // The field is left alone while it has focus. Its text is turned into patterns and back,
        // and a half-typed list such as "timeout," need not come back the same, which would change
        // the text under the cursor.
        if (!patterns->hasFocus())
            WFPaneWidgets::setText(patterns, WFSettingsRules::patterns(m_editor.doc()));
    });
    auto *duration = new QLineEdit;
    duration->setPlaceholderText(QStringLiteral("No limit"));
    QLocale locale;
    // Digits are shown without grouping, so 60000 reads "60000" and not "60,000". The validator,
    // the parser and the refresher share this locale, so what is shown can be read back.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    auto *validator = new QIntValidator(duration);
    validator->setLocale(locale);
    duration->setValidator(validator);
    reliabilityForm->addRow(QStringLiteral("Max duration (ms)"), duration);
    connect(duration, &QLineEdit::textEdited, this, [this, locale](const QString &t) {
        bool ok = false;
        const qint64 ms = locale.toLongLong(t, &ok);
        // Empty text removes the limit. Text that is no number yet, such as a lone "-", writes
        // nothing, and the document keeps its last value.
        if (t.isEmpty() || ok)
            write(WFSettingsRules::setMaxDuration(
                m_editor.doc(), t.isEmpty() ? std::nullopt : std::optional(ms)));
    });
    m_refreshers.append([this, duration, locale] {
        const auto ms = WFSettingsRules::maxDuration(m_editor.doc());
        WFPaneWidgets::setText(duration, ms ? locale.toString(*ms) : QString());
    });
    toggleRow(reliabilityForm, QStringLiteral("Save checkpoints after each step (resume from checkpoint)"),
        QStringLiteral("enableCheckpoints"));
    toggleRow(reliabilityForm, QStringLiteral("Auto-heal broken selectors"), QStringLiteral("autoHeal"));
    column->addWidget(reliability);

    auto *execution = new QGroupBox(QStringLiteral("Execution"), content);
    auto *executionForm = new QFormLayout(execution);
    pickerRow(
        executionForm, QStringLiteral("Priority"),
        { { QStringLiteral("Normal (default)"), QString() }, { QStringLiteral("Low"), QStringLiteral("low") },
            { QStringLiteral("High"), QStringLiteral("high") },
            { QStringLiteral("Critical"), QStringLiteral("critical") } },
        [this] { return WFSettingsRules::text(m_editor.doc(), QStringLiteral("priority")); },
        [this](const QString &v) {
            // "Normal (default)" carries an empty value, so choosing it passes empty text as the
            // priority, not a word of its own.
            write(WFSettingsRules::setText(m_editor.doc(), QStringLiteral("priority"), v));
        });
    toggleRow(executionForm, QStringLiteral("Only one run at a time (mutex)"), QStringLiteral("mutex"));
    toggleRow(executionForm, QStringLiteral("Dry run (validate the path without side effects)"),
        QStringLiteral("dryRun"));
    toggleRow(executionForm, QStringLiteral("Record external inputs for replay"),
        QStringLiteral("recordExternalInputs"));
    column->addWidget(execution);
    column->addStretch();
    WFPaneWidgets::scroll(this, content);
    connect(&m_editor, &WorkflowEditorModel::documentChanged, this, &WFSettingsEditor::refresh);
    // The controls were made without the document's values; this first pass fills them in, so it
    // has to come after the last refresher is appended.
    refresh();
}

// Takes a complete document, already changed by one of the WFSettingsRules setters, and not a
// single field. Every edit made in the pane's controls goes through here under the same two
// strings.
void WFSettingsEditor::write(const JSONValue &doc)
{
    m_editor.setDocument(QStringLiteral("Edit Settings"), QStringLiteral("settings"), doc);
}

void WFSettingsEditor::refresh()
{
    // Runs every refresher, including the one for the control just edited, so each has to leave
    // its control unchanged when it already shows the document's value.
    for (const auto &refresher : m_refreshers)
        refresher();
}

// The name is taken by value because the coroutine runs on after the dialog's signal has returned.
// After the first co_await only locals are used, never the pane's members, so closing the pane
// does not stop the work.
QCoro::Task<> WFSettingsEditor::createProject(QString name)
{
    // Trims spaces and tabs only; other white space stays. For " Ops " begin stops at 1 and end at
    // 4, so mid(1, 3) gives "Ops". A blank name leaves begin equal to end, and nothing is sent.
    qsizetype begin = 0;
    qsizetype end = name.size();
    while (begin < end && (name.at(begin) == u' ' || name.at(begin) == u'\t'))
        ++begin;
    while (end > begin && (name.at(end - 1) == u' ' || name.at(end - 1) == u'\t'))
        --end;
    const QString trimmed = name.mid(begin, end - begin);
    if (trimmed.isEmpty())
        co_return;
    QPointer<WorkflowEditorModel> editor(&m_editor);
    const WFRunnerLink runner = m_editor.runner();
    const JSONValue body = JSONValue::object({ { QStringLiteral("name"), JSONValue(trimmed) } });
    const QByteArray method("POST");
    const UrlPath path(QStringLiteral("/projects"));
    HttpRequest request = WFPaneRunner::request(method, path, body);
    auto reply = co_await WFRunner::get<IfObject<SettingsCreatedProject>>(runner, std::move(request));
    // The editor may have been destroyed during the wait, so it is checked after each co_await
    // before it is used.
    if (!editor)
        co_return;
    if (!reply) {
        editor->setMessage(WorkflowEditorModel::Message { WFRunner::message(reply.error()), true });
        co_return;
    }
    // A project made without an id named in the reply is not picked.
    if (!reply->record || !reply->record->projectId)
        co_return;
    const QString id = *reply->record->projectId;
    // The projects are reloaded before the document names the new one, so the picker can already
    // have a row for it. In the other order the id could have nothing to select.
    co_await editor->library().reloadProjects(runner);
    if (!editor)
        co_return;
    // doc() is read now and not before the request, so edits made during the wait are kept. It
    // calls the model directly because write() belongs to the pane, which may be gone.
    editor->setDocument(QStringLiteral("Edit Settings"), QStringLiteral("settings"),
        WFSettingsRules::setText(editor->doc(), QStringLiteral("projectId"), id));
}

} // namespace Pelorin
