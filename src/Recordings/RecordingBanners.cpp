/*
 * Shows two strips fed by a RecordingsModel: one for the active session, with counters and
 * controls, and one for a permission warning. In both, sync() pulls the current state from the
 * model and decides whether the strip is visible. The constructors call it once but connect it to
 * no signal, so a caller must run it again when the model changes. Clicks go to the model and
 * leave the widgets as they are until the next sync(). The model is held by reference and must
 * outlive both strips.
 */
#include "Recordings/RecordingBanners.h"

#include "AppModel/AppModel.h"
#include "PelorinKit/Fmt.h"
#include "Recordings/RecordingTableModel.h"
#include "Shared/CountedWords.h"
#include "Shared/OutsideText.h"
#include "Shared/TaskRunner.h"
#include "Widgets/Icons.h"
#include "Widgets/Pointer.h"
#include "Widgets/Theme.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

// A strip's tinted background and the divider along its bottom edge.
void paintBannerStrip(QWidget *strip, NamedColor tint, double opacity)
{
    QPainter painter(strip);
    painter.fillRect(strip->rect(), Theme::withAlpha(Theme::color(tint), opacity));
    // Painted after the tint and inside the strip, on its last pixel row.
    painter.fillRect(QRect(0, strip->height() - 1, strip->width(), 1), Theme::separator());
}

} // namespace

