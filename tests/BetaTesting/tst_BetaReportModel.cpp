/*
 * Runs the report page's model against a scripted runner: loading a run with its findings and
 * optional sections, then exporting, sharing, sorting and labelling. The fixture sets up good
 * replies for a load, and tests replace some of them before they call the model, so a changed
 * outcome comes from the replaced reply. Many loading checks flatten the page into one line of
 * text and compare it with the line for a full load, edited where the reply should show. Exported
 * files and copied text end up in lists of the fixture, not on disk or the clipboard.
 */
#include "BetaTesting/BetaReportModel.h"
#include "BetaTestingFixture.h"
#include "JsonFixture.h"
#include "TestRegistry.h"

#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

namespace {

const QString reportBase = u"GET /api/beta-testing/"_s;
// The slash in the id "r/1" is sent as %2F, so the id stays one path segment. Keys here must match
// the path in its encoded form.
const QString reportRunKey = reportBase + u"runs/r%2F1"_s;
const QString reportFindingsKey = reportBase + u"runs/r%2F1/findings"_s;

// Every optional request of run "r/1" of webapp "w", by its key.
const QList<std::pair<QString, QByteArray>> reportSections {
    { reportBase + u"runs/r%2F1/compare"_s,
        R"({"hasPrevious":true,"diff":{"newFindings":[1],"resolvedFindings":[],"recurringFindings":[],"regressions":[]}})" },
    { reportBase + u"analytics/trend/w"_s, R"([{"critical":1},{"critical":2}])" },
    { reportBase + u"analytics/reliability/w"_s, R"({"grade":"B","score":87.6})" },
    { reportBase + u"runs/r%2F1/pages"_s, R"({"pages":[{"url":"a"}]})" },
    { reportBase + u"analytics/coverage/r%2F1"_s, R"([{"pageUrl":"a","score":0.5}])" },
    { reportBase + u"projects/w/page-stability"_s, R"({"scores":[{"url":"a"}]})" },
    { reportBase + u"runs/r%2F1/api-endpoints"_s, R"({"endpoints":[{"method":"POST"}]})" },
    { reportBase + u"runs/r%2F1/api-security-findings"_s, R"({"findings":[{"title":"CORS"}]})" },
};

// Creating the page sends no request, so a test may still swap replies after construction, up to
// its first reload() or refresh().
struct ReportReady : Test::BetaTestingFixture
{
    QList<std::pair<QByteArray, QString>> saved;
    QStringList copied;
    // Stands for the three ends of a save: true is saved, false is cancelled, and an error carries
    // the text to show.
    std::expected<bool, QString> saveAnswer = true;
    // Declared last so that it is destroyed first: its callbacks write to the lists above.
    std::unique_ptr<BetaReportModel> page;

    // The replies below are keyed to "r/1". A test that passes another id has to insert its own.
    explicit ReportReady(const QString &runId = u"r/1"_s)
    {
        actions.insert(reportRunKey,
            FakeResponse::json(
                R"({"run":{"id":"r/1","status":"completed","projectId":"w","findingsCount":3}})"));
        actions.insert(reportFindingsKey,
            FakeResponse::json(
                R"({"findings":[{"id":"a","projectId":"w","severity":"low"},{"id":"b","projectId":"w","severity":"high"}]})"));
        for (const auto &[key, body] : reportSections)
            actions.insert(key, FakeResponse::json(body));
        // The run's webapp comes second in the list, so reading "Shop" proves a lookup by id and
        // not the first entry.
        projects = FakeResponse::json(R"({"projects":[{"id":"x","name":"Other"},{"id":"w","name":"Shop"}]})");
        makeReady();
        BetaReportFiles files;
        files.save = [this](const QByteArray &data, const QString &name) {
            // The first half asks whether there is an answer at all, the second whether it is
            // true. Reading the value without the first check would be undefined for an error.
            if (saveAnswer && *saveAnswer)
                saved.append({ data, name });
            return saveAnswer;
        };
        files.copyText = [this](const QString &text) { copied.append(text); };
        page = std::make_unique<BetaReportModel>(*model, runId, std::nullopt, std::move(files));
    }

