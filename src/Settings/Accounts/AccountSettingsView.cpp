/*
 * Builds the Accounts pane and keeps its widgets in step with the model, the cloud session and the
 * runner account. Control runs in a circle: a button calls AppModel, the cloud session or
 * AccountSettingsModel, the model's changed() comes back, and update() rewrites the widgets from
 * the current state. The two dialogs work the same way, opened by syncDialogs() from what the
 * model holds, with their answers written back to it. The model's loads run between showEvent()
 * and hideEvent(), and the destructor stops them too.
 */
#include "Settings/Accounts/AccountSettingsView.h"

#include "AppModel/AppModel.h"
#include "Panes/PaneStyle.h"
#include "Panes/RunnerPane.h"
#include "PelorinKit/CloudSession.h"
#include "PelorinKit/PLFormat.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerSupervisor.h"
#include "Settings/Accounts/AccountSettingsModel.h"
#include "Settings/Accounts/CloudSyncSection.h"
#include "Shared/Keychain.h"
#include "Shared/OutsideText.h"
#include "Widgets/Avatar.h"
#include "Widgets/ConfirmDialog.h"
#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Layout.h"
#include "Widgets/PlainMessageBox.h"
#include "Widgets/TableColumns.h"
#include "Widgets/Theme.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>

namespace Pelorin {

using namespace Layouting;

namespace {

// Works on a copy of the label's palette and replaces only the text role, so the label's other
// colours stay as they were.
void accountsTint(QLabel *label, NamedColor color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::color(color));
    label->setPalette(palette);
}

// `name` is the object name, not the text: the label starts empty and is filled by the update
// methods. It is returned without a parent and gets one from the layout that takes it in.
QLabel *accountsRedCallout(const QString &name)
{
    auto *label = PaneStyle::plainLabel(ShownText());
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setFont(Theme::callout(label->font()));
    accountsTint(label, NamedColor::Red);
    return label;
}

} // namespace

