/*
 * Draws the palette panel, turns typing, arrow keys, hovering and clicks into calls on the model,
 * and shows or discards the panel over the host. Input does not touch the rows directly: the model
 * changes its query or highlight and emits changed, and refresh() then copies the ranked commands
 * into list items whose data roles the row delegate paints. Closing by key, outside click or
 * command goes through the app's open flag, which brings the overlay to sync(). The panel keeps a
 * reference to the model, so the model has to outlive its use.
 */
#include "App/CommandPalette.h"

#include "AppModel/AppModel.h"
#include "Widgets/EmptyState.h"
#include "Widgets/Icons.h"
#include "Widgets/Theme.h"

#include <QFontDatabase>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

constexpr int panelWidth = 560;
constexpr int listMaxHeight = 360;
constexpr int subtitleRole = Qt::UserRole + 1;
constexpr int symbolRole = Qt::UserRole + 2;
constexpr int shortcutRole = Qt::UserRole + 3;
constexpr int highlightedRole = Qt::UserRole + 4;

class PaletteRowDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        QFont small = option.font;
        small.setPointSizeF(small.pointSizeF() * 0.85);
        return { panelWidth - 12,
            QFontMetrics(option.font).height() + QFontMetrics(small).height() + 1 + 14 + 2 };
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The highlight is read from the model's flag on the item, not from the view's selection
        // state, so keyboard and mouse share one marker.
        const bool selected = index.data(highlightedRole).toBool();
        const QRect r = option.rect.adjusted(0, 1, 0, -1);
        if (selected) {
            p->setPen(Qt::NoPen);
            p->setBrush(Theme::accent());
            p->drawRoundedRect(r, 8, 8);
        }
        QRect content = r.adjusted(10, 7, -10, -7);
        const QColor white(Qt::white);
        const QColor secondary = selected ? Theme::withAlpha(white, 0.8) : Theme::secondaryLabel();
        const qreal dpr = p->device()->devicePixelRatioF();
        // The 16 pixel icon sits in a 22 pixel column with 3 on either side, and the text starts
        // 10 further right.
        p->drawPixmap(QRect(content.left() + 3, content.center().y() - 8, 16, 16),
            Icons::pixmap(index.data(symbolRole).toString(), 16, selected ? white : Theme::accent(), dpr));
        content.setLeft(content.left() + 22 + 10);
        QFont small = option.font;
        small.setPointSizeF(small.pointSizeF() * 0.85);
        const QString shortcut = index.data(shortcutRole).toString();
        if (!shortcut.isEmpty()) {
            QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            mono.setPointSizeF(small.pointSizeF());
            p->setFont(mono);
            p->setPen(secondary);
            const int w = QFontMetrics(mono).horizontalAdvance(shortcut);
            p->drawText(
                QRect(content.right() - w, content.top(), w, content.height()), Qt::AlignVCenter, shortcut);
            // The shortcut is placed first and takes its width plus a gap of 10 from the content,
            // so title and subtitle elide before they reach it.
            content.setRight(content.right() - w - 10);
        }
        const int titleHeight = QFontMetrics(option.font).height();
        p->setFont(option.font);
        p->setPen(selected ? white : Theme::primaryLabel());
        p->drawText(QRect(content.left(), content.top(), content.width(), titleHeight), Qt::AlignLeft,
            QFontMetrics(option.font)
                .elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, content.width()));
        p->setFont(small);
        p->setPen(secondary);
        p->drawText(QRect(content.left(), content.top() + titleHeight + 1, content.width(), content.height()),
            Qt::AlignLeft,
            QFontMetrics(small).elidedText(
                index.data(subtitleRole).toString(), Qt::ElideRight, content.width()));
        p->restore();
    }
};

} // namespace

