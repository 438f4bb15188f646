// The walks' places come from the program: the rail's pages, the settings catalog's panes, the
// deep links the pages take and the pinned cloud details, each opened from anywhere.
#include "AppModel/AppModel.h"
#include "AppModel/DeepLinks.h"
#include "Settings/SettingsPane.h"
#include "Shared/TaskRunner.h"
#include "TestRegistry.h"
#include "WalkPlaces.h"
#include "Widgets/EditSheet.h"

#include <QMetaEnum>
#include <QPointer>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;

class tst_WalkPlaces : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every page but the settings page (which is its panes), every pane, a page for each deep-link
    // target but the terminal's command, both kinds of pinned detail; each opened again in the
    // other order asks again of what it asked when it was found (what the application keeps, such
    // as the agent's open conversation, it need not ask twice).
    void everyPagePaneAndDeepLinkIsAPlace()
    {
        Test::WalkApp app;
        QVERIFY(app.start());
        Test::WalkFind find;
        find.details = find.tabs = find.sheets = false;
        const Test::WalkPlaces found = Test::findPlaces(app, find);
        qInfo("%s", qPrintable(found.summary()));
        QStringList names;
        for (const Test::WalkPlace &place : found.places)
            names.append(place.name);
        for (SidebarItem item : SidebarItems::all())
            if (item != SidebarItem::Settings)
                QVERIFY2(
                    names.contains(SidebarItems::rawValue(item)), qPrintable(SidebarItems::rawValue(item)));
        for (SettingsPane pane : SettingsCatalog::allPanes())
            QVERIFY2(names.contains(u"settings:"_s + SettingsCatalog::rawValue(pane)),
                qPrintable(SettingsCatalog::rawValue(pane)));
        for (int t = 0; t < int(DeepLinks::Target::TerminalCommand); ++t) {
            const QString key = QString::fromLatin1(QMetaEnum::fromType<DeepLinks::Target>().valueToKey(t));
            QVERIFY2(std::any_of(names.begin(), names.end(),
                         [&](const QString &n) { return n.endsWith(u'/' + key); }),
                qPrintable(key));
        }
        QCOMPARE(found.count(Test::WalkPlace::Kind::Pinned), 2);

        for (qsizetype i = found.places.size() - 1; i >= 0; --i) {
            const Test::WalkPlace &place = found.places[i];
            QVERIFY2(place.open() && app.settle(), qPrintable(place.name));
            const QStringList again = app.routes();
            const QStringList &before = place.routes;
            const bool asked = before.isEmpty() == again.isEmpty()
                && std::all_of(
                    again.begin(), again.end(), [&](const QString &r) { return before.contains(r); });
            QVERIFY2(asked,
                qPrintable(place.name + u": "_s + again.join(u", ") + u" against "_s + before.join(u", ")));
        }
    }

    // A route the shell reads whatever page shows is a place's where the place reads it itself (the
    // notifications the shell counts), not where the place has the shell read it (the overview's
    // active runs); what the page left asks on its way out is not the next place's.
    void aPlaceAsksWhatItReadsItself()
    {
        Test::WalkApp app;
        QVERIFY(app.start());
        const QString notifications = u"GET /api/notifications"_s;
        app.select(SidebarItem::Notifications);
        QVERIFY(app.settle());
        QVERIFY2(app.routes().contains(notifications), qPrintable(app.routes().join(u", ")));

        app.select(SidebarItem::Overview);
        QVERIFY(app.settle());
        QVERIFY2(!app.routes().isEmpty(), "the overview asked nothing");
        QVERIFY2(!app.routes().contains(u"GET /api/active"_s), qPrintable(app.routes().join(u", ")));

        app.select(SidebarItem::Logs);
        QVERIFY(app.settle());
        detach(app.model().refreshUnread()); // in flight as the page is left
        app.select(SidebarItem::Profile);
        QVERIFY(app.settle());
        QVERIFY2(!app.routes().contains(notifications), qPrintable(app.routes().join(u", ")));
    }

    // An unsaved edit a press left on a page (a new item's draft) is let go through the guard's
    // question, answered "Discard", before the walk opens a place: the place opens as the first
    // time, and no question is left over for a later press to be credited with.
    void aPlaceOpensPastAnEditAPressLeft()
    {
        Test::WalkApp app;
        QVERIFY(app.start());
        app.select(SidebarItem::Workflows);
        QVERIFY(app.settle());
        auto discarded = std::make_shared<int>(0);
        QPointer draft(new QWidget(app.page()));
        guardEdit(
            draft, app.model().edits(), [discarded] { return *discarded == 0; },
            [discarded] { ++*discarded; });
        app.select(SidebarItem::Workflows);
        QVERIFY(app.settle());
        QCOMPARE(*discarded, 1);
        QVERIFY(!app.model().edits().isAsking());
        QVERIFY2(!draft, "the page was not built afresh");
        QCOMPARE(app.model().selection(), SidebarItem::Workflows);
    }

    // A sheet a row's context menu opens is judged on what it asks once it is up: what choosing
    // the row loads (a flow's runs, in the tab behind the sheet) is the tab's.
    void aRowsSheetAsksOnlyWhatItReads()
    {
        Test::WalkApp app;
        QVERIFY(app.start());
        Test::WalkFind find;
        find.roots = [](const QString &root) { return root == u"betaTesting"_s; };
        const Test::WalkPlaces found = Test::findPlaces(app, find);
        QStringList rowSheets;
        for (const Test::WalkPlace &place : found.places)
            if (place.kind == Test::WalkPlace::Kind::Sheet && place.name.contains(u"context menu of"_s)) {
                rowSheets.append(place.name);
                QVERIFY2(std::none_of(place.routes.begin(), place.routes.end(),
                             [](const QString &r) { return r.endsWith(u"/runs"_s); }),
                    qPrintable(place.name + u": "_s + place.routes.join(u", ")));
            }
        QVERIFY2(std::any_of(rowSheets.begin(), rowSheets.end(),
                     [](const QString &n) { return n.contains(u"Edit Flow"_s); }),
            qPrintable(rowSheets.join(u"\n")));
    }
};

PELORIN_TEST(tst_WalkPlaces)

#include "tst_WalkPlaces.moc"
