/*
 * Checks how a run query turns into request parameters, how steps, tags and comments are decoded
 * from JSON, and how tag colours convert to and from hex text. Three of the tests are
 * table-driven: Qt Test calls the slot with the `_data` suffix first, then runs its partner once
 * per row. A `QFETCH` there must use the column's exact name and type. The other two tests keep
 * their cases inline.
 */
#include "JsonFixture.h"
#include "Shared/JSONDecoder.h"
#include "TestRegistry.h"
#include "Workflows/RunsModels.h"

#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;
using Params = QMap<QString, QString>;
// Lets a `RunsQuery` travel in a test table column, which stores values by meta type. The macro
// has to stand outside any namespace, hence the qualified name. `Params` needs no such line, as Qt
// registers a `QMap` of strings itself.
Q_DECLARE_METATYPE(Pelorin::RunsQuery)

class tst_RunsModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void queryParams_data();
    void queryParams();
    void stepRecords_data();
    void stepRecords();
    void commentAndTagDefaults();
    void tagColorFromHex_data();
    void tagColorFromHex();
    void tagColorHexString();
};

void tst_RunsModels::queryParams_data()
{
    QTest::addColumn<RunsQuery>("query");
    QTest::addColumn<Params>("params");
    QTest::addColumn<bool>("filtered");
    // Later rows copy this map and add to it, so a changed default shows up in nearly all of them.
    const Params base { { "page", "1" }, { "limit", "50" }, { "sortBy", "startedAt" }, { "order", "desc" } };
    QTest::newRow("fresh query: four parameters") << RunsQuery {} << base << false;

    RunsQuery spaces;
    spaces.search = QStringLiteral(" \t ");
    QTest::newRow("search of spaces: no parameter, filtered") << spaces << base << true;

    // Assigning even a null string counts as setting the filter. The fresh query, which leaves the
    // field alone, is unfiltered.
    RunsQuery emptyWorkflow;
    emptyWorkflow.workflowId = QString();
    QTest::newRow("empty workflow id: no parameter, filtered") << emptyWorkflow << base << true;

    // Order matters: cutting before trimming would spend two of the 200 places on the leading
    // spaces and leave 198 letters.
    RunsQuery longSearch;
    const QString word = QString(250, u'x');
    longSearch.search = u"  " + word + u"\t";
    Params cut = base;
    cut.insert("search", QString(200, u'x'));
    QTest::newRow("long search cut to 200 after trimming") << longSearch << cut << true;

    RunsQuery graphemes;
    // 201 user-perceived characters of two code points each: the cut keeps whole ones.
    QString accented;
    for (int i = 0; i < 201; ++i)
        accented += QStringLiteral("e\u0301");
    // The text is 402 UTF-16 units long. Keeping 200 characters means keeping 400 units, while a
    // cut by units would leave only 100 characters.
    graphemes.search = accented;
    Params cutGraphemes = base;
    cutGraphemes.insert("search", accented.left(400));
    QTest::newRow("cut counts user-perceived characters") << graphemes << cutGraphemes << true;

    // Written out in full because only `limit` keeps its default here.
    RunsQuery completed;
    completed.status = WFRunStatusFilter::Completed;
    completed.ascending = true;
    completed.page = 3;
    completed.sortBy = QStringLiteral("workflowName");
    QTest::newRow("status and ascending")
        << completed
        << Params { { "page", "3" }, { "limit", "50" }, { "sortBy", "workflowName" }, { "order", "asc" },
               { "status", "completed" } }
        << true;

    // The half second in `from` is dropped, not rounded up, and the slash in the id stays
    // unescaped at this stage.
    RunsQuery dated;
    dated.workflowId = QStringLiteral("wf/1");
    dated.from = QDateTime(QDate(2025, 3, 9), QTime(23, 0, 0, 500), Qt::UTC);
    dated.to = QDateTime(QDate(2025, 3, 12), QTime(22, 59, 59), Qt::UTC);
    Params datedParams = base;
    datedParams.insert("workflowId", "wf/1");
    datedParams.insert("dateFrom", "2025-03-09T23:00:00Z");
    datedParams.insert("dateTo", "2025-03-12T22:59:59Z");
    QTest::newRow("workflow and dates in UTC, whole seconds") << dated << datedParams << true;
}

