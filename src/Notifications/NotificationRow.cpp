/*
 * Measures and paints the rows of the notification list from the roles of NotificationListModel.
 * sizeHint() and paint() have to agree: both take the body's height from rowBodyHeight() at the
 * width rowTextWidth() gives, and paint() steps down the row by the same 3-pixel gaps that
 * sizeHint() adds up. Font metrics and body heights are kept in static caches that outlive a
 * delegate, so measuring the same body again costs a lookup.
 */
#include "Notifications/NotificationRow.h"

#include "Notifications/NotificationListModel.h"
#include "Widgets/Icons.h"
#include "Widgets/ItemRows.h"
#include "Widgets/Theme.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

namespace Pelorin {

namespace {

struct RowFonts
{
    QFont title;
    QFont titleUnread;
    QFont body;
    QFont caption;
    QFont caption2;
    QFont header;
};

// Derives the fonts from the base by proportion: with a 13 point base the body is 12, the caption
// 11.05, the smaller caption 10.4 and the header 11.7 points.
RowFonts rowFonts(const QFont &base)
{
    RowFonts fonts { base, base, base, base, base, base };
    fonts.titleUnread.setWeight(QFont::DemiBold);
    fonts.body.setPointSizeF(base.pointSizeF() * 12 / 13);
    fonts.caption.setPointSizeF(base.pointSizeF() * 0.85);
    fonts.caption2.setPointSizeF(base.pointSizeF() * 0.8);
    fonts.header.setPointSizeF(base.pointSizeF() * 0.9);
    fonts.header.setWeight(QFont::DemiBold);
    return fonts;
}

// What the row heights need of a base font, worked out once per font: the tree asks every row's
// height at each rebuild (a filter switch over thousands of rows).
struct RowMetrics
{
    QFont base;
    RowFonts fonts;
    QString bodyKey;
    int titleHeight = 0;
    int caption2Height = 0;
    int headerHeight = 0;
    int bodyLimit = 0;
};

// Holds one font's metrics at a time. The reference points into that single slot, so a later call
// with another font changes what it refers to.
const RowMetrics &rowMetrics(const QFont &base)
{
    static std::optional<RowMetrics> cached;
    // Font equality leaves out the resolve mask, which records the attributes set explicitly, so
    // the mask is compared separately.
    if (!cached || cached->base != base || cached->base.resolveMask() != base.resolveMask()) {
        RowMetrics metrics { base, rowFonts(base) };
        metrics.bodyKey = metrics.fonts.body.key();
        metrics.titleHeight = QFontMetrics(metrics.fonts.titleUnread).height();
        metrics.caption2Height = QFontMetrics(metrics.fonts.caption2).height();
        metrics.headerHeight = QFontMetrics(metrics.fonts.header).height();
        metrics.bodyLimit = QFontMetrics(metrics.fonts.body).lineSpacing() * NotificationRow::bodyLines;
        cached = std::move(metrics);
    }
    return *cached;
}

struct NotificationBodyKey
{
    QString body;
    QString font;
    int width;
    friend bool operator==(const NotificationBodyKey &, const NotificationBodyKey &) = default;
    friend size_t qHash(const NotificationBodyKey &key, size_t seed = 0)
    {
        return qHashMulti(seed, key.body, key.font, key.width);
    }
};

// A body wraps at words, and anywhere inside a word wider than the row: wrapped only at words, an
// unbroken one ran on past the row's end.
QTextOption bodyOption()
{
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// The body's height, at most three lines. Laying out the text is the dear part; bodies repeat, so
// their heights are kept per font and width.
int rowBodyHeight(const QString &body, const RowMetrics &metrics, int width)
{
    if (body.isEmpty())
        return 0;
    static QHash<NotificationBodyKey, int> heights;
    // Widths under 40, even negative ones, are measured as 40, so the layout gets a usable width:
    // a text width of 30 shares the entry for 40.
    const NotificationBodyKey key { body, metrics.bodyKey, std::max(width, 40) };
    if (const auto cached = heights.constFind(key); cached != heights.constEnd())
        return *cached;
    // Emptied whole once it is past 20,000 entries, which bounds its size; heights are then
    // measured again as rows ask.
    if (heights.size() > 20'000)
        heights.clear();
    // Only the lines that fit the limit are laid out, as QPainter lays out the text it draws.
    QTextLayout layout(QString(body).replace(u'\n', QChar::LineSeparator), metrics.fonts.body);
    layout.setTextOption(bodyOption());
    qreal laidOut = 0;
    layout.beginLayout();
    while (laidOut < metrics.bodyLimit) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(key.width);
        line.setPosition(QPointF(0, laidOut));
        laidOut += line.height();
    }
    layout.endLayout();
    const int height = std::min(qCeil(laidOut), metrics.bodyLimit);
    heights.insert(key, height);
    return height;
}

int rowTextWidth(const QStyleOptionViewItem &option)
{
    // A size hint's option carries no row rectangle: the rows are as wide as the viewport.
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    const int width = option.rect.width() > 0 ? option.rect.width() : view ? view->viewport()->width() : 400;
    // Leaves 330 pixels of a 400 wide row. paint() draws the body in 331, one more than measured,
    // so a line that fits when measured also fits when drawn.
    return width - NotificationRow::symbolColumn - 3 * NotificationRow::gap - NotificationRow::dot - 8;
}

} // namespace

// Ignores the read state and uses the semibold title's height for read rows too, so marking a
// notification read leaves its row's height unchanged.
QSize NotificationRow::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const RowMetrics &metrics = rowMetrics(option.font);
    if (index.data(NotificationListModel::IsDayRole).toBool())
        return { option.rect.width(), metrics.headerHeight + 12 };
    const int body = rowBodyHeight(
        index.data(NotificationListModel::BodyRole).toString(), metrics, rowTextWidth(option));
    // An empty body takes its gap away with it. The final 8 is the 4 pixels paint() leaves at the
    // top and at the bottom.
    return { option.rect.width(),
        metrics.titleHeight + 3 + (body ? body + 3 : 0) + metrics.caption2Height + 8 };
}

void NotificationRow::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const RowFonts fonts = rowFonts(option.font);
    if (index.data(NotificationListModel::IsDayRole).toBool()) {
        drawSectionHeader(
            painter, option.rect.adjusted(8, 6, -8, 0), fonts.header, index.data(Qt::DisplayRole).toString());
        return;
    }
    painter->save();
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    drawRowBackground(painter, background);