RecordingLiveBanner::RecordingLiveBanner(RecordingsModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_symbol(new QLabel)
    , m_title(new QLabel)
    , m_counters(new QLabel)
{
    QFont headline = font();
    headline.setWeight(QFont::DemiBold);
    m_title->setFont(headline);
    // The title carries the session's name, which must not be read as markup.
    m_title->setTextFormat(Qt::PlainText);
    QFont caption = Theme::callout(font(), true);
    m_counters->setFont(caption);
    QPalette secondary = m_counters->palette();
    secondary.setColor(QPalette::WindowText, Theme::secondaryLabel());
    m_counters->setPalette(secondary);

    auto *effect = new QGraphicsOpacityEffect(m_symbol);
    // The label owns the effect from here on. sync() casts the label's effect back to this type,
    // so it must not be replaced by another kind.
    m_symbol->setGraphicsEffect(effect);
    m_pulse = new QPropertyAnimation(effect, "opacity", this);
    m_pulse->setDuration(1200);
    m_pulse->setKeyValueAt(0, 1.0);
    m_pulse->setKeyValueAt(0.5, 0.35);
    // Ends at the opacity it starts from, so the endless loop has no visible jump.
    m_pulse->setKeyValueAt(1, 1.0);
    m_pulse->setLoopCount(-1);

    m_view = new QPushButton(tr("View"));
    m_pause = new QPushButton;
    m_stop = new QPushButton(Icons::get(QStringLiteral("stop.fill"), Qt::white), tr("Stop"));
    QPalette stopPalette = m_stop->palette();
    stopPalette.setColor(QPalette::Button, Theme::color(NamedColor::Red));
    stopPalette.setColor(QPalette::ButtonText, Qt::white);
    m_stop->setPalette(stopPalette);
    m_stop->setToolTip(tr("Stop (Ctrl+Shift+.)"));
    for (QPushButton *button : { m_view, m_pause, m_stop })
        setPointer(button);

    auto *text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(m_title);
    text->addWidget(m_counters);
    // The labels and buttons were made without a parent; adding them to this widget's layout makes
    // them its children, which then die with it.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);
    row->addWidget(m_symbol);
    row->addLayout(text);
    row->addStretch(1);
    row->addWidget(m_view);
    row->addWidget(m_pause);
    row->addWidget(m_stop);

    connect(m_view, &QPushButton::clicked, this, [this] {
        // m_session is the copy taken by the last sync() and is empty when no session was active.
        if (m_session)
            m_model.open(m_session->id.key());
    });
    connect(m_pause, &QPushButton::clicked, this, [this] {
        if (m_session)
            detach(m_model.control(*m_session,
                m_session->status == u"paused" ? QStringLiteral("resume") : QStringLiteral("pause")));
    });
    connect(m_stop, &QPushButton::clicked, this, [this] {
        // While sync() has the strip disabled for a busy model, a stop is dropped, not queued.
        if (m_session && isEnabled())
            detach(m_model.control(*m_session, QStringLiteral("stop")));
    });
    // Comes last because it uses the labels, the buttons and the animation made above.
    sync();
}

QString RecordingLiveBanner::countersText(const RecordingSession &session,
    const std::optional<RecordingsModel::LiveStats> &live, const QDateTime &now)
{
    QStringList items;
    const bool paused = session.status == u"paused";
    // Only a session that isn't paused is timed against the clock, which would keep counting
    // through a pause. A paused one, or one without a start time, shows the live elapsed time;
    // with no live figures either, the time is left out.
    if (session.startedAt && !paused)
        items.append(RecordingTableModel::clockText(session.startedAt->secsTo(now)));
    else if (live)
        items.append(Fmt::duration(live->elapsed * 1000));
    // The two sources can be out of step, so the larger figure wins: 120 live events against a
    // total of 90 shows 120, and without live figures the total of 90 stands.
    const qint64 events = std::max(live ? live->events : 0, session.totalEvents);
    const qint64 frames = std::max(live ? live->frames : 0, session.totalFrames);
    items.append(counted(events, u"event", u"events"));
    items.append(counted(frames, u"frame", u"frames"));
    return items.join(QStringLiteral("    "));
}

void RecordingLiveBanner::sync()
{
    // Replaced before anything else, as the rest of this method and the button handlers read it.
    m_session = m_model.activeSession();
    setVisible(m_session.has_value());
    // Disabling the strip disables its three buttons with it.
    setEnabled(!m_model.busy());
    if (!m_session) {
        // An endless animation would otherwise keep running behind a hidden strip.
        m_pulse->stop();
        return;
    }
    const bool paused = m_session->status == u"paused";
    const QString symbol = paused ? QStringLiteral("pause.circle.fill") : QStringLiteral("record.circle");
    const QColor tint = Theme::color(paused ? NamedColor::Orange : NamedColor::Red);
    m_symbol->setPixmap(Icons::pixmap(symbol, 24, tint, devicePixelRatioF()));
    m_title->setText(
        OutsideText::sentence(paused ? tr("Paused — %1") : tr("Recording — %1"), m_session->displayName()));
    m_counters->setText(
        countersText(*m_session, m_model.liveStats(m_session->id.key()), m_model.app().clock().now()));
    m_pause->setText(paused ? tr("Resume") : tr("Pause"));
    m_pause->setIcon(Icons::get(paused ? QStringLiteral("play.fill") : QStringLiteral("pause.fill")));
    if (paused) {
        m_pulse->stop();
        // Stopping leaves the opacity wherever the pulse was, perhaps at 0.35, so the paused
        // symbol is set back to full.
        static_cast<QGraphicsOpacityEffect *>(m_symbol->graphicsEffect())->setOpacity(1.0);
    } else if (m_pulse->state() != QAbstractAnimation::Running) {
        // A pulse already under way carries on undisturbed through repeated calls of sync().
        m_pulse->start();
    }
}

void RecordingLiveBanner::paintEvent(QPaintEvent *)
{
    paintBannerStrip(this, NamedColor::Red, 0.07);
}

RecordingPermissionBanner::RecordingPermissionBanner(
    RecordingsModel &model, std::function<void()> openSettings, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_text(new QLabel)
    , m_settings(new QPushButton(tr("Open Privacy Settings")))
    , m_close(new QPushButton)
{
    // Without a callback the button stays hidden and unconnected, as calling an empty
    // std::function throws. This test has to come before the callback is moved from.
    m_settings->setVisible(bool(openSettings));
    if (openSettings)
        connect(m_settings, &QPushButton::clicked, this, std::move(openSettings));
    auto *symbol = new QLabel;
    symbol->setPixmap(Icons::pixmap(QStringLiteral("exclamationmark.triangle.fill"), 16,
        Theme::color(NamedColor::Orange), devicePixelRatioF()));
    m_text->setTextFormat(Qt::PlainText); // the runner's words, never markup
    m_text->setWordWrap(true);
    // Room for two lines, matching the two that sync() asks for: a line spacing of 17 gives 36
    // pixels.
    m_text->setMaximumHeight(fontMetrics().lineSpacing() * 2 + 2);
    m_text->setFont(Theme::callout(font()));
    m_close->setIcon(Icons::get(QStringLiteral("xmark")));
    m_close->setFlat(true);
    m_close->setToolTip(tr("Close"));
    setPointer(m_close);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(8);
    row->addWidget(symbol);
    // The only stretching item, so the text takes the spare width and the buttons stay at the
    // right edge.
    row->addWidget(m_text, 1);
    row->addWidget(m_settings);
    row->addWidget(m_close);
    // Clears the warning in the model; the strip itself hides when sync() next finds none.
    connect(m_close, &QPushButton::clicked, this, [this] { m_model.setPermissionWarning(std::nullopt); });
    sync();
}

void RecordingPermissionBanner::sync()
{
    const std::optional<Outside> &warning = m_model.permissionWarning();
    setVisible(warning.has_value());
    // Two lines of it show: the whole laid out held the window.
    m_text->setText(warning ? warning->wrapped(OutsideText::shownLimit, 2) : QString());
    // Set in both cases, so a dismissed warning leaves no old tooltip behind.
    m_text->setToolTip(warning ? warning->toolTip() : QString());
}

void RecordingPermissionBanner::paintEvent(QPaintEvent *)
{
    paintBannerStrip(this, NamedColor::Orange, 0.10);
}

} // namespace Pelorin

#include "moc_RecordingBanners.cpp"
