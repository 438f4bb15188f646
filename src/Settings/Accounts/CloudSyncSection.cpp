/*
 * Draws the cloud sync group from CloudSyncSectionModel and turns its clicks into model actions. A
 * click starts a detached task that shares ownership of the model; the result comes back through
 * changed(), and update() rewrites the widgets. While the section is visible the model polls, and
 * a separate one-second timer refreshes only the relative time of the last sync. Hiding the
 * section stops both.
 */
#include "Settings/Accounts/CloudSyncSection.h"

#include "AppModel/AppModel.h"
#include "Panes/PaneStyle.h"
#include "PelorinKit/PLFormat.h"
#include "Settings/Accounts/CloudSyncSectionModel.h"
#include "Shared/OutsideText.h"
#include "Widgets/Icons.h"
#include "Widgets/Layout.h"
#include "Widgets/Theme.h"

#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

namespace Pelorin {

using namespace Layouting;

namespace {

void cloudSyncTint(QLabel *label, NamedColor color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::color(color));
    label->setPalette(palette);
    // A caption draws in the placeholder role; the tint is the text's colour.
    label->setForegroundRole(QPalette::WindowText);
}

// Icon, text and colour are all derived from the same state, so they cannot disagree. The colour
// is painted into the pixmap, so a change of theme needs this to run again, which update() does.
// The pixel ratio is passed along to keep the icon sharp on dense screens.
void cloudSyncShowState(QLabel *symbol, QLabel *label, const Outside &state)
{
    const NamedColor color = CloudSyncSectionModel::color(state);
    symbol->setPixmap(Icons::pixmap(
        CloudSyncSectionModel::symbol(state), 14, Theme::color(color), symbol->devicePixelRatioF()));
    label->setText(CloudSyncSectionModel::label(state));
    cloudSyncTint(label, color);
}

// Runs an action to its end even when the section is gone: the task holds the model.
QCoro::Task<> cloudSyncKeepAlive(std::shared_ptr<CloudSyncSectionModel> model, int action)
{
    // The codes are 3 to read the status, 2 to sync now, 1 to link and 0 to unlink; any other
    // number would unlink as well. `model` is taken by value so that the coroutine's frame owns a
    // reference across each suspension.
    if (action == 3)
        co_await model->refresh();
    else if (action == 2)
        co_await model->syncNow();
    else
        co_await model->setLinked(action == 1);
}

} // namespace