    const auto [primary, secondary, tertiary] = rowColors(option);
    const bool read = index.data(NotificationListModel::ReadRole).toBool();
    const QRect rect = option.rect.adjusted(8, 4, -8, -4);

    const int iconSize = QFontMetrics(fonts.titleUnread).height();
    const auto color = NamedColor(index.data(NotificationListModel::ColorRole).toInt());
    const QPixmap icon = Icons::pixmap(index.data(NotificationListModel::SymbolRole).toString(), iconSize,
        Theme::color(color), painter->device() ? painter->device()->devicePixelRatioF() : 1.0);
    painter->drawPixmap(rect.left() + (symbolColumn - iconSize) / 2, rect.top(), icon);

    const int left = rect.left() + symbolColumn + gap;
    const int right = rect.right() - dot - gap;
    int y = rect.top();
    const QString time = index.data(NotificationListModel::TimeRole).toString();
    painter->setFont(fonts.caption);
    const QFontMetrics captionMetrics(fonts.caption);
    const int timeWidth = captionMetrics.horizontalAdvance(time);
    painter->setPen(secondary);
    const QFont &titleFont = read ? fonts.title : fonts.titleUnread;
    const QFontMetrics titleMetrics(titleFont);
    // Lowers the time by the difference in ascent so that it shares the title's baseline: ascents
    // of 12 and 10 put it 2 pixels down.
    painter->drawText(QRect(right - timeWidth, y + titleMetrics.ascent() - captionMetrics.ascent(), timeWidth,
                          captionMetrics.height()),
        Qt::AlignRight, time);
    painter->setFont(titleFont);
    painter->setPen(primary);
    const int titleWidth = std::max(0, right - timeWidth - 8 - left);
    painter->drawText(QRect(left, y, titleWidth, titleMetrics.height()), Qt::AlignLeft,
        titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, titleWidth));
    y += titleMetrics.height() + 3;

    const QString body = index.data(NotificationListModel::BodyRole).toString();
    if (const int bodyHeight = rowBodyHeight(body, rowMetrics(option.font), rowTextWidth(option))) {
        painter->setFont(fonts.body);
        painter->setPen(secondary);
        // The inner save confines the clip to the body; left in force, it would cut off the type
        // label below. The text rectangle is 100 pixels taller than the clip, so the clip does the
        // cutting, at the measured height.
        painter->save();
        painter->setClipRect(QRect(left, y, right - left, bodyHeight));
        painter->drawText(QRectF(left, y, right - left, bodyHeight + 100), body, bodyOption());
        painter->restore();
        y += bodyHeight + 3;
    }
    painter->setFont(fonts.caption2);
    painter->setPen(tertiary);
    painter->drawText(QRect(left, y, right - left, QFontMetrics(fonts.caption2).height()), Qt::AlignLeft,
        index.data(NotificationListModel::TypeLabelRole).toString());

    if (!read) {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        // On a selected row the dot takes the primary text colour from rowColors() in place of the
        // accent.
        painter->setBrush((option.state & QStyle::State_Selected) ? primary : Theme::accent());
        painter->drawEllipse(QRect(rect.right() - dot, rect.top() + 6, dot, dot));
    }
    painter->restore();
}

} // namespace Pelorin

#include "moc_NotificationRow.cpp"
