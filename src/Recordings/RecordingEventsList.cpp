/*
 * Builds a filtered, paged list of recording events out of a model, a filter proxy and a delegate
 * that paints each row. Data goes one way: the host passes events, redaction, the current frame
 * and the paging state to the setters, the model stores them, the proxy hides rows that miss the
 * type or search, and the delegate reads what is left through roles. Requests go back as signals,
 * one for a clicked event and one for the next page. The empty state depends on the rows and the
 * paging state together, so each change to either of them ends in syncEmpty().
 */
#include "Recordings/RecordingEventsList.h"

#include "Widgets/EditSheet.h"
#include "Widgets/Icons.h"
#include "Widgets/ItemRows.h"
#include "Widgets/Labels.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/Theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

// Symbol, then title with the frame number at the right, the detail and the time below; plain text.
class RecordingEventDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Lays the row out by hand from the model's roles. The text block is measured first, so that a
    // row without a detail or a time still sits centred in the fixed height that sizeHint() gives.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // The tint goes down before the row background and the text, so it never covers them. A
        // selected row goes without it.
        if (index.data(RecordingEventsModel::CurrentRole).toBool() && !(opt.state & QStyle::State_Selected))
            painter->fillRect(opt.rect, Theme::withAlpha(Theme::accent(), 0.15));
        drawRowBackground(painter, opt);
        const RowColors colors = rowColors(opt);
        const QRect box = opt.rect.adjusted(8, 4, -8, -4);
        // The view uses one painter for its rows, so the font and pen set below must be undone by
        // the restore() at the end.
        painter->save();
        const int icon = 16;
        painter->drawPixmap(box.left(), box.center().y() - icon / 2,
            Icons::pixmap(index.data(RecordingEventsModel::SymbolRole).toString(), icon, colors.secondary,
                painter->device()->devicePixelRatioF()));
        const QRect text = box.adjusted(icon + 8, 0, 0, 0);
        QFont titleFont = opt.font;
        titleFont.setWeight(QFont::Medium);
        QFont caption = Theme::callout(opt.font, true);
        caption.setPointSizeF(opt.font.pointSizeF() * 0.85);
        QFont small = opt.font;
        small.setPointSizeF(opt.font.pointSizeF() * 0.75);
        const QString detail = index.data(RecordingEventsModel::DetailRole).toString();
        const QString time = index.data(RecordingEventsModel::TimeRole).toString();
        const int lineGap = 1;
        // An absent line adds neither its height nor its gap. With a title of 16, a detail of 14
        // and a time of 12 the block is 16 + 15 + 13 = 44 high, so around a centre of 30 it starts
        // at y = 8. The fonts measured here must be the ones drawn with below.
        const int height = QFontMetrics(titleFont).height()
            + (detail.isEmpty() ? 0 : QFontMetrics(caption).height() + lineGap)
            + (time.isEmpty() ? 0 : QFontMetrics(small).height() + lineGap);
        int y = text.center().y() - height / 2;
        painter->setFont(titleFont);
        painter->setPen(colors.primary);
        const int titleHeight = QFontMetrics(titleFont).height();
        painter->drawText(QRect(text.left(), y, text.width(), titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
            index.data(RecordingEventsModel::TitleRole).toString());
        const QVariant frame = index.data(RecordingEventsModel::FrameIndexRole);
        // Validity is tested, not the number, so frame 0 still gets its "#0".
        if (frame.isValid()) {
            painter->setFont(small);
            painter->setPen(colors.tertiary);
            painter->drawText(QRect(text.left(), y, text.width(), titleHeight),
                Qt::AlignRight | Qt::AlignVCenter, u'#' + QString::number(frame.toLongLong()));
        }
        y += titleHeight + lineGap;
        if (!detail.isEmpty()) {
            painter->setFont(caption);
            painter->setPen(colors.secondary);
            const QFontMetrics metrics(caption);
            // The detail has a single line to itself; what doesn't fit the width ends in an
            // ellipsis.
            painter->drawText(QRect(text.left(), y, text.width(), metrics.height()),
                Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(detail, Qt::ElideRight, text.width()));
            y += metrics.height() + lineGap;
        }
        if (!time.isEmpty()) {
            painter->setFont(small);
            painter->setPen(colors.tertiary);
            painter->drawText(QRect(text.left(), y, text.width(), QFontMetrics(small).height()),
                Qt::AlignLeft | Qt::AlignVCenter, time);
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // One height for every row, so ten thousand rows lay out at once.
        const QFontMetrics metrics(option.font);
        // A font 17 pixels high gives int(47.6) + 10 = 57. The height must not depend on the
        // index, because the list is told that its item sizes are uniform.
        return { 200, int(metrics.height() * 2.8) + 10 };
    }
};

} // namespace

