/*
 * Checks the settings catalog and the SettingsView that shows it. The catalog tests turn groups,
 * panes and search results into plain strings and compare those. The view tests each build a
 * fixture, put one or two SettingsView objects on its model, and then compare the list, the shown
 * pane and the stored settingsTab value. That stored value is what ties views together: a click
 * writes it, and a view also follows it when other code writes it. Table tests pair a slot ending
 * in _data, which fills the rows, with the slot of the same name that runs once per row.
 */
#include "AppFixture.h"
#include "Settings/SettingsPane.h"
#include "Settings/SettingsView.h"
#include "Settings/SettingsViewModel.h"
#include "Settings/System/HealthPane.h"
#include "SettingsFixture.h"
#include "TestRegistry.h"

#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;

// The tab table keeps SettingsPane values in its "expected" column, and test columns hold their
// cells as meta-type values.
Q_DECLARE_METATYPE(Pelorin::SettingsPane)

namespace {

// SettingsView wants an exporter, but no test here exports anything, so this coroutine finishes at
// once and leaves its widget argument unused.
const DiagnosticsExporter noExport = [](QWidget *) -> QCoro::Task<> { co_return; };

// "Account: notifications | AI: aiProviders aiModels" — the sidebar as one line.
QString describe(const QList<SettingsCatalog::Section> &sections)
{
    // An empty section list joins to an empty string, which is what the "nothing passes" row of
    // the search table expects.
    QStringList parts;
    for (const auto &section : sections) {
        QStringList panes;
        for (SettingsPane pane : section.panes)
            panes.append(SettingsCatalog::rawValue(pane));
        parts.append(SettingsCatalog::title(section.group) + u": " + panes.join(u' '));
    }
    return parts.join(u" | "_s);
}

// Lists the rows from top to bottom. A row without a raw value under paneRole is a group heading
// and comes out as its bracketed text, so Account over one pane reads "[Account]",
// "notifications".
QStringList visibleRows(const QListWidget &list)
{
    QStringList rows;
    for (int i = 0; i < list.count(); ++i) {
        const QString raw = list.item(i)->data(SettingsView::paneRole).toString();
        rows.append(raw.isEmpty() ? u'[' + list.item(i)->text() + u']' : raw);
    }
    return rows;
}

} // namespace

