/*
 * Shows one recording: a stage paints the current frame, a transport row moves through the frames,
 * and tabs list events, notes and AI results. Widgets hold no recording state of their own;
 * clicks, keys and gestures call the viewer model, and its signals run the sync methods, which
 * read the model afresh and push the result into the widgets. The stage and the view share that
 * one model, which the view owns as a child object. Frames that fit the stage are scaled ahead of
 * painting by a coroutine, one at a time, while zoomed frames are drawn directly inside a scroll
 * area. The constructor connects the signals and then runs the syncs once by hand, and loading
 * starts when the view is first shown.
 */
#include "Recordings/RecordingViewerView.h"

#include "AppModel/AppModel.h"
#include "AppModel/SidebarItem.h"
#include "Recordings/FrameScrubber.h"
#include "Recordings/RecordingEventsList.h"
#include "Recordings/RecordingImages.h"
#include "Recordings/RecordingNoteSheet.h"
#include "Recordings/SaveWorkflowModel.h"
#include "Recordings/SaveWorkflowSheet.h"
#include "Recordings/SuggestionCard.h"
#include "Shared/OutsideText.h"
#include "Shared/TaskRunner.h"
#include "Widgets/ActionErrorAlert.h"
#include "Widgets/EditSheet.h"
#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/FitSplitter.h"
#include "Widgets/Icons.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/PageHeader.h"
#include "Widgets/Theme.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

