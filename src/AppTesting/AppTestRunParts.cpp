/*
 * Builds the widgets of a run's page: the header with its tiles, the live steps list, one result's
 * cards, the notes editor and the dry run's plan. The helpers at the top turn outside text into
 * plain labels, wrapped or elided, that the widgets below share. The header is long-lived: setRun
 * refills it and keeps the run, so that tick can renew the duration alone. The result detail and
 * the dry run preview are built once in their constructors from the data given. The notes editor
 * sends typing to its notes object and redraws from that object's changed signal.
 */
#include "AppTesting/AppTestRunParts.h"

#include "AppTesting/AppTestRunTables.h"
#include "PelorinKit/Fmt.h"
#include "Runner/RunnerSupervisor.h"
#include "Shared/Outside.h"
#include "Shared/OutsideText.h"
#include "Shared/RunStatus.h"
#include "Widgets/ActionText.h"
#include "Widgets/ArtifactImage.h"
#include "Widgets/Badges.h"
#include "Widgets/Cards.h"
#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/FlowLayout.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/StoredTextEdit.h"
#include "Widgets/Theme.h"
#include "Widgets/TileGrid.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

// The common base of the text labels below. The format is fixed to plain text because a QLabel
// otherwise guesses, and text that looks like HTML would be rendered as markup.
QLabel *partWrapping(const QString &shown, bool secondary, bool selectable)
{
    auto *label = new QLabel(shown);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // A palette role rather than a fixed colour, so secondary text follows the palette when it
    // changes.
    if (secondary)
        label->setForegroundRole(QPalette::PlaceholderText);
    if (selectable)
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QLabel *partText(const ShownText &value, bool secondary = false, bool selectable = false)
{
    return partWrapping(OutsideText::shownWrapped(value), secondary, selectable);
}

QLabel *partText(const Outside &value, bool secondary = false, bool selectable = false)
{
    return partWrapping(value.wrapped(), secondary, selectable);
}

// For short text on one line. Nothing shortens it, so its full width becomes the label's minimum
// width; text of unknown length belongs in partElided, or it would push the row wider.
QLabel *partLine(const ShownText &value, bool secondary = false)
{
    QLabel *label = partText(value, secondary);
    label->setWordWrap(false);
    return label;
}

// A one-line outside text that ends in an ellipsis when short of room, so a long one never widens
// its card past the pane; the whole text is its tooltip.
QLabel *partElided(const ShownText &value, bool secondary = false)
{
    auto *label = new ElidedLabel(value);
    label->setToolTip(OutsideText::toolTip(value));
    if (secondary)
        label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QLabel *partElided(const Outside &value, bool secondary = false)
{
    // A video's file name is the runner's path: the label holds its first line's start, not a megabyte.
    QLabel *label = partElided(value.shown(OutsideText::shownLimit, 1), secondary);
    // Replaces the tooltip the other overload has just made from the shortened first line, so
    // hovering gives more than the label holds.
    label->setToolTip(value.toolTip());
    return label;
}

// Scales a copy of the font by its point size: 10 pt at the default factor gives 8.5 pt. The font
// must have its size in points, since pointSizeF is -1 for one sized in pixels.
QFont partSmaller(QFont font, double factor = 0.85)
{
    font.setPointSizeF(font.pointSizeF() * factor);
    return font;
}

// Starts from the system's fixed-width font and that font's own size, not from the size of the
// label it is put on; a factor of 1.0 leaves it as the system gives it.
QFont partMono(double factor = 1.0)
{
    return partSmaller(QFontDatabase::systemFont(QFontDatabase::FixedFont), factor);
}

// The symbol is drawn to a pixmap once, here, so its colour is the one passed in at that moment.
QLabel *partSymbol(const QString &symbol, const QColor &color, int side = 14)
{
    auto *label = new QLabel;
    label->setPixmap(Icons::get(symbol, color).pixmap(side, side));
    return label;
}

// Colours a label through WindowText, the role a QLabel paints its text with by default. A label
// made as secondary paints with PlaceholderText instead and would not take the tint, so tint only
// labels made without that flag.
void partTint(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// Hands out a function rather than a colour, so the theme is asked when the function is called and
// not when the tile's content is put together.
std::function<QColor()> partNamed(NamedColor color)
{
    return [color] { return Theme::color(color); };
}

// Returns the widget and, through the reference, its layout: callers fill the layout and place the
// widget. Margins are zero so that nested columns line up with their surroundings. Without a
// parent the widget belongs to no one until it is added to a layout or card.
QWidget *partColumn(int spacing, QVBoxLayout *&layout, QWidget *parent = nullptr)
{
    auto *widget = new QWidget(parent);
    layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return widget;
}

QFrame *partDivider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

// A live step row: its status symbol (pulsing while running), the step, where it is, its error.
class LiveStepDelegate : public QStyledItemDelegate
{
public:
    // The view is also the QObject parent, so the delegate goes when the view does. The view must
    // have its model before the event loop runs the timer, because timerEvent reads the model's
    // row count.
    explicit LiveStepDelegate(QListView *view)
        : QStyledItemDelegate(view)
        , m_view(view)
    {
        // One timer serves the whole list for the delegate's lifetime; a tick that finds no
        // running row on screen changes nothing and repaints nothing.
        m_timer = startTimer(120);
    }

    // Lets the style draw the row's background, then draws the symbol and up to three lines of
    // text by hand. The vertical insets and line heights here must agree with sizeHint, or the
    // error line would be cut off.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        // initStyleOption has just filled in the row's text; left there, the style would draw it
        // underneath the lines drawn below.
        background.text.clear();
        if (QStyle *style = background.widget ? background.widget->style() : nullptr)
            style->drawControl(QStyle::CE_ItemViewItem, &background, painter, background.widget);
        painter->save();
        const QString status = index.data(AppTestLiveStepsModel::StatusRole).toString();
        QRect box = option.rect.adjusted(6, 4, -6, -4);
        QColor color = Theme::color(RunStatus::color(status));
        // The opacity swings between 0.45, where the sine is 0, and 1.0, where it is 1 or -1. The
        // absolute value repeats every pi / 0.35, about 9 phases, so at 120 ms a tick one pulse
        // takes roughly 1.1 seconds.
        if (status == u"running")
            color = Theme::withAlpha(color, 0.45 + 0.55 * std::abs(std::sin(m_phase * 0.35)));
        Icons::get(RunStatus::symbol(status), color).paint(painter, QRect(box.left(), box.top() + 1, 14, 14));
        // 14 pixels of symbol and a gap of 8, so the text lines share one left edge.
        box.setLeft(box.left() + 22);
        const QFont body = option.font;
        const QFont small = partSmaller(option.font);
        painter->setFont(body);
        painter->setPen(option.palette.text().color());
        const QFontMetrics bodyMetrics(body), smallMetrics(small);
        painter->drawText(QRect(box.left(), box.top(), box.width(), bodyMetrics.height()), Qt::AlignLeft,
            bodyMetrics.elidedText(index.data().toString(), Qt::ElideRight, box.width()));
        int y = box.top() + bodyMetrics.height();
        painter->setFont(small);
        painter->setPen(Theme::secondaryLabel());
        painter->drawText(QRect(box.left(), y, box.width(), smallMetrics.height()), Qt::AlignLeft,
            smallMetrics.elidedText(
                index.data(AppTestLiveStepsModel::DetailRole).toString(), Qt::ElideRight, box.width()));
        y += smallMetrics.height();
        const QString error = index.data(AppTestLiveStepsModel::ErrorRole).toString();
        if (!error.isEmpty()) {
            painter->setPen(Theme::color(NamedColor::Red));
            // simplified() turns line breaks and runs of spaces into single spaces, so an error of
            // several lines fits the one line reserved for it before it is elided.
            painter->drawText(QRect(box.left(), y, box.width(), smallMetrics.height()), Qt::AlignLeft,
                smallMetrics.elidedText(error.simplified(), Qt::ElideRight, box.width()));
        }
        painter->restore();
    }

    // Every row has room for an error line, so the list lays out its rows without asking each one.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // One body line, two smaller lines and 8 pixels for the 4-pixel insets at top and bottom.
        // With line heights of 16 and 14 that makes 16 + 28 + 8 = 52.
        return { 200,
            QFontMetrics(option.font).height() + QFontMetrics(partSmaller(option.font)).height() * 2 + 8 };
    }

protected:
    // Moves the pulse on by one phase per tick, however many steps are running: it returns at the
    // first visible running row, and the repaint of the viewport covers the others. Rows are
    // walked from the top, and the first one that starts below the viewport ends the search.
    void timerEvent(QTimerEvent *event) override
    {
        if (event->timerId() != m_timer)
            return;
        // Only the rows on screen, only while one of them runs.
        const QRect visible = m_view->viewport()->rect();
        for (int row = 0; row < m_view->model()->rowCount(); ++row) {
            const QModelIndex index = m_view->model()->index(row, 0);
            const QRect rect = m_view->visualRect(index);
            if (rect.top() > visible.bottom())
                break;
            if (rect.intersects(visible)
                && index.data(AppTestLiveStepsModel::StatusRole).toString() == u"running") {
                ++m_phase;
                m_view->viewport()->update();
                return;
            }
        }
    }

private:
    QListView *m_view;
    int m_timer = 0;
    // Shared by the rows, so several running steps pulse together. It stands still while no
    // running row is visible and goes on from the same point afterwards.
    int m_phase = 0;
};

} // namespace

