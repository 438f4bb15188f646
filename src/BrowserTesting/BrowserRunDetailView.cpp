/*
 * Builds the page's widgets once and then fills them again from the model. The signals for the
 * run, the load state, the stop and the results all lead to sync(), which updates the frame,
 * badge, tiles and command row and ends with syncOutput() and syncSide(). New console text takes
 * its own path through a zero timer. User actions go the other way, as calls on the model for
 * refresh, stop and the terminal. The build methods have to run before the first sync(), because
 * it uses the widgets they create without checking for null.
 */
#include "BrowserTesting/BrowserRunDetailView.h"

#include "AppModel/AppModel.h"
#include "BrowserTesting/BrowserProjectModel.h"
#include "BrowserTesting/BrowserTestingTables.h"
#include "TestingKit/TestingCells.h"
#include "Widgets/ActionErrorAlert.h"
#include "Widgets/ArtifactImage.h"
#include "Widgets/Badges.h"
#include "Widgets/Cards.h"
#include "Widgets/CommandConfirmation.h"
#include "Widgets/ConsoleTextView.h"
#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/FitSplitter.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/Theme.h"
#include "Widgets/TileGrid.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

// The command line's strip: a rounded fill behind its row.
class RunCliStrip : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Without this the painter's default pen would draw a thin outline around the fill.
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::withAlpha(Theme::quaternaryFill(), 0.4));
        painter.drawRoundedRect(rect(), 8, 8);
    }
};

// The kit's label bounds and wraps what it shows and keeps the whole text for Copy.
QLabel *runSelectable(const Outside &text, const QFont &font, const QColor &color = {})
{
    auto *label = new OutsideTextLabel(text);
    label->setFont(font);
    // The default argument is an invalid colour, so a caller that gives none, as for the test's
    // name, keeps the label's own palette. The error message passes red.
    if (color.isValid()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
    }
    return label;
}

} // namespace

BrowserRunDetailView::BrowserRunDetailView(AppModel &app, QString runId, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_model(new BrowserRunDetailModel(app, std::move(runId), this))
{
    // Has to exist before buildResults(), which sets it as the table's model.
    m_resultRows = new BrowserResultsTable(*m_model, this);
    QWidget *above = buildTop();
    QWidget *first = buildOutput();
    QWidget *second = buildResults();
    // The console and the results share the height the status and tiles leave.
    m_frame = std::make_unique<TestingLiveFrame>(
        this, QStringLiteral("BrowserTesting/BrowserRunDetailView.cpp"), ShownText::ours(tr("Run")),
        Qt::Vertical, first, second, [this] { m_model->refresh(); }, [this] { detach(m_model->stop()); },
        above);
    new ActionErrorAlert(m_model->actionError(), this);

    // One slot serves all four, since sync() reads everything from the model again. It does not
    // matter which signal came, or whether several come in a row.
    for (auto signal : { &BrowserRunDetailModel::runChanged, &BrowserRunDetailModel::loadStateChanged,
             &BrowserRunDetailModel::stoppingChanged, &BrowserRunDetailModel::resultsChanged })
        connect(m_model, signal, this, &BrowserRunDetailView::sync);
    // The first signal sets the flag and queues a zero timer; later ones return until it fires.
    // With 50 chunks handled before control is back in the event loop, syncOutput() runs once,
    // with the text of all 50. The page is the timer's context, so nothing is called on a page
    // destroyed in between.
    connect(m_model, &BrowserRunDetailModel::outputChanged, this, [this] {
        if (m_outputQueued)
            return;
        m_outputQueued = true;
        QTimer::singleShot(0, this, [this] {
            // Cleared before the call, so a change raised while the console updates queues a new
            // turn instead of being lost.
            m_outputQueued = false;
            syncOutput();
        });
    });
    // While the model has no run, this reaches just the frame and its Stop button.
    sync();
}

void BrowserRunDetailView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_model->start();
}

