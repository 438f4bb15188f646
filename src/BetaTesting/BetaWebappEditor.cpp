/*
 * Edits one webapp's settings in a tabbed sheet whose state lives in the model, not in the
 * widgets. A field writes what the user enters through the model's edit calls; the model's changed
 * signal writes stored values back and runs sync(). That refreshes the footer and banner, then
 * calls the refresh functions the tab builders left behind, so the tabs must be built before the
 * first sync(). Writes to a widget are either compared first or raise no user-only signal, which
 * keeps the two directions from looping. The sheet deletes itself on closing, while the model may
 * stay until a running save has ended.
 */
#include "BetaTesting/BetaWebappEditor.h"

#include "BetaTesting/BetaViewPieces.h"
#include "BetaTesting/BetaWebappEditorModel.h"
#include "Shared/Outside.h"
#include "TestingKit/TestingFields.h"
#include "TestingKit/TestingTextSheet.h"
#include "Widgets/ConfirmDialog.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/PageHeader.h"
#include "Widgets/SegmentedControl.h"
#include "Widgets/StoredTextEdit.h"
#include "Widgets/Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

using Form = BetaWebappForm;
using TextField = QString Form::*;

// One line bound to a text of the form; hidden fields keep what was typed.
QLineEdit *line(
    BetaWebappEditorModel &model, TextField field, const QString &placeholder = {}, bool secret = false)
{
    // The form's texts are the webapp's as stored: one too long to edit shows its start, read-only.
    auto *edit = new QLineEdit;
    keepStoredText(edit, Outside(model.form().*field));
    edit->setPlaceholderText(placeholder);
    if (secret)
        edit->setEchoMode(QLineEdit::Password);
    // textEdited fires for typing only, not for a text set by code, so the write-back below never
    // comes round as a new edit.
    QObject::connect(edit, &QLineEdit::textEdited, &model,
        [&model, field](const QString &text) { model.edit([&](Form &f) { f.*field = text; }); });
    QObject::connect(&model, &BetaWebappEditorModel::changed, edit,
        [edit, &model, field] { keepStoredText(edit, Outside(model.form().*field)); });
    return edit;
}

// Several lines, `rows` high.
QPlainTextEdit *text(BetaWebappEditorModel &model, TextField field, const QString &placeholder, int rows,
    bool monospaced = false)
{
    auto *edit = new QPlainTextEdit;
    keepStoredText(edit, Outside(model.form().*field));
    edit->setPlaceholderText(placeholder);
    if (monospaced)
        edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Measured after the font is set, as the fixed font may have another line height: 5 rows at a
    // spacing of 17 give 5 * 17 + 12 = 97 pixels.
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * rows + 12);
    QObject::connect(edit, &QPlainTextEdit::textChanged, &model, [edit, &model, field] {
        if (edit->isReadOnly()) // a text too long to edit here stays as stored
            return;
        // textChanged also fires when the model's text is put into the field. The comparison then
        // finds both equal and makes no edit; only a real difference reaches the form.
        const QString typed = storedTextOf(edit);
        if (typed != model.form().*field)
            model.edit([&](Form &f) { f.*field = typed; });
    });
    QObject::connect(&model, &BetaWebappEditorModel::changed, edit,
        [edit, &model, field] { keepStoredText(edit, Outside(model.form().*field)); });
    return edit;
}

// A check box bound to a flag of the form. toggled fires for setChecked() as well as for a click,
// so both directions compare first: a click sets the flag, the change that follows finds box and
// form equal, and it stops there.
QCheckBox *toggle(BetaWebappEditorModel &model, bool Form::*field, const QString &label)
{
    auto *box = new QCheckBox(label);
    box->setChecked(model.form().*field);
    QObject::connect(box, &QCheckBox::toggled, &model, [&model, field](bool on) {
        if (model.form().*field != on)
            model.edit([&](Form &f) { f.*field = on; });
    });
    QObject::connect(&model, &BetaWebappEditorModel::changed, box, [box, &model, field] {
        if (box->isChecked() != model.form().*field)
            box->setChecked(model.form().*field);
    });
    return box;
}

