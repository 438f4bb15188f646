/*
 * Shows two runs side by side in pickers and, under them, one page of a stack: a prompt to choose,
 * a failure, or the three cards of findings. Control goes round in one direction: the widgets call
 * the model's setters and reloads, the model fires changed(), and sync() sets the pickers, banners
 * and page from the model again. The view keeps no copy of the choice, so whatever the pickers
 * show comes from the model. The results page is built the first time a pair can be shown, and
 * m_resultsBody being set tells the other methods that its labels and cards exist. Showing the
 * view starts the loads and hiding it cancels them.
 */
#include "BetaTesting/BetaRunCompareView.h"

#include "BetaTesting/BetaRunCompareModel.h"
#include "BetaTesting/BetaRunsTables.h"
#include "BetaTesting/BetaTestingModel.h"
#include "BetaTesting/BetaViewPieces.h"
#include "BetaTesting/CompareFindingRows.h"
#include "Shared/CountedWords.h"
#include "Shared/NavPath.h"
#include "Shared/OutsideText.h"
#include "Shared/RunStatus.h"
#include "Shared/TaskRunner.h"
#include "Shared/TitleCase.h"
#include "Widgets/Badges.h"
#include "Widgets/Cards.h"
#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/FlowLayout.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/NamePicker.h"
#include "Widgets/Pointer.h"
#include "Widgets/Theme.h"
#include "Widgets/TileGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

// A run's text in either picker. The run's id goes beside it as item data, so two runs with the
// same text still choose differently.
QString runLabel(const BetaRun &run)
{
    // A count the runner left out is left out here too.
    if (!run.findingsCount)
        return BetaTesting::dateText(run.startedAt);
    return BetaTesting::dateText(run.startedAt) + u" · "
        + counted(*run.findingsCount, u"finding", u"findings");
}

// The number's label takes the title as its object name, which is how buildResults() finds it
// again. The count and colour given here are starting values: syncColors() sets both afterwards.
QWidget *countTile(const ShownText &title, int count, NamedColor color)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    QLabel *value = textLabel(ShownText::ours(QString::number(count)), 1.5, QFont::DemiBold,
        count > 0 ? Theme::color(color) : Theme::secondaryLabel());
    value->setObjectName(title.text());
    layout->addWidget(value);
    layout->addWidget(textLabel(title, 0.85, QFont::Normal, Theme::secondaryLabel()));
    return box;
}

// Space above and below a row's line, as the rows of a card are spaced.
constexpr int compareRowPadding = 4;

// The severity capsule of a row, as makeSeverityBadge draws it.
QFont compareBadgeFont(const QFont &body)
{
    // paint() and sizeHint() both measure the badge with this font and add the same 4 pixels, so
    // the height a row asks for is the height its capsule is drawn in. Change one and the other
    // has to follow.
    QFont font = body;
    font.setPointSizeF(body.pointSizeF() * 0.85);
    font.setWeight(QFont::DemiBold);
    return font;
}

// The badge's size in the body's own weight, so the page reads as secondary beside the title.
QFont compareCaptionFont(const QFont &body)
{
    QFont font = body;
    font.setPointSizeF(body.pointSizeF() * 0.85);
    return font;
}

