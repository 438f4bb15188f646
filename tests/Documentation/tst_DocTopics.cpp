/*
 * Checks the documentation topics as plain data, without opening a window: the catalogue, the
 * headings each topic's markdown parses to, and the shape of its tables and code examples. Topics
 * come from DocTopics as markdown and go through DocArticle::parse, and the tests inspect the
 * resulting blocks, so a parser change can fail here just as an edit to the text can. The tests
 * share no state and do not depend on each other's order.
 */
#include "Documentation/DocTopic.h"
#include "PelorinKit/DocArticle.h"
#include "TestRegistry.h"

#include <QSet>
#include <QTest>

using namespace Pelorin;
using Kind = DocBlock::Kind;

namespace {

// An unknown id gives an empty list instead of a null dereference, so callers see a missing topic
// as a failed emptiness or count check.
QList<DocBlock> blocksOf(const QString &id)
{
    const DocTopic *topic = DocTopics::find(id);
    return topic ? DocArticle::parse(topic->markdown) : QList<DocBlock> {};
}

qsizetype count(const QList<DocBlock> &blocks, Kind kind)
{
    return std::count_if(blocks.begin(), blocks.end(), [kind](const DocBlock &b) { return b.kind == kind; });
}

} // namespace

// Qt Test runs the private slots as tests and takes a slot ending in _data as the table of rows
// for the slot of the same name without that suffix.
class tst_DocTopics : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void catalogue()
    {
        const auto &topics = DocTopics::all();
        // A failed QCOMPARE leaves the slot, so front() is not reached with an empty list.
        QCOMPARE(topics.size(), 12);
        QCOMPARE(topics.front().id, QStringLiteral("overview"));
        QSet<QString> ids;
        // Any percent sign counts as a placeholder that was not replaced, so a topic cannot
        // contain a literal one, such as "50%", without failing here.
        for (const DocTopic &topic : topics) {
            ids.insert(topic.id);
            QVERIFY2(!topic.markdown.isEmpty(), qPrintable(topic.id));
            // The addresses are filled in from the build.
            QVERIFY2(!topic.markdown.contains(u'%'), qPrintable(topic.id));
        }
        // The set drops duplicates: twelve topics with one repeated id would pass the size check
        // above but leave 11 ids here.
        QCOMPARE(ids.size(), 12);
        // An unknown id must give null, which blocksOf relies on.
        QVERIFY(!DocTopics::find(QStringLiteral("nothing")));
    }

    // Each topic's headings, level and text, as the outline gives them: a rewrite cannot drop or
    // rename a section.
    void headingsFollowTheOutline_data()
    {
        // The column names must match the QFETCH names in the test, and each row gives its values
        // in this order.
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("headings");
        // The second-level headings expected between "# Local runner tools" and "# Pelorin Cloud
        // tools", in document order.
        const QStringList mcpLocal { "Screenshot & screen", "Mouse", "Keyboard, clipboard & macros",
            "App management & session", "Finding & analyzing UI", "Validation & comparison",
            "App state snapshots", "Network, processes & files", "Terminal", "App logs & crashes",
            "Xcode & iOS Simulator", "Browser DevTools", "Agent notes", "Agent logs", "Agent rules",
            "Action confirmation", "Commands library", "Autonomous flywheel", "Recordings",
            "Test sessions & assertions", "App Testing", "Beta Testing", "Load Testing",
            "Workflows & projects", "Platform", "Optikon model management" };
        // A leading "# " stands for a first-level heading and no prefix for a second-level one.
        // This topic has six of the first kind, the number rulesAndReferenceDetails counts again.
        QStringList mcp { "# MCP Server", QStringLiteral("Settings \u203A MCP Server"), "Setup",
            "Claude Code", "Claude Desktop", "Other MCP clients", "Environment variables",
            "# Local runner tools" };
        mcp << mcpLocal;
        mcp << QStringList { "# Pelorin Cloud tools", "# Architecture", "# Agent Rules", "# Troubleshooting",
            "MCP server won't start", "Cloud tools say Pelorin Cloud is not connected",
            "Tools return connection errors", "Screenshots are blank or actions fail" };

        // Each row is named after its topic id, so a failure names the topic. Nothing ties these
        // rows to the catalogue: a new topic needs its own row here as well as a new count there.
        QTest::newRow("overview") << "overview"
                                  << QStringList { "# What is Pelorin?", "Where things are", "Core modules",
                                         "Architecture at a glance" };
        QTest::newRow("getting-started")
            << "getting-started"
            << QStringList { "# Getting Started", "First launch", "Creating your first workflow",
                   "Viewing a run", "Recovering your account" };
        QTest::newRow("workflows") << "workflows"
                                   << QStringList { "# Workflows", "Workflow schema", "Step types",
                                          "Step example", "Variables", "The editor", "Resuming a failed run",
                                          "Run options", "Sensitive field masking", "Shell command safety" };
        QTest::newRow("app-testing") << "app-testing"
                                     << QStringList { "# App Testing", "Creating a project",
                                            "GitHub token storage", "Running tests", "Scenario generation",
                                            "PR delta mode", "Viewports", "CI webhook", "Reports",
                                            "Scheduling & notifications" };
        QTest::newRow("beta-testing")
            << "beta-testing"
            << QStringList { "# Beta Testing", "Adding a webapp", "Sign-in methods", "Named tests",
                   "2FA handling", "Viewports", "AI agentic loop", "Reports and triage", "Scheduling",
                   "Webhooks", "Slack notifications" };
        QTest::newRow("recordings") << "recordings"
                                    << QStringList { "# Recordings", "Starting a recording",
                                           "Reviewing a session", "Turning a session into workflows" };
        QTest::newRow("notifications")
            << "notifications"
            << QStringList { "# Notifications", "Notification types", "Notification history",
                   QStringLiteral("Settings \u203A Notifications"), "Slack and per-project alerts",
                   "Menu bar" };
        QTest::newRow("settings") << "settings"
                                  << QStringList { "# Settings", "General", "Runner", "Account", "AI",
                                         "Data & connections", "Developer" };
        QTest::newRow("mcp") << "mcp" << mcp;
        QTest::newRow("shortcuts") << "shortcuts"
                                   << QStringList { "# Keyboard Shortcuts", "Global", "Workflows",
                                          "Runs and testing", "Recordings", "Notifications", "Agent",
                                          "Command palette" };
        QTest::newRow("api") << "api"
                             << QStringList { "# API Reference", "Authentication", "Workflows and runs",
                                    "Beta Testing", "App Testing", "System", "WebSocket events" };
        QTest::newRow("troubleshooting")
            << "troubleshooting"
            << QStringList { "# Troubleshooting", "Runner not connecting", "Playwright / browser errors",
                   "AI features not working", "Automation can't control the computer",
                   "GitHub rate limit (App Testing)", "Database issues", "Performance", "Getting help" };
    }
    void headingsFollowTheOutline()
    {
        QFETCH(QString, id);
        QFETCH(QStringList, headings);
        const auto blocks = blocksOf(id);
        // This also catches an id that names no topic, and front() below needs a list that is not
        // empty.
        QVERIFY(!blocks.isEmpty());
        QCOMPARE(blocks.front().kind, Kind::H1);
        // Rebuilds the outline in the notation of the data rows: an H1 "Workflows" becomes "#
        // Workflows", an H2 "Step types" stays as it is, and other kinds of block are passed over.
        QStringList found;
        for (const DocBlock &b : blocks) {
            if (b.kind == Kind::H1)
                found << u"# " + b.text;
            else if (b.kind == Kind::H2)
                found << b.text;
        }
        // Comparing whole lists also catches an extra heading or a changed order.
        QCOMPARE(found, headings);
    }

    void rulesAndReferenceDetails()
    {
        QCOMPARE(count(blocksOf("workflows"), Kind::Rule), 1);
        const auto mcp = blocksOf("mcp");
        QCOMPARE(count(mcp, Kind::H1), 6);
        QCOMPARE(count(mcp, Kind::Rule), 6);

        const auto api = blocksOf("api");
        // Takes the first code block that mentions the path, so the status line checked below has
        // to be in that same block.
        const auto example = std::find_if(api.begin(), api.end(),
            [](const DocBlock &b) { return b.kind == Kind::Code && b.text.contains(u"/api/runs"); });
        QVERIFY(example != api.end());
        // A line starting with "# " inside a code block must stay code and not turn into a
        // heading.
        QVERIFY(example->text.contains(u"\n# 201"));

        // Without this flag a missing row would let the loops finish with nothing checked.
        bool loggingRow = false;
        for (const DocBlock &b : api) {
            for (const QStringList &row : b.rows) {
                // value(1) gives an empty string for a row with fewer than two cells, where
                // indexing would be out of range. The backticks are part of the comparison because
                // parsed cells keep their inline markup.
                if (row.value(1) == u"`/api/config/logging`") {
                    // The pipes between the log levels belong to the third cell's text; splitting
                    // at them would give at least six cells. The size check also guards row[2].
                    QCOMPARE(row.size(), 3);
                    QVERIFY(row[2].contains(u"debug | info | warn | error"));
                    loggingRow = true;
                }
            }
        }
        QVERIFY(loggingRow);
    }

    void everyTableHasAHeaderAndRows()
    {
        for (const DocTopic &topic : DocTopics::all()) {
            for (const DocBlock &b : DocArticle::parse(topic.markdown)) {
                if (b.kind != Kind::Table)
                    continue;
                // The header is one of the rows, so two is the smallest table that has any
                // content.
                QVERIFY2(b.rows.size() >= 2, qPrintable(topic.id));
                // A cell lost, or split at a pipe that belongs to its text, makes a row differ in
                // width from the header; the message prints the topic and the row's cells.
                for (const QStringList &row : b.rows)
                    QVERIFY2(
                        row.size() == b.rows.front().size(), qPrintable(topic.id + u": " + row.join(u'|')));
            }
        }
    }
};

// The class is defined in a .cpp file, so the meta-object code that moc generates for Q_OBJECT has
// to be included after it, or the program does not link.
PELORIN_TEST(tst_DocTopics)
#include "tst_DocTopics.moc"