// ---- header ----

AppTestRunHeader::AppTestRunHeader(std::function<void(const QUrl &)> openLink, QWidget *parent)
    : QWidget(parent)
    , m_openLink(std::move(openLink))
    , m_line(new QWidget)
    , m_scenarios(new StatTile({ ShownText::ours(tr("Scenarios")), ShownText::ours(QStringLiteral("0")),
          std::nullopt, {}, QStringLiteral("list.bullet"), partNamed(NamedColor::Accent) }))
    , m_passed(new StatTile({ ShownText::ours(tr("Passed")), ShownText::ours(QStringLiteral("0")),
          std::nullopt, {}, QStringLiteral("checkmark.circle"), partNamed(NamedColor::Green) }))
    , m_failed(new StatTile({ ShownText::ours(tr("Failed")), ShownText::ours(QStringLiteral("0")),
          std::nullopt, {}, QStringLiteral("xmark.circle"), partNamed(NamedColor::Red) }))
    , m_duration(new StatTile({ ShownText::ours(tr("Duration")), ShownText::ours(QStringLiteral("\u2014")),
          std::nullopt, {}, QStringLiteral("timer"), partNamed(NamedColor::Accent) }))
    , m_progress(new QProgressBar)
    , m_error(new ErrorBanner(QStringLiteral("AppTesting/AppTestRunParts.cpp")))
{
    // The constructor only lays out the fixed parts. Until setRun is called the tiles show zeros
    // and a dash, and tick does nothing.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 14, 20, 14);
    layout->setSpacing(12);
    // Installs the row that setRun later empties and refills. setRun casts this layout to
    // QHBoxLayout without a check, so it has to stay one.
    new QHBoxLayout(m_line);
    m_line->layout()->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_line);
    auto *tiles = new QWidget;
    auto *grid = new TileGridLayout(140, 12, tiles);
    grid->addWidget(m_scenarios);
    grid->addWidget(m_passed);
    grid->addWidget(m_failed);
    grid->addWidget(m_duration);
    layout->addWidget(tiles);
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(6);
    layout->addWidget(m_progress);
    // The message here is the run's own error, not a failed load, so the banner gets an empty
    // retry action.
    m_error->setRetry({});
    layout->addWidget(m_error);
}

