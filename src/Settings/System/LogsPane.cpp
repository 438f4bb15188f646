/*
 * Shows the runner's logs in two modes, live output or log files, building one view at a time from
 * a stored user default. In the log-files view the controls call LogsModel, whose changed()
 * signal, like a change of the busy state, leads back to refresh(), which sets the widgets from
 * the model and ends in showTail(). This doesn't loop, because the combo boxes report through
 * activated, which Qt sends for the user's choices, and the model ignores an unchanged follow
 * value. m_endPending holds the wish to stand at the log's end until the text view has a size.
 */
#include "Settings/System/LogsPane.h"

#include "AppModel/AppModel.h"
#include "Panes/PaneStyle.h"
#include "Panes/RunnerPane.h"
#include "Platform/FileReveal.h"
#include "Settings/RunnerLogView.h"
#include "Settings/System/LogsModel.h"
#include "Settings/System/SysWidgets.h"
#include "Shared/TaskRunner.h"
#include "Widgets/Labels.h"
#include "Widgets/Layout.h"
#include "Widgets/Pointer.h"
#include "Widgets/SegmentedControl.h"
#include "Widgets/Theme.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedLayout>
#include <QToolButton>

namespace Pelorin {

using namespace Layouting;

namespace {

// The position is the combo box index: the constructor fills the box in this order and refresh()
// searches it. The first text is the word exchanged with the runner, the second the label,
// translated where it is used.
const std::pair<QString, const char *> logsLevels[] = {
    { QStringLiteral("debug"), QT_TRANSLATE_NOOP("SysLogFilesView", "Debug") },
    { QStringLiteral("info"), QT_TRANSLATE_NOOP("SysLogFilesView", "Info") },
    { QStringLiteral("warn"), QT_TRANSLATE_NOOP("SysLogFilesView", "Warning") },
    { QStringLiteral("error"), QT_TRANSLATE_NOOP("SysLogFilesView", "Error") },
};
// Indexed by the combo box in the same way. A count above 1000 would be fetched but not shown in
// full, since shownTail() stops at tailLines.
const int logsLineCounts[] = { 100, 200, 500, 1000 };

} // namespace

SysLogFilesView::SysLogFilesView(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_model(new LogsModel(app, this))
    , m_levelRow(new QWidget)
    , m_noConfig(PaneStyle::secondaryLabel(
          ShownText::ours(tr("The runner has no configuration file yet, so the log level can't be "
                             "changed. Save AI provider settings first."))))
    , m_level(new QComboBox)
    , m_apply(new QPushButton(tr("Apply")))
    , m_files(new QToolButton)
    , m_openFolder(sysIconButton(QStringLiteral("folder"), tr("Open the log folder")))
    , m_logName(new ElidedLabel)
    , m_lines(new QComboBox)
    , m_follow(new QCheckBox(tr("Auto-refresh")))
    , m_copy(sysIconButton(QStringLiteral("doc.on.doc"), tr("Copy")))
    , m_tail(new QPlainTextEdit)
{
    LogsModel *model = m_model;
    for (const auto &level : logsLevels)
        m_level->addItem(tr(level.second));
    m_level->setAccessibleName(tr("Log level"));
    m_apply->setObjectName(QStringLiteral("apply"));
    Row { m_level, m_apply, Stretch(), margins(0) }.attachTo(m_levelRow);
    m_noConfig->setWordWrap(true);
    m_noConfig->setFont(Theme::callout(m_noConfig->font()));
    m_files->setPopupMode(QToolButton::InstantPopup);
    m_files->setMenu(new QMenu(m_files));
    for (int count : logsLineCounts)
        m_lines->addItem(tr("Last %1").arg(count));
    m_lines->setAccessibleName(tr("Lines"));
    // Index 1 is 200, the model's initial m_lines. refresh() doesn't set this box, so the two have
    // to agree from the start.
    m_lines->setCurrentIndex(1);
    QFont name = Theme::callout(m_logName->font());
    name.setWeight(QFont::Medium);
    m_logName->setFont(name);
    m_logName->setObjectName(QStringLiteral("logName"));
    auto *refreshButton = sysIconButton(QStringLiteral("arrow.clockwise"), tr("Refresh"));
    m_copy->setObjectName(QStringLiteral("copy"));
    m_tail->setObjectName(QStringLiteral("tail"));
    m_tail->setReadOnly(true);
    m_tail->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_tail->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_tail->setFont(PaneStyle::monospaced(0.85));
    m_tail->installEventFilter(this);
    // The range can still change after the text was set, as lines are laid out, and the end moves
    // with it. It is followed until the view is visible with a real height; then the wish is
    // dropped, so a later change, such as a resize, doesn't pull a reader back down.
    connect(m_tail->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int maximum) {
        if (!m_endPending)
            return;
        m_tail->verticalScrollBar()->setValue(maximum);
        if (m_tail->isVisible() && m_tail->viewport()->height() > 0)
            m_endPending = false;
    });

    auto *content = new QWidget;
    Column { Column {
                 Group { ShownText(),
                     Column { Form { ShownText::ours(tr("Log level")), Column { m_levelRow, m_noConfig }, br,
                                  ShownText::ours(tr("Files")), Row { m_files, m_openFolder, Stretch() } },
                         PaneStyle::captionLabel(ShownText::ours(
                             tr("Debug is verbose and may include request details; use it while "
                                "reproducing a problem, then switch back."))) } },
                 margins(20, 8, 20, 8) },
        Row { m_logName, Stretch(), m_lines, m_follow, refreshButton, m_copy, margins(20, 0, 20, 6) },
        Column { m_tail, margins(20, 0, 20, 16) }, margins(0) }
        .attachTo(content);

    m_gate = new RunnerPane(
        app, model->state(), [model](CancellationToken cancel) { return model->load(cancel); }, content);
    Column { m_gate, margins(0) }.attachTo(this);

    connect(m_level, &QComboBox::activated, this, [model](int index) {
        if (index >= 0 && index < int(std::size(logsLevels)))
            model->setLevel(logsLevels[index].first);
    });
    connect(m_apply, &QPushButton::clicked, this, [model] { model->saveLevel(); });
    connect(m_openFolder, &QPushButton::clicked, this,
        [model] { sysOpenFolder(model->logDir().value_or(QString())); });
    connect(m_lines, &QComboBox::activated, this, [model](int index) {
        if (index >= 0 && index < int(std::size(logsLineCounts)))
            model->setLines(logsLineCounts[index]);
    });
    connect(m_follow, &QCheckBox::toggled, this, [model](bool on) { model->setFollow(on); });
    connect(refreshButton, &QPushButton::clicked, this, [model] { detach(model->refreshTail()); });
    connect(m_copy, &QPushButton::clicked, this, [model] {
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        // Copies the tail as it was read, not the cut text of the view: a line over 4000
        // characters goes out whole.
        clipboard->setText(model->tail().wire());
        model->state().flash(LogsModel::copiedNotice(model->tail().wire()));
    });
    connect(model, &LogsModel::changed, this, &SysLogFilesView::refresh);
    connect(&Theme::instance(), &Theme::schemeChanged, this, &SysLogFilesView::styleTail);
    // Apply's text and state depend on the running save, which starts without a changed() signal.
    connect(&model->state(), &PaneState::busyChanged, this, &SysLogFilesView::refresh);
    refresh();
}

void SysLogFilesView::refresh()
{
    const LogsModel &model = *m_model;
    // Until a level is read, as at the first call from the constructor, both stay hidden;
    // afterwards one of the two shows.
    m_levelRow->setVisible(model.levelKnown() && model.levelAvailable());
    m_noConfig->setVisible(model.levelKnown() && !model.levelAvailable());
    // Stays -1 for a word outside logsLevels. With a runner level of "trace" the box is blank, the
    // model keeps the word, and Apply stays disabled until one of ours is picked.
    int level = -1;
    for (int i = 0; i < int(std::size(logsLevels)); ++i) {
        if (logsLevels[i].first == model.level())
            level = i;
    }
    m_level->setCurrentIndex(level);
    const bool saving = model.state().isBusy(QStringLiteral("level"));
    m_apply->setText(saving ? tr("Applying…") : tr("Apply"));
    m_apply->setEnabled(!saving && model.level() != model.savedLevel());

    m_files->setText(model.filesRead() ? LogsModel::filesTitle(model.files().size()) : tr("Log Files"));
    m_files->setEnabled(model.logDir().has_value());
    // Rebuilt only when the list changes: a tail refresh must not empty an open menu.
    const QList<Outside> files = model.sortedFiles();
    QMenu *menu = m_files->menu();
    // The empty menu is tested too: at first both lists are empty and so equal, and the "No log
    // files" entry would otherwise not be added.
    if (menu->actions().isEmpty() || files != m_menuFiles) {
        m_menuFiles = files;
        menu->clear();
        if (files.isEmpty())
            menu->addAction(tr("No log files"))->setEnabled(false);
        for (const Outside &file : files) {
            // The name is captured by value, as the local list is gone when the user clicks.
            // revealPath() looks for the file at that moment, so one deleted since the list was
            // read ends in the banner.
            menu->addAction(file.action(), this, [this, file] {
                if (const auto path = m_model->revealPath(file.wire()))
                    revealFile(*path, [path] { sysOpenFolder(QFileInfo(*path).path()); });
            });
        }
    }
    m_openFolder->setVisible(model.logDir().has_value());
    const std::optional<Outside> logName = model.currentLogName();
    // Set before the minimum width, which is worked out from the size hint: 120 stays 120, 600
    // becomes 200.
    m_logName->setText(logName ? logName->row() : ShownText::ours(tr("Current log")));
    // A usual name shows whole; a long one keeps its start and ends in "…".
    m_logName->setMinimumWidth(std::min(m_logName->sizeHint().width(), 200));
    m_follow->setChecked(model.follow());
    m_copy->setEnabled(!model.tail().isEmpty());
    showTail();
}

void SysLogFilesView::showTail()
{
    // A tail never read shows nothing: the banner says it couldn't be loaded.
    const QString shown
        = m_model->tail().isEmpty() && m_model->tailRead() ? tr("The log is empty.") : m_model->shownTail();
    styleTail();
    // refresh() also runs when nothing changed in the log; leaving the same text alone keeps the
    // reader's scroll position and selection.
    if (m_tail->toPlainText() == shown)
        return;
    m_tail->setPlainText(shown);
    // The end of the log is what matters.
    m_endPending = true;
    // Enough if the range is already up to date; if not, the rangeChanged handler moves on to the
    // final end.
    m_tail->verticalScrollBar()->setValue(m_tail->verticalScrollBar()->maximum());
}

bool SysLogFilesView::eventFilter(QObject *watched, QEvent *event)
{
    // A hidden view may not have its final size, so each showing seeks the end again, even if the
    // reader had scrolled up before.
    if (watched == m_tail && event->type() == QEvent::Show) {
        m_endPending = true;
        m_tail->verticalScrollBar()->setValue(m_tail->verticalScrollBar()->maximum());
    }
    return QWidget::eventFilter(watched, event);
}

void SysLogFilesView::styleTail()
{
    // The empty-log line in the secondary colour; the log itself in the scheme's text colour.
    QPalette palette = QGuiApplication::palette();
    // The palette starts from the application's each time, so an earlier secondary colour is gone
    // once the log has text.
    if (m_model->tail().isEmpty())
        palette.setColor(QPalette::Text, Theme::color(NamedColor::Secondary));
    m_tail->setPalette(palette);
}

LogsPane::LogsPane(AppModel &app, DiagnosticsExporter exportDiagnostics, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_export(std::move(exportDiagnostics))
    , m_mode(new SegmentedControl)
    , m_stack(new QStackedLayout)
{
    m_mode->setOptions({ tr("Live Output"), tr("Log Files") });
    m_mode->setMaximumWidth(280);
    m_mode->setAccessibleName(tr("Show"));
    setPointer(m_mode);
    auto *host = new QWidget;
    host->setLayout(m_stack);
    Column { Space(12), Row { Stretch(), m_mode, Stretch() }, host, margins(0), spacing(0) }.attachTo(this);
    connect(m_mode, &SegmentedControl::activated, this, [this](int index) {
        // Stored first, because showMode() reads the mode back from the defaults.
        m_app.defaults().set(
            LogsModel::modeSetting, index == 1 ? QStringLiteral("files") : QStringLiteral("live"));
        showMode();
    });
    showMode();
}

// The pointer holds until the mode changes, when showMode() deletes the view; callers shouldn't
// keep it.
QWidget *LogsPane::current() const
{
    return m_view;
}

void LogsPane::showMode()
{
    const QString mode = m_app.defaults().get(LogsModel::modeSetting);
    const bool files = mode == u"files";
    // A stored word that is neither mode marks no segment (-1) and gets the live view.
    m_mode->setCurrentIndex(files ? 1 : (mode == u"live" ? 0 : -1));
    // The kind of view is read from the widget itself. Picking the mode already shown keeps the
    // view, with its loaded log and choices.
    const bool isFiles = qobject_cast<SysLogFilesView *>(m_view) != nullptr;
    if (m_view && isFiles == files)
        return;
    // The model is a child of the log-files view and goes with it, which ends a running follow
    // loop. Coming back makes a new one, with 200 lines and following off.
    delete m_view;
    if (files) {
        m_view = new SysLogFilesView(m_app);
    } else {
        m_view = new QWidget;
        // m_export is copied, not moved, since each return to live output needs it again.
        Column { new RunnerLogView(m_app, m_export), margins(16) }.attachTo(m_view);
    }
    m_stack->addWidget(m_view);
    m_stack->setCurrentWidget(m_view);
}

} // namespace Pelorin

#include "moc_LogsPane.cpp"
