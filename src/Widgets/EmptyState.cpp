/*
 * Shows a centred column of symbol, title, message and button, in which empty parts are hidden,
 * and works out its own size. The texts wrap, so height depends on width: size hints and
 * heightForWidth() are computed by hand and cached, and each change of text, font or symbol must
 * drop the caches and announce new geometry. A resize sets the side margins and passes on a
 * changed height. Colours are applied again when the theme's scheme changes.
 */
#include "Widgets/EmptyState.h"

#include "Widgets/Icons.h"
#include "Widgets/Theme.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace Pelorin {

namespace {

constexpr int emptyMargin = 16;
constexpr int emptySpacing = 8;

OutsideTextLabel *emptyStateLine()
{
    auto *label = new OutsideTextLabel;
    label->setSelectable(false);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}

// The width the text needs without wrapping: that of its longest line, split at the line breaks it
// contains.
int emptyStateLineWidth(const QLabel *label)
{
    const QFontMetrics metrics(label->font());
    int widest = 0;
    for (const QString &line : label->text().split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest + 2; // QLabel's own rounding; without it a line exactly this wide wraps
}

} // namespace

// The children are made without a parent; adding them to the layout, which is already installed on
// this widget, gives them one.
EmptyState::EmptyState(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
    , m_icon(new QLabel)
    , m_title(emptyStateLine())
    , m_message(emptyStateLine())
    , m_action(new QPushButton)
{
    m_title->setObjectName(QStringLiteral("emptyTitle"));
    m_message->setObjectName(QStringLiteral("emptyText"));
    m_action->setObjectName(QStringLiteral("emptyAction"));
    m_icon->setObjectName(QStringLiteral("emptySymbol"));
    QFont font = m_title->font();
    // A 10 point font gives a 13 point title.
    font.setPointSizeF(font.pointSizeF() * 1.3);
    font.setWeight(QFont::DemiBold);
    m_title->setFont(font);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_icon->setFixedSize(symbolSize, symbolSize);

    m_layout->setContentsMargins(emptyMargin, emptyMargin, emptyMargin, emptyMargin);
    m_layout->setSpacing(emptySpacing);
    // Equal stretches above and below keep the column in the middle of any spare height.
    m_layout->addStretch(1);
    m_layout->addWidget(m_icon, 0, Qt::AlignHCenter);
    // The texts span the column: placed by an alignment, a wrapping label would get its own width
    // hint and cut the lines it then wraps.
    m_layout->addWidget(m_title);
    m_layout->addWidget(m_message);
    m_layout->addWidget(m_action, 0, Qt::AlignHCenter);
    m_layout->addStretch(1);

    // The setters return early when the text is unchanged, so a part that is never given a text
    // relies on being hidden here.
    m_title->hide();
    m_message->hide();
    m_action->hide();
    connect(m_action, &QPushButton::clicked, this, [this] {
        if (m_run)
            m_run();
    });
    connect(&Theme::instance(), &Theme::schemeChanged, this, &EmptyState::applyScheme);
    applyScheme();
}

EmptyState::EmptyState(
    const QString &symbol, const ShownText &title, const ShownText &message, QWidget *parent)
    : EmptyState(parent)
{
    set(symbol, title, message);
}

void EmptyState::set(const QString &symbol, const ShownText &title, const ShownText &message)
{
    setSymbol(symbol);
    setTitle(title);
    setMessage(message);
}

void EmptyState::setSymbol(const QString &symbol)
{
    if (symbol == m_symbol)
        return;
    // Stored before applyScheme(), which reads it to draw or hide the icon. A symbol that comes or
    // goes also changes the height, so the cached sizes are dropped.
    m_symbol = symbol;
    forgetHints();
    applyScheme();
    updateGeometry();
}

void EmptyState::setTitle(const ShownText &title)
{
    if (title == m_title->outsideText())
        return;
    m_title->setOutsideText(title);
    m_title->setVisible(!title.isEmpty());
    textsChanged();
}

void EmptyState::setMessage(const ShownText &message)
{
    if (message == m_message->outsideText())
        return;
    m_message->setOutsideText(message);
    m_message->setVisible(!message.isEmpty());
    textsChanged();
}

void EmptyState::setMessage(const Outside &message)
{
    if (message.wire() == m_message->outsideText())
        return;
    m_message->setOutsideText(message);
    m_message->setVisible(!message.isEmpty());
    textsChanged();
}

// The text alone decides whether the button shows. The action is stored in either case, so
// runAction() runs it even with the button hidden.
void EmptyState::setAction(const ShownText &text, std::function<void()> action)
{
    m_run = std::move(action);
    m_action->setText(text);
    m_action->setVisible(!text.isEmpty());
    textsChanged();
}

void EmptyState::runAction()
{
    if (m_run)
        m_run();
}

QString EmptyState::title() const
{
    return m_title->outsideText();
}

QString EmptyState::message() const
{
    // Asks about visibility relative to this widget, so a message that is set is returned even
    // while the whole widget is not on screen.
    return m_message->isVisibleTo(this) ? m_message->outsideText() : QString();
}

// A width of 20 leaves 20 - 32 = -12 for the column, which is raised to 1 so that the labels are
// never asked about a negative width.
int EmptyState::columnWidth(int width) const
{
    return std::clamp(width - 2 * emptyMargin, 1, maxColumnWidth);
}

// Repeats the layout's sums, so margins, spacing and order must match the constructor's. Only the
// last width asked is cached.
int EmptyState::heightForWidth(int width) const
{
    if (width == m_hfwWidth)
        return m_hfwHeight;
    const int column = columnWidth(width);
    int height = 2 * emptyMargin + (m_symbol.isEmpty() ? 0 : symbolSize);
    // The gap is added only when something is already above. With no symbol, a title of 20 and a
    // message of 40: 32 + 20 = 52, then 52 + 8 + 40 = 100.
    const auto add = [&](int part) { height += (height > 2 * emptyMargin ? emptySpacing : 0) + part; };
    for (const QLabel *label : { m_title, m_message }) {
        // isHidden() tells whether the label itself was hidden; isVisible() would be false for all
        // parts until the window shows.
        if (!label->isHidden())
            add(label->heightForWidth(column));
    }
    if (!m_action->isHidden())
        add(m_action->sizeHint().height());
    m_hfwWidth = width;
    m_hfwHeight = height;
    return height;
}

QSize EmptyState::sizeHint() const
{
    // A negative width means not computed yet. The hint is the unwrapped text's width, up to the
    // column's limit.
    if (m_hintWidth < 0) {
        int column = std::max(symbolSize, m_action->isHidden() ? 0 : m_action->sizeHint().width());
        for (const QLabel *label : { m_title, m_message }) {
            if (!label->isHidden())
                column = std::max(column, emptyStateLineWidth(label));
        }
        m_hintWidth = std::min(column, maxColumnWidth) + 2 * emptyMargin;
    }
    // Once laid out, the height its texts take at the width it got.
    return { m_hintWidth, heightForWidth(testAttribute(Qt::WA_Resized) ? width() : m_hintWidth) };
}

// Leaves the texts' width out, since they can wrap; only the symbol and the button set a lower
// bound.
QSize EmptyState::minimumSizeHint() const
{
    const int column = std::max(symbolSize, m_action->isHidden() ? 0 : m_action->minimumSizeHint().width());
    const int width = column + 2 * emptyMargin;
    return { width, heightForWidth(testAttribute(Qt::WA_Resized) ? std::max(this->width(), width) : width) };
}

bool EmptyState::event(QEvent *event)
{
    // A line's label changed (a page sets a text on it): its height is asked again after this.
    if (event->type() == QEvent::LayoutRequest)
        forgetHints();
    return QWidget::event(event);
}

void EmptyState::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Keeps the column within maxColumnWidth and centred: a widget 200 wider than that gets 100 on
    // each side, one only 20 wider would get 10 and keeps 16.
    const int side = std::max(emptyMargin, (width() - maxColumnWidth) / 2);
    if (side != m_layout->contentsMargins().left()) {
        m_layout->setContentsMargins(side, emptyMargin, side, emptyMargin);
        m_layout->activate(); // now, not on the next turn, so no frame shows the texts too wide
    }
    // A parent that does not ask heightForWidth learns the new height through the hints.
    const int height = heightForWidth(width());
    // updateGeometry() can make the parent lay out and resize this widget again; calling it only
    // for a changed height lets that come to rest.
    if (height != m_laidHeight) {
        m_laidHeight = height;
        updateGeometry();
    }
}

void EmptyState::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Both can change the text metrics and so the cached sizes.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        textsChanged();
}

