#pragma once
// The application model signed in to the fake cloud (a stored token and user restored, as after a
// relaunch), with a browser that records what it was asked to open. Replies are the fake cloud's
// canned records unless a test answers or holds an endpoint.
#include "AppFixture.h"
#include "FakeCloud.h"
#include "PelorinKit/CloudSession.h"
#include "Shared/InMemoryKeychain.h"

#include <QCoroTask>

namespace Pelorin::Test {

struct CloudAppFixture
{
    FakeCloud cloud;
    std::shared_ptr<InMemoryKeychain> keychain
        = std::make_shared<InMemoryKeychain>(CloudSession::keychainService);
    QList<QUrl> opened;
    std::unique_ptr<AppFixture> base;

    CloudAppFixture()
    {
        if (!cloud.listen())
            qFatal("fake cloud cannot listen");
        base = std::make_unique<AppFixture>([this](AppModel::Dependencies &deps) {
            deps.cloudBaseURL = cloud.baseUrl();
            deps.cloudKeychain = keychain;
            deps.openExternal = [this](const QUrl &url) { opened.append(url); };
        });
        CloudUser user = FakeCloud::sampleMe().user;
        QCoro::waitFor(keychain->write(QStringLiteral("pl_pat_secret"), CloudSession::tokenAccount));
        QCoro::waitFor(
            keychain->write(QString::fromUtf8(*user.encode().serialize()), CloudSession::userAccount));
        QCoro::waitFor(app().cloud().restore());
    }

    AppModel &app() { return *base->model; }
    bool signedIn() { return app().cloud().user().has_value(); }

    // Signed out, then signed in again as the user `id`, as after another account's sign-in.
    void signInAs(const QString &id)
    {
        CloudUser user = FakeCloud::sampleMe().user;
        user.id = Outside(id);
        QCoro::waitFor(app().cloud().signOut());
        QCoro::waitFor(keychain->write(QStringLiteral("pl_pat_other"), CloudSession::tokenAccount));
        QCoro::waitFor(
            keychain->write(QString::fromUtf8(*user.encode().serialize()), CloudSession::userAccount));
        QCoro::waitFor(app().cloud().restore());
    }

    QList<FakeRequest> sent(const QString &path) const
    {
        QList<FakeRequest> list;
        for (const FakeRequest &request : cloud.requests())
            if (request.path == path)
                list.append(request);
        return list;
    }
};

} // namespace Pelorin::Test
