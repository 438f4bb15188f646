/*
 * Drives the About pane through its widgets: the runner's version line, the release check, the
 * error report switch, the diagnostics export, the updater controls and the links. A fixture shows
 * the pane on a model attached to a fake runner, and each test sets the reply it wants before
 * clicking or reopening. The runner isn't ready until a test calls ready(), so the state before
 * that can be checked too. Links go to a recorder in place of the desktop, which lets the tests
 * see what would have been opened.
 */
#include "Runner/RunnerEndpoint.h"
#include "Settings/General/AboutModel.h"
#include "Settings/General/AboutPane.h"
#include "SettingsFixture.h"
#include "Shared/ClientErrorReport.h"
#include "TestRegistry.h"
#include "Update/AppUpdater.h"
#include "Widgets/ErrorBanner.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Runner = Test::SettingsFixture::Runner;

// Receives the addresses the pane asks the desktop to open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    // Desktop URL handlers apply to the whole process and call their target by name, so "open" has
    // to remain a slot. Schemes the pane must refuse are registered too: if one were opened by
    // mistake, it would show up in the list instead of reaching the desktop.
    UrlRecorder()
    {
        for (const char *scheme : { "http", "https", "javascript", "file", "mailto" })
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    // Has to cover the same schemes as the constructor. One left out would stay directed at an
    // object that no longer exists.
    ~UrlRecorder() override
    {
        for (const char *scheme : { "http", "https", "javascript", "file", "mailto" })
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};

namespace {

// Owns everything a test of the pane needs. Members are built in the order declared, so the model
// exists before the pane that refers to it, and the count and the reply exist before they are
// used.
struct AboutFixture
{
    Test::SettingsFixture f;
    int exports = 0;
    // The reply to the next version read. Tests assign to it between reads.
    Test::FakeResponse version = Test::FakeResponse::json("{\"version\":\"2.3.4\"}");
    AboutPane pane;

    // Passes an export action that just counts its calls. Dependencies are handed over by move,
    // and the default leaves out an update feed, which gives the pane its release check against
    // the runner.
    explicit AboutFixture(AppModel::Dependencies deps = {})
        : f(Runner::Attached, std::move(deps))
        , pane(*f.model, [this](QWidget *) { return record(this); })
    {
        // The handler looks up the version member at each request, so a test changes the answer by
        // assignment and needn't register the route again. It captures this, so the fixture must
        // stay where it was built.
        f.runner.route(
            "GET", QStringLiteral("/api/version"), [this](const Test::FakeRequest &) { return version; });
        pane.resize(720, 900);
        pane.show();
    }
    // Stands in for the real export. A QCoro task starts running when it is called, so the count
    // rises at once and the task is finished by the time it is returned.
    static QCoro::Task<> record(AboutFixture *self)
    {
        ++self->exports;
        co_return;
    }

    template<typename T = QLabel> T *child(const QString &name) { return pane.findChild<T *>(name); }
    // Finds a button by its exact label, including the ellipsis character. It returns null when
    // there is none, and tests use that to show that a control is absent.
    QPushButton *button(const QString &text)
    {
        for (QPushButton *button : pane.findChildren<QPushButton *>())
            if (button->text() == text)
                return button;
        return nullptr;
    }
    // Asks whether the widget would show if the pane did, so the answer doesn't depend on the
    // window really being on screen.
    bool shown(QWidget *widget) { return widget->isVisibleTo(&pane); }
    // Kept apart from the constructor so a test can look at the pane first, or register more
    // routes, before the runner answers. The supervisor has to start before makeReady.
    bool ready()
    {
        QCoro::waitFor(f.supervisor().start());
        return f.makeReady();
    }
};

} // namespace

class tst_AboutPane : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Follows the version line and Check Now through three states: before the runner is ready,
    // once it is, and after the session is refused.
    void runnerLineAndCheckNowFollowReadiness()
    {
        AboutFixture a;
        QVERIFY(!a.shown(a.child(QStringLiteral("runnerVersion"))));
        QVERIFY(!a.button(QStringLiteral("Check Now"))->isEnabled());
        QVERIFY(!a.shown(a.child(QStringLiteral("releaseText"))));
        QVERIFY(a.child(QStringLiteral("appVersion"))->text().startsWith(QStringLiteral("Version ")));
        QVERIFY(!a.button(QStringLiteral("Check for Updates…"))); // no update feed in tests

        QVERIFY(a.ready());
        // The version arrives by request after readiness, so this waits for it. The runner's own
        // text is wrapped in Unicode isolates, as a version string could contain right-to-left
        // characters.
        QTRY_COMPARE(
            a.child(QStringLiteral("runnerVersion"))->text(), QStringLiteral("Runner \u20682.3.4\u2069"));
        QVERIFY(a.shown(a.child(QStringLiteral("runnerVersion"))));
        // The runner line is in the callout font, smaller than the version above it.
        QVERIFY(a.child(QStringLiteral("runnerVersion"))->font().pointSizeF()
            < a.child(QStringLiteral("appVersion"))->font().pointSizeF());
        QVERIFY(a.button(QStringLiteral("Check Now"))->isEnabled());

        // Signing out of the runner clears the line again.
        a.f.model->auth().handle(RunnerError::unauthorized(a.f.model->auth().tokenBox()->serial()));
        QTRY_VERIFY(!a.shown(a.child(QStringLiteral("runnerVersion"))));
        QVERIFY(!a.button(QStringLiteral("Check Now"))->isEnabled());
    }

    // The version is read each time the pane comes on screen; a failed read says why, with a Retry
    // unless the runner ended the session, which stays said until signing in brings the line back.
    void aFailedVersionReadIsSaid()
    {
        AboutFixture a;
        QVERIFY(a.ready());
        QTRY_VERIFY(a.shown(a.child(QStringLiteral("runnerVersion"))));
        auto *banner = a.child<ErrorBanner>(QStringLiteral("runnerVersionError"));
        QVERIFY(!a.shown(banner));
        // Hiding and showing the pane is what makes it read the version again, with whatever reply
        // is set by then.
        const auto reopen = [&] {
            a.pane.hide();
            a.pane.show();
        };

        // A 500 takes the old version off the screen instead of leaving 2.3.4 beside the error,
        // and the banner repeats the runner's own message.
        a.version = Test::FakeResponse::json(R"({"error":"Version store offline"})", 500);
        reopen();
        QTRY_VERIFY(a.shown(banner));
        QVERIFY(banner->message().contains(QStringLiteral("Version store offline")));
        QVERIFY(!a.shown(a.child(QStringLiteral("runnerVersion"))));
        QVERIFY(banner->retryButton()->isVisible());
        a.version = Test::FakeResponse::json("{\"version\":\"2.3.5\"}");
        banner->retryButton()->click();
        QTRY_COMPARE(
            a.child(QStringLiteral("runnerVersion"))->text(), QStringLiteral("Runner \u20682.3.5\u2069"));
        QVERIFY(!a.shown(banner));

        // With a 401, reading again can't help until the user signs in, so the banner has no Retry
        // button.
        a.version = Test::FakeResponse::json("{}", 401);
        reopen();
        QTRY_VERIFY(a.f.model->auth().state().kind == RunnerAuth::State::Kind::NeedsLogin);
        QTRY_VERIFY(a.shown(banner));
        QCOMPARE(banner->message(), RunnerError::unauthorized().errorDescription());
        QVERIFY(!banner->retryButton()->isVisible());
        // The new reply must be in place before the state changes, because signing in starts the
        // read by itself, without the pane being reopened.
        a.version = Test::FakeResponse::json("{\"version\":\"2.3.6\"}");
        a.f.model->auth().setState(RunnerAuth::State::signedIn(QStringLiteral("Ada")));
        QTRY_COMPARE(
            a.child(QStringLiteral("runnerVersion"))->text(), QStringLiteral("Runner \u20682.3.6\u2069"));
        QVERIFY(!a.shown(banner));
    }

    void releaseCheckShowsTheRunnersAnswer_data()
    {
        // The replies are wrapped in QByteArray because QtTest stores a bare string literal as a
        // QString, which wouldn't match this column. The text columns rely on that same
        // conversion.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text"); // the plain label, empty when hidden
        QTest::addColumn<QString>("link"); // the link's title, empty when there is none
        QTest::addColumn<QString>("notes"); // empty: no notes row

        // A version with a web page appears as the link and leaves the plain label hidden. The
        // next row shows that http counts as well as https.
        QTest::newRow("hasUpdate yes with a page and notes")
            << QByteArray("{\"latest\":\"1.5.0\",\"hasUpdate\":true,\"releaseUrl\":\"https://pelorin.ai/r\","
                          "\"changelog\":\"Faster runs\"}")
            << 200 << "" << QStringLiteral("\u20681.5.0\u2069 available ↗") << "Faster runs";
        QTest::newRow("an update with an http page")
            << QByteArray("{\"latest\":\"1.5.0\",\"hasUpdate\":true,\"releaseUrl\":\"http://example.com/r\"}")
            << 200 << "" << QStringLiteral("\u20681.5.0\u2069 available ↗") << "";
        // An address that is neither http nor https doesn't hide the update. It is still named,
        // but in the plain label with nothing to click.
        QTest::newRow("javascript page is plain text")
            << QByteArray("{\"latest\":\"1.5.0\",\"hasUpdate\":true,\"releaseUrl\":\"javascript:alert(1)\"}")
            << 200 << "\u20681.5.0\u2069 available"
            << ""
            << "";
        // Markup in the version must appear letter for letter, so the expected text keeps its
        // tags.
        QTest::newRow("no page is plain text") << QByteArray("{\"latest\":\"<b>1.5</b>\",\"hasUpdate\":true}")
                                               << 200 << "\u2068<b>1.5</b>\u2069 available"
                                               << ""
                                               << "";
        // Without a version there is nothing to name, so a bare "hasUpdate" reads as up to date.
        QTest::newRow("hasUpdate without latest") << QByteArray("{\"hasUpdate\":true}") << 200 << "Up to date"
                                                  << ""
                                                  << "";
        // The error takes the place of the update text, although a version is given. The notes
        // depend on the changelog alone, so "n" is still shown.
        QTest::newRow("error wins over hasUpdate, notes keep their rule") << QByteArray(
            "{\"error\":\"GitHub rate limit\",\"hasUpdate\":true,\"latest\":\"1.5.0\",\"changelog\":\"n\"}")
                                                                          << 200 << "GitHub rate limit"
                                                                          << ""
                                                                          << "n";
        QTest::newRow("no update, empty notes")
            << QByteArray("{\"hasUpdate\":false,\"changelog\":\"\"}") << 200 << "Up to date"
            << ""
            << "";
        // A reply that is no object is said, never "Up to date".
        QTest::newRow("not an object") << QByteArray("[]") << 200 << "The runner's reply couldn't be read."
                                       << ""
                                       << "";
        // The runner's verdict as it writes it: "yes" and 1 are an update, a missing one is none.
        QTest::newRow("hasUpdate as yes")
            << QByteArray(R"({"latest":"1.5.0","hasUpdate":"yes"})") << 200 << "\u20681.5.0\u2069 available"
            << ""
            << "";
        QTest::newRow("hasUpdate as 1")
            << QByteArray(R"({"latest":"1.5.0","hasUpdate":1})") << 200 << "\u20681.5.0\u2069 available"
            << ""
            << "";
        QTest::newRow("no verdict") << QByteArray("{}") << 200 << "Up to date"
                                    << ""
                                    << "";
        QTest::newRow("a verdict of no") << QByteArray(R"({"hasUpdate":"no"})") << 200 << "Up to date"
                                         << ""
                                         << "";
        QTest::newRow("server failure") << QByteArray("{\"error\":\"GitHub down\"}") << 502 << "GitHub down"
                                        << ""
                                        << "";
        // A runner older than the route: its routing text is no answer for the user.
        QTest::newRow("runner without the route")
            << QByteArray("{\"error\":\"No route for POST /api/version/check\"}") << 404
            << QStringLiteral("This runner doesn't support release checks yet. Update it and try again.")
            << ""
            << "";
    }
    // Runs one check per data row. The reply is held first so the busy state can be examined, then
    // released and compared with the expected label, link and notes.
    void releaseCheckShowsTheRunnersAnswer()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        AboutFixture a;
        a.f.runner.route("POST", QStringLiteral("/api/version/check"), Test::FakeResponse::held());
        QVERIFY(a.ready());
        a.button(QStringLiteral("Check Now"))->click();
        QTRY_COMPARE(a.f.runner.heldCount(), 1);
        QCOMPARE(a.f.runner.heldRequest(0).body, QByteArray("{}"));
        // While the request is out, the progress bar shows and the button is off, which keeps a
        // second check from being started by a click.
        QVERIFY(a.pane.findChild<QProgressBar *>()->isVisibleTo(&a.pane));
        QVERIFY(!a.button(QStringLiteral("Check Now"))->isEnabled());
        a.f.runner.release(0, Test::FakeResponse::json(reply, status));
        // The widgets are read only after the model has finished; before that they could still
        // show the state from before the answer.
        QTRY_VERIFY(!a.pane.model().checkingRelease());
        QVERIFY(a.button(QStringLiteral("Check Now"))->isEnabled());

        QLabel *text = a.child(QStringLiteral("releaseText"));
        auto *link = a.child<QPushButton>(QStringLiteral("releaseLink"));
        QLabel *notes = a.child(QStringLiteral("releaseNotes"));
        // Plain text is what keeps a version such as "<b>1.5</b>" from being drawn as bold.
        QCOMPARE(text->textFormat(), Qt::PlainText);
        // A hidden widget counts as empty text, so one comparison covers both what is shown and
        // whether it is shown. The link and the notes below follow the same scheme.
        QTEST(a.shown(text) ? text->text() : QString(), "text");
        if (a.shown(text)) {
            // Both lines of a wrapped text fit in the row.
            QTRY_VERIFY2(text->height() >= qMin(text->heightForWidth(text->width()), text->maximumHeight()),
                qPrintable(QString::number(text->height())));
        }
        QTEST(a.shown(link) ? link->text() : QString(), "link");
        QTEST(a.shown(notes) ? notes->text() : QString(), "notes");
        // The row's name goes into the picture's name, cut to 20 characters: the first row gives
        // "about-hasUpdate yes with a". The start of each row name has to stay different from the
        // others.
        Test::saveShotBothSchemes(
            a.pane, QStringLiteral("about-") + QString::fromLatin1(QTest::currentDataTag()).left(20));

        // The release page opens only through the link, and only for http and https.
        UrlRecorder urls;
        if (a.shown(link)) {
            // The address opened has to be the one the model kept from the reply, and it must be
            // opened once.
            link->click();
            QCOMPARE(urls.opened, QList { *a.pane.model().release()->url });
        }
        // Calls the opener directly, since rows like these never get a link to click. Both
        // refusals return false, and the count below stays at 1 where a link was clicked and 0
        // elsewhere, so nothing was opened on the side.
        QVERIFY(!AboutPane::openReleasePage(QUrl(QStringLiteral("javascript:alert(1)"))));
        QVERIFY(!AboutPane::openReleasePage(QUrl(QStringLiteral("file:///etc/passwd"))));
        QCOMPARE(urls.opened.size(), a.shown(link) ? 1 : 0);
    }

    // A megabyte changelog or error shows its start: the labels hold a bounded text, not the whole.
    void megabyteNotesAndErrorShowTheirStart_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("label");
        QTest::newRow("notes") << u"changelog"_s << u"releaseNotes"_s;
        QTest::newRow("error") << u"error"_s << u"releaseText"_s;
    }
    // Puts 1,048,576 characters into one member and waits for the label it feeds. In the error row
    // "hasUpdate" is also true, so the long text reaches releaseText because an error comes before
    // an update.
    void megabyteNotesAndErrorShowTheirStart()
    {
        QFETCH(QString, member);
        QFETCH(QString, label);
        AboutFixture a;
        const QJsonObject reply { { u"hasUpdate"_s, true }, { u"latest"_s, u"1.5.0"_s },
            { member, QString(1 << 20, u'n') } };
        a.f.runner.route("POST", QStringLiteral("/api/version/check"),
            Test::FakeResponse::json(QJsonDocument(reply).toJson(QJsonDocument::Compact)));
        QVERIFY(a.ready());
        a.button(QStringLiteral("Check Now"))->click();
        QTRY_VERIFY(a.pane.model().release());
        QLabel *shown = a.child(label);
        QVERIFY(shown);
        QTRY_VERIFY(a.shown(shown));
        QVERIFY(shown->text().startsWith(u"nnnn"));
        // The limit is loose on purpose: fewer than 4,000 characters proves the text was cut
        // without fixing the exact length. The check above shows that the beginning was kept.
        QVERIFY2(shown->text().size() < 4000, qPrintable(QString::number(shown->text().size())));
    }

    // The switch is on with nothing stored yet, and one click writes false. The last check also
    // fixes the name of the stored key, since a renamed key would lose the choices users have
    // already saved.
    void errorReportSwitchStartsOnAndStores()
    {
        AboutFixture a;
        QCheckBox *reports = nullptr;
        for (QCheckBox *box : a.pane.findChildren<QCheckBox *>())
            if (box->text() == QStringLiteral("Send error reports"))
                reports = box;
        QVERIFY(reports && reports->isChecked());
        reports->click();
        QCOMPARE(a.f.defaults->get(errorReportsEnabled), false);
        QVERIFY(a.f.defaults->contains(QStringLiteral("errorReportsEnabled")));
    }

    // One click runs the export action exactly once, and the button is visible when the model is
    // no longer exporting. Both are waited for, as the action may run from the event loop.
    void exportDiagnosticsRunsOnceAtATime()
    {
        AboutFixture a;
        auto *button = a.child<QPushButton>(QStringLiteral("exportDiagnostics"));
        button->click();
        QTRY_COMPARE(a.exports, 1);
        QTRY_VERIFY(!a.pane.model().exporting());
        QVERIFY(button->isVisibleTo(&a.pane));
    }

    // With an update feed the pane offers the app's own updater, and the runner's Check Now button
    // isn't there at all.
    void updateFeedShowsTheUpdaterControls()
    {
        AppModel::Dependencies deps;
        // Names under .invalid are reserved never to resolve, so the test can't reach a real
        // server.
        deps.updateFeed = QUrl(QStringLiteral("https://updates.invalid/feed.json"));
        AboutFixture a(std::move(deps));
        AppUpdater &updater = a.f.model->updater();
        QVERIFY(a.button(QStringLiteral("Check for Updates…")));
        QVERIFY(!a.button(QStringLiteral("Check Now")));
        QCheckBox *automatic = nullptr, *download = nullptr;
        for (QCheckBox *box : a.pane.findChildren<QCheckBox *>()) {
            if (box->text() == QStringLiteral("Check for updates automatically"))
                automatic = box;
            if (box->text() == QStringLiteral("Download and install updates automatically"))
                download = box;
        }
        QVERIFY(automatic && download);
        // The setting may start either way, so it is brought to off first. The click after that is
        // then known to turn it on.
        if (automatic->isChecked())
            automatic->click();
        QVERIFY(!updater.automaticallyChecks());
        // Automatic installing makes no sense without automatic checks, so its box follows the
        // other one: disabled while checking is off, enabled again when it is on.
        QVERIFY(!download->isEnabled());
        automatic->click();
        QVERIFY(updater.automaticallyChecks());
        QVERIFY(download->isEnabled());
        // Compared with whether a date exists instead of a fixed answer, so it holds whether or
        // not a check has already run.
        QCOMPARE(a.child(QStringLiteral("lastChecked"))->isVisibleTo(&a.pane),
            updater.lastCheckDate().has_value());
    }

    // Clicks the three links in turn and compares what was opened, in the same order.
    void linksOpenDocumentationSupportAndTheDataFolder()
    {
        AboutFixture a;
        // The recorder must exist before the first click, or the addresses would go to the real
        // desktop.
        UrlRecorder urls;
        a.child<QPushButton>(QStringLiteral("documentation"))->click();
        a.child<QPushButton>(QStringLiteral("contactSupport"))->click();
        auto *folder = a.child<QPushButton>(QStringLiteral("dataFolder"));
        QCOMPARE(folder->text(), RunnerEndpoint::pelorinHome());
        folder->click();
        // The count is checked before the entries are indexed. A failure returns here, so a
        // missing address can't lead to reading past the end of the list.
        QCOMPARE(urls.opened.size(), 3);
        QCOMPARE(urls.opened[0], QUrl(QStringLiteral("https://cloud.invalid/docs")));
        // Only the scheme is compared, which leaves the address and subject free to change.
        QCOMPARE(urls.opened[1].scheme(), QStringLiteral("mailto"));
        // The folder goes out as a file URL, though the button shows the plain path.
        QCOMPARE(urls.opened[2], QUrl::fromLocalFile(RunnerEndpoint::pelorinHome()));
    }
};

PELORIN_TEST(tst_AboutPane)
#include "tst_AboutPane.moc"
