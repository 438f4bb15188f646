// The code activity and page analytics records, their chart helpers and sample data, the series
// folding and growth labels of the dashboards, and the unit-economics tiles.
#include "FakeCloud.h"
#include "TestRegistry.h"

#include "PelorinKit/CloudClient.h"
#include "PelorinKit/CodeStats.h"
#include "PelorinKit/GrowthLabel.h"
#include "PelorinKit/PageStats.h"
#include "PelorinKit/SeriesFolding.h"
#include "PelorinKit/UnitEconomicsTiles.h"

#include <QLocale>
#include <QTest>

#include <ctime>

using namespace Pelorin;
using namespace Pelorin::Test;
using namespace Qt::StringLiterals;

namespace {

// Walks down `path` one step per call and rebuilds each container on the way back up, so the
// caller's `record` is never changed. For "repos.0" it takes the member "repos", then element 0,
// hands that to `edit`, puts the result into a new array and that array into a new object.
JSONValue at(
    const JSONValue &record, const QStringList &path, const std::function<JSONValue(JSONValue)> &edit)
{
    if (path.isEmpty())
        return edit(record);
    if (record.isArray()) {
        // Array steps are read with `toInt`, which gives 0 for text that is not a number, so a
        // mistyped step edits the first element instead of failing. The index must lie inside the
        // list, because QList does not grow on `[]`.
        QList<JSONValue> elements = record.elements();
        const int index = path.first().toInt();
        elements[index] = at(elements.at(index), path.mid(1), edit);
        return JSONValue::array(elements);
    }
    return FakeCloud::replaced(record, path.first(), at(record[path.first()], path.mid(1), edit));
}

// `record` with the member at `path` ("repos.0.color") replaced, or removed when `value` is empty.
JSONValue edited(const JSONValue &record, const QString &path, const std::optional<JSONValue> &value)
{
    // The last key is split off so that the edit runs on the parent, since a member can only be
    // removed from the object that holds it. For a path without a dot, such as "connected", no
    // keys remain and the parent is the whole record.
    QStringList keys = path.split(u'.');
    const QString last = keys.takeLast();
    return at(record, keys, [&](JSONValue parent) {
        // An optional holding a JSON null still counts as a value here: the member is kept and set
        // to null. Only an empty optional removes the key.
        if (value)
            return FakeCloud::replaced(parent, last, *value);
        QList<JSONValue::Member> members = parent.members();
        members.removeIf([&](const JSONValue::Member &member) { return member.first == last; });
        return JSONValue::object(members);
    });
}

// Consecutive day keys from 1 January 2025, so 121 keys end on 2025-05-01. A count of 0 gives an
// empty list.
QList<Outside> dayKeys(int count)
{
    QList<Outside> keys;
    for (int i = 0; i < count; ++i)
        keys.append(Outside(QDate(2025, 1, 1).addDays(i).toString(u"yyyy-MM-dd"_s)));
    return keys;
}

// With 1.0 for each day, the sum of a bucket equals the number of days folded into it.
QList<double> ones(int count)
{
    return QList<double>(count, 1.0);
}

// Point i sits at hour i of one UTC day, so at most 24 values give valid times. An empty optional
// still produces a point, one with a time but no value.
MetricSeries series(const QString &key, const QList<std::optional<double>> &values)
{
    MetricSeries result { Outside(key), Outside(key), std::nullopt, {} };
    for (qsizetype i = 0; i < values.size(); ++i)
        result.points.append({ QDateTime(QDate(2026, 1, 1), QTime(int(i), 0), Qt::UTC), values.at(i) });
    return result;
}

// The keys in list order, so that a comparison checks the order as well as the selection.
QStringList keys(const QList<MetricSeries> &list)
{
    QStringList result;
    for (const MetricSeries &item : list)
        result.append(item.key.wire());
    return result;
}

// Runs the test body in a zone with daylight saving time.
class ZoneScope
{
public:
    explicit ZoneScope(const char *zone)
        : m_old(qgetenv("TZ"))
        , m_had(qEnvironmentVariableIsSet("TZ"))
    {
        // TZ is process-wide, and the C library keeps its own copy of the zone rules, so `tzset`
        // has to follow the change both here and in the destructor.
        qputenv("TZ", zone);
        tzset();
    }
    // Also runs when a failed check returns early from the test, so later tests get the previous
    // zone back.
    ~ZoneScope()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_old;
    // Tells an unset TZ from one set to an empty value. `qgetenv` gives empty bytes for both, but
    // they have to be restored differently.
    bool m_had;
};

} // namespace