// Upper-cases the first letter and leaves the rest: "google" becomes "Google", and an empty name
// stays empty.
QString providerLabel(const QString &provider)
{
    return provider.left(1).toUpper() + provider.mid(1);
}

} // namespace

BetaWebappEditor::BetaWebappEditor(BetaWebappEditorModel &model, FileChooser chooseFile, QWidget *parent)
    : EditSheet(parent)
    , m_model(model)
    , m_chooseFile(std::move(chooseFile))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(640);
    QStringList labels;
    for (Form::Tab tab : Form::tabs())
        labels.append(Form::tabLabel(tab));
    const BetaEditorFrame frame = betaEditorFrame(this, model.title(), labels,
        QStringLiteral("BetaTesting/BetaWebappEditor.cpp"), model.saveLabel(), 400);
    m_tabs = frame.tabs;
    m_pages = frame.pages;
    m_banner = frame.banner;
    m_issue = frame.issue;
    m_save = frame.save;
    // A tab shows the page with its own index, so these calls must follow the order of
    // Form::tabs(). A builder may also set one of the refresh functions that sync() calls.
    m_pages->addWidget(generalTab());
    m_pages->addWidget(loginTab());
    m_pages->addWidget(scopeTab());
    m_pages->addWidget(alertsTab());
    m_pages->addWidget(variablesTab());
    m_pages->addWidget(integrationsTab());
    m_banner->setRetry([model = &m_model] { model->retry(); });
    // The model is asked again at the click whether it can save. The lambda holds the model and
    // not the sheet, since a save can still be running after the sheet has gone.
    connect(m_save, &QPushButton::clicked, &m_model, [model = &m_model] {
        if (model->canSave())
            detach(model->save());
    });

    connect(&m_model, &BetaWebappEditorModel::changed, this, &BetaWebappEditor::sync);
    connect(&m_model, &BetaWebappEditorModel::closeRequested, this, &QDialog::accept);
    sync();
}

// populate() is called on every show event, not just the first, and not from the constructor, so a
// sheet that is built but not shown doesn't trigger it.
void BetaWebappEditor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_model.populate();
}

// Save is off while a rule is broken, with the rule's text beside the buttons, and also while a
// save runs, so a second click can't start another. A missing issue or error becomes an empty
// text, and without an error the banner hides.
void BetaWebappEditor::sync()
{
    const std::optional<QString> issue = m_model.validationIssue();
    m_issue->setText(issue.value_or(QString()));
    m_save->setEnabled(!m_model.isSaving() && !issue);
    m_banner->setMessage(m_model.error().value_or(ShownText()));
    m_banner->setVisible(m_model.error().has_value());
    // A function is empty when its part of the sheet wasn't built: without a project there is no
    // webhook or keys section.
    if (m_syncLogin)
        m_syncLogin();
    if (m_syncAlerts)
        m_syncAlerts();
    if (m_syncWebhook)
        m_syncWebhook();
    if (m_syncKeys)
        m_syncKeys();
}

QWidget *BetaWebappEditor::generalTab()
{
    QFormLayout *form = nullptr;
    QGroupBox *box = betaSection(QString(), form);
    form->addRow(tr("Name"), line(m_model, &Form::name, tr("Marketing site")));
    form->addRow(tr("URL"), line(m_model, &Form::url));
    form->addRow(tr("Description"), text(m_model, &Form::description, tr("Optional"), 3));
    form->addRow(tr("Objective"), text(m_model, &Form::objective, tr("e.g. “Find checkout bugs”"), 4));
    return betaTabPage({ box });
}

