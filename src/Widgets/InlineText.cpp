#include "Widgets/InlineText.h"

#include "Widgets/Theme.h"

#include <QFontDatabase>

namespace Pelorin {

void InlineText::insertRuns(
    QTextCursor &cursor, const QList<InlineRun> &runs, const QTextCharFormat &base, const QPalette &palette)
{
    for (const InlineRun &run : runs) {
        QTextCharFormat format = base;
        if (run.styles & InlineRun::Bold)
            format.setFontWeight(QFont::Bold);
        if (run.styles & InlineRun::Italic)
            format.setFontItalic(true);
        if (run.styles & InlineRun::Strike)
            format.setFontStrikeOut(true);
        if (run.styles & InlineRun::Code) {
            QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            mono.setPointSizeF(base.font().pointSizeF() * 0.95);
            mono.setWeight(base.font().weight());
            format.setFont(mono);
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
