/*
 * Lays out a card as one column, a header row of titles and trailing control above the content,
 * and paints its rounded background itself. The constructor does all the layout and keeps no
 * pointers to the labels, so the class offers no way to change its texts later. Colours for the
 * background are read from the palette at each repaint and therefore follow a change of colour
 * scheme.
 */
#include "ChartCard.h"

#include "Shared/OutsideText.h"
#include "Widgets/PageHeader.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace Pelorin {

ChartCard::ChartCard(
    const QString &title, const QString &subtitle, QWidget *trailing, QWidget *content, QWidget *parent)
    : QFrame(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *titleLabel = new QLabel(title, this);
    // Plain text stops QLabel from detecting markup in the title and rendering it as rich text.
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setObjectName(QStringLiteral("cardTitle"));
    QFont headline = titleLabel->font();
    headline.setBold(true);
    titleLabel->setFont(headline);
    titles->addWidget(titleLabel);
    if (!subtitle.isEmpty()) {
        auto *subtitleLabel = new QLabel(OutsideText::shownWrapped(subtitle), this);
        subtitleLabel->setTextFormat(Qt::PlainText);
        subtitleLabel->setObjectName(QStringLiteral("cardSubtitle"));
        QFont caption = subtitleLabel->font();
        caption.setPointSizeF(caption.pointSizeF() * 0.85);
        subtitleLabel->setFont(caption);
        subtitleLabel->setForegroundRole(QPalette::PlaceholderText);
        // A long subtitle wraps in a narrow card rather than widening the page.
        subtitleLabel->setWordWrap(true);
        titles->addWidget(subtitleLabel);
    }
    // A trailing control too wide to sit beside the titles goes under them rather than squeezing
    // them or itself.
    column->addLayout(headerRow(titles, trailing));
    // The content may be null, which leaves a card of just its header.
    if (content)
        column->addWidget(content);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void ChartCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The inset of 0.25 is half the 0.5 pen width, so the outer edge of the border meets the
    // widget's edge instead of being clipped.
    path.addRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 10, 10);
    painter.fillPath(path, palette().color(QPalette::AlternateBase));
    QColor border = palette().color(QPalette::Mid);
    border.setAlphaF(0.6f);
    painter.setPen(QPen(border, 0.5));
    painter.drawPath(path);
}

} // namespace Pelorin

#include "moc_ChartCard.cpp"
