/*
 * Draws a fetched image, or a placeholder with a symbol and caption, from the state of the model
 * it owns. A path goes to the model, and each change of the model comes back through refresh(),
 * which sets the child widgets' visibility, places them and asks for a new layout and paint. The
 * symbol and caption are painted while the spinner, reason and button are real children, so
 * paintEvent() and resizeEvent() each work out the same vertical stack. A change to a gap or to
 * the caption's size has to be made in both, and in failureHeight().
 */
#include "Widgets/ArtifactImage.h"

#include "Platform/FileReveal.h"
#include "Shared/OutsideText.h"
#include "Widgets/Icons.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/Theme.h"

#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace Pelorin {

namespace {

constexpr int placeholderHeight = 120;
constexpr qreal cornerRadius = 6;
constexpr int symbolSize = 22;

} // namespace

ArtifactImage::ArtifactImage(RunnerSupervisor &supervisor, const std::optional<QString> &path,
    std::optional<int> maxHeight, QWidget *parent)
    : QWidget(parent)
    , m_model(supervisor)
    , m_maxHeight(maxHeight)
    , m_spinner(new BusyIndicator(16, this))
    , m_reason(new QLabel(this))
    , m_again(new QPushButton(tr("Try Again"), this))
{
    m_again->hide();
    connect(m_again, &QPushButton::clicked, this, [this] { m_model.retry(); });
    m_reason->setTextFormat(Qt::PlainText);
    m_reason->setWordWrap(true);
    m_reason->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_reason->hide();
    QFont caption = font();
    caption.setPointSizeF(font().pointSizeF() * 0.85);
    m_reason->setFont(caption);
    // The palette holds a copy of the colour, so it has to be set again at each change of scheme.
    const auto tint = [this] {
        QPalette palette = m_reason->palette();
        palette.setColor(QPalette::WindowText, Theme::secondaryLabel());
        m_reason->setPalette(palette);
    };
    tint();
    connect(&Theme::instance(), &Theme::schemeChanged, this, tint);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    if (m_maxHeight)
        setMaximumHeight(*m_maxHeight);
    connect(&m_model, &ArtifactImageModel::changed, this, &ArtifactImage::refresh);
    connect(&Theme::instance(), &Theme::schemeChanged, this, qOverload<>(&QWidget::update));
    m_model.setPath(path);
    // Called by hand because setPath() emits nothing when the address stays absent; without this a
    // widget made with no path would not hide.
    refresh();
}

void ArtifactImage::setPath(const std::optional<QString> &path)
{
    m_model.setPath(path);
}

void ArtifactImage::refresh()
{
    // Shown again only if it was this that hid it: a top-level widget must not pop up by itself.
    const bool none = m_model.phase() == ArtifactImageModel::Phase::None;
    if (none && !m_hiddenForNoPath) {
        hide();
        m_hiddenForNoPath = true;
    } else if (!none && m_hiddenForNoPath) {
        show();
        m_hiddenForNoPath = false;
    }
    m_spinner->setVisible(m_model.phase() == ArtifactImageModel::Phase::Loading);
    // At most two lines of it: the placeholder keeps its height.
    m_reason->setText(OutsideText::shownPart(m_model.failure(), 200, 2));
    // A failed fetch whose image came from disk counts as showing an image: neither the reason nor
    // the button appears over it.
    const bool failed = !showsImage() && m_model.phase() == ArtifactImageModel::Phase::Failed;
    m_reason->setVisible(failed && !m_model.failure().isEmpty());
    m_again->setVisible(failed);
    // Texts and visibility can change while the size stays, and then Qt sends no resize. It comes
    // after the setVisible() calls because it reads them, and the null is fine as the event is not
    // used.
    resizeEvent(nullptr);
    updateGeometry();
    update();
}

bool ArtifactImage::showsImage() const
{
    return !m_model.image().isNull();
}

QString ArtifactImage::placeholderText() const
{
    if (showsImage())
        return {};
    switch (m_model.phase()) {
    case ArtifactImageModel::Phase::Loading:
        return tr("Loading…");
    case ArtifactImageModel::Phase::Failed:
        return tr("Screenshot unavailable");
    default:
        return {};
    }
}

QString ArtifactImage::placeholderSymbol() const
{
    return m_model.phase() == ArtifactImageModel::Phase::Failed
        ? QStringLiteral("photo.badge.exclamationmark")
        : QStringLiteral("photo");
}

int ArtifactImage::heightForWidth(int width) const
{
    int height = placeholderHeight;
    if (showsImage()) {
        const QSize size = m_model.image().size();
        // An image of 1600 by 900 at width 400 gives 400 * 900 / 1600 = 225, or 200 under a
        // maxHeight of 200. The product is taken in 64 bits so that it can't overflow, and a null
        // size can't divide by zero.
        height = int(qint64(width) * size.height() / std::max(1, size.width()));
    }
    return m_maxHeight ? std::min(height, *m_maxHeight) : height;
}

