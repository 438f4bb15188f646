/*
 * Feeds JSON text to the decoder in its Runner mode and checks the records that come out: which
 * texts are refused, which defaults fill the gaps, and what names, durations and descriptions are
 * derived. Fixtures pass through recordFrom; sessionFrom and eventFrom sit on top of it and end
 * the run if no record comes, so tests that expect a refusal call recordFrom themselves. In the
 * table tests a slot ending in _data fills the rows, and Qt Test then runs the slot of the same
 * name once per row. Expected times are built from one fixed instant, recordNow, so results don't
 * move with the real clock.
 */
#include "Recordings/RecordingRecords.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"

#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// Turns a refusal into an empty optional and drops whatever the decoder said about the reason, so
// callers can ask whether a record came out but not why. On success the record is moved out of the
// decoder's result, which ends with this function.
template<class T> std::optional<T> recordFrom(const QByteArray &text)
{
    // The view doesn't own its bytes; they stay valid here because text outlives the call.
    auto record = JSONDecoder::decode<T>(QByteArrayView(text), JSONDecoder::Mode::Runner);
    return record ? std::optional(std::move(*record)) : std::nullopt;
}

// For fixtures that must decode. QVERIFY can't be used in a function that returns a value, since
// it leaves by a bare return, so a bad fixture stops the whole test program through qFatal instead
// of failing one test.
RecordingSession sessionFrom(const QByteArray &text)
{
    const auto session = recordFrom<RecordingSession>(text);
    if (!session)
        qFatal("fixture yields no session");
    return *session;
}

// The event twin of sessionFrom, with the same hard stop: a text that is meant to be refused must
// not come through here.
RecordingEvent eventFrom(const QByteArray &text)
{
    const auto event = recordFrom<RecordingEvent>(text);
    if (!event)
        qFatal("fixture yields no event");
    return *event;
}

// Noon UTC, which is 1767268800 seconds since the epoch, the number the startedAt fixtures use.
// Changing it means changing those fixtures and the createdAt texts too.
const QDateTime recordNow(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);

} // namespace

