#include "PelorinKit/CloudSignIn.h"

#include "PelorinKit/CloudSession.h"
#include "Shared/Log.h"
#include "Shared/MachineName.h"

#include <QCryptographicHash>
#include <QPointer>
#include <QRandomGenerator>

#include <array>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

constexpr qsizetype verifierBytes = 48;

// A query item as the callback carries it: a name, and a value unless there was no "=".
struct QueryItem
{
    QString name;
    std::optional<QString> value;
};

QList<QueryItem> queryItems(const QUrl &url)
{
    QList<QueryItem> items;
    const QString query = url.query(QUrl::FullyEncoded);
    if (query.isEmpty())
        return items;
    for (const auto &part : query.split(u'&')) {
        const auto equals = part.indexOf(u'=');
        const auto decode = [](QStringView text) { return QUrl::fromPercentEncoding(text.toLatin1()); };
        if (equals < 0)
            items.append({ decode(part), std::nullopt });
        else
            items.append(
                { decode(QStringView(part).left(equals)), decode(QStringView(part).mid(equals + 1)) });
    }
    return items;
}

std::optional<QString> firstValue(const QList<QueryItem> &items, const QString &name)
{
    for (const auto &item : items) {
        if (item.name == name)
            return item.value;
    }
    return std::nullopt;
}

// The callback's "error" reason goes to the log: keep it to one short line.
QString loggable(QString text)
{
    text.truncate(200);
    for (auto &c : text) {
        if (c.category() == QChar::Other_Control)
            c = u'?';
    }
    return text;
}

