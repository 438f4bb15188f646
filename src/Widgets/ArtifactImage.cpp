#include "Widgets/ArtifactImage.h"

#include "Platform/FileReveal.h"
#include "Widgets/Icons.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/Theme.h"

#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace Pelorin {

namespace {

constexpr int placeholderHeight = 120;
constexpr qreal cornerRadius = 6;

} // namespace

ArtifactImage::ArtifactImage(RunnerSupervisor &supervisor, const std::optional<QString> &path,
    std::optional<int> maxHeight, QWidget *parent)
    : QWidget(parent)
    , m_model(supervisor)
    , m_maxHeight(maxHeight)
    , m_spinner(new BusyIndicator(16, this))
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    if (m_maxHeight)
        setMaximumHeight(*m_maxHeight);
    connect(&m_model, &ArtifactImageModel::changed, this, &ArtifactImage::refresh);
    connect(&Theme::instance(), &Theme::schemeChanged, this, qOverload<>(&QWidget::update));
    m_model.setPath(path);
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
        height = int(qint64(width) * size.height() / std::max(1, size.width()));
    }
    return m_maxHeight ? std::min(height, *m_maxHeight) : height;
}

QSize ArtifactImage::sizeHint() const
{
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
        const QRectF target(
            QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        QPainterPath clip;
        clip.addRoundedRect(target, cornerRadius, cornerRadius);
        p.setClipPath(clip);
        p.drawImage(target, image);
        p.setClipping(false);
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
    const int symbolSize = 22;
    const int textHeight = QFontMetrics(caption).height();
    const int top = (height() - symbolSize - 6 - textHeight) / 2;
    p.drawPixmap((width() - symbolSize) / 2, top,
        Icons::pixmap(placeholderSymbol(), symbolSize, Theme::secondaryLabel(), devicePixelRatioF()));
    p.setFont(caption);
    p.setPen(Theme::secondaryLabel());
    p.drawText(QRect(0, top + symbolSize + 6, width(), textHeight), Qt::AlignHCenter, placeholderText());
}

void ArtifactImage::resizeEvent(QResizeEvent *)
{
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
}

QMenu *ArtifactImage::makeContextMenu()
{
    if (m_model.phase() != ArtifactImageModel::Phase::Loaded || !m_model.url())
        return nullptr;
    auto *menu = new QMenu(this);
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
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace Pelorin

#include "moc_ArtifactImage.cpp"
