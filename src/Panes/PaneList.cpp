/*
 * Draws rows of title, badge, status, captions and up to two buttons in a single view, with no
 * widgets per row. setRows() passes the rows to the model, which resets, and then fixes the list's
 * height to the sum of the row heights. The delegate reads the same rows by index to measure,
 * paint and hit-test them. Painting, clicks, tool tips, the pointer's shape and the public rects
 * all take a button's place from buttonRect() and secondaryButtonRect(), so what is drawn and what
 * answers a click move together.
 */
#include "Panes/PaneList.h"

#include "Panes/PaneStyle.h"
#include "Shared/OutsideText.h"
#include "Widgets/Icons.h"
#include "Widgets/ItemRows.h"
#include "Widgets/Theme.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace Pelorin {

namespace {

constexpr int rowPadding = 4; // above and below a row's lines
constexpr int lineSpacing = 2;
constexpr int symbolSize = 12;

QFont captionFont(const QFont &base)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * 0.85);
    return font;
}

QStyle *styleOf(const QWidget *widget)
{
    return widget ? widget->style() : QApplication::style();
}

// Asks the style how large a push button around this text is, frame and padding included, so the
// painted button suits the platform's style.
QSize buttonSize(const QStyleOptionViewItem &option, const QString &text)
{
    QStyleOptionButton button;
    button.initFrom(option.widget);
    button.text = text;
    const QFontMetrics metrics(option.font);
    return styleOf(option.widget)
        ->sizeFromContents(QStyle::CT_PushButton, &button,
            QSize(metrics.horizontalAdvance(text), metrics.height()), option.widget);
}

// A destructive link is drawn as bare text, so it needs just the text's size and 4 of slack on
// each side.
QSize actionSize(const QStyleOptionViewItem &option, const PaneListRow &row)
{
    if (row.destructiveLink) {
        const QFontMetrics metrics(option.font);
        return { metrics.horizontalAdvance(row.action) + 8, metrics.height() };
    }
    return buttonSize(option, row.action);
}

constexpr int secondaryIconSize = 16;

int secondaryButtonHeight(const QStyleOptionViewItem &option)
{
    // The symbol gets at least 3 above and below it, so 22 in all, or the line height of a larger
    // font.
    return std::max(QFontMetrics(option.font).height(), secondaryIconSize + 6);
}

int titleHeight(const QStyleOptionViewItem &option, const PaneListRow &row)
{
    // The tallest of the text and the buttons present sets the height of the whole title line;
    // sizeHint(), paint() and controlsTop() all rely on it.
    int height = QFontMetrics(option.font).height();
    if (!row.action.isEmpty())
        height = std::max(height, actionSize(option, row).height());
    if (!row.secondarySymbol.isEmpty())
        height = std::max(height, secondaryButtonHeight(option));
    return height;
}

// The status and the buttons sit on a band as tall as the title line, centred in the row as a
// labelled row's trailing controls are.
int controlsTop(const QStyleOptionViewItem &option, const PaneListRow &row)
{
    // In a row 60 high with a title line of 20 the band starts 20 down. A row without captions is
    // 28 high, and (28 - 20) / 2 gives the padding of 4 again. The maximum keeps the band from
    // rising into the padding.
    return option.rect.top() + std::max(rowPadding, (option.rect.height() - titleHeight(option, row)) / 2);
}

QRect secondaryButtonRect(const QStyleOptionViewItem &option, const PaneListRow &row)
{
    if (row.secondarySymbol.isEmpty())
        return {};
    // The 1 makes up for QRect::right() being the last pixel inside: with a row ending at 299 the
    // button is 24 wide and covers 276 to 299.
    return { option.rect.right() - secondaryIconSize - 8 + 1, controlsTop(option, row), secondaryIconSize + 8,
        secondaryButtonHeight(option) };
}