// An active run counts from its start to now: one started 90 seconds ago gives 90,000 ms, and one
// with no start yet gives a dash. A finished run uses its recorded duration, and falls back on
// effectiveDurationMs when none was recorded.
QString AppTestRunHeader::durationValue(const AppTestRun &run, const QDateTime &now)
{
    if (RunStatus::isActive(run.status.wire())) {
        if (!run.startedAt)
            return QStringLiteral("\u2014");
        return Fmt::duration(double(run.startedAt->msecsTo(now)));
    }
    return Fmt::duration(run.durationMs.value_or(run.effectiveDurationMs(now)));
}

// Rebuilds the status row from nothing, because which parts it has depends on the run, but keeps
// the tiles, bar and banner and only gives them new content. It can be called again for each new
// state of the run.
void AppTestRunHeader::setRun(const AppTestRun &run, const QDateTime &now)
{
    // Stored before anything is drawn, since the call to tick further down reads the run from
    // here.
    m_run = run;
    const bool active = RunStatus::isActive(run.status.wire());
    auto *row = static_cast<QHBoxLayout *>(m_line->layout());
    // takeAt releases the layout item but not its widget, so both are deleted. The stretch has no
    // widget, and deleting null does nothing. Deleting at once, not on a later turn, keeps the old
    // labels from showing beside the new ones.
    while (QLayoutItem *item = row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    row->addWidget(makeStatusBadge(run.status));
    if (run.isDryRun)
        row->addWidget(partLine(ShownText::ours(tr("Dry run")), true));
    // Where the run stands matters only while it is active; a finished run shows neither text. The
    // detail wins over the phase when both are present, so the row never has the two side by side.
    if (active) {
        if (run.phaseDetail)
            // A line of the runner's about where it is: an unbroken one ends in "…" within the row.
            row->addWidget(partElided(*run.phaseDetail, true));
        else if (run.phase)
            // A phase is a short word; one of the runner's own ends in "…" rather than widen the row.
            row->addWidget(partElided(Outside(*run.phase), true));
    }
    // The pull request gives way first, ending in an ellipsis; the address keeps up to a third of
    // the row's first width, its middle elided, whole in its tooltip.
    if (run.prNumber) {
        // Number 42 titled "Fix login" reads "PR #42 · Fix login"; without a title it is just "PR
        // #42".
        const ShownText pr = run.prTitle
            ? OutsideText::sentence(QStringLiteral("PR #%1 \u00B7 %2"), *run.prNumber, run.prTitle->row())
            : ShownText::ours(QStringLiteral("PR #%1").arg(*run.prNumber));
        row->addWidget(partElided(pr, true), 1);
    } else {
        // Takes the pull request's place as the part that grows, so the address still sits at the
        // right end of the row.
        row->addStretch(1);
    }
    const QUrl url(run.environmentUrl.wire(), QUrl::StrictMode);
    // The address becomes a link only if it parses strictly and has a scheme. A bare "localhost"
    // parses as a relative path, is valid and has no scheme, so it gets no button.
    if (!run.environmentUrl.isEmpty() && url.isValid() && !url.scheme().isEmpty()) {
        auto *link = new QPushButton(
            Outside(fontMetrics().elidedText(
                        run.environmentUrl.shown(OutsideText::shownLimit, 1), Qt::ElideMiddle, 280))
                .action());
        link->setToolTip(run.environmentUrl.toolTip());
        link->setFlat(true);
        link->setCursor(Qt::PointingHandCursor);
        QPalette palette = link->palette();
        palette.setColor(QPalette::ButtonText, Theme::accent());
        link->setPalette(palette);
        // The handler holds its own copy of the parsed address, so a click opens the full one even
        // though the button shows it elided.
        connect(link, &QPushButton::clicked, this, [this, url] {
            if (m_openLink)
                m_openLink(url);
        });
        row->addWidget(link);
    }
    // Each viewport's name in its own isolate, so one starting right to left keeps the others' order.
    // Joined, they are the runner's names still: one row of an outside text.
    QStringList viewports;
    for (const Outside &name : run.viewportNames)
        viewports.append(OutsideText::sentence(QStringLiteral("%1"), name));
    // The tile's extra line lists the viewports, and is left out entirely when the run names none.
    m_scenarios->setContent(
        { ShownText::ours(tr("Scenarios")), ShownText::ours(AppTestRecords::countText(run.scenariosTotal)),
            viewports.isEmpty() ? std::nullopt : std::optional(Outside(viewports.join(u", ")).row()), {},
            QStringLiteral("list.bullet"), partNamed(NamedColor::Accent) });
    m_passed->setContent(
        { ShownText::ours(tr("Passed")), ShownText::ours(AppTestRecords::countText(run.scenariosPassed)),
            std::nullopt, {}, QStringLiteral("checkmark.circle"), partNamed(NamedColor::Green) });
    m_failed->setContent(
        { ShownText::ours(tr("Failed")), ShownText::ours(AppTestRecords::countText(run.scenariosFailed)),
            std::nullopt, {}, QStringLiteral("xmark.circle"), partNamed(NamedColor::Red) });
    tick(now);
    // A bar over a total the runner left out would be made up.
    const qint64 total = run.scenariosTotal.value_or(0);
    // A missing total counts as 0 here, which hides the bar, as does a run that is no longer
    // active.
    m_progress->setVisible(active && total >= 1);
    // The range goes in before the value, because QProgressBar ignores a value outside its current
    // range. The lower clamp of 1 avoids a range of 0 to 0, which Qt draws as an endless busy bar.
    m_progress->setRange(0, int(std::clamp<qint64>(total, 1, INT_MAX)));
    // Passed and failed scenarios both count as done: 7 passed and 2 failed of 12 put the bar at 9
    // of 12. The clamp keeps a 64-bit sum within int.
    m_progress->setValue(int(
        std::clamp<qint64>(run.scenariosPassed.value_or(0) + run.scenariosFailed.value_or(0), 0, INT_MAX)));
    // An error that is present but empty counts as none, so no blank banner appears.
    const bool hasError = run.error && !run.error->isEmpty();
    m_error->setMessage(run.error ? run.error->shown() : ShownText());
    m_error->setVisible(hasError);
}

// Renews the duration tile alone and leaves the rest of the header untouched, which makes it cheap
// enough to call as time passes. Before the first setRun there is no run to measure and it
// returns.
void AppTestRunHeader::tick(const QDateTime &now)
{
    if (!m_run)
        return;
    // The line under the duration says how the run came about: a run with a parent is a rerun,
    // whatever its trigger; otherwise the trigger is shown.
    m_duration->setContent({ ShownText::ours(tr("Duration")), ShownText::ours(durationValue(*m_run, now)),
        ShownText::ours(m_run->parentRunId ? tr("Rerun") : m_run->trigger()), {}, QStringLiteral("timer"),
        partNamed(NamedColor::Accent) });
}

// Reads the row back in layout order, left to right. The stretch has no widget, and qobject_cast
// of null gives null, so it adds no entry.
QStringList AppTestRunHeader::statusLine() const
{
    QStringList texts;
    for (int i = 0; i < m_line->layout()->count(); ++i) {
        QWidget *widget = m_line->layout()->itemAt(i)->widget();
        if (auto *capsule = qobject_cast<Capsule *>(widget))
            texts.append(capsule->text());
        else if (auto *label = qobject_cast<QLabel *>(widget))
            texts.append(label->text());
        else if (auto *button = qobject_cast<QPushButton *>(widget))
            texts.append(button->text());
    }
    return texts;
}

QString AppTestRunHeader::durationText() const
{
    return m_duration->valueLabel()->text();
}

QString AppTestRunHeader::errorText() const
{
    // isVisibleTo asks whether the banner would show if the header did, so the answer is right
    // even before the header itself is on screen.
    return m_error->isVisibleTo(this) ? m_error->message() : QString();
}

// ---- live steps ----

AppTestLiveStepsList::AppTestLiveStepsList(AppTestLiveStepsModel *steps, QWidget *parent)
    : QWidget(parent)
    , m_list(new QListView)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->setSpacing(0);
    auto *head = new QHBoxLayout;
    head->setContentsMargins(10, 0, 10, 4);
    head->addWidget(
        partSymbol(QStringLiteral("dot.radiowaves.left.and.right"), Theme::color(NamedColor::Red), 12));
    auto *live = partLine(ShownText::ours(tr("Live")));
    QFont font = partSmaller(live->font());
    font.setWeight(QFont::DemiBold);
    live->setFont(font);
    partTint(live, Theme::color(NamedColor::Red));
    head->addWidget(live);
    head->addStretch(1);
    layout->addLayout(head);
    m_list->setModel(steps);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // setItemDelegate does not take ownership; the delegate is freed because its constructor makes
    // the list its parent.
    m_list->setItemDelegate(new LiveStepDelegate(m_list));
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Qt then measures one row and uses that size for the rest. This holds only as long as the
    // delegate's sizeHint does not depend on the row.
    m_list->setUniformItemSizes(true);
    layout->addWidget(m_list, 1);
    setFixedHeight(200);
}

