/*
 * Tests the frame scrubber and the events list of a recording viewer. The scrubber is tried first
 * through its static geometry functions with plain numbers, then as a shown widget fed with mouse
 * and key input. The list tests decode small JSON fixtures into events, hand them to
 * RecordingEventsList and read the outcome through its filter model, which sits between the source
 * model and the view. Events are told apart by the ids the fixtures assign, so an expected filter
 * result is a list of ids in shown order.
 */
#include "Recordings/FrameScrubber.h"
#include "Recordings/RecordingEventsList.h"
#include "TestRegistry.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// Decoding is lenient, so a fixture may leave fields out; text that doesn't parse becomes a
// default JSONValue. The id is written after decoding, so the JSON needs none.
RecordingEvent viewerEvent(qint64 id, const char *json)
{
    // Fixtures name only what a test looks at.
    RecordingEvent event = JSONDecoder::decode<RecordingEvent>(
        JSONValue::parse(json).value_or(JSONValue()), JSONDecoder::Mode::Lenient)
                               .value();
    event.id = id;
    return event;
}

// Ids equal positions, so tests can name rows by id. Events 0 and 1 share frame 7, while 2 and 4
// have no frame at all.
QList<RecordingEvent> sampleEvents()
{
    return {
        viewerEvent(0, R"({"type":"mouse_click","frameIndex":7,"data":{"button":"left","x":4.9,"y":5}})"),
        viewerEvent(1, R"({"type":"keyboard","frameIndex":7,"data":{"key":"p","modifiers":["cmd"]}})"),
        viewerEvent(2, R"({"type":"screen_change","data":{"app":"Finder"}})"),
        viewerEvent(3, R"({"type":"mouse_move","frameIndex":8,"data":{"x":1,"y":2}})"),
        viewerEvent(4, R"({"type":"drag_start"})"),
    };
}

// Maps every filter row back to the source model, because the two row numbers differ as soon as
// something is hidden: with only event 4 shown, filter row 0 is source row 4.
QList<qint64> shownEventIds(const RecordingEventsList &list)
{
    QList<qint64> ids;
    const RecordingEventsFilter *filter = list.filtered();
    const auto *rows = qobject_cast<const RecordingEventsModel *>(filter->sourceModel());
    for (int row = 0; row < filter->rowCount(); ++row)
        ids.append(rows->event(filter->mapToSource(filter->index(row, 0)).row()).id);
    return ids;
}

} // namespace

