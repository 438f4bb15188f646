/*
 * Writes styled runs at a text cursor, taking each run's character format from a RunFormats, which
 * builds a combination of styles on first use and keeps it. The kept formats rest on one base and
 * palette, so a change of either needs a new RunFormats.
 */
#include "Widgets/InlineText.h"

#include "Widgets/Theme.h"

#include <QFontDatabase>

namespace Pelorin {

InlineText::RunFormats::RunFormats(const QTextCharFormat &base, const QPalette &palette)
    : m_base(base)
    , m_palette(palette)
{ }

const QTextCharFormat &InlineText::RunFormats::styled(int styles)
{
    // Only the styles a format shows; the others share the plain format.
    styles &= InlineRun::Bold | InlineRun::Italic | InlineRun::Code | InlineRun::Strike | InlineRun::Link;
    if (styles == InlineRun::Plain)
        return m_base;
    // The masked style bits are the index themselves, so the five flags must stay within the low
    // five bits for the array's 32 places.
    std::optional<QTextCharFormat> &kept = m_styled[size_t(styles)];
    if (kept)
        return *kept;
    QTextCharFormat format = m_base;
    if (styles & InlineRun::Bold)
        format.setFontWeight(QFont::Bold);
    if (styles & InlineRun::Italic)
        format.setFontItalic(true);
    if (styles & InlineRun::Strike)
        format.setFontStrikeOut(true);
    if (styles & InlineRun::Code) {
        const QFont font = m_base.font();
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPointSizeF(font.pointSizeF() * 0.95);
        mono.setWeight(font.weight());
        format.setFont(mono);
        format.setBackground(Theme::withAlpha(m_palette.color(QPalette::Text), 0.07));
    }
    if (styles & InlineRun::Link) {
        format.setAnchor(true);
        format.setForeground(m_palette.color(QPalette::Link));
        format.setFontUnderline(true);
    }
    kept = std::move(format);
    // The reference points into the fixed array, so later calls leave it valid; it lasts as long
    // as this object.
    return *kept;
}

void InlineText::insertRuns(
    QTextCursor &cursor, const QList<InlineRun> &runs, const QTextCharFormat &base, const QPalette &palette)
{
    // These formats live for this call only; a caller with many short writes keeps its own and
    // uses the other overload.
    RunFormats formats(base, palette);
    insertRuns(cursor, runs, formats);
}

void InlineText::insertRuns(QTextCursor &cursor, const QList<InlineRun> &runs, RunFormats &formats)
{
    for (const InlineRun &run : runs) {
        const QTextCharFormat &format = formats.styled(run.styles);
        if (!(run.styles & InlineRun::Link)) {
            cursor.insertText(run.text, format);
            continue;
        }
        // A copy, because the kept format is shared by all links of the same styles and must not
        // carry one link's href.
        QTextCharFormat link = format;
        link.setAnchorHref(run.href);
        cursor.insertText(run.text, link);
    }
}

} // namespace Pelorin