QRect buttonRect(const QStyleOptionViewItem &option, const PaneListRow &row)
{
    // The empty rect contains no point, so callers can hit-test a row without this button and need
    // no check of their own.
    if (row.action.isEmpty())
        return {};
    const QSize size = actionSize(option, row);
    const QRect secondary = secondaryButtonRect(option, row);
    // Against the row's end, or 4 short of the symbol button: with that button starting at 276, an
    // action 60 wide covers 213 to 272.
    const int right = secondary.isNull() ? option.rect.right() : secondary.left() - 4;
    return { right - size.width() + 1, controlsTop(option, row), size.width(), size.height() };
}

QFont badgeFont(const QFont &base, const PaneListRow &row)
{
    return row.monospacedBadge ? PaneStyle::monospaced(0.85) : captionFont(base);
}

} // namespace

class PaneList::Rows : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    QList<PaneListRow> rows;

    // Replaces all rows between the two reset calls, as Qt requires, so that views drop their old
    // indexes. The selection and the current row are lost with them.
    void reset(QList<PaneListRow> next)
    {
        beginResetModel();
        rows = std::move(next);
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(rows.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= rows.size())
            return {};
        const PaneListRow &row = rows.at(index.row());
        if (role == Qt::DisplayRole)
            return row.title;
        // The badge and the status are only painted, so assistive tools learn of them here.
        // simplified() removes the double blank that an empty badge would leave between title and
        // status.
        if (role == Qt::AccessibleTextRole)
            return QStringList { row.title, row.badge, row.status }.join(u' ').simplified();
        if (role == Qt::AccessibleDescriptionRole) {
            QStringList lines;
            for (const ShownText &line : row.lines)
                lines.append(line);
            return lines.join(u'\n');
        }
        if (role == Qt::ToolTipRole && !row.toolTip.isEmpty())
            return OutsideText::toolTip(row.toolTip);
        return {};
    }
};

// Measures, paints and hit-tests a row from PaneList::rows() rather than from model roles, so it
// works only with the list's own model, where an index's row is the position in that list.
class PaneList::Delegate : public QStyledItemDelegate
{
public:
    Delegate(PaneList *list)
        : QStyledItemDelegate(list)
        , m_list(list)
    { }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const PaneListRow &row = m_list->rows().at(index.row());
        const int caption = QFontMetrics(captionFont(option.font)).height();
        // Two paddings, the title line, then a gap and a caption height per line: a title of 20
        // with two captions of 14 gives 8 + 20 + 2 * 16 = 60. paint() steps through the same sums,
        // so a change to one needs the same change in the other.
        return { option.rect.width(),
            2 * rowPadding + titleHeight(option, row) + int(row.lines.size()) * (lineSpacing + caption) };
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const PaneListRow &row = m_list->rows().at(index.row());
        painter->save();
        QStyleOptionViewItem background = option;
        // Fills a copy for the background; the geometry and fonts below use the option as passed,
        // as the hit tests do.
        initStyleOption(&background, index);
        drawRowBackground(painter, background);
        const auto [primary, secondary, tertiary] = rowColors(option);
        const bool selected = option.state & QStyle::State_Selected;
        const QFont caption = captionFont(option.font);
        const QFontMetrics metrics(option.font);
        const QFontMetrics captionMetrics(caption);
        const int lineHeight = titleHeight(option, row);
        const int top = option.rect.top() + rowPadding;
        const int controls = controlsTop(option, row);

