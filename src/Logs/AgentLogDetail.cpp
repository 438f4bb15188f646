/*
 * Draws agent log entries in two places that share one badge look: the table's cells through a
 * delegate, and a pane built once for a single entry. The badge's static functions work from a
 * body font, a text and a tint, so the widget and the delegate get the same shape without a widget
 * per row. Colours are chosen from the level's wire text, while the text drawn is its bounded
 * capitals. What is shown is cut to a limit first, but the Copy text is made from the whole entry.
 */
#include "Logs/AgentLogDetail.h"

#include "Logs/AgentLogTableModel.h"
#include "Logs/RunnerLogsModel.h"
#include "Shared/OutsideText.h"
#include "Widgets/Cards.h"
#include "Widgets/Icons.h"
#include "Widgets/ItemRows.h"
#include "Widgets/Labels.h"
#include "Widgets/Theme.h"
#include "Widgets/WrappedText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

// What the detail shows of a message: enough to read a stack trace, never a whole megabyte.
constexpr qsizetype detailMessageLimit = 20'000;
// Bounds the height as well: a message of 19,000 line feeds is under the character limit but would
// still be laid out as thousands of lines.
constexpr qsizetype detailMessageLines = 400;

// Counted on both sides by badgeSize, so a badge is 10 pixels wider and 2 taller than its text.
constexpr int logBadgeHorizontalPadding = 5;
constexpr int logBadgeVerticalPadding = 1;

// Without a colour the label keeps the palette's text colour, so it follows a scheme change. One
// line, ending in an ellipsis when the header is short of room.
QLabel *logDetailLabel(const ShownText &text, const QFont &font, const QColor &color = {})
{
    auto *label = new ElidedLabel(text);
    // Left to detect the format itself, QLabel would render log text that looks like markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    if (color.isValid()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
    }
    return label;
}

// The date and time in local time, with the default locale's month name and short time format. An
// entry without a date shows a dash, so the header keeps its place for it.
QString logDetailDate(const std::optional<QDateTime> &date)
{
    if (!date)
        return QStringLiteral("—");
    const QLocale locale;
    return locale.toString(date->toLocalTime().date(), QStringLiteral("MMM d, yyyy")) + u", "
        + locale.toString(date->toLocalTime().time(), QLocale::ShortFormat);
}

} // namespace

// ---- badge ----

LogLevelBadge::LogLevelBadge(Outside level, QWidget *parent)
    : QWidget(parent)
    , m_level(std::move(level))
    , m_text(AgentLogEntry::levelText(m_level))
{
    // Fixed in both directions, so a layout short of room takes it from the labels beside the
    // badge. The text was made from m_level and not from the parameter, which has been moved from
    // by then; this needs m_level declared before m_text.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(m_text);
}

// Expects the wire text, not the badge's capitals: "warn" gives orange, but "WARN" falls through
// to blue like "info" does.
QColor LogLevelBadge::color(const QString &level)
{
    if (level == u"error")
        return Theme::color(NamedColor::Red);
    if (level == u"warn")
        return Theme::color(NamedColor::Orange);
    if (level == u"debug")
        return Theme::secondaryLabel();
    return Theme::color(NamedColor::Blue);
}

QFont LogLevelBadge::badgeFont(const QFont &body)
{
    // Only the face comes from the callout font. The size is set from the body font, so a 13 point
    // body gives a 10.4 point badge.
    QFont font = Theme::callout(body, true);
    font.setPointSizeF(body.pointSizeF() * 0.8);
    font.setWeight(QFont::DemiBold);
    return font;
}

// The one measure of a badge, used by sizeHint, by paint and by the cell delegate to centre it. It
// must measure with the font paint draws with, or the text no longer fits its box: a text 30 by 12
// pixels gives a badge of 40 by 14.
QSize LogLevelBadge::badgeSize(const QFont &body, const QString &text)
{
    const QFontMetrics metrics(badgeFont(body));
    return { metrics.horizontalAdvance(text) + 2 * logBadgeHorizontalPadding,
        metrics.height() + 2 * logBadgeVerticalPadding };
}