namespace Pelorin {

// The model is kept by reference and has to outlive the stage. The connections name the stage as
// their context, so they end with it.
RecordingStage::RecordingStage(RecordingViewerModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_retry(new QPushButton(tr("Try Again"), this))
{
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(480, 240);
    // Every paint fills the whole stage: nothing behind it needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_retry->hide();
    connect(m_retry, &QPushButton::clicked, this, [this] { m_model.retryFrame(); });
    connect(&m_model, &RecordingViewerModel::imageChanged, this, [this] {
        m_retry->setVisible(m_model.frameError().has_value());
        // Has to come before the test below: it sets m_scaling when it starts a scale, and that is
        // how the test knows a copy of this very image is on its way.
        fitFrame();
        // While the next frame's copy is scaled the frame on screen stays; the copy repaints.
        const bool held = m_scaling && *m_scaling == m_model.image().cacheKey() && m_painted != 0
            && m_painted == m_fitted.source;
        if (!held)
            update();
    });
    // A frame of its own repaints the stage when its image comes; a new position alone only
    // changes the caption.
    connect(&m_model, &RecordingViewerModel::positionChanged, this, [this] {
        // m_caption is what the last paint drew. Comparing with it spares a full repaint at steps
        // between frames with the same note, or with none.
        if (caption() != m_caption)
            update();
    });
    // Both zoom and playing decide which copy is needed. Pausing, for example, asks for a smooth
    // copy in place of the fast one made during playback.
    const auto refit = [this] {
        fitFrame();
        update();
    };
    connect(&m_model, &RecordingViewerModel::framesChanged, this, qOverload<>(&QWidget::update));
    connect(&m_model, &RecordingViewerModel::sessionChanged, this, qOverload<>(&QWidget::update));
    connect(&m_model, &RecordingViewerModel::zoomChanged, this, refit);
    connect(&m_model, &RecordingViewerModel::playingChanged, this, refit);
}

// Gives the place of the whole image in widget coordinates, centred, with a margin of 12 on each
// side. A stage of 1024×600 leaves 1000×576, so an image of 1920×1080 becomes 1000×562. Small
// images are enlarged too, and the proportions stay. Painting and scaling both call this, so the
// copy and the place it is drawn have the same size.
QRect RecordingStage::fitTarget(QSize image) const
{
    const QRect area = rect().adjusted(12, 12, -12, -12);
    const QSize size = image.scaled(area.size(), Qt::KeepAspectRatio);
    return QRect(area.center() - QPoint(size.width() / 2, size.height() / 2), size);
}

// Turns a size in widget units into real screen pixels: 1000×562 becomes 2000×1124 at a ratio of
// 2. A copy of that size is drawn pixel for pixel, without being scaled again.
QSize RecordingStage::devicePixels(QSize size) const
{
    return (QSizeF(size) * devicePixelRatioF()).toSize();
}

void RecordingStage::fitFrame()
{
    const QImage &image = m_model.image();
    // A scale under way calls this again when it lands; zoomed frames are painted directly, only
    // the part in view.
    if (m_scaling || image.isNull() || !m_model.fitsStage())
        return;
    const QSize pixels = devicePixels(fitTarget(image.size()).size());
    const bool smooth = !m_model.playing();
    // No work is needed when the copy at hand has the right source and size and is at least as
    // good as asked. A smooth copy also serves during playback, but a fast copy is made again once
    // playback stops.
    if (pixels.isEmpty()
        || (m_fitted.source == image.cacheKey() && m_fitted.image.size() == pixels
            && (m_fitted.smooth || !smooth)))
        return;
    // Set before the start, so that whatever runs from there on already sees a scale under way.
    m_scaling = image.cacheKey();
    // The lambda holds its own QImage. That shares the pixels rather than copying them, and keeps
    // them alive if the model moves on to another frame meanwhile.
    m_scale.start([this, image, pixels, smooth](
                      CancellationToken cancel) { return scaleFitted(image, pixels, smooth, cancel); });
}

// Waits for the scaled copy, stores it if its frame is still the current one, and then lets
// fitFrame look again. The arguments are taken by value because the coroutine outlives the call
// that started it.
QCoro::Task<> RecordingStage::scaleFitted(QImage source, QSize pixels, bool smooth, CancellationToken cancel)
{
    QPointer self(this);
    // Read before the image is moved away below; afterwards source no longer has this key.
    const qint64 key = source.cacheKey();
    const Qt::TransformationMode mode = smooth ? Qt::SmoothTransformation : Qt::FastTransformation;
    QImage scaled = co_await RecordingImages::scale(std::move(source), pixels, mode);
    // The stage may have been destroyed during the wait, so no member is touched before this test.
    if (!self || cancel.isCancelled())
        co_return;
    // Cleared whether or not the copy is used, as fitFrame returns at once while it is set.
    m_scaling.reset();
    // A frame passed over meanwhile is dropped.
    if (m_model.image().cacheKey() == key && !scaled.isNull()) {
        // With the ratio set, a copy of 2000×1124 pixels covers 1000×562 widget units when drawn
        // at a point. Its size() still reports pixels, which is what fitFrame and paintEvent
        // compare.
        scaled.setDevicePixelRatio(devicePixelRatioF());
        m_fitted = { std::move(scaled), key, smooth };
        // Only where the frame and its shadow were and go.
        const QRect target = fitTarget(m_model.image().size());
        // The old place is included because the next frame may have another shape, and what is
        // left of the old one must be cleared. The extra 2 at the sides and 4 below cover the
        // shadow, which paintEvent grows by 2 and moves down by 2.
        update(target.united(m_paintedTarget).adjusted(-2, -2, 2, 4));
    }
    // Catches up with what was turned away during the scale: a newer frame, another stage size, or
    // a pause that now wants a smooth copy.
    fitFrame();
}

void RecordingStage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitFrame();
}

// Gives the text to show instead of a frame, title first and details on the next line, or an empty
// string when the image is to be painted. The order of the tests matters: a failed frame comes
// before the image, so an older image cannot hide the error. An empty result implies that the
// image isn't null, and paintEvent relies on that.
QString RecordingStage::stateText() const
{
    // The model counts frames from 0 and the text from 1, so a failure at 4 reads "Frame 5
    // Unavailable".
    if (const std::optional<qint64> failed = m_model.frameError())
        return tr("Frame %1 Unavailable").arg(*failed + 1) + u'\n'
            + tr("The runner couldn't send this frame. It may have been deleted, or the runner is busy.");
    if (!m_model.image().isNull())
        return {};
    // Frames are listed but there is no image, so the current one is still on its way.
    if (!m_model.frames().isEmpty())
        return tr("Loading…");
    // Frames not read are none the recording lacks: the page's banner says why.
    if (!m_model.framesLoaded())
        return m_model.partFailed(RecordingViewerModel::Part::Frames)
            ? tr("Frames Unavailable") + u'\n' + tr("The list of this recording's frames couldn't be loaded.")
            : tr("Loading…");
    const bool live = m_model.isLive();
    const std::optional<RecordingSession> &session = m_model.session();
    QString description;
    // A recording made without screen capture gets its own explanation, so that an empty stage
    // isn't taken for lost frames.
    if (session && !session->captureScreen)
        description = tr("Screen capture was off for this recording; events are still listed on the right.");
    else
        description = live ? tr("Frames appear here as they're captured.")
                           : tr("This recording has no captured frames.");
    return (live ? tr("Waiting for the first frame…") : tr("No Frames")) + u'\n' + description;
}

// Paints background, then either the frame or the state text, then the caption. It also notes in
// m_painted, m_paintedTarget and m_caption what went on screen. The signal handlers and
// scaleFitted decide from these whether and where to repaint, so each branch has to keep them up
// to date.
void RecordingStage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::windowBackground().darker(Theme::isDark() ? 80 : 104));
    const QString text = stateText();
    if (text.isEmpty()) {
        const QImage &image = m_model.image();
        if (m_model.fitsStage()) {
            const QRect target = fitTarget(image.size());
            painter.fillRect(target.translated(0, 2).adjusted(-2, -2, 2, 2), QColor(0, 0, 0, 24));
            // Until the next frame's fitted copy is ready, the frame on screen stays a moment longer.
            const bool current = m_fitted.source == image.cacheKey();
            const bool held = m_scaling == image.cacheKey() && m_fitted.source == m_painted;
            // The size is tested for a held frame as well: after a resize, or when the next frame
            // has another shape, the old copy no longer fills the target and the image itself is
            // drawn below.
            if ((current || held) && m_fitted.image.size() == devicePixels(target.size())) {
                painter.drawImage(target.topLeft(), m_fitted.image);
                // For a held frame this is the key of the older frame, not of the model's image,
                // as that is what can be seen.
                m_painted = m_fitted.source;
                m_paintedTarget = target;
            } else {
                // Before its copy is scaled (a first frame, a new size).
                painter.setRenderHint(QPainter::SmoothPixmapTransform, !m_model.playing());
                painter.drawImage(target, image);
                // This key differs from the one of the fitted copy, so the next image that arrives
                // is not held back behind this one.
                m_painted = image.cacheKey();
                m_paintedTarget = target;
            }
        } else {
            // The view sizes this widget to the zoomed image (or the viewport, when larger); only
            // the part in view is painted.
            const QWidget *viewport = parentWidget() ? parentWidget() : this;
            // The same sum as in layoutStage, which sizes the widget. The two have to stay alike,
            // or the frame would no longer match the area that can be scrolled.
            const QSize size
                = (RecordingViewerModel::zoomBase(image.size(), viewport->size()) * m_model.zoom()).toSize();
            const QRect target(rect().center() - QPoint(size.width() / 2, size.height() / 2), size);
            painter.fillRect(target.translated(0, 2).adjusted(-2, -2, 2, 2), QColor(0, 0, 0, 24));
            painter.setRenderHint(QPainter::SmoothPixmapTransform, !m_model.playing());
            painter.drawImage(target, image);
            m_painted = image.cacheKey();
            // The whole widget counts as painted, so that the first fitted copy after zooming out
            // repaints all of it.
            m_paintedTarget = rect();
        }
    } else {
        // Zero means no frame is on screen. The next image is then painted at once instead of
        // waiting for its scaled copy while the text stays.
        m_painted = 0;
        m_paintedTarget = rect();
        painter.setPen(Theme::secondaryLabel());
        painter.drawText(rect().adjusted(24, 24, -24, -24), Qt::AlignCenter | Qt::TextWordWrap, text);
        // Placed here because its position depends on the stage size. It sits 40 below the middle,
        // under the centred text, and shows only while the model has a frame error.
        m_retry->move((width() - m_retry->sizeHint().width()) / 2, height() / 2 + 40);
    }
    // The note of the current frame as a caption.
    m_caption = caption();
    if (!m_caption.isEmpty()) {
        const QFontMetrics metrics(font());
        const QString elided = metrics.elidedText(m_caption, Qt::ElideRight, width() - 80);
        const QRect box(0, 0, metrics.horizontalAdvance(elided) + 20, metrics.height() + 12);
        const QRect seen = visibleRegion().boundingRect(); // zoomed: the part in the viewport
        // Centred in the visible part, 16 above its lower edge. The box is the text plus 20 across
        // and 12 down, and a corner radius of half its height gives it round ends.
        const QRect placed
            = box.translated(seen.center().x() - box.width() / 2, seen.bottom() - 16 - box.height());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::withAlpha(Theme::secondaryBackground(), 0.92));
        painter.drawRoundedRect(placed, placed.height() / 2.0, placed.height() / 2.0);
        painter.setPen(Theme::primaryLabel());
        painter.drawText(placed, Qt::AlignCenter, elided);
    }
}