// The saved-login group is settled once, while building. The method group and the 2FA note are
// shown or hidden by m_syncLogin whenever the model changes.
QWidget *BetaWebappEditor::loginTab()
{
    QFormLayout *savedForm = nullptr;
    QGroupBox *saved = betaSection(QString(), savedForm);
    saved->setObjectName(QStringLiteral("savedLogin"));
    // The label is read from the project, so hasSavedLogin() must be true only when there is one.
    if (m_model.hasSavedLogin()) {
        auto *value = new QLabel;
        value->setTextFormat(Qt::PlainText);
        value->setText(m_model.project()->authLabel());
        savedForm->addRow(tr("Saved login"), value);
        savedForm->addRow(toggle(m_model, &Form::changeLogin, tr("Replace the saved login")));
        savedForm->addRow(
            testingCaption(tr("Saved credentials stay in the runner's keyring and are never shown again.")));
    }
    saved->setVisible(m_model.hasSavedLogin());

    QFormLayout *methodForm = nullptr;
    QGroupBox *method = betaSection(tr("How Pelorin signs in"), methodForm);
    method->setObjectName(QStringLiteral("loginMethod"));
    auto *picker = new QComboBox;
    picker->setObjectName(QStringLiteral("method"));
    for (BetaAuthType type : BetaAuthTypes::all())
        picker->addItem(BetaAuthTypes::label(type));
    methodForm->addRow(tr("Method"), picker);
    auto *fields = new QStackedWidget;
    // Adds one page to the stack. The nth call makes the page for the nth entry of
    // BetaAuthTypes::all(), because the method's index is used for both. A row with an empty
    // label, like the caption about an empty password, spans both columns.
    const auto fieldPage = [fields](std::initializer_list<std::pair<QString, QWidget *>> rows) {
        auto *w = new QWidget;
        auto *f = new QFormLayout(w);
        f->setContentsMargins(0, 0, 0, 0);
        for (const auto &[label, widget] : rows)
            label.isEmpty() ? f->addRow(widget) : f->addRow(label, widget);
        fields->addWidget(w);
    };
    fieldPage({ { tr("Username"), line(m_model, &Form::username, tr("Optional")) },
        { tr("Email"), line(m_model, &Form::email, tr("Optional")) },
        { tr("Password"), line(m_model, &Form::password, {}, true) },
        { QString(), testingCaption(tr("Leave the password empty if the webapp doesn't need a login.")) } });
    auto *provider = new QComboBox;
    // The item shows the capitalised label but carries the provider's name unchanged, and that
    // name is what goes into the form.
    for (const QString &name : BetaWebappEditing::providers())
        provider->addItem(providerLabel(name), name);
    // A provider not in the list gives index -1, which leaves the box with nothing chosen. Setting
    // the index here makes no edit, as activated fires only when the user picks.
    provider->setCurrentIndex(int(BetaWebappEditing::providers().indexOf(m_model.form().provider)));
    connect(provider, &QComboBox::activated, &m_model, [this, provider](int index) {
        m_model.edit([&](Form &f) { f.provider = provider->itemData(index).toString(); });
    });
    fieldPage({ { tr("Provider"), provider }, { tr("Account email"), line(m_model, &Form::providerEmail) },
        { tr("Account password"), line(m_model, &Form::providerPassword, {}, true) },
        { tr("Button hint"), line(m_model, &Form::providerHint, tr("Optional — text on the SSO button")) } });
    fieldPage({ { tr("API key"), line(m_model, &Form::apiKey, {}, true) },
        { tr("Header"), line(m_model, &Form::apiKeyHeader) },
        { tr("Prefix"), line(m_model, &Form::apiKeyPrefix, tr("Optional, e.g. Bearer")) } });
    fieldPage({ { tr("Test login URL"),
                    line(m_model, &Form::testLoginUrl, tr("https://app.example.com/test-login")) },
        { tr("Email"), line(m_model, &Form::testModeEmail) } });
    fieldPage({ { tr("Session token"), line(m_model, &Form::sessionToken, {}, true) },
        { tr("Refresh token"), line(m_model, &Form::refreshToken, tr("Optional"), true) } });
    auto *stateRow = new QWidget;
    auto *stateLayout = new QHBoxLayout(stateRow);
    stateLayout->setContentsMargins(0, 0, 0, 0);
    QLineEdit *statePath = line(m_model, &Form::storageStatePath, tr("/path/to/state.json"));
    statePath->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto *choose = new QPushButton(tr("Choose…"));
    choose->setObjectName(QStringLiteral("chooseState"));
    // A chooser given to the constructor takes the place of the file dialog. Cancelling the dialog
    // returns an empty string, turned into no path, so the form keeps the path it had. A chosen
    // path goes to the form, and the field follows through changed.
    connect(choose, &QPushButton::clicked, this, [this] {
        const std::optional<QString> path
            = m_chooseFile ? m_chooseFile(this) : [this]() -> std::optional<QString> {
            const QString picked
                = QFileDialog::getOpenFileName(this, tr("Storage State"), {}, tr("JSON (*.json)"));
            return picked.isEmpty() ? std::nullopt : std::optional(picked);
        }();
        if (path)
            m_model.edit([&](Form &f) { f.storageStatePath = *path; });
    });
    stateLayout->addWidget(statePath, 1);
    stateLayout->addWidget(choose);
    fieldPage({ { tr("Storage state file"), stateRow } });
    methodForm->addRow(fields);
    connect(picker, &QComboBox::activated, &m_model, [this](int index) {
        m_model.edit([&](Form &f) { f.authType = BetaAuthTypes::all().value(index); });
    });

    auto *note = new QGroupBox;
    note->setObjectName(QStringLiteral("twoFactorNote"));
    auto *noteLayout = new QHBoxLayout(note);
    auto *noteIcon = new QLabel;
    noteIcon->setPixmap(Icons::get(QStringLiteral("key.viewfinder"), Theme::secondaryLabel()).pixmap(16, 16));
    QLabel *noteText = testingCaption(tr("If the webapp asks for a 2FA code during a run, the run pauses for "
                                         "up to 5 minutes and asks you for it."));
    noteText->setWordWrap(true);
    noteLayout->addWidget(noteIcon);
    noteLayout->addWidget(noteText, 1);

    // Picker and page are set from one index, so they show the same method: with the third entry
    // of all() in the form, both get 2. Setting the picker doesn't fire activated, so no edit
    // comes back.
    m_syncLogin = [this, method, note, picker, fields] {
        const bool shown = m_model.showsLoginMethod();
        method->setVisible(shown);
        note->setVisible(shown);
        const int index = int(BetaAuthTypes::all().indexOf(m_model.form().authType));
        picker->setCurrentIndex(index);
        fields->setCurrentIndex(index);
    };
    return betaTabPage({ saved, method, note });
}

