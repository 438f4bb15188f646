/*
 * Builds the account page once and then redraws it from the model and the session. User input goes
 * one way, from the widgets' signals into ProfileModel. Changes come back the other way: the
 * model, its pane state, the session and the colour scheme all trigger refresh(), which sets
 * texts, visibility and enabled states without keeping a second copy of the data. The password
 * forms for setting and changing both exist throughout, and refresh() shows one of them. The
 * sign-in-again prompt is opened and closed from the same refresh, following the password the
 * model holds back.
 */
#include "Account/ProfileView.h"

#include "Account/DeleteAccountSheet.h"
#include "Account/ProfileModel.h"
#include "AppModel/AppModel.h"
#include "Panes/PaneActions.h"
#include "Panes/PaneStyle.h"
#include "Panes/RunnerPane.h"
#include "Panes/SaveWithPanel.h"
#include "Runner/RunnerAuth.h"
#include "Shared/Outside.h"
#include "Shared/TaskRunner.h"
#include "Widgets/Avatar.h"
#include "Widgets/Labels.h"
#include "Widgets/Layout.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/PageHeader.h"
#include "Widgets/StoredTextEdit.h"
#include "Widgets/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>

namespace Pelorin {

using namespace Layouting;

namespace {

// The accessible name tells a screen reader which of the masked fields has the focus.
QLineEdit *profilePasswordField(const QString &title)
{
    auto *field = new QLineEdit;
    field->setEchoMode(QLineEdit::Password);
    field->setAccessibleName(title);
    field->setMinimumWidth(260);
    return field;
}

void profileSetText(QLineEdit *field, const QString &text)
{
    // refresh() also runs after every keystroke. QLineEdit::setText moves the cursor to the end
    // and clears the undo history, so text that already matches is left alone.
    if (field->text() != text)
        field->setText(text);
}

void profileTint(QLabel *label, const QColor &color)
{
    label->setForegroundRole(QPalette::WindowText); // captions draw in another role
    // Edits a copy of the label's own palette, so the other colour roles stay as they were.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// The note of an account made through GitHub sign-in.
QWidget *profileGitHubNote(const ShownText &text)
{
    // Used in both password sections with different text, since what the user can do about it
    // depends on whether the runner offers to set a password.
    auto *note = new QWidget;
    auto *title = new QLabel(QObject::tr("This account was created with GitHub sign-in"));
    QFont font = title->font();
    font.setWeight(QFont::Medium);
    title->setFont(font);
    auto *body = PaneStyle::secondaryLabel(text);
    body->setWordWrap(true);
    Row { align(PaneStyle::symbolLabel(QStringLiteral("person.badge.key"), NamedColor::Orange, 20),
              Qt::AlignTop),
        Column { title, body, spacing(4), margins(0) }, spacing(10), margins(0) }
        .attachTo(note);
    return note;
}

// A form row's label: a title over a second line.
QWidget *profileTwoLines(const ShownText &title, QLabel *detail)
{
    auto *box = new QWidget;
    // The text takes the row's width; the button keeps its own.
    detail->setWordWrap(true);
    // Expanding sideways pushes the button at the end of the row to the edge.
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    Column { PaneStyle::plainLabel(title), detail, spacing(1), margins(0) }.attachTo(box);
    return box;
}

// The locale's long date without its weekday ("1 May 2024", "May 1, 2024").
QString profileLongDate(const QDate &date)
{
    // Four d's stand for the weekday name in Qt's date formats, one or two for the day number,
    // which therefore stays: "dddd, MMMM d, yyyy" becomes "MMMM d, yyyy". Trimming removes the
    // space left behind when the weekday came last.
    QString format = QLocale().dateFormat(QLocale::LongFormat);
    format.remove(QRegularExpression(QStringLiteral("d{4}[,.]?\\s*")));
    return QLocale().toString(date, format.trimmed());
}

// Deletion returns text to the sheet, so it cannot go through ProfileModel::keepAlive(). The
// `model` parameter in this coroutine's frame does the same job until the answer is there.
QCoro::Task<std::optional<ShownText>> profileDeleteKeepingAlive(
    std::shared_ptr<ProfileModel> model, QString password)
{
    auto task = model->deleteAccount(std::move(password));
    co_return co_await std::move(task);
}

} // namespace

// The widgets are created without a parent. The layouts attached further down adopt them, so a
// widget added here must also be placed in a layout or be given a parent.
ProfileView::ProfileView(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_model(std::make_shared<ProfileModel>(app))
    , m_avatarSlot(new QWidget)
    , m_title(new ElidedLabel)
    , m_since(PaneStyle::secondaryLabel(ShownText()))
    , m_id(PaneStyle::captionLabel(ShownText()))
    , m_nameField(new QLineEdit)
    , m_current(profilePasswordField(tr("Current password")))
    , m_new(profilePasswordField(tr("New password")))
    , m_confirm(profilePasswordField(tr("Confirm new password")))
    , m_setNew(profilePasswordField(tr("New password")))
    , m_setConfirm(profilePasswordField(tr("Confirm new password")))
    , m_changeRule(PaneStyle::captionLabel(ShownText()))
    , m_setRule(PaneStyle::captionLabel(ShownText()))
    , m_mfaStatus(new QLabel)
    , m_mfaSymbol(PaneStyle::symbolLabel(QStringLiteral("checkmark.shield.fill"), NamedColor::Green))
    , m_mfaButton(new QPushButton)
    , m_deviceDetail(PaneStyle::captionLabel(ShownText()))
    , m_forget(new QPushButton(tr("Forget This Computer")))
    , m_export(new QPushButton(tr("Export…")))
    , m_exportSpinner(new BusyIndicator(14))
    , m_exportBar(new QProgressBar)
    , m_exportRow(new QWidget)
    , m_deleteSubtitle(PaneStyle::captionLabel(ShownText()))
    , m_delete(new QPushButton(tr("Delete Account…")))
{
    // The connections below capture this raw pointer: m_model keeps the model for the page's
    // lifetime, and connections with `this` as their context end with the page.
    ProfileModel *model = m_model.get();
    // The model may outlive the page, yet this function captures the page. The destructor takes it
    // back for that reason.
    model->setSaveExport(
        [this](const QString &name) { return chooseSavePath(window(), name, { tr("JSON (*.json)") }); });

    // Identity
    new QHBoxLayout(m_avatarSlot);
    m_avatarSlot->layout()->setContentsMargins(0, 0, 0, 0);
    QFont titleFont = m_title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.15);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    m_title->setTextFormat(Qt::PlainText);
    m_id->setFont(PaneStyle::monospaced(0.85));
    m_id->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Avatar on the left, then name, creation date and id below one another. refreshIdentity()
    // fills them in.
    auto *identity = new QWidget;
    Row { m_avatarSlot, Column { m_title, m_since, m_id, spacing(2), margins(0) }, Stretch(), spacing(14),
        margins(0, 2, 0, 2) }
        .attachTo(identity);
    m_nameField->setObjectName(QStringLiteral("displayName"));
    // Counts UTF-16 units, while the model's limit of 200 counts whole characters. An emoji joined
    // from four people takes 11 units, so 200 of them need 2200 and still fit. Whether a name can
    // be saved is decided by canRename().
    m_nameField->setMaxLength(4096);
    m_rename = new PaneActions(tr("Rename"));

    // Passwords
    m_set = new PaneActions(tr("Set Password"));
    // Shown when the account is known to have no password. This form has no field for the current
    // one.
    m_setSection = Group {
        ShownText::ours(tr("Set a password")),
        Column { profileGitHubNote(ShownText::ours(
                     tr("It has no password of its own yet, so changing the password, deleting the "
                        "account and turning off two-factor are unavailable. Set a password to use "
                        "them and to sign in without GitHub."))),
            Form { ShownText::ours(tr("New password")), m_setNew, br,
                ShownText::ours(tr("Confirm new password")), m_setConfirm },
            m_setRule, m_set,
            PaneStyle::captionLabel(
                ShownText::ours(tr("You'll get a new recovery key to save. Every other session and trusted "
                                   "device is signed out; this one stays signed in."))) }
    }.widget();
    // Part of the change section, for accounts of which the session knows no password but the
    // runner has not said that there is none.
    m_githubNote = profileGitHubNote(
        ShownText::ours(tr("It has a random password you never saw, and no recovery key was "
                           "shown, so changing the password, deleting "
                           "the account and turning off two-factor can't be confirmed yet. Keep "
                           "signing in with GitHub. Update the "
                           "runner to get “Set a password” for GitHub accounts; if you did set "
                           "a password some other way, enter it "
                           "below.")));
    m_change = new PaneActions(tr("Change Password"));
    // Shown in the other cases, also while it is unknown whether a password exists.
    m_changeSection = Group {
        ShownText::ours(tr("Password")),
        Column { m_githubNote,
            Form { ShownText::ours(tr("Current password")), m_current, br,
                ShownText::ours(tr("New password")), m_new, br, ShownText::ours(tr("Confirm new password")),
                m_confirm },
            m_changeRule, m_change,
            PaneStyle::captionLabel(
                ShownText::ours(tr("Changing it signs out every other session and forgets trusted devices. "
                                   "Your recovery key stays the same."))) }
    }.widget();

    // Two-factor
    m_mfaButton->setObjectName(QStringLiteral("mfaButton"));
    auto *mfaRow = new QWidget;
    Row { m_mfaSymbol, m_mfaStatus, Stretch(), m_mfaButton, margins(0) }.attachTo(mfaRow);

    // Data
    m_exportBar->setRange(0, 1000);
    m_exportBar->setTextVisible(false);
    Column { PaneStyle::captionLabel(ShownText::ours(tr("Downloading…"))), m_exportBar, spacing(2),
        margins(0) }
        .attachTo(m_exportRow);

    auto *content = new QWidget;
    // Attaching the form gives the sections built above their place and their parent.
    PaneStyle::attachForm(content,
        Column { Group { ShownText::ours(tr("Profile")),
                     Column { identity, Form { ShownText::ours(tr("Display name")), m_nameField }, m_rename,
                         PaneStyle::captionLabel(
                             ShownText::ours(tr("This account protects the runner on this computer. It "
                                                "never leaves your machine."))) } },
            m_changeSection, m_setSection,
            Group { ShownText::ours(tr("Two-factor authentication")),
                Column { Row { ShownText::ours(tr("Authenticator app")), mfaRow, spacing(16) },
                    Row { profileTwoLines(ShownText::ours(tr("Trusted device")), m_deviceDetail),
                        m_forget } } },
            Group { ShownText::ours(tr("Data")),
                Column { Row { profileTwoLines(ShownText::ours(tr("Export your data")),
                                   PaneStyle::captionLabel(
                                       ShownText::ours(tr("Workflows, runs, projects and findings as JSON. "
                                                          "Passwords and keys are never included.")))),
                             m_exportSpinner, m_export },
                    m_exportRow } },
            Group { ShownText::ours(tr("Danger zone")),
                Column { Row { profileTwoLines(ShownText::ours(tr("Delete local account")), m_deleteSubtitle),
                    m_delete } } },
            Stretch() });

    // The pane gets the content and the function that loads it, and it passes its own cancellation
    // token to each load.
    m_gate = new RunnerPane(
        app, model->state(), [model](CancellationToken cancel) { return model->load(cancel); }, content);
    Column { m_gate, margins(0) }.attachTo(this);

    // textEdited fires for the user's typing and not for setText, so the texts written by
    // refresh() do not come back as edits.
    connect(
        m_nameField, &QLineEdit::textEdited, this, [model](const QString &text) { model->setName(text); });
    connect(m_nameField, &QLineEdit::returnPressed, this, [model] { model->rename(); });
    connect(m_rename, &PaneActions::saveRequested, this, [model] { model->rename(); });
    // All three fields are sent at each edit, because the model checks new password and
    // confirmation as a pair.
    const auto changeFields
        = [this, model] { model->setPasswords(m_current->text(), m_new->text(), m_confirm->text()); };
    for (QLineEdit *field : { m_current, m_new, m_confirm })
        connect(field, &QLineEdit::textEdited, this, changeFields);
    // The current password is sent as empty, which also clears one typed earlier in the change
    // form.
    const auto setFields
        = [this, model] { model->setPasswords(QString(), m_setNew->text(), m_setConfirm->text()); };
    for (QLineEdit *field : { m_setNew, m_setConfirm })
        connect(field, &QLineEdit::textEdited, this, setFields);
    // Return submits from the confirmation field. The model checks the pair itself, so this works
    // without asking whether the button is enabled.
    connect(m_setConfirm, &QLineEdit::returnPressed, this, [model] { model->setPassword(); });
    connect(m_set, &PaneActions::saveRequested, this, [model] { model->setPassword(); });
    connect(m_change, &PaneActions::saveRequested, this, [model] { model->changePassword(); });
    connect(m_mfaButton, &QPushButton::clicked, this, [model] { model->openSecuritySettings(); });
    connect(m_forget, &QPushButton::clicked, this, [model] { model->forgetThisMac(); });
    connect(m_export, &QPushButton::clicked, this, [model] { model->startExport(); });
    connect(m_delete, &QPushButton::clicked, this, &ProfileView::showDeleteSheet);

    connect(model, &ProfileModel::changed, this, &ProfileView::refresh);
    // Busy states belong to the pane state and do not pass through the model's changed(), hence
    // the separate connection.
    connect(&model->state(), &PaneState::busyChanged, this, &ProfileView::refresh);
    connect(&app.auth(), &RunnerAuth::changed, this, &ProfileView::refresh);
    // refresh() writes fixed colours into palettes, and these have to be set anew when the scheme
    // changes.
    connect(&Theme::instance(), &Theme::schemeChanged, this, &ProfileView::refresh);
    // Nothing has been signalled yet, so the first state is drawn by hand.
    refresh();
}

ProfileView::~ProfileView()
{
    // A running action keeps the model; the page's save dialog must not outlive the page.
    m_model->setSaveExport({});
}

QPushButton *ProfileView::renameButton() const
{
    return m_rename->saveButton();
}

QPushButton *ProfileView::changePasswordButton() const
{
    return m_change->saveButton();
}

QPushButton *ProfileView::setPasswordButton() const
{
    return m_set->saveButton();
}

// Null while no prompt is open.
QMessageBox *ProfileView::reauthPrompt() const
{
    return m_reauth;
}

// The sheet deletes itself on closing, so the returned pointer must not be kept beyond that.
QWidget *ProfileView::showDeleteSheet()
{
    // The sheet's callback owns a share of the model and does not need the page to start or finish
    // a deletion.
    std::shared_ptr<ProfileModel> model = m_model;
    auto *sheet = new DeleteAccountSheet(
        [model](QString password) { return profileDeleteKeepingAlive(model, std::move(password)); }, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->show();
    return sheet;
}

void ProfileView::refreshIdentity()
{
    const QString avatarName
        = m_model->savedName().isEmpty() ? QStringLiteral("?") : m_model->savedName().shown();
    // A new avatar is built only when the name changes, not at every refresh. An empty slot counts
    // as a change, so the first refresh creates one.
    if (avatarName != m_avatarName || m_avatarSlot->layout()->count() == 0) {
        m_avatarName = avatarName;
        // takeAt hands over the layout item, which does not own its widget, so both are deleted.
        while (QLayoutItem *item = m_avatarSlot->layout()->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        m_avatarSlot->layout()->addWidget(new Avatar(avatarName, 48));
    }
    setHeaderText(m_title, m_model->savedName());
    // Without a creation date the line is hidden and its old text does not matter.
    m_since->setVisible(m_model->createdAt().has_value());
    if (m_model->createdAt())
        m_since->setText(
            tr("Local account since ") + profileLongDate(m_model->createdAt()->toLocalTime().date()));
    m_id->setText(m_model->userId().wrapped());
}

// Safe to repeat at any time: it derives everything from the current state and relies on no
// earlier call. Signals arrive here in no fixed order, so add new rows in the same way.
void ProfileView::refresh()
{
    const ProfileModel &model = *m_model;
    const PaneState &state = model.state();
    const RunnerAuth &auth = m_app.auth();
    refreshIdentity();
    keepStoredText(m_nameField, Outside(model.name())); // a stored name too long to edit stays whole
    m_rename->setSaving(state.isBusy(QStringLiteral("rename")));
    m_rename->setSaveDisabled(!model.canRename());

    // Three states: only a known "no password" selects the set form. Before the session knows, the
    // change form is shown.
    const bool setMode = auth.accountHasPassword() == false;
    m_setSection->setVisible(setMode);
    m_changeSection->setVisible(!setMode);
    // The second test keeps the note away when the set section, which has a note of its own, is
    // shown.
    m_githubNote->setVisible(auth.noKnownPassword() && auth.accountHasPassword() != false);
    // Both forms mirror the same model fields, including the hidden one, so text typed in one is
    // there if the page switches to the other.
    profileSetText(m_current, model.currentPassword());
    profileSetText(m_new, model.newPassword());
    profileSetText(m_confirm, model.confirmPassword());
    profileSetText(m_setNew, model.newPassword());
    profileSetText(m_setConfirm, model.confirmPassword());
    const std::optional<QString> issue = model.passwordIssue();
    for (QLabel *rule : { m_changeRule, m_setRule }) {
        rule->setText(issue.value_or(QString()));
        rule->setVisible(issue.has_value());
        // While the new password is empty the rule is a quiet hint. Once something is typed and
        // still breaks a rule, it turns orange.
        profileTint(
            rule, model.newPassword().isEmpty() ? Theme::secondaryLabel() : Theme::color(NamedColor::Orange));
    }
    m_change->setSaving(state.isBusy(QStringLiteral("password")));
    // The same conditions as canChangePassword() apart from the busy state, which setSaving() on
    // the line before passes on.
    m_change->setSaveDisabled(model.currentPassword().isEmpty() || issue.has_value());
    m_set->setSaving(state.isBusy(QStringLiteral("setPassword")));
    m_set->setSaveDisabled(issue.has_value());

    const std::optional<bool> mfa = model.mfaEnabled();
    // An unknown status gets its own text and colour, so a failed status request is not mistaken
    // for "Off".
    m_mfaStatus->setText(!mfa ? tr("Unknown") : *mfa ? tr("On") : tr("Off"));
    profileTint(m_mfaStatus,
        !mfa       ? Theme::tertiaryLabel()
            : *mfa ? Theme::color(NamedColor::Green)
                   : Theme::secondaryLabel());
    // Comparing with true leaves the unknown state out, where dereferencing an empty optional
    // would be undefined. The button then says "Set Up…", as for "Off".
    m_mfaSymbol->setVisible(mfa == true);
    m_mfaButton->setText(mfa == true ? tr("Manage…") : tr("Set Up…"));
    m_deviceDetail->setText(auth.hasTrustedDevice()
            ? tr("This computer skips the two-factor code at sign-in.")
            : tr("This computer asks for a code at every sign-in."));
    m_forget->setEnabled(auth.hasTrustedDevice());

    // The spinner shows from the start of the export, the bar only after the first report above
    // zero. An export of up to 65536 bytes, or one without an announced length, therefore has just
    // the spinner.
    const std::optional<double> progress = model.exportProgress();
    m_export->setEnabled(!progress);
    m_exportSpinner->setVisible(progress.has_value());
    m_exportRow->setVisible(progress && *progress > 0);
    // Clamped to the bar's range before scaling, and the fraction is cut off: 0.3277 gives 327. If
    // no export runs, the hidden bar goes back to 0.
    m_exportBar->setValue(int(std::clamp(progress.value_or(0.0), 0.0, 1.0) * 1000));

    // Most certain case first: known to have no password, then a GitHub account whose password
    // nobody was told, then the ordinary account.
    if (auth.accountHasPassword() == false)
        m_deleteSubtitle->setText(
            tr("Needs the account password. This account was created with GitHub and has none "
               "yet: set one above first."));
    else if (auth.noKnownPassword())
        m_deleteSubtitle->setText(tr("Needs the account password, which GitHub-created accounts don't have "
                                     "yet (see Password above)."));
    else
        m_deleteSubtitle->setText(
            tr("Removes the account, signs you out and turns off Pelorin Cloud sync. Run "
               "history and projects stay in the database until you reset Pelorin."));
    // Disabled only when there is surely no password to confirm with. If that is unknown, the
    // runner decides on the password entered.
    m_delete->setEnabled(auth.accountHasPassword() != false);
    syncReauthPrompt();
}

void ProfileView::syncReauthPrompt()
{
    const bool wanted = m_model->reauthForPassword().has_value();
    // Opens or closes only when the wish and the screen differ, so repeated refreshes neither
    // stack prompts nor close one twice.
    if (wanted == (m_reauth != nullptr))
        return;
    if (!wanted) {
        QMessageBox *prompt = m_reauth;
        // Cleared before close(), which emits finished() and runs the handler below while this
        // function is still active. That handler calls dismissReauth(), which finds nothing left
        // and stays silent.
        m_reauth = nullptr;
        prompt->close();
        return;
    }
    m_reauth = new QMessageBox(QMessageBox::Information, tr("Sign in again to set a password"),
        tr("Sign in again to set a password"), QMessageBox::NoButton, this);
    m_reauth->setInformativeText(m_model->reauthMessage());
    // Kept so that the handler can tell this button from Cancel, Escape and closing the window.
    QPushButton *again = m_reauth->addButton(tr("Sign In Again"), QMessageBox::AcceptRole);
    m_reauth->addButton(QMessageBox::Cancel);
    m_reauth->setAttribute(Qt::WA_DeleteOnClose);
    m_reauth->setWindowModality(Qt::WindowModal);
    std::shared_ptr<ProfileModel> model = m_model;
    // m_reauth is let go before the model is called: the model emits changed(), and the refresh
    // that follows must not take the finished prompt for an open one. The comparison with `prompt`
    // protects a newer prompt from being forgotten.
    connect(m_reauth, &QMessageBox::finished, this, [this, model, again, prompt = m_reauth] {
        if (m_reauth == prompt)
            m_reauth = nullptr;
        // Whatever closed it, the pending password ends here.
        if (prompt->clickedButton() == again)
            model->signInAgainToSetPassword();
        else
            model->dismissReauth();
    });
    m_reauth->show();
}

} // namespace Pelorin

#include "moc_ProfileView.cpp"
