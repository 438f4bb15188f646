/*
 * Drives the recordings page, its viewer and the start sheet as real widgets against a fake
 * runner, and checks both what they show and which requests were sent. Each test builds its own
 * fixture, which holds the canned replies, the request log and a clock the test moves by hand. A
 * reply has to be in place before the click, event or model call that asks for it. Results that
 * arrive later are polled with the QTRY macros or the clock's runUntil, while plain compares cover
 * what must already hold when the call returns. A slot ending in _data feeds the slot of the same
 * name, one run per row.
 */
#include "Recordings/FrameScrubber.h"
#include "Recordings/RecordingBanners.h"
#include "Recordings/RecordingEventsList.h"
#include "Recordings/RecordingImages.h"
#include "Recordings/RecordingStartSheet.h"
#include "Recordings/RecordingTable.h"
#include "Recordings/RecordingTableModel.h"
#include "Recordings/RecordingViewerView.h"
#include "Recordings/RecordingsView.h"
#include "RecordingsFixture.h"
#include "Shared/Outside.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"
#include "TextContrast.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/Theme.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// "live" recording with a thumbnail and six tags; "done" stopped with apps; "paused" paused.
const QByteArray viewList = R"({"sessions":[
  {"id":"live","name":"Demo","status":"recording","startedAt":"2025-12-31T23:58:00Z","tags":["a","b","c","d","e","f"],
   "metadata":{"totalEvents":5,"totalFrames":3},"settings":{"captureScreen":true}},
  {"id":"done","name":"Older","status":"stopped","startedAt":"2025-12-30T10:00:00Z","stoppedAt":"2025-12-30T10:01:30Z",
   "isFavorite":true,"metadata":{"totalFrames":9,"apps":["Mail","Safari","Notes","Maps","Music","Photos"]},"settings":{"captureScreen":false}},
  {"id":"paused","status":"paused"}
],"total":5})";

// The fixture plus a shown page built on the fixture's model. The page is a member of the derived
// struct, so it is destroyed before the model and the clock it works with.
struct ViewReady : Test::RecordingsFixture
{
    std::unique_ptr<RecordingsView> view;

    // Takes the list reply as a parameter, so a test can start from an empty list or from one very
    // long recording instead of the three in viewList.
    explicit ViewReady(const QByteArray &initial = viewList)
    {
        list = initial; // a fixture's own account starts with no thumbnails
        thumbnails[u"live"_s] = image(Qt::red, { 320, 200 });
        // By now the list and the thumbnail are in place, so the first load finds them. Setting
        // them after this point could let that load read something else.
        makeReady();
        view = std::make_unique<RecordingsView>(*model);
        view->resize(1200, 700);
        view->show();
        // The constructor waits here for the first load, which is why tests can look up rows and
        // click buttons straight away.
        QTRY_COMPARE(view->model().loadState(), LoadState::loaded());
    }

    // The stopped recording "done" with this frame list; its viewer opened.
    RecordingViewerView *openDone(const QByteArray &frameList)
    {
        // The detail and frame routes have to be set before open(), which starts the reading.
        // Callers check the returned viewer at once, with no wait, but its title, frames and
        // events come in later and have to be polled. Routes for other parts, such as events, must
        // be set before this helper is called.
        const QString base = u"/api/recordings/done"_s;
        runner.route("GET", base,
            Test::FakeResponse::json(R"({"session":{"id":"done","name":"Older","status":"stopped"}})"));
        runner.route("GET", base + u"/frames/list"_s, Test::FakeResponse::json(frameList));
        view->model().open(u"done"_s);
        return view->viewer();
    }

    // The stage's centre pixel: it names the frame shown.
    static QColor centre(RecordingStage *stage)
    {
        // grab() paints the stage into a pixmap at the time of the call, so polling this sees a
        // new frame as soon as the stage would draw it.
        return stage->grab().toImage().pixelColor(stage->width() / 2, stage->height() / 2);
    }
};

} // namespace