// Patterns and scenarios go into the form as whole texts with their line breaks; this tab neither
// splits them nor checks the expressions.
QWidget *BetaWebappEditor::scopeTab()
{
    QFormLayout *pagesForm = nullptr;
    QGroupBox *pages = betaSection(tr("Pages to explore"), pagesForm);
    pagesForm->addRow(tr("Include patterns"),
        text(m_model, &Form::include, tr("One regex per line, e.g. ^/app/"), 5, true));
    pagesForm->addRow(
        tr("Exclude patterns"), text(m_model, &Form::exclude, tr("e.g. /logout|/delete"), 5, true));
    pagesForm->addRow(testingCaption(tr("Regular expressions matched against the URL path.")));
    QFormLayout *scenarioForm = nullptr;
    QGroupBox *scenarios = betaSection(tr("Scenarios"), scenarioForm);
    scenarioForm->addRow(tr("Test scenarios"),
        text(m_model, &Form::scenarios, tr("One per line, e.g. “Add an item to the cart and check out”"), 8));
    return betaTabPage({ pages, scenarios });
}

QWidget *BetaWebappEditor::alertsTab()
{
    QFormLayout *scheduleForm = nullptr;
    QGroupBox *schedule = betaSection(tr("Schedule"), scheduleForm);
    scheduleForm->addRow(toggle(m_model, &Form::scheduleEnabled, tr("Run on a schedule")));
    auto *cron = new TestingCronField;
    cron->setCron(m_model.form().cron);
    connect(cron, &TestingCronField::cronChanged, &m_model, [this, cron] {
        if (cron->cron() != m_model.form().cron)
            m_model.edit([&](Form &f) { f.cron = cron->cron(); });
    });
    scheduleForm->addRow(cron);

    QFormLayout *alertForm = nullptr;
    QGroupBox *alerts = betaSection(tr("Alerts"), alertForm);
    alertForm->addRow(toggle(m_model, &Form::notifyOnCritical, tr("Notify on critical findings")));
    const bool savedSlack = m_model.project() && m_model.project()->hasSlackWebhook;
    QLineEdit *slack = line(m_model, &Form::slack,
        savedSlack ? tr("Saved — type to replace") : QStringLiteral("https://hooks.slack.com/…"));
    slack->setObjectName(QStringLiteral("slack"));
    alertForm->addRow(tr("Slack webhook"), slack);
    if (savedSlack)
        alertForm->addRow(toggle(m_model, &Form::clearSlack, tr("Remove the saved Slack webhook")));

    // Turning the schedule off hides the cron field, but nothing here clears its expression, so
    // turning it on again brings it back. Ticking the removal of the saved webhook disables the
    // address field until the tick is taken away.
    m_syncAlerts = [this, cron, slack] {
        cron->setVisible(m_model.form().scheduleEnabled);
        if (cron->cron() != m_model.form().cron)
            cron->setCron(m_model.form().cron);
        slack->setEnabled(!m_model.form().clearSlack);
    };
    return betaTabPage({ schedule, alerts });
}