void tst_RunsModels::queryParams()
{
    QFETCH(RunsQuery, query);
    QFETCH(Params, params);
    QFETCH(bool, filtered);
    QCOMPARE(query.params(), params);
    QCOMPARE(query.isFiltered(), filtered);
    // The export's parameters are the filters alone.
    Params filters = params;
    // For the "status and ascending" row only `status` remains; for the fresh query the map is
    // empty.
    for (const char *key : { "page", "limit", "sortBy", "order" })
        filters.remove(key);
    QCOMPARE(query.filterParams(), filters);
}

void tst_RunsModels::stepRecords_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("screenshots");
    // Cells must match this type exactly, so rows write `qint64(0)` and not a plain 0, which is an
    // `int`.
    QTest::addColumn<qint64>("events");
    QTest::newRow("type from the config")
        << QByteArray(R"({"stepIndex":3,"stepConfig":{"type":"click"},"status":"completed"})") << "click"
        << QStringList {} << qint64(0);
    QTest::newRow("own type wins") << QByteArray(
        R"({"stepIndex":3,"status":"completed","stepType":"navigate","stepConfig":{"type":"x"},)"
        R"("events":[1,2]})") << "navigate"
                                   << QStringList {} << qint64(2);
    // A config that isn't an object doesn't fail the record; the type falls back to "step".
    QTest::newRow("config without type")
        << QByteArray(R"({"stepIndex":3,"status":"completed","stepConfig":"click"})") << "step"
        << QStringList {} << qint64(0);
    // `filePath` wins over `fileName`, which serves when the path is absent. An entry with neither
    // is skipped, so three entries give two names.
    QTest::newRow("screenshots") << QByteArray(
        R"({"stepIndex":3,"status":"completed","screenshots":)"
        R"([{"filePath":"a.png","fileName":"x"},{"fileName":"b.png"},{}]})")
                                 << "step" << QStringList { "a.png", "b.png" } << qint64(0);
}

void tst_RunsModels::stepRecords()
{
    QFETCH(QByteArray, json);
    const auto step = JSONDecoder::decode<RunStepItem>(Test::json(json));
    // `QVERIFY` returns from the slot on failure, so the lines below never dereference an empty
    // result.
    QVERIFY(step);
    QCOMPARE(step->stepIndex, 3);
    QCOMPARE(step->status.wire(), "completed");
    QTEST(step->stepType.wire(), "type");
    QTEST(step->screenshots, "screenshots");
    QTEST(step->eventCount, "events");
}