        // The right side: the symbol button, the action before it, and the status before that.
        int right = option.rect.right();
        // `right` is the last free pixel and moves left with each control drawn, so the order of
        // these blocks is the order on screen. In a row ending at 299 the symbol button leaves it
        // at 272, and a link 60 wide before that leaves it at 205.
        if (const QRect symbol = secondaryButtonRect(option, row); !symbol.isNull()) {
            const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
            painter->drawPixmap(symbol.left() + (symbol.width() - secondaryIconSize) / 2,
                controls + (lineHeight - secondaryIconSize) / 2,
                Icons::pixmap(row.secondarySymbol, secondaryIconSize, primary, ratio));
            right = symbol.left() - 4;
        }
        if (!row.action.isEmpty() && row.destructiveLink) {
            const QRect link = buttonRect(option, row);
            painter->setFont(option.font);
            // On a selected row the link takes the row's own text colour, since red may not stand
            // out against the selection.
            QColor red = selected ? primary : Theme::color(NamedColor::Red);
            if (!row.actionEnabled)
                red.setAlphaF(0.4f);
            painter->setPen(red);
            painter->drawText(link, Qt::AlignCenter, row.action);
            right = link.left() - 8;
        } else if (!row.action.isEmpty()) {
            QStyleOptionButton button;
            button.initFrom(option.widget);
            button.rect = buttonRect(option, row);
            button.text = row.action;
            button.state
                = QStyle::State_Raised | (row.actionEnabled ? QStyle::State_Enabled : QStyle::State_None);
            styleOf(option.widget)->drawControl(QStyle::CE_PushButton, &button, painter, option.widget);
            right = button.rect.left() - 8;
        }
        if (!row.status.isEmpty()) {
            const QColor tint = selected ? primary : Theme::color(row.statusTint);
            const int width = captionMetrics.horizontalAdvance(row.status);
            painter->setFont(caption);
            painter->setPen(tint);
            // With `right` at 205 a status 40 wide covers 166 to 205. Its symbol then ends at 162
            // after a gap of 3 and starts at 151, and the last gap of 8 leaves 142 for the title.
            painter->drawText(QRect(right - width + 1, controls, width, lineHeight),
                Qt::AlignRight | Qt::AlignVCenter, row.status);
            right -= width + 3;
            if (!row.statusSymbol.isEmpty()) {
                const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
                painter->drawPixmap(right - symbolSize + 1, controls + (lineHeight - symbolSize) / 2,
                    Icons::pixmap(row.statusSymbol, symbolSize, tint, ratio));
                right -= symbolSize;
            }
            right -= 8;
        }