QWidget *BetaWebappEditor::variablesTab()
{
    QFormLayout *form = nullptr;
    QGroupBox *box = betaSection(tr("Environment variables"), form);
    auto *editor = new TestingEnvVarsEditor;
    editor->setRows(m_model.form().envVars);
    connect(editor, &EnvVarsEditor::rowsChanged, &m_model, [this, editor] {
        if (editor->rows() != m_model.form().envVars)
            m_model.edit([&](Form &f) { f.envVars = editor->rows(); });
    });
    // This tab listens to the model itself instead of leaving a function to sync(). While the user
    // types, the form already equals the rows, so they aren't set again under the cursor.
    connect(&m_model, &BetaWebappEditorModel::changed, editor, [this, editor] {
        if (editor->rows() != m_model.form().envVars)
            editor->setRows(m_model.form().envVars);
    });
    form->addRow(editor);
    return betaTabPage({ box });
}

// Without a project the tab holds only the repository and the token. The board row, the webhook
// and the keys are added when there is one, which is looked up once here: a project that appears
// later doesn't add them.
QWidget *BetaWebappEditor::integrationsTab()
{
    QFormLayout *form = nullptr;
    QGroupBox *github = betaSection(tr("GitHub"), form);
    form->addRow(tr("Repository"),
        line(m_model, &Form::githubRepo, tr("owner/repo — for issues and root-cause analysis")));
    const bool savedToken = m_model.project() && m_model.project()->hasGithubToken;
    form->addRow(tr("Token"),
        line(m_model, &Form::githubToken, savedToken ? tr("Saved — type to replace") : tr("Optional"), true));
    if (m_model.project()) {
        auto *row = new QWidget;
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->addWidget(line(m_model, &Form::ghProjectOwner, tr("org or user")), 1);
        rowLayout->addWidget(new QLabel(tr("Project #")));
        QLineEdit *number = line(m_model, &Form::ghProjectNumber);
        number->setFixedWidth(80);
        rowLayout->addWidget(number);
        form->addRow(tr("Project owner"), row);
        form->addRow(testingCaption(tr("New issues are added to this GitHub Projects board.")));
    }
    if (!m_model.project())
        return betaTabPage({ github });
    return betaTabPage({ github, webhookSection(), keysSection() });
}