// The child widgets start without a parent; adding them to the layout makes this panel their
// owner. The model is held by reference and is not owned.
CommandPalette::CommandPalette(CommandPaletteModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_search(new QLineEdit)
    , m_rows(new QListWidget)
    , m_empty(new EmptyLine)
{
    setFixedWidth(panelWidth);
    // Leaves the corners outside the rounded shape see-through; paintEvent() draws the panel
    // itself.
    setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *search = new QHBoxLayout;
    search->setContentsMargins(16, 12, 16, 12);
    search->setSpacing(10);
    auto *glass = new QLabel;
    glass->setPixmap(Icons::pixmap(
        QStringLiteral("magnifyingglass"), 18, Theme::secondaryLabel(), glass->devicePixelRatioF()));
    QFont big = m_search->font();
    big.setPointSizeF(big.pointSizeF() * 1.35);
    m_search->setFont(big);
    m_search->setFrame(false);
    m_search->setPlaceholderText(tr("Go to a page, setting or action"));
    m_search->setAccessibleName(tr("Command palette search"));
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    // Lets eventFilter() take the navigation keys before the line edit handles them.
    m_search->installEventFilter(this);
    auto *esc = new QLabel(QStringLiteral("esc"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(esc->font().pointSizeF() * 0.85);
    esc->setFont(mono);
    esc->setForegroundRole(QPalette::PlaceholderText);
    search->addWidget(glass);
    search->addWidget(m_search, 1);
    search->addWidget(esc);
    column->addLayout(search);

    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    divider->setStyleSheet(u"background: " + Theme::separator().name(QColor::HexArgb) + u"; border: none;");
    column->addWidget(divider);

    m_rows->setFrameShape(QFrame::NoFrame);
    m_rows->setItemDelegate(new PaletteRowDelegate(m_rows));
    m_rows->setSpacing(1);
    m_rows->setContentsMargins(6, 6, 6, 6);
    // Clicking a row must not take the focus, or typing and the filtered keys would stop reaching
    // the search field.
    m_rows->setFocusPolicy(Qt::NoFocus);
    // Without tracking, entered would fire only while a button is held, and hovering would not
    // move the highlight.
    m_rows->setMouseTracking(true);
    m_rows->viewport()->setCursor(Qt::PointingHandCursor);
    m_rows->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"));
    m_rows->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(m_rows);
    // The message repeats the typed query, so markup in it has to appear literally.
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setContentsMargins(24, 24, 24, 24);
    m_empty->setForegroundRole(QPalette::PlaceholderText);
    m_empty->setWordWrap(true);
    column->addWidget(m_empty);

    // textEdited reports typing but not setText(), so filling the field from code would not reach
    // the model.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString &text) { m_model.setQuery(text); });
    connect(m_rows, &QListWidget::entered, this,
        [this](const QModelIndex &index) { m_model.setHighlighted(index.row()); });
    connect(m_rows, &QListWidget::clicked, this, [this](const QModelIndex &index) {
        // run() acts on the highlighted row, so the clicked row has to become that row first.
        m_model.setHighlighted(index.row());
        m_model.run();
    });
    connect(&m_model, &CommandPaletteModel::changed, this, &CommandPalette::refresh);
    refresh();
    m_search->setFocus();

    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(30);
    shadow->setOffset(0, 12);
    shadow->setColor(QColor(0, 0, 0, 64));
    setGraphicsEffect(shadow);
}

// Runs on every changed signal, including plain highlight moves, so it rebuilds the items only
// when the visible list differs and otherwise just updates the flags.
void CommandPalette::refresh()
{
    const QList<CommandPaletteModel::Command> ranked = m_model.ranked();
    // The sizes are compared first because std::equal reads as many entries from m_shown as ranked
    // has. A new runner phase counts as a difference, since it is part of the restart row's
    // subtitle.
    const bool sameRows = ranked.size() == m_shown.size()
        && std::equal(ranked.begin(), ranked.end(), m_shown.begin(), [](const auto &a, const auto &b) {
               return a.id == b.id && a.title == b.title && a.subtitle == b.subtitle;
           });
    if (!sameRows) {
        m_rows->clear();
        for (const auto &command : ranked) {
            auto *item = new QListWidgetItem(command.title, m_rows);
            item->setData(subtitleRole, command.subtitle);
            item->setData(symbolRole, command.symbol);
            // A command without a shortcut stores an empty string, which makes paint() skip the
            // shortcut column.
            item->setData(shortcutRole, command.shortcut.value_or(QString()));
            item->setData(Qt::AccessibleTextRole, QString(command.title + u", " + command.subtitle));
        }
        m_shown = ranked;
    }
    for (int i = 0; i < m_rows->count(); ++i)
        m_rows->item(i)->setData(highlightedRole, i == m_model.highlighted());
    // item() gives null for an index outside the list, as when nothing matches, and then there is
    // nothing to scroll to.
    if (QListWidgetItem *item = m_rows->item(m_model.highlighted()))
        m_rows->scrollToItem(item, QAbstractItemView::EnsureVisible);
    m_rows->setVisible(!ranked.isEmpty());
    m_empty->setVisible(ranked.isEmpty());
    m_empty->setText(u"No matches for \u201c" + m_model.query() + u"\u201d");
    // The list is made as high as its rows, up to the limit. Rows of 48 with spacing 1 count 50
    // each: three give 150 + 12 = 162, while eight give 412 and are held at 360, where the list
    // scrolls.
    int height = 0;
    for (int i = 0; i < m_rows->count(); ++i)
        height += m_rows->sizeHintForRow(i) + 2 * m_rows->spacing();
    m_rows->setFixedHeight(std::min(listMaxHeight, height + 12));
    adjustSize();
}

// Returning true keeps a handled key from the line edit; other keys fall through and edit the
// text. Return and Escape can close the palette, which queues this panel for deletion, so nothing
// here touches it after those calls.
bool CommandPalette::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Down:
            m_model.moveDown();
            return true;
        case Qt::Key_Up:
            m_model.moveUp();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            m_model.run();
            return true;
        case Qt::Key_Escape:
            m_model.close();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CommandPalette::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Theme::separator(), 0.5));
    p.setBrush(Theme::isDark() ? QColor(0x2c, 0x2c, 0x2e, 0xf5) : QColor(0xfb, 0xfb, 0xfd, 0xf5));
    // Half the pen width is 0.25, so this inset keeps the whole 0.5 outline inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 14, 14);
}

