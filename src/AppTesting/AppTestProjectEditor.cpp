/*
 * Builds the tabbed sheet in which a project is created or edited, on top of an
 * AppTestProjectEditorModel that holds the form and does the saving. Values are copied from the
 * form into the widgets while the tabs are built; after that each widget writes its own change
 * back to the form and calls formEdited(). In the other direction the model's changed signal runs
 * sync(), which updates buttons, notes, the error banner and the webhook state but leaves the
 * input texts alone. Environment rows are the exception: rebuildEnvironments() makes them anew
 * from the form after one is added or removed.
 */
#include "AppTesting/AppTestProjectEditor.h"

#include "Shared/Outside.h"
#include "Shared/OutsideText.h"
#include "TestingKit/TestingFields.h"
#include "TestingKit/TestingTextSheet.h"
#include "Widgets/ConfirmDialog.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/Pointer.h"
#include "Widgets/SegmentedControl.h"
#include "Widgets/StoredTextEdit.h"
#include "Widgets/Theme.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

// The box takes over the layout and the widgets in it, so the layout must not belong to another
// widget yet.
QGroupBox *editorSection(const QString &title, QLayout *content)
{
    auto *box = new QGroupBox(title);
    box->setLayout(content);
    return box;
}

QWidget *editorPage(std::initializer_list<QWidget *> sections)
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(20, 12, 20, 12);
    column->setSpacing(12);
    for (QWidget *section : sections)
        column->addWidget(section);
    // Takes the spare height, so short pages keep their sections at the top.
    column->addStretch();
    auto *scroll = new QScrollArea;
    // Lets the page grow with the scroll area; otherwise it would stay at its own preferred size
    // and the stretch would have nothing to fill.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(page);
    return scroll;
}

} // namespace

// The initializer of m_primary asks m_model for its title, so m_model has to be declared before
// m_primary in the class.
AppTestProjectEditor::AppTestProjectEditor(WFRunnerLink runner, std::optional<AppTestProject> project,
    std::function<void(const QString &id)> onSaved, QWidget *parent)
    : EditSheet(parent)
    , m_model(new AppTestProjectEditorModel(runner, std::move(project), this))
    , m_tabs(new SegmentedControl)
    , m_pages(new QStackedWidget)
    , m_banner(new ErrorBanner(QStringLiteral("AppTesting/AppTestProjectEditor.cpp")))
    , m_issue(testingCaption(QString()))
    , m_primary(new QPushButton(m_model->primaryTitle()))
{
    // Has to come before the tabs are built: they read m_model->form() once, and sync() doesn't
    // refill their inputs later.
    m_model->populate();
    // Choosing a tab changes no value of the form, so the tab control is marked as not being an
    // edit.
    markNotAnEdit(m_tabs);
    setWindowTitle(m_model->title());
    setMinimumWidth(620);
    resize(620, 600);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *title = textLabel(m_model->title(), 1.25, QFont::DemiBold);
    title->setContentsMargins(20, 20, 20, 0);
    column->addWidget(title);

    QStringList labels;
    for (const auto &tab : m_model->tabs())
        labels.append(tab.title);
    m_tabs->setOptions(labels);
    m_tabs->setCurrentIndex(0);
    setPointer(m_tabs);
    auto *tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(20, 12, 20, 0);
    tabRow->addWidget(m_tabs);
    tabRow->addStretch();
    column->addLayout(tabRow);

    // The pages must be added in the order of m_model->tabs(), because the index of the chosen tab
    // goes straight to the page stack. Index 1, for example, has to be the environments page in
    // both.
    m_pages->addWidget(generalTab());
    m_pages->addWidget(environmentsTab());
    m_pages->addWidget(variablesTab());
    m_pages->addWidget(alertsTab());
    // For a new project the members ciTab() creates stay unset, which is why sync() checks
    // m_webhook before it touches any of them.
    if (!m_model->isNew())
        m_pages->addWidget(ciTab());
    m_pages->setMinimumHeight(380);
    column->addWidget(m_pages, 1);
    connect(m_tabs, &ChoiceButtons::activated, m_pages, &QStackedWidget::setCurrentIndex);

    auto *bannerRow = new QHBoxLayout;
    bannerRow->setContentsMargins(20, 0, 20, 0);
    bannerRow->addWidget(m_banner);
    column->addLayout(bannerRow);
    // Retry does again what failed; the banner's close only hides it.
    m_banner->setRetry([this] { m_model->retry(); });

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(20, 20, 20, 20);
    // Room for two lines and a small margin, so a long issue can't push the footer up: a line
    // spacing of 17 gives at most 36 pixels.
    m_issue->setMaximumHeight(m_issue->fontMetrics().lineSpacing() * 2 + 2);
    footer->addWidget(m_issue, 1);
    auto *cancel = new QPushButton(tr("Cancel"));
    // Push buttons in a dialog are auto-default, so Enter would press Cancel while it has the
    // focus. Without that, Enter goes on to the default button below.
    cancel->setAutoDefault(false);
    footer->addWidget(cancel);
    m_primary->setDefault(true);
    footer->addWidget(m_primary);
    column->addLayout(footer);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_primary, &QPushButton::clicked, this, [this] {
        // The button's enabled state dates from the last sync(), so the model is asked again at
        // the click. The result of save() is dropped here: success comes back through the saved
        // signal, and an error the model holds is shown by sync().
        if (m_model->canSave())
            (void)m_model->save();
    });
    connect(m_model, &AppTestProjectEditorModel::saved, this, [this, onSaved](const QString &id) {
        // The sheet closes before the caller hears of the save, so whatever onSaved opens doesn't
        // start behind a modal sheet. Under WA_DeleteOnClose closing only queues the deletion, so
        // this handler and its copy of onSaved outlive the call.
        accept();
        if (onSaved)
            onSaved(id);
    });
    connect(m_model, &AppTestProjectEditorModel::yamlLoaded, this,
        [this](const AppTestProjectEditorModel::TextItem &item) {
            TestingTextSheet::present({ QUuid::createUuid(), item.title, item.text, item.filename }, this);
        });
    connect(m_model, &AppTestProjectEditorModel::changed, this, &AppTestProjectEditor::sync);
    // Puts the buttons, notes and banner in their first state, since populate() ran before changed
    // was connected. It needs the tabs built, as it fills labels they create.
    sync();
}