// The keys live apart from the form, in the model's keys(), and have their own loading state, so
// their fields are made here and not by line().
QWidget *BetaWebappEditor::keysSection()
{
    QFormLayout *form = nullptr;
    // Qt reads a single & in a title as a shortcut mark; the doubled one shows as one &.
    QGroupBox *box = betaSection(tr("Issue trackers && monitoring"), form);
    auto *state = testingCaption();
    state->setObjectName(QStringLiteral("keysState"));
    state->setWordWrap(true);
    form->addRow(state);
    struct Row
    {
        QString label;
        QString BetaIntegrationKeys::*field;
        bool secret;
        QString placeholder;
    };
    using K = BetaIntegrationKeys;
    const QList<Row> rows {
        { tr("Linear API key"), &K::linearApiKey, true, {} },
        { tr("Linear team ID"), &K::linearTeamId, false, {} },
        { tr("Jira base URL"), &K::jiraBaseUrl, false, QStringLiteral("https://yourcompany.atlassian.net") },
        { tr("Jira email"), &K::jiraEmail, false, {} },
        { tr("Jira API token"), &K::jiraApiToken, true, {} },
        { tr("Jira project key"), &K::jiraProjectKey, false, QStringLiteral("ENG") },
        { tr("PagerDuty integration key"), &K::pagerdutyKey, true, {} },
        { tr("Sentry DSN"), &K::sentryDsn, true, {} },
        { tr("Datadog API key"), &K::datadogApiKey, true, {} },
    };
    QList<std::pair<QLineEdit *, QString K::*>> edits;
    for (const Row &row : rows) {
        auto *edit = new QLineEdit;
        // The object name comes from the entry of K::fields() with the same member, so a key added
        // to the rows must be listed there too.
        edit->setObjectName(
            QString::fromLatin1(std::ranges::find(K::fields(), row.field, &K::Field::member)->name));
        edit->setPlaceholderText(row.placeholder);
        if (row.secret)
            edit->setEchoMode(QLineEdit::Password);
        connect(edit, &QLineEdit::textEdited, &m_model,
            [model = &m_model, field = row.field](
                const QString &text) { model->editKeys([&](K &keys) { keys.*field = text; }); });
        form->addRow(row.label, edit);
        edits.append({ edit, row.field });
    }
    form->addRow(
        testingCaption(tr("Stored in this computer's keyring and sent only when you file a finding.")));
    // The fields open only once the keyring has been read, so nothing can be typed that arriving
    // keys would then overwrite. While loading or after a failure the caption says so; otherwise
    // it is empty and hidden. A text is set only when it differs, because setText() moves the
    // cursor to the end.
    m_syncKeys = [this, state, edits] {
        using State = BetaWebappEditorModel::KeysState;
        const State keysState = m_model.keysState();
        state->setText(keysState == State::Failed ? BetaKeysText::loadFailed()
                : keysState == State::Loading     ? tr("Reading the keyring…")
                                                  : QString());
        state->setVisible(keysState == State::Failed || keysState == State::Loading);
        for (const auto &[edit, field] : edits) {
            edit->setEnabled(keysState == State::Loaded);
            if (edit->text() != m_model.keys().*field)
                edit->setText(m_model.keys().*field);
        }
    };
    return box;
}

