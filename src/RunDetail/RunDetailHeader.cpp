/*
 * Builds the header's widgets once and from then on only refreshes them from RunDetailModel.
 * Clicks call the model and leave the widgets alone; the result shows when sync() next reads the
 * model. sync() passes over the title, actions, tiles, banners and tabs, while the one-second
 * timer takes the shorter path through syncDuration(). Both paths end in setTile(), which compares
 * with what the tile last showed and drops a repeat, so frequent calls stay cheap.
 */
#include "RunDetail/RunDetailHeader.h"

#include "PelorinKit/Fmt.h"
#include "RunDetail/RunDetailHeaderText.h"
#include "RunDetail/RunDetailKit.h"
#include "Shared/Outside.h"
#include "Shared/RunStatus.h"
#include "Widgets/Badges.h"
#include "Widgets/Cards.h"
#include "Widgets/Icons.h"
#include "Widgets/PageHeader.h"
#include "Widgets/Pointer.h"
#include "Widgets/Theme.h"
#include "Widgets/TileGrid.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

// Gives back a function, not a colour, so the theme is asked again at each use. A banner or symbol
// built under one scheme then takes the right shade after the scheme changes.
std::function<QColor()> headerNamed(NamedColor color)
{
    return [color] { return Theme::color(color); };
}

// The button starts without a parent; the bar's row layout adopts it when it is added. In the
// compact form auto-raise is off, so the button's frame shows all the time and not only under the
// pointer.
QToolButton *headerActionButton(const QString &text, const QString &symbol, bool compact)
{
    auto *button = new QToolButton;
    button->setText(text);
    button->setIcon(Icons::get(symbol));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(!compact);
    setPointer(button);
    return button;
}

} // namespace

// In the split view's narrow pane the tabs go on to a second row rather than lose their labels.
RunDetailTabPicker::RunDetailTabPicker(QWidget *parent)
    : SegmentedControl(parent, Overflow::Wrap)
{ }

// With an unchanged number of labels the existing buttons are relabelled in place, which keeps
// them and the selection. Going from, say, 5 labels to 6 takes the other path and rebuilds the
// segments.
void RunDetailTabPicker::setLabels(const QStringList &labels)
{
    const QList<QAbstractButton *> buttons = group()->buttons();
    if (buttons.size() != labels.size()) {
        // Read before setOptions() replaces the segments, so that the same position can be
        // selected again afterwards.
        const int current = currentIndex();
        setOptions(labels);
        setCurrentIndex(current);
        return;
    }
    for (int i = 0; i < labels.size(); ++i)
        relabel(i, labels.at(i));
}

// --- actions -------------------------------------------------------------------------------------