// A row: the severity capsule, the title on one line, and the page at the right in the caption
// size; the pointing hand over it and the style's focus frame on the current row while the list
// has the focus. Colours are read at paint time, so a new scheme only repaints.
class CompareFindingDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Works from the left: the capsule is drawn first because its width, which paintCapsule()
    // gives back, decides where the title starts. What is left is then shared between title and
    // page.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Takes off the padding that sizeHint() added twice, once above and once below.
        const QRect line = option.rect.adjusted(0, compareRowPadding, 0, -compareRowPadding);
        const QFont badgeFont = compareBadgeFont(option.font);
        const QString severity
            = severityBadgeText(Outside(index.data(CompareFindingRows::SeverityRole).toString()));
        const int badgeHeight = QFontMetrics(badgeFont).height() + 4;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QColor tint
            = Theme::color(RunStatus::color(index.data(CompareFindingRows::SeverityRole).toString()));
        const int badge = paintCapsule(painter, QPoint(line.left(), line.center().y() - badgeHeight / 2 + 1),
            badgeHeight, severity, {}, tint, badgeFont, 0.14);
        const QFont caption = compareCaptionFont(option.font);
        const QFontMetrics captionMetrics(caption);
        const int textLeft = line.left() + badge + 6;
        // Held at zero for a view narrower than its badge, so the widths worked out from it don't
        // go negative.
        const int room = std::max(0, line.right() - textLeft);
        // The page keeps its width up to half the room; the title takes the rest, ending in "…".
        const QString path = index.data(CompareFindingRows::PathRole).toString();
        // With 300 of room, a page 200 wide is cut to 150 and the title gets 300 - 150 - 6 = 144;
        // a page 80 wide stays whole and the title gets 214.
        const int pathWidth = std::min(captionMetrics.horizontalAdvance(path), room / 2);
        painter->setFont(caption);
        painter->setPen(Theme::secondaryLabel());
        // QRect's right() is its last pixel, left + width - 1, hence the 1: with a line of 400
        // from 0 and a page of 150, the box covers 250 to 399.
        const QRect pathBox(line.right() + 1 - pathWidth, line.top(), pathWidth, line.height());
        painter->drawText(pathBox, Qt::AlignVCenter | Qt::AlignRight,
            captionMetrics.elidedText(path, Qt::ElideRight, pathWidth));
        const QFontMetrics metrics(option.font);
        const int titleWidth = std::max(0, room - pathWidth - 6);
        painter->setFont(option.font);
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(QRect(textLeft, line.top(), titleWidth, line.height()),
            Qt::AlignVCenter | Qt::AlignLeft,
            metrics.elidedText(index.data().toString(), Qt::ElideRight, titleWidth));
        // Restored before the focus frame, so the style draws with the painter as it was handed
        // in, not with this row's font, pen and antialiasing.
        painter->restore();
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            // The two options are of different types, so just the base part they share is copied:
            // state, palette, direction and the like. The rectangle is replaced on the next line.
            focus.QStyleOption::operator=(option);
            focus.rect = option.rect.adjusted(-2, 1, 2, -1);
            // Some styles leave the frame out unless the focus came by keyboard; with this set, a
            // row focused by a click can show it too.
            focus.state |= QStyle::State_KeyboardFocusChange;
            focus.backgroundColor = option.palette.color(QPalette::Window);
            QStyle *style = option.widget ? option.widget->style() : QApplication::style();
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, option.widget);
        }
    }

    // The index isn't looked at, so rows in one font are equally high whatever they hold;
    // setUniformItemSizes() and fit() depend on that. A badge of 18 beside text of 16 gives 18 + 2
    // * 4 = 26. The width is a nominal value, not measured from the text.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        const int badge = QFontMetrics(compareBadgeFont(option.font)).height() + 4;
        const int text = QFontMetrics(option.font).height();
        return { 200, std::max(badge, text) + 2 * compareRowPadding };
    }
};

} // namespace