class tst_RecordingViewerParts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A position is x / W × (count − 1), rounded and kept between 0 and count − 1. With two
    // positions, 49 gives 0.49 and so 0, while 50 gives 0.5 and so 1.
    void scrubberGeometryFollowsTheWorkedNumbers()
    {
        // count 2, W 100: a press at 49 → 0, 50 → 1, 150 → 1, −20 → 0.
        QCOMPARE(FrameScrubber::positionAt(49, 100, 2), 0);
        QCOMPARE(FrameScrubber::positionAt(50, 100, 2), 1);
        QCOMPARE(FrameScrubber::positionAt(150, 100, 2), 1);
        QCOMPARE(FrameScrubber::positionAt(-20, 100, 2), 0);
        QCOMPARE(FrameScrubber::positionAt(std::nan(""), 100, 2), 0);
        // 0.5 × 2 steps is 1. Dividing by the real width would make the fraction 1 and land on
        // position 2.
        QCOMPARE(FrameScrubber::positionAt(0.5, 0.5, 3), 1); // below 1 wide, x itself is the fraction
        // count 11, W 200: the last position fills the track and the thumb stops at W − 6.
        QCOMPARE(FrameScrubber::xOf(10, 200, 11), 200.0);
        QCOMPARE(FrameScrubber::thumbOffset(10, 200, 11), 194.0);
        QCOMPARE(FrameScrubber::thumbOffset(0, 200, 11), 0.0);
        QCOMPARE(FrameScrubber::thumbOffset(0, 200, 1), 0.0);
        // The thumb travels only 194, so the middle of 11 positions is 194 × 5 / 10 = 97, while
        // the track's fill would end at 100.
        QCOMPARE(FrameScrubber::thumbOffset(5, 200, 11), 97.0);
        // Markers on the same whole pixel share one tick; none with a single frame.
        QCOMPARE(FrameScrubber::tickPlaces({ 3, 4 }, 200, 1001), QList<int> { 0 });
        // Markers 3 and 4 fall at 200 × 3 / 1000 = 0.6 and at 0.8, both cut to pixel 0; rounding
        // would give 1. The repeated 3 adds no tick.
        QCOMPARE(FrameScrubber::tickPlaces({ 3, 4, 500, 3 }, 200, 1001), (QList<int> { 0, 100 }));
        QVERIFY(FrameScrubber::tickPlaces({ 0 }, 200, 1).isEmpty());
    }

    void scrubbingCallsBackBeforeMovingAndAdjustingDoesNot()
    {
        FrameScrubber scrubber;
        scrubber.resize(100, 30);
        scrubber.show();
        // Both signals write to one log, so it proves their order too: the scrubbed handler reads
        // the value while it is still the old one.
        QList<QString> log;
        connect(&scrubber, &FrameScrubber::scrubbed, &scrubber,
            [&] { log.append(u"scrub at "_s + QString::number(scrubber.value())); });
        connect(&scrubber, &QAbstractSlider::valueChanged, &scrubber,
            [&](int value) { log.append(u"move to "_s + QString::number(value)); });

        // No frames: nothing at all.
        QTest::mousePress(&scrubber, Qt::LeftButton, {}, QPoint(60, 15));
        QTest::mouseRelease(&scrubber, Qt::LeftButton, {}, QPoint(60, 15));
        QVERIFY(log.isEmpty());
        QCOMPARE(scrubber.valueText(), u"No frames"_s);

        // At width 100, x 56 is 5.6 and goes to 6, and x 95 is 9.5 and goes to 10. The release
        // logs nothing.
        scrubber.setCount(11);
        QTest::mousePress(&scrubber, Qt::LeftButton, {}, QPoint(56, 15));
        QTest::mouseMove(&scrubber, QPoint(95, 15));
        QTest::mouseRelease(&scrubber, Qt::LeftButton, {}, QPoint(95, 15));
        QCOMPARE(log, (QStringList { u"scrub at 0"_s, u"move to 6"_s, u"scrub at 6"_s, u"move to 10"_s }));
        QCOMPARE(scrubber.valueText(), u"Frame 11 of 11"_s);

        log.clear();
        scrubber.setFocus();
        // Keys move the value without a scrubbed call. At either end the value stays the same, and
        // valueChanged isn't emitted for an unchanged value.
        QTest::keyClick(&scrubber, Qt::Key_Right); // already last
        QTest::keyClick(&scrubber, Qt::Key_Left);
        QCOMPARE(log, QStringList { u"move to 9"_s });
        scrubber.setValue(0);
        log.clear();
        QTest::keyClick(&scrubber, Qt::Key_Left);
        QVERIFY(log.isEmpty());
    }

    void eventsFilterByTypeAndSearch_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("redact");
        QTest::addColumn<QList<qint64>>("shown");
        QTest::newRow("all") << u"all"_s << QString() << false << QList<qint64> { 0, 1, 2, 3, 4 };
        QTest::newRow("screen changes only under All")
            << u"window_change"_s << QString() << false << QList<qint64> {};
        QTest::newRow("a blank matches every event")
            << u"all"_s << u" "_s << false << QList<qint64> { 0, 1, 2, 3, 4 };
        QTest::newRow("titles in any case") << u"all"_s << u"CLICK"_s << false << QList<qint64> { 0 };
        // Modifiers and key are searched as one text, cmd+p, in any case. With redaction on, its
        // parts must not match, or a search would reveal what the row hides.
        QTest::newRow("keys in capitals") << u"keyboard"_s << u"CMD+P"_s << false << QList<qint64> { 1 };
        QTest::newRow("hidden keys are not found") << u"all"_s << u"+p"_s << true << QList<qint64> {};
        QTest::newRow("clicks with left") << u"mouse_click"_s << u"Left"_s << false << QList<qint64> { 0 };
        QTest::newRow("derived titles") << u"all"_s << u"drag start"_s << false << QList<qint64> { 4 };
        QTest::newRow("coordinates truncated") << u"all"_s << u"(4, 5)"_s << false << QList<qint64> { 0 };
    }
    void eventsFilterByTypeAndSearch()
    {
        QFETCH(QString, type);
        QFETCH(QString, search);
        QFETCH(bool, redact);
        QFETCH(QList<qint64>, shown);
        RecordingEventsList list;
        list.setEvents(sampleEvents());
        list.setRedactKeys(redact);
        list.typePicker()->setCurrentIndex(list.typePicker()->findData(type));
        list.searchField()->setText(search);
        QCOMPARE(shownEventIds(list), shown);
    }

    void eventsListPagesMarksTheFrameAndShowsEmptyStates()
    {
        RecordingEventsList list;
        list.resize(300, 400);
        // Attached before the first events arrive, so inconsistent signals or indexes in any later
        // step fail the test.
        QAbstractItemModelTester tester(
            list.filtered(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy more(&list, &RecordingEventsList::loadMoreRequested);
        QSignalSpy picked(&list, &RecordingEventsList::eventSelected);
        list.show();
        // The first flag says the list is complete, the second that a page is loading. No Events
        // may appear only for a complete list; with more to come the title stays hidden even
        // without rows.
        list.setPaging(true, false);
        QVERIFY(list.emptyTitle()->isVisible());
        QCOMPARE(list.emptyTitle()->text(), u"No Events"_s);
        QVERIFY(list.loadMoreRow()->isHidden());

        // A first page with more to come: the short list has the load-more row in view.
        list.setPaging(false, false);
        QVERIFY(!list.emptyTitle()->isVisible());
        list.setEvents(sampleEvents().mid(0, 3));
        QCOMPARE(more.size(), 1);
        list.setPaging(false, true);
        QVERIFY(!list.loadMoreButton()->isVisible());
        // The next page is inserted after the rows already shown.
        QSignalSpy inserted(list.filtered(), &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(list.filtered(), &QAbstractItemModel::modelReset);
        // The longer list begins with the same three events, so one insertion of two rows is
        // enough. A reset would cost the view its selection.
        list.setEvents(sampleEvents());
        list.setPaging(true, false);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(reset.size(), 0);
        QVERIFY(list.loadMoreRow()->isHidden());

        list.setCurrentFrameIndex(7);
        QList<bool> current;
        for (int row = 0; row < 5; ++row)
            current.append(list.filtered()->index(row, 0).data(RecordingEventsModel::CurrentRole).toBool());
        QCOMPARE(current, (QList<bool> { true, true, false, false, false }));

        // A click on a row without a frame still reports it.
        QListView *view = list.list();
        QTest::mouseClick(
            view->viewport(), Qt::LeftButton, {}, view->visualRect(list.filtered()->index(2, 0)).center());
        QCOMPARE(picked.size(), 1);
        QCOMPARE(picked.first().first().value<RecordingEvent>().id, 2);

        // There are events now, but none passes the filter, which calls for a different title than
        // an empty recording.
        list.typePicker()->setCurrentIndex(list.typePicker()->findData(u"window_change"_s));
        QVERIFY(list.emptyTitle()->isVisible());
        QCOMPARE(list.emptyTitle()->text(), u"No Matches"_s);
        list.resetFilters();
        QCOMPARE(list.filtered()->rowCount(), 5);
        QVERIFY(list.searchField()->text().isEmpty());
    }

    void eventTitles()
    {
        // Window change, with its small c, is a fixed title. Built titles turn underscores into
        // spaces and give each word one capital, as drag_START becomes Drag Start.
        QCOMPARE(RecordingEventsModel::title(Outside(u"mouse_click"_s)), u"Click"_s);
        QCOMPARE(RecordingEventsModel::title(Outside(u"window_change"_s)), u"Window change"_s);
        QCOMPARE(RecordingEventsModel::title(Outside(u"drag_START"_s)), u"Drag Start"_s);
        QCOMPARE(RecordingEventsModel::title(Outside(u"event"_s)), u"Event"_s);
    }

    // A type of the runner's own, a megabyte long, is titled from its word: the row shows its
    // bounded start, and a search still finds it by its end.
    void anUnknownTypeShowsItsStart()
    {
        // The word has over a million letters, so a failure prints the title's length and not the
        // title.
        RecordingEvent event;
        event.type = Outside(QString(1 << 20, u't') + u"_zebra"_s);
        RecordingEventsList list;
        list.setEvents({ event });
        QCOMPARE(list.filtered()->rowCount(), 1);
        const QString shown = list.filtered()->index(0, 0).data(RecordingEventsModel::TitleRole).toString();
        QVERIFY2(shown.startsWith(u"Ttt") && shown.size() <= OutsideText::rowLimit + 1,
            qPrintable(QString::number(shown.size())));
        list.searchField()->setText(u"zebra"_s);
        QCOMPARE(list.filtered()->rowCount(), 1);
    }
};

// The class uses Q_OBJECT inside a .cpp, so its moc output has to be included here, after the
// class definition.
PELORIN_TEST(tst_RecordingViewerParts)
#include "tst_RecordingViewerParts.moc"
