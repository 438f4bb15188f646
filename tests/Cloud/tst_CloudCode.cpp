// The code activity page against the fake cloud: its tiles, filter, status texts and footnote, the
// reload identity, and the connect prompt.
#include "AppFixture.h"
#include "Cloud/CloudAnalyticsKit.h"
#include "Cloud/CodeText.h"
#include "Cloud/CodeView.h"
#include "CloudInsightsFixture.h"
#include "PostedEvents.h"
#include "TestRegistry.h"
#include "Widgets/Theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

using namespace Pelorin;
using namespace Pelorin::Test;
using namespace Qt::StringLiterals;

namespace {

// The name serves as both id and full name, so a test can look a row up by readable text. Without
// an app the repo keeps no app name at all, rather than an empty one. Commit counts and sync flags
// stay at their defaults for the caller to set.
CodeRepo codeRepo(const QString &name, std::optional<QString> app = std::nullopt)
{
    CodeRepo repo;
    repo.id = Outside(name);
    repo.fullName = Outside(name);
    if (app)
        repo.appName = Outside(*app);
    repo.htmlUrl = QUrl(u"https://github.com/"_s + name);
    return repo;
}

} // namespace

class tst_CloudCode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected texts write decimals and separators the American way, so the default locale is
    // pinned before the first slot runs, whatever the machine's own is.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // The tile column is an index into the list CodeText::kpis returns: 0 for commits, 2 for
    // removed lines, 5 for the days with commits.
    void tiles_data()
    {
        QTest::addColumn<int>("tile");
        QTest::addColumn<double>("current");
        QTest::addColumn<double>("previous");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<int>("color");
        // With a previous value of 0 there is no base for a percentage, so the tile tells the
        // bots' share instead.
        QTest::newRow("bots without history")
            << 0 << 10.0 << 0.0 << u"3 by bots"_s << int(NamedColor::Secondary);
        // 100.4 against 100 is a rise of 0.4%, small enough to read as no change and to keep the
        // neutral colour.
        QTest::newRow("flat") << 0 << 100.4 << 100.0 << u"— no change vs previous"_s
                              << int(NamedColor::Secondary);
        QTest::newRow("rise") << 0 << 110.0 << 100.0 << u"▲ 10.0% vs previous"_s << int(NamedColor::Green);
        // Removed lines turn the colours round: 120 against 100 is red though it rises, and 80
        // against 100 is green though it falls.
        QTest::newRow("removed rise is bad")
            << 2 << 120.0 << 100.0 << u"▲ 20.0% vs previous"_s << int(NamedColor::Red);
        QTest::newRow("removed fall is good")
            << 2 << 80.0 << 100.0 << u"▼ 20.0% vs previous"_s << int(NamedColor::Green);
        QTest::newRow("days with commits")
            << 5 << 4.0 << 0.0 << u"12 of 30 days with commits"_s << int(NamedColor::Secondary);
    }
    void tiles()
    {
        QFETCH(int, tile);
        QFETCH(double, current);
        QFETCH(double, previous);
        QFETCH(QString, detail);
        QFETCH(int, color);
        CodeStats stats = FakeCloud::sampleCodeStats();
        stats.range = InsightRange::Month;
        CodeTotals &t = stats.totals;
        t.botCommits = 3;
        // The fraction shows that days are cut, not rounded: 12.7 reads as 12 in the last row,
        // where rounding would give 13. The 30 beside it comes from the Month range.
        t.activeDays = 12.7;
        // One value goes into three totals, so the same body serves whichever tile the row names.
        t.commits = t.deletions = t.contributors = current;
        t.prevCommits = t.prevDeletions = t.prevContributors = previous;
        const auto line = CodeText::kpis(stats).at(tile).detail;
        QCOMPARE(line.text, detail);
        QCOMPARE(int(line.color), color);
    }

    void netLinesAndTexts()
    {
        CodeStats stats = FakeCloud::sampleCodeStats();
        stats.totals.additions = 1000;
        stats.totals.deletions = 1500;
        // 1000 added less 1500 removed is −500, written with the true minus sign U+2212 and not a
        // hyphen.
        QCOMPARE(CodeText::kpis(stats).at(3).value, u"\u2212500"_s);
        QCOMPARE(CodeText::subtitle(InsightRange::Year),
            u"Default branch of each repo · past year vs the 365 before"_s);
        // Taking the section from 1 keeps what follows the label, so the words before it are not
        // tested here. The account names sit between the isolates U+2068 and U+2069, which keep a
        // right-to-left name from reordering the sentence; "(suspended)" stays outside them.
        QCOMPARE(CodeText::footnote({ { Outside(u"1"_s), Outside(u"acme"_s), Outside(u"User"_s), false },
                                        { Outside(u"2"_s), Outside(u"octo"_s), Outside(u"Org"_s), true } })
                     .text()
                     .section(u"Connected: "_s, 1),
            u"\u2068acme\u2069, \u2068octo\u2069 (suspended)."_s);
        QVERIFY(CodeText::footnote({}).text().endsWith(u"Connected: ."_s));
        CodeRepo repo = codeRepo(u"a/b"_s);
        // The error and the backfill are set together to show which wins. The error does; clearing
        // one after the other then uncovers the history text and at last the text for a repo
        // without commits.
        repo.backfilling = true;
        repo.syncError = Outside(u"gone"_s);
        QCOMPARE(CodeText::status(repo), u"Sync failed"_s);
        repo.syncError.reset();
        QCOMPARE(CodeText::status(repo), u"Reading history…"_s);
        repo.backfilling = false;
        QCOMPARE(CodeText::status(repo), u"No commits"_s);
        // A repo's address comes with the cloud's reply, so the scheme decides whether it may be
        // opened: script and file addresses are refused.
        QVERIFY(!CodeText::opensRepo(QUrl(u"javascript:alert(1)"_s)));
        QVERIFY(!CodeText::opensRepo(QUrl(u"file:///etc/passwd"_s)));
        QVERIFY(CodeText::opensRepo(QUrl(u"https://github.com/a/b"_s)));
    }

    void filterMatchesNameOrApp()
    {
        // Two of these match "web": acme/webapp by its name, and acme/api by its app, "Web Shop",
        // which differs in case.
        QList<CodeRepo> repos { codeRepo(u"acme/webapp"_s), codeRepo(u"acme/api"_s, u"Web Shop"_s),
            codeRepo(u"x/1"_s), codeRepo(u"x/2"_s), codeRepo(u"x/3"_s) };
        QCOMPARE(CodeText::matching(repos, u"web"_s).size(), 5); // five: the filter is ignored
        // The sixth repo brings the filter into force. The same word that left five repos alone
        // now picks two, with the blanks around it dropped.
        repos.append(codeRepo(u"x/4"_s));
        QCOMPARE(CodeText::matching(repos, u" \tweb  "_s).size(), 2);
        QCOMPARE(CodeText::matching(repos, u"xyz"_s).size(), 0);
        QCOMPARE(CodeText::noMatchText(u" xyz\t"_s), u"No repos match “\u2068xyz\u2069”."_s);
    }

    void identityTryAgainAndConnectPrompt()
    {
        CloudInsightsFixture f;
        // The failure is set before the view exists, so the first load already meets it and the
        // page shows its unavailable panel.
        f.cloud.answer("GET", u"/api/v1/code"_s, FakeCloud::errorReply(500, u"Broken"_s));
        CodeView view(f.app());
        view.resize(1200, 900);
        QCOMPARE(view.model().reload().identity(), u"30d-0-0"_s);
        view.show();
        QTRY_VERIFY(view.unavailable()->isVisible());
        CodeStats stats = FakeCloud::sampleCodeStats();
        stats.connected = false;
        // The new answer has to be in place before the click, because the click starts the next
        // load.
        f.cloud.answer("GET", u"/api/v1/code"_s, FakeCloud::reply(stats.encode()));
        view.unavailable()->actionButton()->click();
        // Read straight after the click, without waiting: trying again moves the last counter of
        // the identity from 0 to 1, and that change is what asks for the reload.
        QCOMPARE(view.model().reload().identity(), u"30d-0-1"_s);
        QTRY_VERIFY(view.connectPrompt()->isVisible());
        view.connectPrompt()->actionButton()->click();
        QCOMPARE(f.opened.size(), 1);
        QVERIFY(f.opened.first().path().endsWith(u"/code"_s));
    }

    void reposTableSortsAndOpensOnlyWebAddresses()
    {
        CloudInsightsFixture f;
        CodeStats stats = FakeCloud::sampleCodeStats();
        stats.connected = true;
        stats.repos = { codeRepo(u"a/low"_s), codeRepo(u"a/high"_s), codeRepo(u"a/bad"_s) };
        // The reply lists 1, 9 and 5 commits in that order, so finding a/high first proves that
        // the table sorts by itself, most commits first.
        stats.repos[0].commits = 1;
        stats.repos[1].commits = 9;
        stats.repos[2].commits = 5;
        stats.repos[2].htmlUrl = QUrl(u"ftp://example.com/x"_s);
        f.cloud.answer("GET", u"/api/v1/code"_s, FakeCloud::reply(stats.encode()));
        CodeView view(f.app());
        view.resize(1200, 900);
        view.show();
        QTRY_VERIFY(view.reposTable());
        QCOMPARE(view.model().repos().shown().first().id, u"a/high"_s);
        // Three rows of 30 px and 34 px beside them make 124 px. Three repos are also too few for
        // the filter to act, so its field is absent.
        QCOMPARE(view.reposTable()->height(), 30 * 3 + 34);
        QVERIFY(!view.filterField());
        saveShot(view, u"code"_s);
        if (qEnvironmentVariableIsSet("PELORIN_SHOTS")) {
            Theme::apply(true);
            // The theme change posts events; they are handled first so that the picture shows the
            // dark page. The light theme is put back afterwards for whatever runs next.
            Test::handlePosted();
            saveShot(view, u"code-dark"_s);
            Theme::apply(false);
        }
        // The menu has no parent, so the test owns it. Rows are named by repo id, not by position,
        // and the sort cannot shift the choice.
        std::unique_ptr<QMenu> menu(view.reposMenu({ u"a/high"_s }, nullptr));
        QCOMPARE(menu->actions().size(), 1);
        menu->actions().first()->trigger();
        QCOMPARE(f.opened, (QList<QUrl> { QUrl(u"https://github.com/a/high"_s) }));
        // An ftp address parses as a valid URL but is not a web page, so its repo gets a menu with
        // no entries, just as an empty selection does.
        std::unique_ptr<QMenu> unsafe(view.reposMenu({ u"a/bad"_s }, nullptr));
        QVERIFY(unsafe->isEmpty());
        std::unique_ptr<QMenu> none(view.reposMenu({}, nullptr));
        QVERIFY(none->isEmpty());
    }
};

PELORIN_TEST(tst_CloudCode)

#include "tst_CloudCode.moc"