// The model has no QObject parent, because the shared pointer owns it together with any action
// still running.
CloudSyncSection::CloudSyncSection(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_model(std::make_shared<CloudSyncSectionModel>(app))
    , m_busy(PaneStyle::captionLabel(ShownText::ours(tr("Working…"))))
    , m_notReady(PaneStyle::secondaryLabel(ShownText()))
    , m_ready(new QWidget)
    , m_toggle(new QCheckBox(tr("Sync this computer with Pelorin Cloud")))
    , m_toggleDetail(PaneStyle::captionLabel(ShownText()))
    , m_details(new QWidget)
    , m_dispatchSymbol(new QLabel)
    , m_dispatch(PaneStyle::valueLabel(QStringLiteral("dispatch")))
    , m_bridgeDetail(PaneStyle::captionLabel(ShownText()))
    , m_syncSymbol(new QLabel)
    , m_sync(PaneStyle::valueLabel(QStringLiteral("sync")))
    , m_lastSync(PaneStyle::valueLabel(QStringLiteral("lastSync")))
    , m_pending(PaneStyle::valueLabel(QStringLiteral("pending")))
    , m_sent(PaneStyle::valueLabel(QStringLiteral("sent")))
    , m_lastError(PaneStyle::captionLabel(ShownText()))
    , m_syncNow(new QPushButton(tr("Sync Now")))
    , m_errorRow(new QWidget)
    , m_error(PaneStyle::plainLabel(ShownText()))
    , m_readAgain(new QPushButton(tr("Try Again")))
{
    m_toggle->setObjectName(QStringLiteral("syncToggle"));
    m_toggleDetail->setObjectName(QStringLiteral("toggleDetail"));
    // Both wrap, breaking a long account or address where it has no space: neither widens the page.
    m_toggleDetail->setWordWrap(true);
    m_bridgeDetail->setWordWrap(true);
    m_notReady->setObjectName(QStringLiteral("notReady"));
    m_notReady->setWordWrap(true);
    m_error->setObjectName(QStringLiteral("syncError"));
    m_error->setWordWrap(true);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_error->setFont(Theme::callout(m_error->font()));
    cloudSyncTint(m_error, NamedColor::Orange);
    m_lastError->setObjectName(QStringLiteral("lastError"));
    m_lastError->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_lastError->setWordWrap(true);
    m_bridgeDetail->setObjectName(QStringLiteral("bridgeDetail"));
    m_syncNow->setObjectName(QStringLiteral("syncNow"));

    auto *warning
        = PaneStyle::symbolLabel(QStringLiteral("exclamationmark.triangle.fill"), NamedColor::Orange);
    // The message takes the row's width: a wrapping label beside a stretch keeps only its own.
    Row { warning, m_error, m_readAgain }.attachTo(m_errorRow);
    m_error->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The bridge detail and the last error get form rows of their own, so update() can hide each
    // row when there is nothing to say.
    Form {
        ShownText::ours(tr("Dispatch")), Stretch(), m_dispatchSymbol, m_dispatch, br, m_bridgeDetail, br,
        ShownText::ours(tr("Sync")), Stretch(), m_syncSymbol, m_sync, br, ShownText::ours(tr("Last sync")),
        m_lastSync, br, ShownText::ours(tr("Pending uploads")), m_pending, br, ShownText::ours(tr("Sent")),
        m_sent, br, m_lastError, br, Row { Stretch(), m_syncNow }
    }.attachTo(m_details);
    // The details sit below the switch inside m_ready, so the switch stays in reach when they are
    // hidden because nothing is linked.
    Column { m_toggle, m_toggleDetail, m_details, m_errorRow }.attachTo(m_ready);
    auto *footer = PaneStyle::captionLabel(
        ShownText::ours(tr("Runs, findings and screenshots upload in the background, and the web "
                           "and iPhone apps can start runs here. Turning it off stops syncing; "
                           "data already uploaded stays in the cloud.")));
    footer->setWordWrap(true);
    Column { Group { ShownText::ours(tr("Pelorin Cloud sync")), Column { m_busy, m_notReady, m_ready } },
        footer }
        .attachTo(this);

    // clicked comes only from the user, while toggled would also fire for the setChecked() in
    // update(), and the model's own change would then start a link or unlink.
    connect(m_toggle, &QCheckBox::clicked, this,
        [this](bool on) { detach(cloudSyncKeepAlive(m_model, on ? 1 : 0)); });
    connect(m_syncNow, &QPushButton::clicked, this, [this] { detach(cloudSyncKeepAlive(m_model, 2)); });
    m_readAgain->setObjectName(QStringLiteral("syncReadAgain"));
    connect(m_readAgain, &QPushButton::clicked, this, &CloudSyncSection::readAgainIfFailed);
    connect(m_model.get(), &CloudSyncSectionModel::changed, this, &CloudSyncSection::update);
    connect(&Theme::instance(), &Theme::schemeChanged, this, &CloudSyncSection::update);
    // The interval is set here, but the timer runs only between showEvent() and hideEvent().
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &CloudSyncSection::updateTimes);
    update();
}

// An action still running can keep the model alive after the section is gone, so the polling must
// be ended explicitly.
CloudSyncSection::~CloudSyncSection()
{
    m_model->stopPolling();
}

// Does nothing unless the last read failed, so callers need not check first; the Accounts pane
// calls it from its own Try Again buttons.
void CloudSyncSection::readAgainIfFailed()
{
    if (m_model->readFailed())
        detach(cloudSyncKeepAlive(m_model, 3));
}

