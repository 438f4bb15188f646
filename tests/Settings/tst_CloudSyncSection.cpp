// The cloud sync section against the fake runner: the state words, the switch's subtitle, the link
// failures, an account switch while linking, the unsupported runner and the poll's intervals.
#include "FakeCloud.h"
#include "PageWidths.h"
#include "PelorinKit/CloudSession.h"
#include "Settings/Accounts/CloudSyncSection.h"
#include "Settings/Accounts/CloudSyncSectionModel.h"
#include "SettingsFixture.h"
#include "Shared/InMemoryKeychain.h"
#include "TestRegistry.h"
#include "Widgets/Theme.h"

#include <QCheckBox>
#include <QCoroTask>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;
using namespace Pelorin::Test;

namespace {

// Builds the whole app model on a fake runner and an in-memory keychain, and lets a test sign in
// to the cloud without a sign-in request. A test sets its routes, calls ready(), calls
// signInToCloud() if it needs an account, and only then makes its section or section model.
struct CloudSyncHarness
{
    // The harness and the model's cloud session share this one keychain, so what signInToCloud()
    // writes here is what the session's restore() reads.
    std::shared_ptr<InMemoryKeychain> keychain
        = std::make_shared<InMemoryKeychain>(CloudSession::keychainService);
    // Held by pointer because the fixture takes its dependencies when it is made, and the
    // constructor body has to fill them in first.
    std::unique_ptr<SettingsFixture> f;

    CloudSyncHarness()
    {
        AppModel::Dependencies deps;
        deps.cloudKeychain = keychain;
        f = std::make_unique<SettingsFixture>(SettingsFixture::Runner::Attached, std::move(deps));
    }

    AppModel &app() { return *f->model; }

    // The supervisor has to boot before the runner can be made ready. The result tells whether
    // that worked, so callers wrap it in QVERIFY and stop there instead of failing later on a
    // missing reply.
    bool ready()
    {
        f->supervisor().boot();
        return f->makeReady();
    }

    // Stores a token and a user as an earlier sign-in would have left them, then lets the session
    // restore itself. The start of the token matters: with pl_pat_ the switch can be used, with
    // pl_sess_ it can't.
    void signInToCloud(const QString &id, const QString &token = QStringLiteral("pl_pat_secret"))
    {
        // Starts from the sample user so that the remaining members hold usable values; only the
        // id and the e-mail follow the argument.
        CloudUser user = FakeCloud::sampleMe().user;
        user.id = Outside(id);
        user.email = Outside(id + QStringLiteral("@example.com"));
        QCoro::waitFor(keychain->write(token, CloudSession::tokenAccount));
        QCoro::waitFor(
            keychain->write(QString::fromUtf8(*user.encode().serialize()), CloudSession::userAccount));
        // Runs after both writes have been waited for; restoring earlier could find a token
        // without its user.
        QCoro::waitFor(app().cloud().restore());
    }

    // Lists the cloud requests as "METHOD path" in the order the runner got them. The runner's
    // other traffic is filtered out, so tests can compare the whole list or its last entry.
    QList<QByteArray> cloudRequests() const
    {
        QList<QByteArray> out;
        for (const auto &request : f->runner.requests())
            if (request.rawPath.startsWith("/api/cloud/"))
                out.append(request.method + ' ' + request.rawPath);
        return out;
    }
};

// A linked runner in the middle of a sync. lastUploadFailureShowsInOrange() replaces the "sync"
// member by its exact text, so a changed space or key order there would leave the status as it is
// and the expected failure would never show.
const QByteArray linkedStatus
    = R"({"connected":true,"baseUrl":"https://cloud.invalid","agentId":"agent-7", "account":{"id":"u1","email":"ada@example.com"},"bridge":{"state":"connected"},"sync":{"state":"syncing"}})";

} // namespace