// Looks the note up by the frame's own index, not by its position in the list. If several notes
// belong to one frame, the first in the model's order is shown.
QString RecordingStage::caption() const
{
    if (const std::optional<RecordingFrame> frame = m_model.currentFrame())
        for (const RecordingAnnotation &note : m_model.annotations())
            if (note.frameIndex == frame->index)
                return note.text.shown();
    return {};
}

// Handled keys return without reaching the base class, so they stop here; other keys go on to the
// parent widgets.
void RecordingStage::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
        m_model.togglePlay();
        return;
    case Qt::Key_Left:
        m_model.step(-1);
        return;
    case Qt::Key_Right:
        m_model.step(1);
        return;
    case Qt::Key_Home:
        m_model.first();
        return;
    case Qt::Key_End:
        m_model.last();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

// Ctrl with the wheel zooms; without Ctrl the base class leaves the event to the scroll area,
// which scrolls a zoomed frame. A usual notch of 120 multiplies the zoom by 1.1, two notches by
// 1.21, and a notch back divides by 1.1. Finer wheels and trackpads give fractions of a step.
void RecordingStage::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier))
        return QWidget::wheelEvent(event);
    m_model.setZoom(m_model.zoom() * std::pow(1.1, event->angleDelta().y() / 120.0));
    // Without this the scroll area would scroll as well as the stage zooms.
    event->accept();
}

// Trackpad pinches come as native gestures. Each zoom step reports only its own change, so m_pinch
// multiplies them up from 1.0 at the start: two steps of 0.1 give 1.1 and then 1.21. The model is
// given the total since the pinch began, not the single step.
bool RecordingStage::event(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        switch (gesture->gestureType()) {
        case Qt::BeginNativeGesture:
            m_pinch = 1.0;
            return true;
        case Qt::ZoomNativeGesture:
            m_pinch *= 1.0 + gesture->value();
            m_model.pinch(m_pinch);
            return true;
        case Qt::EndNativeGesture:
            m_model.endPinch();
            return true;
        default:
            break;
        }
    }
    return QWidget::event(event);
}

void RecordingStage::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

