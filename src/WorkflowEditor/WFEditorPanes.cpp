/*
 * Builds the editor's pages for inputs, settings, raw JSON, version history and schedule, plus the
 * line diff that history shows. On the inputs and settings pages an edit derives a new document
 * from m_editor.doc() through a rules function and hands it to setDocument(); documentChanged then
 * brings the widgets back in line with the document. The JSON, history and schedule pages put a
 * model of their own between widgets and editor and repaint from it in sync(). Repainting blocks
 * widget signals wherever a programmatic change would otherwise be taken for a user's edit. Work
 * that waits on the runner is a detached coroutine.
 */
#include "WFEditorPanes.h"

#include "WFPaneRules.h"
#include "WFPaneRunner.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Icons.h"
#include "Widgets/Pointer.h"
#include "Widgets/Theme.h"
#include "WorkflowEditorModel.h"
#include "Workflows/WFTagViews.h"
#include "Workflows/WorkflowJSON.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

// The colour is written as #AARRGGBB, which style sheets accept, so a translucent theme colour
// keeps its alpha; the plain name() would drop it. It is read once, when the label is made.
QLabel *panesNote(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1").arg(Theme::secondaryLabel().name(QColor::HexArgb)));
    return label;
}

// Writes only when the text differs. While the user types, each key changes the document and the
// refresh comes straight back here with the same text; setting it again would throw the cursor to
// the end of the field.
void panesSetText(QLineEdit *field, const QString &text)
{
    if (field->text() != text) {
        const QSignalBlocker block(field);
        field->setText(text);
    }
}

// Selects by stored value, not by shown label. A value that no item carries makes findData()
// return -1, which leaves the box blank instead of showing a wrong choice.
void panesSetCombo(QComboBox *combo, const QString &value)
{
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(combo->findData(value));
}

// Makes content the scrolling body of owner and fills owner with it. The scroll area takes
// ownership of content, which is why callers create it without a parent. Content must already have
// its layout when it comes here, because QScrollArea does not show a widget whose layout is added
// after setWidget().
QScrollArea *panesScroll(QWidget *owner, QWidget *content)
{
    auto *scroll = new QScrollArea(owner);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    auto *column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(scroll);
    return scroll;
}

} // namespace

// ---- Inputs ----

WFInputsEditor::WFInputsEditor(WorkflowEditorModel &editor, QWidget *parent)
    : QWidget(parent)
    , m_editor(editor)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 16);
    column->addWidget(
        panesNote(QStringLiteral("Inputs are asked for when the workflow starts and are available to "
                                 "every step as {{name}} or vars.name."),
            content));
    // Holds one group box per input and nothing else, so rebuild() can empty it without touching
    // the note above or the add button below.
    m_sections = new QVBoxLayout;
    column->addLayout(m_sections);
    auto *add = new QPushButton(Icons::get(QStringLiteral("plus")), QStringLiteral("Add Input"), content);
    // The document is read when the button is clicked, not when it is connected, so the new input
    // is added to the current state. The group for it appears through documentChanged, where
    // refresh() sees the count grow.
    connect(add, &QPushButton::clicked, this, [this] { write(WFInputsRules::add(m_editor.doc())); });
    column->addWidget(add, 0, Qt::AlignLeft);
    column->addStretch();
    panesScroll(this, content);
    connect(&m_editor, &WorkflowEditorModel::documentChanged, this, &WFInputsEditor::refresh);
    refresh();
}

// The single way out for every edit on this page. The caller passes a whole new document, already
// changed by a WFInputsRules function; nothing is altered in place.
void WFInputsEditor::write(const JSONValue &doc)
{
    m_editor.setDocument(QStringLiteral("Edit Inputs"), QStringLiteral("inputs"), doc);
}

// Group boxes are made anew only when the number of inputs changes. Typing a name keeps the count,
// so the field being edited survives with its focus and cursor, and only the refreshers run.
// Adding a third input to two makes the count differ, and all three groups are built again.
void WFInputsEditor::refresh()
{
    if (WFInputsRules::inputs(m_editor.doc()).size() != m_shownCount)
        rebuild();
    for (const auto &refresher : m_refreshers)
        refresher();
}