// The buttons only start the model's requests. Results come back through changed, on which
// m_syncWebhook redraws the status, the buttons and a new secret, or through yamlLoaded, which
// opens the workflow text in its own sheet.
QWidget *BetaWebappEditor::webhookSection()
{
    QFormLayout *form = nullptr;
    QGroupBox *box = betaSection(tr("Inbound webhook && CI"), form);
    auto *secretBox = new QWidget;
    auto *secretLayout = new QVBoxLayout(secretBox);
    secretLayout->setContentsMargins(0, 0, 0, 0);
    form->addRow(secretBox);
    auto *status = new QLabel;
    status->setObjectName(QStringLiteral("webhookStatus"));
    auto *statusIcon = new QLabel;
    auto *statusRow = new QHBoxLayout;
    statusRow->addWidget(statusIcon);
    statusRow->addWidget(status, 1);
    form->addRow(tr("Status"), statusRow);
    auto *generate = new QPushButton;
    generate->setObjectName(QStringLiteral("generateSecret"));
    auto *revoke = new QPushButton(tr("Revoke…"));
    revoke->setObjectName(QStringLiteral("revokeSecret"));
    auto *yaml = new QPushButton(tr("GitHub Actions YAML…"));
    yaml->setObjectName(QStringLiteral("workflowYAML"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(generate);
    buttons->addWidget(revoke);
    buttons->addStretch(1);
    buttons->addWidget(yaml);
    form->addRow(buttons);

    BetaWebappEditorModel *model = &m_model;
    connect(generate, &QPushButton::clicked, model, [model] { detach(model->generateWebhook()); });
    // The answer comes in a callback, possibly after the model has gone, so the model is held by a
    // QPointer and checked along with the confirmation.
    connect(revoke, &QPushButton::clicked, this, [this, model] {
        askDestructive(this, ShownText::ours(tr("Revoke the webhook secret?")), ShownText(),
            ShownText::ours(tr("Revoke")), [model = QPointer(model)](bool confirmed) {
                if (confirmed && model)
                    detach(model->revokeWebhook());
            });
    });
    connect(yaml, &QPushButton::clicked, model, [model] { detach(model->loadYAML()); });
    connect(model, &BetaWebappEditorModel::yamlLoaded, this,
        [this](const TestingTextItem &item) { TestingTextSheet::present(item, this); });

    // The secret now on display, remembered between calls. It is held through a shared pointer
    // because the lambda's body can't change a value it captured by copy; copies of the function
    // then share one state.
    auto shown = std::make_shared<std::optional<BetaWebappEditorModel::WebhookSecret>>();
    m_syncWebhook = [=, this] {
        const bool has = m_model.hasWebhook();
        status->setText(has ? tr("Secret configured") : tr("Not configured"));
        const QColor tint = has ? Theme::color(NamedColor::Green) : Theme::secondaryLabel();
        QPalette palette = status->palette();
        palette.setColor(QPalette::WindowText, tint);
        status->setPalette(palette);
        statusIcon->setPixmap(
            Icons::pixmap(has ? QStringLiteral("checkmark.seal.fill") : QStringLiteral("seal"), 14, tint,
                devicePixelRatioF()));
        generate->setText(has ? tr("Rotate Secret") : tr("Generate Secret"));
        revoke->setVisible(has);
        // While a webhook request runs both buttons are off, so a rotation and a revocation can't
        // be started over each other.
        generate->setEnabled(!m_model.webhookBusy());
        revoke->setEnabled(!m_model.webhookBusy());
        // The secret's view is rebuilt only when the secret changed, since this function runs on
        // each change of the model, a letter typed in another tab included. None before and none
        // now counts as the same; none before and one now doesn't, nor does a rotated secret,
        // whose text differs.
        const auto &secret = m_model.newSecret();
        const bool same = secret.has_value() == shown->has_value()
            && (!secret || (secret->secret == (*shown)->secret && secret->url == (*shown)->url));
        if (same)
            return;
        *shown = secret;
        // takeAt() hands over the item but deletes neither it nor its widget, so both are deleted
        // here. It returns null once the layout is empty, which ends the loop.
        while (QLayoutItem *item = secretLayout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        if (secret)
            secretLayout->addWidget(new TestingWebhookSecretView(secret->secret, secret->url));
        secretBox->setVisible(secret.has_value());
    };
    return box;
}

// The model and the sheet get different owners, so they can end separately. releaseWithSheet() is
// connected before the sheet opens, so no closing is missed: the model goes once the sheet
// finishes or, if a save is still running, at the first change after which isSaving() is false.
// open() returns right away, and the returned sheet is deleted when it closes, so a caller must
// not keep the bare pointer past that.
BetaWebappEditor *presentWebappEditor(AppModel &app, std::optional<BetaProject> project,
    std::function<void(const QString &id)> onSaved, QObject *owner, QWidget *parent)
{
    auto *editing = new BetaWebappEditorModel(app, std::move(project), std::move(onSaved), owner);
    auto *sheet = new BetaWebappEditor(*editing, {}, parent);
    releaseWithSheet(sheet, editing, &BetaWebappEditorModel::isSaving);
    sheet->open();
    return sheet;
}

} // namespace Pelorin

#include "moc_BetaWebappEditor.cpp"