QString base64Url(const QByteArray &bytes)
{
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

PKCE PKCE::generate()
{
    std::array<quint32, verifierBytes / sizeof(quint32)> words;
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return fromBytes(QByteArrayView(reinterpret_cast<const char *>(words.data()), verifierBytes));
}

PKCE PKCE::fromBytes(QByteArrayView randomBytes)
{
    PKCE pair;
    pair.verifier = base64Url(randomBytes.toByteArray());
    pair.challenge = challengeFor(pair.verifier);
    return pair;
}

QString PKCE::challengeFor(const QString &verifier)
{
    return base64Url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

QUrl CloudSignIn::authorizeURL(const QUrl &baseURL, const QString &challenge, const QString &deviceName)
{
    QUrl url = baseURL;
    QString path = url.path();
    if (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + u"/native/authorize"_s);
    // Each value is encoded whole: "+", "&", "=" and "#" in a device name stay inside its value.
    const auto item = [](QByteArrayView name, const QString &value) -> QByteArray {
        return name.toByteArray() + '=' + QUrl::toPercentEncoding(value);
    };
    const QByteArray query = item("challenge", challenge) + '&' + item("redirect_uri", callbackURL) + '&'
        + item("device", deviceName);
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    url.setFragment({});
    return url;
}

QCoro::Task<> CloudSignIn::run(CloudSession &session)
{
    return session.signIn(deviceName(machineName()));
}

QString CloudSignIn::deviceName(const QString &machine)
{
    return u"Pelorin for Linux ("_s + machine + u')';
}

bool CloudSignIn::isCallbackURL(const QUrl &url)
{
    return url.isValid() && url.scheme() == u"pelorin"_s && url.host() == u"auth"_s
        && url.path() == u"/callback"_s && url.userInfo().isEmpty() && url.port() == -1;
}

CloudSignIn::CloudSignIn(BrowserOpener opener, QObject *parent)
    : QObject(parent)
    , m_opener(std::move(opener))
{ }

QCoro::Task<std::expected<QUrl, CloudSignIn::Failure>> CloudSignIn::run(QUrl url, CancellationToken cancel)
{
    m_callback = AsyncQueue<QUrl>(1); // a newer sign-in replaces the one still waiting
    m_cancel = cancel;
    m_waiting = true;
    if (!m_opener || !m_opener(url)) {
        m_waiting = false;
        co_return std::unexpected(Failure::CouldNotOpen);
    }
    // The queue's wait ends when a callback arrives, the queue is closed or replaced, or the token
    // is cancelled; it does not depend on this object outliving it.
    auto callback = co_await m_callback.next(cancel);
    if (!callback)
        co_return std::unexpected(Failure::Cancelled);
    co_return *callback;
}

bool CloudSignIn::deliver(const QUrl &url)
{
    if (!isWaiting()) {
        Log::auth().notice(u"Ignored a sign-in callback: no sign-in is waiting"_s);
        return false;
    }
    if (!isCallbackURL(url)) {
        Log::auth().notice(u"Ignored a URL that is not the sign-in callback"_s);
        return false;
    }
    Log::auth().info(u"Sign-in browser returned a callback"_s);
    m_waiting = false;
    m_callback.writer().push(url);
    return true;
}

void CloudSignIn::cancel()
{
    if (!m_waiting)
        return;
    m_waiting = false;
    m_callback.close();
}

// ---- The sign-in flow of CloudSession ----

QCoro::Task<> CloudSession::signIn(QString deviceName)
{
    return m_signIn.start(
        [this, deviceName](CancellationToken cancel) { return runSignIn(deviceName, cancel); });
}

// `cancel` is cancelled by a newer sign-in, by cancelSignIn() (which ends the attempt itself) and by
// destroying the session: the flow then applies nothing.
QCoro::Task<> CloudSession::runSignIn(QString deviceName, CancellationToken cancel)
{
    QPointer self(this);
    setState(State::signingIn());
    setLastError(std::nullopt);

    const PKCE pkce = PKCE::generate();
    const QUrl authorize = CloudSignIn::authorizeURL(m_baseURL, pkce.challenge, deviceName);
    const QString host = m_baseURL.host().isEmpty() ? u"?"_s : m_baseURL.host();
    Log::auth().notice(u"Sign-in started ("_s + host + u", anchor: none)"_s);

    // Stage "browser".
    const auto callback = co_await m_browser->run(authorize, cancel);
    if (!self || cancel.isCancelled())
        co_return;
    if (!callback) {
        if (callback.error() == CloudSignIn::Failure::Cancelled) {
            endSignInAsCancelled();
            co_return;
        }
        Log::auth().error(u"Sign-in browser session failed to start (anchor: none)"_s);
        failSignIn(u"browser"_s, CloudError::transport(u"Couldn't open the sign-in window. Try again."_s));
        co_return;
    }

    // Stage "callback". The first "code" wins; an empty code is passed on as it is.
    const auto items = queryItems(*callback);
    const auto code = firstValue(items, u"code"_s);
    if (!code) {
        const QString reason = firstValue(items, u"error"_s).value_or(u"no code"_s);
        Log::auth().error(u"Sign-in callback without a code: "_s + loggable(reason));
        failSignIn(u"callback"_s, CloudError::server(400, u"Sign-in was not completed."_s));
        co_return;
    }

    // Stage "exchange", without the token of any earlier session.
    const CloudClient exchangeClient(m_baseURL, [] { return std::optional<QString>(); });
    const auto reply = co_await exchangeClient.exchangeNativeCode(*code, pkce.verifier, cancel);
    if (!self || cancel.isCancelled())
        co_return;
    if (!reply) {
        failSignIn(u"exchange"_s, reply.error());
        co_return;
    }
    const QString userId = reply->user.id.wire();
    co_await store(reply->token, reply->user);
    if (!self)
        co_return;
    Log::auth().notice(u"Signed in user="_s + userId);
}

void CloudSession::cancelSignIn()
{
    if (m_state.kind() != State::Kind::SigningIn)
        return;
    // Ends the browser wait or aborts the exchange; the flow then returns without a word.
    m_signIn.cancel();
    m_browser->cancel();
    endSignInAsCancelled();
}

bool CloudSession::handleCallback(const QUrl &url)
{
    return m_browser->deliver(url);
}

void CloudSession::endSignInAsCancelled()
{
    Log::auth().info(u"Sign-in cancelled by user"_s);
    setState(State::signedOut());
}

void CloudSession::failSignIn(const QString &stage, const CloudError &error)
{
    const QString described = u"Sign-in failed at "_s + stage + u": "_s + Log::describe(error);
    Log::auth().error(described);
    setLastError(error.errorDescription());
    setState(State::signedOut());
    if (ClientErrorReporter::shouldReport(error))
        sendReport(ClientErrorReport(
            u"SignInFailed"_s, described, std::nullopt, u"sign-in"_s, AppInfo::userAgent()));
}

} // namespace Pelorin

#include "moc_CloudSignIn.cpp"
