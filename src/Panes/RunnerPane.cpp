#include "Panes/RunnerPane.h"
#include "Shared/OutsideText.h"

#include "AppModel/AppModel.h"
#include "AppModel/SidebarItem.h"
#include "Panes/PaneBanners.h"
#include "Panes/PaneState.h"
#include "Panes/PaneStyle.h"
#include "Widgets/EditSheet.h"
#include "Widgets/Icons.h"
#include "Widgets/Layout.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/Pointer.h"
#include "Widgets/Theme.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>

namespace Pelorin {

using namespace Layouting;
using Presentation = RunnerPaneModel::Presentation;

namespace {

// The standard view for unavailable content: symbol, title, description, one button.
QWidget *unavailable(const QString &symbol, const ShownText &title, QLabel *description, QPushButton *button)
{
    auto *icon = new QLabel;
    icon->setPixmap(Icons::pixmap(symbol, 40, Theme::secondaryLabel(), icon->devicePixelRatioF()));
    auto *heading = PaneStyle::plainLabel(title);
    heading->setObjectName(QStringLiteral("title"));
    QFont font = heading->font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    description->setForegroundRole(QPalette::PlaceholderText);
    description->setAlignment(Qt::AlignCenter);
    description->setWordWrap(true);
    setPointer(button);
    return Column { margins(24), Stretch(), align(icon, Qt::AlignHCenter), align(heading, Qt::AlignHCenter),
        Item(description), Space { 6 }, align(button, Qt::AlignHCenter), Stretch() }
        .emerge();
}

QCoro::Task<> nothing()
{
    co_return;
}

} // namespace

RunnerPane::RunnerPane(AppModel &model, PaneState &state, LoadAction load, QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_state(state)
    , m_load(std::move(load))
    , m_content(content)
    , m_stack(new QStackedLayout(this))
{
    // The runner's restart, stop or sign-out reloads the content: its edits ask first.
    model.edits().addPlace(EditGuard::Place::Runner, this);
    m_fields = new FieldEdits(content, FieldEdits::Kinds::Text);
    connect(&state, &PaneState::settled, this, [this] { m_fields->markClean(); });
    QPointer self(this);
    guardEdit(this, model.edits(), [self] { return self && self->isEdited(); });
    m_start = new QPushButton(tr("Start Runner"));
    connect(m_start, &QPushButton::clicked, this, [this] { detach(m_model.supervisor().start()); });
    m_pages[int(Presentation::RunnerDown)] = unavailable(QStringLiteral("bolt.horizontal.circle"),
        ShownText::ours(tr("Runner not running")),
        PaneStyle::plainLabel(
            ShownText::ours(tr("These settings live in the local runner. Start it to view or change them."))),
        m_start);

    m_signIn = new QPushButton;
    m_signIn->setObjectName(QStringLiteral("signIn"));
    connect(m_signIn, &QPushButton::clicked, this, [this] {
        if (inSettingsWindow(this))
            m_model.showMainWindow(true);
        else // a runner page of this window shows the sign-in form
            m_model.setSelection(SidebarItem::Overview);
    });
    m_signedOutText = PaneStyle::plainLabel(ShownText());
    m_signedOutText->setObjectName(QStringLiteral("signedOutText"));
    m_pages[int(Presentation::SignedOut)] = unavailable(
        QStringLiteral("lock"), ShownText::ours(tr("Signed out of the runner")), m_signedOutText, m_signIn);

    auto *spinner = new BusyIndicator(32);
    m_pages[int(Presentation::Spinner)]
        = Column { Stretch(), align(spinner, Qt::AlignCenter), Stretch() }.emerge();

    auto *banners = new PaneBanners(state);
    m_pages[int(Presentation::Content)] = Column { banners, Item(content) }.emerge();
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    m_failure = PaneStyle::plainLabel(ShownText());
    m_failure->setObjectName(QStringLiteral("failure"));
    m_failure->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_failure->setWordWrap(true); // the runner's own message: it wraps rather than widen the pane
    m_tryAgain = new QPushButton(tr("Try Again"));
    // Through the keyed task: closing the pane or a new key cancels it like any load.
    connect(m_tryAgain, &QPushButton::clicked, this, [this] { restartLoad(); });
    m_pages[int(Presentation::LoadFailed)] = unavailable(QStringLiteral("exclamationmark.triangle"),
        ShownText::ours(tr("Couldn't load")), m_failure, m_tryAgain);

    for (QWidget *page : m_pages)
        m_stack->addWidget(page);

    connect(&model.supervisor(), &RunnerSupervisor::phaseChanged, this, &RunnerPane::update);
    connect(&model.supervisor(), &RunnerSupervisor::changed, this, &RunnerPane::update);
    connect(&model.auth(), &RunnerAuth::stateChanged, this, &RunnerPane::update);
    connect(&state, &PaneState::phaseChanged, this, &RunnerPane::update);
    connect(&model.edits(), &EditGuard::placeLeft, this, [this](EditGuard::Place place) {
        if (place == EditGuard::Place::Runner)
            m_editLetGo = true;
    });
    // The banner's Retry after a failed reload runs the load again, as Try Again does.
    connect(&state, &PaneState::retryRequested, this, [this] { restartLoad(); });
    update();
}

bool RunnerPane::inSettingsWindow(const QWidget *widget)
{
    // By name: the window is the application's, a layer above the panes.
    return widget->window()->inherits("Pelorin::SettingsWindow");
}

bool RunnerPane::isEdited() const
{
    // Asked of the pane's state, not of what shows: while the runner is away or the session ended,
    // the pane shows its unavailable page and still holds what was typed.
    if (m_state.phase().kind != LoadState::Kind::Loaded && m_presentation != Presentation::Content)
        return false;
    return m_state.isEdited().value_or(m_fields->changed());
}

void RunnerPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Known once the pane is in its window: the settings' own window, or a page of the main one.
    const bool own = inSettingsWindow(this);
    m_signedOutText->setText(own ? tr("Sign in from the main window to change these settings.")
                                 : tr("Sign in to the runner to change these settings."));
    m_signIn->setText(own ? tr("Open Pelorin") : tr("Sign In"));
    if (m_started)
        return;
    m_started = true;
    restartLoad();
}

void RunnerPane::update()
{
    const auto &phase = m_model.supervisor().phase();
    const auto account = m_model.auth().state();
    m_presentation = RunnerPaneModel::presentation(phase, account, m_state.phase());
    m_start->setEnabled(phase.kind() != RunnerSupervisor::Phase::Kind::Starting);
    m_failure->setText(OutsideText::shownWrapped(m_state.phase().message));
    m_stack->setCurrentWidget(m_pages[int(m_presentation)]);

    const QString key = RunnerPaneModel::loadKey(phase, account, m_model.supervisor().endpoint().port());
    if (!m_started || key == m_key)
        return;
    if (keepsEdit())
        m_key = key; // what the user typed stays on screen, over the values read before
    else
        restartLoad();
}

bool RunnerPane::keepsEdit() const
{
    // The same account back (after a 401, the runner's restart or crash) finds its unsaved edit as
    // it was; only another account, or a way out the user agreed to, reads the values again.
    // The edit is asked of the pane's state, not of what shows: while the runner was away the pane
    // showed its unavailable page, which holds nothing.
    const bool held = isEdited() || !m_model.edits().edited(EditGuard::Scope::within(this)).isEmpty();
    return !m_editLetGo && m_model.isRunnerReady() && m_state.phase().kind == LoadState::Kind::Loaded
        && m_state.loadedFor() == m_model.auth().keptFor() && held;
}

void RunnerPane::restartLoad()
{
    m_key = RunnerPaneModel::loadKey(
        m_model.supervisor().phase(), m_model.auth().state(), m_model.supervisor().endpoint().port());
    detach(m_task.start([this](CancellationToken cancel) { return loadIfReady(cancel); }));
}

QCoro::Task<> RunnerPane::loadIfReady(CancellationToken cancel)
{
    if (!m_model.isRunnerReady() || !m_load)
        return nothing();
    m_editLetGo = false;
    return m_load(cancel);
}

} // namespace Pelorin

#include "moc_RunnerPane.cpp"