// The rows of one card: as tall as all its rows (the page scrolls, not the card), painted only
// where they show. A click or Return, Enter or Space on the current row opens it; the arrows,
// Home, End and the page keys move through the rows, and the page scrolls the current one into view.
class CompareFindingList : public QListView
{
    Q_OBJECT
public:
    CompareFindingList(QScrollArea *page, QWidget *parent = nullptr)
        : QListView(parent)
        , m_page(page)
    {
        setObjectName(QStringLiteral("findings"));
        setFrameShape(QFrame::NoFrame);
        // The view measures one row and takes it for the rest, which keeps a list of many findings
        // cheap to lay out. It holds as long as the delegate's height doesn't depend on the row.
        setUniformItemSizes(true);
        // A row is current but not selected: the delegate draws no selection, and the focus frame
        // alone marks the row the keys act on.
        setSelectionMode(QAbstractItemView::NoSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        viewport()->setAutoFillBackground(false);
        setAutoFillBackground(false);
        setItemDelegate(new CompareFindingDelegate(this));
        navRowPointer(this);
        connect(this, &QListView::clicked, this, &CompareFindingList::opened);
    }

    // Has to be called after the rows change, since the height is fixed and doesn't follow the
    // model: 12 rows of 26 make 312. No model or no rows gives a height of 0, without asking for
    // the height of a row that isn't there.
    void fit()
    {
        const int rows = model() ? model()->rowCount() : 0;
        setFixedHeight(rows ? rows * sizeHintForRow(0) : 0);
    }

Q_SIGNALS:
    void opened(const QModelIndex &index);

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const int key = event->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
            && currentIndex().isValid() && event->modifiers() == Qt::NoModifier) {
            // Goes out through the same signal as a click, and returns so that the base class
            // doesn't act on the key as well.
            Q_EMIT opened(currentIndex());
            event->accept();
            return;
        }
        // The base class turns the movement keys into calls of moveCursor() below.
        QListView::keyPressEvent(event);
    }

    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override
    {
        // Its own view is as tall as the card: a page is the page's view.
        if ((action == MovePageUp || action == MovePageDown) && model() && model()->rowCount() > 0) {
            // One row less than fits, so a row of the old page stays in sight: a page view of 600
            // with rows of 26 holds 23 and moves by 22. The inner max keeps the division from
            // meeting zero, the outer one makes the key move at least one row in a very low
            // window.
            const int step = std::max(1, m_page->viewport()->height() / std::max(1, sizeHintForRow(0)) - 1);
            const int row = currentIndex().isValid() ? currentIndex().row() : 0;
            // Stops at the ends: from row 5 of 12, a step of 22 down lands on 11 and up on 0. The
            // check for rows above is needed here, as an empty list would give clamp() an upper
            // bound of -1.
            const int to
                = std::clamp(row + (action == MovePageDown ? step : -step), 0, model()->rowCount() - 1);
            return model()->index(to, 0);
        }
        return QListView::moveCursor(action, modifiers);
    }

    // The base class scrolls the list's own viewport, which already holds all its rows; bringing
    // the row into sight means moving the page.
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override
    {
        QListView::currentChanged(current, previous);
        showCurrent();
    }

    // The focus frame is drawn on the current row, so a list without one would take the focus and
    // show nothing. The first row becomes current then; a list that already had a current row
    // keeps it and is scrolled back to it.
    void focusInEvent(QFocusEvent *event) override
    {
        QListView::focusInEvent(event);
        if (!currentIndex().isValid() && model() && model()->rowCount() > 0)
            setCurrentIndex(model()->index(0, 0));
        showCurrent();
    }

private:
    // Does nothing without the focus, so a list the user isn't in can't move the page. The page's
    // widget is checked because the lists are made before buildResults() hands the body to the
    // scroll area.
    void showCurrent()
    {
        if (!hasFocus() || !currentIndex().isValid() || !m_page->widget())
            return;
        const QRect row = visualRect(currentIndex());
        const QPoint at = viewport()->mapTo(m_page->widget(), row.center());
        // Brings the row's centre into view with a margin of half a row plus the padding, so the
        // whole row shows: 13 + 4 = 17 for a row of 26. The horizontal margin is 0.
        m_page->ensureVisible(at.x(), at.y(), 0, row.height() / 2 + compareRowPadding);
    }

    // Not owned. The list ends up inside this scroll area's widget, which mapTo() in showCurrent()
    // needs: it maps to an ancestor.
    QScrollArea *m_page;
};