RecordingEventsList::RecordingEventsList(QWidget *parent)
    : QWidget(parent)
    , m_rows(new RecordingEventsModel(this))
    , m_filter(new RecordingEventsFilter(this))
{
    m_filter->setSourceModel(m_rows);

    m_type = new QComboBox;
    m_type->setAccessibleName(tr("Type"));
    m_type->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const RecordingEventsModel::FilterOption &option : RecordingEventsModel::filterOptions())
        m_type->addItem(option.label, option.type);
    // Connected after the items are added: the first addItem() moves the index from -1 to 0, and
    // the handler would then reach syncEmpty() before the list's other widgets exist.
    connect(m_type, &QComboBox::currentIndexChanged, this, [this](int) {
        m_filter->setType(m_type->currentData().toString());
        syncEmpty();
    });
    m_search = new QLineEdit;
    m_search->setPlaceholderText(tr("Filter"));
    markNotAnEdit(m_search); // what is shown, not what is saved
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_filter->setSearch(text);
        syncEmpty();
    });
    auto *header = new QHBoxLayout;
    header->setContentsMargins(8, 8, 8, 8);
    header->setSpacing(6);
    header->addWidget(m_type);
    header->addWidget(m_search, 1);

    m_list = new QListView;
    m_list->setModel(m_filter);
    m_list->setItemDelegate(new RecordingEventDelegate(m_list));
    // The view measures one row and uses that size for the rest, which holds because the
    // delegate's sizeHint() ignores the index.
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setMouseTracking(true);
    m_list->viewport()->setCursor(Qt::PointingHandCursor);
    // The clicked index counts the filtered rows, so it is mapped back before the model is asked.
    // With only keys shown, row 0 may be row 7 of the loaded events.
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        Q_EMIT eventSelected(m_rows->event(m_filter->mapToSource(index).row()));
    });
    connect(
        m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, &RecordingEventsList::checkLoadMore);
    // The range changes when rows come or go or the list is resized, which can bring the end into
    // view without any scrolling.
    connect(
        m_list->verticalScrollBar(), &QScrollBar::rangeChanged, this, &RecordingEventsList::checkLoadMore);

    m_loadMoreRow = new QWidget;
    auto *more = new QHBoxLayout(m_loadMoreRow);
    more->setContentsMargins(8, 6, 8, 6);
    more->addStretch(1);
    m_busy = new BusyIndicator(14);
    m_loadMore = new QPushButton(tr("Load More Events"));
    m_loadMore->setFlat(true);
    m_loadMore->setCursor(Qt::PointingHandCursor);
    QPalette link = m_loadMore->palette();
    link.setColor(QPalette::ButtonText, Theme::accent());
    m_loadMore->setPalette(link);
    // A click asks directly, without the scroll and visibility tests of checkLoadMore(), so it is
    // also the way to retry after a failed page.
    connect(m_loadMore, &QPushButton::clicked, this, &RecordingEventsList::loadMoreRequested);
    more->addWidget(m_busy);
    more->addWidget(m_loadMore);
    more->addStretch(1);

    m_empty = new QWidget;
    auto *emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->addStretch(1);
    auto *emptyIcon = new QLabel;
    emptyIcon->setPixmap(
        Icons::pixmap(QStringLiteral("list.bullet"), 32, Theme::tertiaryLabel(), devicePixelRatioF()));
    emptyColumn->addWidget(emptyIcon, 0, Qt::AlignHCenter);
    m_emptyTitle = textLabel(ShownText(), 1.15, QFont::DemiBold);
    emptyColumn->addWidget(m_emptyTitle, 0, Qt::AlignHCenter);
    m_emptyText = textLabel(ShownText(), 1.0, QFont::Normal, Theme::secondaryLabel());
    emptyColumn->addWidget(m_emptyText, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    // The empty state lies over the list, so mouse events must pass through it to the view.
    m_empty->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *listPane = overlaid(m_list, m_empty);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(header);
    column->addWidget(listPane, 1);
    column->addWidget(m_loadMoreRow);
    // Comes last because it touches the load-more row, its two children and the empty state. Until
    // the host says otherwise more pages are assumed, so a new list doesn't claim to have no
    // events.
    setPaging(false, false);
}

