/*
 * Checks which file is chosen as the runner executable and what environment a launched runner is
 * given. Each test builds a small install tree and a home in a temporary folder, describes them in
 * a RunnerLocator::Context, and looks at the answer. The Context carries the environment, the
 * override, the home and the application folder, so the test process's own variables are left
 * alone. The choice of executable is table-driven; the two environment tests inspect the merged
 * variables directly.
 */
#include "Runner/RunnerLocator.h"
#include "TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Pelorin;

namespace {

// A temporary home with an application folder laid out like an install: <prefix>/bin and
// <prefix>/lib/pelorin.
struct LocatorFixture
{
    // Members are initialised in the order they are declared: home and prefix ask root for a path
    // and bin extends prefix, so root has to stay first. Its destructor removes the whole tree.
    QTemporaryDir root;
    QString home = root.filePath(QStringLiteral("home"));
    QString prefix = root.filePath(QStringLiteral("usr"));
    QString bin = prefix + QStringLiteral("/bin");

    LocatorFixture()
    {
        QDir().mkpath(home);
        QDir().mkpath(bin);
        QDir().mkpath(prefix + QStringLiteral("/lib/pelorin"));
    }
    // Creates a small script below the root, with any missing folders, and returns its full path.
    // With `executable` false the owner gets read and write only, which makes a file that exists
    // but does not qualify.
    QString file(const QString &relative, bool executable = true) const
    {
        const QString path = root.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\n");
        f.close();
        f.setPermissions(executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                    : QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }
    RunnerLocator::Context context(const QString &envPath = {}, const QString &override = {}) const
    {
        RunnerLocator::Context c;
        // Null and empty differ here: a null envPath leaves the variable unset, while an empty one
        // sets it to an empty value.
        if (!envPath.isNull())
            c.environment.insert(QStringLiteral("PELORIN_RUNNER_PATH"), envPath);
        c.runnerPathOverride = override;
        c.homeFolder = home;
        c.applicationFolder = bin;
        return c;
    }
};

} // namespace

class tst_RunnerLocator : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstExecutableCandidateWins_data()
    {
        QTest::addColumn<QString>("envPath"); // relative to the root; "*" prefix: not executable
        QTest::addColumn<QString>("override");
        QTest::addColumn<QStringList>("bundled"); // files created under the root
        QTest::addColumn<QString>("expected"); // relative to the root, empty: nothing
        QTest::addColumn<QString>("source");

        const QStringList none;
        QTest::newRow("environment first")
            << "a/runner"
            << "home/b" << QStringList { "usr/bin/pelorin-runner" } << "a/runner"
            << "$PELORIN_RUNNER_PATH";
        QTest::newRow("non-executable environment path falls to the override") << "*a/runner"
                                                                               << "~/b" << none << "home/b"
                                                                               << "Settings override";
        QTest::newRow("environment path with a tilde is literal") << "~/b"
                                                                  << "" << none << ""
                                                                  << "";
        // A folder normally has its execute bits set, so a check of permissions alone would accept
        // it; it must not count as a runner.
        QTest::newRow("environment path naming a folder") << "a"
                                                          << "" << none << ""
                                                          << "";
        QTest::newRow("empty override is ignored")
            << ""
            << "" << QStringList { "usr/lib/pelorin/pelorin-runner" } << "usr/lib/pelorin/pelorin-runner"
            << "Bundled sidecar";
        QTest::newRow("beside our executable before the prefix")
            << QString() << QString()
            << QStringList { "usr/bin/pelorin-runner", "usr/lib/pelorin/pelorin-runner" }
            << "usr/bin/pelorin-runner"
            << "Bundled sidecar";
        QTest::newRow("nothing qualifies") << "*a/runner"
                                           << "~/missing" << none << ""
                                           << "";
    }
    void firstExecutableCandidateWins()
    {
        QFETCH(QString, envPath);
        QFETCH(QString, override);
        QFETCH(QStringList, bundled);
        QFETCH(QString, expected);
        QFETCH(QString, source);
        LocatorFixture f;
        QString env = envPath;
        if (envPath == QStringLiteral("a")) {
            env = f.root.filePath(envPath);
            QDir().mkpath(env);
        } else if (!envPath.isEmpty() && !envPath.startsWith(u'~')) {
            // The star is a mark for this test only: "*a/runner" creates a/runner without the
            // execute bit and passes on the path without the star.
            const bool executable = !envPath.startsWith(u'*');
            env = f.file(envPath.mid(executable ? 0 : 1), executable);
        }
        // A "~/b" override is passed on as written, so the locator has to expand it to home/b;
        // "home/b" is made absolute below. "~/missing" matches neither, and no file is created for
        // it.
        if (override.startsWith(QStringLiteral("~/b")) || override == QStringLiteral("home/b"))
            f.file(QStringLiteral("home/b"));
        if (override == QStringLiteral("home/b"))
            override = f.root.filePath(override);
        for (const QString &file : bundled)
            f.file(file);

        const auto result = RunnerLocator::resolve(f.context(env, override));
        if (expected.isEmpty()) {
            QVERIFY(!result);
            return;
        }
        QVERIFY(result);
        QCOMPARE(result->executable, f.root.filePath(expected));
        QCOMPARE(result->source, source);
    }

