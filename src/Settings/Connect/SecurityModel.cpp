/*
 * Carries out the two-factor actions against the runner and holds what the pane shows of them.
 * Each action hands an operation to m_state->run(); the operation sends the request, writes the
 * members once the reply is good and emits changed. Set-up goes in order: beginSetup() fetches a
 * key, verify() sends the typed code, and on success the backup codes are fetched and put in
 * m_reveal. The model can be destroyed while a request is under way, so a QPointer taken before a
 * wait is tested before members are touched again.
 */
#include "Settings/Connect/SecurityModel.h"

#include "AppModel/AppModel.h"
#include "Runner/RunnerAuth.h"
#include "Settings/Connect/ConnHTTP.h"
#include "Settings/Connect/ConnTasks.h"
#include "Settings/System/SysRunner.h"

#include <QLocale>
#include <QPointer>
#include <QTextBoundaryFinder>

namespace Pelorin {

namespace {

// Shared by the two actions that ask for the password: replacing the backup codes and turning
// two-factor off.
const QString securityWrongPassword = QStringLiteral("That password is incorrect.");

// Moves a runner error to the failure side of a PaneResult, so operations can return it in one
// step.
PaneResult securityFailure(const RunnerError &error)
{
    return std::unexpected(PaneError(error));
}

} // namespace

SecurityModel::SecurityModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_state(new PaneState(app, this))
{ }

// Anything but a digit is skipped and reading stops at six: "12-34 5678" gives "123456". Going by
// code points keeps a digit outside the basic plane whole, where UTF-16 units would split it in
// two.
QString SecurityModel::normalizedCode(const QString &typed)
{
    QString digits;
    for (const char32_t c : typed.toUcs4()) {
        if (digits.size() == 6)
            break;
        // Decimal digits of any script count as their ASCII digit; other numerics (½, Ⅻ) do not.
        if (QChar::category(c) == QChar::Number_DecimalDigit)
            digits.append(QChar(u'0' + QChar::digitValue(c)));
    }
    return digits;
}

void SecurityModel::setCode(const QString &typed)
{
    const QString code = normalizedCode(typed);
    // Typing that leaves the same digits, such as a space after "123", emits nothing.
    if (code == m_code)
        return;
    m_code = code;
    Q_EMIT changed();
}

void SecurityModel::clearReveal()
{
    m_reveal.reset();
    Q_EMIT changed();
}

// Drops the key and the typed code here only; no request goes to the runner, and whether
// two-factor is on stays as it was.
void SecurityModel::cancelSetup()
{
    m_setup.reset();
    m_code.clear();
    Q_EMIT changed();
}

// Cuts after each fourth grapheme, so a letter with a combining mark counts once and is never
// split: "ABCDEFGHIJ" becomes "ABCD EFGH IJ".
QString SecurityModel::grouped(const Outside &key)
{
    const QString text = key.row();
    QStringList groups;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    int count = 0;
    while (finder.toNextBoundary() != -1) {
        if (++count == 4) {
            groups.append(text.mid(start, finder.position() - start));
            start = finder.position();
            count = 0;
        }
    }
    // Only a short last group is left for this step. With eight characters start is already at the
    // end, and no empty group adds a trailing space.
    if (start < text.size())
        groups.append(text.mid(start));
    return groups.join(u' ');
}

QString SecurityModel::statusDetail() const
{
    if (!m_enabled)
        return tr("Ask for a 6-digit code from an authenticator app after your password.");
    // Two-factor can be on without a known date; the text then leaves the date out.
    if (!m_verifiedAt)
        return tr("Sign-in asks for a code from your authenticator app.");
    const QLocale locale;
    const QDateTime local = m_verifiedAt->toLocalTime();
    return tr("Enabled %1 %2. Sign-in asks for a code from your authenticator app.")
        .arg(locale.toString(local.date(), QLocale::ShortFormat),
            locale.toString(local.time(), QLocale::ShortFormat));
}

QCoro::Task<> SecurityModel::load(CancellationToken cancel)
{
    return m_state->load([this](RunnerClient client,
                             CancellationToken token) { return fetchStatus(std::move(client), token); },
        cancel);
}

QCoro::Task<PaneResult> SecurityModel::fetchStatus(RunnerClient client, CancellationToken cancel)
{
    QPointer self(this);
    HttpRequest request = sysRequest("GET", UrlPath("/security/mfa/status"), std::nullopt, cancel);
    // A status without its switch is unreadable: never two-factor shown as off.
    auto sent = client.get<SecurityStatus>(std::move(request));
    const auto status = co_await std::move(sent);
    // The model went during the wait. An empty success is returned, as there is nothing left to
    // update.
    if (!self)
        co_return PaneResult();
    if (!status)
        co_return securityFailure(status.error());
    // The status is published before the second request, so a failure to read the sign-in method
    // can't hold it back.
    m_enabled = status->enabled;
    m_verifiedAt = status->verifiedAt;
    Q_EMIT changed();
    // Whether the account has a password decides the hints: a profile that couldn't be read is
    // named, and what was known of it stays.
    auto method = m_app.auth().loadAuthMethod(std::move(client));
    const std::optional<RunnerError> failed = co_await std::move(method);
    PaneResult loaded;
    // Noted inside a successful result, not returned as an error: the status itself was read, and
    // only this part is reported as failed.
    if (self && failed)
        loaded->failed(tr("sign-in method"), PaneError(*failed));
    co_return loaded;
}

QCoro::Task<> SecurityModel::beginSetup()
{
    // A code typed for an earlier key must not be left to be sent for the new one.
    m_code.clear();
    Q_EMIT changed();
    const PaneState::Operation operation = [this](RunnerClient client, CancellationToken cancel) {
        return setupOperation(std::move(client), cancel);
    };
    auto running = m_state->run(QStringLiteral("setup"), std::nullopt, operation);
    co_await std::move(running);
}

QCoro::Task<PaneResult> SecurityModel::setupOperation(RunnerClient client, CancellationToken cancel)
{
    QPointer self(this);
    HttpRequest request = sysRequest("POST", UrlPath("/security/mfa/setup"), JSONValue::object({}), cancel);
    auto sent = connActionGet<SecuritySetupReply>(std::move(client), std::move(request));
    const auto reply = co_await std::move(sent);
    if (!self)
        co_return PaneResult();
    if (!reply)
        co_return securityFailure(reply.error());
    const std::optional<Outside> &secret = reply->secret;
    const std::optional<QString> &uri = reply->qrCodeUrl;
    // Both parts are needed, the key to type in and the URI for the QR code. If either is missing
    // the action fails and m_setup keeps what it had.
    if (!secret || !uri)
        co_return std::unexpected(
            PaneError::other(ShownText::ours(tr("The runner didn't return a setup key."))));
    // Holding a key does not turn two-factor on; m_enabled waits for a verified code.
    m_setup = Setup { *secret, *uri };
    Q_EMIT changed();
    co_return PaneResult();
}

QCoro::Task<> SecurityModel::verify()
{
    if (!canVerify())
        co_return;
    QPointer self(this);
    // The operation gets its own copy of the code, so typing during the request can't change what
    // is sent.
    const QString code = m_code;
    const PaneState::Operation operation = [this, code](RunnerClient client, CancellationToken cancel) {
        return verifyOperation(std::move(client), cancel, code);
    };
    auto running = m_state->run(QStringLiteral("verify"), std::nullopt, operation);
    const bool verified = co_await std::move(running);
    // After a refused code the key and the digits stay, so the user can correct them and try again
    // without a new set-up.
    if (!self || !verified)
        co_return;
    m_setup.reset();
    m_code.clear();
    Q_EMIT changed();
    // Starts only when the verify action has ended. If it fails, two-factor is still on and just
    // the codes are missing.
    auto codes = generateBackupCodes(true);
    co_await std::move(codes);
}

QCoro::Task<PaneResult> SecurityModel::verifyOperation(
    RunnerClient client, CancellationToken cancel, QString code)
{
    QPointer self(this);
    const JSONValue body = JSONValue::object({ { QStringLiteral("code"), JSONValue(code) } });
    HttpRequest request = sysRequest("POST", UrlPath("/security/mfa/verify"), body, cancel);
    // The code was taken even when the reply says nothing more of it.
    auto sent = sysAction<SecurityStatus::Verified>(std::move(client), std::move(request));
    const auto reply = co_await std::move(sent);
    if (!self)
        co_return PaneResult();
    if (!reply)
        co_return securityFailure(reply.error());
    m_enabled = true;
    // A reply without a date counts as verified now, by this computer's clock in UTC.
    m_verifiedAt = reply->verifiedAt.value_or(QDateTime::currentDateTimeUtc());
    Q_EMIT changed();
    co_return PaneResult();
}

// Turns a list of codes into the reveal the pane shows, replacing any earlier one. An empty list
// is reported as a failure, since a reveal with nothing to save would mislead; afterSetup changes
// only the title.
PaneResult SecurityModel::showCodes(const QList<Outside> &codes, bool afterSetup)
{
    if (codes.isEmpty())
        return std::unexpected(PaneError::other(ShownText::ours(tr("The runner returned no backup codes."))));
    ConnReveal reveal;
    reveal.title = afterSetup ? tr("Two-factor is on. Save your backup codes") : tr("New backup codes");
    reveal.message
        = ShownText::ours(tr("Each code works once in place of an authenticator code. Store them in "
                             "your password manager; they won't be shown again."));
    reveal.values = codes;
    reveal.fileName = QString::fromLatin1(backupCodesFile);
    m_reveal = std::move(reveal);
    Q_EMIT changed();
    return PaneResult();
}

// Passes no password, which makes codesOperation() read the codes with GET;
// regenerateBackupCodes() passes one and so takes the POST path.
QCoro::Task<> SecurityModel::generateBackupCodes(bool afterSetup)
{
    const PaneState::Operation operation = [this, afterSetup](RunnerClient client, CancellationToken cancel) {
        return codesOperation(std::move(client), cancel, std::nullopt, afterSetup);
    };
    auto running = m_state->run(QStringLiteral("codes"), std::nullopt, operation);
    co_await std::move(running);
}

// The password decides the request: with one the codes are asked for by POST through the password
// check, without one by a plain GET. Both paths fill the same reply, so errors and codes are
// handled once below.
QCoro::Task<PaneResult> SecurityModel::codesOperation(
    RunnerClient client, CancellationToken cancel, std::optional<QString> password, bool afterSetup)
{
    QPointer self(this);
    std::expected<SecurityCodes, RunnerError> reply;
    if (password) {
        const JSONValue body = JSONValue::object({ { QStringLiteral("password"), JSONValue(*password) } });
        // Body and token are captured by value because passwordChecked() calls this with a client
        // of its own, not at this point.
        const ConnHTTP::OperationOf<SecurityCodes> send = [body, cancel](RunnerClient checked) {
            return checked.get<SecurityCodes>(
                sysRequest("POST", UrlPath("/security/mfa/backup-codes"), body, cancel));
        };
        auto checked = ConnHTTP::passwordChecked(std::move(client), securityWrongPassword, send);
        reply = co_await std::move(checked);
    } else {
        HttpRequest request = sysRequest("GET", UrlPath("/security/mfa/backup-codes"), std::nullopt, cancel);
        auto sent = client.get<SecurityCodes>(std::move(request));
        reply = co_await std::move(sent);
    }
    if (!self)
        co_return PaneResult();
    if (!reply)
        co_return securityFailure(reply.error());
    // A reply that lacks the codes field becomes an empty list, which showCodes() turns into an
    // error.
    const QList<Outside> codes = reply->codes.value_or(QList<Outside>());
    co_return showCodes(codes, afterSetup);
}

// Takes the error text before clearing it, so the sheet shows the failure and the banner doesn't
// repeat it. The fallback steps in when there is no error or its text is empty, so the caller has
// something to show.
ShownText SecurityModel::takeFailure(const ShownText &fallback)
{
    const ShownText text = m_state->error().value_or(fallback);
    m_state->setError(std::nullopt);
    return text.isEmpty() ? fallback : text;
}

QCoro::Task<std::optional<ShownText>> SecurityModel::regenerateBackupCodes(QString password)
{
    QPointer self(this);
    const PaneState::Operation operation = [this, password](RunnerClient client, CancellationToken cancel) {
        return codesOperation(std::move(client), cancel, password, false);
    };
    auto running = m_state->run(QStringLiteral("codes"), std::nullopt, operation);
    const bool done = co_await std::move(running);
    // With the model gone m_state can't be asked for its error, so the general text is returned;
    // tr() is static and needs no object.
    if (!self)
        co_return ShownText::ours(tr("Couldn't generate new codes."));
    if (done)
        co_return std::nullopt;
    co_return takeFailure(ShownText::ours(tr("Couldn't generate new codes.")));
}

// Works like regenerateBackupCodes(), but also gives run() a text for success.
QCoro::Task<std::optional<ShownText>> SecurityModel::turnOff(QString password)
{
    QPointer self(this);
    const PaneState::Operation operation = [this, password](RunnerClient client, CancellationToken cancel) {
        return disableOperation(std::move(client), cancel, password);
    };
    auto running = m_state->run(
        QStringLiteral("disable"), ShownText::ours(tr("Two-factor authentication is off.")), operation);
    const bool done = co_await std::move(running);
    if (!self)
        co_return ShownText::ours(tr("Couldn't turn off two-factor."));
    if (done)
        co_return std::nullopt;
    co_return takeFailure(ShownText::ours(tr("Couldn't turn off two-factor.")));
}

QCoro::Task<PaneResult> SecurityModel::disableOperation(
    RunnerClient client, CancellationToken cancel, QString password)
{
    QPointer self(this);
    const JSONValue body = JSONValue::object({ { QStringLiteral("password"), JSONValue(password) } });
    const ConnHTTP::OperationOf<void> send = [body, cancel](RunnerClient checked) {
        return checked.act(sysRequest("POST", UrlPath("/security/mfa/disable"), body, cancel));
    };
    auto checked = ConnHTTP::passwordChecked(std::move(client), securityWrongPassword, send);
    auto reply = co_await std::move(checked);
    if (!self)
        co_return PaneResult();
    if (!reply)
        co_return securityFailure(reply.error());
    // Changed only after the runner has accepted: a wrong password or a lost connection leaves
    // two-factor shown as on. A half-finished set-up is dropped along with it.
    m_enabled = false;
    m_verifiedAt.reset();
    m_setup.reset();
    Q_EMIT changed();
    m_app.auth().forgetTrustedDevice();
    co_return PaneResult();
}

} // namespace Pelorin

#include "moc_SecurityModel.cpp"