namespace {

QPushButton *viewerButton(const QString &symbol, const QString &help)
{
    auto *button = new QPushButton(Icons::get(symbol), QString());
    button->setFlat(true);
    button->setToolTip(help);
    // A click leaves the keyboard focus where it was, so Space, the arrows, Home and End keep
    // working on the stage.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

// Builds the widgets first, then connects the model, then syncs. The sync methods use the member
// widgets without null tests, so none may run before its widgets exist.
RecordingViewerView::RecordingViewerView(
    AppModel &app, const QString &sessionId, std::optional<RecordingsModel::LiveStats> live, QWidget *parent)
    : QWidget(parent)
    , m_model(new RecordingViewerModel(app, sessionId, live, this))
    , m_app(app)
{
    m_hideKeys = new QToolButton;
    m_hideKeys->setCheckable(true);
    m_hideKeys->setText(tr("Hide Keys"));
    m_hideKeys->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(m_hideKeys, &QToolButton::toggled, this, [this](bool on) {
        m_model->setRedactKeys(on);
        // Apart from the first sync, the toolbar follows only sessionChanged and aiChanged, so the
        // icon and tooltip are refreshed by hand here.
        syncToolbar();
    });
    m_export = new QToolButton;
    m_export->setText(tr("Export"));
    m_export->setIcon(Icons::get(QStringLiteral("square.and.arrow.up")));
    m_export->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_export->setPopupMode(QToolButton::InstantPopup);
    auto *exports = new QMenu(m_export);
    const std::pair<const char *, std::pair<QString, QString>> exportItems[] = {
        { "Events (CSV)…", { QStringLiteral("events.csv"), tr("CSV files (*.csv)") } },
        { "Report (Markdown)…", { QStringLiteral("report.md"), tr("Markdown files (*.md)") } },
        { "Report (HTML)…", { QStringLiteral("report.html"), tr("HTML files (*.html)") } },
    };
    for (const auto &[title, what] : exportItems) {
        // The file name and filter are copied into the lambda, as the array ends with the
        // constructor. m_choose is read at the click, by which time it has been set below.
        connect(exports->addAction(tr(title)), &QAction::triggered, this,
            [this, what] { detach(m_model->exportFile(what.first, what.second, m_choose)); });
    }
    exports->addSeparator();
    connect(exports->addAction(tr("Copy Recording ID")), &QAction::triggered, this, [this] {
        QGuiApplication::clipboard()->clear();
        QGuiApplication::clipboard()->setText(m_model->sessionId());
    });
    m_export->setMenu(exports);
    // Asks where to save, proposing the name in the home folder. The dialog gives an empty path
    // when it is cancelled, which becomes nullopt, so a caller can tell it from a chosen path.
    m_choose = [this](const QString &proposed, const QString &filter) -> std::optional<QString> {
        const QString path
            = QFileDialog::getSaveFileName(this, tr("Export"), QDir::home().filePath(proposed), filter);
        return path.isEmpty() ? std::nullopt : std::optional(path);
    };
    m_stopOrAnalyze = new QPushButton;
    connect(m_stopOrAnalyze, &QPushButton::clicked, this, [this] {
        // The state is read at the click. It is the same condition by which syncToolbar picks the
        // label, so button text and action agree.
        if (m_model->isLive() && m_model->session()) {
            detach(m_model->stopRecording(*m_model->session()));
        } else {
            // Brings the AI tab to the front first, where the progress and the results appear.
            m_inspector->setCurrentIndex(2);
            detach(m_model->analyze());
        }
    });
    QHBoxLayout *header = pageHeader(
        ShownText::ours(tr("Recording")), m_subtitle, { m_hideKeys, m_export, m_stopOrAnalyze }, &m_title);

    m_stage = new RecordingStage(*m_model);
    m_scrubber = new FrameScrubber;
    connect(m_scrubber, &FrameScrubber::scrubbed, this, [this] { m_model->scrubbed(); });
    // A slider also sends this when code changes its value, which is why syncTransport blocks its
    // signals.
    connect(m_scrubber, &QAbstractSlider::valueChanged, this, [this](int value) { m_model->seek(value); });

    QPushButton *first = viewerButton(QStringLiteral("backward.end.fill"), tr("First frame (Home)"));
    QPushButton *previous = viewerButton(QStringLiteral("backward.frame.fill"), tr("Previous frame (←)"));
    m_play = viewerButton(QStringLiteral("play.fill"), tr("Play (Space)"));
    QPushButton *next = viewerButton(QStringLiteral("forward.frame.fill"), tr("Next frame (→)"));
    QPushButton *lastButton = viewerButton(QStringLiteral("forward.end.fill"), tr("Last frame (End)"));
    connect(first, &QPushButton::clicked, this, [this] { m_model->first(); });
    connect(previous, &QPushButton::clicked, this, [this] { m_model->step(-1); });
    connect(m_play, &QPushButton::clicked, this, [this] { m_model->togglePlay(); });
    connect(next, &QPushButton::clicked, this, [this] { m_model->step(1); });
    connect(lastButton, &QPushButton::clicked, this, [this] { m_model->last(); });
    m_speed = new QComboBox;
    m_speed->setToolTip(tr("Playback speed"));
    for (double speed : RecordingViewerModel::speeds())
        m_speed->addItem(QLocale().toString(speed) + u"×", speed);
    // Chosen before the box is connected, so the choice doesn't reach setSpeed. The second entry
    // of speeds() therefore has to be the speed the model starts with.
    m_speed->setCurrentIndex(1);
    connect(m_speed, &QComboBox::currentIndexChanged, this,
        [this](int) { m_model->setSpeed(m_speed->currentData().toDouble()); });
    m_follow = new QToolButton;
    m_follow->setText(tr("Follow Live"));
    m_follow->setCheckable(true);
    m_follow->setToolTip(tr("Keep the newest frame on screen"));
    connect(m_follow, &QToolButton::toggled, this, [this](bool on) { m_model->setFollowLive(on); });
    m_frameLabel = new QLabel;
    m_frameLabel->setFont(Theme::callout(font(), true));

    auto *controls = new QHBoxLayout;
    controls->setSpacing(12);
    for (QWidget *w :
        std::initializer_list<QWidget *> { first, previous, m_play, next, lastButton, m_speed, m_follow })
        controls->addWidget(w);
    controls->addStretch(1);
    controls->addWidget(m_frameLabel);
    m_zoom = new QToolButton;
    m_zoom->setAutoRaise(true);
    m_zoom->setPopupMode(QToolButton::InstantPopup);
    m_zoom->setToolTip(tr("Zoom (pinch on the trackpad)"));
    m_zoom->setCursor(Qt::PointingHandCursor);
    m_zoom->setFont(Theme::callout(font(), true));
    auto *zooms = new QMenu(m_zoom);
    // These factors multiply the size that zoomBase gives for the image and the viewport, so 200%
    // is twice that size, not twice the image's own pixels.
    const std::pair<const char *, double> zoomItems[]
        = { { "Fit", 1.0 }, { "150%", 1.5 }, { "200%", 2.0 }, { "400%", 4.0 } };
    for (const auto &[label, zoom] : zoomItems)
        connect(
            zooms->addAction(tr(label)), &QAction::triggered, this, [this, zoom] { m_model->setZoom(zoom); });
    m_zoom->setMenu(zooms);
    controls->addWidget(m_zoom);
    m_addNote = new QPushButton(Icons::get(QStringLiteral("note.text.badge.plus")), tr("Add Note"));
    m_addNote->setToolTip(tr("Annotate this frame"));
    m_addNote->setFocusPolicy(Qt::NoFocus);
    connect(m_addNote, &QPushButton::clicked, this, &RecordingViewerView::addNote);
    controls->addWidget(m_addNote);
    auto *transport = new QWidget;
    auto *transportLayout = new QVBoxLayout(transport);
    transportLayout->setContentsMargins(14, 10, 14, 10);
    transportLayout->setSpacing(8);
    transportLayout->addWidget(m_scrubber);
    transportLayout->addLayout(controls);

    auto *left = new QWidget;
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    m_stageArea = new QScrollArea;
    m_stageArea->setFrameShape(QFrame::NoFrame);
    m_stageArea->setAlignment(Qt::AlignCenter);
    m_stageArea->setWidget(m_stage);
    // The starting state for a fitted frame, where the stage follows the viewport. layoutStage
    // switches this off for a zoomed one.
    m_stageArea->setWidgetResizable(true);
    m_stageArea->setFocusProxy(m_stage);
    // eventFilter reads m_stageArea and m_model, so both have to be set before this.
    m_stageArea->viewport()->installEventFilter(this);
    leftLayout->addWidget(m_stageArea, 1);
    leftLayout->addWidget(transport);

    m_events = new RecordingEventsList;
    // An event names a frame by its index, while seek takes a position in the list. With frames of
    // index 0, 3 and 7, an event at 7 seeks to position 2. An event without a frame, or with one
    // that isn't in the list, leaves the stage as it is.
    connect(m_events, &RecordingEventsList::eventSelected, this, [this](const RecordingEvent &event) {
        if (!event.frameIndex)
            return;
        for (qsizetype i = 0; i < m_model->frames().size(); ++i) {
            if (m_model->frames()[i].index == *event.frameIndex) {
                // Comes before the seek, as following live is meant to keep the newest frame on
                // screen and would work against the jump.
                m_model->setFollowLive(false);
                return m_model->seek(i);
            }
        }
    });
    connect(m_events, &RecordingEventsList::loadMoreRequested, this,
        [this] { detach(m_model->loadEvents(false)); });

    m_notes = new QListWidget;
    m_notes->setWordWrap(true);
    m_notes->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_notes, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        // Rows match this list because syncNotes fills the widget in the same order. The range
        // test covers a list that has become shorter since.
        const QList<RecordingAnnotation> notes = m_model->sortedNotes();
        const int row = m_notes->row(item);
        if (row >= 0 && row < notes.size())
            m_model->openNote(notes[row]);
    });
    connect(m_notes, &QListWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        const int row = m_notes->row(m_notes->itemAt(at));
        // Taken before the menu opens: exec runs an event loop in which the notes may change, and
        // this copy still holds the note that was clicked. A click on empty space gives row -1 and
        // no menu.
        const QList<RecordingAnnotation> notes = m_model->sortedNotes();
        if (row < 0 || row >= notes.size())
            return;
        QMenu menu;
        QAction *remove = menu.addAction(tr("Delete Note"));
        if (menu.exec(m_notes->viewport()->mapToGlobal(at)) == remove)
            detach(m_model->deleteAnnotation(notes[row]));
    });
    m_notesEmpty = new EmptyLine(OutsideText::lines({ ShownText::ours(tr("No Notes")),
        ShownText::ours(tr("Add a note to the frame on screen with the note button under the scrubber.")) }));
    m_notesEmpty->setAlignment(Qt::AlignCenter);
    m_notesEmpty->setWordWrap(true);
    auto *notesPane = overlaid(m_notes, m_notesEmpty);
    auto *inspector = new QTabWidget;
    m_inspector = inspector;
    inspector->setMinimumWidth(280);
    inspector->setMaximumWidth(480);
    // The order counts: syncTabs and the analyze button address the tabs by number, 0 for events,
    // 1 for notes and 2 for AI.
    inspector->addTab(m_events, tr("Events"));
    inspector->addTab(notesPane, tr("Notes"));
    inspector->addTab(buildAI(), tr("AI"));
    // A tab shown again starts with every type and no search.
    connect(inspector, &QTabWidget::currentChanged, this, [this](int tab) {
        if (tab != 0)
            m_events->resetFilters();
    });

    auto *split = new FitSplitter;
    split->addWidget(left);
    split->addWidget(inspector);
    split->setStretchFactor(0, 1);

    m_overlay = new LoadingOverlay(LoadingOverlay::Mode::Detail, [this] { detach(m_model->loadAll()); });
    auto *body = overlaid(split, m_overlay);

    m_partsBanner = new ErrorBanner(QStringLiteral("Recordings/RecordingViewerView.cpp"));
    m_partsBanner->setRetry([this] { m_model->retryParts(); });
    m_partsBanner->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(m_partsBanner);
    layout->addWidget(body, 1);

    connect(m_model, &RecordingViewerModel::sessionChanged, this, [this] {
        syncHeader();
        syncTransport();
    });
    connect(m_model, &RecordingViewerModel::loadStateChanged, this, &RecordingViewerView::syncHeader);
    connect(m_model, &RecordingViewerModel::framesChanged, this, &RecordingViewerView::syncTransport);
    connect(m_model, &RecordingViewerModel::positionChanged, this, &RecordingViewerView::syncTransport);
    connect(m_model, &RecordingViewerModel::playingChanged, this, &RecordingViewerView::syncTransport);
    connect(m_model, &RecordingViewerModel::followLiveChanged, this, &RecordingViewerView::syncTransport);
    connect(m_model, &RecordingViewerModel::eventsChanged, this, &RecordingViewerView::syncEvents);
    connect(m_model, &RecordingViewerModel::eventsChanged, this, &RecordingViewerView::syncMarkers);
    connect(m_model, &RecordingViewerModel::framesChanged, this, &RecordingViewerView::syncMarkers);
    connect(m_model, &RecordingViewerModel::annotationsChanged, this, &RecordingViewerView::syncMarkers);
    connect(m_model, &RecordingViewerModel::annotationsChanged, this, &RecordingViewerView::syncTabs);
    connect(m_model, &RecordingViewerModel::aiChanged, this, &RecordingViewerView::syncTabs);
    connect(m_model, &RecordingViewerModel::annotationsChanged, m_stage, qOverload<>(&QWidget::update));
    connect(m_model, &RecordingViewerModel::annotationsChanged, this, &RecordingViewerView::syncNotes);
    connect(m_model, &RecordingViewerModel::aiChanged, this, &RecordingViewerView::syncAI);
    connect(m_model, &RecordingViewerModel::sessionChanged, this, &RecordingViewerView::syncAI);
    connect(m_model, &RecordingViewerModel::sessionChanged, this, &RecordingViewerView::syncToolbar);
    connect(m_model, &RecordingViewerModel::sessionChanged, this, &RecordingViewerView::syncEvents);
    connect(m_model, &RecordingViewerModel::aiChanged, this, &RecordingViewerView::syncToolbar);
    new ActionErrorAlert(m_model->actionError(), this);
    // Signals tell only of changes, so each sync runs once by hand. Several buttons, such as those
    // for summary and analysis, have no text until then.
    syncNotes();
    syncAI();
    syncToolbar();
    connect(m_model, &RecordingViewerModel::partsChanged, this, &RecordingViewerView::syncParts);
    connect(m_model, &RecordingViewerModel::partsChanged, m_stage, qOverload<>(&QWidget::update));
    connect(m_model, &RecordingViewerModel::zoomChanged, this, &RecordingViewerView::layoutStage);
    connect(m_model, &RecordingViewerModel::imageChanged, this, &RecordingViewerView::layoutStage);
    layoutStage();
    syncHeader();
    syncTransport();
    syncEvents();
    syncMarkers();
    syncParts();
}

