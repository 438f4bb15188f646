#include "Shared/LargeList.h"
#include "TestRegistry.h"

#include <QTest>
#include <string>
#include <vector>

using namespace Pelorin;

namespace {

// Texts long enough to live on the heap, so a row moved as bytes or dropped twice shows.
template<typename Text> Text largeListText(int i)
{
    const std::string text = "row number " + std::to_string(i) + " with a tail past any small-string buffer";
    if constexpr (std::is_same_v<Text, QString>)
        return QString::fromStdString(text);
    else
        return text;
}

// Appends past the megabyte where storage moves to huge pages, drops slices from the front, the
// middle and the end, and checks every row against a plain vector doing the same.
template<typename Text> void largeListFollowsAVector()
{
    constexpr int rows = int(1.5 * 1024 * 1024 / sizeof(Text)) + 100;
    LargeList<Text> list(QList<Text> { largeListText<Text>(-2), largeListText<Text>(-1) });
    std::vector<Text> expected { largeListText<Text>(-2), largeListText<Text>(-1) };
    for (int i = 0; i < rows; ++i) {
        list.append(largeListText<Text>(i));
        expected.push_back(largeListText<Text>(i));
    }
    QVERIFY(list.capacity() * qsizetype(sizeof(Text)) >= 1024 * 1024);
    for (const auto &[from, count] :
        { std::pair { 0, 10 }, { 1000, 2500 }, { rows - 3000, 400 }, { 5, 0 } }) {
        list.remove(from, count);
        expected.erase(expected.begin() + from, expected.begin() + from + count);
    }
    list.pop_back();
    expected.pop_back();
    LargeList<Text> moved(std::move(list));
    QVERIFY(list.isEmpty());
    QCOMPARE(moved.size(), qsizetype(expected.size()));
    for (qsizetype i = 0; i < moved.size(); ++i)
        QVERIFY(moved.at(i) == expected[size_t(i)]);
    QVERIFY(moved.last() == expected.back());
    const std::span<const Text> view = moved;
    QVERIFY(std::equal(view.begin(), view.end(), expected.begin(), expected.end()));
    list = std::move(moved);
    QCOMPARE(list.size(), qsizetype(expected.size()));
}

} // namespace

class tst_LargeList : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QString moves as bytes; std::string points into itself and must be moved one by one.
    void relocatableRowsFollowAVector() { largeListFollowsAVector<QString>(); }
    void rowsMovedOneByOneFollowAVector() { largeListFollowsAVector<std::string>(); }
};

PELORIN_TEST(tst_LargeList)
#include "tst_LargeList.moc"