QSize ArtifactImage::sizeHint() const
{
    // A narrow image asks for no more than its own width; one 1600 wide asks for 480.
    const int width = showsImage() ? std::min(m_model.image().width(), 480) : 240;
    return { width, heightForWidth(width) };
}

void ArtifactImage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (showsImage()) {
        const QImage &image = m_model.image();
        QSizeF fitted = QSizeF(image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
        // Centres the fitted image: 1600 by 900 in a widget of 400 by 200 becomes about 355.6 by
        // 200, with 22.2 free on each side.
        const QRectF target(
            QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        QPainterPath clip;
        clip.addRoundedRect(target, cornerRadius, cornerRadius);
        p.setClipPath(clip);
        p.drawImage(target, image);
        p.setClipping(false);
        // Only a fetched image gets the outline, not one read from disk after a failure. Inset by
        // half its width of 0.5, the line stays inside the image's edge.
        if (m_model.phase() == ArtifactImageModel::Phase::Loaded) {
            p.setPen(QPen(Theme::separator(), 0.5));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(target.adjusted(0.25, 0.25, -0.25, -0.25), cornerRadius, cornerRadius);
        }
        return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::withAlpha(Theme::quaternaryFill(), 0.4));
    p.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);

    QFont caption = font();
    caption.setPointSizeF(font().pointSizeF() * 0.85);
    const int textHeight = QFontMetrics(caption).height();
    // The failure's children count in the stack, so all of it is centred together. With height
    // 120, a caption 14 high and 40 for the failure, top is (120 - 22 - 6 - 14 - 40) / 2 = 19.
    const int top = (height() - symbolSize - 6 - textHeight - failureHeight()) / 2;
    p.drawPixmap((width() - symbolSize) / 2, top,
        Icons::pixmap(placeholderSymbol(), symbolSize, Theme::secondaryLabel(), devicePixelRatioF()));
    p.setFont(caption);
    p.setPen(Theme::secondaryLabel());
    p.drawText(QRect(0, top + symbolSize + 6, width(), textHeight), Qt::AlignHCenter, placeholderText());
}

int ArtifactImage::failureHeight() const
{
    int height = 0;
    // isHidden() tells what refresh() decided; isVisible() would also be false while a parent
    // isn't shown yet, and the height would come out too small.
    if (!m_reason->isHidden())
        height += 4
            + std::min(
                m_reason->heightForWidth(std::max(1, width() - 16)), 2 * m_reason->fontMetrics().height());
    if (!m_again->isHidden())
        height += 6 + m_again->sizeHint().height();
    return height;
}

void ArtifactImage::resizeEvent(QResizeEvent *)
{
    // Placed before the early return, since the button is hidden while the spinner runs.
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    // Enough for the reason too: refresh() never shows it without the button.
    if (m_again->isHidden())
        return;
    QFont caption = font();
    caption.setPointSizeF(font().pointSizeF() * 0.85);
    // The bottom of the painted caption: with the numbers of paintEvent(), 19 + 22 + 6 + 14 = 61.
    // The children go below it.
    int y = (height() - symbolSize - 6 - QFontMetrics(caption).height() - failureHeight()) / 2 + symbolSize
        + 6 + QFontMetrics(caption).height();
    if (!m_reason->isHidden()) {
        const int reason = std::min(
            m_reason->heightForWidth(std::max(1, width() - 16)), 2 * m_reason->fontMetrics().height());
        m_reason->setGeometry(8, y + 4, std::max(1, width() - 16), reason);
        y += 4 + reason;
    }
    const QSize button = m_again->sizeHint();
    m_again->setGeometry((width() - button.width()) / 2, y + 6, button.width(), button.height());
}

QMenu *ArtifactImage::makeContextMenu()
{
    // An image read from disk after a failed fetch has no menu. The check of url() also covers the
    // dereference below.
    if (m_model.phase() != ArtifactImageModel::Phase::Loaded || !m_model.url())
        return nullptr;
    auto *menu = new QMenu(this);
    // Copied into the action, so an open menu keeps its address when the model moves on to
    // another.
    const QUrl url = *m_model.url();
    // The address is an http(s) one by construction, never a local program.
    menu->addAction(tr("Open in Browser"), this, [url] { QDesktopServices::openUrl(url); });
    if (m_model.isLocalPath()) {
        const QString path = *m_model.path();
        menu->addAction(tr("Show in Folder"), this, [path] {
            const QString folder = QFileInfo(path).absolutePath();
            revealFile(path, [folder] { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); });
        });
    }
    return menu;
}

void ArtifactImage::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = makeContextMenu();
    if (!menu)
        return;
    // popup() returns at once, so the menu can't be deleted here; it deletes itself when closed,
    // and each request builds a new one.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace Pelorin

#include "moc_ArtifactImage.cpp"
