/*
 * Runs the account page's calls to the local runner and keeps the values the page shows. load()
 * fills the fields and then finishes a password left over from a forced new sign-in. The saving
 * actions check their own precondition, copy their input and run under keepAlive(), and those with
 * a busy key go through m_state as an operation. After a wait, a coroutine checks a QPointer to
 * the model before it touches a member again, and changed() tells the page to redraw. Deletion
 * unlinks the cloud first and tries to link it again when the runner refuses the deletion.
 */
#include "Account/ProfileModel.h"

#include "Account/PasswordRules.h"
#include "AppModel/AppModel.h"
#include "Panes/AtomicFile.h"
#include "PelorinKit/CloudSession.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerWholeAnswer.h"
#include "Shared/Graphemes.h"
#include "Shared/Outside.h"
#include "Shared/StandardizedPath.h"
#include "Shared/TaskRunner.h"
#include "Shared/TextTrim.h"

#include <QPointer>
#include <QUrl>

namespace Pelorin {

using namespace std::chrono_literals;

namespace {

// Shown for both ways relinkCloud can fail: the link may not be restored, or the runner refused to
// restore it.
const QString profileSyncOffText
    = QStringLiteral("Pelorin Cloud sync was turned off. Turn it back on in Settings › Accounts.");

// Callers that can be cancelled set `cancel` on the result themselves. The relink and deletion
// requests leave it unset, so no token of the page stops them halfway.
HttpRequest profileRequest(QByteArray method, QString path, std::optional<JSONValue> body = std::nullopt)
{
    HttpRequest request;
    request.method = std::move(method);
    request.path = UrlPath(path);
    request.body = std::move(body);
    return request;
}

// The origin of a base address as the link bookkeeping compares it.
QString profileOrigin(const QString &base)
{
    // Scheme, host and explicit port are kept, while path and query are dropped: https on host h
    // with port 8443 and a path gives the same origin as that address without the path. Text
    // without a scheme or host is returned unchanged, so two such values still compare as plain
    // strings.
    const QUrl url(base);
    if (url.scheme().isEmpty() || url.host().isEmpty())
        return base;
    QString origin = url.scheme() + u"://" + url.host();
    // QUrl reports -1 when the address names no port.
    if (url.port() != -1)
        origin += u':' + QString::number(url.port());
    return origin;
}

// GET /auth/profile: the account's record, and the whole answer, which the session reads itself for
// how the account signs in (RunnerAuth::profileLoaded).
using ProfileReply = RecordAndWhole<AccountProfile>;

// POST /auth/set-password: the recovery key the runner may hand back once.
struct PasswordSet
{
    // Optional, because an answer without a key still means that the password was set.
    std::optional<QString> recoveryKey;
    static constexpr FieldTable fields { field("recoveryKey", &PasswordSet::recoveryKey) };
};

// Both parameters live in the coroutine frame, so the shared pointer is released when the awaited
// task has finished and not before.
QCoro::Task<> profileKeepAlive(std::shared_ptr<ProfileModel> model, QCoro::Task<> task)
{
    co_await std::move(task);
    (void)model; // held until the task ends
}

} // namespace

// The pane state is a QObject child of the model, so it lives exactly as long as the model that
// its operations capture by raw `this`.
ProfileModel::ProfileModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_state(new PaneState(app, this))
{ }

RunnerClient ProfileModel::client() const
{
    // Built anew for each call, so a request uses the endpoint as it is now and not the one from
    // when the page opened.
    return m_app.auth().client(m_app.supervisor().endpoint());
}

void ProfileModel::keepAlive(QCoro::Task<> task)
{
    // A model not owned by a shared pointer (a test's) lives on its own anyway.
    std::shared_ptr<ProfileModel> self = weak_from_this().lock();
    // QCoro tasks start when they are called, so `task` has already run up to its first wait here.
    // What is held from now on is the rest of it.
    detach(profileKeepAlive(std::move(self), std::move(task)));
}

void ProfileModel::setName(const QString &name)
{
    // changed() redraws the whole page, so an unchanged value stays silent.
    if (name == m_name)
        return;
    m_name = name;
    Q_EMIT changed();
}

void ProfileModel::setPasswords(const QString &current, const QString &fresh, const QString &confirm)
{
    // The three fields are stored together and announced once. The set-password form passes an
    // empty current password, since it has no such field.
    if (current == m_currentPassword && fresh == m_newPassword && confirm == m_confirmPassword)
        return;
    m_currentPassword = current;
    m_newPassword = fresh;
    m_confirmPassword = confirm;
    Q_EMIT changed();
}

void ProfileModel::dismissReauth()
{
    // Also reached when the page closes the prompt because the password is already gone. Nothing
    // is left to drop then, and no second changed() goes out.
    if (!m_reauthForPassword)
        return;
    m_reauthForPassword.reset();
    Q_EMIT changed();
}

// ---- load ----

QCoro::Task<> ProfileModel::load(CancellationToken cancel)
{
    // load() is not run under keepAlive(), so the model may be gone when the wait ends.
    QPointer self(this);
    PaneState::Operation operation
        = [this](RunnerClient client, CancellationToken token) { return fetch(std::move(client), token); };
    auto loading = m_state->load(std::move(operation), cancel);
    co_await std::move(loading);
    if (!self)
        co_return;
    // Must follow the load: fetch() has by then told the session whether the account has a
    // password, and the pending one is sent or dropped on that answer.
    co_await completePendingPassword();
}

// Either switch alone is enough. With both missing, the decoding fails, which fetch() turns into
// an unknown status instead of "off".
AccountTwoFactor AccountTwoFactor::decode(JSONDecoder &decoder)
{
    AccountTwoFactor status;
    status.enabled = decoder.optional<bool>("enabled");
    status.totpEnabled = decoder.optional<bool>("totpEnabled");
    if (!status.enabled && !status.totpEnabled)
        decoder.fail(DecodingError::Kind::KeyNotFound, QStringLiteral("Neither two-factor switch"));
    return status;
}

QCoro::Task<PaneResult> ProfileModel::fetch(RunnerClient client, CancellationToken cancel)
{
    QPointer self(this);
    // The status request has a source of its own, so that a failed profile request can stop it.
    CancellationSource statusCancel;
    HttpRequest profileGet = profileRequest("GET", QStringLiteral("/auth/profile"));
    profileGet.cancel = cancel;
    HttpRequest statusGet = profileRequest("GET", QStringLiteral("/security/mfa/status"));
    statusGet.cancel = statusCancel.token();
    // Both at once: the page waits for the slower one, not for both in turn.
    // The profile is the account's record: without its id it is unreadable.
    auto profileTask = client.get<ProfileReply>(std::move(profileGet));
    // QCoro tasks are eager, so both requests are under way before the first co_await.
    auto statusTask = client.get<AccountTwoFactor>(std::move(statusGet));
    const auto profile = co_await std::move(profileTask);
    // Without a profile the load fails whatever the status says, so there is no point in waiting
    // for it at full length. The task is still awaited below, so it has ended before this frame
    // and its token source go.
    if (!profile)
        statusCancel.cancel();
    const auto twoFactor = co_await std::move(statusTask);
    if (!self)
        co_return PaneResult();
    // A failed profile fails the load and leaves the earlier fields as they were. A failed
    // two-factor status is only noted in `loaded`.
    if (!profile)
        co_return std::unexpected(PaneError(profile.error()));
    const AccountProfile &record = profile->record;
    m_userId = record.id;
    m_savedName = record.name.value_or(Outside());
    m_name = m_savedName.wire(); // the field edits the name as stored
    m_createdAt = record.createdAt;
    // A two-factor status that fails or has neither switch is named; the row says "Unknown".
    PaneResult loaded;
    // Cleared first, so a reload whose status fails shows "Unknown" and not the previous value.
    // When both switches are sent, `enabled` wins: enabled = false with totpEnabled = true gives
    // false.
    m_mfaEnabled.reset();
    if (twoFactor)
        m_mfaEnabled = twoFactor->enabled ? twoFactor->enabled : twoFactor->totpEnabled;
    else
        loaded->failed(tr("two-factor status"), PaneError(twoFactor.error()));
    // How the account signs in, which the session keeps.
    m_app.auth().profileLoaded(profile->whole);
    Q_EMIT changed();
    co_return loaded;
}

// ---- rename, two-factor rows ----

QString ProfileModel::trimmedName(const QString &name)
{
    return trimmedHorizontally(name);
}

// Works on the trimmed text: with "Lab" stored, "  Lab " trims to the same name and cannot be
// saved, nor can a field of blanks. The limit counts grapheme clusters, so an emoji built from
// several code points uses up one of the 200.
bool ProfileModel::canRename() const
{
    const QString trimmed = trimmedName(m_name);
    return !trimmed.isEmpty() && trimmed != m_savedName.wire() && graphemeCount(trimmed) <= maximumNameLength;
}

void ProfileModel::rename()
{
    // Return in the name field lands here even while the button is disabled, so the check is
    // repeated.
    if (!canRename())
        return;
    keepAlive(renameTask(trimmedName(m_name)));
}

// The name is a copy taken at the click, so the value sent and the value stored on success are the
// same even if the field changes meanwhile.
QCoro::Task<> ProfileModel::renameTask(QString name)
{
    QPointer self(this);
    PaneState::Operation operation = [this, name](RunnerClient client, CancellationToken cancel) {
        return renameOperation(std::move(client), cancel, name);
    };
    auto running
        = m_state->run(QStringLiteral("rename"), ShownText::ours(tr("Name updated.")), std::move(operation));
    const bool done = co_await std::move(running);
    // After a failure the saved name and the field stay as they are, and the user can try again.
    if (!self || !done)
        co_return;
    m_savedName = Outside(name);
    m_name = name;
    // The session keeps the name too, so it is told once the runner has accepted it.
    m_app.auth().rename(name);
    Q_EMIT changed();
}

QCoro::Task<PaneResult> ProfileModel::renameOperation(
    RunnerClient client, CancellationToken cancel, QString name)
{
    HttpRequest request = profileRequest(
        "PATCH", QStringLiteral("/auth/profile"), JSONValue::object({ { QStringLiteral("name"), name } }));
    request.cancel = cancel;
    auto sentCall = client.act(std::move(request));
    const auto sent = co_await std::move(sentCall);
    // The runner's error goes back as it is, and the pane state deals with it. changeOperation()
    // does this work itself.
    if (!sent)
        co_return std::unexpected(PaneError(sent.error()));
    co_return PaneResult();
}

void ProfileModel::forgetThisMac()
{
    keepAlive(forgetTask());
}

QCoro::Task<> ProfileModel::forgetTask()
{
    QPointer self(this);
    // m_app is reached before the wait. Afterwards the model may be gone, and then there is no
    // page to show the notice on.
    co_await m_app.auth().revokeDevice(m_app.supervisor().endpoint());
    if (self)
        m_state->flash(ShownText::ours(tr("This computer will ask for a code at the next sign-in.")));
}

void ProfileModel::openSecuritySettings()
{
    // Stored before the page is switched, so that Settings finds the tab already chosen when it is
    // shown.
    m_app.defaults().set(AppSettings::settingsTab, QStringLiteral("security"));
    m_app.setSelection(SidebarItem::Settings);
}

// ---- passwords ----

std::optional<QString> ProfileModel::passwordIssue() const
{
    // The set and the change form share these two fields, so one check serves both.
    return PasswordRules::issue(m_newPassword, m_confirmPassword);
}

void ProfileModel::setPassword()
{
    // Return in the confirmation field calls this directly, so an unacceptable pair and a second
    // submission during a running one are both stopped here.
    if (passwordIssue() || m_state->isBusy(QStringLiteral("setPassword")))
        return;
    keepAlive(submitSetPassword(m_newPassword));
}

// Used by setPassword() and by completePendingPassword(). The password travels by value because
// the operation may have to keep it for a new sign-in, whatever the fields hold by then.
QCoro::Task<> ProfileModel::submitSetPassword(QString password)
{
    PaneState::Operation operation = [this, password](RunnerClient client, CancellationToken cancel) {
        return setPasswordOperation(std::move(client), cancel, password);
    };
    // No success text is passed: the operation also returns an ordinary result when the runner
    // asks for a new sign-in, where "Password set" would be untrue. It shows its own notice
    // instead.
    auto running = m_state->run(QStringLiteral("setPassword"), std::nullopt, std::move(operation));
    co_await std::move(running);
}

// The common end of setting and changing a password. It wipes the typed passwords, then brings the
// session in line with what the runner has done: a password exists, none is pending, and this
// computer is no longer a trusted device.
void ProfileModel::passwordStored()
{
    RunnerAuth &auth = m_app.auth();
    m_currentPassword.clear();
    m_newPassword.clear();
    m_confirmPassword.clear();
    // Sets accountHasPassword and clears accountCreatedViaGitHub, as a fresh profile would.
    auth.profileLoaded(JSONValue::object({ { QStringLiteral("hasPassword"), true } }));
    auth.setAccountCreatedViaGitHub(false);
    auth.setPendingSetPassword(std::nullopt);
    auth.forgetTrustedDevice();
    Q_EMIT changed();
}

QCoro::Task<PaneResult> ProfileModel::setPasswordOperation(
    RunnerClient client, CancellationToken cancel, QString password)
{
    // Four outcomes: the password is set, a new sign-in is needed, the account had a password
    // already, or a plain error for the pane state.
    QPointer self(this);
    HttpRequest request = profileRequest("POST", QStringLiteral("/auth/set-password"),
        JSONValue::object({ { QStringLiteral("newPassword"), password } }));
    request.cancel = cancel;
    auto sentCall = client.get<PasswordSet>(std::move(request));
    const auto sent = co_await std::move(sentCall);
    if (!self)
        co_return PaneResult();
    // An answer that is no object set the password all the same, without a recovery key.
    if (sent || sent.error().isUnreadableAnswer()) {
        passwordStored();
        // An unreadable answer, a missing key and an empty key all count as no recovery key, and
        // nothing is put up for the user to save.
        if (const auto key = sent ? sent->recoveryKey : std::nullopt; key && !key->isEmpty())
            m_app.auth().setPendingRecoveryKey(*key);
        m_state->flash(
            ShownText::ours(tr("Password set. Other sessions and trusted devices were signed out.")));
        co_return PaneResult();
    }
    const RunnerError &error = sent.error();
    // Stays empty when the error carries no detail. An empty optional equals neither code below,
    // so such an error falls through to the last return.
    const std::optional<QString> code = error.detail() ? error.detail()->code : std::nullopt;
    if (code == u"REAUTH_REQUIRED") {
        // Keeping the password here is what makes the page open its sign-in-again prompt. The
        // result is an ordinary one, so the pane shows no error beside the prompt.
        m_reauthForPassword = password;
        Q_EMIT changed();
        co_return PaneResult();
    }
    if (code == u"PASSWORD_ALREADY_SET") {
        // The session's record was out of date. Once corrected, the page swaps the set form for
        // the change form, and the emptied fields keep the rejected password from turning up
        // there.
        m_app.auth().profileLoaded(JSONValue::object({ { QStringLiteral("hasPassword"), true } }));
        m_newPassword.clear();
        m_confirmPassword.clear();
        Q_EMIT changed();
        co_return std::unexpected(PaneError(RunnerError::server(409,
            QStringLiteral("This account already has a password. Use Change Password instead."),
            RunnerErrorDetail {})));
    }
    co_return std::unexpected(PaneError(error));
}

// Follows the same port test as signInAgainToSetPassword(): on port 3847 GitHub sign-in starts by
// itself, on another port the user has to sign in by hand.
QString ProfileModel::reauthMessage() const
{
    if (m_app.supervisor().endpoint().port() == 3847)
        return tr(
            "For your security, setting a password needs a sign-in from the last 10 minutes. Sign in with "
            "GitHub again and Pelorin will finish setting it.");
    return tr(
        "For your security, setting a password needs a sign-in from the last 10 minutes. Sign out, sign "
        "in again, then set your password.");
}

void ProfileModel::signInAgainToSetPassword()
{
    if (!m_reauthForPassword)
        return;
    // The sign-out drops the runner's pages: their unsaved edits are let go first.
    QPointer self(this);
    // The callback may run later, or after the prompt's password was dropped, so it checks both
    // the model and the password again.
    m_app.edits().leave(EditGuard::Scope::place(EditGuard::Place::Runner), [self] {
        if (!self || !self->m_reauthForPassword)
            return;
        // Copied out before the reset, which destroys the stored value.
        const QString password = *self->m_reauthForPassword;
        self->m_reauthForPassword.reset();
        Q_EMIT self->changed();
        RunnerAuth &auth = self->m_app.auth();
        const RunnerEndpoint endpoint = self->m_app.supervisor().endpoint();
        // The password moves from the model to the session, because signing out may take this page
        // and its model away. The next load() picks it up in completePendingPassword(), also after
        // a sign-in by hand on another port.
        auth.setPendingSetPassword(password);
        // The lambda captures nothing on purpose: the lambda object is gone after this statement,
        // while parameters are copied into the coroutine frame and last through the wait.
        self->keepAlive([](QPointer<RunnerAuth> account, RunnerEndpoint at) -> QCoro::Task<> {
            co_await account->signOut(at);
            // GitHub sign-in comes back only to the default port.
            if (account && at.port() == 3847)
                account->signInWithGitHub(at);
        }(QPointer(&auth), endpoint));
    });
}

QCoro::Task<> ProfileModel::completePendingPassword()
{
    RunnerAuth &auth = m_app.auth();
    const std::optional<QString> pending = auth.pendingSetPassword();
    if (!pending)
        co_return;
    // Taken out before it is used, so one pending password is tried once. If the runner again
    // wants a newer sign-in, setPasswordOperation() keeps it for a new prompt.
    auth.setPendingSetPassword(std::nullopt);
    // An unknown state is not equal to false, so the password is sent just when the account is
    // known to have none. Otherwise it is dropped.
    if (auth.accountHasPassword() == false)
        co_await submitSetPassword(*pending);
}

bool ProfileModel::canChangePassword() const
{
    return !m_currentPassword.isEmpty() && !passwordIssue() && !m_state->isBusy(QStringLiteral("password"));
}

void ProfileModel::changePassword()
{
    if (!canChangePassword())
        return;
    // The body is put together at the click, so typing during the request does not alter what is
    // sent.
    const JSONValue body = JSONValue::object({
        { QStringLiteral("currentPassword"), m_currentPassword },
        { QStringLiteral("newPassword"), m_newPassword },
    });
    keepAlive(changeTask(body));
}

QCoro::Task<> ProfileModel::changeTask(JSONValue body)
{
    PaneState::Operation operation = [this, body](RunnerClient client, CancellationToken cancel) {
        return changeOperation(std::move(client), cancel, body);
    };
    // No success text here either, since the operation picks one by the two-factor status and
    // returns an ordinary result when the session has ended.
    auto running = m_state->run(QStringLiteral("password"), std::nullopt, std::move(operation));
    co_await std::move(running);
}

// Failures are handled here, not by the pane state: a 401 may mean a wrong password, and none of
// them is reported.
QCoro::Task<PaneResult> ProfileModel::changeOperation(
    RunnerClient client, CancellationToken cancel, JSONValue body)
{
    QPointer self(this);
    HttpRequest request = profileRequest("POST", QStringLiteral("/auth/change-password"), std::move(body));
    request.cancel = cancel;
    auto sentCall = client.act(std::move(request));
    const auto sent = co_await std::move(sentCall);
    if (!self)
        co_return PaneResult();
    if (sent) {
        // This empties the form and forgets the trusted device. In the notice below, an unknown
        // two-factor status is not equal to false and so gets the longer text.
        passwordStored();
        // Without two-factor sign-in no code is ever asked: the notice does not promise one.
        m_state->flash(ShownText::ours(m_mfaEnabled == false
                ? tr("Password changed. Other sessions were signed out.")
                : tr("Password changed. Other sessions were signed out and this "
                     "computer will ask for a code next time.")));
        co_return PaneResult();
    }
    if (sent.error().isUnauthorized()) {
        // A 401 can mean a wrong current password or an ended session, and a second request tells
        // them apart. If the session has ended, sessionStillValid() has already dealt with it and
        // no password message is shown.
        const bool valid = co_await sessionStillValid(sent.error());
        if (!self || !valid)
            co_return PaneResult();
        co_return std::unexpected(
            PaneError::other(ShownText::ours(tr("The current password is incorrect."))));
    }
    // The session sees the other errors first. The pane then gets only their text, wrapped as a
    // general error.
    m_app.auth().handle(sent.error());
    co_return std::unexpected(PaneError::other(PaneState::message(sent.error())));
}

// ---- session check, relink, export ----

QCoro::Task<bool> ProfileModel::sessionStillValid(RunnerError refused)
{
    QPointer self(this);
    // Asks with a fresh client whether the runner still accepts the session. The refused request
    // itself cannot tell.
    auto check = RunnerAuth::sessionAccepted(client());
    const bool valid = co_await std::move(check);
    // Without the model the answer is still returned, but the session is left alone.
    if (!self)
        co_return valid;
    if (!valid)
        m_app.auth().handle(refused); // ends the session the refused request went out under
    co_return valid;
}

// Undoes the unlinking of deleteAccount() when the account stays. `earlier` is the status read
// before the unlinking, the one place that still has the old address and agent.
QCoro::Task<> ProfileModel::relinkCloud(std::optional<CloudSyncStatus> earlier)
{
    QPointer self(this);
    const std::optional<CloudUser> user = m_app.cloud().user();
    const std::optional<QString> token = m_app.cloudSyncToken();
    const QString cloudBase = m_app.cloud().baseURL().toString();
    const std::optional<QString> earlierBase
        = earlier && earlier->baseUrl ? std::optional(earlier->baseUrl->wire()) : std::nullopt;
    // The personal token goes back only to the cloud it belongs to.
    const bool sameCloud = !earlierBase || profileOrigin(*earlierBase) == profileOrigin(cloudBase);
    // The link goes back only with a known earlier status, the same cloud account signed in, a
    // token at hand and the same origin. A status without an address passes the origin test and is
    // linked at the current cloud address.
    if (!earlier || !user || earlier->accountId() != user->id || !token || !sameCloud) {
        m_state->setError(ShownText::ours(profileSyncOffText));
        co_return;
    }
    // The earlier address is sent in full, path included, although only its origin was compared.
    QList<JSONValue::Member> members {
        { QStringLiteral("baseUrl"), earlierBase.value_or(cloudBase) },
        { QStringLiteral("token"), *token },
    };
    // Sent along when known, so that the request names the agent the earlier link had.
    if (const auto &agent = earlier->agentId)
        members.append({ QStringLiteral("agentId"), agent->wire() });
    HttpRequest request
        = profileRequest("POST", QStringLiteral("/cloud/connect"), JSONValue::object(members));
    auto sentCall = client().get<CloudSyncStatus>(std::move(request));
    auto sent = co_await std::move(sentCall);
    if (!self)
        co_return;
    // The link is back whatever its answer says; only a status read whole names its agent.
    if (!sent && !sent.error().isUnreadableAnswer()) {
        m_state->setError(ShownText::ours(profileSyncOffText));
        co_return;
    }
    // Sync is linked again, so the stored marks of a disconnect still to be done are removed
    // together.
    m_app.defaults().remove(AppSettings::pendingCloudSyncDisconnect);
    m_app.defaults().remove(AppSettings::pendingCloudSyncDisconnectUser);
    if (const auto linked = CloudSyncStatus::checked(std::move(sent)))
        m_app.rememberCloudAgentId(*linked);
}

QString ProfileModel::exportFileName(const QDateTime &now)
{
    // The day is taken in UTC, so an export late in the evening west of Greenwich carries the next
    // day's date.
    return u"pelorin-export-" + now.toUTC().date().toString(Qt::ISODate) + u".json";
}

// Empty means that no export is running. 0.0 means one has started without any progress reported,
// and the page shows these differently.
void ProfileModel::setExportProgress(std::optional<double> progress)
{
    if (progress == m_exportProgress)
        return;
    m_exportProgress = progress;
    Q_EMIT changed();
}

void ProfileModel::startExport()
{
    // The progress doubles as the busy flag: while it holds a value, another click does nothing.
    if (m_exportProgress)
        return;
    keepAlive(exportData());
}

QCoro::Task<> ProfileModel::exportData()
{
    QPointer self(this);
    const QString name = exportFileName(m_app.clock().now());
    // The page clears m_saveExport when it is destroyed. A missing function is treated like a
    // cancelled dialog.
    const std::optional<QString> path = m_saveExport ? m_saveExport(name) : std::nullopt;
    if (!path)
        co_return;
    // Opened before the download, so a path that cannot be written fails before the runner is
    // asked for anything.
    auto opened = AtomicFileWriter::open(*path, FileAccess::OwnerOnly);
    if (!opened) {
        m_state->setError(OutsideText::sentence(tr("Export failed: %1"), opened.error()));
        co_return;
    }
    // Shared with the download's writer; dropped without a commit, the file stays as it was.
    std::shared_ptr<AtomicFileWriter> file = std::move(*opened);
    setExportProgress(0.0);
    // The progress callback looks the model up through the QPointer, while the write callback owns
    // a share of the file. Writing therefore stays valid whatever becomes of the model.
    auto bytesCall = ProfileExport::download(
        client(),
        [self](double fraction) {
            if (self)
                self->setExportProgress(fraction);
        },
        [file](QByteArrayView chunk) { return file->write(chunk); });
    const auto bytes = co_await std::move(bytesCall);
    if (!self)
        co_return;
    setExportProgress(std::nullopt);
    // Checked before the download's result: a failed write stops the download, which then reports
    // an error as well, and the file's own error names the cause.
    if (!file->error().isEmpty()) {
        m_state->setError(OutsideText::sentence(tr("Export failed: %1"), file->error()));
        co_return;
    }
    if (!bytes) {
        if (bytes.error().isUnauthorized())
            m_app.auth().handle(bytes.error());
        else
            m_state->setError(
                OutsideText::sentence(tr("Export failed: %1"), PaneState::message(bytes.error())));
        co_return;
    }
    // Reached only after a complete download. The returns above drop the writer without a commit,
    // and a partial export does not replace an existing file.
    if (const auto committed = file->commit(); !committed) {
        m_state->setError(OutsideText::sentence(tr("Export failed: %1"), committed.error()));
        co_return;
    }
    m_state->flash(OutsideText::sentence(tr("Exported %1 to %2."),
        OutsideText::Ours { Fmt::byteCount(*bytes) }, Outside(QUrl::fromLocalFile(*path).fileName())));
}

// ---- deletion ----

QCoro::Task<std::optional<ShownText>> ProfileModel::deleteAccount(QString password)
{
    // The steps are: read the cloud link, turn it off, delete the account, and turn the link on
    // again if the runner refuses. Returned text stays in the sheet, and nullopt closes it.
    QPointer self(this);
    std::optional<CloudSyncStatus> link;
    bool unlinked = false;
    HttpRequest statusGet = profileRequest("GET", QStringLiteral("/cloud/connect"));
    auto statusCall = client().get<CloudSyncStatus>(std::move(statusGet));
    auto answer = co_await std::move(statusCall);
    if (!self)
        co_return std::nullopt;
    // A status of the wrong shape is read as none, like a failed read: nothing is decided on it.
    const auto status = CloudSyncStatus::checked(std::move(answer));
    if (status) {
        link = *status;
        if (status->linked()) {
            // The agent is remembered while the link still names it, before the DELETE below.
            m_app.rememberCloudAgentId(*status);
            HttpRequest unlink = profileRequest("DELETE", QStringLiteral("/cloud/connect"));
            auto offCall = client().act(std::move(unlink));
            const auto off = co_await std::move(offCall);
            if (!self)
                co_return std::nullopt;
            // A 404 says there is no link left, which is the wanted state, so the deletion goes
            // on. Another error stops here, before the account is touched.
            if (!off && !(off.error().isServer() && off.error().status() == 404))
                co_return OutsideText::sentence(
                    tr("Couldn't turn off Pelorin Cloud sync first: %1"), PaneState::message(off.error()));
            // Set only when this call did the unlinking, so a link that was off beforehand, or
            // could not be read, is not turned on below.
            unlinked = true;
        }
    }

    HttpRequest remove = profileRequest("DELETE", QStringLiteral("/auth/account"),
        JSONValue::object({ { QStringLiteral("password"), password } }));
    auto deletedCall = client().act(std::move(remove));
    const auto deleted = co_await std::move(deletedCall);
    if (!self)
        co_return std::nullopt;
    if (deleted) {
        // A reference held in the frame stays usable after the model is gone, where reading m_app
        // would not.
        AppModel &app = m_app; // the sign-out may take this page with it
        app.auth().accountDeleted();
        app.setSelection(SidebarItem::Overview);
        co_return std::nullopt;
    }
    if (deleted.error().isUnauthorized()) {
        // As with changing the password, a 401 may come from the password or from the session.
        // Only with a valid session is the password blamed and the link restored.
        const bool valid = co_await sessionStillValid(deleted.error());
        if (!self || !valid)
            co_return std::nullopt;
        if (unlinked)
            co_await relinkCloud(link);
        co_return ShownText::ours(tr("That password is incorrect."));
    }
    if (unlinked)
        co_await relinkCloud(link);
    // Uses the local answer and a static function, so no check of `self` is needed after the
    // relink.
    co_return PaneState::message(deleted.error());
}

// ---- export download ----

namespace ProfileExport {

namespace {

// Reports where reading byte by byte would: each time more than reportStep bytes arrived since the
// last report, at exactly last + reportStep + 1, whatever sizes the chunks come in.
struct ExportProgressSteps
{
    // `last` is the byte position of the latest report, kept from one chunk to the next.
    std::function<void(double)> report;
    qint64 last = 0;