// Shows the banner while some part of the recording could not be loaded. The notes and tabs
// follow, because their empty line and counts depend on which parts have been read.
void RecordingViewerView::syncParts()
{
    const ShownText error = m_model->partsError();
    if (!error.isEmpty())
        m_partsBanner->setMessage(error);
    m_partsBanner->setVisible(!error.isEmpty());
    syncNotes();
    syncTabs();
}

// Switches the scroll area between two ways of sizing the stage: fitted, where the stage takes the
// viewport's size, and zoomed, where it gets a fixed size that can be scrolled. Without an image
// there is nothing to zoom, so that counts as fitted.
void RecordingViewerView::layoutStage()
{
    m_zoom->setText(m_model->zoomLabel());
    const bool fit = m_model->fitsStage() || m_model->image().isNull();
    if (fit) {
        if (!m_stageArea->widgetResizable())
            m_stageArea->setWidgetResizable(true);
        return;
    }
    const QSize viewport = m_stageArea->viewport()->size();
    const QSize zoomed
        = (RecordingViewerModel::zoomBase(m_model->image().size(), viewport) * m_model->zoom()).toSize();
    // Has to be off before the resize, or the scroll area would set the stage back to the
    // viewport's size.
    m_stageArea->setWidgetResizable(false);
    // The stage is at least as large as the viewport in both directions. A zoomed frame of
    // 1500×800 in a viewport of 1000×900 gives 1500×900, and paintEvent centres the frame in it.
    m_stage->resize(zoomed.expandedTo(viewport));
}