void WFInputsEditor::rebuild()
{
    while (QLayoutItem *item = m_sections->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The old closures hold raw pointers to the widgets just deleted, so they must go before
    // refresh() runs the list again.
    m_refreshers.clear();
    // The count is stored before the loop because it is both the loop's bound and what refresh()
    // compares with next time.
    m_shownCount = WFInputsRules::inputs(m_editor.doc()).size();
    for (qsizetype i = 0; i < m_shownCount; ++i) {
        auto *group = new QGroupBox(this);
        auto *column = new QVBoxLayout(group);
        auto *header = new QHBoxLayout;
        auto *title = new QLabel(group);
        QFont f = title->font();
        f.setWeight(QFont::DemiBold);
        title->setFont(f);
        auto *up = new QPushButton(QStringLiteral("Move Up"), group);
        auto *remove = new QPushButton(QStringLiteral("Remove"), group);
        for (QPushButton *button : { up, remove }) {
            button->setFlat(true);
            setPointer(button);
        }
        remove->setStyleSheet(QStringLiteral("color: #E03E3E"));
        // The first input has nothing above it, and its swap would ask for index -1. The state
        // never needs a refresh, because a group stands for a position and not for a particular
        // input.
        up->setEnabled(i > 0);
        header->addWidget(title);
        header->addStretch();
        header->addWidget(up);
        header->addWidget(remove);
        column->addLayout(header);
        auto *form = new QFormLayout;
        auto *name = new QLineEdit(group);
        auto *type = new QComboBox(group);
        type->addItem(QStringLiteral("Text"), QStringLiteral("string"));
        type->addItem(QStringLiteral("Number"), QStringLiteral("number"));
        type->addItem(QStringLiteral("Yes / No"), QStringLiteral("boolean"));
        auto *required = new QCheckBox(group);
        auto *defaultField = new QLineEdit(group);
        auto *description = new QLineEdit(group);
        auto *allowed = new QLineEdit(group);
        allowed->setPlaceholderText(QStringLiteral("Optional, comma-separated"));
        form->addRow(QStringLiteral("Name"), name);
        form->addRow(QStringLiteral("Type"), type);
        form->addRow(QStringLiteral("Required"), required);
        form->addRow(QStringLiteral("Default"), defaultField);
        form->addRow(QStringLiteral("Description"), description);
        form->addRow(QStringLiteral("Allowed values"), allowed);
        column->addLayout(form);
        m_sections->addWidget(group);

        // The closures capture the position i and look the input up in the current document. Move
        // Up on position 2 swaps entries 2 and 1; the count stays the same, so the groups remain
        // and the refreshers show the swapped contents in them. After a removal the count differs
        // and the groups are rebuilt with new positions.
        connect(up, &QPushButton::clicked, this,
            [this, i] { write(WFInputsRules::swap(m_editor.doc(), i, i - 1)); });
        connect(remove, &QPushButton::clicked, this,
            [this, i] { write(WFInputsRules::remove(m_editor.doc(), i)); });
        // textEdited fires for the user's typing but not for setText(), so a refresh of this field
        // does not write back. The same holds for the other line edits on these pages.
        connect(name, &QLineEdit::textEdited, this, [this, i](const QString &t) {
            write(WFInputsRules::setField(m_editor.doc(), i, QStringLiteral("name"), t));
        });
        // activated fires only on a user's choice, unlike currentIndexChanged. The item's data is
        // stored, not its label: picking "Yes / No" writes "boolean".
        connect(type, &QComboBox::activated, this, [this, i, type](int index) {
            write(WFInputsRules::setField(
                m_editor.doc(), i, QStringLiteral("type"), type->itemData(index).toString()));
        });
        connect(required, &QCheckBox::toggled, this,
            [this, i](bool on) { write(WFInputsRules::setRequired(m_editor.doc(), i, on)); });
        connect(defaultField, &QLineEdit::textEdited, this,
            [this, i](const QString &t) { write(WFInputsRules::setDefault(m_editor.doc(), i, t)); });
        connect(description, &QLineEdit::textEdited, this, [this, i](const QString &t) {
            write(WFInputsRules::setField(m_editor.doc(), i, QStringLiteral("description"), t));
        });
        connect(allowed, &QLineEdit::textEdited, this,
            [this, i](const QString &t) { write(WFInputsRules::setAllowedValues(m_editor.doc(), i, t)); });
        // One refresher per input paints its whole group from one copy of the document. An input
        // without a type is shown as "string", the fallback passed to field(); the document itself
        // is not changed by that.
        m_refreshers.append([this, i, title, name, type, required, defaultField, description, allowed] {
            const JSONValue doc = m_editor.doc();
            title->setText(WFInputsRules::title(doc, i));
            panesSetText(name, WFInputsRules::field(doc, i, QStringLiteral("name"), QString()));
            panesSetCombo(
                type, WFInputsRules::field(doc, i, QStringLiteral("type"), QStringLiteral("string")));
            // toggled also fires for setChecked(), so without the blocker a repaint would write to
            // the document and set off another refresh.
            const QSignalBlocker block(required);
            required->setChecked(WFInputsRules::required(doc, i));
            // The stored default shows as its text form once the field is left.
            if (!defaultField->hasFocus())
                panesSetText(
                    defaultField, WFInputsRules::field(doc, i, QStringLiteral("default"), QString()));
            panesSetText(description, WFInputsRules::field(doc, i, QStringLiteral("description"), QString()));
            // While the user is in the field, its text is left as typed. The list read back from
            // the document need not be spelled the same way, and replacing it between two keys
            // would disturb an unfinished entry.
            if (!allowed->hasFocus())
                panesSetText(allowed, WFInputsRules::allowedValues(doc, i));
        });
    }
}

// ---- Settings ----

WFSettingsEditor::WFSettingsEditor(WorkflowEditorModel &editor, SheetPresenter *sheets, QWidget *parent)
    : QWidget(parent)
    , m_editor(editor)
    , m_sheets(sheets)
{
    // The page is built once. Each row adds a closure to m_refreshers that reads its setting back
    // from the document, so a new row needs both a connection for writing and a refresher for
    // reading. The three helpers below add the two together; rows with special needs do it by
    // hand.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 16);
    // Adds a text row bound to a document key. The field has no parent here; adding it to the form
    // hands it to the group box that owns the layout. The field is returned so that the caller can
    // style it further.
    const auto textRow = [this](QFormLayout *form, const QString &label, const QString &key,
                             const QString &placeholder = {}) {
        auto *field = new QLineEdit;
        field->setPlaceholderText(placeholder);
        form->addRow(label, field);
        connect(field, &QLineEdit::textEdited, this,
            [this, key](const QString &t) { write(WFSettingsRules::setText(m_editor.doc(), key, t)); });
        m_refreshers.append(
            [this, field, key] { panesSetText(field, WFSettingsRules::text(m_editor.doc(), key)); });
        return field;
    };
    const auto toggleRow = [this](QFormLayout *form, const QString &label, const QString &key) {
        auto *check = new QCheckBox(label);
        form->addRow(check);
        connect(check, &QCheckBox::toggled, this,
            [this, key](bool on) { write(WFSettingsRules::setFlag(m_editor.doc(), key, on)); });
        m_refreshers.append([this, check, key] {
            // setChecked() emits toggled when the state changes, so showing a flag from the
            // document would otherwise count as an edit of it.
            const QSignalBlocker block(check);
            check->setChecked(WFSettingsRules::flag(m_editor.doc(), key));
        });
    };
    // Adds a row with a fixed set of choices, given as pairs of label and stored value. read and
    // change are kept in closures for the life of the page, so they must not capture locals of
    // this constructor by reference; the callers below capture only this.
    const auto pickerRow
        = [this](QFormLayout *form, const QString &label, QList<std::pair<QString, QString>> options,
              std::function<QString()> read, std::function<void(const QString &)> change) {
              auto *combo = new QComboBox;
              for (const auto &[shown, value] : options)
                  combo->addItem(shown, value);
              form->addRow(label, combo);
              connect(combo, &QComboBox::activated, this,
                  [combo, change](int i) { change(combo->itemData(i).toString()); });
              // The options are not extended at run time, so a stored value outside the list shows
              // as a blank box and stays in the document until the user picks something.
              m_refreshers.append([combo, read] { panesSetCombo(combo, read()); });
              return combo;
          };

    auto *general = new QGroupBox(QStringLiteral("General"), content);
    auto *generalForm = new QFormLayout(general);
    textRow(generalForm, QStringLiteral("Name"), QStringLiteral("name"));
    // The ID can be typed only for a new workflow; otherwise it is a label whose text can be
    // selected. The choice is made once, while the page is built, and does not follow a later
    // change of isNew().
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
    // textChanged fires for changes made in code as well as for typing, unlike the line edits'
    // textEdited. The refresher below therefore has to block signals around setPlainText().
    connect(description, &QPlainTextEdit::textChanged, this, [this, description] {
        write(WFSettingsRules::setText(
            m_editor.doc(), QStringLiteral("description"), description->toPlainText()));
    });
    m_refreshers.append([this, description] {
        const QString text = WFSettingsRules::text(m_editor.doc(), QStringLiteral("description"));
        // setPlainText() resets the cursor and the undo history, so it runs only when the document
        // really holds another text, for example after a change made on another page.
        if (description->toPlainText() != text) {
            const QSignalBlocker block(description);
            description->setPlainText(text);
        }
    });
    auto *tags = new WFTagEditor;
    // The suggestions are taken from the library once, when the page is built.
    tags->setSuggestions(m_editor.library().allTags());
    generalForm->addRow(QStringLiteral("Tags"), tags);
    connect(tags, &WFTagEditor::tagsChanged, this,
        [this](const QStringList &list) { write(WFSettingsRules::setTags(m_editor.doc(), list)); });
    m_refreshers.append([this, tags] {
        const QStringList now = WFSettingsRules::tags(m_editor.doc());
        // Equal lists are left alone, so a refresh caused by this editor's own change does not set
        // its tags again.
        if (tags->tags() != now)
            tags->setTags(now);
    });
    auto *project = new QComboBox;
    // Fills the box again whenever the library's projects change. Clearing loses the selection and
    // positions may shift, so the current project is looked up again by its id. An empty id
    // matches the "None" item; an id the library does not list leaves the box blank. The blocker
    // keeps the steps in between from being announced.
    const auto fillProjects = [this, project] {
        const QSignalBlocker block(project);
        project->clear();
        project->addItem(QStringLiteral("None"), QString());
        for (const WFProject &p : m_editor.library().projects())
            project->addItem(p.name, p.id);
        project->setCurrentIndex(
            project->findData(WFSettingsRules::text(m_editor.doc(), QStringLiteral("projectId"))));
    };
    fillProjects();
    // The box itself is the context object, so the connection ends with the box that the closure
    // points to.
    connect(&m_editor.library(), &WorkflowLibrary::projectsChanged, project, fillProjects);
    connect(project, &QComboBox::activated, this, [this, project](int i) {
        write(WFSettingsRules::setText(
            m_editor.doc(), QStringLiteral("projectId"), project->itemData(i).toString()));
    });
    m_refreshers.append([this, project] {
        panesSetCombo(project, WFSettingsRules::text(m_editor.doc(), QStringLiteral("projectId")));
    });
    auto *newProject = new QPushButton(QStringLiteral("New Project…"));
    newProject->setFlat(true);
    setPointer(newProject);
    connect(newProject, &QPushButton::clicked, this, [this] {
        // The name typed so far lives in the page and not in the dialog. It is emptied here, once
        // per click, so if the presenter runs the factory below again, the new dialog starts with
        // what was already typed.
        m_newProjectName.clear();
        QPointer<WFSettingsEditor> self(this);
        // The factory may be called after this page is gone, so it holds a guarded pointer and
        // returns no dialog in that case.
        m_sheets.present(QStringLiteral("newProject"), [self](QWidget *parent) -> QDialog * {
            if (!self)
                return nullptr;
            auto *dialog = new QInputDialog(parent);
            dialog->setWindowTitle(QStringLiteral("New Project"));
            dialog->setLabelText(QStringLiteral("Name"));
            dialog->setTextValue(self->m_newProjectName);
            connect(dialog, &QInputDialog::textValueChanged, self,
                [self](const QString &text) { self->m_newProjectName = text; });
            // textValueSelected comes only when the dialog is accepted. The coroutine is detached
            // because the dialog does not wait for the runner's answer.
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
    // valueChanged fires for setValue() too, so the refresher below must block it. Otherwise
    // merely showing a stored count of 15, which the box limits to 10, would write 10 into the
    // document.
    connect(retries, &QSpinBox::valueChanged, this,
        [this](int n) { write(WFSettingsRules::setRetryCount(m_editor.doc(), n)); });
    m_refreshers.append([this, retries] {
        const QSignalBlocker block(retries);
        // The clamp is done on the 64-bit value before the cast to int, so a very large stored
        // number shows as 10 instead of wrapping into some other value. A negative one shows as 0.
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
        // As with the allowed values of an input, the list is not rewritten while the user is
        // still typing in it.
        if (!patterns->hasFocus())
            panesSetText(patterns, WFSettingsRules::patterns(m_editor.doc()));
    });
    auto *duration = new QLineEdit;
    duration->setPlaceholderText(QStringLiteral("No limit"));
    QLocale locale;
    // Without group separators 60000 shows as "60000" and not as "60,000". The validator, the
    // parser and the refresher all use this one locale, so a number that was shown is read back as
    // the same number.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    auto *validator = new QIntValidator(duration);
    validator->setLocale(locale);
    duration->setValidator(validator);
    reliabilityForm->addRow(QStringLiteral("Max duration (ms)"), duration);
    connect(duration, &QLineEdit::textEdited, this, [this, locale](const QString &t) {
        bool ok = false;
        const qint64 ms = locale.toLongLong(t, &ok);
        // An empty field removes the limit, and a number sets it. Anything else, such as a lone
        // minus sign that the validator lets through as unfinished, is not written, so the
        // document keeps its last value until the text can be read.
        if (t.isEmpty() || ok)
            write(WFSettingsRules::setMaxDuration(
                m_editor.doc(), t.isEmpty() ? std::nullopt : std::optional(ms)));
    });
    m_refreshers.append([this, duration, locale] {
        const auto ms = WFSettingsRules::maxDuration(m_editor.doc());
        // A document without a limit gives an empty field, which lets the "No limit" placeholder
        // show.
        panesSetText(duration, ms ? locale.toString(*ms) : QString());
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
            write(WFSettingsRules::setText(m_editor.doc(), QStringLiteral("priority"), v));
        });
    toggleRow(executionForm, QStringLiteral("Only one run at a time (mutex)"), QStringLiteral("mutex"));
    toggleRow(executionForm, QStringLiteral("Dry run (validate the path without side effects)"),
        QStringLiteral("dryRun"));
    toggleRow(executionForm, QStringLiteral("Record external inputs for replay"),
        QStringLiteral("recordExternalInputs"));
    column->addWidget(execution);
    column->addStretch();
    // The scroll area is put in place after all groups are laid out, and the first refresh() comes
    // last, when every row has registered its refresher.
    panesScroll(this, content);
    connect(&m_editor, &WorkflowEditorModel::documentChanged, this, &WFSettingsEditor::refresh);
    refresh();
}

// Shared by all rows of this page. createProject() does not use it, because by the time it has an
// answer the page may be gone; it calls setDocument() on the editor with the same two strings.
void WFSettingsEditor::write(const JSONValue &doc)
{
    m_editor.setDocument(QStringLiteral("Edit Settings"), QStringLiteral("settings"), doc);
}

void WFSettingsEditor::refresh()
{
    for (const auto &refresher : m_refreshers)
        refresher();
}

// Creates a project on the runner and assigns the workflow to it. The name is taken by value
// because the coroutine outlives the signal that started it. After the first wait only locals are
// used and never a member of the page, so the work can finish when the page has been closed but
// the editor is still there.
QCoro::Task<> WFSettingsEditor::createProject(QString name)
{
    // Cuts spaces and tabs from both ends and leaves those inside: "  My Docs " becomes "My Docs".
    // For a name of blanks alone, begin runs up to end, the result is empty and no request is
    // sent.
    qsizetype begin = 0;
    qsizetype end = name.size();
    while (begin < end && (name.at(begin) == u' ' || name.at(begin) == u'\t'))
        ++begin;
    while (end > begin && (name.at(end - 1) == u' ' || name.at(end - 1) == u'\t'))
        --end;
    const QString trimmed = name.mid(begin, end - begin);
    if (trimmed.isEmpty())
        co_return;
    // The editor may be destroyed during either wait, so the pointer is checked after each. The
    // runner link is copied before the first wait, so that creation and reload go to the same
    // runner even if the editor's link changes meanwhile.
    QPointer<WorkflowEditorModel> editor(&m_editor);
    const WFRunnerLink runner = m_editor.runner();
    const JSONValue body = JSONValue::object({ { QStringLiteral("name"), JSONValue(trimmed) } });
    const QByteArray method("POST");
    const UrlPath path(QStringLiteral("/projects"));
    auto reply = co_await WFPaneRunner::send(runner, method, path, body);
    if (!editor)
        co_return;
    if (!reply) {
        editor->setMessage(WorkflowEditorModel::Message { WFRunner::message(reply.error()), true });
        co_return;
    }
    // A reply without a projectId string ends here: there is no id to assign, and the list is not
    // reloaded.
    const std::optional<QString> id = (*reply)["projectId"].string();
    if (!id)
        co_return;
    // The projects are reloaded before the id is written, so that the Project box can already have
    // an item for it when documentChanged makes the refresher look it up. In the other order the
    // lookup would find nothing and the box would go blank until the list arrived.
    co_await editor->library().reloadProjects(runner);
    if (!editor)
        co_return;
    // The document is read now and not before the waits, so edits the user made while the request
    // was running are kept.
    editor->setDocument(QStringLiteral("Edit Settings"), QStringLiteral("settings"),
        WFSettingsRules::setText(editor->doc(), QStringLiteral("projectId"), *id));
}

// ---- JSON ----

WFJSONEditor::WFJSONEditor(WorkflowEditorModel &editor, QWidget *parent)
    : QWidget(parent)
{
    // The model's closures hold a guarded pointer. Once the editor is gone they read an empty
    // document and no draft, and their writes do nothing.
    QPointer<WorkflowEditorModel> guard(&editor);
    // The model is given its access to the editor as closures: read the document, replace it, read
    // the draft, store the draft. The draft thus lives in the editor model and not in this page,
    // which is why stateChanged also leads to sync() below.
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
    // Each change of the text goes to the model as a draft. The model answers through changed,
    // which runs sync(); there the text is already equal, so the box is not touched while the user
    // types.
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] { m_model->edit(m_text->toPlainText()); });
    connect(m_revert, &QPushButton::clicked, m_model, &WFJSONEditorModel::revert);
    connect(m_format, &QPushButton::clicked, m_model, &WFJSONEditorModel::format);
    connect(m_apply, &QPushButton::clicked, m_model, &WFJSONEditorModel::apply);
    // The shortcut is limited to this page and its children, so it does not apply the JSON while
    // the focus is on another page.
    auto *applyKeys = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Return), this, nullptr,
        nullptr, Qt::WidgetWithChildrenShortcut);
    connect(applyKeys, &QShortcut::activated, m_model, &WFJSONEditorModel::apply);
    // In the text itself the keys are taken before the shortcut map sees them: there Ctrl+Return
    // of the page would match them too (Shift left out), and an ambiguous pair fires neither.
    m_text->installEventFilter(this);
    connect(copy, &QToolButton::clicked, this, [this] {
        QApplication::clipboard()->clear();
        QApplication::clipboard()->setText(m_model->text());
    });
    connect(m_model, &WFJSONEditorModel::changed, this, &WFJSONEditor::sync);
    connect(&editor, &WorkflowEditorModel::documentChanged, m_model, &WFJSONEditorModel::documentChanged);
    connect(&editor, &WorkflowEditorModel::stateChanged, this, &WFJSONEditor::sync);
    sync();
}

// Handles Ctrl+Shift+Return inside the text box. Qt first sends a ShortcutOverride; accepting it
// makes Qt deliver the key as an ordinary KeyPress instead of trying shortcuts. Only that KeyPress
// applies, so one stroke applies once although the filter sees two events. Returning true also
// keeps a line break out of the text.
bool WFJSONEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_text
        && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The Enter key of the number pad carries the keypad modifier. It is masked out so that
        // the exact comparison below accepts both keys, while a further modifier such as Alt still
        // makes it fail.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) {
            event->accept();
            if (event->type() == QEvent::KeyPress)
                m_model->apply();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Repaints the text, the status and the buttons from the model. It runs for changes of the draft
// as well as of the editor's state, so it has to be harmless when nothing differs.
void WFJSONEditor::sync()
{
    const QString text = m_model->text();
    // Setting equal text again would lose the cursor and the undo history. The blocker is needed
    // for the opposite case: without it, text loaded from the model would come back through edit()
    // as if the user had typed it.
    if (m_text->toPlainText() != text) {
        const QSignalBlocker block(m_text);
        m_text->setPlainText(text);
    }
    // Revert, Format and Apply all act on a draft, so they are enabled only while one exists.
    const bool draft = m_model->hasDraft();
    m_status->setText(m_model->status());
    m_status->setStyleSheet(m_model->error()
            ? QStringLiteral("color: #E03E3E")
            : QStringLiteral("color: %1").arg(Theme::secondaryLabel().name(QColor::HexArgb)));
    m_revert->setEnabled(draft);
    m_format->setEnabled(draft);
    m_apply->setEnabled(draft);
}

// ---- line diff ----

WFLineDiffView::WFLineDiffView(QWidget *parent)
    : QWidget(parent)
    , m_same(new QLabel(QStringLiteral("No differences."), this))
    , m_text(new QPlainTextEdit(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_same->setContentsMargins(10, 10, 10, 10);
    m_same->setStyleSheet(QStringLiteral("color: %1").arg(Theme::secondaryLabel().name(QColor::HexArgb)));
    // Hidden until a comparison has finished, so that "No differences." is not claimed before
    // there is a result.
    m_same->hide();
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The size follows this widget's own font, at 85 percent of it: 10 points give 8.5.
    mono.setPointSizeF(font().pointSizeF() * 0.85);
    m_text->setFont(mono);
    column->addWidget(m_same);
    column->addWidget(m_text, 1);
}

// Starts a comparison and returns at once; the view keeps its old contents until the result
// arrives. Raising m_serial makes each comparison still running outdated.
void WFLineDiffView::compare(const QString &oldText, const QString &newText)
{
    detach(run(oldText, newText, ++m_serial));
}

QCoro::Task<> WFLineDiffView::run(QString oldText, QString newText, quint64 serial)
{
    QPointer self(this);
    QList<WFLineDiffLine> lines = co_await WFLineDiffing::linesAsync(oldText, newText);
    // Results may arrive out of order. If comparisons 1 and 2 are under way, m_serial is 2, so the
    // result of 1 is dropped whenever it comes. The guard is tested first because m_serial belongs
    // to the view, which may have been destroyed during the wait.
    if (!self || serial != m_serial)
        co_return;
    m_lines = lines;
    // A notice is not a comparison result, so a list that is one must not lead to the claim that
    // the texts are equal.
    m_same->setVisible(!WFLineDiffing::isNotice(lines) && !WFLineDiffing::hasDifferences(lines));
    QStringList text;
    // Each line starts with its kind and a space, as in "+ name", so unchanged lines stay aligned
    // with the marked ones.
    for (const WFLineDiffLine &line : lines)
        text.append(QString(line.kind) + u' ' + line.text);
    m_text->setPlainText(text.join(u'\n'));
    QList<QTextEdit::ExtraSelection> marks;
    // The text was joined with one line break between entries, so text block n belongs to diff
    // line n. Both must advance together, which is why block moves on for unmarked lines too.
    QTextBlock block = m_text->document()->firstBlock();
    for (const WFLineDiffLine &line : lines) {
        if (line.kind != u' ') {
            QTextEdit::ExtraSelection mark;
            // Added lines are green, and every other kind except the unchanged one is red.
            const QColor color = line.kind == u'+' ? QColor(0x2E, 0xA0, 0x43) : QColor(0xE0, 0x3E, 0x3E);
            mark.format.setBackground(Theme::withAlpha(color, 0.08));
            mark.format.setForeground(color);
            // The cursor selects no characters. This property is what makes the mark cover the
            // whole width of its line, so an empty added line is visible too.
            mark.format.setProperty(QTextFormat::FullWidthSelection, true);
            mark.cursor = QTextCursor(block);
            marks.append(mark);
        }
        block = block.next();
    }
    m_text->setExtraSelections(marks);
}

// ---- History ----

WFHistoryPane::WFHistoryPane(WorkflowEditorModel &editor, SheetPresenter *sheets, QWidget *parent)
    : QWidget(parent)
    , m_editor(editor)
    , m_sheets(sheets)
{
    // The model can ask for a restore when a revert comes back from the runner, and the editor may
    // be gone by then, so the closure holds a guarded pointer and answers with nothing in that
    // case.
    QPointer<WorkflowEditorModel> guard(&editor);
    m_model = new WFHistoryModel(
        editor.runner(), editor.editorKey(),
        [guard](const JSONValue &doc, qint64 version) -> std::optional<QString> {
            if (!guard)
                return std::nullopt;
            return guard->restore(doc, version);
        },
        this);
    auto *split = new QSplitter(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(split);

    auto *left = new QWidget(split);
    left->setMinimumWidth(320);
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    m_table = new QTableWidget(0, 4, left);
    m_table->setHorizontalHeaderLabels({ QStringLiteral("Version"), QStringLiteral("Saved"),
        QStringLiteral("Label"), QStringLiteral("Steps") });
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(false);
    m_table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_table->setColumnWidth(0, 70);
    m_table->setColumnWidth(1, 160);
    m_table->setColumnWidth(3, 50);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    leftColumn->addWidget(m_table);
    // Lies over the table as its child and carries the loading, failure and empty messages. sync()
    // decides whether it shows and gives it the table's size.
    m_overlay = new QWidget(m_table);
    auto *overlayColumn = new QVBoxLayout(m_overlay);
    m_overlayText = new QLabel(m_overlay);
    m_overlayText->setAlignment(Qt::AlignCenter);
    m_overlayText->setWordWrap(true);
    overlayColumn->addWidget(m_overlayText);

    auto *right = new QWidget(split);
    right->setMinimumWidth(360);
    auto *rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    m_detail = new QWidget(right);
    auto *detailColumn = new QVBoxLayout(m_detail);
    detailColumn->setContentsMargins(0, 0, 0, 0);
    detailColumn->setSpacing(0);
    auto *detailRow = new QHBoxLayout;
    detailRow->setContentsMargins(10, 10, 10, 10);
    m_detailTitle = new QLabel(m_detail);
    QFont f = m_detailTitle->font();
    f.setWeight(QFont::DemiBold);
    m_detailTitle->setFont(f);
    m_revert = new QPushButton(m_detail);
    detailRow->addWidget(m_detailTitle);
    detailRow->addStretch();
    detailRow->addWidget(m_revert);
    detailColumn->addLayout(detailRow);
    // The banner and the diff belong to the detail widget, so hiding that widget for the
    // placeholder hides them as well.
    m_error = new ErrorBanner(QStringLiteral("WorkflowEditor/WFEditorPanes.cpp"), m_detail);
    m_error->hide();
    detailColumn->addWidget(m_error);
    m_diff = new WFLineDiffView(m_detail);
    detailColumn->addWidget(m_diff, 1);
    m_placeholder = new QWidget(right);
    auto *placeholderColumn = new QVBoxLayout(m_placeholder);
    auto *ph = new QLabel(
        QStringLiteral("Select a Version\n\nSee what changed between a saved version and the editor."),
        m_placeholder);
    ph->setAlignment(Qt::AlignCenter);
    ph->setStyleSheet(QStringLiteral("color: %1").arg(Theme::secondaryLabel().name(QColor::HexArgb)));
    placeholderColumn->addWidget(ph);
    rightColumn->addWidget(m_detail);
    rightColumn->addWidget(m_placeholder);
    split->setStretchFactor(1, 1);
    split->setSizes({ 400, 600 });

    // A table row is an index into the model's versions, since sync() fills the rows in that
    // order. The model is given the version's id and not the row, so the selection still means the
    // same version after the list changes. No row, or one past the end of the list, clears it.
    connect(m_table, &QTableWidget::itemSelectionChanged, this, [this] {
        const auto rows = m_table->selectionModel()->selectedRows();
        const QList<WFVersion> versions = m_model->versions();
        m_model->setSelection(rows.isEmpty() || rows.first().row() >= versions.size()
                ? std::nullopt
                : std::optional(versions.at(rows.first().row()).id));
    });
    connect(m_table, &QTableWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The position is in the coordinates of the table's viewport, which is what rowAt()
        // expects and why mapToGlobal() is called on the viewport below. Under the last row
        // rowAt() gives -1 and no menu opens.
        const int row = m_table->rowAt(pos.y());
        const QList<WFVersion> versions = m_model->versions();
        if (row < 0 || row >= versions.size())
            return;
        // Copied, because the menu stays open after this function returns and the list may be
        // reloaded meanwhile. The actions then still refer to the version that was clicked,
        // whatever its row is now.
        const WFVersion version = versions.at(row);
        auto *menu = new QMenu(this);
        // A new menu is made for each request, so it has to delete itself when it closes;
        // otherwise they would pile up as children of the pane.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addAction(QStringLiteral("Revert to v%1…").arg(version.version), this,
            [this, version] { confirmRevert(version); });
        menu->addAction(QStringLiteral("Copy JSON"), this, [version] {
            QApplication::clipboard()->clear();
            QApplication::clipboard()->setText(wfPrettyText(version.workflow));
        });
        menu->popup(m_table->viewport()->mapToGlobal(pos));
    });
    connect(m_revert, &QPushButton::clicked, this, [this] {
        if (auto version = m_model->selected())
            confirmRevert(*version);
    });
    connect(m_model, &WFHistoryModel::changed, this, &WFHistoryPane::sync);
    // An edit in the editor changes only the comparison, not the list of versions, so the table is
    // left alone.
    connect(&m_editor, &WorkflowEditorModel::documentChanged, this, &WFHistoryPane::syncDetail);
    // The load starts after the connections are made, so its changes reach sync(). The direct call
    // below paints the state as it is now, without waiting for the first signal.
    detach(m_model->load());
    sync();
}

// Asks before reverting, for the button as well as the context menu. The question and its answer
// may run after this pane is gone, so they capture a guarded model and a copy of the version and
// never this. Only the accepting answer starts the revert; the other one has an empty action.
void WFHistoryPane::confirmRevert(const WFVersion &version)
{
    QPointer<WFHistoryModel> model(m_model);
    m_sheets.ask(QStringLiteral("revert"), [model, version] {
        WFEditorSheets::Question question;
        question.icon = QMessageBox::Question;
        question.title = WFHistoryModel::confirmTitle(version);
        question.text = question.title;
        question.informative = QStringLiteral(
            "The runner records the revert as a new version. Unsaved edits in the editor are replaced.");
        question.answers = { { QString(), QMessageBox::RejectRole, {} },
            { QStringLiteral("Revert"), QMessageBox::AcceptRole, [model, version] {
                 if (model)
                     detach(model->revert(version));
             } } };
        return question;
    });
}

void WFHistoryPane::sync()
{
    const QList<WFVersion> versions = m_model->versions();
    // Selecting a row below would emit itemSelectionChanged, which sets the model's selection and
    // could lead back into this function while the table is half filled.
    const QSignalBlocker block(m_table);
    m_table->setRowCount(int(versions.size()));
    const QLocale locale;
    for (int i = 0; i < versions.size(); ++i) {
        const WFVersion &v = versions.at(i);
        m_table->setItem(i, 0, new QTableWidgetItem(QStringLiteral("v%1").arg(v.version)));
        // Times are shown in the user's time zone and short local format; a version without a
        // saved time gets a dash.
        m_table->setItem(i, 1,
            new QTableWidgetItem(v.savedAt ? locale.toString(v.savedAt->toLocalTime(), QLocale::ShortFormat)
                                           : QStringLiteral("—")));
        m_table->setItem(i, 2, new QTableWidgetItem(v.label.value_or(QString())));
        m_table->setItem(i, 3, new QTableWidgetItem(QString::number(WFTree::allPaths(v.workflow).size())));
        // The selection is an optional id, so with nothing selected it equals no version and no
        // row is selected here.
        if (m_model->selection() == v.id)
            m_table->selectRow(i);
    }
    const LoadState state = m_model->state();
    const bool empty = versions.isEmpty();
    QString overlay;
    // Each message needs an empty list. A reload or a failure while versions are already listed
    // leaves them visible, and an empty list in any other state shows no message.
    if (empty && state.kind == LoadState::Kind::Loading)
        overlay = QStringLiteral("Loading…");
    else if (empty && state.isFailed())
        overlay = QStringLiteral("Couldn't load\n\n") + state.message;
    else if (empty && state.kind == LoadState::Kind::Loaded)
        overlay = QStringLiteral("No Versions Yet\n\nEach save records a version in the runner, so you can "
                                 "compare and roll back.");
    m_overlayText->setText(overlay);
    m_overlay->setVisible(!overlay.isEmpty());
    m_overlay->setGeometry(m_table->rect());
    syncDetail();
}

// Shows either the detail of the selected version or the placeholder, never both. Called for
// changes of the model and for each change of the document, so it may run on every key typed in
// the editor; compare() lets only the newest run through.
void WFHistoryPane::syncDetail()
{
    const std::optional<WFVersion> version = m_model->selected();
    m_detail->setVisible(version.has_value());
    m_placeholder->setVisible(!version);
    if (!version)
        return;
    m_detailTitle->setText(QStringLiteral("v%1 → editor").arg(version->version));
    m_revert->setText(m_model->reverting() ? QStringLiteral("Reverting…")
                                           : QStringLiteral("Revert to v%1…").arg(version->version));
    // Disabled while a revert is running, so that the button cannot start a second one.
    m_revert->setEnabled(!m_model->reverting());
    m_error->setVisible(m_model->error().has_value());
    if (m_model->error())
        m_error->setMessage(*m_model->error());
    // The saved version is the old side and the editor the new one. A line marked "+" is therefore
    // in the editor but not in the saved version, and would disappear with a revert. Both sides
    // pass through wfPrettyText(), so the lines compared are laid out by the same rules.
    m_diff->compare(wfPrettyText(version->workflow), wfPrettyText(m_editor.doc()));
}

// ---- Schedule ----

WorkflowScheduleEditor::WorkflowScheduleEditor(
    WorkflowEditorModel &editor, SheetPresenter *sheets, Clock &clock, QWidget *parent)
    : QWidget(parent)
    , m_editor(editor)
    , m_sheets(sheets)
{
    // inputsNow() reads m_editor, which the initialiser list has already set. The model keeps
    // these inputs until stateChanged brings new ones.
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
    // "Custom" is item 0 and carries an empty expression. sync() relies on that position for
    // expressions that match no preset.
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
    // Plain text is forced because the label also shows the preview's error text, which QLabel
    // might otherwise take for rich text if it looks like markup.
    m_preview->setTextFormat(Qt::PlainText);
    nextColumn->addWidget(m_preview);
    column->addWidget(next);
    m_message = new QLabel(content);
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
    panesScroll(this, content);

    connect(m_preset, &QComboBox::activated, this, [this](int i) {
        const QString expression = m_preset->itemData(i).toString();
        // Picking "Custom" leaves the expression as it is, so the user can go on from the last one
        // instead of starting with an empty field.
        if (!expression.isEmpty())
            m_model->setCron(expression);
    });
    connect(m_cron, &QLineEdit::textEdited, m_model, &WFScheduleEditorModel::setCron);
    connect(
        m_zone, &QComboBox::activated, this, [this](int i) { m_model->setTimezone(m_zone->itemText(i)); });
    connect(m_enabled, &QCheckBox::toggled, m_model, &WFScheduleEditorModel::setEnabled);
    // One button both creates and saves; sync() only changes its label.
    connect(m_primary, &QPushButton::clicked, this, [this] { detach(m_model->save()); });
    connect(m_toggle, &QPushButton::clicked, this, [this] {
        // Turns round the state of the existing schedule, not that of the "Enabled" box, which
        // holds the value being edited. With a running schedule and an unticked box that was not
        // saved, the button still pauses.
        if (auto existing = m_model->existing())
            detach(m_model->toggle(!existing->enabled));
    });
    connect(m_delete, &QPushButton::clicked, this, [this] {
        // The model is checked twice because time passes twice: until the question is built, and
        // until the user answers it. If the model is gone by the first check, an empty question is
        // returned.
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
    // A save or an edit can change the title, the saved document and the dirty flag, and the
    // notice in sync() depends on them, so they are handed over afresh on every state change.
    connect(&m_editor, &WorkflowEditorModel::stateChanged, this, [this] { m_model->setInputs(inputsNow()); });
    // Started only after the connections above, so that a change it announces at once already
    // reaches sync().
    m_model->start();
    sync();
}

// Gathers what the model needs to know about the editor. The values are positional, so their order
// must match the members of Inputs.
WFScheduleEditorModel::Inputs WorkflowScheduleEditor::inputsNow() const
{
    return { m_editor.editorKey(), m_editor.title(), m_editor.saved(), m_editor.dirty() };
}

// Repaints the whole page from the schedule model. Widgets whose signals also fire for changes
// made in code are set under a blocker, or the repaint would feed values back into the model.
void WorkflowScheduleEditor::sync()
{
    const auto secondary = QStringLiteral("color: %1").arg(Theme::secondaryLabel().name(QColor::HexArgb));
    // The order matters: without saved steps there is nothing to run, and that warning takes the
    // place of the milder one about unsaved edits. When neither applies the text is empty, and the
    // label is hidden so that it leaves no gap.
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
        m_status->setText(
            QStringLiteral("Status: %1\nLast run: %2")
                .arg(existing->enabled ? QStringLiteral("Enabled") : QStringLiteral("Paused"), last));
    } else {
        // "No schedule yet" is said only once the model has loaded; before that the line stays
        // empty, because a schedule may still turn up.
        m_status->setText(
            m_model->loaded() ? QStringLiteral("This workflow has no schedule yet.") : QString());
    }
    m_status->setStyleSheet(secondary);
    panesSetText(m_cron, m_model->cron());
    {
        const QSignalBlocker block(m_preset);
        const auto preset = WFCronPresets::matching(m_model->cron());
        // The preset follows the expression, however it was entered: typing one that matches a
        // preset selects that preset, and changing it to one that matches none falls back to item
        // 0, "Custom".
        m_preset->setCurrentIndex(preset ? m_preset->findData(WFCronPresets::expression(*preset)) : 0);
    }
    {
        const QSignalBlocker block(m_zone);
        m_zone->setCurrentIndex(m_zone->findText(m_model->timezone()));
    }
    {
        const QSignalBlocker block(m_enabled);
        m_enabled->setChecked(m_model->enabled());
    }
    // An error takes precedence over any run times the model still holds, so old dates are not
    // shown next to an expression that cannot be used. With neither, a dash is shown.
    if (m_model->previewError()) {
        m_preview->setText(QStringLiteral("✕ ") + *m_model->previewError());
        m_preview->setStyleSheet(QStringLiteral("color: #E03E3E"));
    } else if (!m_model->preview().isEmpty()) {
        QStringList lines;
        for (const QDateTime &date : m_model->preview())
            lines.append(m_model->previewLine(date));
        lines.append(QString());
        lines.append(QStringLiteral("Preview in UTC cron time, shown in your local time."));
        m_preview->setText(lines.join(u'\n'));
        // An empty style sheet brings back the normal text colour, which an earlier error or dash
        // may have replaced.
        m_preview->setStyleSheet(QString());
    } else {
        m_preview->setText(QStringLiteral("—"));
        m_preview->setStyleSheet(secondary);
    }
    if (const auto message = m_model->message()) {
        m_message->setText((message->isError ? QStringLiteral("⚠ ") : QStringLiteral("✓ ")) + message->text);
        m_message->setStyleSheet(
            message->isError ? QStringLiteral("color: #F08C1A") : QStringLiteral("color: #2EA043"));
    }
    // Without a message the label keeps its last text and is only hidden.
    m_message->setVisible(m_model->message().has_value());
    m_primary->setText(existing ? QStringLiteral("Save Schedule") : QStringLiteral("Create Schedule"));
    m_primary->setEnabled(m_model->canSave());
    // Pausing and deleting need a schedule, so these buttons are hidden, not just disabled, until
    // one exists. While the model is busy they stay visible but disabled, so that no second
    // request starts from here.
    m_toggle->setVisible(existing.has_value());
    m_delete->setVisible(existing.has_value());
    if (existing)
        m_toggle->setText(existing->enabled ? QStringLiteral("Pause") : QStringLiteral("Resume"));
    m_toggle->setEnabled(!m_model->busy());
    m_delete->setEnabled(!m_model->busy());
}

} // namespace Pelorin

#include "moc_WFEditorPanes.cpp"