// Qt Test runs each slot once, or once per row where a slot of the same name ending in `_data`
// fills a table first. Because this Q_OBJECT class is declared in a source file, the generated moc
// code has to be included at the end.
class tst_DashboardRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void codeAndPageRepliesDecodeStrictly_data()
    {
        QTest::addColumn<bool>("page");
        QTest::addColumn<QString>("path");
        // The column type has to match the type named in QFETCH exactly, so the rows below wrap
        // their values in the optional explicitly.
        QTest::addColumn<std::optional<JSONValue>>("value"); // nothing: the key is removed
        QTest::addColumn<bool>("decodes");
        // `none` removes the key and `null` keeps it with a JSON null. Required members must
        // reject both, while optional ones accept both.
        const auto none = std::optional<JSONValue>();
        const auto null = std::optional<JSONValue>(JSONValue());

        // The control row: it swaps a bool for a bool, so the reply stays well formed and the
        // failures below can be put down to their own edits.
        QTest::newRow("code: as sent")
            << false << u"connected"_s << std::optional<JSONValue>(JSONValue(true)) << true;
        QTest::newRow("code: missing totals") << false << u"totals"_s << none << false;
        QTest::newRow("code: null days") << false << u"days"_s << null << false;
        // A number sent as text is rejected, not converted.
        QTest::newRow("code: text for a count")
            << false << u"totals.commits"_s << std::optional<JSONValue>(JSONValue(u"3"_s)) << false;
        QTest::newRow("code: unknown range")
            << false << u"range"_s << std::optional<JSONValue>(JSONValue(u"2y"_s)) << false;
        QTest::newRow("code: htmlUrl that is no URL")
            << false << u"repos.0.htmlUrl"_s << std::optional<JSONValue>(JSONValue(u"not a url"_s)) << false;
        QTest::newRow("code: repo without color") << false << u"repos.0.color"_s << none << false;
        QTest::newRow("code: repo without appId") << false << u"repos.0.appId"_s << none << true;
        QTest::newRow("code: repo with null lastCommitAt")
            << false << u"repos.0.lastCommitAt"_s << null << true;
        QTest::newRow("code: repo with null syncError") << false << u"repos.3.syncError"_s << null << true;
        QTest::newRow("page: without appId") << true << u"appId"_s << none << true;
        QTest::newRow("page: without platforms") << true << u"platforms"_s << none << false;
        QTest::newRow("page: null platforms") << true << u"platforms"_s << null << false;
        QTest::newRow("page: null share") << true << u"totals.signedInShare"_s << null << true;
        QTest::newRow("page: row without path") << true << u"pages.0.path"_s << none << true;
        QTest::newRow("page: unknown range")
            << true << u"range"_s << std::optional<JSONValue>(JSONValue(u"24h"_s)) << false;
        // The member is still an array here; it is the type of its element that makes decoding
        // fail.
        QTest::newRow("page: text in a series")
            << true << u"series.visitors"_s << std::optional<JSONValue>(JSONValue::strings({ u"1"_s }))
            << false;
    }

    // Sends an edited sample through the real client and encodes the decoded record again.
    // Comparing that with the JSON that was sent shows both that bad replies are refused and that
    // good ones lose nothing.
    void codeAndPageRepliesDecodeStrictly()
    {
        QFETCH(bool, page);
        QFETCH(QString, path);
        QFETCH(std::optional<JSONValue>, value);
        QFETCH(bool, decodes);
        FakeCloud cloud;
        QVERIFY(cloud.listen());
        const JSONValue sample
            = page ? FakeCloud::samplePageStats().encode() : FakeCloud::sampleCodeStats().encode();
        const QString route = page ? u"/api/v1/pages"_s : u"/api/v1/code"_s;
        // The answer is registered before the client asks for it, under the route that matches the
        // kind of record.
        cloud.answer("GET", route, FakeCloud::reply(edited(sample, path, value)));
        CloudClient client(cloud.baseUrl(), [] { return std::optional<QString>(u"tok"_s); });

        // One of these two is filled, depending on the outcome, so both kinds of record share the
        // checks at the end.
        std::optional<CloudError> error;
        std::optional<JSONValue> decoded;
        if (page) {
            // `waitFor` runs an event loop until the coroutine finishes, which lets this plain
            // slot call an asynchronous client.
            auto reply = QCoro::waitFor(client.pageStats(InsightRange::Week, std::nullopt));
            if (reply)
                decoded = reply->encode();
            else
                error = reply.error();
        } else {
            auto reply = QCoro::waitFor(client.codeActivity(InsightRange::Week));
            if (reply)
                decoded = reply->encode();
            else
                error = reply.error();
        }
        // This comes before either optional is dereferenced: QCOMPARE leaves the slot on a
        // mismatch, so the one read below is known to be filled.
        QCOMPARE(bool(decoded), decodes);
        if (!decodes) {
            // The kind matters, since a failed connection or a missing route would also give an
            // error and could pass for a strict decoder.
            QCOMPARE(error->kind(), CloudError::Kind::Decoding);
            return;
        }
        // An optional left out or null is absent, never a default.
        const bool written = value && !value->isNull();
        // For the row with a null `lastCommitAt`, the reply carried the null but the expected JSON
        // lacks the key, because the encoder leaves absent optionals out.
        QCOMPARE(*decoded, edited(sample, path, written ? value : std::nullopt));
    }

    void longRangesFoldIntoSevenDayBuckets_data()
    {
        QTest::addColumn<int>("keys");
        QTest::addColumn<QString>("bucket");
        QTest::addColumn<int>("buckets");
        QTest::addColumn<double>("lastBucket");
        // The rows 120 and 121 pin the limit between daily and weekly. The bucket count rounds up:
        // 121 days are 17 full weeks and 2 days, so 18 buckets with 2.0 in the last.
        QTest::newRow("90 days: daily") << 90 << u"day"_s << 90 << 1.0;
        QTest::newRow("120 days: still daily") << 120 << u"day"_s << 120 << 1.0;
        QTest::newRow("121 days: weekly, the last bucket two days") << 121 << u"week"_s << 18 << 2.0;
        QTest::newRow("180 days: 26 weeks, the last five days") << 180 << u"week"_s << 26 << 5.0;
        QTest::newRow("365 days: 53 weeks, the last one day") << 365 << u"week"_s << 53 << 1.0;
        QTest::newRow("no days") << 0 << u"day"_s << 0 << 0.0;
    }

    // Gives both kinds of record the same days and all-ones series, so their dates, bucket names
    // and sums can be checked against one set of numbers.
    void longRangesFoldIntoSevenDayBuckets()
    {
        QFETCH(int, keys);
        QFETCH(QString, bucket);
        QFETCH(int, buckets);
        QFETCH(double, lastBucket);
        CodeStats code;
        code.days = dayKeys(keys);
        code.series.additions = ones(keys);
        code.series.commitsByRepo = { { Outside(u"7"_s), Outside(u"web"_s), u"#3987e5"_s, ones(keys) } };
        PageStats page;
        page.days = code.days;
        page.series.untrackedViews = ones(keys);

        QCOMPARE(code.bucketName(), bucket);
        QCOMPARE(page.bucketName(), bucket);
        QCOMPARE(code.chartDates().size(), buckets);
        QCOMPARE(page.chartDates().size(), buckets);
        QCOMPARE(code.chartAdditions().size(), buckets);
        QCOMPARE(page.chartUntrackedViews(), code.chartAdditions());
        // `first` and `last` need a non-empty list, so the row without days stops at the size
        // checks.
        if (buckets > 0) {
            QCOMPARE(code.chartAdditions().last(), lastBucket);
            // A bucket is dated by its first day, at the start of that day in local time.
            QCOMPARE(code.chartDates().first(), QDate(2025, 1, 1).startOfDay());
            const AppDailySeries repo = code.chartCommitsByRepo().first();
            QCOMPARE(repo.appId, u"7"_s);
            QCOMPARE(repo.color, u"#3987e5"_s);
            QCOMPARE(repo.values, code.chartAdditions());
        }
    }

    void badDayKeysLeaveTheDatesButNotTheSeries()
    {
        PageStats page;
        page.days = dayKeys(121);
        // Has the right shape but names no real date, while the next key is not a date at all.
        // Both are dropped from the chart dates.
        page.days[3] = Outside(u"2025-02-30"_s);
        page.days[4] = Outside(u"soon"_s);
        page.series.signedInViews = ones(121);
        QCOMPARE(page.chartDates().size(), 17); // every seventh of the 119 dates that parse
        // The series folds by position over all 121 values, so it keeps 18 buckets against 17
        // dates. Code that pairs the two by index has to allow for different lengths.
        QCOMPARE(page.chartSignedInViews().size(), 18);
    }

    void pageTextsAndSegments()
    {
        // Pins the default locale so the expected texts do not depend on the machine. The setting
        // is process-wide, hence the switch to the C locale after the last share label.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // "IOS" and "visionos" differ from their labels in case, so the label's spelling does not
        // simply follow the id.
        const QList<std::pair<QString, QString>> labels { { u"IOS"_s, u"iOS"_s }, { u"linux"_s, u"Linux"_s },
            { u"chromeOS"_s, u"ChromeOS"_s }, { u""_s, u"Web"_s }, { u"visionos"_s, u"visionOS"_s } };
        for (const auto &[id, label] : labels)
            QCOMPARE(PageStats::platformLabel(Outside(id)), label);
        // No value, infinity and not-a-number all show a dash, while a real zero shows "0%".
        QCOMPARE(PageStats::shareLabel(std::nullopt), u"\u2014"_s);
        QCOMPARE(PageStats::shareLabel(qInf()), u"\u2014"_s);
        QCOMPARE(PageStats::shareLabel(qQNaN()), u"\u2014"_s);
        QCOMPARE(PageStats::shareLabel(0.0), u"0%"_s);
        QCOMPARE(PageStats::shareLabel(0.383), u"38%"_s);
        QCOMPARE(PageStats::shareLabel(1.0), u"100%"_s);
        QLocale::setDefault(QLocale::c());

        PageRow row;
        row.appId = Outside(u"app_1"_s);
        QCOMPARE(row.id(), u"app_1|-"_s);
        QCOMPARE(row.displayPath().wire(), u"(no path)"_s);
        row.path = Outside(u"/pricing"_s);
        // A present path gets an extra slash in front and a missing one is written "-", which
        // keeps the two forms apart.
        QCOMPARE(row.id(), u"app_1|//pricing"_s);
        row.platforms = { { Outside(u"web"_s), 3 } };
        QVERIFY(!row.platformSummary());
        // The summary counts listed platforms even when their number is 0. `isMultiPlatform` below
        // is stricter and wants views on a second platform.
        row.platforms.append({ Outside(u"ios"_s), 0 });
        QCOMPARE(row.platformSummary(), u"Web \u00B7 iOS"_s);

        PageStats stats;
        stats.series.untrackedViews = { 0, 0, 0 };
        QCOMPARE(stats.chartViewsBySegment().size(), 2);
        // A single non-zero day is enough to add the untracked segment, and it goes last. With all
        // zeros, only the other two segments are returned.
        stats.series.untrackedViews = { 0, 4, 0 };
        QCOMPARE(stats.chartViewsBySegment().last().appId, u"untracked"_s);
        QCOMPARE(stats.chartViewsBySegment().last().color, PageStats::untrackedColor);
        stats.platforms = { { Outside(u"web"_s), 10, 0, {}, 0, 0 }, { Outside(u"ios"_s), 0, 0, {}, 0, 0 } };
        QVERIFY(!stats.isMultiPlatform());
        stats.platforms[1].views = 1;
        QVERIFY(stats.isMultiPlatform());

        // Hour and Day widen to Week; the longer ranges keep their own length.
        const QList<std::pair<MetricRange, InsightRange>> ranges { { MetricRange::Hour, InsightRange::Week },
            { MetricRange::Day, InsightRange::Week }, { MetricRange::Week, InsightRange::Week },
            { MetricRange::Month, InsightRange::Month }, { MetricRange::Quarter, InsightRange::Quarter },
            { MetricRange::Year, InsightRange::Year } };
        for (const auto &[traffic, insight] : ranges)
            QCOMPARE(insightRange(traffic), insight);
    }

    void previewsEndTodayInADaylightSavingZone()
    {
        // Must come before `now` is built, because a QDateTime without a zone is read as local
        // time. That Sunday has only 23 hours, so the day keys have to follow the calendar.
        ZoneScope zone("America/New_York");
        // The Sunday the clocks go forward; the week runs Monday 2 to Sunday 8 March.
        const QDateTime now(QDate(2026, 3, 8), QTime(12, 0));
        const CodeStats code = CodeStats::preview(InsightRange::Week, now);
        QCOMPARE(code.days.size(), 7);
        QCOMPARE(code.days.first(), u"2026-03-02"_s);
        QCOMPARE(code.days.last(), u"2026-03-08"_s);
        QCOMPARE(code.chartDates().size(), 7);
        QCOMPARE(code.series.commitsByRepo.size(), 4);
        // Repository 0, Monday (d = 0): round(1 * 6) = 6; Sunday (d = 6): round((1 + 0.6 sin 8.4) * 0.35 *
        // 6).
        QCOMPARE(code.series.commitsByRepo.first().values.first(), 6.0);
        // Comes to 3: 1.513 * 0.35 * 6 is about 3.18. The Sunday factor of 0.35 is absent on
        // Monday, so a series shifted against its days would show up here.
        QCOMPARE(code.series.commitsByRepo.first().values.last(),
            std::round((1 + 0.6 * std::sin(8.4)) * 0.35 * 6));
        QCOMPARE(code.totals.netLines(), code.totals.additions - code.totals.deletions);
        // Three hours before the `now` passed in, so sample times follow the argument and not the
        // system clock.
        QCOMPARE(code.repos.at(1).lastCommitAt, now.addSecs(-10800));

        const PageStats page
            = PageStats::preview(InsightRange::Month, std::nullopt, u"Shop"_s, std::nullopt, now);
        QCOMPARE(page.days.size(), 30);
        QCOMPARE(page.days.last(), u"2026-03-08"_s);
        // No app was asked for, so the record has no app id of its own, while its rows still name
        // theirs.
        QVERIFY(!page.appId);
        QCOMPARE(page.pages.first().appId, u"app_pelorin"_s);
        QCOMPARE(page.pages.size(), 9);
        QVERIFY(!page.pages.last().path);
        // Adds up the three view series to check that the total agrees with the charts. The values
        // are whole numbers, so the sum in doubles is exact.
        double views = 0;
        for (const QList<double> *list :
            { &page.series.signedInViews, &page.series.anonymousViews, &page.series.untrackedViews }) {
            for (double value : *list) {
                QVERIFY(value >= 0 && value == std::round(value));
                views += value;
            }
        }
        QCOMPARE(page.totals.views, views);
        // Untracked views may appear only in the first three days of the range, and the first day
        // must have some.
        for (int i = 3; i < 30; ++i)
            QCOMPARE(page.series.untrackedViews.at(i), 0.0);
        QVERIFY(page.series.untrackedViews.first() > 0);
        // The same arguments must give the same record, so nothing random may enter the sample
        // data.
        const PageStats again
            = PageStats::preview(InsightRange::Month, std::nullopt, u"Shop"_s, std::nullopt, now);
        QCOMPARE(again.totals, page.totals);
        QCOMPARE(again.pages, page.pages);
    }

    void foldingKeepsTheLargestInInputOrder()
    {
        QList<MetricSeries> twelve;
        // Series i starts with i % 5, giving totals 0 1 2 3 4 0 1 2 3 4 0 1, full of ties. The
        // second point has no value in any series.
        for (int i = 0; i < 12; ++i)
            twelve.append(series(u"s%1"_s.arg(i), { double(i % 5), std::nullopt }));
        // Seven series are kept and the other five become one more, which makes eight.
        const QList<MetricSeries> folded = SeriesFolding::fold(twelve, 7, true);
        QCOMPARE(folded.size(), 8);
        QCOMPARE(folded.last().label.wire(), u"Other (5)"_s);
        QCOMPARE(folded.last().key, SeriesFolding::otherKey);
        QCOMPARE(SeriesFolding::otherKey.size(), 6);
        QVERIFY(!folded.last().points.at(1).v); // no folded series has a value there
        // Totals 0..4 repeating: both 4s, 3s and 2s, then the earliest 1, in input order.
        QCOMPARE(keys(folded.first(7)),
            (QStringList { u"s1"_s, u"s2"_s, u"s3"_s, u"s4"_s, u"s7"_s, u"s8"_s, u"s9"_s }));
        // The folded ones are s0, s5, s6, s10 and s11: 0 + 0 + 1 + 0 + 1 = 2.
        QCOMPARE(folded.last().points.at(0).v, 2.0);
        // On equal totals the earlier entry wins. A negative limit, as in the next check, keeps
        // nothing.
        QCOMPARE(SeriesFolding::keep({ { u"a"_s, 1 }, { u"b"_s, 1 } }, 1), QSet<QString> { u"a"_s });
        QVERIFY(SeriesFolding::keep({ { u"a"_s, 1 } }, -1).isEmpty());
        // Three series fit within seven, so no "Other" is added even though it was asked for.
        QCOMPARE(SeriesFolding::fold(twelve.first(3), 7, true).size(), 3);
        QCOMPARE(SeriesFolding::fold(twelve, 0, true).size(), 1);
        QCOMPARE(SeriesFolding::fold(twelve, 0, true).first().label.wire(), u"Other (12)"_s);
        // Without the "Other" series, whatever exceeds the limit is dropped, here all twelve.
        QVERIFY(SeriesFolding::fold(twelve, 0, false).isEmpty());
        const QList<MetricSeries> blanks { series(u"blank"_s, { std::nullopt }), series(u"one"_s, { 1.0 }) };
        // A series without any value ranks below one that has a value, even though it comes first.
        QCOMPARE(keys(SeriesFolding::fold(blanks, 1, false)), QStringList { u"one"_s });
    }

    void growthLabels_data()
    {
        QTest::addColumn<double>("current");
        QTest::addColumn<double>("previous");
        QTest::addColumn<QString>("text");
        // With a previous value of 0 there is no percentage to compute: a positive current value
        // reads "new", zero or less a dash.
        QTest::newRow("something from nothing") << 5.0 << 0.0 << u"new"_s;
        QTest::newRow("nothing from nothing") << 0.0 << 0.0 << u"\u2014"_s;
        QTest::newRow("negative from nothing") << -3.0 << 0.0 << u"\u2014"_s;
        QTest::newRow("below half a percent") << 100.4 << 100.0 << u"\u00B10%"_s;
        QTest::newRow("small rise keeps a decimal") << 105.0 << 100.0 << u"\u25B2 5.0%"_s;
        // The decimal is chosen from the unrounded 9.96, so the text is "10.0%" and not "10%".
        QTest::newRow("9.96 rounds up to 10.0") << 109.96 << 100.0 << u"\u25B2 10.0%"_s;
        QTest::newRow("halved") << 50.0 << 100.0 << u"\u25BC 50%"_s;
        QTest::newRow("over a thousand percent") << 1200.0 << 100.0 << u"\u25B2 999+%"_s;
        // The cap is likewise tested before rounding: 999.6 is not over it and prints as 1000%,
        // while the 1100% of the row above becomes "999+%".
        QTest::newRow("999.6 percent rounds to 1000") << 1099.6 << 100.0 << u"\u25B2 1000%"_s;
        // The change of +50 is divided by the size of the previous value, 100. Dividing by -100
        // would turn this rise into a fall.
        QTest::newRow("rise between negatives") << -50.0 << -100.0 << u"\u25B2 50%"_s;
        QTest::newRow("not a number") << qQNaN() << 100.0 << u"\u2014"_s;
    }

    void growthLabels()
    {
        QFETCH(double, current);
        QFETCH(double, previous);
        QFETCH(QString, text);
        QCOMPARE(GrowthLabel(current, previous).text(), text);
    }

    void unitEconomicsTiles()
    {
        // The tiles take their money format from the caller. The return type is spelled out so
        // that the lambda yields a QString even where Qt's string builder is on.
        const auto usd = [](double amount) -> QString { return u"$"_s + QString::number(amount); };
        UnitEconomics empty;
        QStringList values;
        QStringList hints;
        // With no figures there are still six tiles, each with a dash and a hint at what it needs.
        // Their order is fixed, and the checks further down pick tiles by index.
        for (const UnitEconomicsTile &tile : tiles(empty, 30, usd)) {
            values.append(tile.value);
            hints.append(tile.hint);
        }
        QCOMPARE(values, QStringList(6, u"\u2014"_s));
        QCOMPARE(hints,
            (QStringList { u"Needs subscriptions"_s, u"Needs subscriptions"_s, u"Needs more live history"_s,
                u"Needs revenue"_s, u"Needs marketing spend"_s, u"Needs LTV and CAC"_s }));
        QVERIFY(missingNotes(empty).isEmpty());

        UnitEconomics full;
        full.mrr = 1200;
        full.customerChurn = 0.052;
        full.revenueChurn = 0.01;
        full.userChurn = 0.3;
        full.cac = 40;
        // Zero spend counts as no spend: the CAC tile keeps its "Needs marketing spend" hint
        // although `cac` is set.
        full.spend = 0;
        full.ltvToCac = 2.46;
        // The reasons are given out of order on purpose of the check below: notes come out as MRR,
        // then CAC, and the "payback" entry yields none.
        full.missing = { { u"cac"_s, Outside(u"no spend"_s) }, { u"mrr"_s, Outside(u"no plans"_s) },
            { u"payback"_s, Outside(u"x"_s) } };
        const QList<UnitEconomicsTile> shown = tiles(full, 30, usd);
        QCOMPARE(shown.at(1).value, u"5.2%"_s);
        QCOMPARE(shown.at(1).hint, u"1.0% of MRR"_s);
        QCOMPARE(shown.at(2).hint, u"Not back in 30 days"_s);
        QCOMPARE(shown.at(4).hint, u"Needs marketing spend"_s);
        QCOMPARE(shown.at(5).value, u"2.5\u00D7"_s);
        QCOMPARE(shown.at(5).hint, u"Paid to date \u00F7 CAC"_s);
        // A payback time replaces the general "Paid to date" hint on the last tile.
        full.paybackMonths = 7.5;
        // The customer churn is still set, so only the hint of that tile changes.
        full.revenueChurn.reset();
        QCOMPARE(tiles(full, 30, usd).at(5).hint, u"Payback 7.5 months"_s);
        QCOMPARE(tiles(full, 30, usd).at(1).hint, u"None at start of range"_s);
        // Each reason is the server's words: isolated after our label, and a megabyte shows its start.
        const QList<ShownText> reasons = missingNotes(full);
        QCOMPARE(reasons.size(), 2);
        QCOMPARE(reasons.at(0), u"MRR: \u2068no plans\u2069"_s);
        QCOMPARE(reasons.at(1), u"CAC: \u2068no spend\u2069"_s);
        // A right-to-left reason ending in a digit could reorder the label beside it, which the
        // isolate marks U+2068 and U+2069 prevent. The second reason is 1,048,576 characters long.
        full.missing
            = { { u"ltv"_s, Outside(u"\u05D0\u05D1 3"_s) }, { u"cac"_s, Outside(QString(1 << 20, u'n')) } };
        const QList<ShownText> notes = missingNotes(full);
        QCOMPARE(notes.size(), 2);
        QCOMPARE(notes.at(0), u"LTV: \u2068\u05D0\u05D1 3\u2069"_s);
        // Checks the start of the note and an upper bound on its length, so the exact cut may
        // change without breaking the test. On failure the message prints the actual length.
        QVERIFY2(notes.at(1).text().startsWith(u"CAC: \u2068nnn"_s) && notes.at(1).text().size() < 4000,
            qPrintable(QString::number(notes.at(1).text().size())));
    }
};

PELORIN_TEST(tst_DashboardRecords)
#include "tst_DashboardRecords.moc"
