#include "Widgets/InfoRow.h"

#include "Shared/OutsideText.h"
#include "Widgets/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextLayout>

namespace Pelorin {

namespace {

constexpr int maxValueLines = 3;

} // namespace

InfoRow::InfoRow(const QString &label, const ShownText &value, bool monospaced, QWidget *parent)
    : QWidget(parent)
    , m_valueLabel(new QLabel)
{
    auto *labelWidget = new QLabel(label);
    labelWidget->setTextFormat(Qt::PlainText);
    m_valueLabel->setTextFormat(Qt::PlainText);
    m_valueLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_valueLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // Wrapped and elided here, so a long id or path breaks anywhere and ends in "…".
    m_valueLabel->setWordWrap(false);
    m_valueLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_valueLabel->setFont(Theme::callout(font(), monospaced));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(labelWidget, 0, Qt::AlignTop);
    row->addWidget(m_valueLabel, 1);
    setValue(value);
}

void InfoRow::setWhole(const QString &value)
{
    m_value = value;
    // Laid out at each resize: only its beginning, never a whole log.
    m_shown = OutsideText::shownPart(value);
    relayout();
}

QString InfoRow::shownValue() const
{
    return m_valueLabel->text();
}

QString InfoRow::elided(const QString &text, const QFont &font, int width, int maxLines)
{
    width = std::max(1, width);
    // Line feeds are forced breaks for the layout only as line separators.
    const QString laidOut = QString(text).replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(laidOut, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (int line = 0; line < maxLines; ++line) {
        QTextLine textLine = layout.createLine();
        if (!textLine.isValid())
            break;
        textLine.setLineWidth(width);
        const int start = textLine.textStart();
        const int end = start + textLine.textLength();
        if (line == maxLines - 1 && end < laidOut.size()) {
            const QString rest = text.mid(start).simplified();
            // The width decides how much stays; the cut closes what it falls inside before its "…",
            // so no embedding of the value runs on over the ellipsis.
            const QString fitted = QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
            qsizetype kept = 0;
            while (kept < fitted.size() && kept < rest.size() && fitted[kept] == rest[kept])
                ++kept;
            if (fitted == rest)
                lines.append(rest);
            else
                lines.append(OutsideText::elided(rest, kept == fitted.size() ? kept : kept + 1));
            break;
        }
        QString piece = text.mid(start, end - start);
        while (!piece.isEmpty() && piece.back().isSpace())
            piece.chop(1);
        lines.append(piece);
    }
    layout.endLayout();
    return lines.join(u'\n');
}

void InfoRow::relayout()
{
    const int width = m_valueLabel->width() > 0 ? m_valueLabel->width() : 240;
    m_valueLabel->setText(elided(m_shown, m_valueLabel->font(), width, maxValueLines));
}

void InfoRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void InfoRow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        relayout();
}

} // namespace Pelorin

#include "moc_InfoRow.cpp"