// Builds the frame and the prompt, failure and empty results pages, then connects the model and
// syncs once. The model is the view's child, and the path is kept by reference, so the caller's
// NavPath has to outlive the view.
BetaRunCompareView::BetaRunCompareView(AppModel &app, QString projectId, std::optional<QString> runA,
    std::optional<QString> runB, NavPath &path, QWidget *parent)
    : QWidget(parent)
    , m_model(new BetaRunCompareModel(app, std::move(projectId), std::move(runA), std::move(runB), this))
    , m_path(path)
{
    // Before and After side by side where the page has room for both, After under Before in a
    // narrower one (beside the agent): each picker shows its run's whole label.
    auto *pickerBar = new QWidget;
    auto *pickerBarLayout = new QVBoxLayout(pickerBar);
    pickerBarLayout->setContentsMargins(10, 10, 10, 10);
    auto *pickerRow = new QWidget;
    pickerBarLayout->addWidget(pickerRow);
    auto *pickers = new FlowLayout(pickerRow, Flow::Style { .spacing = 8, .align = Flow::RowAlign::Centre });
    pickers->setContentsMargins(0, 0, 0, 0);
    // Title, box and the widget after them go into one widget, so they move together when the
    // pickers wrap. The arrow and the swap button therefore have to exist before the call that
    // places them.
    const auto picker = [this, pickers](const QString &title, const QString &name, QWidget *after) {
        auto *side = new QWidget;
        auto *line = new QHBoxLayout(side);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(new QLabel(title));
        auto *box = new QComboBox;
        box->setObjectName(name);
        fitNamePicker(box, 20);
        box->setAccessibleName(title);
        line->addWidget(box);
        line->addWidget(after);
        pickers->addWidget(side);
        return box;
    };
    auto *arrow = new QLabel;
    arrow->setPixmap(
        Icons::pixmap(QStringLiteral("arrow.right"), 14, Theme::secondaryLabel(), devicePixelRatioF()));
    m_pickerA = picker(tr("Before"), QStringLiteral("runA"), arrow);
    m_swap = new QToolButton;
    m_swap->setObjectName(QStringLiteral("swap"));
    m_swap->setIcon(Icons::get(QStringLiteral("arrow.left.arrow.right")));
    m_swap->setToolTip(tr("Swap"));
    m_swap->setCursor(Qt::PointingHandCursor);
    connect(m_swap, &QToolButton::clicked, m_model, &BetaRunCompareModel::swap);
    m_pickerB = picker(tr("After"), QStringLiteral("runB"), m_swap);
    // The first entry, "Choose…", carries no data, so its variant is invalid and choosing it
    // clears the side instead of setting an empty id.
    const auto chosen = [](QComboBox *box, int index) {
        const QVariant id = box->itemData(index);
        return id.isValid() ? std::optional(id.toString()) : std::nullopt;
    };
    // activated fires for the user's choice and not when code sets the index, so syncPickers()
    // can't send a side back to the model.
    connect(m_pickerA, &QComboBox::activated, this,
        [this, chosen](int index) { m_model->setRunA(chosen(m_pickerA, index)); });
    connect(m_pickerB, &QComboBox::activated, this,
        [this, chosen](int index) { m_model->setRunB(chosen(m_pickerB, index)); });

    m_choose = new EmptyState(QStringLiteral("rectangle.split.2x1"), ShownText::ours(tr("Choose two runs")),
        ShownText::ours(tr("Findings are matched by page, category and title.")));
    m_choose->setObjectName(QStringLiteral("chooseTwo"));
    // The title here is a starting one: sync() sets title and message each time before it shows
    // this page.
    m_failure = new EmptyState(
        QStringLiteral("exclamationmark.triangle"), ShownText::ours(tr("Couldn't load findings")));
    m_failure->setObjectName(QStringLiteral("compareFailure"));
    // The runs list failing before the pair was complete is what the failure view says: it asks again.
    m_failure->setAction(ShownText::ours(tr("Try Again")), [model = m_model] {
        // Looked at when the button is pressed, since one page serves both failures and the pair
        // may have changed since it was built.
        if (!model->runA() || !model->runB())
            detach(model->reloadRuns());
        else
            detach(model->reloadFindings());
    });
    const QString source = QStringLiteral("BetaTesting/BetaRunCompareView.cpp");
    m_loadError = ErrorBanner::forReload(source, [model = m_model] { detach(model->reloadFindings()); });
    m_runsError = ErrorBanner::forReload(source, [model = m_model] { detach(model->reloadRuns()); });
    auto *banners = new QVBoxLayout;
    banners->setContentsMargins(10, 10, 10, 0);
    banners->setSpacing(6);
    banners->addWidget(m_runsError);
    banners->addWidget(m_loadError);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Stays empty until buildResults(), which casts it back to a QScrollArea; it can't become
    // another kind of widget without changing that cast.
    m_results = scroll;
    m_results->setObjectName(QStringLiteral("results"));
    m_content = new QStackedWidget;
    m_content->addWidget(m_choose);
    m_content->addWidget(m_failure);
    m_content->addWidget(m_results);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pickerBar);
    layout->addWidget(separatorLine());
    layout->addLayout(banners);
    layout->addWidget(m_content, 1);
    setWindowTitle(tr("Compare Runs"));

    connect(m_model, &BetaRunCompareModel::changed, this, &BetaRunCompareView::sync);
    // The counts' colours are set, not read at paint time; the rows read theirs when painted.
    connect(&Theme::instance(), &Theme::schemeChanged, this, &BetaRunCompareView::syncColors);
    // Last, as it touches the widgets made above. It is called by hand because the model tells of
    // changes, and its loads don't start until showEvent().
    sync();
}

