#include "Shared/OutsideText.h"

using namespace Qt::StringLiterals;

namespace Pelorin::OutsideText {

QString elided(QStringView text, qsizetype limit)
{
    if (text.size() <= limit)
        return text.toString();
    qsizetype cut = std::max<qsizetype>(limit - 1, 0);
    if (cut > 0 && text[cut - 1].isHighSurrogate())
        --cut;
    return text.first(cut) + u'…';
}

QString toolTip(QStringView text)
{
    if (text.isEmpty())
        return {};
    const QString shown = elided(text, toolTipLimit);
    QString html;
    html.reserve(shown.size() + 64);
    html += u"<qt>"_s;
    bool afterSpace = false;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QChar c = shown[i];
        switch (c.unicode()) {
        case u'<':
        case u'>':
        case u'&':
        case u'"':
            html += QString(c).toHtmlEscaped();
            break;
        case u'\r':
            if (i + 1 < shown.size() && shown[i + 1] == u'\n')
                break;
            [[fallthrough]];
        case u'\n':
        case QChar::LineSeparator:
        case QChar::ParagraphSeparator:
            html += u"<br>"_s;
            break;
        case u'\t':
        case u' ':
            // HTML folds a run of blanks into one: every second one is a no-break space.
            html += afterSpace ? u"&nbsp;"_s : u" "_s;
            afterSpace = !afterSpace;
            continue;
        default:
            html += c;
            break;
        }
        afterSpace = false;
    }
    html += u"</qt>"_s;
    return html;
}

QString isolated(QStringView text)
{
    return u'\u2068' + text.toString() + u'\u2069';
}

} // namespace Pelorin::OutsideText