RunDetailActionsBar::RunDetailActionsBar(RunDetailModel &model, bool compact, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_stop(headerActionButton(tr("Stop"), QStringLiteral("stop.fill"), compact))
    , m_resume(headerActionButton(tr("Resume"), QStringLiteral("arrow.uturn.forward"), compact))
    , m_rerun(headerActionButton(tr("Run Again"), QStringLiteral("play.fill"), compact))
    , m_menu(new QMenu(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(m_stop);
    row->addWidget(m_resume);
    row->addWidget(m_rerun);
    m_stop->setToolTip(tr("Stop the run (Ctrl+.)"));
    m_rerun->setToolTip(tr("Start a new run of this workflow"));
    // Splits the button in two: its main part fires clicked and resumes straight away, its arrow
    // opens the menu with the two ways to resume.
    m_resume->setPopupMode(QToolButton::MenuButtonPopup);
    m_resume->setMenu(m_menu);
    if (compact) {
        for (QToolButton *button : { m_stop, m_resume, m_rerun }) {
            QFont font = button->font();
            font.setPointSizeF(font.pointSizeF() * 0.9);
            button->setFont(font);
        }
    }
    connect(m_stop, &QToolButton::clicked, this, [this] { m_model.startStop(); });
    connect(m_resume, &QToolButton::clicked, this, [this] { m_model.startResume(); });
    connect(m_rerun, &QToolButton::clicked, this, [this] { m_model.startRerun(); });
    // Sets visibility, labels and tooltips from the model before the bar is first shown; until
    // then the menu has no actions.
    sync();
}

// Derives everything from the model on each call, so it can be repeated at will. Without a run all
// three buttons are hidden. A run that is neither active nor failed or stopped shows Run Again
// alone. Being busy disables the buttons but does not hide them, so the row keeps its shape while
// an action runs.
void RunDetailActionsBar::sync()
{
    const std::optional<WorkflowRun> &run = m_model.run();
    const bool active = run && RunStatus::isActive(run->status.wire());
    const bool resumable = run && (run->status == u"failed" || run->status == u"stopped");
    const bool busy = m_model.busy();
    m_stop->setVisible(active);
    m_resume->setVisible(run && resumable);
    m_rerun->setVisible(run && !active);
    for (QToolButton *button : { m_stop, m_resume, m_rerun })
        button->setEnabled(!busy);
    m_resume->setToolTip(m_model.resumeHelp());
    // The page syncs a few times a second during a burst: the menu is made once, then relabelled.
    if (m_menu->isEmpty()) {
        // Made without text, since the lines after this block word both actions on every sync, the
        // first one included.
        QAction *failed = m_menu->addAction(QString());
        failed->setObjectName(QStringLiteral("RunDetail.ResumeFailedStep"));
        connect(failed, &QAction::triggered, this, [this] { m_model.startResume(); });
        QAction *checkpoint = m_menu->addAction(QString());
        checkpoint->setObjectName(QStringLiteral("RunDetail.ResumeCheckpoint"));
        connect(checkpoint, &QAction::triggered, this, [this] { m_model.startResumeCheckpoint(); });
    }
    // The positions follow the order of the addAction() calls above: 0 is the failed step, 1 the
    // checkpoint. An action put in front of them would receive the wrong label.
    const QList<QAction *> items = m_menu->actions();
    items.at(0)->setText(m_model.resumeFailedLabel());
    items.at(1)->setText(m_model.resumeCheckpointLabel());
    // Resuming from a checkpoint is offered only while the model holds one; the entry stays
    // visible but greyed out otherwise.
    items.at(1)->setEnabled(m_model.checkpoint().has_value());
}

// --- header --------------------------------------------------------------------------------------

RunDetailHeader::RunDetailHeader(RunDetailModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_tick(new QTimer(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    // Decided once, at construction. In the other form m_titleRow, m_title and m_actions stay
    // null, which is why sync() tests the last two before using them.
    if (model.embedded()) {
        m_titleRow = new QWidget;
        auto *row = new QHBoxLayout(m_titleRow);
        row->setContentsMargins(0, 0, 0, 0);
        m_title = new ElidedLabel;
        m_title->setFont(pageTitleFont(m_title->font()));
        m_actions = new RunDetailActionsBar(model, true);
        row->addWidget(m_title, 1);
        row->addWidget(m_actions);
        column->addWidget(m_titleRow);
    }

    auto *tiles = new QWidget;
    auto *grid = new TileGridLayout(150, 12, tiles);
    grid->setContentsMargins(0, 0, 0, 0);
    // The loop variable refers to the array slot itself, so each new tile is stored in m_tiles.
    // The slot's index is the one setTile() takes, and the order of adding is the order on screen.
    for (StatTile *&tile : m_tiles) {
        tile = new StatTile({});
        grid->addWidget(tile);
    }
    column->addWidget(tiles);

    m_progress = new QProgressBar;
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(6);
    column->addWidget(m_progress);
    column->addWidget(buildBanners());

    m_tabs = new RunDetailTabPicker;
    QStringList labels;
    for (RunDetailTab tab : RunDetailTabs::all())
        labels.append(model.tabLabel(tab));
    m_tabs->setOptions(labels);
    m_tabs->setCurrentIndex(int(RunDetailTabs::all().indexOf(model.tab())));
    // A tab's position in RunDetailTabs::all() links the picker to the model in both directions:
    // labels, selection and clicks all use that same list. An index outside it, such as -1, falls
    // back to Timeline.
    connect(m_tabs, &ChoiceButtons::activated, this,
        [this](int index) { m_model.setTab(RunDetailTabs::all().value(index, RunDetailTab::Timeline)); });
    column->addWidget(m_tabs, 0, Qt::AlignLeft);

    // Only configured here; showEvent() starts it, so a header that is never shown never ticks.
    m_tick->setInterval(1000);
    connect(m_tick, &QTimer::timeout, this, &RunDetailHeader::syncDuration);
    // Has to come last: it uses the tiles, progress bar, banners and tab picker without null
    // checks.
    sync();
}

// Makes the approval, error and notice rows once, stacked in one box. syncBanners() later shows or
// hides each row on its own, so more than one can be visible together. The caller's layout takes
// ownership of the returned box.
QWidget *RunDetailHeader::buildBanners()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    m_approval = new RunDetailBanner(headerNamed(NamedColor::Orange), 0.10);
    auto *approvalRow = new QHBoxLayout(m_approval);
    approvalRow->setContentsMargins(10, 10, 10, 10);
    approvalRow->addWidget(
        RunDetailKit::symbolLabel(QStringLiteral("hand.raised.fill"), headerNamed(NamedColor::Orange)));
    auto *approvalText = new QLabel(tr("This run is waiting for you to approve an AI action."));
    approvalText->setWordWrap(true);
    approvalRow->addWidget(approvalText, 1);
    m_review = new QPushButton(tr("Review"));
    m_review->setDefault(true);
    setPointer(m_review);
    connect(m_review, &QPushButton::clicked, this, [this] { m_model.reviewApproval(); });
    approvalRow->addWidget(m_review);
    column->addWidget(m_approval);

    m_error = new RunDetailBanner(headerNamed(NamedColor::Red), 0.08);
    auto *errorRow = new QHBoxLayout(m_error);
    errorRow->setContentsMargins(10, 10, 10, 10);
    errorRow->setSpacing(8);
    errorRow->addWidget(
        RunDetailKit::symbolLabel(QStringLiteral("xmark.octagon.fill"), headerNamed(NamedColor::Red)), 0,
        Qt::AlignTop);
    m_errorText = new OutsideTextLabel;
    m_errorText->setFont(Theme::callout(font()));
    errorRow->addWidget(m_errorText, 1, Qt::AlignTop);
    // Has no text yet, because the step number depends on the run; syncBanners() words it. The
    // click takes the same startResume() path as the Resume button of the actions bar.
    m_resumeStep = new QPushButton;
    setPointer(m_resumeStep);
    connect(m_resumeStep, &QPushButton::clicked, this, [this] { m_model.startResume(); });
    errorRow->addWidget(m_resumeStep, 0, Qt::AlignTop);
    column->addWidget(m_error);

    m_notice = new QWidget;
    auto *noticeRow = new QHBoxLayout(m_notice);
    noticeRow->setContentsMargins(0, 0, 0, 0);
    noticeRow->setSpacing(8);
    m_noticeIcon = new QLabel;
    // The same 16 by 16 as the pixmaps set in syncBanners(), so a change between the two icons
    // does not shift the text.
    m_noticeIcon->setFixedSize(16, 16);
    m_noticeText = new OutsideTextLabel;
    m_noticeText->setFont(Theme::callout(font()));
    m_dismiss = new QToolButton;
    m_dismiss->setIcon(Icons::get(QStringLiteral("xmark")));
    m_dismiss->setAutoRaise(true);
    m_dismiss->setToolTip(tr("Dismiss"));
    setPointer(m_dismiss);
    // Clears the message in the model and does not hide the row itself. Hiding only the row would
    // not last, as the next sync would find the message and show it again.
    connect(m_dismiss, &QToolButton::clicked, this, [this] { m_model.setMessage(std::nullopt); });
    noticeRow->addWidget(m_noticeIcon);
    m_noticeRetry = new QPushButton(tr("Retry"));
    setPointer(m_noticeRetry);
    connect(m_noticeRetry, &QPushButton::clicked, this, [this] { m_model.startReload(); });
    noticeRow->addWidget(m_noticeText, 1);
    noticeRow->addWidget(m_noticeRetry, 0, Qt::AlignTop);
    noticeRow->addWidget(m_dismiss);
    column->addWidget(m_notice);
    return box;
}

// Brings the whole header in line with the model. Without a run the title and the tiles keep what
// they last showed, while the banners and tabs are still updated.
void RunDetailHeader::sync()
{
    if (m_title && m_model.run())
        setHeaderText(m_title, m_model.run()->workflowName);
    if (m_actions)
        m_actions->sync();
    syncTiles();
    syncBanners();
    QStringList labels;
    for (RunDetailTab tab : RunDetailTabs::all())
        labels.append(m_model.tabLabel(tab));
    // Labels go before the selection: a changed count makes setLabels() rebuild the segments, and
    // the index set next must apply to the new ones.
    m_tabs->setLabels(labels);
    m_tabs->setCurrentIndex(int(RunDetailTabs::all().indexOf(m_model.tab())));
}

// Shows content in one tile unless its value, detail, symbol and tint all match what is there. The
// tint number stands for the colour function inside content, because two std::function objects
// cannot be compared; -1 means no tint. A change in any other field of content, such as the title,
// goes unnoticed on its own.
void RunDetailHeader::setTile(int index, StatTile::Content content, int tint)
{
    // A tile restyles and relays itself out on every new content: only what changed is set, so a
    // burst repaints the one or two labels that moved, not the header.
    TileShown shown { content.value, content.detail, content.symbol, tint };
    // m_shown starts empty and an empty optional equals no value, so the first call for a tile
    // always gets through.
    if (m_shown[index] == shown)
        return;
    // shown holds its own copies of the fields, so content is still whole when it is moved into
    // the tile on the next line.
    m_shown[index] = std::move(shown);
    m_tiles[index]->setContent(std::move(content));
}

void RunDetailHeader::syncTiles()
{
    const std::optional<WorkflowRun> &run = m_model.run();
    if (!run)
        return;
    const NamedColor statusColor = RunStatus::color(run->status.wire());
    setTile(0,
        // A status the runner named shows as its own bounded word; a known one reads the same.
        { ShownText::ours(tr("Status")), Outside(statusTitle(run->status)).shown(),
            RunDetailHeaderText::statusDetail(*run), {}, RunStatus::symbol(run->status.wire()),
            headerNamed(statusColor) },
        int(statusColor));
    // The value comes from the run record, the detail from the model. No tint is passed, so
    // setTile() compares with its default of -1.
    setTile(1,
        { ShownText::ours(tr("Steps")), ShownText::ours(run->progressLabel()), m_model.failedStepLabel(), {},
            QStringLiteral("list.number"), {} });
    syncDuration();
    const auto progress = RunDetailHeaderText::progress(*run);
    m_progress->setVisible(progress.has_value());
    if (progress) {
        // Step counts are 64-bit but QProgressBar takes int. A total of 3,000,000,000 is capped at
        // 2,147,483,647, where a plain cast could turn negative. With 5 steps and index 2 the bar
        // runs from 0 to 5 and stands at 2, or 40%.
        const int maximum = int(std::min<qint64>(progress->first, INT_MAX));
        const int value = int(std::min<qint64>(progress->second, INT_MAX));
        if (m_progress->maximum() != maximum || m_progress->value() != value) {
            // QProgressBar paints at once on a new value; a burst of steps waits for the next paint.
            m_progress->setUpdatesEnabled(false);
            // The range goes first because QProgressBar ignores a value outside its present range.
            // Moving from 2 of 3 to 5 of 8, the 5 would be dropped while the maximum was still 3.
            m_progress->setRange(0, maximum);
            m_progress->setValue(value);
            m_progress->setUpdatesEnabled(true);
        }
    }
}

// Keeps the last wording together with the start time and the clock second it was made for. Ten
// syncs within one second format once; a new second or a different start time formats again.
QString RunDetailHeader::startedText(const WorkflowRun &run)
{
    // Worded relative dates are costly to format (a formatter each time): a burst that
    // syncs the header many times a second words the start once a second.
    const QDateTime now = m_model.now();
    const qint64 second = now.toSecsSinceEpoch();
    if (!m_started || m_started->at != run.startedAt || m_started->second != second)
        m_started = StartedText { run.startedAt, second, Fmt::relative(run.startedAt, now) };
    return m_started->text;
}

// Reached from the timer, from syncTiles() and from showEvent(). For a run with both a start and
// an end the duration comes out the same every second, so setTile() drops it and the tick repaints
// nothing for that tile.
void RunDetailHeader::syncDuration()
{
    const std::optional<WorkflowRun> &run = m_model.run();
    if (!run)
        return;
    setTile(2,
        { ShownText::ours(tr("Duration")),
            ShownText::ours(RunDetailHeaderText::duration(*run, m_model.now())),
            ShownText::ours(RunDetailHeaderText::durationDetail(*run)), {}, QStringLiteral("timer"), {} });
    // "just now" becomes "2 min. ago" as the clock runs, as the duration does.
    setTile(3,
        { ShownText::ours(tr("Started")), ShownText::ours(startedText(*run)),
            ShownText::ours(RunDetailHeaderText::dateTime(run->startedAt)), {}, QStringLiteral("clock"),
            {} });
}

// The approval and notice rows depend on the model alone and can show without a run; the error row
// needs a run that carries an error.
void RunDetailHeader::syncBanners()
{
    m_approval->setVisible(m_model.awaitingApproval());
    const std::optional<WorkflowRun> &run = m_model.run();
    const bool hasError = run && run->error;
    m_error->setVisible(hasError);
    if (hasError) {
        m_errorText->setOutsideText(*run->error); // the label bounds it and copies the whole
        const std::optional<QString> resume = RunDetailHeaderText::resumeButton(*run);
        // The error row can stand without its button, since only a failed or stopped run has a
        // step to resume from.
        m_resumeStep->setVisible(resume.has_value());
        m_resumeStep->setText(resume.value_or(QString()));
        m_resumeStep->setEnabled(!m_model.busy());
    }
    const std::optional<RunDetailMessage> &message = m_model.message();
    m_notice->setVisible(message.has_value());
    if (message) {
        m_noticeText->setOutsideText(message->text);
        m_noticeRetry->setVisible(message->retry);
        // Drawn again on each sync that has a message, so the icon takes the theme's current
        // colour and the pixel ratio of the screen the header is on.
        m_noticeIcon->setPixmap(
            Icons::pixmap(message->isError ? QStringLiteral("exclamationmark.triangle.fill")
                                           : QStringLiteral("checkmark.circle.fill"),
                16, Theme::color(message->isError ? NamedColor::Orange : NamedColor::Green),
                devicePixelRatioF()));
    }
}

// The timer stands still while the header is hidden and its first timeout comes a full second
// after start(). Without the direct syncDuration() call, a header hidden for five minutes would
// show its old times for that second.
void RunDetailHeader::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    syncDuration();
    m_tick->start();
}

// Stops only the ticking. A sync() while hidden still updates the tiles, and showEvent() starts
// the timer again.
void RunDetailHeader::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_tick->stop();
}

} // namespace Pelorin

#include "moc_RunDetailHeader.cpp"