// ---- result detail ----

AppTestResultDetail::AppTestResultDetail(RunnerSupervisor &supervisor, const AppTestResult &result,
    const std::optional<QString> &video, bool explaining, AppTestResultActions actions, QWidget *parent)
    : QScrollArea(parent)
{
    // The content follows the pane's width, so the wrapping labels and flows inside reflow as the
    // pane is resized instead of keeping their first width.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // Sets m_column, which the add methods below append to, so it has to come before the first of
    // them. The order of those calls is the order of the cards on the page.
    QWidget *content = partColumn(16, m_column);
    m_column->setContentsMargins(16, 16, 16, 16);
    addHeader(result, actions);
    // A passed scenario has nothing to explain, so it gets the card only if an explanation already
    // exists.
    if (result.status != u"passed" || result.aiExplanation)
        addAnalysis(result, explaining, actions.explain);
    addSteps(result);
    if (!result.perf.isEmpty())
        addPerformance(result);
    if (video)
        addVideo(supervisor, *video, actions.openVideo);
    addScreenshots(supervisor, result);
    if (!result.consoleErrors.isEmpty() || !result.networkErrors.isEmpty())
        addConsole(result);
    // Takes up the spare height, so a few short cards stay at the top instead of being stretched
    // over the pane.
    m_column->addStretch(1);
    // The scroll area takes ownership of the content here; until then it has no parent.
    setWidget(content);
}

