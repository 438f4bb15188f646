#pragma once
// A cloud session wired to the fake cloud and a fake browser.
//
// The fake cloud's authorize page records the challenge and redirects to the callback with
// `callbackQuery`; its token endpoint answers only the code "one-time-code" with the verifier
// whose challenge it saw. The fake browser, when `follow` is on, loads the authorize page and
// hands the redirect's Location to the session the way the scheme handler would.
//
// The sessions report to the fixture's own error reporter, whose sender records each report in
// `reports` until a session's restore() installs the session's client in its place.
#include "FakeCloud.h"
#include "ManualClock.h"
#include "PelorinKit/CloudSession.h"
#include "Shared/InMemoryKeychain.h"
#include "Shared/Network.h"
#include "Shared/TaskRunner.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

namespace Pelorin::Test {

class SignInFixture
{
public:
    static inline const QString goodCode = QStringLiteral("one-time-code");

    explicit SignInFixture(std::shared_ptr<Keychain> keychain = {})
        : keychain(keychain ? std::move(keychain)
                            : std::make_shared<InMemoryKeychain>(CloudSession::keychainService))
    {
        detach(reporter.configure([this](ClientErrorReport report) { return record(&reports, report); }));
        if (!cloud.listen())
            qFatal("fake cloud cannot listen");
        cloud.server().route("GET", QStringLiteral("/native/authorize"), [this](const FakeRequest &request) {
            issuedChallenges.append(request.queryValue(QStringLiteral("challenge")));
            return FakeResponse::empty(302).withHeader("Location",
                "pelorin://auth/callback" + (callbackQuery.isNull() ? QByteArray() : "?" + callbackQuery));
        });
        cloud.server().route("POST", QStringLiteral("/api/native/token"), [this](const FakeRequest &request) {
            if (tokenReply)
                return *tokenReply;
            const auto body = JSONValue::parse(request.body);
            const QString code = body ? (*body)["code"].string().value_or(QString()) : QString();
            const QString verifier = body ? (*body)["verifier"].string().value_or(QString()) : QString();
            if (code != goodCode || issuedChallenges.isEmpty()
                || PKCE::challengeFor(verifier) != issuedChallenges.last())
                return FakeCloud::errorReply(400, QStringLiteral("invalid code"));
            return FakeCloud::reply(issued.encode());
        });
        session = makeSession();
    }

    std::unique_ptr<CloudSession> makeSession()
    {
        const auto openBrowser = [this](const QUrl &url) {
            opened.append(url);
            if (!openSucceeds)
                return false;
            if (follow)
                QTimer::singleShot(0, [this, url] { followAuthorizePage(url); });
            return true;
        };
        return std::make_unique<CloudSession>(cloud.baseUrl(), keychain, openBrowser, reporter);
    }

    // Signs in through the whole flow and waits for it.
    void signIn(const QString &deviceName = QStringLiteral("Pelorin for computer (test)"))
    {
        QCoro::waitFor(session->signIn(deviceName));
    }

    QList<FakeRequest> requestsTo(const QString &path) const
    {
        QList<FakeRequest> matching;
        for (const auto &request : cloud.requests()) {
            if (request.path == path)
                matching.append(request);
        }
        return matching;
    }

    FakeCloud cloud;
    std::shared_ptr<Keychain> keychain;
    ManualClock clock;
    ClientErrorReporter reporter { clock };
    QList<ClientErrorReport> reports; // what reached the recording sender
    std::unique_ptr<CloudSession> session;
    NativeTokenResponse issued = FakeCloud::sampleNativeToken();
    std::optional<FakeResponse> tokenReply; // replaces the token endpoint's answer
    QByteArray callbackQuery = "code=" + goodCode.toUtf8();
    bool follow = true;
    bool openSucceeds = true;
    QList<QUrl> opened;
    QStringList issuedChallenges;

private:
    static QCoro::Task<std::expected<void, CloudError>> record(
        QList<ClientErrorReport> *into, ClientErrorReport report)
    {
        into->append(std::move(report));
        co_return {};
    }

    void followAuthorizePage(const QUrl &url)
    {
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply *reply = m_browser.get(request);
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
            reply->deleteLater();
            const QByteArray location = reply->rawHeader("Location");
            if (session && !location.isEmpty())
                session->handleCallback(QUrl::fromEncoded(location, QUrl::StrictMode));
        });
    }

    QNetworkAccessManager m_browser;
};

} // namespace Pelorin::Test
