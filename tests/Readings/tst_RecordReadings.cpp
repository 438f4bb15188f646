#include "BrowserTesting/BrowserTestingRecords.h"
#include "Commands/CommandRecords.h"
#include "ReadingChecks.h"
#include "TestRegistry.h"
#include "TestingKit/AppTestRecords.h"
#include "Workflows/RunRecords.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

#include <functional>
#include <tuple>

using namespace Pelorin;
using namespace Pelorin::Test::RecordReadings;
using namespace Qt::StringLiterals;

class tst_RecordReadings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each member the table names: one that must be there fails the record left out or null; one that
    // may be left out reads, as its default where one is named; each lenient form reads as its plain one.
    void recordsReadAsTheirTableSays_data()
    {
        QTest::addColumn<QString>("type");
        for (const Record &record : records())
            QTest::newRow(qPrintable(record.type)) << record.type;
    }
    void recordsReadAsTheirTableSays()
    {
        QFETCH(QString, type);
        const auto reading = allChecks().constFind(type);
        QVERIFY2(reading != allChecks().cend(), "a record of the table that no reading here reads");
        const QStringList found = (*reading)(*record(type));
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u"\n"_s)));
    }
};

PELORIN_TEST(tst_RecordReadings)
#include "tst_RecordReadings.moc"