QWidget *BetaRunCompareView::content() const
{
    return m_content->currentWidget();
}

void BetaRunCompareView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous event comes from the window system, as when a minimised window is restored.
    // Those are passed over here and in hideEvent(), so minimising neither cancels the loads nor
    // starts them again.
    if (!event->spontaneous())
        m_model->appeared();
}

void BetaRunCompareView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        m_model->disappeared();
}

// Fills both boxes afresh from the finished runs, then sets each to the model's side. It runs on
// every change of the model, so nothing may be kept in the boxes between calls.
void BetaRunCompareView::syncPickers()
{
    const QList<BetaRun> finished = m_model->finishedRuns();
    for (auto [box, side] :
        { std::pair { m_pickerA, m_model->runA() }, std::pair { m_pickerB, m_model->runB() } }) {
        // Clearing and refilling move the current index several times; blocked, the box doesn't
        // report those steps.
        const QSignalBlocker block(box);
        box->clear();
        box->addItem(tr("Choose…"));
        for (const BetaRun &run : finished)
            box->addItem(runLabel(run), run.id.key());
        // A side whose run isn't in the list, for instance before the runs are loaded, is not
        // found: findData() gives -1, and the box shows "Choose…" while the model keeps the side.
        box->setCurrentIndex(side ? std::max(0, box->findData(*side)) : 0);
        // Our own labels, a date and a count: wide enough for the longest whole, where the
        // outside names' width cut them to "· 28 fin".
        int widest = 0;
        for (int i = 0; i < box->count(); ++i)
            widest = std::max(widest, box->fontMetrics().horizontalAdvance(box->itemText(i)));
        // The box counts its length in capital X's.
        const int letter = std::max(1, box->fontMetrics().horizontalAdvance(u'X'));
        // Rounded up, with one letter to spare: a widest text of 205 and an X of 10 give 214 / 10
        // = 21, plus 1 is 22.
        box->setMinimumContentsLength((widest + letter - 1) / letter + 1);
    }
}