class tst_SettingsCatalog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyPaneHasOneGroupAndRoundTrips()
    {
        // A pane listed under two groups, or under none, fails the count of 1 further down. The
        // total pins the size of the catalog, so adding a pane means changing 25 here and in the
        // search test's row count.
        QList<SettingsPane> grouped;
        for (SettingsGroup group : SettingsCatalog::allGroups()) {
            grouped += SettingsCatalog::panes(group);
            QCOMPARE(SettingsCatalog::group(SettingsCatalog::title(group)), group);
        }
        QCOMPARE(grouped.size(), 25);
        for (SettingsPane pane : SettingsCatalog::allPanes()) {
            QCOMPARE(grouped.count(pane), 1);
            QCOMPARE(SettingsCatalog::pane(SettingsCatalog::rawValue(pane)), pane);
        }
        // Lookups are exact about case. A pane's raw value is "general" while its group's title is
        // "General", so swapping the two forms must find nothing instead of a near match.
        QCOMPARE(SettingsCatalog::pane(u"General"), std::nullopt);
        QCOMPARE(SettingsCatalog::group(u"general"), std::nullopt);
    }

    void searchKeepsPassingPanes_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");
        // The full list is taken from the empty query and not spelled out, so the check of its
        // first two sections keeps a wrong or empty catalog from agreeing with itself.
        const QString all = describe(SettingsCatalog::sections(QString()));
        QVERIFY(all.startsWith(u"General: general about permissions | Runner: runner execution"_s));
        QTest::newRow("only spaces and tabs show everything") << u"  \t "_s << all;
        QTest::newRow("DND matches a keyword whatever the case") << u"DND"_s << u"Account: notifications"_s;
        // Three Runner panes, one Account pane, four AI panes and one Data & Connections pane make
        // the nine. The order is the catalog's, not one of relevance.
        QTest::newRow("ai keeps nine, titles and words inside keywords")
            << u"ai"_s
            << u"Runner: execution storage logs | Account: notifications | AI: aiProviders aiModels aiSafety "
               u"agentRules | Data & Connections: secrets"_s;
        // The query covers the end of one keyword and the start of the next, so matching each
        // keyword on its own would lose this row.
        QTest::newRow("a query may span two keywords") << u"do not"_s << u"Account: notifications"_s;
        QTest::newRow("surrounding spaces are trimmed") << u"  vault "_s << u"Data & Connections: secrets"_s;
        QTest::newRow("the about pane names our feed") << u"feed"_s << u"General: about"_s;
        QTest::newRow("nothing passes") << u"xyz"_s << QString();
    }
    void searchKeepsPassingPanes()
    {
        QFETCH(QString, query);
        QFETCH(QString, expected);
        QCOMPARE(describe(SettingsCatalog::sections(query)), expected);
    }

    void storedTabChoosesThePane_data()
    {
        // The optional keeps "absent" apart from "empty": the first leaves the key unwritten, the
        // second writes an empty string. Both must open General, as must a value that is no exact
        // raw value.
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<SettingsPane>("expected");
        QTest::newRow("absent") << std::optional<QString>() << SettingsPane::General;
        QTest::newRow("wrong case") << std::optional(u"General"_s) << SettingsPane::General;
        QTest::newRow("empty") << std::optional(QString()) << SettingsPane::General;
        QTest::newRow("unknown") << std::optional(u"bogus"_s) << SettingsPane::General;
        QTest::newRow("known") << std::optional(u"aiModels"_s) << SettingsPane::AIModels;
    }
    void storedTabChoosesThePane()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(SettingsPane, expected);
        Test::AppFixture f;
        // The tab has to be stored before the view is built, because the checks look at what the
        // constructor chose.
        if (stored)
            f.defaults->set(AppSettings::settingsTab, *stored);
        SettingsView view(*f.model, noExport);
        QCOMPARE(view.viewModel().current(), expected);
        QCOMPARE(view.shownPane(), expected);
        QCOMPARE(view.paneList()->currentItem()->data(SettingsView::paneRole).toString(),
            SettingsCatalog::rawValue(expected));
        // Showing never rewrites what is stored.
        QCOMPARE(f.defaults->contains(AppSettings::settingsTab.name()), stored.has_value());
        if (stored)
            QCOMPARE(f.defaults->get(AppSettings::settingsTab), *stored);
    }

    void everyPaneBuildsItsView()
    {
        Test::AppFixture f;
        SettingsView view(*f.model, noExport);
        view.resize(900, 640);
        for (SettingsPane pane : SettingsCatalog::allPanes()) {
            // Nothing runs the event loop between select() and the checks, so the pane must be
            // swapped within the call itself.
            view.viewModel().select(pane);
            QCOMPARE(view.shownPane(), pane);
            QVERIFY2(view.currentPaneView(), qPrintable(SettingsCatalog::rawValue(pane)));
        }
    }

    // Every pane's group boxes keep their content clear of the frame: no text or button against
    // its lines.
    void everyPaneKeepsItsGroupsContentOffTheFrame()
    {
        Test::AppFixture f;
        f.runner.route("GET", u"/api/auth/status"_s, Test::FakeResponse::json(R"({"hasUser":true})"));
        f.signInConnected();
        SettingsView view(*f.model, noExport);
        view.resize(1000, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        int boxes = 0;
        for (SettingsPane pane : SettingsCatalog::allPanes()) {
            view.viewModel().select(pane);
            // Lets the events posted by the switch run before the new pane's boxes are read.
            QCoreApplication::processEvents();
            for (QGroupBox *box : view.currentPaneView()->findChildren<QGroupBox *>()) {
                // A box without a layout has no margins to read, so it is neither checked nor
                // counted.
                if (!box->layout())
                    continue;
                ++boxes;
                const QMargins margins = box->layout()->contentsMargins();
                QVERIFY2(margins.left() > 0 && margins.right() > 0 && margins.bottom() > 0,
                    qPrintable(SettingsCatalog::rawValue(pane) + u": "_s + box->title()));
            }
        }
        // Without this count the test would also pass if the panes built no group boxes at all.
        QVERIFY(boxes > 20);
    }

    void twoViewsFollowTheStoredPaneTogether()
    {
        Test::AppFixture f;
        SettingsView window(*f.model, noExport);
        SettingsView page(*f.model, noExport);
        window.resize(900, 640);
        window.show();
        // The QPointer turns null when the widget is deleted, which lets the test tell a hidden
        // pane from one that is gone.
        QPointer<QWidget> generalView = window.currentPaneView();

        QListWidget *list = window.paneList();
        QListWidgetItem *health = list->findItems(u"Disk & Health"_s, Qt::MatchExactly).value(0);
        QVERIFY(health);
        // The click lands at viewport coordinates, so the row must be scrolled into view first;
        // the centre of a row out of sight can lie outside the viewport.
        list->scrollToItem(health);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(health).center());
        QCOMPARE(f.defaults->get(AppSettings::settingsTab), u"health"_s);
        QCOMPARE(window.shownPane(), SettingsPane::Health);
        QCOMPARE(page.shownPane(), SettingsPane::Health);
        QVERIFY(generalView->isHidden()); // the previous pane goes on the next turn
        QTRY_VERIFY(!generalView);
        QCOMPARE(page.paneList()->currentItem()->text(), u"Disk & Health"_s);
        QWidget *shown = window.currentPaneView();
        // The pane's view may be the HealthPane itself or a widget that wraps it; either will do.
        QVERIFY(qobject_cast<HealthPane *>(shown) || shown->findChild<HealthPane *>());

        // Other code opens a pane by storing it.
        f.defaults->set(AppSettings::settingsTab, u"mcp"_s);
        // Both views have followed by the time set() returns, as no wait stands between the write
        // and these checks.
        QCOMPARE(window.shownPane(), SettingsPane::MCP);
        QCOMPARE(page.shownPane(), SettingsPane::MCP);

        // Coming back gives a fresh view.
        QPointer<QWidget> mcp = window.currentPaneView();
        f.defaults->set(AppSettings::settingsTab, u"general"_s);
        f.defaults->set(AppSettings::settingsTab, u"mcp"_s);
        // The old view goes away although its pane is the chosen one again, which shows that it
        // isn't reused.
        QTRY_VERIFY(!mcp);
        QVERIFY(window.currentPaneView());
    }

    void searchFiltersTheListButKeepsThePane()
    {
        Test::AppFixture f;
        f.defaults->set(AppSettings::settingsTab, u"runner"_s);
        SettingsView view(*f.model, noExport);
        view.resize(900, 640);
        view.show();
        QTest::keyClicks(view.searchField(), u"DND"_s);
        // A heading stays only while one of its panes passes, so of all the groups just Account is
        // left.
        QCOMPARE(visibleRows(*view.paneList()), QStringList({ u"[Account]"_s, u"notifications"_s }));
        QCOMPARE(view.shownPane(), SettingsPane::Runner);
        QVERIFY(view.noMatchesLabel()->isHidden());
        // The shown pane, runner, has no row in the filtered list. The selection is therefore
        // empty, and neither the shown pane nor the stored tab may move to the row that is left.
        QCOMPARE(view.paneList()->selectedItems().size(), 0);
        QCOMPARE(f.defaults->get(AppSettings::settingsTab), u"runner"_s);

        view.searchField()->setText(u"xyz"_s);
        QCOMPARE(view.paneList()->count(), 0);
        QVERIFY(view.noMatchesLabel()->isVisible());
        Test::saveShotBothSchemes(view, u"settings-no-matches"_s);

        view.searchField()->clear();
        // 25 pane rows and 6 group headings. With its row back, the shown pane is the current one
        // again, without a click.
        QCOMPARE(view.paneList()->count(), 25 + 6);
        QVERIFY(view.noMatchesLabel()->isHidden());
        QCOMPARE(view.paneList()->currentItem()->text(), u"Runner"_s);
        Test::saveShotBothSchemes(view, u"settings-runner-placeholder"_s);
    }
};

PELORIN_TEST(tst_SettingsCatalog)
#include "tst_SettingsCatalog.moc"