// Returns at once: open() doesn't wait for the user, and the outcome arrives through onSaved. The
// sheet deletes itself once closed, so a caller that keeps the pointer should keep it in a
// QPointer.
AppTestProjectEditor *AppTestProjectEditor::present(WFRunnerLink runner,
    std::optional<AppTestProject> project, std::function<void(const QString &id)> onSaved, QWidget *parent)
{
    auto *editor = new AppTestProjectEditor(runner, std::move(project), std::move(onSaved), parent);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->setWindowModality(Qt::WindowModal);
    editor->open();
    return editor;
}

// Searches the whole sheet, hidden tabs included, by accessible name. Those names are translated
// labels, so the name passed in must be in the language of the interface. Environment rows share
// their names, so for them one of several matches is returned; null means no field has the name.
QLineEdit *AppTestProjectEditor::field(const QString &name) const
{
    for (QLineEdit *edit : findChildren<QLineEdit *>()) {
        if (edit->accessibleName() == name)
            return edit;
    }
    return nullptr;
}

// Makes an input bound to one text of the form, chosen by member pointer: with &Form::repo each
// keystroke stores the whole text in form().repo. The handler asks for form() on each edit instead
// of keeping a reference to it.
QLineEdit *AppTestProjectEditor::lineField(
    const QString &label, const QString &placeholder, QString AppTestProjectEditorModel::Form::*member)
{
    // The form's texts are the project's as stored: one too long to edit shows its start, read-only.
    auto *edit = new QLineEdit;
    setStoredText(edit, Outside(m_model->form().*member));
    edit->setAccessibleName(label);
    edit->setPlaceholderText(placeholder);
    // textEdited fires for the user's typing but not for text set from code, so filling the field
    // never counts as an edit.
    connect(edit, &QLineEdit::textEdited, this, [this, member](const QString &text) {
        m_model->form().*member = text;
        m_model->formEdited();
    });
    return edit;
}

