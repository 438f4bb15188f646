/*
 * Builds the settings pane for the local runner and keeps its labels and buttons in step with live
 * state. Signals from the supervisor, event stream, notifier and theme all lead to refresh(),
 * which rereads the current state, so their order does not matter. Two narrower passes sit beside
 * it: refreshTimes() rewrites the ages on a timer that runs between the show and hide events, and
 * refreshOverride() follows the override path in the model. User input travels the other way,
 * through bound widgets and button clicks.
 */
#include "Settings/RunnerSettingsView.h"

#include "AppModel/AppModel.h"
#include "AppModel/Notifier.h"
#include "Panes/PaneBinding.h"
#include "Panes/PaneStyle.h"
#include "PelorinKit/PLFormat.h"
#include "Runner/EventStream.h"
#include "Runner/RunnerLocator.h"
#include "Runner/RunnerStatusColor.h"
#include "Settings/RunnerSettingsModel.h"
#include "Settings/RunnerSettingsText.h"
#include "Widgets/Badges.h"
#include "Widgets/EditSheet.h"
#include "Widgets/Layout.h"
#include "Widgets/RadioGroup.h"
#include "Widgets/Theme.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace Pelorin {

using namespace Layouting;
using PaneStyle::valueLabel;

// Members are initialised in the order the class declares them, so m_model exists before
// m_override is bound to its path. The dot holds a callback instead of a colour: it reads the
// phase when called, and it captures app by reference, so app must outlive this widget.
RunnerSettingsView::RunnerSettingsView(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_model(new RunnerSettingsModel(app, this))
    , m_dot(new StatusDot([&app] { return Theme::color(statusColor(app.supervisor().phase())); }, 8))
    , m_phase(valueLabel(QStringLiteral("phase")))
    , m_failure(PaneStyle::plainLabel(ShownText()))
    , m_endpoint(valueLabel(ShownText::ours(QStringLiteral("endpoint"))))
    , m_mode(valueLabel(ShownText::ours(QStringLiteral("mode"))))
    , m_process(valueLabel(ShownText::ours(QStringLiteral("process"))))
    , m_health(valueLabel(QStringLiteral("health")))
    , m_lastCheck(valueLabel(QStringLiteral("lastCheck")))
    , m_launched(valueLabel(QStringLiteral("launched")))
    , m_restarts(valueLabel(QStringLiteral("restarts")))
    , m_events(valueLabel(QStringLiteral("liveEvents")))
    , m_start(new QPushButton(tr("Start")))
    , m_stop(new QPushButton(tr("Stop")))
    , m_restart(new QPushButton(tr("Restart")))
    , m_executable(valueLabel(QStringLiteral("executable")))
    , m_override(bindTo(new QLineEdit, m_model->overridePath()))
    , m_choose(new QPushButton(tr("Choose…")))
    , m_clear(new QPushButton(tr("Clear")))
    , m_notAuthorized(PaneStyle::captionLabel(
          ShownText::ours(tr("Notifications are not authorized. Allow them for Pelorin "
                             "in the desktop's notification settings."))))
{
    m_phase->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred); // beside its dot
    m_failure->setObjectName(QStringLiteral("failure"));
    m_failure->setWordWrap(true);
    m_failure->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_failure->setFont(Theme::callout(m_failure->font()));
    m_executable->setFont(PaneStyle::monospaced(0.85));
    m_executable->setWordWrap(true);
    m_executable->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_override->setObjectName(QStringLiteral("overridePath"));
    markNotAnEdit(m_override); // a setting, kept as it is typed
    m_override->setPlaceholderText(tr("Use bundled sidecar"));
    m_override->setAccessibleName(tr("Override path"));
    m_override->setFont(PaneStyle::monospaced(0.92));
    m_override->setMinimumWidth(80);
    m_notAuthorized->setObjectName(QStringLiteral("notAuthorized"));
    auto *notify
        = bindTo(new QCheckBox(tr("Notify when runs finish or fail")), m_model->notificationsEnabled());
    auto *note = PaneStyle::captionLabel(
        ShownText::ours(tr("Takes effect on the next start. The environment variable %1 "
                           "wins over this setting.")
                            .arg(QStringLiteral("PELORIN_RUNNER_PATH"))));

    PaneStyle::attachForm(this,
        Column {
            Group { ShownText::ours(tr("Status")),
                Form { ShownText::ours(tr("State")), Stretch(), m_dot, m_phase, br, m_failure, br,
                    ShownText::ours(tr("Endpoint")), m_endpoint, br, ShownText::ours(tr("Mode")), m_mode, br,
                    ShownText::ours(tr("Process")), m_process, br, ShownText::ours(tr("Health")), m_health,
                    br, ShownText::ours(tr("Last check")), m_lastCheck, br, ShownText::ours(tr("Launched")),
                    m_launched, br, ShownText::ours(tr("Automatic restarts")), m_restarts, br,
                    ShownText::ours(tr("Live events")), m_events, br,
                    Row { m_start, m_stop, m_restart, Stretch() } } },
            Group { ShownText::ours(tr("Launch")),
                Form { ShownText::ours(tr("Connection")), bindTo(new RadioGroup, m_model->connectionMode()),
                    br, ShownText::ours(tr("Executable")), m_executable, br,
                    ShownText::ours(tr("Override path")), m_override, m_choose, m_clear, br, note } },
            Group { ShownText::ours(tr("Notifications")), Form { notify, br, m_notAuthorized } } });

    // The supervisor outlives the pane, and its operations settle its own state.
    connect(m_start, &QPushButton::clicked, this, [this] { detach(m_app.supervisor().start()); });
    connect(m_stop, &QPushButton::clicked, this, [this] { m_app.stopRunner(); });
    connect(m_restart, &QPushButton::clicked, this, [this] { m_app.restartRunner(); });
    connect(m_choose, &QPushButton::clicked, this, &RunnerSettingsView::choose);
    // Clear writes an empty path; the observer registered below then hides the button and updates
    // the executable.
    connect(m_clear, &QPushButton::clicked, this, [this] { m_model->overridePath().set(QString()); });

    RunnerSupervisor &supervisor = app.supervisor();
    // With this as the receiver, Qt drops these connections when the pane is destroyed, even if
    // the senders live on. The theme is among them because refresh() copies a theme colour into
    // the failure label's palette, which would otherwise keep the old scheme's red.
    connect(&supervisor, &RunnerSupervisor::phaseChanged, this, &RunnerSettingsView::refresh);
    connect(&supervisor, &RunnerSupervisor::changed, this, &RunnerSettingsView::refresh);
    connect(&app.events(), &EventStream::stateChanged, this, &RunnerSettingsView::refresh);
    connect(&app.events(), &EventStream::eventCountChanged, this, &RunnerSettingsView::refresh);
    connect(&app.notifier(), &Notifier::authorizedChanged, this, &RunnerSettingsView::refresh);
    connect(&Theme::instance(), &Theme::schemeChanged, this, &RunnerSettingsView::refresh);
    m_model->overridePath().observe(this, [this] { refreshOverride(); });
    m_clockTick.setInterval(relativeTimeRefreshMs);
    connect(&m_clockTick, &QTimer::timeout, this, &RunnerSettingsView::refreshTimes);
    refreshOverride();
    refresh();
}