void tst_RunsModels::commentAndTagDefaults()
{
    const auto timed = JSONDecoder::decode<RunStepItem>(Test::json(
        R"({"stepIndex":0,"status":"running","durationMs":1500,"startedAt":"2026-01-01T10:00:00Z"})"));
    QVERIFY(timed);
    QCOMPARE(timed->durationMs, 1500.0);
    QCOMPARE(timed->startedAt, QDateTime(QDate(2026, 1, 1), QTime(10, 0), Qt::UTC));
    // Optional parts left out of the JSON stay null or unset and don't fail the decoding.
    QVERIFY(timed->config.isNull() && timed->result.isNull() && !timed->error);

    // A tag or comment without an id shows under a key of ours, which no request names.
    const auto bare = JSONDecoder::decode<RunTagItem>(Test::json(R"({"name":"flaky"})"));
    QVERIFY(bare);
    QCOMPARE(bare->colorHex, "#6366F1");
    QCOMPARE(bare->id.key().size(), 36);
    // Equal to its own upper-case form, so a made key holds no lower-case letters.
    QCOMPARE(bare->id.key(), bare->id.key().toUpper());
    QVERIFY(bare->id.isMade());
    const auto tag
        = JSONDecoder::decode<RunTagItem>(Test::json(R"({"id":"t7","name":"flaky","color":"#00ff00"})"));
    QVERIFY(tag);
    QCOMPARE(tag->id, RowId::given(QStringLiteral("t7")));
    // The given colour is kept as written, not turned to upper case.
    QCOMPARE(tag->colorHex, "#00ff00");
    const auto comment = JSONDecoder::decode<RunCommentItem>(Test::json(R"({"content":"ok","userId":"u5"})"));
    QVERIFY(comment);
    QCOMPARE(comment->userId.wire(), "u5");
    QCOMPARE(comment->id.key().size(), 36);
    QVERIFY(comment->id.isMade());

    // What the runner must say, of its kind: else the record isn't one.
    for (const char *body : { "[1]", R"({"status":"completed"})", R"({"stepIndex":"3","status":"completed"})",
             R"({"stepIndex":3.7,"status":"completed"})", R"({"stepIndex":3})",
             R"({"stepIndex":3,"status":5})",
             R"({"stepIndex":3,"status":"completed","screenshots":["a.png"]})",
             R"({"stepIndex":3,"status":"completed","durationMs":"1500"})" })
        QVERIFY2(!JSONDecoder::decode<RunStepItem>(Test::json(body)), body);
    // An id may be absent, but one that is present must be a non-empty string. The name is
    // required, and a colour must be text.
    for (const char *body :
        { "{}", R"({"id":7,"name":"flaky"})", R"({"id":true,"name":"flaky"})", R"({"id":"","name":"flaky"})",
            R"({"id":"t","name":null})", R"({"id":"t","name":"n","color":1})" })
        QVERIFY2(!JSONDecoder::decode<RunTagItem>(Test::json(body)), body);
    for (const char *body : { "{}", R"({"id":true,"content":"ok"})", R"({"content":"ok","userId":5})" })
        QVERIFY2(!JSONDecoder::decode<RunCommentItem>(Test::json(body)), body);
    // A list of wrong elements fails as a whole instead of decoding to an empty list.
    QVERIFY(!JSONDecoder::decode<QList<RunTagItem>>(Test::json(R"([1,"two",null])")));
}

void tst_RunsModels::tagColorFromHex_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRgb>("rgb");
    const QRgb orange = qRgb(0xFF, 0x88, 0x00);
    // The fallback for text that can't be read as a colour, the same value as a tag's default.
    const QRgb indigo = qRgb(0x63, 0x66, 0xF1);
    QTest::newRow("spaces around") << " #FF8800\t" << orange;
    QTest::newRow("no sign") << "ff8800" << orange;
    QTest::newRow("plus") << "+ff8800" << orange;
    QTest::newRow("alpha: the last six digits") << "#12FF8800" << orange;
    // Read as 0x000ABC, not widened to AABBCC as in CSS.
    QTest::newRow("shorthand is a number") << "#abc" << qRgb(0, 0x0A, 0xBC);
    // The sign alone isn't refused: the value is zero, so it gives black, while the negative
    // number in the next row falls back.
    QTest::newRow("minus zero") << "-0" << qRgb(0, 0, 0);
    QTest::newRow("minus") << "-ff8800" << indigo;
    QTest::newRow("empty") << "" << indigo;
    QTest::newRow("lone hash") << "#" << indigo;
    QTest::newRow("double hash") << "##ff8800" << indigo;
    QTest::newRow("not hexadecimal") << "#ff88G0" << indigo;
    // The value needs more than 64 bits, so the number can't be parsed.
    QTest::newRow("overflow") << "#1ffffffffffffffff" << indigo;
    QTest::newRow("line break is not trimmed") << "#ff8800\n" << indigo;
}

void tst_RunsModels::tagColorFromHex()
{
    QFETCH(QString, text);
    QFETCH(QRgb, rgb);
    const QColor color = TagColor::fromHex(text);
    QCOMPARE(color.rgb(), rgb);
    // `rgb()` always reports full opacity, so alpha needs its own check. In "#12FF8800" the
    // leading 12 must not become alpha.
    QCOMPARE(color.alpha(), 255);
}

void tst_RunsModels::tagColorHexString()
{
    QCOMPARE(TagColor::hexString(Qt::red), "#FF0000");
    // Alpha is left out of the text.
    QCOMPARE(TagColor::hexString(QColor::fromRgbF(0, 1, 0, 0.2f)), "#00FF00");
    // Half of 255 is 127.5, which is cut down to 127 (7F); rounding would give 80.
    QCOMPARE(TagColor::hexString(QColor::fromRgbF(0.5f, 0, 0)), "#7F0000");
    QCOMPARE(TagColor::hexString(QColor(0x63, 0x66, 0xF1)), "#6366F1");
    // An invalid colour is written as the fallback, not as black.
    QCOMPARE(TagColor::hexString(QColor()), "#6366F1");
    // Read back as written.
    QCOMPARE(TagColor::fromHex(TagColor::hexString(QColor(0x12, 0xAB, 0xEF))), QColor(0x12, 0xAB, 0xEF));
}

// The moc output is included below because the `Q_OBJECT` class is defined in this .cpp and not in
// a header.
PELORIN_TEST(tst_RunsModels)
#include "tst_RunsModels.moc"
