#pragma once
// What the tests of a page's record list share: the ids of its records in order, and the replies of
// the wrong shape, which fail the load rather than list nothing.
#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QTest>

namespace Pelorin::Test {

template<class Record> QStringList idsOf(const QList<Record> &records)
{
    QStringList list;
    for (const Record &record : records) {
        if constexpr (requires { record.id.key(); })
            list.append(record.id.key()); // a RowId
        else if constexpr (requires { record.id.wire(); })
            list.append(record.id.wire()); // an Outside
        else
            list.append(record.id);
    }
    return list;
}

// Rows of a QByteArray column: no `member`, `member` an object, and an array for the whole reply.
inline void addWrongShapeListRows(const QByteArray &member)
{
    QTest::newRow("no member") << QByteArray("{}");
    QTest::newRow("object") << QByteArray(R"({")" + member + R"(":{"id":"a"}})");
    QTest::newRow("array reply") << QByteArray(R"([{"id":"a"}])");
}

} // namespace Pelorin::Test