CommandPaletteOverlay::CommandPaletteOverlay(AppModel &app, CommandPaletteModel::Hooks hooks, QWidget *host)
    : QWidget(host)
    , m_app(app)
    , m_hooks(std::move(hooks))
{
    setAttribute(Qt::WA_NoSystemBackground);
    // The overlay is not in a layout, so it watches the host for resizes to keep covering it.
    host->installEventFilter(this);
    connect(&app, &AppModel::paletteOpenChanged, this, &CommandPaletteOverlay::sync);
    // Picks up a flag that was already set before the connection existed, and otherwise hides the
    // overlay.
    sync();
}

void CommandPaletteOverlay::sync()
{
    if (!m_app.paletteOpen()) {
        // Closing may come from inside the panel's own key handling: delete once it has returned.
        if (m_palette)
            m_palette->deleteLater();
        // Queued after the panel, because the panel refers to the model.
        if (m_model)
            m_model->deleteLater();
        // Cleared at once rather than when the deletion happens, so reopening in between builds a
        // new pair instead of reusing the dying one.
        m_palette = nullptr;
        m_model = nullptr;
        hide();
        return;
    }
    if (!m_model) {
        m_model = new CommandPaletteModel(m_app, m_hooks, this);
        m_palette = new CommandPalette(*m_model, this);
    }
    place();
    show();
    // Brings the layer above sibling widgets that were added to the host later.
    raise();
    m_palette->show();
    m_palette->searchField()->setFocus();
}

// Covers the host and centres the panel across it. The panel's size is settled first because the
// position depends on its width: in a host 1000 wide, 560 leaves 440, so it starts at x 220.
void CommandPaletteOverlay::place()
{
    setGeometry(parentWidget()->rect());
    if (m_palette) {
        m_palette->adjustSize();
        m_palette->move((width() - m_palette->width()) / 2, 90);
    }
}

bool CommandPaletteOverlay::eventFilter(QObject *watched, QEvent *event)
{
    // A hidden overlay can skip resizes, since sync() places it again on opening.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return QWidget::eventFilter(watched, event);
}

void CommandPaletteOverlay::mousePressEvent(QMouseEvent *event)
{
    // A click on the dimmed layer (not on the panel) closes without running anything.
    if (!m_palette || !m_palette->geometry().contains(event->position().toPoint()))
        m_app.setPaletteOpen(false);
}

void CommandPaletteOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 46));
}

} // namespace Pelorin

#include "moc_CommandPalette.cpp"
