#include "JsonFixture.h"
#include "TestRegistry.h"
#include "Workflows/RunsModels.h"

#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;
using Params = QMap<QString, QString>;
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
    const Params base { { "page", "1" }, { "limit", "50" }, { "sortBy", "startedAt" }, { "order", "desc" } };
    QTest::newRow("fresh query: four parameters") << RunsQuery {} << base << false;

    RunsQuery spaces;
    spaces.search = QStringLiteral(" \t ");
    QTest::newRow("search of spaces: no parameter, filtered") << spaces << base << true;

    RunsQuery emptyWorkflow;
    emptyWorkflow.workflowId = QString();
    QTest::newRow("empty workflow id: no parameter, filtered") << emptyWorkflow << base << true;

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
    graphemes.search = accented;
    Params cutGraphemes = base;
    cutGraphemes.insert("search", accented.left(400));
    QTest::newRow("cut counts user-perceived characters") << graphemes << cutGraphemes << true;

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
    for (const char *key : { "page", "limit", "sortBy", "order" })
        filters.remove(key);
    QCOMPARE(query.filterParams(), filters);
}

void tst_RunsModels::stepRecords_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<qint64>("index");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("screenshots");
    QTest::addColumn<qint64>("events");
    QTest::newRow("not an object") << QByteArray("[1]") << qint64(0) << "step"
                                   << "pending" << QStringList {} << qint64(0);
    QTest::newRow("type from the config")
        << QByteArray(R"({"stepIndex":"3","stepConfig":{"type":"click"},"status":"completed"})") << qint64(3)
        << "click"
        << "completed" << QStringList {} << qint64(0);
    QTest::newRow("fractional index, own type wins")
        << QByteArray(R"({"stepIndex":3.7,"stepType":"navigate","stepConfig":{"type":"x"},"events":[1,2]})")
        << qint64(3) << "navigate"
        << "pending" << QStringList {} << qint64(2);
    QTest::newRow("config without type") << QByteArray(R"({"stepConfig":"click"})") << qint64(0) << "step"
                                         << "pending" << QStringList {} << qint64(0);
    QTest::newRow("screenshots") << QByteArray(
        R"({"screenshots":["a.png",{"filePath":12},{"fileName":"b.png"},{"other":1}]})")
                                 << qint64(0) << "step"
                                 << "pending" << QStringList { "12", "b.png" } << qint64(0);
}

void tst_RunsModels::stepRecords()
{
    QFETCH(QByteArray, json);
    const RunStepItem step = RunStepItem::fromJSON(Test::json(json));
    QTEST(step.stepIndex, "index");
    QTEST(step.stepType, "type");
    QTEST(step.status, "status");
    QTEST(step.screenshots, "screenshots");
    QTEST(step.eventCount, "events");
}

void tst_RunsModels::commentAndTagDefaults()
{
    const RunStepItem timed = RunStepItem::fromJSON(
        Test::json(R"({"durationMs":"1500","startedAt":20000000000,"completedAt":20})"));
    QCOMPARE(timed.durationMs, 1500.0);
    QCOMPARE(timed.startedAt, QDateTime::fromMSecsSinceEpoch(20000000000, Qt::UTC));
    QCOMPARE(timed.completedAt, QDateTime::fromSecsSinceEpoch(20, Qt::UTC));
    QVERIFY(timed.config.isNull() && timed.result.isNull() && !timed.error);

    const RunTagItem bare = RunTagItem::fromJSON(Test::json(R"({"colorHex":"#FF0000"})"));
    QCOMPARE(bare.name, "tag");
    QCOMPARE(bare.colorHex, "#6366F1");
    QCOMPARE(bare.id.size(), 36);
    QCOMPARE(bare.id, bare.id.toUpper());
    QVERIFY(RunTagItem::fromJSON(JSONValue()).id != RunTagItem::fromJSON(JSONValue()).id);
    const RunTagItem tag = RunTagItem::fromJSON(Test::json(R"({"id":7,"name":"flaky","color":"#00ff00"})"));
    QCOMPARE(tag.id, "7");
    QCOMPARE(tag.colorHex, "#00ff00");

    const RunCommentItem comment = RunCommentItem::fromJSON(Test::json(R"({"content":"ok","userId":5})"));
    QCOMPARE(comment.content, "ok");
    QCOMPARE(comment.userId, "5");
    QCOMPARE(comment.id.size(), 36);
    QVERIFY(!comment.createdAt);
}

void tst_RunsModels::tagColorFromHex_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRgb>("rgb");
    const QRgb orange = qRgb(0xFF, 0x88, 0x00);
    const QRgb indigo = qRgb(0x63, 0x66, 0xF1);
    QTest::newRow("spaces around") << " #FF8800\t" << orange;
    QTest::newRow("no sign") << "ff8800" << orange;
    QTest::newRow("plus") << "+ff8800" << orange;
    QTest::newRow("alpha: the last six digits") << "#12FF8800" << orange;
    QTest::newRow("shorthand is a number") << "#abc" << qRgb(0, 0x0A, 0xBC);
    QTest::newRow("minus zero") << "-0" << qRgb(0, 0, 0);
    QTest::newRow("minus") << "-ff8800" << indigo;
    QTest::newRow("empty") << "" << indigo;
    QTest::newRow("lone hash") << "#" << indigo;
    QTest::newRow("double hash") << "##ff8800" << indigo;
    QTest::newRow("not hexadecimal") << "#ff88G0" << indigo;
    QTest::newRow("overflow") << "#1ffffffffffffffff" << indigo;
    QTest::newRow("line break is not trimmed") << "#ff8800\n" << indigo;
}

void tst_RunsModels::tagColorFromHex()
{
    QFETCH(QString, text);
    QFETCH(QRgb, rgb);
    const QColor color = TagColor::fromHex(text);
    QCOMPARE(color.rgb(), rgb);
    QCOMPARE(color.alpha(), 255);
}

void tst_RunsModels::tagColorHexString()
{
    QCOMPARE(TagColor::hexString(Qt::red), "#FF0000");
    QCOMPARE(TagColor::hexString(QColor::fromRgbF(0, 1, 0, 0.2f)), "#00FF00");
    QCOMPARE(TagColor::hexString(QColor::fromRgbF(0.5f, 0, 0)), "#7F0000");
    QCOMPARE(TagColor::hexString(QColor(0x63, 0x66, 0xF1)), "#6366F1");
    QCOMPARE(TagColor::hexString(QColor()), "#6366F1");
    // Read back as written.
    QCOMPARE(TagColor::fromHex(TagColor::hexString(QColor(0x12, 0xAB, 0xEF))), QColor(0x12, 0xAB, 0xEF));
}

PELORIN_TEST(tst_RunsModels)
#include "tst_RunsModels.moc"