QWidget *BrowserRunDetailView::buildTop()
{
    m_status = new QWidget;
    // The layout installs itself on m_status, so no pointer is kept; sync() gets it back through
    // layout() to swap the badge.
    new QHBoxLayout(m_status);
    m_status->layout()->setContentsMargins(0, 0, 0, 0);
    m_exitCode = new QLabel;
    m_exitCode->setFont(Theme::callout(font(), true));
    auto *statusRow = new QHBoxLayout;
    statusRow->setSpacing(8);
    statusRow->addWidget(m_status);
    statusRow->addWidget(m_exitCode);
    statusRow->addStretch(1);

    auto *tiles = new QWidget;
    // The four on one row also beside the agent in the smallest window.
    auto *grid = new TileGridLayout(105, 12, tiles);
    // The order matters: sync() fills the tiles by index, 0 passed, 1 failed, 2 total and 3
    // duration.
    for (int i = 0; i < 4; ++i) {
        auto *tile = new StatTile({});
        m_tiles.append(tile);
        grid->addWidget(tile);
    }

    m_cliRow = new RunCliStrip;
    auto *cli = new QHBoxLayout(m_cliRow);
    cli->setContentsMargins(8, 8, 8, 8);
    cli->setSpacing(8);
    auto *icon = new QLabel;
    icon->setPixmap(Icons::get(QStringLiteral("terminal"), Theme::secondaryLabel()).pixmap(16, 16));
    m_cliText = new CommandLineLabel(2);
    m_cliText->setObjectName(QStringLiteral("cliCommand"));
    m_cliText->setFont(Theme::callout(font(), true));
    auto *copy = new QPushButton(tr("Copy"));
    // The run is read at the click, so Copy takes the command of the run shown now and not one
    // from when the button was built.
    connect(copy, &QPushButton::clicked, this, [this] {
        if (m_model->run())
            BrowserProjectModel::copy(m_model->run()->cliCommand.value_or(Outside()).wire());
    });
    auto *terminal = new QPushButton(tr("Run in Terminal"));
    terminal->setToolTip(tr("Open the Terminal page and run this command"));
    connect(terminal, &QPushButton::clicked, this, &BrowserRunDetailView::confirmRunInTerminal);
    cli->addWidget(icon);
    cli->addWidget(m_cliText, 1);
    cli->addWidget(copy);
    cli->addWidget(terminal);

    auto *top = new QWidget;
    auto *layout = new QVBoxLayout(top);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(12);
    layout->addLayout(statusRow);
    layout->addWidget(tiles);
    layout->addWidget(m_cliRow);
    return top;
}