    // What the page holds, one word per member.
    QString described() const
    {
        const BetaReportModel &p = *page;
        const auto n = [](qsizetype count) { return QString::number(count); };
        // Single sections print as null or set and lists as their size, so a lost section changes
        // one word. A state that is neither failed nor loaded prints "other" and cannot pass for
        // either.
        QStringList parts {
            p.loadState().isFailed() ? u"failed: "_s + p.loadState().message.text()
                                     : (p.loadState() == LoadState::loaded() ? u"loaded"_s : u"other"_s),
            u"run "_s + (p.run() ? p.run()->projectId.wire() : u"-"_s),
            u"findings "_s + n(p.findings().size()),
            u"diff "_s + (!p.diff() ? u"null"_s : u"set"_s),
            u"trend "_s + n(p.trend().size()),
            u"reliability "_s + (!p.reliability() ? u"null"_s : u"set"_s),
            u"pages "_s + n(p.pages().size()),
            u"coverage "_s + n(p.coverage().size()),
            u"stability "_s + n(p.stability().size()),
            u"endpoints "_s + n(p.endpoints().size()),
            u"api "_s + n(p.apiFindings().size()),
            u"webapp "_s + (p.project() ? p.project()->name.wire() : u"-"_s),
        };
        return parts.join(u", ");
    }

    // The paths carry no query, and sorting makes the result independent of the order in which
    // parallel requests arrive.
    QStringList asked() const
    {
        QStringList keys;
        for (const Test::FakeRequest &request : runner.requests())
            keys.append(QString::fromLatin1(request.method) + u' ' + QString::fromUtf8(request.rawPath));
        keys.sort();
        return keys;
    }
};

// What described() gives when all the fixture's replies are read: two trend points, two findings,
// one entry in each other list. The rows below build their expectations by replacing words in this
// text, so it and described() have to change together; a replacement that finds nothing leaves the
// text as it was.
const QString reportEverything = u"loaded, run w, findings 2, diff set, trend 2, reliability set, pages 1, "
                                 "coverage 1, stability 1, endpoints 1, api 1, webapp Shop"_s;

} // namespace