// The model is made without a QObject parent because the shared pointer owns it; a parent would
// delete it a second time. Most widgets likewise start without a parent and are adopted by the
// layouts attached below.
AccountSettingsView::AccountSettingsView(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_model(std::make_shared<AccountSettingsModel>(app))
    , m_runnerName(PaneStyle::valueLabel(QStringLiteral("runnerName")))
    , m_runnerSignedIn(new QWidget)
    , m_runnerLine(PaneStyle::secondaryLabel(ShownText()))
    , m_runnerKept(PaneStyle::captionLabel(
          ShownText::ours(tr("The session token is stored in your keyring (service ai.pelorin.runner)."))))
    , m_runnerNotKept(accountsRedCallout(QStringLiteral("runnerNotKept")))
    , m_signedOutCard(new QWidget)
    , m_cloudError(accountsRedCallout(QStringLiteral("cloudError")))
    , m_cloudKeyringNote(ErrorBanner::note(keyringMissingNote()))
    , m_cloudNotKept(accountsRedCallout(QStringLiteral("cloudNotKept")))
    , m_signIn(new QPushButton)
    , m_signedInCard(new QWidget)
    , m_avatarSlot(new QWidget)
    , m_userName(PaneStyle::plainLabel(ShownText()))
    , m_userEmail(PaneStyle::secondaryLabel(ShownText()))
    , m_methodTitle(PaneStyle::secondaryLabel(ShownText()))
    , m_methodDetail(PaneStyle::captionLabel(ShownText()))
    , m_methodError(accountsRedCallout(QStringLiteral("methodError")))
    , m_methodRetry(new QPushButton(tr("Try Again")))
    , m_sync(new CloudSyncSection(app))
    , m_devicesGroup(new QWidget)
    , m_devicesError(accountsRedCallout(QStringLiteral("devicesError")))
    , m_devicesRetry(new QPushButton(tr("Try Again")))
    , m_devicesEmpty(
          new EmptyLine(ShownText::ours(tr("No devices yet. Sign in from the Pelorin app on your iPhone."))))
    , m_table(new QTableWidget(0, 5))
{
    m_runnerLine->setObjectName(QStringLiteral("runnerLine"));
    m_signIn->setObjectName(QStringLiteral("cloudSignIn"));
    m_userName->setObjectName(QStringLiteral("userName"));
    m_userEmail->setObjectName(QStringLiteral("userEmail"));
    m_userEmail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_userEmail->setFont(Theme::callout(m_userEmail->font()));
    // font() gives a copy, so the new weight takes effect only through the setFont() that follows.
    QFont medium = m_userName->font();
    medium.setWeight(QFont::Medium);
    m_userName->setFont(medium);
    m_methodTitle->setObjectName(QStringLiteral("methodTitle"));
    m_methodDetail->setObjectName(QStringLiteral("methodDetail"));
    m_methodDetail->setWordWrap(true);
    m_devicesEmpty->setObjectName(QStringLiteral("devicesEmpty"));
    m_table->setObjectName(QStringLiteral("devices"));
    // The fifth heading is blank: that column holds the Revoke button, or the caption that
    // replaces it while a revocation runs.
    m_table->setHorizontalHeaderLabels(
        { tr("Name"), tr("Created"), tr("Last used"), tr("Prefix"), QString() });
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    // The name takes the room left; short of room the other columns give way to their cells'
    // width first, so Revoke stays in view while the pane has room for every column.
    const int revoke = QPushButton(tr("Revoke")).sizeHint().width();
    // The last column's two widths are the same, measured on a temporary button with the
    // translated caption, so the column follows the language and the font.
    fitTableColumns(m_table,
        { { 90, 160 }, { wholeCellsWidth, 110 }, { wholeCellsWidth, 110 }, { wholeCellsWidth, 130 },
            { revoke, revoke } },
        0);
    m_table->setMinimumHeight(140);
    // The slot gets an empty layout here; updateUser() puts the avatar into it and replaces it
    // later. Without the layout, its addWidget() call would go through a null pointer.
    new QHBoxLayout(m_avatarSlot);
    m_avatarSlot->layout()->setContentsMargins(0, 0, 0, 0);

    auto *signOutRunner = new QPushButton(tr("Sign Out of Runner"));
    signOutRunner->setObjectName(QStringLiteral("runnerSignOut"));
    Form {
        ShownText::ours(tr("Signed in as")), m_runnerName, br, m_runnerKept, br, m_runnerNotKept, br,
        Row { signOutRunner, Stretch() }
    }.attachTo(m_runnerSignedIn);
    auto *runnerFooter = PaneStyle::captionLabel(ShownText::ours(
        tr("Protects the automation runner on this computer. It never leaves your machine.")));

    auto *intro
        = PaneStyle::secondaryLabel(ShownText::ours(tr("Sign in to see app observability and billing.")));
    m_cloudKeyringNote->setObjectName(QStringLiteral("cloudKeyringNote"));
    // Set once, when the pane is built: update() does not touch this note.
    m_cloudKeyringNote->setVisible(!app.keyringAvailable());
    Column { intro, m_cloudKeyringNote, m_cloudError, Row { m_signIn, Stretch() } }.attachTo(m_signedOutCard);

    auto *manage = new QPushButton(tr("Manage on Trustkin ↗"));
    auto *dashboard = new QPushButton(tr("Open Dashboard"));
    auto *signOutCloud = new QPushButton(tr("Sign Out"));
    signOutCloud->setObjectName(QStringLiteral("cloudSignOut"));
    Column { Row { m_avatarSlot, Spacing(12), Column { m_userName, m_userEmail }, Stretch() },
        // Under the methods, so the pane fits beside the agent panel.
        Form {
            ShownText::ours(tr("Sign-in & security")), Column { m_methodTitle, Row { manage, Stretch() } } },
        m_methodDetail, m_methodError, Row { m_methodRetry, Stretch() },
        Row { dashboard, signOutCloud, Stretch() }, m_cloudNotKept }
        .attachTo(m_signedInCard);

    auto *devicesFooter = PaneStyle::captionLabel(ShownText::ours(
        tr("The Pelorin desktop and iPhone apps. Revoking signs that device out immediately — including this "
           "computer if you revoke it. API tokens are managed under Developers.")));
    devicesFooter->setWordWrap(true);
    Column { Group { ShownText::ours(tr("Signed-in devices")),
                 Column { m_devicesError, Row { m_devicesRetry, Stretch() }, m_devicesEmpty, m_table } },
        devicesFooter }
        .attachTo(m_devicesGroup);

    // Widgets that exclude each other are stacked in the same group, such as the signed-out and
    // signed-in cards. They are all built once, and update() switches between them by visibility
    // alone.
    PaneStyle::attachForm(this,
        Column {
            Group { ShownText::ours(tr("Local runner account")), Column { m_runnerSignedIn, m_runnerLine } },
            runnerFooter,
            Group { ShownText::ours(tr("Pelorin Cloud")), Column { m_signedOutCard, m_signedInCard } },
            m_sync, m_devicesGroup });

    connect(signOutRunner, &QPushButton::clicked, this, [this] { m_app.signOutRunner(); });
    // The sign-in runs as a detached task, so the click returns at once. Its progress and any
    // error are read from the session's state in update(), not from a result here.
    connect(m_signIn, &QPushButton::clicked, this,
        [this] { detach(m_app.cloud().signIn(AccountSettingsModel::deviceName())); });
    connect(signOutCloud, &QPushButton::clicked, this, [this] { m_app.signOutCloud(); });
    // Each Try Again reads again whatever of the pane failed.
    const auto readAgain = [this] {
        // Both of the model's loads start again, even if just one failed, while the sync section
        // reads again only if its own last read failed.
        m_model->startLoads();
        m_sync->readAgainIfFailed();
    };
    m_methodRetry->setObjectName(QStringLiteral("methodRetry"));
    connect(m_methodRetry, &QPushButton::clicked, this, readAgain);
    m_devicesRetry->setObjectName(QStringLiteral("devicesRetry"));
    connect(m_devicesRetry, &QPushButton::clicked, this, readAgain);
    // The section already connects this button to its own reading, so only the model's loads are
    // added here. Connecting `readAgain` would ask the section twice for one click.
    connect(m_sync->readAgainButton(), &QPushButton::clicked, this, [this] { m_model->startLoads(); });
    connect(manage, &QPushButton::clicked, this,
        [this] { m_app.openInBrowser(AccountSettingsModel::trustkinAccountURL()); });
    connect(dashboard, &QPushButton::clicked, this,
        [this] { m_app.openInBrowser(AccountSettingsModel::dashboardURL()); });
    connect(m_model.get(), &AccountSettingsModel::changed, this, &AccountSettingsView::update);
    connect(&Theme::instance(), &Theme::schemeChanged, this, &AccountSettingsView::update);
    // Fills the widgets once by hand, since no signal need arrive before the pane is first shown.
    update();
}

// A running revocation may still hold the model after the view is gone, so the loads are stopped
// here and not left to the model's destruction.
AccountSettingsView::~AccountSettingsView()
{
    m_model->stopLoads();
}

// Rewrites everything from the current state, so it can run at any time and any number of times.
// It hides QWidget::update(): within this class a plain update() call refreshes the contents and
// does not merely ask for a repaint.
void AccountSettingsView::update()
{
    const auto name = m_model->runnerAccountName();
    m_runnerSignedIn->setVisible(name.has_value());
    m_runnerName->setText(name.value_or(QString()));
    m_runnerLine->setVisible(!name);
    // The wording depends on the window the view sits in, which is not settled while the
    // constructor runs; showEvent() therefore comes through here again.
    m_runnerLine->setText(m_model->runnerAccountText(RunnerPane::inSettingsWindow(this)));
    // Exactly one of the two keyring lines is switched on. Both sit inside m_runnerSignedIn, so
    // neither is seen while no runner account is signed in.
    const auto notKept = m_model->runnerNotKept();
    m_runnerNotKept->setText(notKept.value_or(QString()));
    m_runnerNotKept->setVisible(notKept.has_value());
    m_runnerKept->setVisible(!notKept); // the caption that says the keyring holds it

    const CloudSession &cloud = m_app.cloud();
    const bool signingIn = cloud.state().kind() == CloudSession::State::Kind::SigningIn;
    m_signIn->setText(signingIn ? tr("Signing In…") : tr("Sign In with Browser"));
    // Disabled while a sign-in is under way, so a second click cannot start another one beside it.
    m_signIn->setEnabled(!signingIn);
    // The same session error goes to this label and to m_cloudNotKept. They sit in different
    // cards, and only one card is visible at a time, so the user reads it once.
    m_cloudError->setText(cloud.lastError().value_or(ShownText()));
    m_cloudError->setVisible(cloud.lastError().has_value());
    const auto user = cloud.user();
    // Signed in, the session's error can only be that the keyring did not keep it.
    m_cloudNotKept->setText(cloud.lastError().value_or(ShownText()));
    // An error with empty text leaves this line hidden, so the signed-in card shows no blank red
    // line.
    m_cloudNotKept->setVisible(user && cloud.lastError() && !cloud.lastError()->isEmpty());
    m_signedOutCard->setVisible(!user);
    m_signedInCard->setVisible(user.has_value());
    m_devicesGroup->setVisible(user.has_value());
    // updateUser() dereferences the session's user, so it must not run while signed out.
    if (user)
        updateUser();
    updateDevices();
    syncDialogs();
}

// Needs a signed-in user. The user is copied once, so all the fields below describe the same
// account.
void AccountSettingsView::updateUser()
{
    const CloudUser user = *m_app.cloud().user();
    const QString avatarName = AccountSettingsModel::avatarName(user);
    const QUrl image = AccountSettingsModel::imageURL(user);
    // Name and image address together decide whether the avatar is rebuilt. A user "Ana" without
    // an image gives "Ana" and a line break; once an image address follows it, the key differs and
    // a new avatar is made. Otherwise the existing widget stays, however often update() runs.
    const QString key = avatarName + u'\n' + image.toString();
    if (key != m_avatarKey) {
        // Deleting the old avatar also takes it out of the slot's layout, so the slot never holds
        // two. The first time the pointer is null and the delete does nothing.
        delete m_avatar;
        m_avatar = new Avatar(avatarName, 40, image);
        m_avatarSlot->layout()->addWidget(m_avatar);
        m_avatarKey = key;
    }
    m_userName->setText(AccountSettingsModel::displayName(user));
    m_userEmail->setText(user.email ? user.email->shown() : QString());
    m_userEmail->setVisible(user.email.has_value());
    const auto &method = m_model->signInMethod();
    m_methodTitle->setText(method ? method->title : QString());
    m_methodTitle->setVisible(method.has_value());
    const auto &methodError = m_model->methodError();
    m_methodError->setText(methodError.value_or(ShownText()));
    m_methodError->setVisible(methodError.has_value());
    m_methodRetry->setVisible(methodError.has_value());
    // The general text stands in whenever no method is known: before the first load ends as well
    // as after one that failed.
    m_methodDetail->setText(method
            ? method->detail
            : tr("Passkeys, two-factor and connected apps are managed in your Trustkin "
                 "account. Signed in with email and password? Connect Trustkin there for "
                 "passkeys and two-factor sign-in."));
}

// Shows the error, the empty line or the table according to the model; with
// DevicesContent::Nothing all of them are hidden. The rows are then rebuilt only if the list or
// the running revocation has changed.
void AccountSettingsView::updateDevices()
{
    using Content = AccountSettingsModel::DevicesContent;
    const Content content = m_model->devicesContent();
    m_devicesError->setVisible(content == Content::Error);
    m_devicesError->setText(m_model->tokens().error().value_or(ShownText()));
    m_devicesRetry->setVisible(content == Content::Error);
    m_devicesEmpty->setVisible(content == Content::Empty);
    m_table->setVisible(content == Content::Table);
    const QList<ApiToken> devices = m_model->tokens().devices();
    const auto busyId = m_model->tokens().busyId();
    // The key is the busy id, then a line per device. With devices a "Mac" and b "Phone" it starts
    // with an empty first line; once b is being revoked the first line is "b", so the key differs
    // and b's button gives way to the caption.
    QString key = busyId.value_or(QString());
    for (const ApiToken &token : devices)
        key += u'\n' + token.id.wire() + u'\t' + token.name.wire(); // not shown: a rebuild key
    if (key == m_devicesKey && m_table->rowCount() == devices.size())
        return; // rebuilding would delete the button being clicked
    m_devicesKey = key;
    // One reading of the clock serves all rows, so their relative times are measured from the same
    // moment.
    const QDateTime now = m_app.clock().now();
    // Surplus rows go with their items and widgets. In the rows that stay, setItem() and
    // setCellWidget() dispose of what they replace, so nothing has to be cleared first.
    m_table->setRowCount(int(devices.size()));
    for (int row = 0; row < devices.size(); ++row) {
        const ApiToken &token = devices[row];
        m_table->setItem(row, 0, new QTableWidgetItem(token.name.row()));
        m_table->setItem(row, 1, new QTableWidgetItem(PLFormat::relative(token.createdAt, now)));
        m_table->setItem(row, 2,
            new QTableWidgetItem(token.lastUsedAt ? PLFormat::relative(token.lastUsedAt, now) : tr("never")));
        m_table->setItem(row, 3, new QTableWidgetItem(token.tokenPrefix.row()));
        // The device being revoked has no button, so it cannot be asked for twice; the other rows
        // keep theirs.
        if (busyId == token.id) {
            m_table->setCellWidget(row, 4, PaneStyle::captionLabel(ShownText::ours(tr("Revoking…"))));
            continue;
        }
        auto *revoke = new QPushButton(tr("Revoke"));
        revoke->setObjectName(QStringLiteral("revoke-") + token.id.wire());
        // The token is captured by value, because `devices` is a local list that is gone by the
        // time of the click. The click only records the candidate; syncDialogs() opens the
        // question.
        connect(revoke, &QPushButton::clicked, this, [this, token] { m_model->setRevokeCandidate(token); });
        m_table->setCellWidget(row, 4, revoke);
    }
}

// Opens a dialog when the model holds something to ask or report and none is open yet. update()
// runs often, and the m_confirm and m_alert pointers keep it from stacking a second box on the
// first.
void AccountSettingsView::syncDialogs()
{
    const auto &candidate = m_model->revokeCandidate();
    if (candidate && !m_confirm) {
        // The device is named in the box's text, which wraps; a window title would be cut short.
        m_confirm = askDestructive(this, OutsideText::sentence(tr("Revoke %1?"), candidate->name),
            ShownText::ours(tr("That device is signed out immediately.")), ShownText::ours(tr("Revoke")),
            [this](bool confirmed) {
                // Forgotten before the model is told, since its change can lead straight back into
                // syncDialogs(), which must not take the finished box for an open one.
                m_confirm = nullptr;
                // Confirming hands over the shared pointer, so the revocation keeps the model
                // alive. Declining has to clear the candidate, or the next update() would ask the
                // same question again.
                if (confirmed)
                    AccountSettingsModel::confirmRevoke(m_model);
                else
                    m_model->setRevokeCandidate(std::nullopt);
            });
    }
    const auto &error = m_model->actionError();
    if (error && !m_alert) {
        m_alert = new QMessageBox(
            QMessageBox::Warning, tr("Couldn't revoke"), tr("Couldn't revoke"), QMessageBox::Ok, this);
        // Plain text keeps Qt from guessing the format and rendering markup in the message.
        m_alert->setTextFormat(Qt::PlainText);
        setPlainInformativeText(m_alert, *error);
        m_alert->setWindowModality(Qt::WindowModal);
        // The box deletes itself when closed, so the finished handler must drop m_alert; otherwise
        // a later error would be written into a deleted box. It clears the model's error as well,
        // or the alert would come back.
        m_alert->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_alert, &QMessageBox::finished, this, [this] {
            m_alert = nullptr;
            m_model->setActionError(std::nullopt);
        });
        // open() returns at once, unlike exec(), so the update() that led here completes while the
        // box is still up.
        m_alert->open();
    } else if (error && m_alert) {
        // A newer error replaces the text of the box already open.
        setPlainInformativeText(m_alert, *error);
    }
}

void AccountSettingsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    update(); // in its window now: the line names where to sign in
    m_model->startLoads();
}

// Stops only the loads; a revocation already confirmed goes on. The next showEvent() starts the
// loads again.
void AccountSettingsView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_model->stopLoads();
}

} // namespace Pelorin

#include "moc_AccountSettingsView.cpp"