void EmptyState::applyScheme()
{
    QPalette palette = m_message->palette();
    palette.setColor(QPalette::WindowText, Theme::secondaryLabel());
    m_message->setPalette(palette);
    m_icon->setVisible(!m_symbol.isEmpty());
    if (!m_symbol.isEmpty())
        m_icon->setPixmap(Icons::pixmap(m_symbol, symbolSize, Theme::secondaryLabel(), devicePixelRatioF()));
}

void EmptyState::textsChanged()
{
    // Forgetting the laid height makes the next resize announce its height again, even if it comes
    // out the same.
    m_laidHeight = -1;
    forgetHints();
    updateGeometry();
}

void EmptyState::forgetHints()
{
    // The cached height can stay: it is read only when its width matches.
    m_hintWidth = -1;
    m_hfwWidth = -1;
}

EmptyLine::EmptyLine(const ShownText &text, double scale, QWidget *parent)
    : QLabel(text, parent)
{
    // Markup in the text is shown as typed, not interpreted.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setForegroundRole(QPalette::PlaceholderText);
    // The factor applies to the label's inherited size: 0.5 turns 12 points into 6. At 1.0 no font
    // is set, so the label goes on following its parent's.
    if (scale != 1.0) {
        QFont scaled = font();
        scaled.setPointSizeF(scaled.pointSizeF() * scale);
        setFont(scaled);
    }
}

} // namespace Pelorin

#include "moc_EmptyState.cpp"
