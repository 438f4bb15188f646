/*
 * Checks the functions that turn a run's decoded records into what the report's sections show:
 * tiles, comparison, trend, categories, pages, stability, API rows and status words. Records are
 * written as JSON text and pass through the helpers below, which decode them in the runner's mode,
 * so decoding and derivation are tested together. No widget or runner takes part, and the current
 * time is an argument, so a result depends on the input alone. A section that hasn't loaded is an
 * empty optional, which a data row writes as the text null.
 */
#include "BetaTesting/BetaReportSections.h"
#include "TestRegistry.h"

#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// A section's value as the report decodes it; one that doesn't decode fails the test, named.
template<class T> T sectionRecord(const char *text)
{
    auto record = JSONDecoder::decode<T>(QByteArrayView(text), JSONDecoder::Mode::Runner);
    // qFail records the failure under the current test but doesn't leave it, so the helper still
    // has to return something. The printed text tells which record broke.
    if (!record)
        QTest::qFail(qPrintable(u"Not decoded: "_s + QString::fromUtf8(text)), __FILE__, __LINE__);
    return record.value_or(T());
}

// The whole text has to be "null" to stand for a section not loaded; anything else goes to the
// decoder, and a failure there fails the test.
template<class T> std::optional<T> sectionOptional(const char *text)
{
    if (QByteArrayView(text) == "null")
        return std::nullopt;
    return sectionRecord<T>(text);
}

// By default an unreviewed finding. The sign of confirmed is the review: 1 is confirmed, -1 a
// false positive, 0 not reviewed.
BetaFinding findingAt(const QString &url, qint64 confirmed = 0, const QString &category = u"functional"_s)
{
    BetaFinding f;
    f.url = Outside(url);
    f.confirmed = confirmed;
    f.category = Outside(category);
    return f;
}

} // namespace

