/*
 * Builds a signed-in AppModel over fakes, then lets tests read back what reached the fake cloud.
 * The constructor sets the home variable, starts the cloud, fills the dependencies, creates the
 * model, stores a token and a user in the keychain and restores the session from them. The model
 * points at the clock and defaults held here, so it has to go before them.
 */
#pragma once
// An application model signed in to the fake cloud (in-memory keychains, a temporary home and
// defaults file, a manual clock), for the cloud analytics pages. Browser opens are recorded.
#include "AppModel/AppModel.h"
#include "FakeCloud.h"
#include "ManualClock.h"
#include "PelorinKit/CloudSession.h"
#include "Shared/InMemoryKeychain.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>

namespace Pelorin::Test {

struct CloudInsightsFixture
{
    QTemporaryDir dir;
    ManualClock clock;
    FakeCloud cloud;
    std::shared_ptr<InMemoryKeychain> keychain
        = std::make_shared<InMemoryKeychain>(CloudSession::keychainService);
    std::unique_ptr<UserDefaults> defaults;
    QList<QUrl> opened;
    std::unique_ptr<AppModel> model;

    CloudInsightsFixture()
    {
        // The variable belongs to the whole process, so two of these fixtures alive at once would
        // overwrite and unset each other's home.
        qputenv("PELORIN_HOME", dir.filePath(QStringLiteral("home")).toUtf8());
        if (!cloud.listen())
            qFatal("fake cloud cannot listen");
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("defaults.json")), clock);
        AppModel::Dependencies deps;
        deps.defaults = defaults.get();
        deps.clock = &clock;
        deps.supervisor.defaultPort = 9;
        deps.supervisor.storedConnectionMode = [] { return QStringLiteral("attachOnly"); };
        deps.cloudBaseURL = cloud.baseUrl();
        deps.cloudKeychain = keychain;
        deps.openExternal = [this](const QUrl &url) { opened.append(url); };
        model = std::make_unique<AppModel>(std::move(deps));
        CloudUser user = FakeCloud::sampleMe().user;
        // Token and user are both stored before restore() runs, since the restored session comes
        // from them.
        QCoro::waitFor(keychain->write(QStringLiteral("pl_pat_secret"), CloudSession::tokenAccount));
        QCoro::waitFor(
            keychain->write(QString::fromUtf8(*user.encode().serialize()), CloudSession::userAccount));
        QCoro::waitFor(model->cloud().restore());
    }
    ~CloudInsightsFixture()
    {
        // The model goes while the home variable is still set and the members it points to still
        // exist.
        model.reset();
        qunsetenv("PELORIN_HOME");
    }

    AppModel &app() { return *model; }

    // The requests to one path, in arrival order.
    QList<FakeRequest> requestsTo(const QString &path) const
    {
        QList<FakeRequest> out;
        for (const FakeRequest &request : cloud.requests()) {
            if (request.path == path)
                out.append(request);
        }
        return out;
    }
    qsizetype countOf(const QByteArray &method, const QString &path) const
    {
        // Unlike requestsTo, the method counts too: after one GET and one POST to a path,
        // countOf("GET", path) is 1.
        qsizetype n = 0;
        for (const FakeRequest &request : cloud.requests())
            n += request.method == method && request.path == path;
        return n;
    }
};

} // namespace Pelorin::Test