// Adds a titled card at the end of the column and notes its title in m_cards, which therefore
// lists the cards in the order shown. Adding a SectionCard to the column directly would leave it
// out of that list.
void AppTestResultDetail::addCard(const ShownText &title, QWidget *body, QWidget *trailing)
{
    m_cards.append(title.text());
    m_column->addWidget(new SectionCard(title, body, trailing));
}

// The facts, a flexible space, the buttons, then the name, description and error. Each side wraps
// in a narrow pane, so the pane never scrolls sideways for it.
void AppTestResultDetail::addHeader(const AppTestResult &result, const AppTestResultActions &actions)
{
    // Only the exact status "passed" counts; with any other, the Create Issue button is offered.
    const bool passed = result.status == u"passed";
    auto *facts = new QWidget;
    auto *factsFlow = new FlowLayout(facts, Flow::Style { .spacing = 6 });
    factsFlow->setContentsMargins(0, 0, 0, 0);
    factsFlow->addWidget(makeStatusBadge(result.status));
    auto *duration = partLine(ShownText::ours(Fmt::duration(result.durationMs)), true);
    duration->setFont(partMono());
    factsFlow->addWidget(duration);
    if (result.retryCount >= 1) {
        auto *retries = partLine(ShownText::ours(tr("%1 retries").arg(result.retryCount)), true);
        retries->setFont(partSmaller(retries->font()));
        factsFlow->addWidget(retries);
    }
    if (result.flakyCount >= 1) {
        auto *flakyMark = new QWidget; // the symbol stays with its word
        auto *flakyLine = new QHBoxLayout(flakyMark);
        flakyLine->setContentsMargins(0, 0, 0, 0);
        flakyLine->setSpacing(4);
        flakyLine->addWidget(partSymbol(QStringLiteral("wind"), Theme::color(NamedColor::Orange), 12));
        auto *flaky = partLine(ShownText::ours(tr("Flaky")));
        partTint(flaky, Theme::color(NamedColor::Orange));
        flakyLine->addWidget(flaky);
        factsFlow->addWidget(flakyMark);
    }
    auto *buttons = new QWidget;
    auto *buttonsFlow = new FlowLayout(buttons, Flow::Style { .spacing = 6 });
    buttonsFlow->setContentsMargins(0, 0, 0, 0);
    if (!passed) {
        m_issue = new QPushButton(tr("Create Issue"));
        // The action is copied into the handler, because the reference it comes from is gone by
        // the time of a click. An empty action makes the click do nothing.
        connect(m_issue, &QPushButton::clicked, this, [run = actions.createIssue] {
            if (run)
                run();
        });
        buttonsFlow->addWidget(m_issue);
    }
    auto *playwright = new QPushButton(tr("Playwright"));
    playwright->setToolTip(tr("Export as a Playwright spec"));
    connect(playwright, &QPushButton::clicked, this, [run = actions.playwright] {
        if (run)
            run();
    });
    buttonsFlow->addWidget(playwright);
    // The facts and the buttons are each a flow of their own, so one side can wrap onto more lines
    // without moving the other's items.
    auto *row = new QHBoxLayout;
    row->addWidget(facts, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(buttons, 0, Qt::AlignVCenter);
    m_column->addLayout(row);
    auto *name = partText(result.scenarioName, false, true);
    // A heading's larger font takes shorter runs.
    name->setText(OutsideText::shownWrapped(result.scenarioName.shown(), OutsideText::shownLimit,
        OutsideText::shownLines, OutsideText::unbrokenRun / 2));
    QFont titleFont = name->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    titleFont.setWeight(QFont::DemiBold);
    name->setFont(titleFont);
    m_column->addWidget(name);
    if (result.scenarioDescription)
        m_column->addWidget(partText(*result.scenarioDescription, true, true));
    // The banner appears only for an error with text in it, and with an empty retry action.
    if (result.errorMessage && !result.errorMessage->isEmpty()) {
        auto *banner = new ErrorBanner(QStringLiteral("AppTesting/AppTestRunParts.cpp"));
        banner->setMessage(result.errorMessage->shown());
        banner->setRetry({});
        m_column->addWidget(banner);
    }
}

// Builds the card for its three states: nothing asked yet, an explanation being made, and one
// present. It is a snapshot: the explaining flag is read here once, so a change of state needs a
// new detail widget.
void AppTestResultDetail::addAnalysis(
    const AppTestResult &result, bool explaining, const std::function<void()> &explain)
{
    const bool passed = result.status == u"passed";
    QVBoxLayout *ai;
    QWidget *aiBox = partColumn(8, ai);
    QWidget *trailing = nullptr;
    // A passed result that has an explanation shows it without the button, and the card gets no
    // trailing widget.
    if (!passed) {
        m_explain = new QPushButton;
        if (explaining) {
            m_explain->setText(tr("Explaining\u2026"));
            // The spinner is a child of the button at a fixed position, outside any layout, and is
            // freed with the button.
            auto *spinner = new BusyIndicator(12, m_explain);
            spinner->move(4, 6);
        } else {
            m_explain->setIcon(Icons::get(QStringLiteral("sparkles")));
            m_explain->setText(result.aiExplanation ? tr("Explain Again") : tr("Explain"));
        }
        // Disabled while an explanation is being made, so a second click can't ask for another.
        m_explain->setEnabled(!explaining);
        connect(m_explain, &QPushButton::clicked, this, [run = explain] {
            if (run)
                run();
        });
        trailing = m_explain;
    }
    // An existing explanation comes first, so it stays readable while a new one is being made; the
    // hint texts appear only when there is none.
    if (result.aiExplanation)
        ai->addWidget(partText(*result.aiExplanation, false, true));
    else
        ai->addWidget(partText(
            ShownText::ours(explaining ? tr("The AI is reading the failing step, error and screenshot\u2026")
                                       : tr("Ask the AI why this scenario failed and how to fix it.")),
            true));
    if (result.aiSuggestedFix) {
        auto *heading = partLine(ShownText::ours(tr("Suggested fix")));
        QFont bold = heading->font();
        bold.setWeight(QFont::DemiBold);
        heading->setFont(bold);
        ai->addWidget(heading);
        auto *fix = partText(*result.aiSuggestedFix, false, true);
        fix->setFont(partMono());
        ai->addWidget(fix);
    }
    if (result.aiConfidence) {
        const QString confidenceText = tr("Confidence ")
            + Fmt::percent(AppTestRunDetailModel::confidenceFraction(*result.aiConfidence));
        const ShownText line = result.aiReliabilityNote
            ? OutsideText::sentence(QStringLiteral("%1 \u00B7 %2"), OutsideText::Ours { confidenceText },
                *result.aiReliabilityNote)
            : ShownText::ours(confidenceText);
        auto *confidence = partText(line, true);
        confidence->setFont(partSmaller(confidence->font()));
        ai->addWidget(confidence);
    }
    addCard(ShownText::ours(tr("AI analysis")), aiBox, trailing);
}

void AppTestResultDetail::addSteps(const AppTestResult &result)
{
    QVBoxLayout *steps;
    QWidget *stepsBox = partColumn(8, steps);
    if (result.steps.isEmpty())
        steps->addWidget(new EmptyLine(ShownText::ours(tr("No steps recorded."))));
    // The id of the last step tells the loop where to leave out the divider: steps 4, 5 and 6 get
    // one after 4 and after 5. This takes ids to be distinct within a result. The -1 is never
    // compared, as the loop doesn't run without steps.
    const qint64 lastId = result.steps.isEmpty() ? -1 : result.steps.last().id;
    for (const AppTestStepResult &step : result.steps) {
        auto *line = new QHBoxLayout;
        line->setSpacing(8);
        line->addWidget(partSymbol(RunStatus::symbol(step.status.wire()),
                            Theme::color(RunStatus::color(step.status.wire()))),
            0, Qt::AlignTop);
        QVBoxLayout *lines;
        QWidget *linesBox = partColumn(2, lines);
        // A step without a description shows its action in the main line as well as in the smaller
        // one below, so the main line isn't blank.
        lines->addWidget(partText(step.description.isEmpty() ? step.action : step.description, false, true));
        auto *action = partElided(step.action, true);
        action->setFont(partMono(0.85));
        lines->addWidget(action);
        if (step.errorMessage) {
            auto *error = partText(*step.errorMessage, false, true);
            error->setFont(partSmaller(error->font()));
            partTint(error, Theme::color(NamedColor::Red));
            lines->addWidget(error);
        }
        line->addWidget(linesBox, 1);
        steps->addLayout(line);
        if (step.id != lastId)
            steps->addWidget(partDivider());
    }
    addCard(ShownText::ours(tr("Steps")), stepsBox);
}

// Each metric is a small column of label over value, and the flow moves whole columns to the next
// line, so a value is never parted from its label. Values go through the same duration format as
// the run's times.
void AppTestResultDetail::addPerformance(const AppTestResult &result)
{
    auto *box = new QWidget;
    auto *metrics = new FlowLayout(box, Flow::Style { .spacing = 18, .align = Flow::RowAlign::Top });
    metrics->setContentsMargins(0, 0, 0, 0);
    for (const AppTestMetric &metric : result.perf) {
        QVBoxLayout *pair;
        QWidget *pairBox = partColumn(2, pair);
        auto *label = partLine(ShownText::ours(metric.label), true);
        label->setFont(partSmaller(label->font()));
        pair->addWidget(label);
        auto *value = partLine(ShownText::ours(Fmt::duration(metric.value)));
        value->setFont(partMono());
        pair->addWidget(value);
        metrics->addWidget(pairBox);
    }
    addCard(ShownText::ours(tr("Performance")), box);
}

void AppTestResultDetail::addVideo(
    RunnerSupervisor &supervisor, const QString &video, const std::function<void(const QString &)> &open)
{
    // The card depends on the runner's endpoint giving an address for the path; without one there
    // is no card, even though the result has a video.
    if (const std::optional<QUrl> url = supervisor.endpoint().artifactURL(video)) {
        auto *box = new QWidget;
        auto *line = new QHBoxLayout(box);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(partSymbol(QStringLiteral("film"), Theme::secondaryLabel()));
        auto *file = partElided(Outside(url->fileName()));
        file->setFont(partMono());
        line->addWidget(file, 1);
        m_video = new QPushButton(tr("Open"));
        // The action gets the stored path, not the address worked out above, which serves only for
        // the file name shown. The path is copied because the argument doesn't outlive this call.
        connect(m_video, &QPushButton::clicked, this, [run = open, path = video] {
            if (run)
                run(path);
        });
        line->addWidget(m_video);
        addCard(ShownText::ours(tr("Video")), box);
    }
}

// Adds one image per path in the order given, with the count in the title, such as "Screenshots
// (3)". With no screenshots the card is left out.
void AppTestResultDetail::addScreenshots(RunnerSupervisor &supervisor, const AppTestResult &result)
{
    const QStringList shots = AppTestRunDetailModel::screenshots(result);
    if (!shots.isEmpty()) {
        QVBoxLayout *images;
        QWidget *imagesBox = partColumn(10, images);
        for (const QString &path : shots)
            images->addWidget(new ArtifactImage(supervisor, path, 420));
        addCard(ShownText::ours(tr("Screenshots (%1)").arg(shots.size())), imagesBox);
    }
}

// Lists network errors first, then console messages. Either list may be empty, since the card is
// added when at least one has entries.
void AppTestResultDetail::addConsole(const AppTestResult &result)
{
    QVBoxLayout *lines;
    QWidget *box = partColumn(4, lines);
    const QFont mono = partMono(0.85);
    // first(n) requires n to be within the list, hence the smaller of its size and the limit. The
    // limit applies to network errors and console messages separately.
    for (const AppTestNetworkError &error : result.networkErrors.first(
             std::min(result.networkErrors.size(), AppTestRunDetailModel::maxListedErrors))) {
        auto *line = new QHBoxLayout;
        auto *status = partLine(ShownText::ours(QString::number(error.status)));
        status->setFont(partMono());
        // Server errors stand out: 503 is red, while 404 and anything else below 500 is orange.
        partTint(status, Theme::color(error.status >= 500 ? NamedColor::Red : NamedColor::Orange));
        line->addWidget(status);
        auto *method = partLine(error.method.row());
        method->setFont(mono);
        line->addWidget(method);
        auto *url = partLine(ShownText());
        url->setFont(mono);
        url->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // An explicit minimum overrides the one QLabel takes from its text, so the address can be
        // squeezed in a narrow pane instead of widening the row.
        url->setMinimumWidth(40);
        // Cut in the middle at 520 pixels, which keeps the host at the start and the end of the
        // path in view. The metrics must be those of the font set above, or the cut would be made
        // for the wrong width.
        url->setText(elidedShown(
            QFontMetrics(mono), error.url.shown(OutsideText::shownLimit, 1), Qt::ElideMiddle, 520));
        url->setToolTip(error.url.toolTip());
        line->addWidget(url, 1);
        lines->addLayout(line);
    }
    for (const Outside &message : result.consoleErrors.first(
             std::min(result.consoleErrors.size(), AppTestRunDetailModel::maxListedErrors))) {
        auto *line = partText(message, false, true);
        line->setFont(mono);
        lines->addWidget(line);
    }
    addCard(ShownText::ours(tr("Console & network")), box);
}

// ---- notes ----

AppTestRunNotesEditor::AppTestRunNotesEditor(AppTestRunNotes *notes, QWidget *parent)
    : QWidget(parent)
    , m_notes(notes)
    , m_editor(new QPlainTextEdit)
    , m_error(partText(ShownText()))
    , m_counter(partLine(ShownText()))
    , m_save(new QPushButton(tr("Save")))
{
    // The editor takes ownership of the notes object it is given, so the object lives exactly as
    // long as the editor unless someone deletes it sooner.
    notes->setParent(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(8);
    auto *heading = partLine(ShownText::ours(tr("Run notes")));
    QFont bold = heading->font();
    bold.setWeight(QFont::DemiBold);
    heading->setFont(bold);
    layout->addWidget(heading);
    m_editor->setFixedSize(360, 180);
    keepStoredText(m_editor, Outside(notes->text()));
    layout->addWidget(m_editor);
    m_error->setFont(partSmaller(m_error->font()));
    partTint(m_error, Theme::color(NamedColor::Red));
    layout->addWidget(m_error);
    auto *row = new QHBoxLayout;
    m_counter->setFont(partMono(0.85));
    row->addWidget(m_counter);
    row->addStretch(1);
    m_save->setDefault(true);
    row->addWidget(m_save);
    layout->addLayout(row);
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_editor->isReadOnly()) // notes too long to edit here stay as stored
            m_notes->setText(storedTextOf(m_editor));
    });
    connect(m_save, &QPushButton::clicked, this, [this] {
        // canSave is asked again at the click and not left to the button's state alone. The save
        // is detached, so the click returns without waiting for it; its outcome reaches the page
        // through the changed signal and sync.
        if (m_notes->canSave())
            detach(m_notes->save());
    });
    connect(notes, &AppTestRunNotes::changed, this, &AppTestRunNotesEditor::sync);
    // The changed signal tells only of later changes, so the counter, error and button get their
    // first state here.
    sync();
}

