#pragma once
// Inline markdown (emphasis, strong, code, links, strikethrough) turned into styled runs of text,
// for documentation blocks and chat messages. Block syntax never applies: "1. x", "### x", "> x"
// or "- x" stay text, raw HTML stays text, and whitespace is kept as written. Text that cannot be
// parsed comes back as one plain run.
//
// Pure functions; any thread.
#include <QFlags>
#include <QList>
#include <QString>
#include <QStringView>
#include <utility>

namespace Pelorin {

struct InlineRun
{
    enum Style { Plain = 0, Bold = 1, Italic = 2, Code = 4, Strike = 8, Link = 16, Highlight = 32 };
    Q_DECLARE_FLAGS(Styles, Style)

    QString text;
    Styles styles;
    QString href; // links only, as written; the caller decides what may be opened

    friend bool operator==(const InlineRun &, const InlineRun &) = default;
};
Q_DECLARE_OPERATORS_FOR_FLAGS(InlineRun::Styles)

namespace InlineMarkdown {

QList<InlineRun> parse(QStringView markdown);

// The visible text of runs, markup gone.
QString visibleText(const QList<InlineRun> &runs);

// Where `query` (spaces and tabs trimmed) occurs in `text`, case-insensitively, each search
// starting after the previous match: (start, length) pairs. None for an empty query.
QList<std::pair<qsizetype, qsizetype>> matches(QStringView text, QStringView query);

// `runs` with every match of `query` in their visible text marked Highlight (runs are split at
// match boundaries, so a match may cross markup).
QList<InlineRun> highlighted(QList<InlineRun> runs, QStringView query);

} // namespace InlineMarkdown

} // namespace Pelorin
