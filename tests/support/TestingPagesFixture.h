#pragma once
// The application model over the fake runner, signed in and connected, answering a testing page's
// requests from a table: `replies` maps "METHOD rawPath" to a reply; a key in `held` is held until
// released; anything else under the page's prefixes answers 404. Every request under them is kept
// as "METHOD rawPath" in order, with its body; the run lists the fixture answers itself are not.
// Needs the runner account tests' AppFixture.h on the include path.
#include "AppFixture.h"
#include "AppModel/AppModel.h"
#include "Widgets/Theme.h"

#include <QHash>
#include <QSet>

namespace Pelorin::Test {

struct TestingPagesFixture : AppFixture
{
    QHash<QString, FakeResponse> replies;
    QSet<QString> held;
    QList<QUrl> opened; // addresses handed to the default browser
    QSet<int> released;

    // `prefixes`: the page's paths, "/api/app-testing/" and the like.
    explicit TestingPagesFixture(QStringList prefixes)
        : AppFixture([this](AppModel::Dependencies &deps) {
            deps.openExternal = [this](const QUrl &url) { opened.append(url); };
        })
        , m_prefixes(std::move(prefixes))
    {
        runner.route("GET", QStringLiteral("/api/auth/status"), FakeResponse::json("{\"hasUser\":true}"));
        for (const QString &path : activeLists())
            runner.route("GET", path, FakeResponse::json(R"({"activeRuns":[]})"));
        runner.route(
            "GET", QStringLiteral("/api/notifications"), FakeResponse::json(R"({"notifications":[]})"));
        for (const QString &prefix : m_prefixes) {
            runner.routePrefix("*", prefix, [this](const FakeRequest &request) {
                const QString key = keyOf(request);
                if (held.contains(key))
                    return FakeResponse::held();
                return replies.value(key, FakeResponse::json(R"({"error":"Not Found"})", 404));
            });
        }
    }

    static QString keyOf(const FakeRequest &request)
    {
        return QString::fromLatin1(request.method) + u' ' + QString::fromUtf8(request.rawPath);
    }

    void reply(const QString &key, const QByteArray &json, int status = 200)
    {
        replies.insert(key, FakeResponse::json(json, status));
    }

    bool ours(const FakeRequest &request) const
    {
        const QString path = QString::fromUtf8(request.rawPath);
        return !activeLists().contains(path)
            && std::any_of(m_prefixes.begin(), m_prefixes.end(),
                [&](const QString &prefix) { return path.startsWith(prefix); });
    }

    QStringList sent() const
    {
        QStringList list;
        for (const FakeRequest &request : runner.requests())
            if (ours(request))
                list.append(keyOf(request));
        return list;
    }
    int count(const QString &key) const { return int(sent().count(key)); }
    JSONValue lastBody(const QString &key) const
    {
        const QList<FakeRequest> all = runner.requests();
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (keyOf(*it) == key)
                return JSONValue::parse(it->body).value_or(JSONValue());
        return {};
    }
    // Answers the first held request `key` not yet answered with a JSON body.
    bool release(const QString &key, const QByteArray &json, int status = 200)
    {
        const int at = heldIndex(key);
        if (at < 0)
            return false;
        released.insert(at);
        return runner.release(at, FakeResponse::json(json, status));
    }
    bool isHeld(const QString &key) const { return heldIndex(key) >= 0; }

private:
    // The run lists the application model polls whatever page is open.
    static QStringList activeLists()
    {
        return { QStringLiteral("/api/active"), QStringLiteral("/api/app-testing/active"),
            QStringLiteral("/api/beta-testing/active") };
    }

    int heldIndex(const QString &key) const
    {
        for (int i = 0; i < runner.heldCount(); ++i)
            if (!released.contains(i) && keyOf(runner.heldRequest(i)) == key)
                return i;
        return -1;
    }

    QStringList m_prefixes;
};

// A page's shots: light and dark at 1280 × 820, and dark at the 960 × 600 minimum as "-small";
// the page is left light at 1280 × 820.
inline void savePageShots(QWidget &widget, const QString &name)
{
    widget.resize(1280, 820);
    saveShot(widget, name);
    if (qEnvironmentVariableIsEmpty("PELORIN_SHOTS"))
        return;
    Theme::apply(true);
    QCoreApplication::processEvents();
    saveShot(widget, name + QStringLiteral("-dark"));
    widget.resize(960, 600);
    saveShot(widget, name + QStringLiteral("-small"));
    Theme::apply(false);
    widget.resize(1280, 820);
}

} // namespace Pelorin::Test
