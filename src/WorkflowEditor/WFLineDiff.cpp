/*
 * Compares two texts line by line through a table of common subsequence lengths, filled from the
 * end and then walked from the start. linesAsync() runs the same comparison on a pool thread,
 * behind a one-entry cache that a mutex guards.
 */
#include "WFLineDiff.h"

#include <QCoroFuture>
#include <QMutex>
#include <QtConcurrent/QtConcurrentRun>
#include <vector>

namespace Pelorin::WFLineDiffing {

namespace {

QStringList diffSplit(const QString &text)
{
    // Normalizing after the split keeps the line count, so an index here fits the raw lines too.
    QStringList lines = text.split(u'\n');
    for (QString &line : lines)
        line = line.normalized(QString::NormalizationForm_C);
    return lines;
}

struct DiffCache
{
    QMutex mutex;
    QString oldText;
    QString newText;
    std::optional<QList<WFLineDiffLine>> lines;
};

DiffCache &diffCache()
{
    static DiffCache cache;
    return cache;
}

} // namespace

QList<WFLineDiffLine> lines(const QString &oldText, const QString &newText)
{
    const QStringList rawOld = oldText.split(u'\n');
    const QStringList rawNew = newText.split(u'\n');
    const qsizetype m = rawOld.size();
    const qsizetype n = rawNew.size();
    QList<WFLineDiffLine> out;
    // Checked before the table is allocated: 2,000 by 2,000 lines still pass, 2,001 by 2,000 give
    // the notice.
    if (m * n > MaxCells) {
        out.append({ 0, u' ',
            QStringLiteral("Documents are too large to diff here (%1 vs %2 lines).").arg(m).arg(n) });
        return out;
    }
    const QStringList a = diffSplit(oldText);
    const QStringList b = diffSplit(newText);
    // L[i][j]: common length of a[i..] and b[j..]; at most min(m, n) <= 2,000 fits 16 bits.
    const qsizetype width = n + 1;
    // The extra row and column stay zero and end the recurrence.
    std::vector<quint16> table(size_t((m + 1) * width), 0);
    const auto at = [&](qsizetype i, qsizetype j) -> quint16 & { return table[size_t(i * width + j)]; };
    for (qsizetype i = m - 1; i >= 0; --i) {
        for (qsizetype j = n - 1; j >= 0; --j)
            at(i, j)
                = a.at(i) == b.at(j) ? quint16(at(i + 1, j + 1) + 1) : std::max(at(i + 1, j), at(i, j + 1));
    }
    qsizetype i = 0;
    qsizetype j = 0;
    const auto append = [&](QChar kind, const QString &text) { out.append({ int(out.size()), kind, text }); };
    while (i < m && j < n) {
        if (a.at(i) == b.at(j)) {
            // Rows show the raw text; lines equal only in NFC appear as the old text spells them.
            append(u' ', rawOld.at(i));
            ++i;
            // A tie goes to the addition: old "a" against new "b" gives "+b", then "-a".
            ++j;
        } else if (at(i, j + 1) >= at(i + 1, j)) {
            append(u'+', rawNew.at(j));
            ++j;
        } else {
            append(u'-', rawOld.at(i));
            ++i;
        }
    }
    for (; i < m; ++i)
        append(u'-', rawOld.at(i));
    for (; j < n; ++j)
        append(u'+', rawNew.at(j));
    return out;
}

bool isNotice(const QList<WFLineDiffLine> &lines)
{
    // Known by its wording, so this prefix must stay the same as in lines().
    return lines.size() == 1 && lines.first().text.startsWith(u"Documents are too large to diff here (");
}

bool hasDifferences(const QList<WFLineDiffLine> &lines)
{
    // The notice row has kind ' ' and counts as no difference; isNotice() tells the two apart.
    return std::any_of(
        lines.cbegin(), lines.cend(), [](const WFLineDiffLine &line) { return line.kind != u' '; });
}

QCoro::Task<QList<WFLineDiffLine>> linesAsync(QString oldText, QString newText)
{
    {
        // The lock ends with this block and is not held across the co_await.
        DiffCache &cache = diffCache();
        QMutexLocker lock(&cache.mutex);
        if (cache.lines && cache.oldText == oldText && cache.newText == newText)
            co_return *cache.lines;
    }
    QFuture<QList<WFLineDiffLine>> future
        = QtConcurrent::run([oldText, newText] { return lines(oldText, newText); });
    QList<WFLineDiffLine> result = co_await future;
    DiffCache &cache = diffCache();
    QMutexLocker lock(&cache.mutex);
    // Of overlapping calls, the last to finish stays in the cache.
    cache.oldText = oldText;
    cache.newText = newText;
    cache.lines = result;
    co_return result;
}

} // namespace Pelorin::WFLineDiffing
