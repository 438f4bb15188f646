#include "Settings/RunnerSettingsView.h"

#include "App/AppModel.h"
#include "App/Notifier.h"
#include "PelorinKit/PLFormat.h"
#include "Runner/EventStream.h"
#include "Runner/RunnerLocator.h"
#include "Runner/RunnerStatusColor.h"
#include "Settings/RunnerSettingsText.h"
#include "Settings/SettingsForm.h"
#include "Widgets/Badges.h"
#include "Widgets/Theme.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

QLabel *valueLabel(QWidget *parent, const QString &name)
{
    auto *label = SettingsForm::plainLabel({}, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

RunnerSettingsView::RunnerSettingsView(AppModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    SettingsForm::install(this, { statusSection(), launchSection(), notificationsSection() });

    RunnerSupervisor &supervisor = model.supervisor();
    connect(&supervisor, &RunnerSupervisor::phaseChanged, this, &RunnerSettingsView::refresh);
    connect(&supervisor, &RunnerSupervisor::changed, this, &RunnerSettingsView::refresh);
    connect(&model.events(), &EventStream::stateChanged, this, &RunnerSettingsView::refresh);
    connect(&model.events(), &EventStream::eventCountChanged, this, &RunnerSettingsView::refresh);
    connect(&model.notifier(), &Notifier::authorizedChanged, this, &RunnerSettingsView::refresh);
    connect(&model.defaults(), &UserDefaults::changed, this, [this](const QString &key) {
        if (key == RunnerLocator::runnerPathOverride.name())
            refreshOverride();
        else if (key == Notifier::notificationsEnabledSetting.name())
            refresh();
    });
    m_clockTick.setInterval(relativeTimeRefreshMs);
    connect(&m_clockTick, &QTimer::timeout, this, &RunnerSettingsView::refreshTimes);
    refreshOverride();
    refresh();
}

QWidget *RunnerSettingsView::statusSection()
{
    auto *section = new SettingsSection(u"Status"_s);
    auto *state = new QWidget;
    auto *stateLayout = new QHBoxLayout(state);
    stateLayout->setContentsMargins(0, 0, 0, 0);
    stateLayout->setSpacing(6);
    stateLayout->addWidget(
        new StatusDot([this] { return Theme::color(statusColor(m_model.supervisor().phase())); }, 8, state));
    m_phase = valueLabel(state, u"phase"_s);
    stateLayout->addWidget(m_phase);
    section->addRow(u"State"_s, state);

    m_failure = SettingsForm::plainLabel();
    m_failure->setObjectName(u"failure"_s);
    m_failure->setWordWrap(true);
    m_failure->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont callout = m_failure->font();
    callout.setPointSizeF(callout.pointSizeF() * 0.92);
    m_failure->setFont(callout);
    m_failureRow = section->addWide(m_failure);

    m_endpoint = valueLabel(nullptr, u"endpoint"_s);
    section->addRow(u"Endpoint"_s, m_endpoint);
    m_mode = valueLabel(nullptr, u"mode"_s);
    section->addRow(u"Mode"_s, m_mode);
    m_process = valueLabel(nullptr, u"process"_s);
    m_processRow = section->addRow(u"Process"_s, m_process);
    m_health = valueLabel(nullptr, u"health"_s);
    m_healthRow = section->addRow(u"Health"_s, m_health);
    m_lastCheck = valueLabel(nullptr, u"lastCheck"_s);
    m_lastCheckRow = section->addRow(u"Last check"_s, m_lastCheck);
    m_launched = valueLabel(nullptr, u"launched"_s);
    m_launchedRow = section->addRow(u"Launched"_s, m_launched);
    m_restarts = valueLabel(nullptr, u"restarts"_s);
    section->addRow(u"Automatic restarts"_s, m_restarts);
    m_events = valueLabel(nullptr, u"liveEvents"_s);
    section->addRow(u"Live events"_s, m_events);

    auto *buttons = new QWidget;
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 4, 0, 0);
    m_start = new QPushButton(u"Start"_s, buttons);
    m_stop = new QPushButton(u"Stop"_s, buttons);
    m_restart = new QPushButton(u"Restart"_s, buttons);
    for (QPushButton *button : { m_start, m_stop, m_restart })
        row->addWidget(button);
    row->addStretch();
    section->addWide(buttons);
    // The supervisor outlives the pane, and its operations settle its own state.
    connect(m_start, &QPushButton::clicked, this, [this] { detach(m_model.supervisor().start()); });
    connect(m_stop, &QPushButton::clicked, this, [this] { detach(m_model.supervisor().stop()); });
    connect(m_restart, &QPushButton::clicked, this, [this] { detach(m_model.supervisor().restart()); });
    return section;
}

QWidget *RunnerSettingsView::launchSection()
{
    auto *section = new SettingsSection(u"Launch"_s);
    auto *modes = new QWidget;
    auto *modeColumn = new QVBoxLayout(modes);
    modeColumn->setContentsMargins(0, 0, 0, 0);
    m_automatic = new QRadioButton(
        RunnerSettingsText::connectionMode(RunnerSupervisor::ConnectionMode::Automatic), modes);
    m_attachOnly = new QRadioButton(
        RunnerSettingsText::connectionMode(RunnerSupervisor::ConnectionMode::AttachOnly), modes);
    modeColumn->addWidget(m_automatic);
    modeColumn->addWidget(m_attachOnly);
    auto *group = new QButtonGroup(modes);
    group->addButton(m_automatic);
    group->addButton(m_attachOnly);
    section->addRow(u"Connection"_s, modes);
    // Stored at once; the supervisor acts on it only at its next start.
    connect(m_automatic, &QRadioButton::clicked, this,
        [this] { m_model.supervisor().setConnectionMode(RunnerSupervisor::ConnectionMode::Automatic); });
    connect(m_attachOnly, &QRadioButton::clicked, this,
        [this] { m_model.supervisor().setConnectionMode(RunnerSupervisor::ConnectionMode::AttachOnly); });

    m_executable = valueLabel(nullptr, u"executable"_s);
    m_executable->setFont(SettingsForm::monospaced(0.85));
    m_executable->setWordWrap(true);
    m_executable->setMinimumWidth(380);
    m_executable->setTextInteractionFlags(Qt::TextSelectableByMouse);
    section->addRow(u"Executable"_s, m_executable);

    auto *overrideRow = new QWidget;
    auto *row = new QHBoxLayout(overrideRow);
    row->setContentsMargins(0, 0, 0, 0);
    m_override = new QLineEdit(overrideRow);
    m_override->setObjectName(u"overridePath"_s);
    m_override->setPlaceholderText(u"Use bundled sidecar"_s);
    m_override->setAccessibleName(u"Override path"_s);
    m_override->setFont(SettingsForm::monospaced(0.92));
    m_override->setMinimumWidth(260);
    m_choose = new QPushButton(u"Choose…"_s, overrideRow);
    m_clear = new QPushButton(u"Clear"_s, overrideRow);
    row->addWidget(m_override, 1);
    row->addWidget(m_choose);
    row->addWidget(m_clear);
    section->addRow(u"Override path"_s, overrideRow);
    connect(m_override, &QLineEdit::textEdited, this, &RunnerSettingsView::setOverride);
    connect(m_choose, &QPushButton::clicked, this, &RunnerSettingsView::choose);
    connect(m_clear, &QPushButton::clicked, this, [this] { setOverride({}); });

    auto *note = SettingsForm::caption(u"Takes effect on the next start. The environment variable %1 wins "
                                       u"over this setting."_s.arg(u"PELORIN_RUNNER_PATH"_s));
    note->setWordWrap(true);
    section->addWide(note);
    return section;
}

QWidget *RunnerSettingsView::notificationsSection()
{
    auto *section = new SettingsSection(u"Notifications"_s);
    m_notify = new QCheckBox(u"Notify when runs finish or fail"_s);
    section->addWide(m_notify);
    connect(m_notify, &QCheckBox::toggled, this,
        [this](bool on) { m_model.defaults().set(Notifier::notificationsEnabledSetting, on); });
    m_notAuthorized = SettingsForm::caption(
        u"Notifications are not authorized. Allow them for Pelorin in the desktop's notification settings."_s);
    m_notAuthorized->setObjectName(u"notAuthorized"_s);
    m_notAuthorized->setWordWrap(true);
    section->addWide(m_notAuthorized);
    return section;
}

void RunnerSettingsView::refresh()
{
    const RunnerSupervisor &supervisor = m_model.supervisor();
    const auto phase = supervisor.phase();
    using Kind = RunnerSupervisor::Phase::Kind;
    m_phase->setText(phase.label());
    m_failure->setText(phase.message());
    QPalette failurePalette = m_failure->palette();
    failurePalette.setColor(QPalette::WindowText, Theme::color(NamedColor::Red));
    m_failure->setPalette(failurePalette);
    m_failureRow->setVisible(phase.kind() == Kind::Failed);
    m_endpoint->setText(u"http://127.0.0.1:"_s + QString::number(supervisor.endpoint().port()));
    m_mode->setText(RunnerSettingsText::ownership(supervisor.ownership()));
    m_process->setText(supervisor.pid() ? u"pid "_s + QString::number(*supervisor.pid()) : QString());
    m_processRow->setVisible(supervisor.pid().has_value());
    m_health->setText(supervisor.health() ? RunnerSettingsText::health(*supervisor.health()) : QString());
    m_healthRow->setVisible(supervisor.health().has_value());
    m_restarts->setText(QString::number(supervisor.restartCount()));
    m_events->setText(
        RunnerSettingsText::liveEvents(m_model.events().state(), m_model.events().eventCount()));
    m_start->setEnabled(phase.kind() != Kind::Running && phase.kind() != Kind::Starting);
    m_stop->setEnabled(supervisor.ownership() != RunnerSupervisor::Ownership::None);

    const bool attachOnly = supervisor.connectionMode() == RunnerSupervisor::ConnectionMode::AttachOnly;
    m_attachOnly->setChecked(attachOnly);
    m_automatic->setChecked(!attachOnly);
    m_executable->setText(
        RunnerSettingsText::executable(supervisor.executableDescription(), m_override->text()));

    const QSignalBlocker quiet(m_notify);
    m_notify->setChecked(Notifier::enabled(m_model.defaults()));
    m_notAuthorized->setVisible(!m_model.notifier().authorized());
    refreshTimes();
}

void RunnerSettingsView::refreshTimes()
{
    const RunnerSupervisor &supervisor = m_model.supervisor();
    const QDateTime now = m_model.clock().now();
    const auto lastCheck = supervisor.lastHealthAt();
    m_lastCheck->setText(lastCheck ? PLFormat::relative(lastCheck, now) : QString());
    m_lastCheckRow->setVisible(lastCheck.has_value());
    const auto launched = supervisor.launchedAt();
    const bool managed = supervisor.ownership() == RunnerSupervisor::Ownership::Managed;
    m_launched->setText(launched ? PLFormat::relative(launched, now) : QString());
    m_launchedRow->setVisible(launched.has_value() && managed);
}

void RunnerSettingsView::refreshOverride()
{
    const QString stored = m_model.defaults().get(RunnerLocator::runnerPathOverride);
    if (m_override->text() != stored)
        m_override->setText(stored);
    m_clear->setVisible(!stored.isEmpty());
    m_executable->setText(
        RunnerSettingsText::executable(m_model.supervisor().executableDescription(), stored));
}

void RunnerSettingsView::setOverride(const QString &path)
{
    // Stored as typed: the locator passes over a path that names no executable file.
    m_model.defaults().set(RunnerLocator::runnerPathOverride, path);
    refreshOverride();
}

void RunnerSettingsView::choose()
{
    if (findChild<QFileDialog *>())
        return; // already open
    auto *dialog = new QFileDialog(this, u"Choose a runner executable"_s);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString &file) {
        if (!file.isEmpty())
            setOverride(file);
    });
    dialog->open();
}

void RunnerSettingsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refreshTimes();
    m_clockTick.start();
}

void RunnerSettingsView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_clockTick.stop();
}

} // namespace Pelorin
