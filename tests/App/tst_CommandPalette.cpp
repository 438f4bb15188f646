/*
 * Drives the command palette at three levels: the static scoring function with plain strings, the
 * palette model over a navigation harness, and the overlay widget with synthetic keys and clicks.
 * Tests that need a model build their own harness, so selection, sign-in state and appearance do
 * not leak between them. A query passes through normalisation, scoring and ranking, and running
 * the palette acts on the highlighted row through the harness model. That is why the checks read
 * the result from the harness model and not from the palette.
 */
#include "App/CommandPalette.h"
#include "App/CommandPaletteModel.h"
#include "NavHarness.h"
#include "Runner/RunnerAuth.h"
#include "TestRegistry.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

using namespace Pelorin;

namespace {

// Pairs each ranked title with a score computed afresh from the normalised query, so a row can
// check order and score in one string. The title and extra text are lowercased here because the
// score is taken on lowercase input. A ranked command that did not match would show as -1.
QStringList titlesWithScores(const CommandPaletteModel &palette)
{
    QStringList out;
    const QString q = CommandPaletteModel::normalised(palette.query());
    for (const auto &c : palette.ranked()) {
        const auto s
            = CommandPaletteModel::score(q, c.title.toLower(), (c.subtitle + u' ' + c.keywords).toLower());
        out.append(c.title + u' ' + QString::number(s.value_or(-1)));
    }
    return out;
}

} // namespace