QWidget *AppTestProjectEditor::generalTab()
{
    auto *basics = new QFormLayout;
    basics->addRow(
        tr("Name"), lineField(tr("Name"), tr("Checkout web app"), &AppTestProjectEditorModel::Form::name));
    auto *description = new QPlainTextEdit;
    setStoredText(description, Outside(m_model->form().description));
    description->setAccessibleName(tr("Description"));
    description->setPlaceholderText(tr("Optional"));
    // Three lines of text and a margin for the frame: a line spacing of 16 gives 60 pixels.
    description->setFixedHeight(description->fontMetrics().lineSpacing() * 3 + 12);
    // QPlainTextEdit has no textEdited, and textChanged also fires for text set from code. The
    // connection therefore comes after the stored description is filled in; made earlier, opening
    // the sheet would already report an edit.
    connect(description, &QPlainTextEdit::textChanged, this, [this, description] {
        if (description->isReadOnly()) // a description too long to edit here stays as stored
            return;
        m_model->form().description = storedTextOf(description);
        m_model->formEdited();
    });
    basics->addRow(tr("Description"), description);
    auto *basicsBox = new QWidget;
    basicsBox->setLayout(basics);

    auto *repo = new QFormLayout;
    repo->addRow(tr("GitHub repository"),
        lineField(
            tr("GitHub repository"), QStringLiteral("owner/repo"), &AppTestProjectEditorModel::Form::repo));
    repo->addRow(tr("Default branch"),
        lineField(tr("Default branch"), QString(), &AppTestProjectEditorModel::Form::branch));
    // Kept as a member because sync() disables it while the saved token is set to be removed.
    m_token = lineField(tr("GitHub token"), m_model->tokenPrompt(), &AppTestProjectEditorModel::Form::token);
    m_token->setEchoMode(QLineEdit::Password);
    repo->addRow(tr("GitHub token"), m_token);
    if (m_model->offersTokenRemoval()) {
        m_clearToken = new QCheckBox(tr("Remove the saved token"));
        connect(m_clearToken, &QCheckBox::toggled, this, [this](bool on) {
            m_model->form().clearToken = on;
            m_model->formEdited();
        });
        repo->addRow(QString(), m_clearToken);
    }
    auto *prComment = new QCheckBox(tr("Comment results on pull requests"));
    // Set before the connection below, since toggled also fires for setChecked() and would report
    // an edit the user didn't make.
    prComment->setChecked(m_model->form().notifyPrComment);
    connect(prComment, &QCheckBox::toggled, this, [this](bool on) {
        m_model->form().notifyPrComment = on;
        m_model->formEdited();
    });
    repo->addRow(QString(), prComment);
    return editorPage({ basicsBox, editorSection(tr("Repository"), repo) });
}

QWidget *AppTestProjectEditor::environmentsTab()
{
    auto *content = new QVBoxLayout;
    // A layout for the rows alone, so rebuildEnvironments() can empty it without touching the
    // button and caption under it.
    m_environmentRows = new QVBoxLayout;
    m_environmentRows->setSpacing(6);
    content->addLayout(m_environmentRows);
    m_addEnvironment = new QPushButton(Icons::get(QStringLiteral("plus")), tr("Add Environment"));
    m_addEnvironment->setFlat(true);
    setPointer(m_addEnvironment);
    connect(m_addEnvironment, &QPushButton::clicked, this, [this] {
        m_model->addEnvironment();
        // Can run directly, unlike after a removal: the button clicked here isn't part of a row
        // and survives the rebuild.
        rebuildEnvironments();
    });
    content->addWidget(m_addEnvironment, 0, Qt::AlignLeft);
    content->addWidget(
        testingCaption(tr("Runs target one environment. URLs must be reachable from this computer.")));
    // Needs m_addEnvironment to exist, because the rebuild ends by setting whether it is enabled.
    rebuildEnvironments();

    auto *viewports = new QVBoxLayout;
    auto *picker = new TestingViewportPicker;
    picker->setSelection(m_model->form().viewports);
    connect(picker, &TestingViewportPicker::selectionChanged, this, [this, picker] {
        m_model->form().viewports = picker->selection();
        m_model->formEdited();
    });
    viewports->addWidget(picker);
    return editorPage(
        { editorSection(tr("Environments"), content), editorSection(tr("Default viewports"), viewports) });
}