class tst_CloudSyncSection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the runner's word and the label, symbol and colour expected for it. The
    // colour travels as an int, so NamedColor needs no registration with Qt's meta-type system.
    void stateWordsMapExactly_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<int>("color");
        const auto row = [](const char *name, const char *word, QString label, const char *symbol,
                             NamedColor c) {
            QTest::newRow(name) << QString::fromUtf8(word) << label << QString::fromUtf8(symbol) << int(c);
        };
        row("connected", "connected", "Connected", "checkmark.circle.fill", NamedColor::Green);
        row("idle", "idle", "Up to date", "checkmark.circle.fill", NamedColor::Green);
        row("reconnecting", "reconnecting", QStringLiteral("Reconnecting\u2026"),
            "arrow.triangle.2.circlepath", NamedColor::Accent);
        row("running reads as syncing", "running", QStringLiteral("Syncing\u2026"),
            "arrow.triangle.2.circlepath", NamedColor::Accent);
        row("unauthorized", "unauthorized", "Sign-in rejected", "exclamationmark.triangle.fill",
            NamedColor::Orange);
        row("backoff", "backoff", "Backoff", "exclamationmark.triangle.fill", NamedColor::Orange);
        row("stopped", "stopped", "Off", "circle.slash", NamedColor::Secondary);
        // The known words match by exact case. "Connected" gets the right-looking label only
        // because unknown words are capitalised; its symbol and colour are those of an unknown
        // word.
        row("case matters", "Connected", "Connected", "circle.slash", NamedColor::Secondary);
        row("unknown word capitalised", "paused", "Paused", "circle.slash", NamedColor::Secondary);
        // The rest of each word is lowered as well as its first letter raised: "WAITING for net"
        // gives "Waiting For Net".
        row("each word capitalised", "WAITING for net", "Waiting For Net", "circle.slash",
            NamedColor::Secondary);
        // An unknown word comes from the runner and can have any length, so the label is cut: 300
        // letters give W, 38 more and an ellipsis, 40 characters in all.
        QTest::newRow("a long word by its start")
            << QString(300, u'w') << QString(u'W' + QString(38, u'w') + u'\u2026')
            << QStringLiteral("circle.slash") << int(NamedColor::Secondary);
    }
    void stateWordsMapExactly()
    {
        QFETCH(QString, word);
        QFETCH(QString, label);
        QFETCH(QString, symbol);
        QFETCH(int, color);
        QCOMPARE(CloudSyncSectionModel::label(Outside(word)), label);
        QCOMPARE(CloudSyncSectionModel::symbol(Outside(word)), symbol);
        QCOMPARE(int(CloudSyncSectionModel::color(Outside(word))), color);
    }

    void detailsFallBackToTheirDefaults()
    {
        // A status that doesn't decode becomes a default one here, so the texts below have to be
        // of a shape the decoder takes, or the checks would run against the defaults.
        const auto status = [](const char *text) {
            return JSONDecoder::decode<CloudSyncStatus>(*JSONValue::parse(text), JSONDecoder::Mode::Runner)
                .value_or(CloudSyncStatus());
        };
        // With only the link flag sent, the two states have different defaults: the bridge counts
        // as "off", the sync as "idle".
        const auto empty = CloudSyncSectionModel::details(status(R"({"connected":true})"));
        QCOMPARE(empty.bridgeState, Outside(QStringLiteral("off")));
        QCOMPARE(empty.syncState, Outside(QStringLiteral("idle")));
        QVERIFY(!empty.lastSuccessAt && !empty.lastError && !empty.bridgeDetail);
        QCOMPARE(empty.pendingArtifacts + empty.rowsSent + empty.artifactsUploaded, 0);
        // An empty sync error hides the live one; without it the live one shows.
        const auto hidden = CloudSyncSectionModel::details(status(
            R"({"connected":true,"sync":{"lastError":""},"live":{"lastError":"socket closed"},"bridge":{"detail":""}})"));
        // The empty sync error is chosen over "socket closed" and then dropped for being empty, so
        // no error is left. An empty bridge detail is dropped in the same way.
        QVERIFY(!hidden.lastError && !hidden.bridgeDetail);
        const auto live = CloudSyncSectionModel::details(
            status(R"({"connected":true,"live":{"lastError":"socket closed"}})"));
        QCOMPARE(live.lastError, std::optional(Outside(QStringLiteral("socket closed"))));
    }

    // The sentence under the switch depends on the runner's status first and, only when that isn't
    // linked, on the kind of cloud token held on this computer.
    void toggleDetailFollowsLinkAndCloudAccount_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QString>("token"); // empty: signed out of the cloud
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("enabled");
        // U+2068 and U+2069 isolate the text that came from outside, so a right-to-left name or
        // address can't reorder the words around it. The sentence's own words stay outside the
        // marks.
        QTest::newRow("linked with e-mail")
            << linkedStatus << QString()
            << "Linked to \u2068ada@example.com\u2069 at \u2068https://cloud.invalid\u2069" << true;
        // Each missing part has its own fallback: no account reads "your account", and no base
        // address drops the "at" part altogether.
        QTest::newRow("linked, no account, no base")
            << QByteArray(R"({"connected":true})") << QString() << "Linked to your account" << true;
        QTest::newRow("linked, no account") << QByteArray(R"({"connected":true,"baseUrl":"b"})") << QString()
                                            << "Linked to your account at \u2068b\u2069" << true;
        QTest::newRow("linked, name only")
            << QByteArray(R"({"connected":true,"account":{"name":"Ada"},"baseUrl":"b"})") << QString()
            << "Linked to \u2068Ada\u2069 at \u2068b\u2069" << true;
        QTest::newRow("not linked, signed out") << QByteArray(R"({"connected":false})") << QString()
                                                << "Sign in to Pelorin Cloud above to turn this on." << false;
        // Being signed in isn't enough: a session token leaves the switch disabled and gets its
        // own sentence, since "Sign in above" would make no sense to someone already signed in.
        QTest::newRow("not linked, session token")
            << QByteArray(R"({"connected":false})") << "pl_sess_x"
            << "This computer's cloud session can't be used for sync. Sign out and back in to Pelorin Cloud."
            << false;
        QTest::newRow("not linked, personal token")
            << QByteArray(R"({"connected":false})") << "pl_pat_x"
            << "Uses your Pelorin Cloud sign-in on this computer." << true;
    }
    // A status of the wrong shape is said like a failed read, never read as "not linked".
    void statusOfTheWrongShapeIsSaid()
    {
        CloudSyncHarness h;
        QVERIFY(h.ready());
        // One model goes through all the unreadable shapes below. It never gets a good status, so
        // status() has to stay empty throughout.
        CloudSyncSectionModel model(h.app());
        // The runner's forms of its members read: "YES" and 1 are linked, a number id is its digits,
        // a count as text is that count, a date that is none is no date.
        for (const char *shape :
            { R"({"connected":"YES"})", R"({"connected":1})", R"({"connected":true,"sync":{"rowsSent":"3"}})",
                R"({"connected":true,"sync":{"lastSuccessAt":"soon"}})", R"({"connected":true,"agentId":7})",
                R"({"connected":true,"account":{"id":5}})" }) {
            h.f->runner.route("GET", QStringLiteral("/api/cloud/connect"), FakeResponse::json(shape));
            // A new model for each shape, so a status read from the shape before can't make this
            // one pass.
            CloudSyncSectionModel reading(h.app());
            QCoro::waitFor(reading.refresh());
            QVERIFY2(!reading.error(), shape);
            QVERIFY2(reading.status() && reading.status()->linked(), shape);
            // Only the last shape has a number for the account id; it has to come out as the text
            // "5", because ids are compared as text.
            if (QByteArrayView(shape).contains("\"id\":5"))
                QCOMPARE(reading.status()->accountId(), std::optional(Outside(QStringLiteral("5"))));
        }
        // In order: a list, an object with nothing in it, an account that is a text, an agent id
        // without the link flag, an empty agent id and a true one. An agent id of 7 was accepted
        // above, so a number passes where a flag doesn't.
        for (const char *shape :
            { R"([1,"two",null])", "{}", R"({"connected":true,"account":"ada"})", R"({"agentId":"a1"})",
                R"({"connected":true,"agentId":""})", R"({"connected":true,"agentId":true})" }) {
            h.f->runner.route("GET", QStringLiteral("/api/cloud/connect"), FakeResponse::json(shape));
            QCoro::waitFor(model.refresh());
            // A missing error becomes an empty text here, which fails the comparison with the
            // shape's name instead of reading an empty optional. Only the start is compared; the
            // reason after it is left open.
            QVERIFY2(model.error()
                         .value_or(ShownText())
                         .text()
                         .startsWith(QStringLiteral("Couldn't read the cloud sync status: ")),
                shape);
            QVERIFY2(!model.status(), shape);
        }
    }

    // The status comes from the route and the token from the keychain. An empty token skips the
    // sign-in, which leaves the model signed out of the cloud.
    void toggleDetailFollowsLinkAndCloudAccount()
    {
        QFETCH(QByteArray, status);
        QFETCH(QString, token);
        CloudSyncHarness h;
        h.f->runner.route("GET", QStringLiteral("/api/cloud/connect"), FakeResponse::json(status));
        QVERIFY(h.ready());
        if (!token.isEmpty())
            h.signInToCloud(QStringLiteral("u1"), token);
        // Made after the sign-in; toggleDetail() and toggleEnabled() are read only once refresh()
        // has brought the status in.
        CloudSyncSectionModel model(h.app());
        QCoro::waitFor(model.refresh());
        QFETCH(QString, detail);
        QFETCH(bool, enabled);
        QCOMPARE(model.toggleDetail(), detail);
        QCOMPARE(model.toggleEnabled(), enabled);
    }

    // The runner's reply always carries "agent taken"; the rows show which codes use that text.
    // 502 replaces it with a fixed sentence, 409 puts it after one, and 500 shows it alone.
    void linkFailureShowsItsLine_data()
    {
        QTest::addColumn<int>("status"); // 0: the runner is gone
        QTest::addColumn<QString>("text");
        QTest::newRow("502") << 502 << "Couldn't reach Pelorin Cloud. Check your connection and try again.";
        QTest::newRow("409")
            << 409 << "Another account already uses this computer's agent id. \u2068agent taken\u2069";
        // The runner client reads any 401 as the end of the runner session.
        QTest::newRow("401 ends the runner session")
            << 401 << RunnerError::unauthorized().errorDescription().text();
        QTest::newRow("500") << 500 << "agent taken";
    }
    void linkFailureShowsItsLine()
    {
        QFETCH(int, status);
        CloudSyncHarness h;
        // This status can't be read. Were a failed link followed by a status read, its "Couldn't
        // read the cloud sync status" line would take the place of the text expected below.
        h.f->runner.route("GET", QStringLiteral("/api/cloud/connect"), FakeResponse::json("{}"));
        h.f->runner.route("POST", QStringLiteral("/api/cloud/connect"),
            FakeResponse::json(R"({"error":"agent taken"})", status));
        QVERIFY(h.ready());
        h.signInToCloud(QStringLiteral("u1"));
        CloudSyncSectionModel model(h.app());
        QCoro::waitFor(model.setLinked(true));
        QFETCH(QString, text);
        QCOMPARE(model.error(), text);
        // The switch has to be usable again after a failure, so busy() must end on this path too.
        QVERIFY(!model.busy());
        // The personal token went to the runner, and only there.
        const auto body = JSONValue::parse(h.f->runner.lastRequest().body);
        // Looks at the last request the runner got, so it also holds that nothing was sent after
        // the failed link.
        QCOMPARE((*body)["token"].string(), QStringLiteral("pl_pat_secret"));
        // The status reply was an empty object, so this address can't have come from the runner;
        // it is the one the app's own cloud session uses.
        QCOMPARE((*body)["baseUrl"].string(), QStringLiteral("https://cloud.invalid"));
    }

    // The user is signed in here, but with a session token. setLinked() has to stop before its
    // first request, so that a token of the wrong kind never leaves the app.
    void linkingWithoutPersonalTokenSendsNothing()
    {
        CloudSyncHarness h;
        QVERIFY(h.ready());
        h.signInToCloud(QStringLiteral("u1"), QStringLiteral("pl_sess_x"));
        CloudSyncSectionModel model(h.app());
        QCoro::waitFor(model.setLinked(true));
        QCOMPARE(model.error(), QStringLiteral("Sign in to Pelorin Cloud first."));
        // Not even a status read is sent: the refusal is decided from the token alone.
        QVERIFY(h.cloudRequests().isEmpty());
    }

    // The link request is held at the runner, the user is signed out, and then the runner answers
    // that the link worked. The model has to undo that link with a DELETE and read the status
    // again, without showing an error for something the user didn't ask about.
    void accountSwitchWhileLinkingDisconnectsQuietly()
    {
        CloudSyncHarness h;
        h.f->runner.route("GET", QStringLiteral("/api/cloud/connect"), FakeResponse::json(linkedStatus));
        // Held until release() below, which gives the test a moment in which the link is sent but
        // not answered.
        h.f->runner.route("POST", QStringLiteral("/api/cloud/connect"), FakeResponse::held());
        h.f->runner.route(
            "DELETE", QStringLiteral("/api/cloud/connect"), FakeResponse::json(R"({"connected":false})"));
        QVERIFY(h.ready());
        h.signInToCloud(QStringLiteral("u1"));
        h.app().defaults().set(AppSettings::pendingCloudSyncDisconnect, true);
        CloudSyncSectionModel model(h.app());
        // Not waited for here: the coroutine runs up to its held request and returns, and waiting
        // now would never end.
        auto task = model.setLinked(true);
        // The sign-out has to come after the request has reached the runner; before that there
        // would be no link to undo.
        QTRY_COMPARE(h.f->runner.heldCount(), 1);
        // The rejection carries the serial of the token now in the box; the check after it makes
        // sure that the session really ended.
        h.app().cloud().handle(
            CloudError::unauthorized(h.app().cloud().tokenBox()->serial())); // signed out while the link ran
        QVERIFY(!h.app().cloud().user());
        h.f->runner.release(0, FakeResponse::json(linkedStatus));
        QCoro::waitFor(std::move(task));
        QVERIFY(!model.error());
        QVERIFY(!model.busy());
        // The joined list is the failure message, so a missing DELETE shows what was sent in its
        // place.
        QVERIFY2(
            h.cloudRequests().contains("DELETE /api/cloud/connect"), qPrintable(h.cloudRequests().join(' ')));
        // The read comes after the DELETE, so the model ends with the state the runner has once
        // the link is gone.
        QCOMPARE(h.cloudRequests().last(), QByteArray("GET /api/cloud/connect"));
    }

    // A 404 means that the runner has no such route, so the model gives its own sentence and not
    // the "nope" of the reply. The mark must not stick, since the runner can be updated while the
    // section stays open.
    void unsupportedRunnerIsClearedByTheNextRead()
    {
        CloudSyncHarness h;
        h.f->runner.route(
            "GET", QStringLiteral("/api/cloud/connect"), FakeResponse::json(R"({"error":"nope"})", 404));
        QVERIFY(h.ready());
        CloudSyncSectionModel model(h.app());
        QCoro::waitFor(model.refresh());
        QVERIFY(model.unsupported());
        QCOMPARE(model.error(),
            QStringLiteral("This runner doesn't support cloud sync yet. Update it and try again."));
        h.f->runner.route("GET", QStringLiteral("/api/cloud/connect"), FakeResponse::json(linkedStatus));
        QCoro::waitFor(model.refresh());
        QVERIFY(!model.unsupported() && !model.error());
        QVERIFY(model.connected());
    }

    // A 409 from the sync route means that the runner isn't linked, so the status the model holds
    // may be out of date and is read again.
    void syncNowConflictReadsTheStatus()
    {
        CloudSyncHarness h;
        h.f->runner.route(
            "GET", QStringLiteral("/api/cloud/connect"), FakeResponse::json(R"({"connected":false})"));
        h.f->runner.route(
            "POST", QStringLiteral("/api/cloud/sync"), FakeResponse::json(R"({"error":"x"})", 409));
        QVERIFY(h.ready());
        CloudSyncSectionModel model(h.app());
        QCoro::waitFor(model.syncNow());
        // The status read after the conflict succeeds and still leaves this error standing,
        // whereas a refresh() of its own clears an earlier one, as in
        // unsupportedRunnerIsClearedByTheNextRead().
        QCOMPARE(model.error(), QStringLiteral("Cloud sync isn't connected."));
        // The whole list is compared: one sync attempt, then one status read, and no second
        // attempt.
        QCOMPARE(h.cloudRequests(), (QList<QByteArray> { "POST /api/cloud/sync", "GET /api/cloud/connect" }));
    }

    // The last upload failure reads in orange across the section, not as a grey caption.
    void lastUploadFailureShowsInOrange()
    {
        CloudSyncHarness h;
        QByteArray status = linkedStatus;
        // The raw strings need the x delimiter because the message itself has a closing bracket
        // followed by a quote, which would end a plain one.
        status.replace(R"("sync":{"state":"syncing"})",
            R"x("sync":{"state":"error","lastError":"No route for POST /api/cloud/sync (the runner may be older than this app)"})x");
        h.f->runner.route("GET", QStringLiteral("/api/cloud/connect"), FakeResponse::json(status));
        QVERIFY(h.ready());
        CloudSyncSection section(h.app());
        section.resize(640, 600);
        section.show();
        QLabel *failure = nullptr;
        // The label is looked up again at each try, because it shows only after the status has
        // arrived.
        QTRY_VERIFY(
            (failure = section.findChild<QLabel *>(QStringLiteral("lastError"))) && failure->isVisible());
        QVERIFY(failure->text().startsWith(QStringLiteral("No route for POST")));
        QCOMPARE(failure->palette().color(failure->foregroundRole()), Theme::color(NamedColor::Orange));
        // Half of 640 is 320: a label squeezed into a form's value column would come out narrower
        // and wrap into many short lines.
        QVERIFY2(failure->width() > section.width() / 2, "the failure wraps in a narrow column");

        // So does the message of a failed action under the switch.
        h.f->runner.route("POST", QStringLiteral("/api/cloud/sync"),
            FakeResponse::json(R"({"error":"No route for POST /api/cloud/sync"})", 404));
        section.syncNowButton()->click();
        QLabel *message = section.findChild<QLabel *>(QStringLiteral("syncError"));
        QTRY_VERIFY(message->isVisible() && !message->text().isEmpty());
        QCOMPARE(message->palette().color(message->foregroundRole()), Theme::color(NamedColor::Orange));
        QVERIFY2(message->width() > section.width() / 2, "the message wraps in a narrow column");
    }

    // The runner's account, address, link detail and failure 300 characters without a space: the
    // section, about 600 wide in the smallest settings window, is widened by none of them.
    void longTextsKeepTheSectionInsideItsWindow()
    {
        CloudSyncHarness h;
        // One arg() call fills all four %1 places, so the address, the e-mail, the link detail and
        // the failure each get the 300 letters.
        h.f->runner.route("GET", QStringLiteral("/api/cloud/connect"),
            FakeResponse::json(QStringLiteral(R"({"connected":true,"baseUrl":"%1","agentId":"a",
                "account":{"id":"u1","email":"%1"},"bridge":{"state":"connected","detail":"%1"},
                "sync":{"state":"error","lastError":"%1"}})")
                                   .arg(QString(300, u'm'))
                                   .toUtf8()));
        QVERIFY(h.ready());
        CloudSyncSection section(h.app());
        section.resize(600, 600);
        section.show();
        QLabel *failure = nullptr;
        // Measured only once the failure is visible; before the reply the section holds none of
        // the long texts and would fit in any case.
        QTRY_VERIFY(
            (failure = section.findChild<QLabel *>(QStringLiteral("lastError"))) && failure->isVisible());
        // An empty result means that nothing was too wide; otherwise the text is used as the
        // failure message.
        const QString wide = Test::tooWide(&section, 600);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
    }

    // The section reads the status about every 30 seconds while unlinked and about every 5 while
    // linked, and not at all while hidden. The fake clock drives the intervals, so the test needs
    // no real waiting for them.
    void pollWaitsLongerWhileUnlinked()
    {
        CloudSyncHarness h;
        h.f->runner.route(
            "GET", QStringLiteral("/api/cloud/connect"), FakeResponse::json(R"({"connected":false})"));
        QVERIFY(h.ready());
        CloudSyncSection section(h.app());
        section.show();
        // Virtual time from one status read to the next, moved in half-second steps.
        const auto gapToNextRead = [&] {
            const auto before = h.cloudRequests().size();
            const qint64 start = h.f->clock.monotonicMs();
            // Gives up after 60 virtual seconds. The -1 lies outside both ranges below and isn't
            // above 0, so a poll that never comes fails whichever check follows.
            if (!h.f->runUntil([&] { return h.cloudRequests().size() > before; }, 60'000, 500))
                return qint64(-1);
            return h.f->clock.monotonicMs() - start;
        };
        // Showing the section sends the first read; the gaps are measured from there.
        QTRY_COMPARE(h.cloudRequests().size(), 1);
        const qint64 unlinked = gapToNextRead();
        // A second of slack on each side of 30 covers the half-second steps in which the clock is
        // moved.
        QVERIFY2(unlinked >= 29'000 && unlinked <= 31'000, QByteArray::number(unlinked));
        h.f->runner.route("GET", QStringLiteral("/api/cloud/connect"), FakeResponse::json(linkedStatus));
        // This read was still timed by the unlinked interval, so its gap isn't held to the shorter
        // range; it is the one that brings the linked status.
        QVERIFY(gapToNextRead() > 0);
        // The switch shows that the linked status was taken in. Measuring before that could still
        // catch the old interval.
        QTRY_VERIFY(section.toggle()->isChecked());
        const qint64 linked = gapToNextRead();
        QVERIFY2(linked >= 4'000 && linked <= 6'000, QByteArray::number(linked));
        saveShotBothSchemes(section, QStringLiteral("cloud-sync-linked"));
        section.hide();
        // Twelve linked intervals long, so a timer left running behind the hidden section would be
        // due.
        h.f->clock.advance(60'000);
        QTest::qWait(50); // no request comes while hidden
        // The first read and the three that gapToNextRead() waited for, and none since the section
        // was hidden.
        QCOMPARE(h.cloudRequests().size(), 4);
    }
};

// The class declares Q_OBJECT in a .cpp file, so the moc include after this line is needed;
// without it the class has no meta-object and doesn't link.
PELORIN_TEST(tst_CloudSyncSection)
#include "tst_CloudSyncSection.moc"
