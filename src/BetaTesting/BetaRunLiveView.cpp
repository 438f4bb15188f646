/*
 * Draws the live part of a run's page from what BetaRunDetailModel holds and keeps no run state of
 * its own. sync() picks between the frame label and the sentence label, while syncFrame() first
 * puts in the newest fitted image and then does the same. tick() alone writes the age text, so a
 * caller has to keep calling it as time passes. In the other direction the event filter tells the
 * model how much room the frame has, and the two buttons hand their links to AppModel to open.
 */
#include "BetaTesting/BetaRunLiveView.h"

#include "AppModel/AppModel.h"
#include "BetaTesting/BetaRunDetailModel.h"
#include "Shared/JSONValue.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace Pelorin {

namespace {

std::optional<QUrl> liveLink(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    // Only what the browser may open is offered: a web address with a host.
    const QUrl url(*text, QUrl::StrictMode);
    const bool web = url.scheme() == u"https" || url.scheme() == u"http";
    return url.isValid() && web && !url.host().isEmpty() ? std::optional(url) : std::nullopt;
}

// Changes a copy of the label's own palette, so its other colours stay as they were.
void tintLabel(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

QString BetaRunDetail::liveSentence(const QString &mode)
{
    if (mode == u"screenshot_stream")
        return QStringLiteral("Waiting for the first frame…");
    if (mode == u"headed")
        return QStringLiteral("The browser is running in a visible window on this computer.");
    if (mode == u"cdp")
        return QStringLiteral("Use Open DevTools to watch the page in Chrome DevTools.");
    if (mode == u"video")
        return QStringLiteral("The session is being recorded. The video is available when the run ends.");
    // Reached by "off" and by every mode not named above.
    return QStringLiteral(
        "Live view is off for this run. Start a run with “Screenshot stream” to watch it here.");
}

QString BetaRunDetail::frameAge(double seconds)
{
    if (seconds > 5)
        return u"Last frame " + QString::number(qint64(seconds)) + u"s ago";
    return QStringLiteral("Streaming");
}

BetaRunLiveView::BetaRunLiveView(AppModel &app, BetaRunDetailModel &model, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_model(model)
{
    setObjectName(QStringLiteral("live"));
    auto *liveColumn = new QVBoxLayout(this);
    liveColumn->setContentsMargins(10, 10, 10, 10);
    liveColumn->setSpacing(6);
    auto *liveIcon = new QLabel;
    liveIcon->setPixmap(Icons::pixmap(QStringLiteral("dot.radiowaves.left.and.right"), 12,
        Theme::color(NamedColor::Red), devicePixelRatioF()));
    QLabel *liveWord
        = textLabel(ShownText::ours(tr("Live")), 0.85, QFont::DemiBold, Theme::color(NamedColor::Red));
    m_frameAge = textLabel(ShownText(), 0.8);
    m_frameAge->setObjectName(QStringLiteral("frameAge"));
    m_devTools = new QPushButton(tr("Open DevTools"));
    m_devTools->setObjectName(QStringLiteral("openDevTools"));
    // The link is read from the model at the click, not kept from the last sync(), so a changed or
    // vanished live info counts at once.
    connect(m_devTools, &QPushButton::clicked, this, [this] {
        if (const auto url
            = liveLink(m_model.liveInfo() ? m_model.liveInfo()->devtoolsFrontendUrl : std::nullopt))
            m_app.openInBrowser(*url);
    });
    m_webapp = new QPushButton(tr("Open Webapp"));
    m_webapp->setObjectName(QStringLiteral("openWebapp"));
    connect(m_webapp, &QPushButton::clicked, this, [this] {
        if (const auto url = liveLink(m_model.liveInfo() ? m_model.liveInfo()->targetUrl : std::nullopt))
            m_app.openInBrowser(*url);
    });
    auto *liveRow = new QHBoxLayout;
    liveRow->setSpacing(6);
    liveRow->addWidget(liveIcon);
    liveRow->addWidget(liveWord);
    liveRow->addWidget(m_frameAge);
    liveRow->addStretch(1);
    liveRow->addWidget(m_devTools);
    liveRow->addWidget(m_webapp);
    m_frame = new QLabel;
    m_frame->setObjectName(QStringLiteral("frame"));
    m_frame->setAlignment(Qt::AlignCenter);
    m_frame->setMaximumHeight(260);
    m_frame->setMinimumHeight(120);
    // With the width ignored, a wide pixmap can't force the page wider, and the label still
    // shrinks when the window does.
    m_frame->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_frame->setAccessibleName(tr("Live screenshot of the browser under test"));
    m_sentence = textLabel(ShownText(), 0.95, QFont::Normal, Theme::secondaryLabel());
    m_sentence->setObjectName(QStringLiteral("liveSentence"));
    m_sentence->setWordWrap(true);
    m_sentence->setAlignment(Qt::AlignCenter);
    m_sentence->setMinimumHeight(60);
    // Without this the label would not paint the Window colour set in the palette below.
    m_sentence->setAutoFillBackground(true);
    QPalette fill = m_sentence->palette();
    fill.setColor(QPalette::Window, Theme::withAlpha(Theme::quaternaryFill(), 0.4));
    m_sentence->setPalette(fill);
    liveColumn->addLayout(liveRow);
    liveColumn->addWidget(m_frame);
    liveColumn->addWidget(m_sentence);
    // Resizes of the label, not of this view, decide the room reported to the model.
    m_frame->installEventFilter(this);
}

// Safe to repeat, as it only derives visibility and text from the model. The mode comes from the
// live info, then from the run, then is "off": with no live info and a run of mode "cdp", the
// DevTools sentence is chosen.
void BetaRunLiveView::sync()
{
    const std::optional<BetaLiveInfo> &info = m_model.liveInfo();
    m_devTools->setVisible(info && liveLink(info->devtoolsFrontendUrl).has_value());
    m_webapp->setVisible(info && liveLink(info->targetUrl).has_value());
    const std::optional<Outside> reported = info ? info->mode : std::nullopt;
    const std::optional<BetaRun> &run = m_model.run();
    // Only compared with the modes we know; an unknown one reads as off.
    const QString mode = reported  ? reported->wire()
        : run && run->liveViewMode ? run->liveViewMode->wire()
                                   : QStringLiteral("off");
    const bool hasFrame = m_model.liveFrameSize().has_value();
    m_frame->setVisible(hasFrame);
    // Exactly one of the two is shown, so a frame replaces the sentence whatever the mode.
    m_sentence->setVisible(!hasFrame);
    m_sentence->setText(BetaRunDetail::liveSentence(mode));
    m_frameAge->setVisible(m_model.liveFrameAt().has_value());
}

// With no fitted image the label keeps its earlier pixmap. The conversion to QPixmap happens here
// because pixmaps belong to the GUI thread.
void BetaRunLiveView::syncFrame()
{
    // The model has fitted the frame into the label's room off the main thread.
    if (const std::optional<QImage> &fitted = m_model.fittedFrame())
        m_frame->setPixmap(QPixmap::fromImage(*fitted));
    sync();
}

void BetaRunLiveView::tick(const QDateTime &now)
{
    if (const std::optional<QDateTime> &at = m_model.liveFrameAt()) {
        // Milliseconds to seconds with the fraction kept: 5400 ms is 5.4, already past the limit.
        // The 5 here has to match the one in frameAge(), or colour and wording would disagree.
        const double age = double(at->msecsTo(now)) / 1000;
        m_frameAge->setText(BetaRunDetail::frameAge(age));
        tintLabel(m_frameAge, age > 5 ? Theme::color(NamedColor::Orange) : Theme::secondaryLabel());
    }
}

bool BetaRunLiveView::eventFilter(QObject *watched, QEvent *event)
{
    // The width is never reported below 240, and 260 is the label's maximum height. The event is
    // only observed: it goes on to the base class, so the label still handles its resize.
    if (watched == m_frame && event->type() == QEvent::Resize)
        m_model.setFrameRoom(QSize(std::max(m_frame->width(), 240), 260));
    return QWidget::eventFilter(watched, event);
}

} // namespace Pelorin

#include "moc_BetaRunLiveView.cpp"
