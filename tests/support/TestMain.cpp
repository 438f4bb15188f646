#include "EventSteps.h"
#include "TestRegistry.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <map>

namespace Pelorin::Test {
static std::map<QByteArray, Factory> &registry()
{
    static std::map<QByteArray, Factory> tests;
    return tests;
}

bool registerTest(const char *name, Factory factory)
{
    QByteArray key(name);
    if (key.startsWith("tst_"))
        key = key.mid(4);
    registry().emplace(key, std::move(factory));
    return true;
}

// Every event is delivered through EventSteps, which times it while a test observes the steps.
class TestApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        return EventSteps::timedDelivery(
            receiver, event,
            [](void *app, QObject *r, QEvent *e) {
                return static_cast<TestApplication *>(app)->QApplication::notify(r, e);
            },
            this);
    }
};
} // namespace Pelorin::Test

// argv[1], when it names a registered class, selects it; the remaining arguments go to QTest.
int main(int argc, char **argv)
{
    qputenv(
        "QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // The process-wide settings store never reads or writes the developer's own settings.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    Pelorin::Test::TestApplication app(argc, argv);
    auto &tests = Pelorin::Test::registry();
    QStringList args = app.arguments();
    QByteArray only;
    if (args.size() > 1 && tests.contains(args.at(1).toUtf8())) {
        only = args.at(1).toUtf8();
        args.removeAt(1);
    }
    int failures = 0;
    for (auto &[name, factory] : tests) {
        if (!only.isEmpty() && name != only)
            continue;
        auto object = factory();
        failures += QTest::qExec(object.get(), args);
    }
    return failures == 0 ? 0 : 1;
}