bool RecordingViewerView::eventFilter(QObject *watched, QEvent *event)
{
    // A zoomed stage has a fixed size worked out from the viewport, so it is worked out again when
    // that changes. This waits for the event loop, so the viewport's resize is finished before the
    // stage is resized, which may itself change the scroll bars. Fitted stages follow by
    // themselves.
    if (watched == m_stageArea->viewport() && event->type() == QEvent::Resize && !m_model->fitsStage())
        QTimer::singleShot(0, this, &RecordingViewerView::layoutStage);
    return QWidget::eventFilter(watched, event);
}

// A widget can be shown more than once, so start() may be called again on a model that is already
// running. The focus goes to the stage so that its keys work without a click.
void RecordingViewerView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_model->start();
    m_stage->setFocus();
}

void RecordingViewerView::syncHeader()
{
    setHeaderText(m_title, m_model->title());
    setHeaderText(m_subtitle, m_model->subtitle());
    // The overlay covers the page only until there is a session. A later failed load leaves the
    // recording already shown in view.
    const bool missing = !m_model->session();
    m_overlay->setState(m_model->loadState(), missing);
    m_overlay->setVisible(missing);
}

void RecordingViewerView::syncTransport()
{
    const qsizetype count = m_model->frames().size();
    {
        // Otherwise the changes below would send valueChanged, which calls seek, and the model's
        // own position would come back to it as a request. The count goes first because a slider
        // cuts a value to its range, and a new last position could lie outside the old one.
        const QSignalBlocker block(m_scrubber);
        m_scrubber->setCount(count);
        m_scrubber->setValue(int(m_model->position()));
    }
    const std::optional<RecordingFrame> current = m_model->currentFrame();
    // The list is given the frame's own index, the number its events refer to, and nullopt when
    // there is no frame.
    m_events->setCurrentFrameIndex(current ? std::optional(current->index) : std::nullopt);
    m_play->setEnabled(count >= 2);
    m_addNote->setEnabled(m_model->currentFrame().has_value());
    m_play->setIcon(
        Icons::get(m_model->playing() ? QStringLiteral("pause.fill") : QStringLiteral("play.fill")));
    m_play->setToolTip(m_model->playing() ? tr("Pause (Space)") : tr("Play (Space)"));
    m_follow->setVisible(m_model->isLive());
    // Stops setChecked from sending toggled, which would hand the model's own state back to it
    // through setFollowLive.
    const QSignalBlocker blockFollow(m_follow);
    m_follow->setChecked(m_model->followLive());
    m_frameLabel->setText(m_model->frameLabel());
    // syncHeader isn't connected to changes of frames or position, so the subtitle is refreshed
    // here too.
    setHeaderText(m_subtitle, m_model->subtitle());
}