// Qt Test finds the tests through the meta-object, so they have to stay private slots; a plain
// private method would not be run.
class tst_RecordingsView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Pins the default locale before the first test, so text formatted through it, with a decimal
    // point for instance, can be compared literally on a machine with other regional settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }

    void rowsShowCountsBadgesAndThumbnails()
    {
        ViewReady f;
        RecordingTableModel &rows = *f.view->tableModel();
        // The tester stays attached to the model for the whole test, so the thumbnail's arrival
        // and the pushed event below are also checked for consistent model signals. It is declared
        // after the fixture and so goes before the model does.
        QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The 5 is the reply's total; the reply itself lists three sessions.
        QCOMPARE(f.view->subtitle()->text(), u"5 recordings"_s);
        const int live = rows.rowOf(u"live"_s);
        const int done = rows.rowOf(u"done"_s);
        // The session has six tags, a to f, and the role hands out the first three.
        QCOMPARE(
            rows.index(live, RecordingTableModel::Tags).data(RecordingTableModel::TagsRole).toStringList(),
            (QStringList { u"a"_s, u"b"_s, u"c"_s }));
        // Four of the six apps are listed. Each name is isolated by itself before joining, so the
        // commas stay outside the isolated parts.
        QCOMPARE(rows.index(done, RecordingTableModel::Name).data(RecordingTableModel::AppsRole).toString(),
            QStringList({ OutsideText::isolated(u"Mail"), OutsideText::isolated(u"Safari"),
                            OutsideText::isolated(u"Notes"), OutsideText::isolated(u"Maps") })
                .join(u", "_s));
        // From 10:00:00 to 10:01:30 is 90 seconds, shown as 1m 30s. A stopped recording has this
        // worded form, a running one the clock form compared next.
        QCOMPARE(rows.index(done, RecordingTableModel::Duration).data().toString(), u"1m 30s"_s);
        // This session started at 23:58:00 and has no stop time, so its duration runs up to the
        // fixture's clock, which stands at midnight.
        QCOMPARE(
            rows.index(live, RecordingTableModel::Duration).data().toString(), u"2:00"_s); // running clock
        // The tooltip names what a click would do, not the present state: this recording is
        // already a favourite.
        QCOMPARE(rows.index(done, RecordingTableModel::Favorite).data(Qt::ToolTipRole).toString(),
            u"Remove from favourites"_s);

        // Thumbnails: the live one is fetched once; the one without screen capture never.
        QTRY_VERIFY(!rows.index(live, RecordingTableModel::Name)
                         .data(RecordingTableModel::ThumbnailRole)
                         .value<QImage>()
                         .isNull());
        // Counted after the image has arrived, so a second request made while the first was under
        // way would show up here.
        QCOMPARE(f.count("GET", "/api/recordings/live/thumbnail"), 1);
        QCOMPARE(f.count("GET", "/api/recordings/done/thumbnail"), 0);

        // Live counts show the larger figure; the banner follows the first live session.
        f.pushEvent(R"({"type":"recording_event_captured","payload":{"sessionId":"live","totalEvents":41}})");
        // The list gave 5 events and the pushed event says 41, so the cell moves to 41.
        QTRY_COMPARE(rows.index(live, RecordingTableModel::Events).data().toString(), u"41"_s);
        // The pushed event carries no frame count, so the list's 3 stands.
        QCOMPARE(rows.index(live, RecordingTableModel::Frames).data().toString(), u"3"_s);
        RecordingLiveBanner *banner = f.view->liveBanner();
        QVERIFY(banner->isVisible());
        QCOMPARE(banner->title()->text(), u"Recording — "_s + OutsideText::isolated(u"Demo"));
        QCOMPARE(banner->counters()->text(), u"2:00    41 events    3 frames"_s);
        f.clock.advance(1000); // the page timer moves the clock without events
        // No wait here: advance() has to run the page's due timer before it returns. 1000 ms turn
        // 2:00 into 2:01 and leave the other two counters as they were.
        QCOMPARE(banner->counters()->text(), u"2:01    41 events    3 frames"_s);
        QVERIFY(!f.view->newButton()->isEnabled());
        QCOMPARE(f.view->newButton()->toolTip(), u"A recording is already running"_s);
        // The total of 5 less the 3 rows listed leaves 2.
        QCOMPARE(f.view->loadMoreButton()->text(), u"Load More (2 more)"_s);
        // The storage figure has a request of its own, apart from the list, so it may arrive after
        // the rows and is polled.
        QTRY_COMPARE(f.view->storageLabel()->text(), u"2.00 KiB on disk · 3 sessions"_s);
        Test::saveShot(*f.view, u"recordings"_s);
        // The dark picture is taken on request through the environment variable. The theme applies
        // to the whole application, so it has to be set back before the next test, and the events
        // are processed first so that the picture shows the new colours.
        if (!qEnvironmentVariableIsEmpty("PELORIN_SHOTS")) {
            Theme::apply(true);
            QCoreApplication::processEvents();
            Test::saveShot(*f.view, u"recordings-dark"_s);
            Theme::apply(false);
        }
    }

    // A selected row's tag capsules and status take the selection's text colour, as its name does:
    // in the accent they were the selection's own colour and vanished into it.
    void aSelectedRowsCapsulesStandOutOfTheSelection()
    {
        ViewReady f;
        f.view->resize(1100, 600);
        f.view->show();
        // Focus and selection colours depend on a window that is really on screen, so the test
        // waits for it to be exposed before selecting.
        QVERIFY(QTest::qWaitForWindowExposed(f.view.get()));
        QTableView *table = f.view->table();
        RecordingTableModel *rows = f.view->tableModel();
        QTRY_VERIFY(rows->rowOf(u"live"_s) >= 0);
        // The row as the table shows it, through its sorting.
        const auto *sorted = qobject_cast<QSortFilterProxyModel *>(table->model());
        // rowOf() gives a row of the source model, while selectRow() and visualRect() count rows
        // of the table's own model. With a sorting proxy between them the two numbers can differ,
        // hence the mapping.
        const QModelIndex source = rows->index(rows->rowOf(u"live"_s), 0);
        const int live = sorted ? sorted->mapFromSource(source).row() : source.row();
        // A table without focus may paint its selection in the palette's inactive colours, which
        // are not the ones under test.
        table->setFocus();
        table->selectRow(live);
        QCoreApplication::processEvents();
        for (const int column : { int(RecordingTableModel::Tags), int(RecordingTableModel::Status) }) {
            const QRect cell = table->visualRect(table->model()->index(live, column));
            const QImage shot = table->viewport()->grab(cell).toImage();
            // The commonest colour in the cell is taken as the selection's background, since text
            // and capsule outlines cover fewer pixels than what lies behind them.
            const QColor background = Test::commonestColor(shot);
            int strongest = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    strongest = std::max(strongest, Test::greyDistance(shot.pixelColor(x, y), background));
            // One pixel at a distance of 100 or more is enough. A cell drawn wholly in the
            // selection's colour would give 0 and fail, and the message carries the figure
            // reached.
            QVERIFY2(strongest >= 100,
                qPrintable(u"column "_s + QString::number(column) + u": "_s + QString::number(strongest)));
        }
    }

    // A Load More or a refresh that fails keeps the rows and says so over them, and Retry asks
    // again for what failed: the page after the rows, or the list.
    void aFailedLoadMoreOrRefreshKeepsTheRowsAndSaysSo()
    {
        ViewReady f;
        ErrorBanner *banner = f.view->listError();
        QVERIFY(!banner->isVisible());
        // A lambda rather than a stored number, because the count is asked for again after each
        // load.
        const auto rows = [&] { return f.view->tableModel()->rowCount(); };
        f.listStatus = 500;
        f.view->loadMoreButton()->click();
        QTRY_VERIFY(banner->isVisible());
        QCOMPARE(banner->message(), u"Couldn't load more recordings. \u2068List broke\u2069"_s);
        QCOMPARE(rows(), 3);
        // The button has to survive the failure, since the total still promises more rows than the
        // three listed.
        QVERIFY(f.view->loadMoreButton()->isVisible());

        f.listStatus = 200;
        // The reply repeats the three recordings already listed beside one new one. Four rows, not
        // seven, is the result once the repeats are matched by id.
        f.list = QByteArray(viewList).replace(R"({"id":"paused","status":"paused"})",
            R"({"id":"paused","status":"paused"},{"id":"more","status":"stopped"})");
        // Clearing the log makes the counts below cover what the Retry click sends and nothing
        // earlier.
        f.runner.clearRequests();
        banner->retryButton()->click();
        QTRY_COMPARE(rows(), 4);
        QVERIFY(!banner->isVisible());
        QCOMPARE(f.listRequests().size(), 1);
        QCOMPARE(f.count("GET", "/api/recordings/storage-usage"), 0); // Load More again, not a reload

        f.listStatus = 500;
        // The same banner now reports the other kind of failure. Its message is the runner's text
        // alone, with no words of the page in front and so no isolate marks.
        f.view->model().refresh();
        QTRY_VERIFY(banner->isVisible());
        QCOMPARE(banner->message(), u"List broke"_s);
        // The fourth row came from Load More, so a failed refresh must not drop the list back to
        // its first page either.
        QCOMPARE(rows(), 4);
        f.listStatus = 200;
        f.runner.clearRequests();
        banner->retryButton()->click();
        QTRY_COMPARE(f.view->model().loadState(), LoadState::loaded());
        QVERIFY(!banner->isVisible());
        QCOMPARE(f.listRequests().size(), 1);
        // Retry follows what failed last: after a refresh it asks for page 1, although Load More
        // had been the failed request earlier in this test.
        QCOMPARE(f.listRequests().first().queryValue(u"page"_s), u"1"_s);
    }

    // The page beside the sidebar in the smallest window is about 640 wide: the Recording column
    // keeps its title and a readable name, and the table scrolls sideways for the rest.
    void theRecordingColumnStaysReadableWhenNarrow_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("smallest window") << 640;
        QTest::newRow("default window") << 960;
    }
    void theRecordingColumnStaysReadableWhenNarrow()
    {
        QFETCH(int, width);
        ViewReady f;
        f.view->resize(width, 600);
        QTableView *table = f.view->table();
        QHeaderView *header = table->horizontalHeader();
        QTRY_COMPARE(table->viewport()->width() > 0, true);
        const int name = RecordingTableModel::Name;
        const QString title = table->model()->headerData(name, Qt::Horizontal).toString();
        // Polled because the header gets its sizes when the layout runs, which can be after
        // resize() returns.
        QTRY_VERIFY(header->sectionSize(name) >= header->fontMetrics().horizontalAdvance(title) + 24);
        // nameInset is the part of the cell that the name cannot use, so the column has to hold
        // that much and 20 average characters besides.
        QVERIFY(header->sectionSize(name)
            >= RecordingCellDelegate::nameInset + 20 * table->fontMetrics().averageCharWidth());
        // The width taken by the other columns decides which of the two outcomes is right. With a
        // viewport of 900 and others at 600, 300 are left: a Name column of up to 300 must make
        // the header exactly 900 wide, while a wider one must leave something to scroll.
        int others = 0;
        for (int c = 0; c < header->count(); ++c)
            others += c == name ? 0 : header->sectionSize(c);
        // With room, the column takes what the others leave: no gap at the right edge.
        if (table->viewport()->width() - others >= header->sectionSize(name))
            QCOMPARE(header->length(), table->viewport()->width());
        else
            QVERIFY(table->horizontalScrollBar()->maximum() > 0);
    }

    void contextMenuRules_data()
    {
        // In the expected titles an empty string stands for a separator and the suffix
        // "(disabled)" marks an entry that can't be chosen, so one list of strings covers the
        // order, grouping and state of the menu.
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("live") << QStringList { u"live"_s }
                              << QStringList { u"Open"_s, u"Rename…"_s, u"Edit Tags…"_s,
                                     u"Add to Favourites"_s, u"Stop Recording"_s, QString(),
                                     u"Copy Recording ID"_s, QString(), u"Delete… (disabled)"_s };
        QTest::newRow("stopped favourite")
            << QStringList { u"done"_s }
            << QStringList { u"Open"_s, u"Rename…"_s, u"Edit Tags…"_s, u"Remove from Favourites"_s, QString(),
                   u"Copy Recording ID"_s, QString(), u"Delete…"_s };
        // The title counts the whole selection, 2, although one of the two is live and would be
        // left out of the deletion.
        QTest::newRow("live and stopped")
            << QStringList { u"live"_s, u"done"_s } << QStringList { u"Delete 2 Recordings…"_s };
        // A paused recording counts as live here: with nothing in the selection to delete, the
        // entry stays but is disabled.
        QTest::newRow("all live") << QStringList { u"live"_s, u"paused"_s }
                                  << QStringList { u"Delete 2 Recordings… (disabled)"_s };
        // An id that the list doesn't hold gives an empty menu rather than entries for an unknown
        // recording.
        QTest::newRow("none listed") << QStringList { u"gone"_s } << QStringList {};
    }
    void contextMenuRules()
    {
        QFETCH(QStringList, ids);
        QFETCH(QStringList, titles);
        ViewReady f;
        QCOMPARE(f.view->menuTitles(QSet<QString>(ids.begin(), ids.end())), titles);
        // Of the ids used in the rows, "done" is the one stopped recording, so it is the whole
        // answer when selected; live, paused and unlisted ids drop out.
        QCOMPARE(f.view->model().deletable(QSet<QString>(ids.begin(), ids.end())),
            ids.contains(u"done"_s) ? QSet<QString> { u"done"_s } : QSet<QString> {});
    }

    // A prompt opened on a stored text too long for its field (a field holds 32,767 characters)
    // shows its start, read-only, and its button pressed without a change sends the whole back.
    void aPromptKeepsAStoredTextTooLongForItsFieldWhole_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QByteArray>("sent");
        const QByteArray name(40'000, 'n');
        // Each tag of 20,000 letters would fit the field alone, but the two joined come to over
        // 40,000 and don't. The b added to the second keeps the tags different, so they can't be
        // taken for one.
        const QByteArray tag(20'000, 't');
        QTest::newRow("a 40,000-letter name") << u"Rename…"_s << u"nnnn"_s << "{\"name\":\"" + name + "\"}";
        QTest::newRow("two 20,000-letter tags")
            << u"Edit Tags…"_s << u"tttt"_s << "{\"tags\":[\"" + tag + "\",\"" + tag + "b\"]}";
    }

    void aPromptKeepsAStoredTextTooLongForItsFieldWhole()
    {
        QFETCH(QString, action);
        QFETCH(QString, start);
        QFETCH(QByteArray, sent);
        // One recording carries both the long name and the long tags, so the two data rows share
        // it. Its lengths have to match those in the data slot, where the expected bodies are
        // built.
        const QByteArray list = "{\"sessions\":[{\"id\":\"long\",\"name\":\"" + QByteArray(40'000, 'n')
            + "\",\"status\":\"stopped\",\"startedAt\":\"2025-12-30T10:00:00Z\",\"tags\":[\""
            + QByteArray(20'000, 't') + "\",\"" + QByteArray(20'000, 't') + "b\"]}],\"total\":1}";
        ViewReady f(list);
        QTableView *table = f.view->table();
        // The signal is emitted directly in place of a right click. The handler has to open its
        // menu without blocking, or this line would not return and the search below would never
        // run.
        Q_EMIT table->customContextMenuRequested(table->visualRect(table->model()->index(0, 1)).center());
        QAction *chosen = nullptr;
        for (QMenu *menu : f.view->findChildren<QMenu *>())
            for (QAction *each : menu->actions())
                if (each->text() == action)
                    chosen = each;
        QVERIFY(chosen);
        // As with the menu, the action has to return with its prompt open, because the prompt is
        // looked up on the next line.
        chosen->trigger();
        auto *prompt = f.view->findChild<QInputDialog *>();
        QVERIFY(prompt);
        auto *field = prompt->findChild<QLineEdit *>();
        QVERIFY(field);
        QTRY_VERIFY(prompt->isVisible());
        QVERIFY(field->isReadOnly());
        QVERIFY(field->text().startsWith(start));
        // The field holds a shortened start, so the full text that is sent below can't have come
        // from the field.
        QVERIFY(field->text().size() <= OutsideText::shownLimit + 1);
        f.runner.clearRequests();
        // accept() does what the prompt's own button does, with the text left unchanged.
        prompt->accept();
        // Gives nullopt until the PATCH is in the log, which lets QTRY_VERIFY poll it and lets the
        // compare below read the body.
        const auto patched = [&]() -> std::optional<QByteArray> {
            for (const Test::FakeRequest &request : f.runner.requests())
                if (request.method == "PATCH" && request.path == u"/api/recordings/long")
                    return request.body;
            return std::nullopt;
        };
        QTRY_VERIFY(patched());
        // Both sides are parsed before comparing, so spacing in the body doesn't matter, while a
        // missing letter in a name or tag does.
        QCOMPARE(JSONValue::parse(*patched()), JSONValue::parse(sent));
    }

    void emptyStatesFollowTheFilters()
    {
        ViewReady f(R"({"sessions":[],"total":0})");
        QCOMPARE(f.view->overlay()->showing(), LoadingOverlay::Showing::Empty);
        QCOMPARE(f.view->emptyTitle()->text(), u"No Recordings"_s);
        // isVisibleTo() asks whether the widget would show if the page did, so the answer doesn't
        // hang on the state of the window.
        QVERIFY(f.view->emptyButton()->isVisibleTo(f.view.get()));
        QVERIFY(!f.view->tagButton()->isVisibleTo(f.view.get())); // no tags anywhere
        QVERIFY(!f.view->liveBanner()->isVisibleTo(f.view.get()));
        // Title and buttons are compared straight after setTag(), so they have to follow the
        // filter itself and not wait for the list to be read again.
        f.view->model().setTag(u"work"_s);
        QCOMPARE(f.view->emptyTitle()->text(), u"No Matches"_s);
        QVERIFY(!f.view->emptyButton()->isVisibleTo(f.view.get()));
        QVERIFY(f.view->tagButton()->isVisibleTo(f.view.get())); // a chosen tag can still be cleared
        QCOMPARE(f.view->tagButton()->text(), u"work"_s);
        f.view->model().setTag(u"R&D"_s); // its ampersand shows, no mnemonic
        // A button shows a doubled ampersand as a single one; a lone one would vanish and
        // underline the D.
        QCOMPARE(f.view->tagButton()->text(), u"R&&D"_s);
        f.view->model().setTag(u"work"_s);
        QCOMPARE(f.view->subtitle()->text(), u"0 recordings"_s);
    }

    void doubleClickOpensTheViewerAndBackReturns()
    {
        ViewReady f;
        QTableView *table = f.view->table();
        const QModelIndex first = table->model()->index(0, 1);
        // Read from the row as the table sorts it, so the test doesn't depend on which recording
        // comes first.
        const QString id = first.data(RecordingTableModel::IdRole).toString();
        table->selectRow(0);
        // An item view reports a double click when it falls on the index that was pressed last, so
        // a press on the same cell goes first.
        QTest::mousePress(table->viewport(), Qt::LeftButton, {}, table->visualRect(first).center());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(first).center());
        QVERIFY(f.view->viewer());
        QCOMPARE(f.view->viewer()->model().sessionId(), id);
        QVERIFY(!table->isVisible());
        // Alt+Left is sent to the page, which has to handle the way back while the viewer covers
        // the table.
        QTest::keyClick(f.view.get(), Qt::Key_Left, Qt::AltModifier);
        QTRY_VERIFY(table->isVisible());
    }

    // A part of the recording that failed or came in another shape is named over the viewer, and
    // never shows as a recording without it ("No Frames" under a header of 31 frames, no events);
    // Retry asks for it again, and its banner goes once it reads.
    void aPartThatCantBeReadIsNamedNotShownAsNone_data()
    {
        QTest::addColumn<QString>("tail");
        QTest::addColumn<Test::FakeResponse>("reply");
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("reason");
        // This text stands for a reply that is valid JSON but lacks the expected list. Where the
        // runner sends an error field, as in the rows with "disk" and "x", its own words are the
        // reason.
        const QString unreadable = u"The runner's reply couldn't be read."_s;
        QTest::newRow("frames fail") << u"/frames/list"_s
                                     << Test::FakeResponse::json(R"({"error":"disk"})", 500) << u"frames"_s
                                     << u"disk"_s;
        QTest::newRow("frames of another shape")
            << u"/frames/list"_s << Test::FakeResponse::json(R"({"frames":{"0":1}})") << u"frames"_s
            << unreadable;
        QTest::newRow("events of another shape")
            << u"/events"_s << Test::FakeResponse::json(R"({"items":[]})") << u"events"_s << unreadable;
        QTest::newRow("notes fail") << u"/annotations"_s << Test::FakeResponse::json(R"({"error":"x"})", 503)
                                    << u"notes"_s << u"x"_s;
    }

    void aPartThatCantBeReadIsNamedNotShownAsNone()
    {
        QFETCH(QString, tail);
        QFETCH(Test::FakeResponse, reply);
        QFETCH(QString, named);
        QFETCH(QString, reason);
        ViewReady f;
        const QString base = u"/api/recordings/done"_s;
        f.runner.route("GET", base,
            Test::FakeResponse::json(
                R"({"session":{"id":"done","name":"Older","status":"stopped","metadata":{"totalFrames":31}}})"));
        // An empty but readable frame list, so in the events and notes rows frames are not among
        // the failed parts and the stage says "No Frames".
        f.runner.route("GET", base + u"/frames/list"_s, Test::FakeResponse::json(R"({"frames":[]})"));
        // This has to come after the default frame route: in the two frames rows both name the
        // same path, and the failing reply must be the one that holds.
        f.runner.route("GET", base + tail, reply);
        f.view->model().open(u"done"_s);
        RecordingViewerView *viewer = f.view->viewer();
        QVERIFY(viewer);
        QTRY_VERIFY(!viewer->partsBanner()->isHidden());
        QCOMPARE(viewer->partsBanner()->message(), u"Couldn't load: "_s + named + u".\n"_s + reason);
        // The 31 comes from the recording's metadata and not from the frame list, so the header
        // keeps it when the list can't be read.
        QVERIFY(viewer->model().subtitle().text().endsWith(u"31 frames"_s));
        const bool frames = named == u"frames";
        QCOMPARE(viewer->stage()->stateText().startsWith(u"No Frames"_s), !frames); // read as none otherwise
        QCOMPARE(viewer->stage()->stateText().startsWith(u"Frames Unavailable"_s), frames);
        // A tab whose part failed has no number. "Events (0)" would claim that the events were
        // read and that there were none, and the list's empty title must stay away for the same
        // reason.
        if (named == u"events") {
            QCOMPARE(viewer->inspector()->tabText(0), u"Events"_s);
            QVERIFY(!viewer->eventsList()->emptyTitle()->isVisibleTo(viewer));
        }
        if (named == u"notes") {
            QCOMPARE(viewer->inspector()->tabText(1), u"Notes"_s);
            QVERIFY(viewer->notesEmpty()->isHidden());
        }

        // Taken before the click so that the check for before + 1 proves that Retry asked for this
        // part exactly once more.
        const int before = f.count("GET", (base + tail).toUtf8());
        // The good reply has to use the key of the part under test, frames, events or annotations,
        // because a list under another key counts as unreadable.
        f.runner.route("GET", base + tail,
            Test::FakeResponse::json(frames ? R"({"frames":[]})"
                    : named == u"events"    ? R"({"events":[]})"
                                            : R"({"annotations":[]})"));
        viewer->partsBanner()->retryButton()->click();
        QTRY_VERIFY(viewer->partsBanner()->isHidden());
        QCOMPARE(f.count("GET", (base + tail).toUtf8()), before + 1);
        if (frames)
            QVERIFY(viewer->stage()->stateText().startsWith(u"No Frames"_s)); // read: it has none
    }

    // Frames 0, 1, 2 in red, green, blue: the stage's centre pixel names the frame shown.
    void stageKeyScript()
    {
        ViewReady f;
        const QString base = u"/api/recordings/done"_s;
        // Set before openDone(), which starts the reading. The frameIndex of 1 ties the click to
        // the green frame, which step 8 relies on.
        f.runner.route("GET", base + u"/events"_s,
            Test::FakeResponse::json(
                R"({"events":[{"type":"mouse_click","frameIndex":1,"data":{"button":"left","x":4,"y":5}}]})"));
        f.frames[u"0"_s] = f.image(Qt::red, { 64, 40 });
        // One frame is a JPEG, so both image formats pass through the viewer. JPEG is lossy, hence
        // the tolerance in the colour check below.
        f.frames[u"1"_s] = f.image(Qt::green, { 64, 40 }, "JPEG");
        f.frames[u"2"_s] = f.image(Qt::blue, { 64, 40 });
        RecordingViewerView *viewer = f.openDone(R"({"frames":[{"index":0},{"index":1},{"index":2}]})");
        QVERIFY(viewer);
        QTRY_COMPARE(viewer->titleLabel()->text(), u"Older"_s);
        RecordingStage *stage = viewer->stage();
        const auto centre = [&] { return ViewReady::centre(stage); };
        // Runs the fixture's clock until the centre is within 40 of the wanted colour on each
        // channel, and gives false if that doesn't happen. Polling is needed because a frame may
        // still have to be fetched and decoded after the key press.
        const auto shows = [&](QColor colour) {
            return f.clock.runUntil(
                [&] {
                    const QColor c = centre();
                    return std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40
                        && std::abs(c.blue() - colour.blue()) < 40;
                },
                3000, 20);
        };
        QVERIFY2(shows(Qt::red), "step 1: the first frame");
        QCOMPARE(viewer->frameLabel()->text(), u"Frame 1 of 3"_s);
        QTRY_COMPARE(viewer->eventsList()->filtered()->rowCount(), 1);
        // A short page is the last: no "+"; the click's frame carries a tick.
        QCOMPARE(viewer->inspector()->tabText(0), u"Events (1)"_s);
        QCOMPARE(viewer->inspector()->tabText(1), u"Notes (0)"_s);
        QCOMPARE(viewer->inspector()->tabText(2), u"AI (0)"_s);
        QCOMPARE(viewer->scrubber()->count(), 3);
        // The actions are found by their text and triggered without opening the menu, so a changed
        // title makes the clipboard check below fail.
        for (QAction *action : viewer->exportButton()->menu()->actions())
            if (action->text() == u"Copy Recording ID")
                action->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), u"done"_s);
        QTest::keyClick(stage, Qt::Key_Right);
        QVERIFY2(shows(Qt::green), "step 2: Right");
        QTest::keyClick(stage, Qt::Key_End);
        QVERIFY2(shows(Qt::blue), "step 3: End");
        QTest::keyClick(stage, Qt::Key_Home);
        QVERIFY2(shows(Qt::red), "step 4: Home");
        QTest::keyClick(stage, Qt::Key_Space);
        QVERIFY(viewer->model().playing());
        // Playback runs on the fixture's clock, so the second passes without real waiting and
        // takes the stage from frame 0 to frame 1.
        f.clock.advance(1000);
        QVERIFY2(shows(Qt::green), "step 5: one second of playback");
        // The same key does two things during playback: it stops it and goes from frame 1 back to
        // frame 0.
        QTest::keyClick(stage, Qt::Key_Left);
        QVERIFY(!viewer->model().playing());
        QVERIFY2(shows(Qt::red), "step 6: Left stops and steps back");
        FrameScrubber *scrubber = viewer->scrubber();
        // The last pixel inside the scrubber has to reach the last frame, position 2 of 0 to 2.
        QTest::mouseClick(
            scrubber, Qt::LeftButton, {}, QPoint(scrubber->width() - 1, scrubber->height() / 2));
        QVERIFY2(shows(Qt::blue), "step 7: a click at the scrubber's end");
        QCOMPARE(viewer->model().position(), 2);
        // Picking the click event shows its frame.
        QListView *events = viewer->eventsList()->list();
        // The click is placed through the filtered model, which is the one the list shows.
        QTest::mouseClick(events->viewport(), Qt::LeftButton, {},
            events->visualRect(viewer->eventsList()->filtered()->index(0, 0)).center());
        QVERIFY2(shows(Qt::green), "step 8: the click event's frame");
        // Zoom: the menu, then a pinch relative to where it started, within 1 to 4.
        for (QAction *action : viewer->zoomButton()->menu()->actions())
            if (action->text() == u"200%")
                action->trigger();
        QCOMPARE(viewer->zoomButton()->text(), u"200%"_s);
        // Zoomed in, the stage grows beyond the scroll area's viewport instead of being fitted to
        // it.
        QTRY_VERIFY(stage->width() > viewer->stageArea()->viewport()->width());
        QVERIFY2(shows(Qt::green), "step 9: zoomed in, the same frame");
        // The pinch starts from the 200% chosen in the menu: 2 × 1.185 = 2.37, shown as 237%. The
        // next factor would give 2 × 0.1 = 0.2, which is held at the lower limit of 1 and reads
        // "Fit".
        viewer->model().pinch(1.185);
        QCOMPARE(viewer->zoomButton()->text(), u"237%"_s);
        viewer->model().pinch(0.1);
        QCOMPARE(viewer->zoomButton()->text(), u"Fit"_s);
        // Ends the gesture, so the next pinch takes its start from the zoom reached, 1. 1 × 9 = 9
        // is then held at the upper limit of 4.
        viewer->model().endPinch();
        viewer->model().pinch(9);
        QCOMPARE(viewer->model().zoom(), 4.0);
        // A zoom this close to 1 counts as Fit, so a tiny remainder doesn't leave the stage in its
        // zoomed, scrolling state.
        viewer->model().setZoom(1.0005);
        QCOMPARE(viewer->zoomButton()->text(), u"Fit"_s);
        QTRY_VERIFY(viewer->stageArea()->widgetResizable());
        // Width decides here: 100 × 2 = 200 leaves 24 of the 224 free, and the height follows with
        // the same factor, 50 × 2 = 100, so the proportions stay.
        QCOMPARE(RecordingViewerModel::zoomBase(QSizeF(100, 50), QSizeF(224, 224)), QSizeF(200, 100));
        Test::saveShot(*f.view, u"recording-viewer"_s);
        // The AI tab: a summary holding markup shows it as text.
        f.runner.route("GET", base + u"/summary"_s,
            Test::FakeResponse::json(R"({"summary":"**Sum** <img src=x onerror=alert(1)>"})"));
        // waitFor() runs the event loop until the coroutine has finished, so the summary and its
        // labels can be compared without polling.
        QCoro::waitFor(viewer->model().loadAI());
        // Finding the tag in the plain text shows that it was kept as characters; had it been read
        // as an image, it would be missing here.
        QVERIFY(viewer->summaryView()->toPlainText().contains(u"<img"_s));
        QCOMPARE(viewer->summarizeButton()->text(), u"Regenerate"_s);
        QCOMPARE(viewer->aiHint()->text(),
            u"Analyze the recording to find steps worth turning into a workflow."_s);
        // Once the viewer is closed, the local pointers to it, its stage and its scrubber must not
        // be used any more.
        QTest::keyClick(f.view.get(), Qt::Key_Left, Qt::AltModifier);
        QTRY_VERIFY(!f.view->viewer());
    }

    // Frames larger than the stage: one of one-pixel black and white stripes, one red. Scaled
    // smoothly the stripes average to grey; the fast way they would stay black or white.
    void aPausedFrameIsScaledSmoothlyAndSteppingShowsTheNext()
    {
        ViewReady f;
        QImage stripes(2400, 1200, QImage::Format_RGB32);
        // Columns alternate between black and white, pixel by pixel, so any reduction that mixes
        // neighbours gives a grey near the middle of 0 to 255.
        for (int x = 0; x < stripes.width(); ++x)
            for (int y = 0; y < stripes.height(); ++y)
                stripes.setPixel(x, y, x % 2 ? 0xffffffff : 0xff000000);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        stripes.save(&buffer, "PNG");
        f.frames[u"0"_s] = png;
        f.frames[u"1"_s] = f.image(Qt::red, { 2400, 1200 });
        RecordingViewerView *viewer = f.openDone(R"({"frames":[{"index":0},{"index":1}]})");
        QVERIFY(viewer);
        RecordingStage *stage = viewer->stage();
        const auto centre = [&] { return ViewReady::centre(stage); };
        // Equal channels strictly between 40 and 215 can't be plain black, plain white or the red
        // of the other frame.
        const auto grey = [&] {
            const QColor c = centre();
            return c.red() > 40 && c.red() < 215 && c.red() == c.green() && c.green() == c.blue();
        };
        // Polled, since the smooth picture need not be the first one the stage paints.
        QVERIFY2(f.clock.runUntil(grey, 3000, 20), qPrintable(centre().name()));
        QTest::keyClick(stage, Qt::Key_Right);
        // An even red stays the same red however it is scaled, so this compare can be exact.
        QVERIFY(f.clock.runUntil([&] { return centre() == QColor(Qt::red); }, 3000, 20));
        QTest::keyClick(stage, Qt::Key_Left);
        // Going back has to bring the smooth stripes again, not the red frame and not a fast
        // version of the stripes.
        QVERIFY2(f.clock.runUntil(grey, 3000, 20), qPrintable(centre().name()));
        QCOMPARE(viewer->frameLabel()->text(), u"Frame 1 of 2"_s);
    }

    void theStarTogglesTheFavourite()
    {
        ViewReady f;
        f.actions[u"PATCH /api/recordings/done"_s]
            = Test::FakeResponse::json(R"({"session":{"id":"done","name":"Older","isFavorite":false}})");
        QTableView *table = f.view->table();
        // The row is looked up by id because sorting decides where the recording stands; the star
        // sits in column 0.
        QModelIndex star;
        for (int row = 0; row < table->model()->rowCount(); ++row)
            if (table->model()->index(row, 0).data(RecordingTableModel::IdRole) == u"done"_s)
                star = table->model()->index(row, 0);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(star).center());
        QTRY_VERIFY(!f.view->model().find(u"done"_s)->isFavorite);
        // The recording was a favourite, so the click asks for false, and the body holds that
        // single field so that nothing else of the recording is changed.
        QCOMPARE(f.runner.lastRequest().body, R"({"isFavorite":false})");
    }

    void permissionBannerShowsTheTextAsItCameAndCloses()
    {
        ViewReady f;
        f.pushEvent(
            R"({"type":"recording_permission_warning","payload":{"sessionId":"live","message":"<b>Denied</b>"}})");
        RecordingPermissionBanner *banner = f.view->permissionBanner();
        QTRY_VERIFY(banner->isVisible());
        QCOMPARE(banner->text()->text(), u"<b>Denied</b>"_s);
        // PlainText makes the label show the tags as characters. With automatic detection, the
        // same string would be shown as bold text.
        QCOMPARE(banner->text()->textFormat(), Qt::PlainText);
        banner->closeButton()->click();
        QVERIFY(!banner->isVisible());
    }

    // Why a summary couldn't be read is the runner's: a megabyte of it shows its start after our words.
    void aSummaryThatCouldNotBeReadSaysWhyInBrief()
    {
        ViewReady f;
        RecordingViewerView *viewer = f.openDone(R"({"frames":[{"index":0}]})");
        QVERIFY(viewer);
        // Set after the viewer opened but before loadAI(), the call whose outcome is checked here.
        f.runner.route("GET", u"/api/recordings/done/summary"_s,
            Test::FakeResponse::json(R"({"error":")" + QByteArray(1'000'000, 'e') + R"("})", 503));
        QCoro::waitFor(viewer->model().loadAI());
        const QString shown = viewer->summaryState()->text();
        QVERIFY2(shown.startsWith(u"Couldn't load the summary: "_s), qPrintable(shown.left(40)));
        QVERIFY(shown.contains(u"eee"_s));
        // The bound leaves room for the viewer's own words in front of the shortened reason and is
        // far below the million letters sent.
        QVERIFY(shown.size() <= 2 * OutsideText::shownLimit);
    }

    // A megabyte warning shows its start: the whole of it laid out in the banner held the window.
    void permissionBannerShowsTheStartOfALongWarning()
    {
        ViewReady f;
        const QString huge(1'000'000, u'w');
        f.pushEvent(R"({"type":"recording_permission_warning","payload":{"sessionId":"live","message":")"
            + huge.toUtf8() + R"("}})");
        RecordingPermissionBanner *banner = f.view->permissionBanner();
        QTRY_VERIFY(banner->isVisible());
        QVERIFY(banner->text()->text().startsWith(u"www"));
        // The banner puts none of its own words in front, as the check on the first letters shows,
        // so the length limit here falls on the warning's text alone.
        QVERIFY(banner->text()->text().size() <= 2 * OutsideText::shownLimit);
    }

    // A note whose add failed stays in its prompt, with why; it closes once the runner took it.
    void aNoteStaysInItsPromptUntilItWasAdded()
    {
        ViewReady f;
        RecordingViewerView *viewer = f.openDone(R"({"frames":[{"index":0},{"index":1}]})");
        QVERIFY(viewer);
        // The button has no accessor on the viewer, so it is found by its text among the viewer's
        // children.
        QPushButton *add = nullptr;
        for (QPushButton *button : viewer->findChildren<QPushButton *>())
            if (button->text() == u"Add Note"_s)
                add = button;
        QVERIFY(add);
        // The button need not be enabled as soon as the viewer opens, and a click on a disabled
        // one would do nothing.
        QTRY_VERIFY(add->isEnabled());
        f.actions[u"POST /api/recordings/done/annotations"_s]
            = Test::FakeResponse::json(R"({"error":"Disk full"})", 507);
        add->click();
        // Looks for a visible dialog at each call and gives null when there is none, so the wait
        // can poll it until the prompt is up.
        const auto prompt = [viewer]() -> QDialog * {
            for (QDialog *dialog : viewer->findChildren<QDialog *>())
                if (dialog->isVisible())
                    return dialog;
            return nullptr;
        };
        QTRY_VERIFY(prompt());
        // The QPointer turns null if the dialog is deleted on closing, so the checks further down
        // can ask about it without touching a deleted object.
        QPointer<QDialog> shown = prompt();
        auto *field = shown->findChild<QLineEdit *>();
        QVERIFY(field);
        QTest::keyClicks(field, u"Checkout froze here"_s);
        QTest::keyClick(field, Qt::Key_Return);
        // The request is out at this point and the prompt must still be open, as the outcome isn't
        // known until the reply is read.
        QTRY_VERIFY(f.runner.lastRequest().method == "POST");
        QVERIFY2(shown && shown->isVisible(), "the prompt closed before its note was added");
        // The lambda is called anew at each try, so the labels are searched again until one of
        // them shows the runner's reason.
        QTRY_VERIFY([&] {
            for (QLabel *label : shown->findChildren<QLabel *>())
                if (label->isVisible() && label->text().contains(u"Disk full"_s))
                    return true;
            return false;
        }());
        // The typed note has to be left in the field, because the next Return sends it again
        // without retyping.
        QCOMPARE(field->text(), u"Checkout froze here"_s);

        f.actions[u"POST /api/recordings/done/annotations"_s] = Test::FakeResponse::json(R"({"id":"n9"})");
        QTest::keyClick(field, Qt::Key_Return);
        // Either way of closing counts, a dialog deleted or one merely hidden.
        QTRY_VERIFY(!shown || !shown->isVisible());
    }

    void startSheetSettingsAndOutcomes()
    {
        // The sheet needs no page behind it, so the plain fixture is enough, here mainly for its
        // clock.
        Test::RecordingsFixture f;
        f.makeReady();
        QList<JSONValue> sent;
        // What the start call gives back: a text means that it failed and why, nullopt that it
        // went through. The lambda reads this variable by reference, so changing it between clicks
        // changes the outcome. It and the list of sent values are declared before the sheet, and
        // so outlive it.
        std::optional<ShownText> answer = Outside(u"No permission"_s).wrapped();
        RecordingStartSheet sheet(
            [&](QString name, QString mode, JSONValue settings) -> QCoro::Task<std::optional<ShownText>> {
                sent.append(JSONValue::object(
                    { { u"name"_s, name }, { u"mode"_s, mode }, { u"settings"_s, settings } }));
                co_return answer;
            },
            f.clock.now());
        sheet.show();
        // A reference to the sheet's own form, so values set on it below are the ones the next
        // click on Start sends.
        RecordingStartForm &form = sheet.form();
        // Whole rates lose their decimals, while 2.5 keeps its one.
        QCOMPARE(RecordingStartForm::frameRateLabel(1.0), u"1 fps"_s);
        QCOMPARE(RecordingStartForm::frameRateLabel(2.5), u"2.5 fps"_s);
        QCOMPARE(RecordingStartForm::frameRateLabel(10.0), u"10 fps"_s);

        // Nothing captured: disabled whatever privacy or AI say; one capture back: enabled.
        const auto toggle = [&](const QString &title) {
            for (QCheckBox *box : sheet.findChildren<QCheckBox *>())
                if (box->text() == title)
                    box->click();
        };
        toggle(u"Screen frames"_s);
        // Without screen frames a frame rate has no use, so its row goes, yet the rate is still
        // part of the settings sent below.
        QVERIFY(!sheet.frameRateRow()->isVisible());
        toggle(u"Mouse clicks and movement"_s);
        toggle(u"Keyboard"_s);
        QVERIFY(!sheet.startButton()->isEnabled());
        toggle(u"Keyboard"_s);
        QVERIFY(sheet.startButton()->isEnabled());

        // A name of nothing but spaces and a tab is sent as an empty string.
        form.name = u"  \t "_s;
        // The form counts in minutes and the request in milliseconds: 60 × 60 × 1000 = 3600000.
        form.maxMinutes = 60;
        sheet.startButton()->click();
        QTRY_COMPARE(sent.size(), 1);
        QTRY_VERIFY(sheet.errorLabel()->isVisible());
        QCOMPARE(sheet.errorLabel()->text(), u"No permission"_s);
        // A failed start leaves the sheet open with its choices, so the user can try again from
        // there.
        QVERIFY(sheet.isVisible());
        // Screen and mouse are off and the keyboard is on again after its two clicks. The compare
        // is on the serialized text, so the order of the keys counts too.
        QCOMPARE(sent[0].serialize().value(),
            R"({"name":"","mode":"manual","settings":{"captureKeyboard":true,"captureMouse":false,"captureScreen":false,"frameRate":1,"autoAnalyze":true,"privacyMode":false,"maxDuration":3600000}})");

        answer = std::nullopt;
        // Zero minutes means no limit: the key is left out of the settings, as a duration of 0
        // would be a limit in itself.
        form.maxMinutes = 0;
        sheet.startButton()->click();
        QTRY_VERIFY(!sheet.isVisible());
        QVERIFY(!sent[1]["settings"].contains(u"maxDuration"));
    }
};

// Adds the class to the test registry. The moc output has to be included below it because the
// class with Q_OBJECT is defined in a source file and not in a header.
PELORIN_TEST(tst_RecordingsView)
#include "tst_RecordingsView.moc"
