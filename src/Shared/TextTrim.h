#pragma once
// Trimming of typed values: horizontally (blanks, tabs and other space separators at both ends, line
// breaks kept) or fully (every white space at both ends, line breaks included).
#include <QString>
#include <QStringView>

namespace Pelorin {

inline bool isHorizontalSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// The part of `text` inside its horizontal white space, without a copy.
inline QStringView trimmedHorizontallyView(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isHorizontalSpace(text[start]))
        ++start;
    while (end > start && isHorizontalSpace(text[end - 1]))
        --end;
    return text.sliced(start, end - start);
}

inline QString trimmedHorizontally(QStringView text)
{
    return trimmedHorizontallyView(text).toString();
}

inline QString fullyTrimmed(QStringView text)
{
    return text.trimmed().toString();
}

} // namespace Pelorin
