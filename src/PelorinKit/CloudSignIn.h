#pragma once
// The browser half of the cloud sign-in, and the PKCE pair it rests on.
//
// The sign-in opens the cloud's authorize page in the user's default browser and waits for the
// browser to come back to `pelorin://auth/callback?...`. The desktop starts `pelorin %u` for that
// URL (the x-scheme-handler/pelorin entry of the .desktop file), the new process hands it to the
// running one (SingleInstance), and the application passes it to CloudSession::handleCallback,
// which lands here.
//
// A callback is accepted only while a sign-in waits, only once, and only with exactly the scheme
// "pelorin", host "auth", path "/callback" (no user info, no port). Anything else is ignored and
// logged as a bare event: never the URL, never a code. cancel() ends a waiting sign-in as cancelled
// by the user.
//
// Main thread only.
#include "Shared/AsyncQueue.h"
#include "Shared/Cancellation.h"

#include <QByteArrayView>
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>

#include <expected>
#include <functional>

namespace Pelorin {

class CloudSession;

// RFC 7636 (S256): a fresh verifier for every sign-in; the verifier leaves the client only in the
// token exchange.
struct PKCE
{
    QString verifier; // 64 characters of base64url, from 48 secure random bytes
    QString challenge; // 43 characters: base64url of SHA-256(verifier)

    static PKCE generate();
    static PKCE fromBytes(QByteArrayView randomBytes);
    static QString challengeFor(const QString &verifier);
};

class CloudSignIn : public QObject
{
    Q_OBJECT
public:
    // Opens the page in the user's browser; false when nothing could be opened. The application
    // passes QDesktopServices::openUrl; tests pass a fake browser.
    using BrowserOpener = std::function<bool(const QUrl &)>;

    enum class Failure {
        Cancelled, // cancel(), its token, a newer run, or this object destroyed
        CouldNotOpen, // the opener failed
    };

    static inline const QString callbackURL = QStringLiteral("pelorin://auth/callback");

    // baseURL + "/native/authorize" with exactly the items challenge, redirect_uri and device, in
    // that order; any query of the base address is replaced.
    static QUrl authorizeURL(const QUrl &baseURL, const QString &challenge, const QString &deviceName);
    static bool isCallbackURL(const QUrl &url);

    explicit CloudSignIn(BrowserOpener opener, QObject *parent = nullptr);

    // The application's one sign-in action (the gate's prompt, the rail's account menu, the account
    // pane): signs `session` in as this computer and returns once the attempt has ended. The outcome
    // shows only in the session's state and last error.
    static QCoro::Task<> run(CloudSession &session);
    // "Pelorin for Linux (<machine>)", as the cloud lists the signed-in device.
    static QString deviceName(const QString &machine);

    // Opens `url` and completes with the callback URL, or a failure. A waiting run is cancelled
    // first. Completes on a later turn of the event loop than the callback, cancel() or
    // cancellation that ended it; it always completes, also when this object is destroyed first.
    QCoro::Task<std::expected<QUrl, Failure>> run(QUrl url, CancellationToken cancel = {});

    bool isWaiting() const { return m_waiting && !m_cancel.isCancelled(); }
    // True when the URL was taken as the callback of the waiting sign-in.
    bool deliver(const QUrl &url);
    // Ends a waiting sign-in as cancelled; does nothing when none waits.
    void cancel();

private:
    BrowserOpener m_opener;
    bool m_waiting = false;
    CancellationToken m_cancel;
    // The waiting run's callback. Replacing or destroying the queue ends that run's wait.
    AsyncQueue<QUrl> m_callback { 1 };
};

} // namespace Pelorin