// Brings the controls in line with the notes object, which holds the text, the error and whether
// saving is allowed. A rule about when notes may be saved belongs there, not here.
void AppTestRunNotesEditor::sync()
{
    keepStoredText(m_editor, Outside(m_notes->text()));
    // Written as count/limit. Past the limit the counter turns red, which tells the reader why the
    // text is too long.
    m_counter->setText(QString::number(m_notes->count()) + u'/' + QString::number(AppTestRunNotes::limit));
    partTint(m_counter, m_notes->overLimit() ? Theme::color(NamedColor::Red) : Theme::secondaryLabel());
    m_error->setText(m_notes->error().value_or(ShownText()));
    m_error->setVisible(m_notes->error().has_value());
    m_save->setEnabled(m_notes->canSave());
}

// ---- dry run ----

AppTestDryRunPreview::AppTestDryRunPreview(const QList<AppTestPlannedScenario> &scenarios, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(4);
    auto *head = new QHBoxLayout;
    head->addWidget(partSymbol(QStringLiteral("eye"), Theme::secondaryLabel(), 12));
    auto *title
        = partLine(ShownText::ours(tr("Dry run \u2014 %1 scenarios would run").arg(scenarios.size())));
    // The object name is how lines() finds the labels that hold the plan's text. The eye symbol is
    // a label too, but without the name, so it stays out.
    title->setObjectName(QStringLiteral("line"));
    QFont font = partSmaller(title->font());
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    head->addWidget(title);
    head->addStretch(1);
    layout->addLayout(head);
    // Only the first scenarios, up to the limit, get a row; taking the smaller number keeps
    // first() within a shorter list. The title above still gives the full count.
    for (const AppTestPlannedScenario &scenario :
        scenarios.first(std::min<qsizetype>(scenarios.size(), shown))) {
        auto *row = new QHBoxLayout;
        row->addWidget(makeSeverityBadge(scenario.priority));
        auto *name = partElided(scenario.name);
        name->setObjectName(QStringLiteral("line"));
        name->setFont(partSmaller(name->font()));
        row->addWidget(name, 1);
        layout->addLayout(row);
    }
    // Three scenarios beyond the limit read "+3 more"; a plan that fits exactly gets no such line.
    if (scenarios.size() > shown) {
        auto *more = partLine(ShownText::ours(tr("+%1 more").arg(scenarios.size() - shown)), true);
        more->setObjectName(QStringLiteral("line"));
        more->setFont(partSmaller(more->font(), 0.8));
        layout->addWidget(more);
    }
}

QStringList AppTestDryRunPreview::lines() const
{
    QStringList texts;
    // findChildren returns direct children in the order they were added, so the title comes first,
    // then the scenarios in plan order, then the "more" line if there is one.
    for (QLabel *label : findChildren<QLabel *>(QStringLiteral("line")))
        texts.append(label->text());
    return texts;
}

} // namespace Pelorin

#include "moc_AppTestRunParts.cpp"
