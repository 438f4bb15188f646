/*
 * Builds an AppModel whose defaults, clock, cloud and keychain are all owned by the test. The
 * constructor prepares these first, then passes them to the model as dependencies. A signed-in
 * state comes from seeding the shared keychain and having the model's cloud session restore from
 * it, so no browser flow runs.
 */
#pragma once
// An application model over a temporary defaults file and a manual clock, never launched, with an
// unreachable runner and the fake cloud for signing in.
#include "AppModel/AppModel.h"
#include "FakeCloud.h"
#include "ManualClock.h"
#include "PelorinKit/CloudSession.h"
#include "Shared/InMemoryKeychain.h"

#include <QCoroTask>
#include <QTemporaryDir>

namespace Pelorin::Test {

struct NavHarness
{
    QTemporaryDir dir;
    ManualClock clock;
    FakeCloud cloud;
    std::shared_ptr<InMemoryKeychain> keychain
        = std::make_shared<InMemoryKeychain>(CloudSession::keychainService);
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<AppModel> model;
    QList<QUrl> browsed; // what the cloud sign-in opened in the browser

    NavHarness()
    {
        // Process-wide, so set before the model is built; two harnesses alive together would share
        // the later one's home.
        qputenv("PELORIN_HOME", dir.filePath(QStringLiteral("home")).toUtf8());
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("defaults.json")), clock);
        cloud.listen();
        AppModel::Dependencies deps;
        deps.defaults = defaults.get();
        deps.clock = &clock;
        deps.supervisor.storedConnectionMode = [] { return QStringLiteral("attachOnly"); };
        deps.cloudBaseURL = cloud.baseUrl();
        deps.cloudKeychain = keychain;
        // Captures this, so the harness must stay at one address while the model lives.
        deps.openBrowser = [this](const QUrl &url) {
            browsed.append(url);
            return true;
        };
        model = std::make_unique<AppModel>(std::move(deps));
    }
    ~NavHarness()
    {
        // Goes first, while the variable is still set and browsed, declared after model and so
        // destroyed before it, still exists for the callback.
        model.reset();
        qunsetenv("PELORIN_HOME");
    }

    void signInToCloud(const QString &id, std::optional<QString> name = std::nullopt,
        std::optional<QString> email = std::nullopt)
    {
        CloudUser user = FakeCloud::sampleMe().user;
        user.id = Outside(id);
        // An omitted name clears the sample user's instead of keeping it; email likewise.
        user.name = name ? std::optional(Outside(*name)) : std::nullopt;
        user.email = email ? std::optional(Outside(*email)) : std::nullopt;
        QCoro::waitFor(keychain->write(QStringLiteral("pl_pat_secret"), CloudSession::tokenAccount));
        QCoro::waitFor(
            keychain->write(QString::fromUtf8(*user.encode().serialize()), CloudSession::userAccount));
        // Both writes are waited for above, so restoring finds token and user together.
        QCoro::waitFor(model->cloud().restore());
    }
};

} // namespace Pelorin::Test
