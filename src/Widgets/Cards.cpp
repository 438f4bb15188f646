#include "Widgets/Cards.h"

#include "Shared/OutsideText.h"
#include "Widgets/Icons.h"
#include "Widgets/Theme.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QLayoutItem>
#include <QPainter>

namespace Pelorin {

CardFrame::CardFrame(int padding, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
}

void CardFrame::paintEvent(QPaintEvent *)
{
    // The hairline border as the ring between two fills: a page shows dozens of cards, and
    // stroking a rounded outline costs far more than filling one.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::withAlpha(Theme::separator(), 0.6));
    p.drawRoundedRect(QRectF(rect()), 12, 12);
    p.setBrush(Theme::secondaryBackground());
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 11.5, 11.5);
}

TintedPanel::TintedPanel(std::function<QColor()> fill, qreal radius, QWidget *parent)
    : QWidget(parent)
    , m_fill(std::move(fill))
    , m_radius(radius)
{ }

void TintedPanel::setFill(std::function<QColor()> fill)
{
    m_fill = std::move(fill);
    update();
}

void TintedPanel::paintEvent(QPaintEvent *)
{
    if (!m_fill)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_fill());
    p.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
}

namespace {

QFont scaled(const QFont &base, double factor, QFont::Weight weight)
{
    QFont f = base;
    f.setPointSizeF(base.pointSizeF() * factor);
    f.setWeight(weight);
    return f;
}

} // namespace

SectionCard::SectionCard(const ShownText &title, QWidget *content, QWidget *trailing, QWidget *parent)
    : CardFrame(14, parent)
{
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    layout->setSpacing(12);
    m_title = new QLabel(title);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(scaled(font(), 1.0, QFont::DemiBold));
    m_title->setWordWrap(true);
    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(m_title, 1);
    if (trailing)
        header->addWidget(trailing);
    // A card stretched past its content (beside a taller neighbour) keeps its title and content at
    // its top: content that expands takes the extra height; other content keeps its own height, the
    // room left below it.
    header->setAlignment(Qt::AlignTop);
    layout->addLayout(header, content ? 0 : 1);
    if (content && (QWidgetItem(content).expandingDirections() & Qt::Vertical))
        layout->addWidget(content, 1);
    else if (content)
        layout->addWidget(content, 1, Qt::AlignTop);
}

void SectionCard::setTitle(const ShownText &title)
{
    m_title->setText(title);
}

StatTile::StatTile(Content content, QWidget *parent)
    : CardFrame(14, parent)
{
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    layout->setSpacing(6);
    m_icon = new QLabel;
    m_title = new QLabel;
    m_value = new QLabel;
    m_detail = new QLabel;
    for (QLabel *label : { m_title, m_value, m_detail })
        label->setTextFormat(Qt::PlainText);
    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(m_icon, 0, Qt::AlignTop);
    header->addWidget(m_title, 1);
    layout->addLayout(header);
    layout->addWidget(m_value);
    layout->addWidget(m_detail);
    layout->addStretch(1);
    m_title->setFont(scaled(font(), 0.92, QFont::Normal));
    m_detail->setFont(scaled(font(), 0.85, QFont::Normal));
    // A narrow tile (beside the agent, at the window's minimum) puts its title and its detail on
    // two lines rather than cutting them.
    m_title->setWordWrap(true);
    m_detail->setWordWrap(true);
    m_title->setMinimumWidth(0);
    m_value->setMinimumWidth(0);
    m_detail->setMinimumWidth(0);
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_detail->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setContent(std::move(content));
}

void StatTile::setContent(Content content)
{
    m_content = std::move(content);
    // A tile shows the beginning of a long outside text (the tooltip has more): measuring and
    // wrapping a whole log held the window for seconds at each resize.
    m_shownValue = OutsideText::shownPart(m_content.value, valueLimit, 1);
    m_title->setText(OutsideText::shownPart(m_content.title));
    m_value->setText(m_shownValue);
    // A single space keeps the detail line's height, so all tiles of a grid stay equal.
    m_detail->setText(
        OutsideText::shownPart(m_content.detail.value_or(ShownText::ours(QStringLiteral(" ")))));
    setToolTip(OutsideText::toolTip(m_content.detail ? m_content.title.text()
                + OutsideText::sentence(QStringLiteral(" \u2014 %1"), *m_content.detail).text()
                                                     : m_content.title.text()));
    setAccessibleName(m_content.title.text() + u' ' + m_content.value.text());
    restyle();
}

void StatTile::restyle()
{
    const auto colorOf = [](const std::function<QColor()> &f, QColor fallback) { return f ? f() : fallback; };
    m_icon->setVisible(!m_content.symbol.isEmpty());
    if (!m_content.symbol.isEmpty()) {
        const int s = QFontMetrics(m_title->font()).height() - 2;
        m_icon->setPixmap(Icons::pixmap(
            m_content.symbol, s, colorOf(m_content.tint, Theme::accent()), devicePixelRatioF()));
    }
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::WindowText, Theme::secondaryLabel());
    m_title->setPalette(titlePalette);
    QPalette detailPalette = m_detail->palette();
    detailPalette.setColor(QPalette::WindowText, colorOf(m_content.detailColor, Theme::secondaryLabel()));
    m_detail->setPalette(detailPalette);
    fitValue();
}

// The value shrinks down to 60 % of its size before it is cut.
void StatTile::fitValue()
{
    QFont f = scaled(font(), 1.6, QFont::DemiBold);
    const double full = f.pointSizeF();
    const int room = std::max(0, contentsRect().width() - 28);
    for (double factor = 1.0; factor >= 0.6; factor -= 0.05) {
        f.setPointSizeF(full * factor);
        if (QFontMetrics(f).horizontalAdvance(m_shownValue) <= room)
            break;
    }
    m_value->setFont(f);
    m_value->setText(QFontMetrics(f).elidedText(m_shownValue, Qt::ElideRight, room));
}

void StatTile::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        restyle();
    CardFrame::changeEvent(event);
}

void StatTile::resizeEvent(QResizeEvent *event)
{
    CardFrame::resizeEvent(event);
    fitValue();
}

} // namespace Pelorin

#include "moc_Cards.cpp"