        // The left side: the title and its badge, then the captions.
        const int left = option.rect.left();
        const QFont badge = badgeFont(option.font, row);
        const int badgeWidth = row.badge.isEmpty() ? 0 : QFontMetrics(badge).horizontalAdvance(row.badge) + 6;
        // The badge's width is set aside first, so a long title is shortened and the badge stays
        // whole. With no room left the width is 0, never negative.
        const QString title = metrics.elidedText(
            OutsideText::shownPart(row.title), Qt::ElideRight, std::max(0, right - left - badgeWidth));
        painter->setFont(option.font);
        painter->setPen(primary);
        painter->drawText(
            QRect(left, top, right - left, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, title);
        if (!row.badge.isEmpty()) {
            painter->setFont(badge);
            painter->setPen(secondary);
            // Placed by the width of the shortened title, not the full one, so the badge directly
            // follows the visible text.
            painter->drawText(QRect(left + metrics.horizontalAdvance(title) + 6, top, badgeWidth, lineHeight),
                Qt::AlignLeft | Qt::AlignVCenter, row.badge);
        }
        painter->setFont(caption);
        painter->setPen(secondary);
        // Under the title, left of the controls centred in the row.
        const int width = right - left;
        // The captions hang from the title line at the top of the row, while the controls are
        // centred in its whole height.
        int y = top + lineHeight;
        for (const ShownText &line : row.lines) {
            y += lineSpacing;
            // Unclipped: an underscore sits below the font's descent in some fonts, and a rect of
            // the font's height would cut it off ("plg pdf tools").
            painter->drawText(QRect(left, y, width, captionMetrics.height()),
                Qt::AlignLeft | Qt::TextDontClip,
                captionMetrics.elidedText(OutsideText::shownPart(line), Qt::ElideRight, width));
            y += captionMetrics.height();
        }
        painter->restore();
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override
    {
        // A click counts on release, over the button's rect. NoEditTriggers does not stop these
        // events: the view still offers them to the delegate.
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            const PaneListRow &row = m_list->rows().at(index.row());
            if (mouse->button() == Qt::LeftButton && row.actionEnabled
                && buttonRect(option, row).contains(mouse->position().toPoint())) {
                // A slot may call setRows(), which ends the life of `row`, so nothing reads it
                // after the signal.
                Q_EMIT m_list->actionClicked(index.row());
                return true;
            }
            // Not tied to actionEnabled, which governs the action alone: the symbol button still
            // answers while the action is disabled.
            if (mouse->button() == Qt::LeftButton
                && secondaryButtonRect(option, row).contains(mouse->position().toPoint())) {
                Q_EMIT m_list->secondaryClicked(index.row());
                return true;
            }
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
        const QModelIndex &index) override
    {
        const PaneListRow &row = m_list->rows().at(index.row());
        // Over the symbol button its own tip takes precedence; elsewhere the base class shows the
        // row's tip from ToolTipRole.
        if (event->type() == QEvent::ToolTip && !row.secondaryToolTip.isEmpty()
            && secondaryButtonRect(option, row).contains(event->pos())) {
            QToolTip::showText(event->globalPos(), row.secondaryToolTip, view);
            return true;
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }

private:
    PaneList *m_list;
};

PaneList::PaneList(QWidget *parent)
    : QListView(parent)
    , m_rows(new Rows(this))
{
    setModel(m_rows);
    setItemDelegate(new Delegate(this));
    setFrameShape(QFrame::NoFrame);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The list is always as tall as its rows, so it has nothing to scroll itself.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    // Without tracking, moves arrive only while a button is held, and the pointer would not change
    // on hovering.
    setMouseTracking(true);
    // Activating a row, by keyboard for example, does what its action button does, under the same
    // condition. A row with no action text has no button, so it is left out.
    connect(this, &QAbstractItemView::activated, this, [this](const QModelIndex &index) {
        if (index.isValid() && rows().at(index.row()).actionEnabled
            && !rows().at(index.row()).action.isEmpty())
            Q_EMIT actionClicked(index.row());
    });
    fitHeight();
}

PaneList::~PaneList() = default;

void PaneList::setRows(QList<PaneListRow> rows)
{
    m_rows->reset(std::move(rows));
    // After the reset, because it measures the rows now in the model. An empty list gets a height
    // of 0.
    fitHeight();
}

const QList<PaneListRow> &PaneList::rows() const
{
    return m_rows->rows;
}

QRect PaneList::actionRect(int row) const
{
    return rectIn(row, buttonRect);
}

QRect PaneList::secondaryRect(int row) const
{
    return rectIn(row, secondaryButtonRect);
}

// Rebuilds the option the view gives the delegate, with its font, widget and row rect, so the
// result matches what is painted. It is in viewport coordinates, and empty for a row out of range
// or a button the row lacks.
QRect PaneList::rectIn(int row, QRect (*place)(const QStyleOptionViewItem &, const PaneListRow &)) const
{
    if (row < 0 || row >= m_rows->rows.size())
        return {};
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(m_rows->index(row));
    return place(option, m_rows->rows.at(row));
}

// A link action shows the pointing hand while the pointer is over it.
void PaneList::mouseMoveEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    const QPoint at = event->position().toPoint();
    // The symbol button counts as a link here; an action drawn as a push button keeps the normal
    // pointer. Missing buttons have empty rects and never match.
    const bool overLink = index.isValid()
        && ((m_rows->rows.at(index.row()).destructiveLink && actionRect(index.row()).contains(at))
            || secondaryRect(index.row()).contains(at));
    if (overLink)
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
    QListView::mouseMoveEvent(event);
}

// The rows' heights do not depend on the width, so the list's height is known before it is laid out.
void PaneList::fitHeight()
{
    QStyleOptionViewItem option;
    // Sets the view's font and widget, which the button and text heights depend on. The option's
    // rect is not used for the height.
    initViewItemOption(&option);
    int height = 0;
    for (int row = 0; row < m_rows->rowCount(); ++row)
        height += itemDelegate()->sizeHint(option, m_rows->index(row)).height();
    setFixedHeight(height);
}

} // namespace Pelorin

#include "moc_PaneList.cpp"