void LogLevelBadge::paint(
    QPainter *painter, QPoint at, const QFont &body, const QString &text, const QColor &tint)
{
    const QRect box(at, badgeSize(body, text));
    // In a table the painter is shared with the other cells, so the pen, brush, font and
    // antialiasing set here are put back at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // No outline, only the fill; the pen is set again below because the text is drawn with it.
    painter->setPen(Qt::NoPen);
    painter->setBrush(Theme::withAlpha(tint, 0.12));
    painter->drawRoundedRect(QRectF(box), 4, 4);
    painter->setFont(badgeFont(body));
    painter->setPen(tint);
    painter->drawText(box, Qt::AlignCenter, text);
    painter->restore();
}

QSize LogLevelBadge::sizeHint() const
{
    return badgeSize(font(), m_text);
}

void LogLevelBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(&painter, QPoint(0, 0), font(), m_text, color(m_level.wire()));
}

// ---- table cells ----

void AgentLogCellDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The option is const and arrives without the index's own data; the copy is filled in by
    // initStyleOption before the background and the row's colours are taken from it.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    drawRowBackground(painter, opt);
    const RowColors colors = rowColors(opt);
    const QRect box = opt.rect.adjusted(6, 0, -6, 0);
    // The beginning of a long message: eliding a whole log shaped all of it.
    const QString text = OutsideText::elided(index.data(Qt::DisplayRole).toString(), OutsideText::shownLimit);
    painter->save();
    switch (index.column()) {
    case AgentLogTableModel::Time:
    case AgentLogTableModel::Source: {
        const bool time = index.column() == AgentLogTableModel::Time;
        painter->setFont(Theme::callout(opt.font, !time));
        painter->setPen(time ? colors.secondary : colors.primary);
        // Measured with the font just set on the painter; the metrics of opt.font could cut the
        // text at the wrong place.
        const QString shown = QFontMetrics(painter->font()).elidedText(text, Qt::ElideRight, box.width());
        painter->drawText(box, Qt::AlignVCenter | Qt::AlignLeft, shown);
        break;
    }
    case AgentLogTableModel::Level: {
        // The badge's text is the row's, made with it.
        const QString shown = index.data(Qt::DisplayRole).toString();
        const QSize size = LogLevelBadge::badgeSize(opt.font, shown);
        // On a selected row in the selection's text colour, as the message is.
        const bool selected = opt.state & QStyle::State_Selected;
        // The 1 makes up for QRect::center rounding down. In a row at 0 that is 24 high the centre
        // is 11, so a badge 14 high starts at 11 - 7 + 1 = 5 and leaves 5 pixels above and below.
        LogLevelBadge::paint(painter, QPoint(box.left(), box.center().y() - size.height() / 2 + 1), opt.font,
            shown,
            selected ? colors.primary
                     : LogLevelBadge::color(index.data(AgentLogTableModel::LevelRole).toString()));
        break;
    }
    default: {
        const bool error = index.data(AgentLogTableModel::LevelRole).toString() == u"error";
        const bool meta = index.data(AgentLogTableModel::HasMetaRole).toBool();
        // As tall as the line: a few pixels smaller, the two braces close up into a "0".
        const int icon = meta ? QFontMetrics(opt.font).height() : 0;
        const QFontMetrics metrics(opt.font);
        // One line: a message's line breaks would cut it in the cell.
        QString line = text;
        // Each character is replaced by one space, so a carriage return with a line feed leaves
        // two.
        line.replace(u'\n', u' ').replace(u'\r', u' ');
        // The mark's room is taken off before eliding, since it is drawn straight after the text.
        // With a box of 200 pixels and a mark of 16 the text gets 180, and the mark then ends at
        // the box's right edge at the latest.
        const QString shown = metrics.elidedText(line, Qt::ElideRight, box.width() - (icon ? icon + 4 : 0));
        const bool selected = opt.state & QStyle::State_Selected;
        painter->setFont(opt.font);
        // Red is given up on a selected row, where the text has to stand out from the selection's
        // fill.
        painter->setPen(error && !selected ? Theme::color(NamedColor::Red) : colors.primary);
        painter->drawText(box, Qt::AlignVCenter | Qt::AlignLeft, shown);
        if (icon)
            painter->drawPixmap(box.left() + metrics.horizontalAdvance(shown) + 4,
                box.center().y() - icon / 2,
                Icons::pixmap(QStringLiteral("curlybraces"), icon, colors.tertiary,
                    painter->device()->devicePixelRatioF()));
        break;
    }
    }
    painter->restore();
}