void RecordingEventsList::setEvents(const QList<RecordingEvent> &events)
{
    const int before = m_rows->rowCount();
    m_rows->setEvents(events);
    syncEmpty();
    // A new page may hold only rows that the filter hides. The scroll range then stays as it was
    // and rangeChanged is not emitted, so the check is made here. An unchanged row count asks for
    // nothing, which keeps a repeated update from requesting again.
    if (m_rows->rowCount() != before)
        checkLoadMore();
}

void RecordingEventsList::setRedactKeys(bool redact)
{
    m_rows->setRedactKeys(redact);
    // The searched text includes the detail, which redaction changes, so rows may start or stop
    // matching the current search.
    m_filter->invalidate();
    syncEmpty();
}

void RecordingEventsList::setCurrentFrameIndex(std::optional<qint64> index)
{
    m_rows->setCurrentFrameIndex(index);
}

// The row stays for as long as pages remain; within it the busy indicator and the button take
// turns.
void RecordingEventsList::setPaging(bool exhausted, bool loading)
{
    m_exhausted = exhausted;
    m_loading = loading;
    m_loadMoreRow->setVisible(!exhausted);
    m_busy->setVisible(loading);
    m_loadMore->setVisible(!loading);
    syncEmpty(); // no request here: a failed page must not ask again by itself
}

void RecordingEventsList::resetFilters()
{
    // Index 0 is the "all" option. Both calls work through the change signals connected in the
    // constructor, which update the filter and the empty state; a control already at its default
    // emits nothing and needs nothing.
    m_type->setCurrentIndex(0);
    m_search->clear();
}

void RecordingEventsList::syncEmpty()
{
    // With pages left, no visible rows doesn't mean no matches: the next page may hold one. The
    // empty state therefore waits until paging is exhausted.
    const bool empty = m_filter->rowCount() == 0 && m_exhausted;
    m_empty->setVisible(empty);
    if (!empty)
        return;
    // Tells a recording without events from one whose events are all filtered out, by counting the
    // unfiltered rows.
    const bool none = m_rows->rowCount() == 0;
    m_emptyTitle->setText(none ? tr("No Events") : tr("No Matches"));
    m_emptyText->setText(none ? tr("No input events were captured.") : tr("Try another type or filter."));
}

void RecordingEventsList::checkLoadMore()
{
    // The load-more row is in view once the list is scrolled to its end (or has nothing to scroll).
    if (m_exhausted || !isVisible())
        return;
    const QScrollBar *bar = m_list->verticalScrollBar();
    // A list too short to scroll has value 0 and maximum 0, so it asks as well.
    if (bar->value() >= bar->maximum())
        Q_EMIT loadMoreRequested();
}

} // namespace Pelorin

#include "moc_RecordingEventsList.cpp"
