#pragma once
// An application model for the cloud account pages: the fake cloud, a manual clock, a recorder of
// the addresses opened in the browser, and a signed-in cloud user. Never launched.
#include "AppModel/AppModel.h"
#include "FakeCloud.h"
#include "ManualClock.h"
#include "PelorinKit/CloudSession.h"
#include "PostedEvents.h"
#include "Shared/InMemoryKeychain.h"
#include "Widgets/Theme.h"

#include <QCoroTask>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace Pelorin::Test {

struct CloudAccountHarness
{
    QTemporaryDir dir;
    ManualClock clock;
    FakeCloud cloud;
    std::shared_ptr<InMemoryKeychain> keychain
        = std::make_shared<InMemoryKeychain>(CloudSession::keychainService);
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<AppModel> model;
    QList<QUrl> signInPages; // the sign-in's browser step
    bool browserOpens = true;
    QList<QUrl> opened; // openExternal: checkout, portal, site pages
    bool keyringReachable = true; // what the model is told of the desktop's secret store

    explicit CloudAccountHarness(bool signedIn = true)
    {
        qputenv("PELORIN_HOME", dir.filePath(QStringLiteral("home")).toUtf8());
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("defaults.json")), clock);
        cloud.listen();
        AppModel::Dependencies deps;
        deps.defaults = defaults.get();
        deps.clock = &clock;
        deps.supervisor.storedConnectionMode = [] { return QStringLiteral("attachOnly"); };
        deps.cloudBaseURL = cloud.baseUrl();
        deps.cloudKeychain = keychain;
        deps.openBrowser = [this](const QUrl &url) {
            signInPages.append(url);
            return browserOpens;
        };
        deps.openExternal = [this](const QUrl &url) { opened.append(url); };
        deps.keyringAvailable = [this] { return keyringReachable; };
        model = std::make_unique<AppModel>(std::move(deps));
        if (signedIn)
            signInToCloud();
    }
    ~CloudAccountHarness()
    {
        model.reset();
        qunsetenv("PELORIN_HOME");
    }

    CloudSession &session() const { return model->cloud(); }

    void signInToCloud(const QString &id = QStringLiteral("u1"))
    {
        CloudUser user = FakeCloud::sampleMe().user;
        user.id = Outside(id);
        QCoro::waitFor(keychain->write(QStringLiteral("pl_pat_secret"), CloudSession::tokenAccount));
        QCoro::waitFor(
            keychain->write(QString::fromUtf8(*user.encode().serialize()), CloudSession::userAccount));
        QCoro::waitFor(model->cloud().restore());
    }

    QList<FakeRequest> requestsTo(const QByteArray &method, const QString &path) const
    {
        QList<FakeRequest> matching;
        for (const auto &request : cloud.requests()) {
            if (request.method == method && request.path == path)
                matching.append(request);
        }
        return matching;
    }
};

// PELORIN_SHOTS=<folder> saves grabs of `widget` there, light and dark, to look at them.
inline void cloudAccountShot(QWidget &widget, const QString &name)
{
    const QByteArray folder = qgetenv("PELORIN_SHOTS");
    if (folder.isEmpty())
        return;
    for (const bool dark : { false, true }) {
        Theme::apply(dark);
        Test::handlePosted();
        widget.grab().save(
            QDir(QString::fromLocal8Bit(folder))
                .filePath(name + (dark ? QStringLiteral("-dark.png") : QStringLiteral(".png"))));
    }
    Theme::apply(false);
}

} // namespace Pelorin::Test