// Picks the page by the first case that fits: no pair because the runs failed, no pair yet,
// findings failed with no lists of this pair, otherwise the results. The order matters: the first
// case is also an incomplete pair and would end at the prompt if that were asked first. Pickers
// and banners are set before the choice, so they are right on each page.
void BetaRunCompareView::sync()
{
    syncPickers();
    const bool paired = m_model->runA() && m_model->runB();
    // Runs that couldn't be read leave no pair to choose: the failure says so in its place.
    const bool runsFailed = !paired && m_model->runsState().isFailed();
    m_runsError->showReload(m_model->runsState(), !runsFailed);
    // Whose findings failed is said: the comparison needs both, so neither run's list shows alone.
    const std::optional<BetaRunCompareModel::Side> side = m_model->failedSide();
    const QString failedTitle = !side                 ? tr("Couldn't load findings")
        : *side == BetaRunCompareModel::Side::Earlier ? tr("Couldn't load the earlier run's findings")
                                                      : tr("Couldn't load the later run's findings");
    // A failed reload of the pair shown keeps its findings and says so; of another pair, shows none.
    LoadState load = m_model->loadState();
    // Changes this copy only. The banner is given the state without a title, so the message has to
    // name the side; the failure page below takes title and message apart, from the model's own
    // state.
    if (load.isFailed() && side)
        load.message = OutsideText::sentence(failedTitle + u": %1", load.message);
    m_loadError->showReload(load, m_model->hasLists());
    if (runsFailed) {
        m_failure->set(QStringLiteral("exclamationmark.triangle"), ShownText::ours(tr("Couldn't load runs")),
            m_model->runsState().message);
        m_content->setCurrentWidget(m_failure);
        return;
    }
    if (!paired) {
        m_content->setCurrentWidget(m_choose);
        return;
    }
    if (m_model->loadState().isFailed() && !m_model->hasLists()) {
        m_failure->set(QStringLiteral("exclamationmark.triangle"), ShownText::ours(failedTitle),
            m_model->loadState().message);
        m_content->setCurrentWidget(m_failure);
        return;
    }
    if (!m_resultsBody)
        buildResults();
    // Sets the numbers as well as their colours, and does nothing until the body exists, so it
    // comes after buildResults().
    syncColors();
    const BetaRunCompareModel::Split &split = m_model->split();
    const QString cut = m_model->cutText();
    m_cutNotice->setText(cut);
    m_cutNotice->setVisible(!cut.isEmpty());
    // New, fixed, persisting: the titles below and the places buildResults() gives the cards
    // follow the same order. The pointers lead into the model's split and are used within this
    // call alone.
    const std::pair<Card *, const QList<BetaFinding> *> cards[] = { { &m_cards[0], &split.added },
        { &m_cards[1], &split.fixed }, { &m_cards[2], &split.persisting } };
    const QString titles[]
        = { tr("New in the later run"), tr("Fixed since the earlier run"), tr("Still present") };
    for (int i = 0; i < 3; ++i) {
        Card &card = *cards[i].first;
        const QList<BetaFinding> &findings = *cards[i].second;
        card.card->setTitle(
            ShownText::ours(QStringLiteral("%1 (%2)").arg(titles[i], QLocale().toString(findings.size()))));
        card.none->setVisible(findings.isEmpty());
        card.list->setVisible(!findings.isEmpty());
        // The model tells of every change of its state: the rows go again only when the split did.
        if (card.shown.isSharedWith(findings) && card.shown.size() == findings.size())
            continue;
        // Shares the list's data instead of copying it. Holding on to it also keeps that memory in
        // use, so a later split can't turn up at the same address and pass for the one already
        // shown.
        card.shown = findings;
        card.rows->setFindings(findings);
        // After setFindings(), because the height is worked out from the new number of rows.
        card.list->fit();
    }
    m_content->setCurrentWidget(m_results);
}

// Called by sync() and by a change of scheme, which may come before there are any results. Number
// and colour go together because a count of 0 is drawn in the secondary colour whichever card it
// belongs to.
void BetaRunCompareView::syncColors()
{
    if (!m_resultsBody)
        return;
    const BetaRunCompareModel::Split &split = m_model->split();
    const std::tuple<QLabel *, qsizetype, NamedColor> counts[] = {
        { m_newCount, split.added.size(), NamedColor::Orange },
        { m_fixedCount, split.fixed.size(), NamedColor::Green },
        { m_persistingCount, split.persisting.size(), NamedColor::Secondary },
    };
    for (const auto &[label, count, color] : counts) {
        label->setText(QLocale().toString(count));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, count > 0 ? Theme::color(color) : Theme::secondaryLabel());
        label->setPalette(palette);
    }
    // A label that buildResults() makes in the secondary colour has to be in this list, or it
    // keeps the old scheme's colour after a change.
    for (QLabel *label : std::as_const(m_secondaryTexts)) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Theme::secondaryLabel());
        label->setPalette(palette);
    }
}