QSize AgentLogCellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Leaves 8 pixels around a line of text: a font 17 pixels high gives a row of at least 25.
    size.setHeight(std::max(size.height(), QFontMetrics(option.font).height() + 8));
    return size;
}

// ---- detail ----

AgentLogDetail::AgentLogDetail(const AgentLogEntry &entry, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new LogLevelBadge(entry.level), 0, Qt::AlignVCenter);
    header->addWidget(
        logDetailLabel(entry.source.shown(OutsideText::shownLimit, 1), Theme::callout(font(), true)));
    header->addWidget(logDetailLabel(
        ShownText::ours(logDetailDate(entry.createdAt)), Theme::callout(font()), Theme::secondaryLabel()));
    if (entry.sessionId) {
        QFont caption = Theme::callout(font(), true);
        caption.setPointSizeF(font().pointSizeF() * 0.85);
        // Selectable, so not elided: short of room it is cut at the header's end.
        QLabel *session = textLabel(OutsideText::sentence(tr("session %1"), *entry.sessionId), 1.0,
            QFont::Normal, Theme::tertiaryLabel());
        session->setFont(caption);
        // A plain label asks for the width of its whole text; this lets the header shrink below
        // it.
        session->setMinimumWidth(1);
        session->setTextInteractionFlags(Qt::TextSelectableByMouse);
        session->setObjectName(QStringLiteral("session"));
        header->addWidget(session);
    }
    // Takes up the spare width, which keeps Copy at the right edge.
    header->addStretch(1);
    m_copy = new QPushButton(tr("Copy"));
    m_copy->setFlat(false);
    // Made now and captured by value, because `entry` is only a reference and may be gone when the
    // button is clicked.
    const QString copied = AgentLogText::detailCopy(entry);
    connect(m_copy, &QPushButton::clicked, this, [copied] { RunnerLogsModel::copyText(copied); });
    header->addWidget(m_copy);
    column->addLayout(header);

    // Its start, bounded: a megabyte pasted into a log line is never laid out whole; Copy takes it all.
    m_message = new WrappedText(entry.message.shown(detailMessageLimit, detailMessageLines));
    m_message->setFont(Theme::callout(font()));
    m_message->setObjectName(QStringLiteral("message"));
    column->addWidget(m_message);

    // Without metadata there is no box at all and m_meta stays null, so callers of metaLabel have
    // to check it.
    if (entry.hasMeta()) {
        QFont caption = Theme::callout(font(), true);
        caption.setPointSizeF(font().pointSizeF() * 0.85);
        // On a rounded fill of the quaternary colour at 40 %.
        auto *box = new TintedPanel([] { return Theme::withAlpha(Theme::quaternaryFill(), 0.4); }, 6);
        auto *inset = new QVBoxLayout(box);
        inset->setContentsMargins(8, 8, 8, 8);
        m_meta = new WrappedText;
        m_meta->setText(AgentLogText::metaText(entry.meta));
        m_meta->setFont(caption);
        m_meta->setObjectName(QStringLiteral("meta"));
        inset->addWidget(m_meta);
        column->addWidget(box);
    }
    // Keeps the content at the top when the pane is taller than it needs.
    column->addStretch(1);
}

} // namespace Pelorin

#include "moc_AgentLogDetail.cpp"
