#pragma once
// A line diff of two texts: every line of both in one column, unchanged, removed ("-", only in the
// first) or added ("+", only in the second), by a longest common subsequence over whole lines
// compared in NFC. Above 4,000,000 line pairs the result is one notice row. The table uses 16-bit
// cells: within the limit the shorter text has at most 2,000 lines. Pure; any thread. The async
// form runs off the main thread and caches the last result by its two texts.
#include <QCoroTask>
#include <QList>
#include <QString>

namespace Pelorin {

struct WFLineDiffLine
{
    int id = 0;
    QChar kind = u' '; // ' ', '-', '+'
    QString text;
    friend bool operator==(const WFLineDiffLine &, const WFLineDiffLine &) = default;
};

namespace WFLineDiffing {
inline constexpr qint64 MaxCells = 4'000'000;
QList<WFLineDiffLine> lines(const QString &oldText, const QString &newText);
// True when the comparison ran and found a difference.
bool hasDifferences(const QList<WFLineDiffLine> &lines);
bool isNotice(const QList<WFLineDiffLine> &lines);
// The same on a pool thread; the last pair's result is kept.
QCoro::Task<QList<WFLineDiffLine>> linesAsync(QString oldText, QString newText);
} // namespace WFLineDiffing

} // namespace Pelorin
