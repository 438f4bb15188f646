/*
 * Holds the credentials typed for a GitHub App and runs the calls that verify them, list
 * installations, choose one and disconnect. The start methods check their guards where they have
 * one and keep the task alive; the coroutines do not check busy themselves, so callers normally go
 * through the start methods. A successful action reports its result and then awaits reload while
 * still busy. What is stored is read from github() at each call, so configured() and showsForm()
 * follow that object.
 */
#include "Settings/Connect/ConnGitHubAppModel.h"

#include "Shared/OutsideText.h"

#include "Settings/Connect/ConnMask.h"
#include "Settings/Connect/ConnTasks.h"
#include "Settings/System/SysRunner.h"
#include "Shared/TextTrim.h"

#include <QFile>
#include <QPointer>
#include <QStringDecoder>

namespace Pelorin {

void ConnGitHubAppModel::setFields(const QString &appId, const QString &appSlug, const QString &webhookSecret)
{
    // Equal values emit nothing, so a listener that writes the same texts back does not start a
    // loop. A change of several fields emits once.
    if (appId == m_appId && appSlug == m_appSlug && webhookSecret == m_webhookSecret)
        return;
    m_appId = appId;
    m_appSlug = appSlug;
    m_webhookSecret = webhookSecret;
    Q_EMIT changed();
}

void ConnGitHubAppModel::setPrivateKey(const QString &key)
{
    if (key == m_privateKey)
        return;
    m_privateKey = key;
    Q_EMIT changed();
}

void ConnGitHubAppModel::loadKeyFile(const QString &path)
{
    QFile file(path);
    // The key starts empty and is set whatever happens, so a file that can't be opened or is
    // refused also removes the key held before.
    QString key;
    if (file.open(QIODevice::ReadOnly) && file.size() <= maximumKeyFileSize) {
        // Asks for one byte over the limit in case the file grew after the size check: 1,048,576
        // bytes pass, 1,048,577 are refused.
        const QByteArray bytes = file.read(maximumKeyFileSize + 1);
        // Stateless makes a character cut off at the end of the file an error; otherwise the
        // decoder would hold it back for a next call.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder(bytes);
        if (!decoder.hasError() && bytes.size() <= maximumKeyFileSize)
            key = text;
    }
    setPrivateKey(key);
}

void ConnGitHubAppModel::setReconfiguring(bool on)
{
    if (on == m_reconfiguring)
        return;
    m_reconfiguring = on;
    // Leaving the replacement form drops the key; the other typed fields stay.
    if (!on)
        m_privateKey.clear();
    Q_EMIT changed();
}

bool ConnGitHubAppModel::pemValid() const
{
    // A plain text test, so "BEGIN RSA PRIVATE KEY" passes as well as "BEGIN PRIVATE KEY". Whether
    // the key works is for the runner to find out.
    return m_privateKey.contains(u"BEGIN") && m_privateKey.contains(u"PRIVATE KEY");
}

QString ConnGitHubAppModel::storedAppId() const
{
    return ConnMask::text(github()["appId"]);
}

QString ConnGitHubAppModel::storedSlug() const
{
    return ConnMask::text(github()["appSlug"]);
}

QString ConnGitHubAppModel::storedInstallation() const
{
    return ConnMask::text(github()["installationId"]);
}

bool ConnGitHubAppModel::canVerify() const
{
    return !busy() && !trimmedHorizontally(m_appId).isEmpty() && pemValid();
}

ShownText ConnGitHubAppModel::installationTitle(const ConnGitHubInstallation &installation)
{
    return installation.account ? installation.account->shown()
                                : ShownText::ours(tr("Installation %1").arg(installation.id));
}

void ConnGitHubAppModel::shown()
{
    m_appId = storedAppId();
    m_appSlug = storedSlug();
    // Recorded before the load starts, so a later githubChanged() with the same state does not
    // load the list a second time.
    m_wasConfigured = configured();
    Q_EMIT changed();
    if (m_wasConfigured)
        startLoadInstallations();
}

void ConnGitHubAppModel::githubChanged()
{
    // A first configuration loads the installations at once; a replacement does not.
    const bool now = configured();
    if (now != m_wasConfigured) {
        // Losing the configuration is recorded too, so that configuring again after a disconnect
        // counts as a first one.
        m_wasConfigured = now;
        if (now)
            startLoadInstallations();
    }
}

void ConnGitHubAppModel::startConfigure()
{
    if (canVerify())
        keepAlive(configure());
}

void ConnGitHubAppModel::startLoadInstallations()
{
    // Does not look at busy: a load may overlap an action or another load, and the generation in
    // loadInstallations() settles which reply counts.
    keepAlive(loadInstallations());
}

void ConnGitHubAppModel::startSelect(qint64 id)
{
    if (!busy())
        keepAlive(select(id));
}

void ConnGitHubAppModel::startDisconnect()
{
    if (!busy())
        keepAlive(disconnect());
}

QCoro::Task<> ConnGitHubAppModel::configure()
{
    QPointer self(this);
    setBusy(true);
    setResult(PaneTestResult::testing());
    QList<JSONValue::Member> body {
        { QStringLiteral("appId"), trimmedHorizontally(m_appId) },
        { QStringLiteral("privateKey"), m_privateKey },
    };
    // Slug and webhook secret are optional and left out when empty. The slug is trimmed, but the
    // secret is sent exactly as typed.
    if (const QString slug = trimmedHorizontally(m_appSlug); !slug.isEmpty())
        body.append({ QStringLiteral("appSlug"), slug });
    if (!m_webhookSecret.isEmpty())
        body.append({ QStringLiteral("webhookSecret"), m_webhookSecret });
    auto replyCall = sysAction<ConnGitHubInstallation::Verified>(client(),
        request(QByteArrayLiteral("POST"), QStringLiteral("/integrations/github/app/configure"),
            JSONValue::object(body)));
    const auto reply = co_await std::move(replyCall);
    // The model can be destroyed during any await, so self is tested before a member is touched.
    if (!self)
        co_return;
    if (!reply) {
        fail(reply.error());
        setBusy(false);
        co_return;
    }
    const std::optional<Outside> appName = reply->appName;
    setResult(PaneTestResult::ok(
        appName ? OutsideText::sentence(tr("Verified %1"), *appName) : ShownText::ours(tr("Verified app"))));
    // The secrets are dropped only after success; a failed attempt keeps them in the form for
    // another try.
    m_privateKey.clear();
    m_webhookSecret.clear();
    m_reconfiguring = false;
    Q_EMIT changed();
    co_await reload();
    if (self)
        setBusy(false);
}

QCoro::Task<> ConnGitHubAppModel::loadInstallations()
{
    QPointer self(this);
    // Only the newest load may answer. If load 2 starts while load 1 waits, load 1 finds 1 ≠ 2 and
    // returns without touching the list or the loading flag, which load 2 clears.
    const quint64 generation = ++m_loadGeneration;
    m_loadingInstallations = true;
    Q_EMIT changed();
    auto replyCall = client().get<QList<ConnGitHubInstallation>>(
        request(QByteArrayLiteral("GET"), QStringLiteral("/integrations/github/app/installations")));
    auto reply = co_await std::move(replyCall);
    if (!self || generation != m_loadGeneration)
        co_return; // a newer load answers for the list
    m_loadingInstallations = false;
    // A failure keeps the list read earlier and leaves installationsRead() as it was.
    if (!reply) {
        fail(reply.error());
        Q_EMIT changed();
        co_return;
    }
    m_installations = std::move(*reply);
    m_installationsRead = true;
    Q_EMIT changed();
}

QCoro::Task<> ConnGitHubAppModel::select(qint64 id)
{
    QPointer self(this);
    setBusy(true);
    setResult(PaneTestResult::testing());
    auto replyCall = sysAction<ConnGitHubInstallation::Chosen>(client(),
        request(QByteArrayLiteral("POST"), QStringLiteral("/integrations/github/app/select-installation"),
            JSONValue::object({ { QStringLiteral("installationId"), JSONValue(id) } })));
    const auto reply = co_await std::move(replyCall);
    if (!self)
        co_return;
    if (!reply) {
        fail(reply.error());
        setBusy(false);
        co_return;
    }
    const std::optional<Outside> account = reply->account;
    setResult(PaneTestResult::ok(account ? OutsideText::sentence(tr("Using %1"), *account)
                                         : ShownText::ours(tr("Using installation"))));
    // The choice is not stored here: storedInstallation() reads it from github(). Staying busy
    // through the reload keeps startSelect() from sending another choice in between.
    co_await reload();
    if (self)
        setBusy(false);
}

// This name hides QObject::disconnect inside the class; cutting a signal connection here needs the
// qualified name.
QCoro::Task<> ConnGitHubAppModel::disconnect()
{
    QPointer self(this);
    setBusy(true);
    auto replyCall = act(QByteArrayLiteral("POST"), QStringLiteral("/integrations/github/app/disconnect"),
        JSONValue::object({}));
    const auto reply = co_await std::move(replyCall);
    if (!self)
        co_return;
    if (!reply) {
        fail(reply.error());
        setBusy(false);
        co_return;
    }
    // The list is emptied only once the runner has confirmed; after a failure it stays.
    m_installations.clear();
    setResult(std::nullopt);
    Q_EMIT changed();
    co_await reload();
    if (self)
        setBusy(false);
}

} // namespace Pelorin

#include "moc_ConnGitHubAppModel.cpp"