    void operator()(qint64 received, qint64 total)
    {
        // A total of zero or less means that no length was announced, and no fraction can be
        // formed.
        if (total <= 0 || !report)
            return;
        // The loop catches up when one chunk spans several steps. With 140000 bytes received of
        // 200000, it reports at 65537 and 131074, about 0.33 and 0.66. The remaining 8926 bytes
        // are too few for another report.
        while (received - last > reportStep) {
            last += reportStep + 1;
            report(double(last) / double(total));
        }
    }
};

} // namespace

QCoro::Task<std::expected<qint64, RunnerError>> download(
    RunnerClient client, std::function<void(double)> progress, std::function<bool(QByteArrayView)> write)
{
    // Shared, because the sink that counts is moved away with the request while this coroutine
    // reads the total at the end.
    auto received = std::make_shared<qint64>(0);
    HttpRequest request;
    request.path = UrlPath(QStringLiteral("/auth/export"));
    request.timeout = timeout;
    // std::function may be copied, so the steps sit behind a shared pointer: every copy then
    // advances the same `last`.
    request.progress
        = [steps = std::make_shared<ExportProgressSteps>(ExportProgressSteps { std::move(progress) })](
              qint64 received, qint64 total) { (*steps)(received, total); };
    // Passes on the result of `write`, by which a failing file ends the transfer. Bytes are
    // counted before they are written, and the count is used only when the whole reply succeeded.
    request.sink = [received, write = std::move(write)](QByteArrayView chunk) {
        *received += chunk.size();
        return write(chunk);
    };
    auto replyCall = client.sendRaw(std::move(request));
    auto reply = co_await std::move(replyCall);
    if (reply) {
        const qint64 total = *received;
        co_return total;
    }
    RunnerError error = reply.error();
    // A refusal from the runner is rebuilt with the "error" text of its body, or with a line such
    // as "Export failed (HTTP 500)." if there is none. The status is kept, so the caller can still
    // recognise a 401.
    if (error.isServer()) {
        const JSONValue body = error.detail() ? error.detail()->body : JSONValue();
        const QString message
            = body["error"].string().value_or(QStringLiteral("Export failed (HTTP %1).").arg(error.status()));
        co_return std::unexpected(RunnerError::server(error.status(), message, RunnerErrorDetail {}));
    }
    co_return std::unexpected(error);
}

} // namespace ProfileExport

} // namespace Pelorin

#include "moc_ProfileModel.cpp"