// Replaces all row widgets with new ones read from the form. Nothing typed is lost, as each
// keystroke has already been written to the form, but the keyboard focus and cursor of a row don't
// survive, so this runs when rows are added or removed and not on every edit.
void AppTestProjectEditor::rebuildEnvironments()
{
    while (QLayoutItem *item = m_environmentRows->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    for (const AppTestProjectEditorModel::EnvRow &row : m_model->form().environments) {
        auto *line = new QWidget;
        auto *h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        auto *name = new QLineEdit;
        setStoredText(name, Outside(row.name));
        name->setPlaceholderText(tr("Name"));
        name->setAccessibleName(tr("Environment name"));
        name->setFixedWidth(130);
        auto *url = new QLineEdit;
        setStoredText(url, Outside(row.url));
        url->setPlaceholderText(tr("URL"));
        url->setAccessibleName(tr("Environment URL"));
        auto *remove = new QToolButton;
        remove->setIcon(Icons::get(QStringLiteral("minus.circle")));
        remove->setAutoRaise(true);
        remove->setToolTip(tr("Remove environment"));
        // Asked anew for each row in every rebuild, so the buttons follow the number of rows after
        // an addition or a removal.
        remove->setEnabled(m_model->canRemoveEnvironment());
        // The handlers keep the id and not the row's position or address, since removing the first
        // row moves the second from index 1 to 0 and a reference into the list could dangle.
        const QUuid id = row.id;
        // Builds the handler for one column: given the member pointer for name or url, it returns
        // a function that finds the row by id and writes that member. If the row has left the form
        // but its widgets are still waiting for the rebuild, no text is written.
        const auto edit = [this, id](auto member) {
            return [this, id, member](const QString &text) {
                for (auto &r : m_model->form().environments) {
                    if (r.id == id)
                        r.*member = text;
                }
                m_model->formEdited();
            };
        };
        connect(name, &QLineEdit::textEdited, this, edit(&AppTestProjectEditorModel::EnvRow::name));
        connect(url, &QLineEdit::textEdited, this, edit(&AppTestProjectEditorModel::EnvRow::url));
        connect(remove, &QToolButton::clicked, this, [this, id] {
            m_model->removeEnvironment(id);
            // Queued, because the rebuild does away with the very button whose clicked signal is
            // being handled. With the editor as its target, the call is dropped if the editor goes
            // first.
            QMetaObject::invokeMethod(this, &AppTestProjectEditor::rebuildEnvironments, Qt::QueuedConnection);
        });
        h->addWidget(name);
        h->addWidget(url, 1);
        h->addWidget(remove);
        m_environmentRows->addWidget(line);
    }
    m_addEnvironment->setEnabled(m_model->canAddEnvironment());
}

QWidget *AppTestProjectEditor::variablesTab()
{
    auto *content = new QVBoxLayout;
    auto *editor = new TestingEnvVarsEditor;
    editor->setRows(m_model->form().envVars);
    // Each change copies the editor's whole list over the form's, so additions, removals and edits
    // need no handling of their own.
    connect(editor, &EnvVarsEditor::rowsChanged, this, [this, editor] {
        m_model->form().envVars = editor->rows();
        m_model->formEdited();
    });
    content->addWidget(editor);
    return editorPage({ editorSection(tr("Environment variables"), content) });
}

QWidget *AppTestProjectEditor::alertsTab()
{
    auto *schedule = new QVBoxLayout;
    auto *enabled = new QCheckBox(tr("Run on a schedule"));
    enabled->setChecked(m_model->form().scheduleEnabled);
    schedule->addWidget(enabled);
    // Built even when the schedule is off; sync() shows or hides it. Switching the schedule off
    // here changes only scheduleEnabled, so the cron expression is still there when it is switched
    // on again.
    m_cronBox = new QWidget;
    auto *cronColumn = new QVBoxLayout(m_cronBox);
    cronColumn->setContentsMargins(0, 0, 0, 0);
    auto *cron = new TestingCronField;
    cron->setCron(m_model->form().cron);
    cronColumn->addWidget(cron);
    m_cronNote = testingCaption(QString());
    cronColumn->addWidget(m_cronNote);
    schedule->addWidget(m_cronBox);
    connect(enabled, &QCheckBox::toggled, this, [this](bool on) {
        m_model->form().scheduleEnabled = on;
        m_model->formEdited();
    });
    connect(cron, &TestingCronField::cronChanged, this, [this, cron] {
        m_model->form().cron = cron->cron();
        m_model->formEdited();
    });

    auto *notifications = new QFormLayout;
    auto *onFailure = new QCheckBox(tr("Only notify when a run fails"));
    onFailure->setChecked(m_model->form().notifyOnFailure);
    connect(onFailure, &QCheckBox::toggled, this, [this](bool on) {
        m_model->form().notifyOnFailure = on;
        m_model->formEdited();
    });
    notifications->addRow(QString(), onFailure);
    using Form = AppTestProjectEditorModel::Form;
    // Alert addresses are credentials: shown masked like the token.
    const auto secretField = [&](const QString &label, const QString &placeholder, QString Form::*member) {
        // PasswordEchoOnEdit shows the text while it is being typed and masks it afterwards, so a
        // long address can be checked on entry; the token's Password mode masks it throughout. The
        // helper borrows local variables by reference and runs only inside this method, while the
        // lasting handler comes from lineField(), which captures copies.
        QLineEdit *edit = lineField(label, placeholder, member);
        edit->setEchoMode(QLineEdit::PasswordEchoOnEdit);
        notifications->addRow(label, edit);
    };
    secretField(tr("Slack webhook"), QStringLiteral("https://hooks.slack.com/services/\u2026"), &Form::slack);
    secretField(
        tr("Discord webhook"), QStringLiteral("https://discord.com/api/webhooks/\u2026"), &Form::discord);
    secretField(tr("Microsoft Teams webhook"),
        QStringLiteral("https://example.webhook.office.com/webhookb2/\u2026/IncomingWebhook/\u2026"),
        &Form::teams);
    notifications->addRow(tr("Email recipients"),
        lineField(tr("Email recipients"), QStringLiteral("qa@example.com, dev@example.com"), &Form::emails));
    return editorPage(
        { editorSection(tr("Schedule"), schedule), editorSection(tr("Notifications"), notifications) });
}

// Only builds the frame of the tab: the webhook button has no text yet, and sync() sets its label,
// the status and whether Revoke is visible.
QWidget *AppTestProjectEditor::ciTab()
{
    auto *webhook = new QVBoxLayout;
    // Starts empty and holds the place above the status line, where sync() puts a newly made
    // secret.
    m_secretSlot = new QVBoxLayout;
    webhook->addLayout(m_secretSlot);
    auto *status = new QHBoxLayout;
    status->addWidget(new QLabel(tr("Status")));
    status->addStretch();
    m_webhookStatus = new QLabel;
    status->addWidget(m_webhookStatus);
    webhook->addLayout(status);
    auto *buttons = new QHBoxLayout;
    m_webhook = new QPushButton;
    m_revoke = new QPushButton(tr("Revoke\u2026"));
    buttons->addWidget(m_webhook);
    buttons->addWidget(m_revoke);
    buttons->addStretch();
    webhook->addLayout(buttons);
    // The same call serves the first secret and a later rotation; only the label set in sync()
    // differs.
    connect(m_webhook, &QPushButton::clicked, this, [this] { (void)m_model->generateWebhook(); });
    connect(m_revoke, &QPushButton::clicked, this, [this] {
        // The answer may come after the sheet has closed and been deleted. The QPointer is null by
        // then, and the handler does nothing; declining leaves the secret as it is.
        QPointer self(this);
        askDestructive(this, ShownText::ours(tr("Revoke the webhook secret?")),
            ShownText::ours(tr("CI jobs using the current secret will start getting 401 responses.")),
            ShownText::ours(tr("Revoke")), [self](bool confirmed) {
                if (self && confirmed)
                    (void)self->m_model->revokeWebhook();
            });
    });

    auto *actions = new QVBoxLayout;
    auto *about = new QLabel(tr("A workflow that calls this project's webhook on pushes and pull requests."));
    about->setWordWrap(true);
    about->setForegroundRole(QPalette::PlaceholderText);
    actions->addWidget(about);
    auto *yaml = new QPushButton(tr("View Workflow YAML\u2026"));
    // The text comes back through the yamlLoaded signal, which the constructor connects to a text
    // sheet over this one.
    connect(yaml, &QPushButton::clicked, this, [this] { (void)m_model->loadYAML(); });
    actions->addWidget(yaml, 0, Qt::AlignLeft);
    return editorPage(
        { editorSection(tr("Inbound webhook"), webhook), editorSection(tr("GitHub Actions"), actions) });
}

// Brings everything that depends on the model's state up to date and writes nothing to the form,
// so it can run after any change and any number of times. It sets no text in an input, which keeps
// the cursor where the user is typing.
void AppTestProjectEditor::sync()
{
    const std::optional<QString> issue = m_model->validationIssue();
    // With no issue the text is empty, which clears the line left from the previous check.
    m_issue->setText(issue.value_or(QString()));
    m_primary->setEnabled(m_model->canSave());
    // Closing the banner doesn't clear the model's error, so while the model still holds it the
    // banner returns with the next change.
    m_banner->setVisible(m_model->error().has_value());
    if (m_model->error())
        m_banner->setMessage(*m_model->error());
    // Removing the saved token and typing a new one exclude each other, so the field is off while
    // the box is ticked.
    if (m_token)
        m_token->setEnabled(!m_model->form().clearToken);
    if (m_cronBox) {
        m_cronBox->setVisible(m_model->form().scheduleEnabled);
        const auto &environments = m_model->form().environments;
        // first() must not be called on an empty list, hence the sentence without a name. With
        // environments Staging and Production the note names Staging.
        m_cronNote->setText(environments.isEmpty()
                ? tr("Scheduled runs use the first environment.")
                : OutsideText::sentence(
                    tr("Scheduled runs use the first environment (%1)."), environments.first().name));
    }
    if (m_webhook) {
        const bool has = m_model->hasWebhook();
        m_webhookStatus->setText(has ? tr("Secret configured") : tr("Not configured"));
        QPalette palette = m_webhookStatus->palette();
        palette.setColor(
            QPalette::WindowText, has ? Theme::color(NamedColor::Green) : Theme::secondaryLabel());
        m_webhookStatus->setPalette(palette);
        m_webhook->setText(has ? tr("Rotate Secret") : tr("Generate Secret"));
        m_revoke->setVisible(has);
        // Both buttons are off while a webhook request runs, so generating and revoking can't be
        // started on top of each other.
        m_webhook->setEnabled(!m_model->webhookBusy());
        m_revoke->setEnabled(!m_model->webhookBusy());
        const auto &secret = m_model->newSecret();
        // A copy of the secret and its address, kept to compare with the pair last shown; no
        // secret compares as an empty value.
        const std::optional<std::pair<Outside, Outside>> shown
            = secret ? std::optional(std::pair(secret->secret, secret->url)) : std::nullopt;
        // sync() runs on every change of the model, so the view is replaced only when the pair
        // differs. After a rotation the old view goes and a new one takes its place; when the
        // secret is gone from the model the view is removed and the slot stays empty.
        if (shown != m_shownSecret) {
            m_shownSecret = shown;
            // Deleting the widget also takes it out of m_secretSlot, and the pointer is cleared at
            // once so that a later pass doesn't delete it twice.
            delete m_secretView;
            m_secretView = nullptr;
            if (secret) {
                m_secretView = new TestingWebhookSecretView(secret->secret, secret->url);
                m_secretSlot->addWidget(m_secretView);
            }
        }
    }
}

} // namespace Pelorin

#include "moc_AppTestProjectEditor.cpp"