// Runs once, from sync(). It leaves titles, counts and rows empty or at zero, and sync() fills
// them straight after.
void BetaRunCompareView::buildResults()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    auto *counts = new QHBoxLayout;
    counts->setSpacing(24);
    counts->addWidget(countTile(ShownText::ours(tr("New")), 0, NamedColor::Orange));
    counts->addWidget(countTile(ShownText::ours(tr("Fixed")), 0, NamedColor::Green));
    counts->addWidget(countTile(ShownText::ours(tr("Persisting")), 0, NamedColor::Secondary));
    counts->addStretch(1);
    // Gives the tiles their parent. Until their row is part of the body's layout, the findChild()
    // calls below would find nothing.
    column->addLayout(counts);
    // Looked up by the translated title that countTile() set as the name, so the texts here and
    // above must be the same and the three must differ from each other.
    m_newCount = body->findChild<QLabel *>(tr("New"));
    m_fixedCount = body->findChild<QLabel *>(tr("Fixed"));
    m_persistingCount = body->findChild<QLabel *>(tr("Persisting"));
    // So far the body holds no labels but the tiles', so those that aren't numbers are captions.
    // Moved below the notice or the cards, the loop would add their labels a second time.
    for (QLabel *label : body->findChildren<QLabel *>()) {
        if (label != m_newCount && label != m_fixedCount && label != m_persistingCount)
            m_secondaryTexts.append(label);
    }
    m_cutNotice = textLabel(ShownText(), 0.85, QFont::Normal, Theme::secondaryLabel());
    m_secondaryTexts.append(m_cutNotice);
    m_cutNotice->setObjectName(QStringLiteral("cutNotice"));
    m_cutNotice->setTextFormat(Qt::PlainText);
    m_cutNotice->setWordWrap(true);
    column->addWidget(m_cutNotice);
    auto *scroll = static_cast<QScrollArea *>(m_results);
    // Fills in one Card and returns its widget for the layout. The "None" label and the list sit
    // one above the other, and sync() shows one of them at a time.
    const auto card = [this, scroll](Card &card) {
        auto *content = new QWidget;
        auto *rows = new QVBoxLayout(content);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        // Wide by wish, so the two cards of a row share it evenly.
        rows->addSpacerItem(new QSpacerItem(2000, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
        card.none = textLabel(ShownText::ours(tr("None")), 1.0, QFont::Normal, Theme::secondaryLabel());
        m_secondaryTexts.append(card.none);
        rows->addWidget(card.none);
        // The view is the parent because setModel() doesn't take ownership of the model.
        card.rows = new CompareFindingRows(this);
        card.list = new CompareFindingList(scroll);
        card.list->setModel(card.rows);
        // The run's id is read from the row, so one handler serves all three cards without knowing
        // which side a finding came from.
        connect(card.list, &CompareFindingList::opened, this, [this](const QModelIndex &index) {
            m_path.push(BetaRoute::run(index.data(CompareFindingRows::RunIdRole).toString()).toVariant());
        });
        rows->addWidget(card.list);
        // The title is empty for now: it includes the count, which sync() puts in.
        card.card = new SectionCard(ShownText(), content);
        return card.card;
    };
    auto *pair = new QWidget;
    auto *row = new AdaptiveRowLayout(760, 16, pair);
    row->addWidget(card(m_cards[0]));
    row->addWidget(card(m_cards[1]));
    column->addWidget(pair);
    column->addWidget(card(m_cards[2]));
    // Takes up the height left over, so short cards stay at the top instead of being stretched.
    column->addStretch(1);
    scroll->setWidget(body);
    // Set last: sync(), syncColors() and findingLists() read it as the sign that the labels and
    // cards can be used.
    m_resultsBody = body;
}

// In the order new, fixed, persisting; empty until results have been shown once. A list is
// returned even when it has no rows and is hidden.
QList<QListView *> BetaRunCompareView::findingLists() const
{
    if (!m_resultsBody)
        return {};
    return { m_cards[0].list, m_cards[1].list, m_cards[2].list };
}

} // namespace Pelorin

#include "BetaRunCompareView.moc"
#include "moc_BetaRunCompareView.cpp"