QWidget *BrowserRunDetailView::buildOutput()
{
    auto *output = new QGroupBox;
    auto *outputLayout = new QVBoxLayout(output);
    auto *outputHeader = new QHBoxLayout;
    m_outputTitle = textLabel(ShownText::ours(tr("Output")), 1.0, QFont::DemiBold);
    m_outputSpinner = new BusyIndicator(12);
    outputHeader->addWidget(m_outputTitle);
    outputHeader->addWidget(m_outputSpinner);
    outputHeader->addStretch(1);
    m_console = new ConsoleTextView;
    // The console's own limit, separate from the model's cap, which cuts a text of more than
    // 600'000 characters back to its last 500'000.
    m_console->setLimit(400'000);
    m_console->setMinimumHeight(80);
    outputLayout->addLayout(outputHeader);
    outputLayout->addWidget(m_console, 1);
    return output;
}

QWidget *BrowserRunDetailView::buildResults()
{
    m_results = testingTable();
    m_results->setSelectionMode(QAbstractItemView::SingleSelection);
    m_results->setModel(m_resultRows);
    m_results->setItemDelegate(new TestingCellDelegate(m_results));
    // Beside the side pane in the page of the smallest window (613 px inside the frame's margins).
    m_results->setMinimumWidth(340);
    testingColumns(
        m_results, { { 180, 320 }, { 80, 90 }, { 70, 70 }, { 100, 220 } }, BrowserResultsTable::Error);
    QHeaderView *header = m_results->horizontalHeader();
    // Fixed mode keeps the user from dragging this column to another width.
    header->setSectionResizeMode(BrowserResultsTable::Duration, QHeaderView::Fixed);
    header->setSortIndicatorShown(true);
    // Placed before the connection below, so this first setting does not reach setSort().
    header->setSortIndicator(BrowserResultsTable::Test, Qt::AscendingOrder);
    // A column without a sort puts the indicator back on the test column, ascending. That is
    // itself a change of the indicator, so the handler runs again, now for the test column.
    connect(
        header, &QHeaderView::sortIndicatorChanged, this, [this, header](int column, Qt::SortOrder order) {
            if (const auto sort = BrowserResultsTable::sortColumn(column))
                m_resultRows->setSort(*sort, order);
            else
                header->setSortIndicator(BrowserResultsTable::Test, Qt::AscendingOrder);
        });
    // Has to follow setModel(), which gives the table a new selection model; a connection made
    // earlier would hang on the old one.
    connect(m_results->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &BrowserRunDetailView::syncSide);
    connect(m_resultRows, &QAbstractItemModel::modelReset, this, [this] {
        // Runs at every reset of the rows; the unique flag keeps repeated resets from adding
        // connections that would call syncSide() several times for one selection.
        connect(m_results->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &BrowserRunDetailView::syncSide, Qt::UniqueConnection);
    });

    m_noResults = new EmptyState(QStringLiteral("list.bullet.rectangle"), ShownText());
    auto *tableArea = overlaid(m_results, m_noResults);

    m_side = new QScrollArea;
    // Lets the scroll area fit the pane from syncSide() to its own width; otherwise the pane would
    // stay at its size hint.
    m_side->setWidgetResizable(true);
    m_side->setMinimumWidth(260);
    m_side->setFrameShape(QFrame::NoFrame);
    auto *split = new FitSplitter;
    split->addWidget(tableArea);
    split->addWidget(m_side);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    split->setChildrenCollapsible(false);
    split->setMinimumHeight(120);
    return split;
}

// Can be called at any time and any number of times. The frame is updated even without a run,
// since it also shows loading and failure; everything after the early return needs the run.
void BrowserRunDetailView::sync()
{
    const std::optional<BrowserTestRun> &run = m_model->run();
    const bool active = m_model->inProgress();
    m_frame->sync(m_model->loadState(), run.has_value(), m_model->title(), m_model->subtitle(), active);
    // Off while a stop is under way, so a second click cannot send another.
    m_frame->stopButton()->setEnabled(!m_model->stopping());
    if (!run)
        return;
    // takeAt() gives back the layout's item but not the badge in it, so the badge is deleted on
    // the next line. On the first pass there is no item and deleting null does nothing. The search
    // takes direct children only, because a badge deletes its own children and they must not be
    // deleted twice.
    delete m_status->layout()->takeAt(0);
    qDeleteAll(m_status->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    m_status->layout()->addWidget(makeStatusBadge(run->status));
    const std::optional<QString> exit = m_model->exitCodeText();
    m_exitCode->setVisible(exit.has_value());
    m_exitCode->setText(exit.value_or(QString()));
    // A missing exit code counts as 0 here: code 1 is red, while 0 or none gets the secondary
    // colour.
    QPalette palette = m_exitCode->palette();
    palette.setColor(QPalette::WindowText,
        run->exitCode.value_or(0) != 0 ? Theme::color(NamedColor::Red) : Theme::secondaryLabel());
    m_exitCode->setPalette(palette);

    const auto green = [] { return Theme::color(NamedColor::Green); };
    const auto red = [] { return Theme::color(NamedColor::Red); };
    m_tiles[0]->setContent(
        { ShownText::ours(tr("Passed")), m_model->passedValue(), std::nullopt, {}, {}, green });
    m_tiles[1]->setContent(
        { ShownText::ours(tr("Failed")), m_model->failedValue(), std::nullopt, red, {}, {} });
    m_tiles[2]->setContent({ ShownText::ours(tr("Total")), m_model->totalValue(), std::nullopt, {}, {}, {} });
    // The duration is worked out against the app's clock at the moment of this call.
    m_tiles[3]->setContent({ ShownText::ours(tr("Duration")), m_model->durationValue(m_app.clock().now()),
        ShownText::ours(run->headed ? tr("Headed") : tr("Headless")), {}, {}, {} });
    // A command that is missing and one that is empty both hide the whole row.
    const bool hasCli = run->cliCommand && !run->cliCommand->isEmpty();
    m_cliRow->setVisible(hasCli);
    // The command line shows each character as the one it is.
    m_cliText->setCommand(run->cliCommand.value_or(Outside()).wire());
    m_outputSpinner->setVisible(active);
    m_console->setEmptyText(m_model->emptyOutputText());
    // Results that couldn't be read are said by the page's failure line, not shown as none.
    m_noResults->setVisible(m_model->results().isEmpty() && !m_model->loadState().isFailed());
    m_noResults->setTitle(m_model->emptyResultsTitle());
    m_noResults->setMessage(m_model->emptyResultsText());
    m_results->setAlternatingRowColors(!m_model->results().isEmpty());
    syncOutput();
    syncSide();
}

void BrowserRunDetailView::syncOutput()
{
    // Reading the dropped count also resets it, so it must go to the console together with the
    // text it belongs to. After a cut of 100'000 units this call passes 100'000, and a call right
    // after it passes 0. No other code may take the count in between, or the console would not
    // learn of the cut.
    m_console->setText(m_model->output(), m_model->takeOutputDropped());
}

// Shows the selected result, else the run's screenshots, else nothing. The key sums up the choice,
// and the pane is rebuilt only when it changes, so scrolling and selected text survive the many
// calls from sync().
void BrowserRunDetailView::syncSide()
{
    QString key;
    const BrowserTestResult *selected = nullptr;
    const QModelIndexList rows = m_results->selectionModel()->selectedRows();
    // The result is looked up by id and can be null when the model no longer holds it; the
    // screenshots then take its place. The pointer is used within this call only, as a reload can
    // replace the results.
    if (!rows.isEmpty())
        selected = m_model->result(rows.first().data(TestingRoles::Id).toString());
    const QStringList shots = m_model->run() ? m_model->run()->screenshotPaths : QStringList();
    // The prefixes keep the two kinds of key apart. Screenshots a.png and b.png give "shots:" and
    // the two paths with a line break between; a third path changes the key and so rebuilds the
    // pane.
    if (selected)
        key = u"result:" + selected->id.key() + selected->status.wire()
            + selected->errorMessage.value_or(Outside()).wire()
            + selected->screenshotPath.value_or(QString()); // not shown: a rebuild key
    else if (!shots.isEmpty())
        key = u"shots:" + shots.join(u'\n');
    if (key == m_sideKey)
        return;
    m_sideKey = key;
    m_side->setVisible(!key.isEmpty());
    // A hidden pane keeps its old content until the next key that is not empty replaces it.
    if (key.isEmpty())
        return;
    auto *pane = new QWidget;
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(10);
    if (selected) {
        QFont headline = font();
        headline.setWeight(QFont::DemiBold);
        layout->addWidget(runSelectable(selected->testName, headline));
        layout->addWidget(makeStatusBadge(selected->status), 0, Qt::AlignLeft);
        if (selected->errorMessage)
            layout->addWidget(runSelectable(
                *selected->errorMessage, Theme::callout(font(), true), Theme::color(NamedColor::Red)));
        if (selected->screenshotPath)
            layout->addWidget(new ArtifactImage(m_app.supervisor(), selected->screenshotPath));
    } else {
        layout->addWidget(textLabel(ShownText::ours(tr("Screenshots")), 1.0, QFont::DemiBold));
        for (const QString &path : shots)
            layout->addWidget(new ArtifactImage(m_app.supervisor(), path));
    }
    layout->addStretch(1);
    // The scroll area takes ownership and deletes the pane it held before. The layout is complete
    // by now, as the area needs it in place when it is given the widget.
    m_side->setWidget(pane);
}

void BrowserRunDetailView::confirmRunInTerminal()
{
    if (!m_model->run() || !m_model->run()->cliCommand)
        return;
    // Approved and run as the runner sent it; the confirmation shows it exactly.
    const QString command = m_model->run()->cliCommand->wire();
    // The command was copied above. A reload may replace the run while the dialog is open, and
    // what runs is still the text that was shown.
    auto *box = new CommandConfirmation(ShownText::ours(tr("Run in Terminal")),
        ShownText::ours(tr("Run this command in a new terminal tab?")), command, ShownText::ours(tr("Run")),
        this);
    // The answer comes later, so the model is held through a guarded pointer and checked before
    // use.
    connect(box, &QDialog::accepted, this, [page = QPointer(m_model), command] {
        if (page)
            page->runInTerminal(command);
    });
    // Returns at once; the work waits in the handler above, and a dialog that is cancelled runs
    // nothing.
    box->open();
}

} // namespace Pelorin