// Qt Test finds the private slots through the meta-object. As the class is defined in a .cpp file,
// its generated moc file has to be included after it, at the end.
class tst_RecordingRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A session without an id still shows, under an id of ours no request names.
    void sessionDefaults()
    {
        // An empty object is still a record, with all its members left out; a list or null is not,
        // as the next test shows.
        const RecordingSession s = sessionFrom("{}");
        QCOMPARE(s.id.key().size(), 36); // a fresh UUID text
        // A made id has a key to tell sessions apart, yet identity() is empty because the runner
        // gave no id to address it by.
        QVERIFY(s.id.isMade());
        QCOMPARE(s.identity(), QString());
        QVERIFY(!s.name);
        QCOMPARE(s.mode, u"manual"_s);
        QCOMPARE(s.status, u"stopped"_s);
        QCOMPARE(s.totalEvents, 0);
        // This flag is true when left out, unlike the three below, so a missing setting and a
        // false one give different sessions.
        QVERIFY(s.captureScreen);
        QVERIFY(!s.isFavorite && !s.autoAnalyze && !s.privacyMode);
        // The id is made anew per decode: reading the same id-less text twice gives two different
        // sessions.
        QVERIFY(sessionFrom("{}").id != sessionFrom("{}").id);
    }

    // As the runner writes them: a scalar in another form reads as its own (a number as its text, a
    // word as a flag, an unreadable date as none), as the records' readings say. What is not a record,
    // a list or object of another shape, or an id that names nothing, reads as no record: it would
    // show as one of defaults, or be acted on under an id of ours.
    void recordsReadTheRunnersFormsNotOtherShapes_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("kind"); // 0 session, 1 event, 2 note, 3 suggestion, 4 frame
        // Says whether a record comes out at all; the values read from such forms are checked in
        // the next test.
        QTest::addColumn<bool>("reads");
        // The first three are valid JSON but no objects. The last two are objects whose id is
        // present yet names nothing, which is refused, while an id left out is replaced by a made
        // one.
        for (const char *text : { "[1,2]", "null", "\"x\"", R"({"id":true})", R"({"id":""})" })
            QTest::addRow("session %s", text) << QByteArray(text) << 0 << false;
        // Here a bad value costs its own member and not the session. That holds for whole nests
        // too: settings of "x" or metadata of [1] still leave a record.
        for (const char *text : { R"({"id":42})", R"({"status":5})", R"({"isFavorite":"YES"})",
                 R"({"settings":{"captureScreen":"false"}})", R"({"tags":["a",1]})",
                 R"({"metadata":{"totalEvents":"12"}})", R"({"metadata":{"totalFrames":3.9}})",
                 R"({"startedAt":"yesterday"})", R"({"startedAt":true})", R"({"tags":"a"})",
                 R"({"settings":"x"})", R"({"metadata":[1]})" })
            QTest::addRow("session %s", text) << QByteArray(text) << 0 << true;
        for (const char *text : { R"({"data":5})", R"({"type":5})", R"({"frameIndex":"12"})",
                 R"({"data":{"x":"4"}})", R"({"data":{"modifiers":"cmd"}})" })
            QTest::addRow("event %s", text) << QByteArray(text) << 1 << true;
        // An id of true is refused for notes as it is for sessions, even though the frame index is
        // good; the number 7 below is accepted as an id.
        QTest::newRow("note of id true") << QByteArray(R"({"frameIndex":1,"id":true})") << 2 << false;
        for (const char *text :
            { R"({"createdAt":"2026-01-01T12:00:00Z"})", R"({"frameIndex":1,"timestamp":true})",
                R"({"frameIndex":1,"text":3})", R"({"frameIndex":1,"id":7})" })
            QTest::addRow("note %s", text) << QByteArray(text) << 2 << true;
        // An object where the list of steps is due refuses the whole suggestion, whereas
        // unreadable scalars, as in the rows below, do not.
        QTest::newRow("suggestion of steps that are no list")
            << QByteArray(R"({"detectedSteps":{}})") << 3 << false;
        for (const char *text :
            { R"({"stepConfidences":[0.9,"0.5"]})", R"({"status":false})", R"({"confidence":"high"})" })
            QTest::addRow("suggestion %s", text) << QByteArray(text) << 3 << true;
        // A frame can't do without its index: left out, a word or null, there is no frame. An
        // index of true does count, and a timestamp of the wrong shape doesn't cost the frame.
        for (const char *text : { R"({})", R"({"index":"one"})", R"({"index":null})" })
            QTest::addRow("frame %s", text) << QByteArray(text) << 4 << false;
        for (const char *text : { R"({"index":"1"})", R"({"index":true})", R"({"index":1,"timestamp":{}})" })
            QTest::addRow("frame %s", text) << QByteArray(text) << 4 << true;
    }
    void recordsReadTheRunnersFormsNotOtherShapes()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, kind);
        QFETCH(bool, reads);
        // Frames come inside a wrapper that can decode well and still hold no frame, so the inner
        // optional is what counts. value_or puts a default wrapper in place of a failed decode, so
        // that the same question can be asked of both.
        const bool read = kind == 0 ? bool(recordFrom<RecordingSession>(json))
            : kind == 1             ? bool(recordFrom<RecordingEvent>(json))
            : kind == 2             ? bool(recordFrom<RecordingAnnotation>(json))
            : kind == 3
            ? bool(recordFrom<RecordingSuggestion>(json))
            : recordFrom<ListedRecordingFrame>(json).value_or(ListedRecordingFrame()).frame.has_value();
        QCOMPARE(read, reads);
    }

    // What the nested members' forms read as.
    void nestedMembersReadTheRunnersForms()
    {
        const RecordingSession s = sessionFrom(
            R"({"isFavorite":"YES","settings":{"captureScreen":"false","privacyMode":1},
                "metadata":{"totalEvents":"12","totalFrames":3.9,"apps":["Mail",2]}})");
        QVERIFY(s.isFavorite && !s.captureScreen && s.privacyMode);
        QCOMPARE(s.totalEvents, 12);
        // The fraction is cut, not rounded: 3.9 gives 3.
        QCOMPARE(s.totalFrames, 3);
        // A number among the apps is kept as its text, so 2 becomes "2" and the list keeps both
        // entries.
        QCOMPARE(s.apps, (QList<Outside> { Outside(u"Mail"_s), Outside(u"2"_s) }));
        // A captureScreen left out, null or of a word other than yes reads as the table of readings says.
        QVERIFY(sessionFrom(R"({"settings":{"captureScreen":null}})").captureScreen);
        // Null counts as left out and gives the default, true; a word that isn't a yes is a value,
        // and reads as false.
        QVERIFY(!sessionFrom(R"({"settings":{"captureScreen":"on"}})").captureScreen);
        // Nests that are no objects leave their members out: the top level's are not read for them.
        const RecordingSession unnested
            = sessionFrom(R"({"settings":"x","metadata":[1],"totalEvents":9,"captureScreen":false})");
        // Both top-level values differ from the defaults, so true and 0 prove that neither the
        // false nor the 9 was taken.
        QVERIFY(unnested.captureScreen);
        QCOMPARE(unnested.totalEvents, 0);
        // The same rule for events: with data being a string, x stays empty although the top level
        // has a 5.
        QVERIFY(!eventFrom(R"({"type":"mouse_move","x":5,"y":6,"data":"x"})").x);
        const RecordingEvent e = eventFrom(R"({"data":{"x":"4","y":5.5,"modifiers":"cmd","key":7}})");
        QCOMPARE(e.x, 4.0);
        QCOMPARE(e.y, 5.5);
        // A lone "cmd" is not taken as a list of one; the modifiers come out empty.
        QVERIFY(e.modifiers.isEmpty());
        QCOMPARE(e.key, std::optional(Outside(u"7"_s)));
        const auto note = recordFrom<RecordingAnnotation>(
            R"({"frameIndex":1,"timestamp":true,"createdAt":"2026-01-01T12:00:00Z"})");
        QVERIFY(note);
        // A timestamp of true reads as no date, so createdAt steps in just as if the timestamp
        // were missing.
        QCOMPARE(note->timestamp, recordNow);
        const auto suggestion
            = recordFrom<RecordingSuggestion>(R"({"stepConfidences":[0.9,"0.5","high",null]})");
        QVERIFY(suggestion);
        // Of the four entries two read as numbers, 0.9 and the text "0.5"; "high" and null are
        // dropped, not turned into 0.
        QCOMPARE(suggestion->stepConfidences, (QList<double> { 0.9, 0.5 }));
    }

    void sessionNumbersDatesAndNesting()
    {
        const RecordingSession s = sessionFrom(
            R"({"id":"42","name":"","tags":["a","b"],"status":"recording","startedAt":"1767268800",
                "totalEvents":9,"metadata":{"totalEvents":12,"totalFrames":3,"apps":["Mail"]},
                "settings":{"frameRate":2.5,"captureScreen":false}})");
        QCOMPARE(s.id.key(), u"42"_s);
        // With an id from the runner, key() and identity() agree; they part for made ids.
        QCOMPARE(s.identity(), u"42"_s);
        QCOMPARE(s.tags, (QList<Outside> { Outside(u"a"_s), Outside(u"b"_s) }));
        QCOMPARE(s.totalEvents, 12); // only from "metadata"
        QCOMPARE(s.totalFrames, 3);
        QCOMPARE(s.apps, QList<Outside> { Outside(u"Mail"_s) });
        QCOMPARE(s.frameRate, 2.5);
        QVERIFY(!s.captureScreen);
        // The name is present but empty, and that counts as no name: the title is built from the
        // id.
        QCOMPARE(s.displayName().wire(), u"Recording 42"_s);
        // One instant in four spellings.
        for (const char *date :
            { "1767268800", "1767268800000", "\"1767268800\"", "\"2026-01-01T12:00:00Z\"" }) {
            // Seconds and milliseconds come without a unit, so the reader has to tell 1767268800
            // from 1767268800000 itself; a number in quotes is read like a bare one.
            const auto t = sessionFrom(QByteArray("{\"startedAt\":" + QByteArray(date) + "}")).startedAt;
            QCOMPARE(t, recordNow);
        }
    }

    void sessionDerivedTexts()
    {
        RecordingSession s = sessionFrom(R"({"id":"7f3e9c1a-55aa-4b0e"})");
        // Of the longer id just its first eight characters, 7f3e9c1a, go into the title.
        QCOMPARE(s.displayName().wire(), u"Recording 7f3e9c1a"_s);
        QCOMPARE(s.nameSortKey(), u"recording 7f3e9c1a"_s);
        QVERIFY(!s.durationMs(recordNow));
        // A session without a start has no duration, but sorting needs a number, so the key is 0.
        QCOMPARE(s.durationSortKey(recordNow), 0.0);
        // A missing start still yields a date to sort by, one earlier than any real recording's.
        QVERIFY(s.startedSortKey() < QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC));

        s.startedAt = recordNow.addSecs(-90);
        s.status = Outside(u"recording"_s);
        // While live, the end is the time passed in: 90 s after the start gives 90000 ms, and 10 s
        // later 100000.
        QCOMPARE(s.durationMs(recordNow), 90000.0);
        QCOMPARE(s.durationMs(recordNow.addSecs(10)), 100000.0); // grows with the clock
        s.status = Outside(u"stopped"_s);
        // Stopped with no stop time, the duration is 0 and no longer runs on to now. With a stop
        // time 30 s ago and a start 90 s ago it is 60000 ms.
        QCOMPARE(s.durationMs(recordNow), 0.0);
        s.stoppedAt = recordNow.addSecs(-30);
        QCOMPARE(s.durationMs(recordNow), 60000.0);

        s.status = Outside(u"Recording"_s);
        // Statuses are matched with their case: "Recording" is not "recording", so it isn't live
        // and gets the stopped look.
        QVERIFY(!s.isLive());
        QCOMPARE(s.statusLabel(), u"Stopped"_s);
        QCOMPARE(RecordingStatusLook::of(Outside(u"Recording"_s)).symbol, u"stop.circle"_s);
        QCOMPARE(RecordingStatusLook::of(Outside(u"paused"_s)).tint, NamedColor::Orange);
        QCOMPARE(RecordingStatusLook::of(Outside(u"partial"_s)).label, u"Partial"_s);
    }

    void eventDetail_data()
    {
        // The plain column is detail(false), the redacted one detail(true). Rows differ between
        // the two just for keyboard events, where the key is hidden.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("redacted");
        // Coordinates are cut to whole numbers, 10.7 to 10. The button's name comes from outside
        // and is isolated; the words around it are ours and are not.
        QTest::newRow("left click") << QByteArray(
            R"({"type":"mouse_click","data":{"button":"left","x":10.7,"y":20}})")
                                    << OutsideText::isolated(u"left") + u" button at (10, 20)"_s
                                    << OutsideText::isolated(u"left") + u" button at (10, 20)"_s;
        QTest::newRow("click without button")
            << QByteArray(R"({"type":"mouse_click","data":{"x":10,"y":20}})") << u"at (10, 20)"_s
            << u"at (10, 20)"_s;
        // An x without a y is no place, so the whole "at" part goes.
        QTest::newRow("click without place")
            << QByteArray(R"({"type":"mouse_click","data":{"button":"left","x":1}})")
            << OutsideText::isolated(u"left") + u" button"_s << OutsideText::isolated(u"left") + u" button"_s;
        QTest::newRow("move, coordinates on top")
            << QByteArray(R"({"type":"mouse_move","x":5,"y":6})") << QString() << QString();
        // Cut toward zero, so -3.9 gives -3 where rounding down would give -4.
        QTest::newRow("move, negative")
            << QByteArray(R"({"type":"mouse_move","data":{"x":-3.9,"y":4}})") << u"(-3, 4)"_s << u"(-3, 4)"_s;
        // Redacting keeps the modifiers and puts three bullets in place of the key.
        QTest::newRow("keys") << QByteArray(
            R"({"type":"keyboard","data":{"key":"c","modifiers":["cmd","shift"]}})")
                              << OutsideText::isolated(u"cmd") + u'+' + OutsideText::isolated(u"shift") + u'+'
                + OutsideText::isolated(
                    u"c") << OutsideText::isolated(u"cmd") + u'+' + OutsideText::isolated(u"shift") + u"+•••";
        // The bullets appear even though no key was recorded, so a redacted line doesn't tell
        // whether there was one. The plain line just ends in the plus sign.
        QTest::newRow("modifier, no key")
            << QByteArray(R"({"type":"keyboard","data":{"modifiers":["cmd"]}})")
            << OutsideText::isolated(u"cmd") + u'+' << OutsideText::isolated(u"cmd") + u"+•••";
        QTest::newRow("no key at all") << QByteArray(R"({"type":"keyboard"})") << QString() << u"•••"_s;
        QTest::newRow("window")
            << QByteArray(R"({"type":"window_change","data":{"app":"Finder","window":"Downloads"}})")
            << OutsideText::isolated(u"Finder") + u" — "_s + OutsideText::isolated(u"Downloads")
            << OutsideText::isolated(u"Finder") + u" — "_s + OutsideText::isolated(u"Downloads");
        QTest::newRow("app only") << QByteArray(R"({"type":"screen_change","data":{"app":"Finder"}})")
                                  << OutsideText::isolated(u"Finder") << OutsideText::isolated(u"Finder");
        // A name that starts right to left stays inside its isolate: our words after it keep their
        // place.
        QTest::newRow("a Hebrew button")
            << QByteArray(R"({"type":"mouse_click","data":{"button":"\u05d0\u05d1"}})")
            << OutsideText::isolated(u"\u05D0\u05D1") + u" button"_s
            << OutsideText::isolated(u"\u05D0\u05D1") + u" button"_s;
        // Coordinates alone aren't enough: a type with no wording of its own gives an empty
        // detail.
        QTest::newRow("unknown type")
            << QByteArray(R"({"type":"scroll","data":{"x":1,"y":2}})") << QString() << QString();
    }
    void eventDetail()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, plain);
        QFETCH(QString, redacted);
        const RecordingEvent event = eventFrom(json);
        QCOMPARE(event.detail(false), plain);
        QCOMPARE(event.detail(true), redacted);
    }

    void eventSymbolsAndDefaults()
    {
        const RecordingEvent none = eventFrom("{}");
        QCOMPARE(none.type, u"event"_s);
        QCOMPARE(none.symbol(), u"circle.dashed"_s);
        QCOMPARE(eventFrom(R"({"type":"window_change"})").symbol(), u"macwindow"_s);
        QCOMPARE(eventFrom(R"({"frameIndex":12})").frameIndex, 12);
    }

    void annotationFallsBackToCreatedAt()
    {
        const auto note
            = recordFrom<RecordingAnnotation>(R"({"frameIndex":2,"createdAt":"2026-01-01T12:00:00Z"})");
        QVERIFY(note);
        QCOMPARE(note->timestamp, recordNow);
        QCOMPARE(note->frameIndex, 2);
        QVERIFY(note->id.isMade() && !note->id.key().isEmpty());
    }

    void suggestionStepsAndConfidences()
    {
        const auto s
            = recordFrom<RecordingSuggestion>(R"({"steps":[{"type":"click"}],"stepConfidences":[0.9,0.5]})");
        QVERIFY(s);
        // Steps are taken from "detectedSteps"; a list under "steps" is ignored without refusing
        // the suggestion.
        QVERIFY(s->steps.isEmpty());
        QCOMPARE(s->stepConfidences, (QList<double> { 0.9, 0.5 }));
        QCOMPARE(s->title.wire(), u"Suggested workflow"_s);
        QCOMPARE(s->status, u"pending"_s);
        const auto d = recordFrom<RecordingSuggestion>(R"({"detectedSteps":[{"type":"wait"},3]})");
        QVERIFY(d);
        // The 3 is kept as a step though it is no object, so the count matches the runner's list.
        // Confidences differ: what doesn't read as a number is dropped.
        QCOMPARE(d->steps.size(), 2);
    }

    void describeSteps_data()
    {
        QTest::addColumn<QByteArray>("step");
        QTest::addColumn<QString>("line");
        // U+2068 and U+2069 open and close an isolate around outside text. A left button is the
        // plain case and isn't mentioned, as the next row shows.
        QTest::newRow("right click") << QByteArray(R"({"type":"click","button":"right"})")
                                     << u"click [\u2068right\u2069]"_s;
        QTest::newRow("left click") << QByteArray(R"({"type":"click","button":"left"})") << u"click"_s;
        QTest::newRow("wait") << QByteArray(R"({"type":"wait","ms":500})") << u"wait 500 ms"_s;
        // A missing number shows as a question mark, while a missing text, in the navigate and
        // type rows, shows as nothing.
        QTest::newRow("wait, no ms") << QByteArray(R"({"type":"wait"})") << u"wait ? ms"_s;
        // Isolates nest here: one around each key, and one around the joined list.
        QTest::newRow("press") << QByteArray(R"({"type":"press","keys":["cmd","c"]})")
                               << u"press \u2068\u2068cmd\u2069 + \u2068c\u2069\u2069"_s;
        QTest::newRow("move, no y") << QByteArray(R"({"type":"moveMouse","x":5})") << u"moveMouse (5, ?)"_s;
        // Step coordinates keep their fraction, unlike those of events, and a whole number shows
        // no decimals.
        QTest::newRow("move, decimals")
            << QByteArray(R"({"type":"browserClickAt","x":1.5,"y":120})") << u"browserClickAt (1.5, 120)"_s;
        QTest::newRow("navigate, no url")
            << QByteArray(R"({"type":"browserNavigate"})") << u"browserNavigate → "_s;
        QTest::newRow("type, no text") << QByteArray(R"({"type":"type"})") << u"type “”"_s;
        QTest::newRow("selector") << QByteArray("{\"type\":\"browserClick\",\"selector\":\"#go\"}")
                                  << u"browserClick \u2068#go\u2069"_s;
        // The description is ignored for this type, though the fallback for other types, in the
        // last row, does show it.
        QTest::newRow("verify takes condition only")
            << QByteArray(R"({"type":"aiVerify","description":"x"})") << u"aiVerify"_s;
        QTest::newRow("no type") << QByteArray(R"({})") << u"step"_s;
        // A type that isn't known is outside text, so it is isolated too; the known type names
        // above stand bare.
        QTest::newRow("other with description") << QByteArray(R"({"type":"custom","description":"do it"})")
                                                << u"\u2068custom\u2069 \u2068do it\u2069"_s;
    }
    void describeSteps()
    {
        QFETCH(QByteArray, step);
        QFETCH(QString, line);
        QCOMPARE(RecordingSuggestion::describe(JSONValue::parse(step).value()), line);
    }

    // A step's command from the runner, a megabyte long, goes into the card as its bounded start.
    void aHugeStepCommandShowsItsStart()
    {
        const QString command(1 << 20, u'c');
        const QString line = RecordingSuggestion::describe(
            JSONValue::parse(u"{\"type\":\"runShell\",\"command\":\"%1\"}"_s.arg(command).toUtf8()).value());
        QVERIFY(line.startsWith(u"runShell \u2068ccc"_s));
        // "runShell " takes 9 characters and the two isolate marks 2, so of the 16 allowed beyond
        // the limit 5 are left over.
        QVERIFY2(line.size() <= OutsideText::shownLimit + 16, qPrintable(QString::number(line.size())));
    }
};

PELORIN_TEST(tst_RecordingRecords)
#include "tst_RecordingRecords.moc"