// Sets every widget from the model and can run at any time. Like the Accounts pane's method it
// hides QWidget::update(), so a plain update() call in this class does not ask for a repaint.
void CloudSyncSection::update()
{
    const CloudSyncSectionModel &model = *m_model;
    using Content = CloudSyncSectionModel::Content;
    m_busy->setVisible(model.busy());
    m_notReady->setVisible(model.content() != Content::Ready);
    m_ready->setVisible(model.content() == Content::Ready);
    // Every content other than RunnerNotRunning gets the sign-in text, even Ready, for which the
    // label is hidden anyway.
    m_notReady->setText(model.content() == Content::RunnerNotRunning
            ? tr("The runner isn't running. Start it to manage cloud sync.")
            : tr("Sign in to the local runner to manage cloud sync."));
    // A click flips the box before the action has done anything. This puts it back to what the
    // model reports, so a link that failed does not leave it ticked.
    m_toggle->setChecked(model.connected());
    m_toggle->setEnabled(model.toggleEnabled());
    m_toggleDetail->setText(OutsideText::shownWrapped(model.toggleDetail()));
    m_errorRow->setVisible(model.error().has_value());
    m_error->setText(model.error().value_or(ShownText()));
    m_readAgain->setVisible(model.readFailed());
    m_syncNow->setEnabled(!model.busy());
    // Being connected is not enough: the status is dereferenced below, so the rows stay hidden
    // until one has been read.
    const bool linked = model.connected() && model.status();
    m_details->setVisible(linked);
    if (linked) {
        const auto details = CloudSyncSectionModel::details(*model.status());
        cloudSyncShowState(m_dispatchSymbol, m_dispatch, details.bridgeState);
        cloudSyncShowState(m_syncSymbol, m_sync, details.syncState);
        // A missing detail becomes empty text and its row is hidden, so no text from an earlier
        // status lingers.
        m_bridgeDetail->setText(details.bridgeDetail.value_or(Outside()).wrapped());
        PaneStyle::setRowShown(m_bridgeDetail, details.bridgeDetail.has_value());
        const QLocale locale;
        // Counts follow the user's locale: in US English 1500 rows and 12 artifacts read "1,500
        // rows · 12 artifacts" in the sent line.
        m_pending->setText(locale.toString(details.pendingArtifacts) + tr(" artifacts"));
        m_sent->setText(locale.toString(details.rowsSent) + tr(" rows · ")
            + locale.toString(details.artifactsUploaded) + tr(" artifacts"));
        m_lastError->setText(details.lastError.value_or(Outside()).wrapped());
        // Tinted on each update, so the colour follows a change of theme.
        cloudSyncTint(m_lastError, NamedColor::Orange);
        PaneStyle::setRowShown(m_lastError, details.lastError.has_value());
    }
    updateTimes();
}

// Works from the status already held and sends no request, so it is cheap enough for every tick.
// Without a status, or without a successful sync in it, the line reads "Not yet".
void CloudSyncSection::updateTimes()
{
    const auto &status = m_model->status();
    const auto at = status ? CloudSyncSectionModel::details(*status).lastSuccessAt : std::nullopt;
    if (at) {
        m_lastSync->setText(PLFormat::relative(at, m_app.clock().now()));
        // A default palette removes the secondary tint set by the other branch, so the time is
        // drawn in the inherited text colour.
        m_lastSync->setPalette(QPalette());
    } else {
        m_lastSync->setText(tr("Not yet"));
        cloudSyncTint(m_lastSync, NamedColor::Secondary);
    }
}

// Polling fetches new status, while the tick only lets the shown age grow between two polls.
void CloudSyncSection::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_model->startPolling();
    m_tick.start();
}

void CloudSyncSection::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_model->stopPolling();
    m_tick.stop();
}

} // namespace Pelorin

#include "moc_CloudSyncSection.cpp"
