/*
 * Shows runs as cards in fixed-width columns, one list view for each entry of
 * RunsBoard::columns(). setRuns() hands the same runs to every column's model, then updates that
 * column's count and swaps its list for the empty note when it has no rows. The delegate builds a
 * card from the run and m_now both to measure and to paint, so sizeHint() and paint() must agree
 * on heights. Clicks and menu choices take the run id from the index and pass it to the
 * constructor's callbacks.
 */
#include "Runs/RunsKanbanBoard.h"

#include "Runs/RunsBoard.h"
#include "Shared/RunStatus.h"
#include "Widgets/Badges.h"
#include "Widgets/Cards.h"
#include "Widgets/Layout.h"
#include "Widgets/Theme.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QStyledItemDelegate>

namespace Pelorin {

using namespace Layouting;

namespace {

constexpr int boardColumnWidth = 260;
constexpr int boardCardPadding = 10;

class BoardCardDelegate : public QStyledItemDelegate
{
public:
    BoardCardDelegate(std::function<QDateTime()> now, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_now(std::move(now))
    { }

    // Null when the model is of another type or the row is past its runs; sizeHint() then gives an
    // invalid size and paint() draws nothing.
    static const WorkflowRun *runAt(const QModelIndex &index)
    {
        const auto *model = qobject_cast<const RunsBoardColumnModel *>(index.model());
        if (!model || index.row() >= model->runs().size())
            return nullptr;
        return &model->runs().at(index.row());
    }

    static QFont small(const QFont &base)
    {
        QFont font = base;
        font.setPointSizeF(base.pointSizeF() * 0.85);
        return font;
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const WorkflowRun *run = runAt(index);
        if (!run)
            return {};
        const RunsBoardCard card = RunsBoard::card(*run, m_now());
        const QFontMetrics body(option.font);
        const QFontMetrics caption(small(option.font));
        // Adds up what paint() lays out: 10 above and below, the name, a gap of 4, the caption.
        // With a body height of 16 and a caption height of 13 that is 20 + 16 + 4 + 13 = 53; a
        // progress bar makes it 63.
        int height = 2 * boardCardPadding + body.height() + 4 + caption.height();
        if (card.progress)
            height += 10;
        if (card.error)
            height += 4 + std::min(2, errorLines(*card.error, caption)) * caption.lineSpacing();
        // The extra 8 is the gap under the card, which paint() leaves free by ending the tile 8.5
        // above the rect's bottom. A change to one needs the other.
        return { boardColumnWidth - 24, height + 8 };
    }

    // Wraps the text at a fixed 260 - 24 - 20 = 216 pixels rather than at the painted rect, so
    // that measuring and painting get the same line count. At least 1 even for empty text; the
    // callers cap it at 2.
    static int errorLines(const QString &error, const QFontMetrics &metrics)
    {
        const QRect bounds = metrics.boundingRect(
            QRect(0, 0, boardColumnWidth - 24 - 2 * boardCardPadding, 1000), Qt::TextWordWrap, error);
        return std::max(1, bounds.height() / std::max(1, metrics.lineSpacing()));
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const WorkflowRun *run = runAt(index);
        if (!run)
            return;
        const RunsBoardCard card = RunsBoard::card(*run, m_now());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF tile = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -8.5);
        const bool hover = option.state & QStyle::State_MouseOver;
        painter->setPen(QPen(Theme::separator(), 1));
        painter->setBrush(hover ? Theme::quaternaryFill() : Theme::windowBackground());
        painter->drawRoundedRect(tile, 8, 8);

        QRect r = tile.toRect().adjusted(
            boardCardPadding, boardCardPadding, -boardCardPadding, -boardCardPadding);
        QFont name = option.font;
        name.setWeight(QFont::Medium);
        painter->setFont(name);
        painter->setPen(Theme::primaryLabel());
        const QFontMetrics nameMetrics(name);
        // A line break in the name would make drawText() start a second line, so it becomes a
        // space before eliding.
        painter->drawText(QRect(r.left(), r.top(), r.width(), nameMetrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter,
            nameMetrics.elidedText(
                QString(card.name.text()).replace(u'\n', u' '), Qt::ElideRight, r.width()));
        r.setTop(r.top() + nameMetrics.height() + 4);

        const QFont caption = small(option.font);
        const QFontMetrics captionMetrics(caption);
        painter->setFont(caption);
        painter->setPen(Theme::secondaryLabel());
        const QRect line(r.left(), r.top(), r.width(), captionMetrics.height());
        painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter, card.started);
        painter->drawText(line, Qt::AlignRight | Qt::AlignVCenter, card.duration);
        r.setTop(line.bottom() + 1);

        if (card.progress) {
            const QRectF track(r.left(), r.top() + 4, r.width(), 4);
            painter->setPen(Qt::NoPen);
            painter->setBrush(Theme::quaternaryFill());
            painter->drawRoundedRect(track, 2, 2);
            painter->setBrush(Theme::color(card.tint));
            // The casts keep the division fractional: 3 of 4 gives 0.75, so a track 200 wide is
            // filled for 150.
            const double fraction = double(card.progress->first) / double(card.progress->second);
            painter->drawRoundedRect(QRectF(track.topLeft(), QSizeF(track.width() * fraction, 4)), 2, 2);
            // 4 of gap, 4 of bar and 2 below it: the same 10 that sizeHint() adds.
            r.setTop(r.top() + 10);
        }
        if (card.error) {
            painter->setPen(Theme::color(NamedColor::Red));
            const int lines = std::min(2, errorLines(*card.error, captionMetrics));
            const QRect box(r.left(), r.top() + 4, r.width(), lines * captionMetrics.lineSpacing());
            // drawText() would go on past the box with a third line; the clip cuts it off, and
            // restore() lifts the clip again for the next card.
            painter->setClipRect(box);
            painter->drawText(box, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, *card.error);
        }
        painter->restore();
    }

private:
    std::function<QDateTime()> m_now;
};

} // namespace

RunsKanbanBoard::RunsKanbanBoard(
    Action onOpen, Action onStop, Action onCopy, std::function<QDateTime()> now, QWidget *parent)
    : QWidget(parent)
    , m_onOpen(std::move(onOpen))
    , m_onStop(std::move(onStop))
    , m_onCopy(std::move(onCopy))
    , m_now(std::move(now))
{
    auto *row = new QWidget;
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(12, 12, 12, 12);
    rowLayout->setSpacing(12);
    for (const RunsBoardColumn &column : RunsBoard::columns()) {
        auto *model = new RunsBoardColumnModel(column, this);
        auto *frame = new TintedPanel([] { return Theme::secondaryBackground(); }, 10);
        frame->setFixedWidth(boardColumnWidth);
        const NamedColor tint = column.tint;
        auto *dot = new StatusDot([tint] { return Theme::color(tint); }, 8);
        auto *title = new QLabel(column.title);
        title->setTextFormat(Qt::PlainText);
        QFont bold = title->font();
        bold.setWeight(QFont::DemiBold);
        title->setFont(bold);
        auto *count = new QLabel(QStringLiteral("0"));
        QPalette secondary = count->palette();
        secondary.setColor(QPalette::WindowText, Theme::secondaryLabel());
        count->setPalette(secondary);
        auto *list = new QListView;
        // A view doesn't take ownership of its model or delegate, so the board is the model's
        // parent and the list the delegate's.
        list->setModel(model);
        list->setItemDelegate(new BoardCardDelegate(m_now, list));
        list->setFrameShape(QFrame::NoFrame);
        list->setSelectionMode(QAbstractItemView::NoSelection);
        list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setMouseTracking(true);
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        list->viewport()->setCursor(Qt::PointingHandCursor);
        list->viewport()->setAutoFillBackground(false);
        QPalette clear = list->palette();
        clear.setColor(QPalette::Base, Qt::transparent);
        list->setPalette(clear);
        connect(list, &QListView::clicked, this, [this](const QModelIndex &index) {
            m_onOpen(index.data(RunsBoardColumnModel::RunIdRole).toString());
        });
        connect(list, &QWidget::customContextMenuRequested, this,
            [this, list](const QPoint &pos) { showCardMenu(list, pos); });
        auto *none = new QLabel(tr("None on this page"));
        none->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        none->setFont(BoardCardDelegate::small(none->font()));
        none->setPalette(secondary);
        none->setEnabled(false);
        // Takes the empty column's height in place of the list, so the header stays at the top.
        none->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        Column {
            Row { dot, title, count, Stretch(), spacing(6) },
            list,
            none,
            spacing(8),
            margins(10),
        }
            .attachTo(frame);
        rowLayout->addWidget(frame);
        m_columns.append({ model, count, list, none });
    }
    rowLayout->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setWidget(row);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Each list scrolls its own cards; this outer area scrolls only sideways, and the resizable
    // widget gives the columns its full height.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Column { scroll }.attachTo(this);
    // Comes last, once m_columns is filled, to start with counts of 0 and the empty notes in place
    // of the lists.
    setRuns({});
}

void RunsKanbanBoard::setRuns(const QList<WorkflowRun> &runs)
{
    m_runs = runs;
    for (const ColumnView &column : std::as_const(m_columns)) {
        column.model->setRuns(runs);
        const int count = column.model->rowCount();
        column.count->setText(QString::number(count));
        column.list->setVisible(count > 0);
        column.none->setVisible(count == 0);
        // Cards read m_now when painted, so this brings the start and duration texts up to date
        // even for unchanged runs.
        column.list->viewport()->update();
    }
}

// The pointer goes into m_runs and is good only until the next setRuns(). With duplicate ids the
// first run wins.
const WorkflowRun *RunsKanbanBoard::find(const QString &runId) const
{
    for (const WorkflowRun &run : m_runs) {
        if (run.id == runId)
            return &run;
    }
    return nullptr;
}

// An active run gets Open, Stop, Copy; any other gets Open, Copy. An id that isn't in m_runs gives
// an empty list.
QStringList RunsKanbanBoard::cardMenu(const QString &runId) const
{
    const WorkflowRun *run = find(runId);
    if (!run)
        return {};
    QStringList items { tr("Open Run") };
    if (RunStatus::isActive(run->status.wire()))
        items.append(tr("Stop Run"));
    items.append(tr("Copy Run ID"));
    return items;
}

void RunsKanbanBoard::showCardMenu(QListView *list, const QPoint &pos)
{
    const QModelIndex index = list->indexAt(pos);
    if (!index.isValid())
        return;
    // The id is copied out before the menu opens: exec() runs an event loop, in which setRuns()
    // may change the rows under the index.
    const QString id = index.data(RunsBoardColumnModel::RunIdRole).toString();
    QMenu menu(this);
    for (const QString &label : cardMenu(id)) {
        // Labels are matched by their translated text, and whatever isn't Open or Stop falls to
        // copying. A new entry in cardMenu() needs its own case here.
        Action action = label == tr("Open Run") ? m_onOpen : label == tr("Stop Run") ? m_onStop : m_onCopy;
        menu.addAction(label, this, [action, id] { action(id); });
    }
    menu.exec(list->viewport()->mapToGlobal(pos));
}

} // namespace Pelorin

#include "moc_RunsKanbanBoard.cpp"