// The sheet is given the frame's index now, so the note belongs to the frame that was on screen at
// the click, even if playback or a live recording moves on. open() returns at once, and the sheet
// deletes itself when it is closed.
void RecordingViewerView::addNote()
{
    const std::optional<RecordingFrame> frame = m_model->currentFrame();
    if (!frame)
        return;
    auto *sheet = new RecordingNoteSheet(frame->index, m_model, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
}

// Builds the AI tab once, with texts and states left open. syncAI fills them in, and it replaces
// only the cards inside m_cards.
QWidget *RecordingViewerView::buildAI()
{
    auto *panel = new QWidget;
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(14);
    QFont headline = font();
    headline.setWeight(QFont::DemiBold);

    auto *summaryHeader = new QHBoxLayout;
    auto *summaryTitle = new QLabel(tr("Summary"));
    summaryTitle->setFont(headline);
    m_summarize = new QPushButton;
    connect(m_summarize, &QPushButton::clicked, this, [this] { detach(m_model->summarize()); });
    summaryHeader->addWidget(summaryTitle);
    summaryHeader->addStretch(1);
    summaryHeader->addWidget(m_summarize);
    m_summaryState = new EmptyLine;
    m_summaryState->setFont(Theme::callout(font()));
    m_summary = new QTextBrowser;
    // A clicked link is then only reported by a signal, not followed, which suits text that comes
    // from the runner.
    m_summary->setOpenLinks(false);
    m_summary->setFrameShape(QFrame::NoFrame);
    m_summary->setMinimumHeight(120);
    column->addLayout(summaryHeader);
    column->addWidget(m_summaryState);
    column->addWidget(m_summary);

    auto *suggestionsHeader = new QHBoxLayout;
    auto *suggestionsTitle = new QLabel(tr("Workflow Suggestions"));
    suggestionsTitle->setFont(headline);
    m_analyze = new QPushButton;
    connect(m_analyze, &QPushButton::clicked, this, [this] { detach(m_model->analyze()); });
    suggestionsHeader->addWidget(suggestionsTitle);
    suggestionsHeader->addStretch(1);
    suggestionsHeader->addWidget(m_analyze);
    m_aiHint = new QLabel;
    m_aiHint->setWordWrap(true);
    m_aiHint->setFont(Theme::callout(font()));
    m_cards = new QWidget;
    auto *cards = new QVBoxLayout(m_cards);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(10);
    column->addLayout(suggestionsHeader);
    column->addWidget(m_aiHint);
    column->addWidget(m_cards);
    column->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setWidget(panel);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    return scroll;
}

void RecordingViewerView::syncAI()
{
    const bool live = m_model->isLive();
    const std::optional<Outside> &summary = m_model->summary();
    m_summarize->setText(summary ? tr("Regenerate") : tr("Summarize"));
    m_summarize->setEnabled(!m_model->summarizing() && !live);
    const bool empty = !summary || summary->isEmpty();
    // A summary that couldn't be read is not known to be none.
    const std::optional<ShownText> &unread = m_model->summaryError();
    // The order decides: work in progress hides everything else, then a failed read, then a
    // summary that is known to be missing. With a summary at hand the line is empty and hidden.
    m_summaryState->setText(m_model->summarizing() ? tr("Summarizing…")
            : empty && unread ? OutsideText::sentence(tr("Couldn't load the summary: %1"), *unread)
            : empty           ? tr("No summary yet.")
                              : QString());
    m_summaryState->setVisible(m_model->summarizing() || empty);
    // Markdown without raw HTML: a summary is the runner's text, never markup to run. As far as a
    // detail shows: a megabyte laid out held the window for minutes. In one edit block, so the
    // paragraph is laid out once, not again at each piece of text the reader inserts (3 s for a
    // paragraph of 400 lines).
    QTextCursor once(m_summary->document());
    once.beginEditBlock();
    m_summary->document()->setMarkdown(
        summary.value_or(Outside()).shown(OutsideText::detailLimit, OutsideText::detailLines),
        QTextDocument::MarkdownFeatures(QTextDocument::MarkdownNoHTML));
    once.endEditBlock();
    m_summary->setVisible(!m_model->summarizing() && !empty);

    const QList<RecordingSuggestion> shown = m_model->visibleSuggestions();
    // Goes by all suggestions, not just the visible ones: after an analysis whose suggestions are
    // all hidden the button still offers to analyze again.
    m_analyze->setText(m_model->suggestions().isEmpty() ? tr("Analyze") : tr("Re-analyze"));
    m_analyze->setEnabled(!m_model->analyzing() && !live);
    if (m_model->analyzing())
        m_aiHint->setText(tr("Looking for repeatable tasks… this can take a minute."));
    else
        m_aiHint->setText(live ? tr("Stop the recording to analyze it.")
                               : tr("Analyze the recording to find steps worth turning into a workflow."));
    m_aiHint->setVisible(m_model->analyzing() || shown.isEmpty());
    syncTabs();

    QLayout *cards = m_cards->layout();
    // takeAt only hands the item over. The layout item doesn't own its widget, so both are
    // deleted, and the loop ends when the layout is empty and takeAt gives null.
    while (QLayoutItem *item = cards->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const RecordingSuggestion &suggestion : shown) {
        // Cards are made anew at every sync. Which ones are open is kept by suggestion id in
        // m_expandedCards, so an open card doesn't fold up when something else changes.
        auto *card = new SuggestionCard(suggestion, m_expandedCards.contains(suggestion.id.key()));
        connect(card, &SuggestionCard::expandedChanged, this, [this, id = suggestion.id.key()](bool open) {
            if (open)
                m_expandedCards.insert(id);
            else
                m_expandedCards.remove(id);
        });
        // The suggestion is copied into the lambda, as the list it comes from ends with this
        // method.
        connect(card, &SuggestionCard::rejectRequested, this,
            [this, suggestion] { detach(m_model->markSuggestion(suggestion, QStringLiteral("rejected"))); });
        connect(
            card, &SuggestionCard::saveRequested, this, [this, suggestion] { saveAsWorkflow(suggestion); });
        cards->addWidget(card);
    }
}

// Opens the sheet without waiting and returns it. The sheet deletes itself on closing, so a caller
// must not keep the bare pointer beyond that.
SaveWorkflowSheet *RecordingViewerView::saveAsWorkflow(const RecordingSuggestion &suggestion)
{
    // The model belongs to the viewer's model: a save goes on after the sheet closes and marks the
    // suggestion only while the viewer is there.
    RecordingViewerModel *viewer = m_model; // the save model's parent: alive whenever it runs
    auto *save = new SaveWorkflowModel(
        m_app, suggestion,
        [viewer, suggestion] { return viewer->markSuggestion(suggestion, QStringLiteral("approved")); },
        m_model);
    auto *sheet = new SaveWorkflowSheet(
        *save, [app = &m_app] { app->setSelection(SidebarItem::Workflows); }, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    // Once the sheet is closed and no save runs, the model has nothing left to do.
    connect(sheet, &QObject::destroyed, save, [save] {
        if (!save->saving())
            save->deleteLater();
        else
            QObject::connect(save, &SaveWorkflowModel::changed, save, [save] {
                // deleteLater, because this runs inside a signal of the very object to be deleted.
                // Calling it again at a further changed signal does no harm.
                if (!save->saving())
                    save->deleteLater();
            });
    });
    sheet->open();
    return sheet;
}

void RecordingViewerView::syncToolbar()
{
    const bool redact = m_model->redactKeys();
    m_hideKeys->setIcon(Icons::get(redact ? QStringLiteral("eye.slash") : QStringLiteral("eye")));
    m_hideKeys->setToolTip(redact ? tr("Typed keys are hidden") : tr("Hide typed keys in the event list"));
    const bool loaded = m_model->session().has_value();
    m_export->setEnabled(loaded);
    const bool stop = loaded && m_model->isLive();
    m_stopOrAnalyze->setText(stop ? tr("Stop Recording") : tr("Analyze with AI"));
    m_stopOrAnalyze->setIcon(Icons::get(stop ? QStringLiteral("stop.fill") : QStringLiteral("sparkles")));
    // Without a session the button is off. A live recording can be stopped at any time, even
    // during an analysis, while a finished one can be analyzed only when no analysis is running.
    m_stopOrAnalyze->setEnabled(stop || (loaded && !m_model->analyzing()));
}

void RecordingViewerView::syncNotes()
{
    // The list is rebuilt in the order of sortedNotes, and nothing else may be added to it: the
    // click and menu handlers take a row number as an index into that same list.
    m_notes->clear();
    const QLocale locale;
    for (const RecordingAnnotation &note : m_model->sortedNotes()) {
        QString line = tr("Frame %1").arg(note.frameIndex);
        if (note.timestamp)
            line += u" · " + locale.toString(note.timestamp->toLocalTime().time(), QLocale::LongFormat);
        // An item's lines are one paragraph to the layout: the note's direction ends with it.
        m_notes->addItem(
            OutsideText::sentence(QStringLiteral("%1\n%2"), note.text, OutsideText::Ours { line }));
    }
    // Notes that haven't been read leave the list blank without this line, since it isn't known
    // that there are none.
    m_notesEmpty->setVisible(m_model->notesLoaded() && m_model->annotations().isEmpty());
}

void RecordingViewerView::syncEvents()
{
    // Comes before the events are set, so new rows don't go in under the old setting.
    m_events->setRedactKeys(m_model->hidesKeys());
    m_events->setPaging(m_model->eventsExhausted(), m_model->loadingEvents());
    m_events->setEvents(m_model->events());
    syncTabs();
}

void RecordingViewerView::syncMarkers()
{
    m_scrubber->setMarkers(m_model->markers());
    m_scrubber->setNotes(m_model->noteMarkers());
}

void RecordingViewerView::syncTabs()
{
    // A count the runner never sent is none: the tab goes without it.
    const qsizetype events = m_model->events().size();
    // While more pages remain the number is only what has been loaded so far and gets a plus:
    // "Events (200+)" turns into "Events (350)" once the last page is in.
    m_inspector->setTabText(0,
        m_model->eventsLoaded() ? tr("Events (%1%2)")
                                      .arg(events)
                                      .arg(m_model->eventsExhausted() ? QString() : QStringLiteral("+"))
                                : tr("Events"));
    m_inspector->setTabText(
        1, m_model->notesLoaded() ? tr("Notes (%1)").arg(m_model->annotations().size()) : tr("Notes"));
    // Counts the visible suggestions, the same ones syncAI makes cards for, so the number matches
    // the tab's content.
    m_inspector->setTabText(
        2, m_model->suggestionsLoaded() ? tr("AI (%1)").arg(m_model->visibleSuggestions().size()) : tr("AI"));
}

} // namespace Pelorin

#include "moc_RecordingViewerView.cpp"