class tst_CommandPalette : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The blank row holds spaces and tabs, so it passes only if whitespace is dropped before the
    // palette decides that the query is empty.
    void emptyQueryListsPagesThenActions_data()
    {
        QTest::addColumn<QString>("query");
        QTest::newRow("empty") << QString();
        QTest::newRow("spaces and tabs only") << QStringLiteral(" \t  ");
    }
    void emptyQueryListsPagesThenActions()
    {
        QFETCH(QString, query);
        Test::NavHarness h;
        CommandPaletteModel palette(*h.model, {});
        palette.setQuery(query);
        const auto ranked = palette.ranked();
        // 34 rows: pages fill indexes 0 to 26 and the actions follow. Adding a page or an action
        // changes these counts and the fixed indexes below.
        QCOMPARE(ranked.size(), 27 + 7); // no updater, signed out of the runner
        QCOMPARE(ranked.first().id, QStringLiteral("page-overview"));
        QCOMPARE(ranked[26].id, QStringLiteral("page-cloudCode"));
        QCOMPARE(ranked.last().id, QStringLiteral("act-appearance"));
        QVERIFY(std::none_of(
            ranked.begin(), ranked.end(), [](const auto &c) { return c.id.startsWith(u"settings-"); }));
        // The full list has 25 more commands than the ranked one, 59 in all. The settings entries
        // are held back until something is typed.
        QCOMPARE(palette.commands().size(), 27 + 25 + 7);
        // Starting on another page with the palette open makes both effects of run() visible: the
        // first row moves the selection to Overview, and the palette closes.
        h.model->setSelection(SidebarItem::Runs);
        h.model->setPaletteOpen(true);
        palette.run();
        QCOMPARE(h.model->selection(), SidebarItem::Overview);
        QVERIFY(!h.model->paletteOpen());
    }

    // The worked queries: order and scores.
    void rankingFollowsTheTiers_data()
    {
        // Each score is a tier minus the length of the title. For "run", "Runs" gives 1000 - 4 =
        // 996, "Start Runner" 800 - 12 = 788, and "Logs" 400 - 4 = 396 through its extra words.
        // Renaming a command therefore changes its expected number even when its place stays the
        // same.
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("head");
        QTest::addColumn<QStringList>("tail");
        QTest::newRow("set") << QStringLiteral("set")
                             << QStringList { "Settings 992", "Logs 396", "Runner 394", "General 393",
                                    "Backups 393", "Plugins 393", "Accounts 392", "Security 392" }
                             << QStringList { "Desktop Agent 187", "Browser Testing 185" };
        // Must give the same numbers as the "set" row, since normalising removes the outer spaces
        // and the capitals.
        QTest::newRow("capitals between spaces")
            << QStringLiteral("  SeT ") << QStringList { "Settings 992", "Logs 396", "Runner 394" }
            << QStringList { "Desktop Agent 187", "Browser Testing 185" };
        QTest::newRow("prof") << QStringLiteral("prof")
                              << QStringList { "Profile 993", "Profile 993", "Accounts 392" }
                              << QStringList {};
        QTest::newRow("run") << QStringLiteral("run")
                             << QStringList { "Runs 996", "Runner 994", "Start Runner 788",
                                    "Restart Runner 786", "Logs 396" }
                             << QStringList { "Execution & Safety 382", "Browser & Tunnels 183" };
    }
    void rankingFollowsTheTiers()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, head);
        QFETCH(QStringList, tail);
        Test::NavHarness h;
        CommandPaletteModel palette(*h.model, {});
        palette.setQuery(query);
        const QStringList got = titlesWithScores(palette);
        QCOMPARE(got.mid(0, head.size()), head);
        // With an empty tail both sides are empty lists, so such a row checks the head only.
        QCOMPARE(got.mid(got.size() - tail.size()), tail);
        // Both Profile entries score 1000 - 7 = 993 and look alike in the list above. Only the ids
        // show that the page comes before the action.
        if (query == u"prof") {
            QCOMPARE(palette.ranked()[0].id, QStringLiteral("page-profile"));
            QCOMPARE(palette.ranked()[1].id, QStringLiteral("act-profile"));
        }
    }

    // Rows run from the strongest tier to no match, and a query takes the best tier it reaches.
    // The plain literals become QString through QTest's own streaming operator.
    void scoreRules_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<int>("score");
        QTest::newRow("prefix") << "ov"
                                << "overview"
                                << "" << 1000 - 8;
        QTest::newRow("word prefix") << "test"
                                     << "app testing"
                                     << "" << 800 - 11;
        // "view" sits inside a word, not at the start of one, so it falls below the word prefix
        // tier.
        QTest::newRow("contains") << "view"
                                  << "overview"
                                  << "" << 600 - 8;
        // The dot is not part of the word, so "runner" still matches at a word start. The length
        // subtracted is that of the title "logs", 4, and not that of the extra text.
        QTest::newRow("extra word after a middle dot") << "runner"
                                                       << "logs"
                                                       << "go to page ·runner" << 400 - 4;
        QTest::newRow("scattered letters") << "ovw"
                                           << "overview"
                                           << "" << 200 - 8;
        // Title and extra text are matched word by word, and no single word begins with "app t".
        // Although the extra text as a whole does, the query drops to the scattered tier: 200 - 11
        // = 189.
        QTest::newRow("a space never matches a word") << "app t"
                                                      << "apps totals"
                                                      << "app tools" << 200 - 11;
        QTest::newRow("graphemes count once") << "caf"
                                              << "café"
                                              << "" << 1000 - 4;
        // The score function returns no value here; -1 is only how this test writes that down.
        QTest::newRow("nothing") << "zzq"
                                 << "overview"
                                 << "go to page" << -1;
    }
    void scoreRules()
    {
        QFETCH(QString, query);
        QFETCH(QString, title);
        QFETCH(QString, extra);
        QFETCH(int, score);
        QCOMPARE(CommandPaletteModel::score(query, title, extra).value_or(-1), score);
    }

    // The palette is built once and the harness model changes under it, so commands() has to
    // reflect the current state at each call.
    void listFollowsTheModel()
    {
        Test::NavHarness h;
        CommandPaletteModel palette(*h.model, {});
        const auto ids = [&] {
            QStringList out;
            for (const auto &c : palette.commands())
                out.append(c.id);
            return out;
        };
        QVERIFY(!ids().contains(QStringLiteral("act-signout")));
        h.model->auth().setState(RunnerAuth::State::signedIn(QStringLiteral("Ada")));
        // Kept in a named local so that begin, end and the iterator found all belong to the same
        // list.
        const auto commands = palette.commands();
        const auto signout = std::find_if(
            commands.begin(), commands.end(), [](const auto &c) { return c.id == u"act-signout"; });
        QVERIFY(signout != commands.end());
        QCOMPARE(signout->subtitle, QStringLiteral("Action · Ada"));
        h.model->setAgentOpen(true);
        // Index 52 is the first action, after 27 pages and 25 settings. The sign-out entry added
        // above must not come before it, or both indexes shift.
        QCOMPARE(palette.commands()[52].title, QStringLiteral("Hide Pelorin Agent"));
        QCOMPARE(palette.commands()[53].subtitle, QStringLiteral("Action · runner idle"));
    }

    // The toggle goes by the scheme reported through the hook, not by the stored appearance. The
    // hook reads a local flag, so the test has to flip that flag itself between the two runs.
    void toggleDarkModeFlipsTheSchemeInEffect()
    {
        Test::NavHarness h;
        bool dark = true;
        CommandPaletteModel palette(*h.model, { .effectiveDark = [&] { return dark; } });
        palette.setQuery(QStringLiteral("toggle dark"));
        palette.run();
        QCOMPARE(h.model->appearance(), Appearance::Light);
        dark = false;
        palette.setQuery(QStringLiteral("toggle dark"));
        palette.run();
        QCOMPARE(h.model->appearance(), Appearance::Dark);
    }

    // A script of keys and clicks on the panel; each step names itself on failure.
    void keyboardAndMouseScript()
    {
        Test::NavHarness h;
        h.model->setSelection(SidebarItem::Runs);
        QWidget host;
        host.resize(900, 700);
        // Declared after its parent, so it is destroyed first. In the opposite order the host
        // would try to delete a child that lives on the stack.
        CommandPaletteOverlay overlay(*h.model, {}, &host);
        host.show();
        h.model->setPaletteOpen(true);
        QVERIFY2(overlay.isVisible(), "open: the overlay shows");
        CommandPalette *panel = overlay.palette();
        QVERIFY(panel);
        QLineEdit *field = panel->searchField();
        QCOMPARE(panel->pos().y(), 90);

        // Keys go to the search field, which keeps the focus while the arrows move the highlight
        // in the list.
        QTest::keyClick(field, Qt::Key_Up);
        QVERIFY2(overlay.model()->highlighted() == 0, "Up on the first row stays");
        QTest::keyClick(field, Qt::Key_Down);
        QTest::keyClick(field, Qt::Key_Down);
        QVERIFY2(overlay.model()->highlighted() == 2, "two Downs");
        QTest::keyClicks(field, QStringLiteral("zzq"));
        QVERIFY2(overlay.model()->highlighted() == 0, "an edit highlights the first row");
        QVERIFY2(panel->emptyMessage()->isVisible(), "no match shows the message");
        QCOMPARE(panel->emptyMessage()->text(), QStringLiteral("No matches for \u201czzq\u201d"));
        QTest::keyClick(field, Qt::Key_Down);
        QVERIFY2(overlay.model()->highlighted() == 0, "Down without rows stays at 0");
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY2(h.model->paletteOpen(), "Return without rows keeps the palette open");

        field->clear();
        QTest::keyClicks(field, QStringLiteral("log"));
        const int rows = panel->rows()->count();
        // With a single row, the checks for the last row and for hovering would pass without
        // proving anything.
        QVERIFY(rows > 1);
        // From row 0, rows - 1 presses reach the end; the three extra ones show that the highlight
        // neither wraps nor runs past it.
        for (int i = 0; i < rows + 2; ++i)
            QTest::keyClick(field, Qt::Key_Down);
        QVERIFY2(overlay.model()->highlighted() == rows - 1, "Down on the last row stays");
        // Hovering a row highlights it; Return runs the hovered row.
        Q_EMIT panel->rows()->entered(panel->rows()->model()->index(0, 0));
        QVERIFY2(overlay.model()->highlighted() == 0, "hover highlights");
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY2(!h.model->paletteOpen(), "Return closes");
        QCOMPARE(h.model->selection(), SidebarItem::Logs);

        h.model->setPaletteOpen(true);
        // A new opening gets a new panel, perhaps only after the event loop has run. The old
        // pointer is compared here but must not be dereferenced any more.
        QTRY_VERIFY(overlay.palette() && overlay.palette() != panel);
        QVERIFY2(overlay.model()->query().isEmpty(), "a new opening starts empty");
        QTest::keyClick(overlay.palette()->searchField(), Qt::Key_Escape);
        QVERIFY2(!h.model->paletteOpen(), "Escape closes");

        h.model->setPaletteOpen(true);
        QTest::mouseClick(&overlay, Qt::LeftButton, {}, QPoint(5, 600));
        QVERIFY2(!h.model->paletteOpen(), "a click on the dim layer closes");
        // Still Logs from the earlier Return: neither Escape nor the outside click ran a command.
        QCOMPARE(h.model->selection(), SidebarItem::Logs);
    }
};

PELORIN_TEST(tst_CommandPalette)
#include "tst_CommandPalette.moc"