// Rewrites the status rows from current state, so it can run repeatedly. Optional values follow
// one pattern: without a value the text is emptied and the row hidden, so an old value cannot
// reappear when the row is shown again.
void RunnerSettingsView::refresh()
{
    const RunnerSupervisor &supervisor = m_app.supervisor();
    const auto phase = supervisor.phase();
    using Kind = RunnerSupervisor::Phase::Kind;
    m_dot->update();
    m_phase->setText(phase.label());
    m_failure->setText(phase.message());
    QPalette failurePalette = m_failure->palette();
    failurePalette.setColor(QPalette::WindowText, Theme::color(NamedColor::Red));
    m_failure->setPalette(failurePalette);
    PaneStyle::setRowShown(m_failure, phase.kind() == Kind::Failed);
    m_endpoint->setText(QStringLiteral("http://127.0.0.1:") + QString::number(supervisor.endpoint().port()));
    m_mode->setText(RunnerSettingsText::ownership(supervisor.ownership()));
    // The pid is dereferenced only when present: 4242 gives "pid 4242", and no pid gives an empty
    // text in a hidden row.
    m_process->setText(
        supervisor.pid() ? QStringLiteral("pid ") + QString::number(*supervisor.pid()) : QString());
    PaneStyle::setRowShown(m_process, supervisor.pid().has_value());
    m_health->setText(supervisor.health() ? RunnerSettingsText::health(*supervisor.health()) : QString());
    PaneStyle::setRowShown(m_health, supervisor.health().has_value());
    m_restarts->setText(QString::number(supervisor.restartCount()));
    m_events->setText(RunnerSettingsText::liveEvents(m_app.events().state(), m_app.events().eventCount()));
    // Start depends on the phase and Stop on the ownership, so the two are not opposites: after a
    // failure Start is enabled, and so is Stop if the ownership is still something other than
    // None. Restart is not touched here.
    m_start->setEnabled(phase.kind() != Kind::Running && phase.kind() != Kind::Starting);
    m_stop->setEnabled(supervisor.ownership() != RunnerSupervisor::Ownership::None);
    m_executable->setText(m_model->executable());
    PaneStyle::setRowShown(m_notAuthorized, !m_app.notifier().authorized());
    refreshTimes();
}