class tst_BetaReportSections : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QTest runs private slots as tests. One ending in _data isn't run by itself: it fills the
    // table for the slot it is named after, which then runs once for each row.
    void reliabilityTile_data()
    {
        QTest::addColumn<QByteArray>("reliability");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<int>("tint");
        // The score is cut, not rounded: 87.6 reads as 87.
        QTest::newRow("grade and score") << QByteArray(R"({"grade":"B","score":87.6})") << u"B"_s
                                         << u"Score 87 · last 20 runs"_s << int(NamedColor::Mint);
        // The grade is shown as it came, but the tint goes by the upper-case letter, so "b" keeps
        // the neutral colour. Without a score there is no detail.
        QTest::newRow("lower-case grade")
            << QByteArray(R"({"grade":"b"})") << u"b"_s << QString() << int(NamedColor::Secondary);
        QTest::newRow("no grade") << QByteArray(R"({"score":91})") << u"—"_s << u"Score 91 · last 20 runs"_s
                                  << int(NamedColor::Secondary);
        // 1e300 fits no integer, so the detail is dropped rather than converted. The grade doesn't
        // depend on it and still gives its colour.
        QTest::newRow("score out of range")
            << QByteArray(R"({"grade":"F","score":1e300})") << u"F"_s << QString() << int(NamedColor::Red);
        QTest::newRow("not loaded") << QByteArray("null") << u"—"_s << QString()
                                    << int(NamedColor::Secondary);
    }
    void reliabilityTile()
    {
        QFETCH(QByteArray, reliability);
        QFETCH(QString, detail);
        // The reliability tile comes first and takes nothing from the run or the findings, so both
        // can be empty here.
        const QList<BetaReport::Tile> tiles = BetaReport::summaryTiles(BetaRun {}, {},
            sectionOptional<BetaReport::ReliabilityRecord>(reliability.constData()),
            QDateTime::currentDateTimeUtc());
        QTEST(tiles.first().value.text(), "value");
        // A tile without a detail compares as empty text, which is why the rows can write
        // QString() for it.
        QCOMPARE(tiles.first().detail.value_or(ShownText()), detail);
        QTEST(int(tiles.first().tint), "tint");
    }

    // Ten findings are loaded while the run says 1200. The value is the run's number; the detail
    // is counted over the ten: three of 1, one of -1, and the six zeros in neither.
    void findingsTileCountsReviewsButShowsTheRunsCount()
    {
        BetaRun run;
        run.findingsCount = 1200;
        run.durationMs = 61'000;
        QList<BetaFinding> findings;
        for (qint64 confirmed : { 1, 1, 1, -1, 0, 0, 0, 0, 0, 0 })
            findings.append(findingAt(QString(), confirmed));
        const QList<BetaReport::Tile> tiles
            = BetaReport::summaryTiles(run, findings, std::nullopt, QDateTime::currentDateTimeUtc());
        // Tiles are found by position: 1 is the findings, 5 the duration, where 61,000 ms is 61 s,
        // so 1m 1s. A tile put in between moves these.
        QCOMPARE(tiles[1].value, u"1200"_s);
        QCOMPARE(tiles[1].detail, u"3 confirmed · 1 false"_s);
        QCOMPARE(tiles[5].value, u"1m 1s"_s);
        // A count the runner left out is unknown, not 0.
        QCOMPARE(
            BetaReport::summaryTiles(BetaRun {}, {}, std::nullopt, QDateTime::currentDateTimeUtc())[1].value,
            u"—"_s);
    }

    void comparison_data()
    {
        QTest::addColumn<QByteArray>("diff");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("counts"); // new resolved recurring regressions
        QTest::addColumn<QString>("previous");
        using Kind = BetaReport::DiffSummary::Kind;
        // Only the member, without the outer braces, so that a row can close it into an object
        // with or without other fields.
        const QByteArray empty
            = R"("diff":{"newFindings":[],"resolvedFindings":[],"recurringFindings":[],"regressions":[]})";
        // Only the lengths of the lists count, so plain numbers do for findings: [1,2] is 2 new
        // and [3] is 1 regression, giving "2 0 0 1".
        QTest::newRow("counts") << QByteArray(
            R"({"hasPrevious":true,"previousRunId":"r0","diff":{"newFindings":[1,2],
            "resolvedFindings":[],"recurringFindings":[],"regressions":[3]}})")
                                << int(Kind::Counts) << u"2 0 0 1"_s << u"r0"_s;
        // A first run needs no diff to decode. The id is passed on all the same.
        QTest::newRow("first run, button still there")
            << QByteArray(R"({"hasPrevious":false,"previousRunId":"r0"})") << int(Kind::FirstRun)
            << u"0 0 0 0"_s << u"r0"_s;
        // A word for hasPrevious isn't true, so it reads as a first run, and a number for the id
        // is kept as its text.
        QTest::newRow("first run of a word, a number id")
            << QByteArray(R"({"hasPrevious":"no","previousRunId":42})") << int(Kind::FirstRun) << u"0 0 0 0"_s
            << u"42"_s;
        // With hasPrevious left out, the presence of the four lists decides: these are real counts
        // of 0, unlike the zeros of a first run or of a section still loading.
        QTest::newRow("no hasPrevious, empty lists")
            << QByteArray("{" + empty + "}") << int(Kind::Counts) << u"0 0 0 0"_s << QString();
        QTest::newRow("not loaded") << QByteArray("null") << int(Kind::Loading) << u"0 0 0 0"_s << QString();
    }
    void comparison()
    {
        QFETCH(QByteArray, diff);
        const BetaReport::DiffSummary summary
            = BetaReport::diffSummary(sectionOptional<BetaReport::DiffRecord>(diff.constData()));
        QTEST(int(summary.kind), "kind");
        // The four numbers are joined into one text, so one column covers them and a failure shows
        // all four at once.
        QTEST(QStringList({ QString::number(summary.added), QString::number(summary.resolved),
                              QString::number(summary.recurring), QString::number(summary.regressions) })
                  .join(u' '),
            "counts");
        QTEST(summary.previousRunId.value_or(Outside()).wire(), "previous");
    }

    // A comparison without its counts is unreadable, never four counts of 0 with the previous run
    // offered: the section says it couldn't load them.
    void aComparisonWithoutItsCountsIsUnreadable()
    {
        // In turn: neither field, a previous run without a diff, a diff with one list of four, and
        // a diff whose first list is an object. The last shows that the type of a list matters,
        // not just its being there.
        for (const char *body :
            { R"({"other":1})", R"({"hasPrevious":true,"previousRunId":"r0"})",
                R"({"previousRunId":"r0","diff":{"resolvedFindings":[1,2,3]}})",
                R"({"previousRunId":"r0","diff":{"newFindings":{},"resolvedFindings":[],"recurringFindings":[],"regressions":[]}})" })
            QVERIFY2(
                !JSONDecoder::decode<BetaReport::DiffRecord>(QByteArrayView(body), JSONDecoder::Mode::Runner),
                body);
    }

    void trendNeedsTwoPointsAndLabelsByPosition()
    {
        const QLocale english(QLocale::English);
        // June differs from the December of the dated point, so a label tells which date it used.
        // Noon UTC on either day falls in the same month in every time zone.
        const QDateTime now = QDateTime(QDate(2026, 6, 15), QTime(12, 0), Qt::UTC);
        using Points = QList<BetaReport::TrendPoint>;
        // One point draws no trend, so the result is empty.
        QVERIFY(!BetaReport::trend(sectionRecord<Points>(R"([{"critical":1}])"), english, now));
        // The empty record still counts as a point, which makes three labels.
        const std::optional<BetaReport::Trend> trend = BetaReport::trend(
            sectionRecord<Points>(R"([{"date":"2026-12-01T12:00:00Z","critical":3,"high":1},{"low":2},{}])"),
            english, now);
        QVERIFY(trend);
        QCOMPARE(trend->labels.size(), 3);
        QVERIFY(trend->labels[0].startsWith(u"1. Dec"_s));
        QVERIFY(trend->labels[1].startsWith(u"2. Jun"_s)); // no date: now
        // Counts go by severity first, then by point: index 0 is critical, 1 high and 3 low. So
        // counts[3] holds the 2 of the second point between two zeros.
        QCOMPARE(trend->counts[0], (QList<double> { 3, 0, 0 })); // a count left out is none
        QCOMPARE(trend->counts[1], (QList<double> { 1, 0, 0 }));
        QCOMPARE(trend->counts[3], (QList<double> { 0, 2, 0 }));
    }

    void categoriesGroupByLabelMostFirst()
    {
        // Grouping is by the finished label: js_error and js__error both become "JS Error", and
        // the false positive among them counts. "UI_glitch" gives another label than "ui_glitch",
        // so those stay apart. Equal counts keep the order in which they first came.
        const QList<BetaFinding> findings { findingAt({}, 0, u"ui_glitch"_s),
            findingAt({}, -1, u"js_error"_s), findingAt({}, 0, u"UI_glitch"_s),
            findingAt({}, 0, u"js__error"_s), findingAt({}, 0, u"content"_s) };
        const QList<BetaReport::CategoryRow> rows = BetaReport::categoryRows(findings);
        QCOMPARE(rows,
            (QList<BetaReport::CategoryRow> {
                { u"JS Error"_s, 2 }, { u"UI Glitch"_s, 1 }, { u"Ui Glitch"_s, 1 }, { u"Content"_s, 1 } }));
        QVERIFY(BetaReport::categoryRows({}).isEmpty());
    }

    void pagesWithCoverageAndFindings()
    {
        // The raw strings keep the backslash of \/, and the JSON decoder turns it into a plain
        // slash, so these addresses match those of the findings below.
        const auto pages = sectionRecord<QList<BetaReport::PageRecord>>(R"([
          {"url":"https:\/\/shop.example.com\/cart","pageTitle":"Cart","interactionCount":12},
          {"url":"https:\/\/shop.example.com"},
          {"url":"https:\/\/shop.example.com\/p%20q","interactionCount":2},
          {"pageTitle":"No address"},
          {"url":"https:\/\/shop.example.com\/x"},
          {"url":"https:\/\/shop.example.com\/t"},
          {}])");
        // A score up to 1 is a fraction and one above it a percentage: 1 stays 1.0, while 1.5 is
        // 0.015.
        const auto coverage = sectionRecord<QList<BetaReport::CoverageRecord>>(R"([
          {"pageUrl":"https:\/\/shop.example.com\/cart","score":42},
          {"pageUrl":"https:\/\/shop.example.com\/cart","score":0.9},
          {"pageUrl":"https:\/\/shop.example.com","score":1},
          {"pageUrl":"https:\/\/shop.example.com\/p%20q","score":1.5},
          {"score":0.5},
          {"pageUrl":"https:\/\/shop.example.com\/x","score":null},
          {"pageUrl":"https:\/\/shop.example.com\/t","score":0.5}])");
        const QList<BetaFinding> findings { findingAt(u"https://shop.example.com/cart"_s),
            findingAt(u"https://shop.example.com/cart"_s, -1),
            findingAt(u"https://shop.example.com/cart"_s, 1), findingAt(QString()) };
        const QList<BetaReport::PageRow> rows = BetaReport::pageRows(pages, coverage, findings);
        // One row for each page record, in their order, even for the empty one.
        QCOMPARE(rows.size(), 7);
        QCOMPARE(rows[0].title.wire(), u"Cart"_s);
        QCOMPARE(rows[0].path.wire(), u"/cart"_s);
        QCOMPARE(rows[0].coverage, 0.42); // a percentage, the first record of the page
        QCOMPARE(rows[0].actions, 12);
        QCOMPARE(rows[0].findings, 3); // false positives too
        // A page without a title goes by its address.
        QCOMPARE(rows[1].title.wire(), u"https://shop.example.com"_s);
        QCOMPARE(rows[1].path.wire(), QString()); // no path
        QCOMPARE(rows[1].coverage, 1.0);
        QCOMPARE(rows[2].path.wire(), u"/p%20q"_s);
        QCOMPARE(rows[2].coverage, 0.015);
        QCOMPARE(rows[2].actions, 2);
        QCOMPARE(rows[3].path.wire(), QString()); // no address: the coverage and findings without one
        QCOMPARE(rows[3].coverage, 0.5);
        QCOMPARE(rows[3].findings, 1);
        // A score of null is unknown, not a coverage of 0.
        QVERIFY(!rows[4].coverage);
        QCOMPARE(rows[5].coverage, 0.5);
        QCOMPARE(rows[6].title.wire(), QString());

        // Text that isn't an address has no path to take out, so it comes back unchanged.
        QCOMPARE(BetaReport::pagePath(u"not a url"_s), u"not a url"_s);
        QVERIFY(BetaReport::openableUrl(u"https://shop.example.com"_s));
        QVERIFY(!BetaReport::openableUrl(u"javascript:alert(1)"_s));
        QVERIFY(!BetaReport::openableUrl(u"file:///etc/passwd"_s));
        QVERIFY(!BetaReport::openableUrl(u"/relative"_s));
    }

    void stabilityAndApiRows()
    {
        QList<BetaReport::StabilityRecord> stability;
        for (const char *flag : { "true", "false", "null" }) {
            const QByteArray record
                = QByteArray(R"({"url":"https:\/\/a.example\/p","isStable":)") + flag + '}';
            // The byte array is a named variable because sectionRecord reads through its bare
            // pointer.
            stability.append(sectionRecord<BetaReport::StabilityRecord>(record.constData()));
        }
        // With the three above this makes 43 records, of which the first 30 are kept.
        stability.append(QList<BetaReport::StabilityRecord>(40));
        const QList<BetaReport::StabilityRow> rows = BetaReport::stabilityRows(stability);
        QCOMPARE(rows.size(), 30);
        QList<bool> stable;
        // An isStable of null reads as not stable, the same as false.
        for (int i = 0; i < 3; ++i)
            stable.append(rows[i].stable);
        QCOMPARE(stable, (QList<bool> { true, false, false }));
        QCOMPARE(rows[0].path.wire(), u"/p"_s);

        const QList<BetaReport::ApiFindingRow> api
            = BetaReport::apiFindingRows(sectionRecord<QList<BetaReport::ApiFindingRecord>>(
                R"([{"title":"CORS","probeType":"cors_wildcard_origin"},{}])"));
        // Neither finding gives a severity, and a missing one reads as info. The underscores of a
        // probe type become spaces.
        QCOMPARE(api[0].severity, u"info"_s);
        QCOMPARE(api[0].probe.wire(), u"cors wildcard origin"_s);
        QCOMPARE(api[1].title.wire(), QString());

        QList<BetaReport::EndpointRecord> endpoints = sectionRecord<QList<BetaReport::EndpointRecord>>(
            R"([{"responseStatus":399,"authRequired":true},{"method":"POST","responseStatus":503},{}])");
        // 3 and 509 make 512 endpoints, cut to the first 300.
        endpoints.append(QList<BetaReport::EndpointRecord>(509));
        const QList<BetaReport::EndpointRow> seen = BetaReport::endpointRows(endpoints);
        QCOMPARE(seen.size(), 300);
        // A missing method reads as GET, and a missing pattern stays empty.
        QCOMPARE(seen[0], (BetaReport::EndpointRow { Outside(u"GET"_s), Outside(), true, 399 }));
        QCOMPARE(seen[1].status, 503);
        QVERIFY(!seen[2].status);
    }

    void workflowAndReviewWords()
    {
        // Known statuses have wording of their own, such as the apostrophe in "Won't fix". An
        // unknown one gets a capital on each word.
        QCOMPARE(BetaWorkflow::label(u"in-progress"_s), u"In progress"_s);
        QCOMPARE(BetaWorkflow::label(u"wont-fix"_s), u"Won't fix"_s);
        QCOMPARE(BetaWorkflow::label(u"open"_s), u"Open"_s);
        QCOMPARE(BetaWorkflow::label(u"needs triage"_s), u"Needs Triage"_s);
        QCOMPARE(BetaReport::reviewLabel(-1), u"False positive"_s);
        QCOMPARE(BetaReport::reviewLabel(1), u"Confirmed"_s);
        // A value other than 1 or -1 counts as unreviewed.
        QCOMPARE(BetaReport::reviewLabel(7), u"Unreviewed"_s);
    }
};

// The .moc include has to follow the class: declared with Q_OBJECT in a .cpp, it has no header for
// moc to work from.
PELORIN_TEST(tst_BetaReportSections)
#include "tst_BetaReportSections.moc"
