#include "Widgets/InlineText.h"

#include "Widgets/Theme.h"

#include <QFontDatabase>

#include <optional>

namespace Pelorin {

void InlineText::insertRuns(
    QTextCursor &cursor, const QList<InlineRun> &runs, const QTextCharFormat &base, const QPalette &palette)
{
    // The code font is looked up once per call, only when a run needs it.
    std::optional<QFont> mono;
    for (const InlineRun &run : runs) {
        if (run.styles == InlineRun::Plain) {
            cursor.insertText(run.text, base);
            continue;
        }
        QTextCharFormat format = base;
        if (run.styles & InlineRun::Bold)
            format.setFontWeight(QFont::Bold);
        if (run.styles & InlineRun::Italic)
            format.setFontItalic(true);
        if (run.styles & InlineRun::Strike)
            format.setFontStrikeOut(true);
        if (run.styles & InlineRun::Code) {
            if (!mono) {
                const QFont font = base.font();
                mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
                mono->setPointSizeF(font.pointSizeF() * 0.95);
                mono->setWeight(font.weight());
            }
            format.setFont(*mono);
            format.setBackground(Theme::withAlpha(palette.color(QPalette::Text), 0.07));
        }
        if (run.styles & InlineRun::Link) {
            format.setAnchor(true);
            format.setAnchorHref(run.href);
            format.setForeground(palette.color(QPalette::Link));
            format.setFontUnderline(true);
        }
        cursor.insertText(run.text, format);
    }
}

} // namespace Pelorin