    void childPathKeepsOursFirstAndAddsToolFolders()
    {
        LocatorFixture f;
        // nvm: two versions with pnpm, one without.
        for (const char *version : { "v18.20.1", "v20.11.0", "v9.11.2" })
            f.file(QStringLiteral("home/.nvm/versions/node/%1/bin/pnpm").arg(QLatin1String(version)));
        // This version holds node alone, so its folder must not turn up in the expected PATH.
        f.file(QStringLiteral("home/.nvm/versions/node/v16.0.0/bin/node"));
        auto context = f.context();
        // The empty entry between the two colons would mean the current folder to a shell; it must
        // be dropped.
        context.environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/local/bin::/usr/bin"));
        const QString path = RunnerLocator::environment(context).value(QStringLiteral("PATH"));
        const QString nvm = f.home + QStringLiteral("/.nvm/versions/node/");
        // Inherited entries come first, and /usr/local/bin is not repeated among the added
        // folders. The nvm versions go from newest to oldest by number: 20, 18, 9. Compared as
        // text, v9 would come out on top.
        QCOMPARE(path,
            QStringList({ QStringLiteral("/usr/local/bin"), QStringLiteral("/usr/bin"),
                            QStringLiteral("/opt/homebrew/bin"), f.home + QStringLiteral("/.local/bin"),
                            f.home + QStringLiteral("/.bun/bin"), f.home + QStringLiteral("/Library/pnpm"),
                            f.home + QStringLiteral("/.local/share/pnpm"),
                            f.home + QStringLiteral("/.volta/bin"), nvm + QStringLiteral("v20.11.0/bin"),
                            nvm + QStringLiteral("v18.20.1/bin"), nvm + QStringLiteral("v9.11.2/bin") })
                .join(u':'));

        // With no PATH to inherit, the system folders stand in for it, and /usr/local/bin now
        // follows /opt/homebrew/bin because nothing brought it in earlier.
        context.environment.remove(QStringLiteral("PATH"));
        QVERIFY(RunnerLocator::environment(context)
                    .value(QStringLiteral("PATH"))
                    .startsWith(
                        QStringLiteral("/usr/bin:/bin:/usr/sbin:/sbin:/opt/homebrew/bin:/usr/local/bin:")));
    }

    void childEnvironmentTurnsColourOffAndNamesItsLauncher()
    {
        LocatorFixture f;
        auto context = f.context();
        // Both variables already hold values that ask for something else, so the checks fail if
        // the locator merely fills in missing ones.
        context.environment.insert(QStringLiteral("NO_COLOR"), QStringLiteral("0"));
        context.environment.insert(QStringLiteral("FORCE_COLOR"), QStringLiteral("3"));
        context.environment.insert(QStringLiteral("KEEP_ME"), QStringLiteral("yes"));
        const auto env = RunnerLocator::environment(context);
        QCOMPARE(env.value(QStringLiteral("NO_COLOR")), QStringLiteral("1"));
        QCOMPARE(env.value(QStringLiteral("FORCE_COLOR")), QStringLiteral("0"));
        QCOMPARE(env.value(QStringLiteral("PELORIN_LAUNCHED_BY")), QStringLiteral("pelorin-mac"));
        QCOMPARE(env.value(QStringLiteral("PELORIN_APP_VERSION")), RunnerLocator::shortVersion());
        // Without this, the comparison above would also pass with two empty strings.
        QVERIFY(!RunnerLocator::shortVersion().isEmpty());
        QCOMPARE(env.value(QStringLiteral("KEEP_ME")), QStringLiteral("yes"));
    }
};

PELORIN_TEST(tst_RunnerLocator)
#include "tst_RunnerLocator.moc"