class tst_BetaReportModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row replaces the reply to one request, or to none when the key is empty, and gives the
    // line that described() should then return.
    void loadingAsAnEventLog_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("reply"); // "unreachable", "404" or a 500's JSON body; else a 200
        QTest::addColumn<QString>("expected");

        QTest::newRow("reportEverything answers") << QString() << QByteArray() << reportEverything;
        // The run or its findings failing: the other shows (the findings name the run's webapp), the
        // sections go out, and the load names what failed.
        const auto partFails = [](const QString &text, const QString &part) {
            // Swaps two pieces of the full line. A lost run with the message T gives "failed: T",
            // a new line with "Couldn't load: Run.", then "run -", while "findings 2" and the
            // sections stay.
            return QString(reportEverything)
                .replace(u"loaded"_s, u"failed: "_s + text + u"\nCouldn't load: "_s + part + u'.')
                .replace(part == u"Run" ? u"run w"_s : u"findings 2"_s,
                    part == u"Run" ? u"run -"_s : u"findings 0"_s);
        };
        QTest::newRow("runner down at the run")
            << reportRunKey << QByteArray("unreachable")
            << partFails(
                   u"The runner isn't responding. It may be restarting; try again in a moment."_s, u"Run"_s);
        QTest::newRow("findings refused") << reportFindingsKey << QByteArray(R"({"error":"Index broken"})")
                                          << partFails(u"Index broken"_s, u"Findings"_s);
        QTest::newRow("run reply without a run")
            << reportRunKey << QByteArray("{}")
            << partFails(u"The runner's reply couldn't be read."_s, u"Run"_s);
        QTest::newRow("run without its id")
            << reportRunKey << QByteArray(R"({"run":{"status":"completed","projectId":"w"}})")
            << partFails(u"The runner's reply couldn't be read."_s, u"Run"_s);
        // Another run, or one of the wrong shape, is never reported as the one asked for.
        QTest::newRow("run of another id")
            << reportRunKey << QByteArray(R"({"run":{"id":"other","status":"completed","projectId":"w"}})")
            << partFails(u"The runner's reply couldn't be read."_s, u"Run"_s);
        QTest::newRow("run id of true")
            << reportRunKey << QByteArray(R"({"run":{"id":true,"status":"completed","projectId":"w"}})")
            << partFails(u"The runner's reply couldn't be read."_s, u"Run"_s);
        // A status of a number is its text: the run asked for reads.
        QTest::newRow("run status of 5")
            << reportRunKey << QByteArray(R"({"run":{"id":"r/1","status":5,"projectId":"w"}})")
            << reportEverything;
        // An array without one usable item counts as no list, not as a list of zero findings. The
        // message is the findings' own, unlike the general one for an unreadable run.
        QTest::newRow("findings of the wrong items")
            << reportFindingsKey << QByteArray(R"({"findings":[1,"two",null]})")
            << partFails(u"The runner didn't return the run's findings."_s, u"Findings"_s);
        // A list the summary counts is never shown as "No findings".
        const QString noList = partFails(u"The runner didn't return the run's findings."_s, u"Findings"_s);
        QTest::newRow("findings not an array")
            << reportFindingsKey << QByteArray(R"({"findings":{"id":"a"}})") << noList;
        QTest::newRow("findings without their key")
            << reportFindingsKey << QByteArray(R"({"items":[]})") << noList;
        QTest::newRow("findings reply not an object") << reportFindingsKey << QByteArray("[]") << noList;
        // A section that fails, or can't be read, says so and is named; the others show.
        const auto sectionFails
            = [](const QString &text, const QString &shown, const QString &none, const QString &name) {
                  // Takes the section's word when filled and when empty, such as "trend 2" and
                  // "trend 0", and its title for the second line of the message.
                  return QString(reportEverything)
                      .replace(u"loaded"_s, u"failed: "_s + text + u"\nCouldn't load: "_s + name + u'.')
                      .replace(shown, none);
              };
        const QString unreadable = u"The runner's reply couldn't be read."_s;
        // The indexes follow the order of reportSections: 0 is the comparison, 1 the trend, 3 the
        // pages, 5 the stability, 6 the endpoints. Reordering that list would point these rows at
        // other requests.
        QTest::newRow("comparison fails")
            << reportSections[0].first << QByteArray(R"({"error":"x"})")
            << sectionFails(u"x"_s, u"diff set"_s, u"diff null"_s, u"Compared with the previous run"_s);
        // A 404 means there is no comparison, so the page still counts as loaded; the 500 in the
        // row above makes the load fail.
        QTest::newRow("comparison not found")
            << reportSections[0].first << QByteArray("404")
            << QString(reportEverything).replace(u"diff set"_s, u"diff null"_s);
        QTest::newRow("trend is an object")
            << reportSections[1].first << QByteArray("{}")
            << sectionFails(unreadable, u"trend 2"_s, u"trend 0"_s, u"Severity trend"_s);
        // A missing list is an error here, not an empty list, since an empty one would claim that
        // no page was visited.
        QTest::newRow("pages without their key")
            << reportSections[3].first << QByteArray(R"({"page":[1]})")
            << sectionFails(unreadable, u"pages 1"_s, u"pages 0"_s, u"Pages visited"_s);
        // A section of the wrong items, or a member of the wrong type, is unreadable: never a 0.
        QTest::newRow("trend of the wrong items")
            << reportSections[1].first << QByteArray(R"([1,"two",null])")
            << sectionFails(unreadable, u"trend 2"_s, u"trend 0"_s, u"Severity trend"_s);
        // Scalars as the runner writes them read: a count as text, a flag as a word.
        QTest::newRow("trend count as text")
            << reportSections[1].first << QByteArray(R"([{"critical":"1"},{"critical":2}])")
            << reportEverything;
        QTest::newRow("endpoint auth as text")
            << reportSections[6].first << QByteArray(R"({"endpoints":[{"authRequired":"yes"}]})")
            << reportEverything;
        // A comparison without its counts is unreadable, never four counts of 0.
        QTest::newRow("comparison without its counts")
            << reportSections[0].first << QByteArray(R"({"hasPrevious":true,"previousRunId":"r0"})")
            << sectionFails(unreadable, u"diff set"_s, u"diff null"_s, u"Compared with the previous run"_s);
        QTest::newRow("comparison's previous run of true")
            << reportSections[0].first << QByteArray(R"({"hasPrevious":true,"previousRunId":true})")
            << sectionFails(unreadable, u"diff set"_s, u"diff null"_s, u"Compared with the previous run"_s);
        QTest::newRow("stability runner down")
            << reportSections[5].first << QByteArray("unreachable")
            << sectionFails(u"The runner isn't responding. It may be restarting; try again in a moment."_s,
                   u"stability 1"_s, u"stability 0"_s, u"Page stability"_s);
        // "projects" is no request key but a mark for the test body, which sets the fixture's
        // project reply instead. A webapp missing from the list is not a failure: the load stays
        // loaded and only the name is lost.
        QTest::newRow("no webapp of the run")
            << u"projects"_s << QByteArray(R"({"projects":[{"id":"x"}]})")
            << QString(reportEverything).replace(u"webapp Shop"_s, u"webapp -"_s);
    }
    void loadingAsAnEventLog()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, reply);
        ReportReady f;
        // The two marker words are tested first. A body that starts with exactly {"error" goes out
        // as a 500, and anything else as a 200, however odd its content, so rows for unreadable
        // replies need no status of their own.
        const FakeResponse answer = reply == "unreachable" ? FakeResponse::closeWithoutAnswer()
            : reply == "404"                  ? FakeResponse::json(R"({"error":"Not Found"})", 404)
            : reply.startsWith(R"({"error")") ? FakeResponse::json(reply, 500)
                                              : FakeResponse::json(reply);
        if (key == u"projects")
            f.projects = answer;
        else if (!key.isEmpty())
            f.actions.insert(key, answer);
        QCoro::waitFor(f.page->reload());
        QFETCH(QString, expected);
        QCOMPARE(f.described(), expected);
    }

    void optionalRequestsGoOutOnlyAfterBothRequiredAndWithTheirQueries()
    {
        ReportReady f;
        // Keeps one of the two required replies back. Even if the run has been answered by then,
        // no section may have been asked for.
        f.held.insert(reportFindingsKey);
        f.page->refresh();
        QTRY_COMPARE(f.runner.heldCount(), 1);
        QCOMPARE(f.asked(), (QStringList { reportRunKey, reportFindingsKey }));
        // This finding names no webapp, so the "w" in the trend, reliability and stability paths
        // has to come from the run.
        f.runner.release(0, FakeResponse::json(R"({"findings":[{"id":"a"}]})"));
        QTRY_VERIFY(!f.page->trend().isEmpty());
        // The project list belongs to the second wave too: it was absent from the requests
        // compared above.
        QStringList expected { reportFindingsKey, reportRunKey, u"GET /api/beta-testing/projects"_s };
        for (const auto &[k, body] : reportSections)
            expected.append(k);
        expected.sort();
        QCOMPARE(f.asked(), expected);
        const QList<Test::FakeRequest> requests = f.runner.requests();
        for (const Test::FakeRequest &request : requests) {
            // The slash in "/findings" matters: the path of the API security findings ends in
            // "-findings" and must not be held to this limit.
            if (request.rawPath.endsWith("/findings") && request.rawPath.contains("runs/"))
                QCOMPARE(request.queryValue(u"limit"_s), u"1000"_s);
            if (request.rawPath.contains("/trend/"))
                QCOMPARE(request.queryValue(u"runs"_s), u"10"_s);
        }
    }

    void bothFailingSendNoSections()
    {
        ReportReady f;
        f.actions.insert(reportRunKey, FakeResponse::json(R"({"error":"Gone"})", 500));
        f.actions.insert(reportFindingsKey, FakeResponse::json(R"({"error":"Gone"})", 500));
        QCoro::waitFor(f.page->reload());
        // Both requests fail with the same text, which shows once and without a "Couldn't load"
        // line, as there is no part of the report left to tell apart.
        QCOMPARE(f.page->loadState(), LoadState::failed(Outside(u"Gone"_s).shown()));
        QCOMPARE(f.asked(), (QStringList { reportRunKey, reportFindingsKey }));
        QVERIFY(!f.page->run());
    }

    void unauthorizedFindingsSignOut()
    {
        ReportReady f;
        f.actions.insert(reportFindingsKey, FakeResponse::json("{}", 401));
        QCoro::waitFor(f.page->reload());
        // The run's reply may come before the session ends, or be dropped as it ends.
        QVERIFY(f.page->loadState().isFailed());
        // Only the start is compared, because what follows depends on whether the run's reply was
        // still applied.
        QVERIFY2(f.page->loadState().message.text().startsWith(
                     u"Your runner session has expired. Sign in again."_s),
            qPrintable(f.page->loadState().message));
        QTRY_VERIFY(f.auth().state().kind == RunnerAuth::State::Kind::NeedsLogin);
    }

    void optionalFailuresReachNeitherTheAccountNorTheErrors()
    {
        ReportReady f;
        // The same 401 that ends the session on a required request has no such effect on a
        // section: reliability stays empty, the load counts as loaded and the account stays signed
        // in.
        f.actions.insert(reportSections[2].first, FakeResponse::json("{}", 401));
        QCoro::waitFor(f.page->reload());
        QCOMPARE(f.page->loadState(), LoadState::loaded());
        QVERIFY(!f.page->reliability());
        QVERIFY(f.auth().state().kind == RunnerAuth::State::Kind::SignedIn);
    }

    void aLaterFailureKeepsTheReportAndAReloadReplacesSections()
    {
        ReportReady f;
        QCoro::waitFor(f.page->reload());
        // The first load filled the page. The second one fails for the pages only and brings a new
        // count of 9 in the run, so old and new figures can be told apart.
        f.actions.insert(reportSections[3].first, FakeResponse::json(R"({"error":"x"})", 500));
        f.actions.insert(reportRunKey,
            FakeResponse::json(
                R"({"run":{"id":"r/1","status":"completed","projectId":"w","findingsCount":9}})"));
        QCoro::waitFor(f.page->reload());
        QCOMPARE(f.page->run()->findingsCount, 9);
        QCOMPARE(f.page->pages().size(), 1); // the failed section keeps what it showed, and says so
        // A section that has earlier figures is listed as "Not refreshed" and not as "Couldn't
        // load", so the reader knows that the figures shown are old.
        QCOMPARE(f.page->loadState(),
            LoadState::failed(OutsideText::lines({ Outside(u"x"_s).shown(),
                ShownText::ours(
                    u"Not refreshed: Pages visited. These show figures from an earlier load."_s) })));
        // Unread means there is nothing to show from any load; the pages were read by the first.
        QVERIFY(!f.page->sectionUnread(BetaReportModel::Section::Pages));

        // Kept as the base for the last comparison. It already holds the failure "x" and the "Not
        // refreshed" line of the pages.
        const QString shown = f.described();
        f.actions.insert(reportRunKey, FakeResponse::closeWithoutAnswer());
        QCoro::waitFor(f.page->reload());
        QVERIFY(f.page->loadState().isFailed());
        // The 9 from the load before survives a run request that got no answer, and so do the two
        // findings.
        QCOMPARE(f.page->run()->findingsCount, 9);
        QCOMPARE(f.page->findings().size(), 2);
        QCOMPARE(f.page->subtitle(), u"Shop"_s);

        f.actions.insert(reportRunKey,
            FakeResponse::json(
                R"({"run":{"id":"r/1","status":"completed","projectId":"w","findingsCount":0}})"));
        f.actions.insert(reportFindingsKey, FakeResponse::json(R"({"findings":null})"));
        QCoro::waitFor(f.page->reload());
        // The findings' message and its "Couldn't load: Findings." go in front of the "x" that the
        // pages still cause. The rest of the line is unchanged, including "findings 2".
        QCOMPARE(f.described(), // the findings stay as shown, the run read is applied
            QString(shown).replace(u"failed: x\n"_s,
                u"failed: The runner didn't return the run's findings.\nCouldn't load: Findings.\nx\n"_s));
        // The count is not part of described(), so it needs its own check: 0 shows that the new
        // run was applied although its findings failed.
        QCOMPARE(f.page->run()->findingsCount, 0);
    }

    void theNewestLoadWins()
    {
        ReportReady f;
        f.held.insert(reportBase + u"runs/r%2F1/compare"_s);
        f.page->refresh(); // stops in its optional requests
        QTRY_COMPARE(f.runner.heldCount(), 1);
        // Clearing the list affects later requests only. The first load's comparison stays held,
        // while the second load gets its replies at once.
        f.held.clear();
        f.actions.insert(reportFindingsKey, FakeResponse::json(R"({"findings":[{"id":"z"}]})"));
        f.actions.insert(reportSections[0].first, FakeResponse::json(R"({"hasPrevious":false})"));
        QCoro::waitFor(f.page->reload());
        // The late reply says true where the newer load read false, so applying it would show in
        // the check below.
        f.runner.release(0, FakeResponse::json(R"({"hasPrevious":true})"));
        QTest::qWait(50); // the superseded reply changes nothing meanwhile
        // Checked before the dereference that follows, since a page without a comparison has no
        // value here.
        QVERIFY(f.page->diff());
        QCOMPARE(f.page->diff()->hasPrevious, false);
        QCOMPARE(f.page->findings().size(), 1);
    }

    void exports_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("reply"); // empty: 404 with an error body
        QTest::addColumn<QByteArray>("saved"); // what reaches the file
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("error");
        const int md = int(BetaReportModel::Export::Markdown);
        const int trace = int(BetaReportModel::Export::Trace);
        const QByteArray formula("=HYPERLINK(\"https://x\")");
        QTest::newRow("markdown saved as sent")
            << md << u"export/markdown"_s << QByteArray("# Report\n") + formula
            << QByteArray("# Report\n") + formula << u"Saved \u2068beta-test-report-12345678.md\u2069"_s
            << QString();
        // A cell that starts like a formula gets an apostrophe in front, and in a quoted cell it
        // goes inside the quotes. The plain number -2 stays as it is, although it starts with a
        // sign.
        QTest::newRow("csv saved with its formula cells neutralised")
            << int(BetaReportModel::Export::CSV) << u"export/csv"_s
            << QByteArray("title,severity\n") + formula + ",high\n\"@SUM(1)\",-2\n"
            << QByteArray("title,severity\n'") + formula + ",high\n\"'@SUM(1)\",-2\n"
            << u"Saved \u2068beta-test-findings-12345678.csv\u2069"_s << QString();
        // The data starts with "=" on purpose: only the CSV export may be altered, and a changed
        // byte would spoil a zip.
        QTest::newRow("trace saved as sent") << trace << u"trace"_s << QByteArray("=PK") << QByteArray("=PK")
                                             << u"Saved \u2068trace-12345678.zip\u2069"_s << QString();
        // For the trace a 404 gets the page's own sentence, as it means that nothing was recorded.
        // The markdown row below shows the runner's text for the same status.
        QTest::newRow("no trace recorded") << trace << u"trace"_s << QByteArray() << QByteArray() << QString()
                                           << u"No Playwright trace was recorded for this run."_s;
        QTest::newRow("markdown 404 is the runner's message")
            << md << u"export/markdown"_s << QByteArray() << QByteArray() << QString() << u"Not here"_s;
    }
    void exports()
    {
        QFETCH(int, kind);
        QFETCH(QString, path);
        QFETCH(QByteArray, reply);
        // Nothing is loaded first: an export needs only the run's id.
        ReportReady f(u"12345678-aaaa-bbbb"_s);
        f.actions.insert(u"GET /api/beta-testing/runs/12345678-aaaa-bbbb/"_s + path,
            reply.isEmpty() ? FakeResponse::json(R"({"error":"Not here"})", 404) : FakeResponse::text(reply));
        QCoro::waitFor(f.page->exportFile(BetaReportModel::Export(kind)));
        QFETCH(QString, toast);
        QFETCH(QString, error);
        // No toast and no error are both compared as empty text, so each row also proves that the
        // other one stayed away.
        QCOMPARE(f.page->toast().text().value_or(ShownText()).text(), toast);
        QCOMPARE(f.page->error().value_or(ShownText()), error);
        QCOMPARE(f.saved.size(), reply.isEmpty() ? 0 : 1);
        // QTEST compares with the "saved" column of the current row. The condition keeps first()
        // from being called on an empty list.
        if (!reply.isEmpty())
            QTEST(f.saved.first().first, "saved");
    }

    void exportOutcomesOfTheSaveAndTheRunner()
    {
        ReportReady f(u"ab/../c"_s);
        // Slashes in the id become dashes, so it adds no folders to the file name. The id has only
        // seven characters and is used whole.
        QCOMPARE(f.page->exportFileName(BetaReportModel::Export::CSV), u"beta-test-findings-ab-..-c.csv"_s);
        f.actions.insert(u"GET /api/beta-testing/runs/ab%2F..%2Fc/export/csv"_s, FakeResponse::text("x"));
        f.saveAnswer = false; // cancelled: nothing at all
        QCoro::waitFor(f.page->exportFile(BetaReportModel::Export::CSV));
        QVERIFY(!f.page->toast().text() && !f.page->error());
        // The text given by the save callback is shown as it is.
        f.saveAnswer = std::unexpected(u"Permission denied"_s);
        QCoro::waitFor(f.page->exportFile(BetaReportModel::Export::CSV));
        QCOMPARE(f.page->error(), u"Permission denied"_s);

        f.actions.insert(
            u"GET /api/beta-testing/runs/ab%2F..%2Fc/export/csv"_s, FakeResponse::closeWithoutAnswer());
        QCoro::waitFor(f.page->exportFile(BetaReportModel::Export::CSV));
        // The newer failure takes the place of "Permission denied".
        QCOMPARE(
            f.page->error(), u"The runner isn't responding. It may be restarting; try again in a moment."_s);
        // A success leaves the banner.
        f.actions.insert(u"GET /api/beta-testing/runs/ab%2F..%2Fc/export/csv"_s, FakeResponse::text("x"));
        f.saveAnswer = true;
        QCoro::waitFor(f.page->exportFile(BetaReportModel::Export::CSV));
        QCOMPARE(f.page->toast().text(), u"Saved \u2068beta-test-findings-ab-..-c.csv\u2069"_s);
        // The message from the failed export is still there after the good one; it goes only when
        // clearError() is called.
        QVERIFY(f.page->error().has_value());
        f.page->clearError();
        QVERIFY(!f.page->error());
    }

    // The link is preferred and the token is the fallback. An empty "copied" column means that
    // nothing may reach the clipboard.
    void shareLink_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("copied");
        QTest::addColumn<QString>("error");
        QTest::newRow("share url") << QByteArray(R"({"shareUrl":"https:\/\/r\/s\/1","token":"t"})")
                                   << u"https://r/s/1"_s << QString();
        QTest::newRow("token only") << QByteArray(R"({"token":"t"})") << u"t"_s << QString();
        // An object cannot be read as text, so the token is used, and its number 7 is copied as
        // "7".
        QTest::newRow("url of no text form")
            << QByteArray(R"({"shareUrl":{},"token":7})") << u"7"_s << QString();
        QTest::newRow("neither") << QByteArray(R"({"ok":true})") << QString()
                                 << u"The runner sent no share link."_s;
        QTest::newRow("not an object")
            << QByteArray("[]") << QString() << u"The runner sent no share link."_s;
        // An empty link counts as none, and there is no token to fall back on.
        QTest::newRow("empty link") << QByteArray(R"({"shareUrl":""})") << QString()
                                    << u"The runner sent no share link."_s;
    }
    void shareLink()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, copied);
        ReportReady f;
        f.actions.insert(u"POST /api/beta-testing/runs/r%2F1/share"_s, FakeResponse::json(reply));
        QCoro::waitFor(f.page->share());
        // The link is asked for with a life of 168 hours, which is 7 days.
        QCOMPARE(f.runner.lastRequest().body, QByteArray(R"({"expiresInHours":168})"));
        QCOMPARE(f.copied, copied.isEmpty() ? QStringList() : QStringList { copied });
        // The toast has to appear exactly when something was copied, so a reply without a link
        // cannot look like a success.
        QCOMPARE(f.page->toast().text().has_value(), !copied.isEmpty());
        QFETCH(QString, error);
        QCOMPARE(f.page->error().value_or(ShownText()), error);
    }

    void shareRefusedSignsOut()
    {
        ReportReady f;
        // Sharing is the user's own request, so a 401 here ends the session, unlike one on an
        // optional section.
        f.actions.insert(u"POST /api/beta-testing/runs/r%2F1/share"_s, FakeResponse::json("{}", 401));
        QCoro::waitFor(f.page->share());
        QCOMPARE(f.page->error(), u"Your runner session has expired. Sign in again."_s);
        QVERIFY(f.copied.isEmpty());
        QTRY_VERIFY(f.auth().state().kind == RunnerAuth::State::Kind::NeedsLogin);
    }

    void shownFindingsFilterThenSortStably()
    {
        ReportReady f;
        // The replies are mixed so that each key gives a different order: two findings share the
        // severity "low", two share the title "a", one severity is unknown, and only two findings
        // have votes.
        f.actions.insert(reportFindingsKey, FakeResponse::json(R"({"findings":[
          {"id":"1","severity":"low","title":"b","upvotes":2},
          {"id":"2","severity":"weird","title":"a"},
          {"id":"3","severity":"critical","title":"c","confirmed":-1},
          {"id":"4","severity":"low","title":"a","upvotes":5,"workflowStatus":"fixed"},
          {"id":"5","severity":"info","title":"d"}]})"));
        QCoro::waitFor(f.page->reload());
        const auto shown = [&f] {
            QStringList ids;
            for (const BetaFinding &finding : f.page->shownFindings())
                ids.append(finding.id.key());
            return ids.join(u' ');
        };
        // The two "low" findings keep their order, "info" follows, and the unknown severity comes
        // last.
        QCOMPARE(shown(), u"1 4 5 2"_s); // severity, then reply order; the false positive hidden
        f.page->setShowFalsePositives(true);
        QCOMPARE(shown(), u"3 1 4 5 2"_s);
        f.page->sortFindingsBy(BetaReportModel::FindingKey::Votes, Qt::DescendingOrder);
        // Finding 4 has 5 votes and finding 1 has 2. The other three have none and keep the
        // severity order of before: critical, info, unknown.
        QCOMPARE(shown(), u"4 1 3 5 2"_s); // ties by severity next
        f.page->sortFindingsBy(BetaReportModel::FindingKey::Title, Qt::AscendingOrder);
        QCOMPARE(shown(), u"4 2 1 3 5"_s);
        f.page->sortFindingsBy(BetaReportModel::FindingKey::Status, Qt::DescendingOrder);
        // Ties keep the order of the sort before. By severity the open ones would read 3 1 5 2;
        // here they read 2 1 3 5, which is their order by title.
        QCOMPARE(shown(), u"2 1 3 5 4"_s); // every open one before "fixed", then by title

        // Marking the selection a false positive hides its row but keeps it selected.
        f.page->setShowFalsePositives(false);
        f.page->setSelectedFinding(u"4"_s);
        // The update is found by id and answers true. An id that is not in the list gives false,
        // as checked below for "gone".
        QVERIFY(f.page->updateFinding(u"4"_s, [](BetaFinding &x) { x.confirmed = -1; }));
        QVERIFY(!shown().contains(u'4'));
        // The record is looked up among all findings, not among the rows shown; otherwise hiding
        // the row would lose the selection.
        QCOMPARE(f.page->selectedFindingRecord()->id.key(), u"4"_s);
        QVERIFY(!f.page->updateFinding(u"gone"_s, [](BetaFinding &) {}));
        // A reload without it: the id stays, the record is gone.
        f.actions.insert(reportFindingsKey, FakeResponse::json(R"({"findings":[{"id":"1"}]})"));
        QCoro::waitFor(f.page->reload());
        // The id is kept although its finding is gone, so callers have to check the record and not
        // only the id.
        QCOMPARE(f.page->selectedFinding(), u"4"_s);
        QVERIFY(!f.page->selectedFindingRecord());
    }

    void aCutListSaysSo()
    {
        ReportReady f;
        QByteArray list;
        // Builds exactly as many findings as one request may return, f0, f1 and so on, with a
        // comma before all but the first.
        for (int i = 0; i < BetaReportModel::findingsLimit; ++i)
            list += (i ? ",{\"id\":\"f" : "{\"id\":\"f") + QByteArray::number(i) + "\"}";
        f.actions.insert(reportFindingsKey, FakeResponse::json("{\"findings\":[" + list + "]}"));
        f.actions.insert(reportRunKey,
            FakeResponse::json(R"({"run":{"id":"r/1","status":"completed","findingsCount":3000}})"));
        QCoro::waitFor(f.page->reload());
        // The list is full and the run counts 3000, so the page must say that it shows only a
        // part.
        QCOMPARE(f.page->cutText(),
            BetaTesting::findingsCutText(1000, 1000, 3000) + u". The list covers these only."_s);
        f.actions.insert(reportRunKey,
            FakeResponse::json(R"({"run":{"id":"r/1","status":"completed","findingsCount":1000}})"));
        // The same full list with a count of 1000 is complete. Reaching the limit alone must not
        // bring up the note.
        QCoro::waitFor(f.page->reload());
        QCOMPARE(f.page->cutText(), QString());
    }

    void tabsAndSubtitle()
    {
        QStringList labels;
        for (BetaReportModel::ReportTab tab : BetaReportModel::tabs())
            labels.append(BetaReportModel::tabLabel(tab));
        // Pins both the labels and their order, since tabs() decides the order.
        QCOMPARE(
            labels, (QStringList { u"Summary"_s, u"Findings"_s, u"Pages"_s, u"API"_s, u"AI Insights"_s }));
        QCOMPARE(BetaReportModel::tabFromLabel(u"API"_s), BetaReportModel::ReportTab::Api);
        // The lookup is exact, so a label in another case gives no tab.
        QVERIFY(!BetaReportModel::tabFromLabel(u"api"_s));

        ReportReady f;
        // Before a load only the run's id is known; the webapp's name replaces it once the load
        // has found it.
        QCOMPARE(f.page->subtitle(), u"r/1"_s);
        QCoro::waitFor(f.page->reload());
        QCOMPARE(f.page->subtitle(), u"Shop"_s);
        // A title given at construction wins, even with nothing loaded.
        BetaReportModel titled(*f.model, u"r/1"_s, Outside(u"Nightly"_s));
        QCOMPARE(titled.subtitle(), u"Nightly"_s);
    }
};

PELORIN_TEST(tst_BetaReportModel)
#include "tst_BetaReportModel.moc"