void RunnerSettingsView::refreshTimes()
{
    const RunnerSupervisor &supervisor = m_app.supervisor();
    // One reading of the clock serves both rows, so their ages are measured from the same moment.
    // It comes from the application's clock, not from a direct call for the system time.
    const QDateTime now = m_app.clock().now();
    const auto lastCheck = supervisor.lastHealthAt();
    m_lastCheck->setText(lastCheck ? PLFormat::relative(lastCheck, now) : QString());
    PaneStyle::setRowShown(m_lastCheck, lastCheck.has_value());
    const auto launched = supervisor.launchedAt();
    // The launch row needs both a launch time and Managed ownership; a launch time under any other
    // ownership stays hidden.
    const bool managed = supervisor.ownership() == RunnerSupervisor::Ownership::Managed;
    m_launched->setText(launched ? PLFormat::relative(launched, now) : QString());
    PaneStyle::setRowShown(m_launched, launched.has_value() && managed);
}

void RunnerSettingsView::refreshOverride()
{
    m_clear->setVisible(!m_model->overridePath().get().isEmpty());
    m_executable->setText(m_model->executable());
}

// Opens the picker without blocking and returns at once; the chosen file arrives later through
// fileSelected. Setting the path in the model is enough, as its observer updates the pane.
void RunnerSettingsView::choose()
{
    // Finds the dialog because it is created below as a child of this pane. WA_DeleteOnClose
    // removes it after closing; without that, a closed dialog would still be found and the button
    // would stop working.
    if (findChild<QFileDialog *>())
        return; // already open
    auto *dialog = new QFileDialog(this, tr("Choose a runner executable"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString &file) {
        // An empty path would act like Clear and drop the current override.
        if (!file.isEmpty())
            m_model->overridePath().set(file);
    });
    dialog->open();
}

// The first tick comes a full interval, 1000 ms, after start(), so the times are refreshed
// directly first; otherwise ages gone stale while hidden would stay on screen for that second.
void RunnerSettingsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refreshTimes();
    m_clockTick.start();
}

// Only the ticking stops. The signal connections stay active, so the other rows keep up while the
// pane is hidden.
void RunnerSettingsView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_clockTick.stop();
}

} // namespace Pelorin

#include "moc_RunnerSettingsView.cpp"
