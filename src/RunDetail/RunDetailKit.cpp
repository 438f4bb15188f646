/*
 * Supplies the run detail views with ready-made labels, tinted rows and desktop actions. Colours
 * come in as functions that are called when something is drawn, so symbols and banners can follow
 * the theme without being rebuilt.
 */
#include "RunDetail/RunDetailKit.h"

#include "Platform/FileReveal.h"
#include "Widgets/EmptyState.h"
#include "Widgets/Icons.h"
#include "Widgets/Theme.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace Pelorin {

RunDetailViewHooks RunDetailViewHooks::withDefaults() const
{
    // Works on a copy, so the original hooks stay as they were and any hook already set is kept.
    RunDetailViewHooks out = *this;
    if (!out.openUrl)
        out.openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    if (!out.reveal)
        out.reveal = [](const QString &path) {
            // The second argument is the fallback: it opens a directory itself, or for a file the
            // folder that holds it.
            revealFile(path, [path] {
                const QFileInfo info(path);
                QDesktopServices::openUrl(QUrl::fromLocalFile(info.isDir() ? path : info.absolutePath()));
            });
        };
    return out;
}

namespace RunDetailKit {

QWidget *unavailable(const QString &symbol, const ShownText &title, const ShownText &description,
    int minHeight, QWidget *parent)
{
    auto *view = new EmptyState(symbol, title, description, parent);
    view->setMinimumHeight(minHeight);
    view->titleLabel()->setObjectName(QStringLiteral("unavailableTitle"));
    view->messageLabel()->setObjectName(QStringLiteral("unavailableDescription"));
    return view;
}

QLabel *secondary(const QString &text, bool caption)
{
    auto *label = new QLabel(text);
    // QLabel guesses the format by default and would render text such as "<b>x</b>" as markup;
    // here it appears as typed.
    label->setTextFormat(Qt::PlainText);
    // A palette role rather than a fixed colour, so the label follows palette changes.
    label->setForegroundRole(QPalette::PlaceholderText);
    if (caption) {
        QFont font = label->font();
        font.setPointSizeF(font.pointSizeF() * 0.85);
        label->setFont(font);
    }
    return label;
}

QLabel *caption(const QString &text, bool semibold)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    if (semibold)
        font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

QLabel *symbolLabel(const QString &symbol, std::function<QColor()> tint, int size)
{
    auto *label = new QLabel;
    label->setFixedSize(size, size);
    label->setPixmap(Icons::pixmap(symbol, size, tint(), label->devicePixelRatioF()));
    // The label is the connection's context object, so the connection ends with it and the lambda
    // never touches a deleted label. The symbol, tint and size are captured by value because they
    // must outlive this call.
    QObject::connect(&Theme::instance(), &Theme::schemeChanged, label, [label, symbol, tint, size] {
        label->setPixmap(Icons::pixmap(symbol, size, tint(), label->devicePixelRatioF()));
    });
    return label;
}

void copyToClipboard(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

} // namespace RunDetailKit

// The tint must hold a callable: paintEvent() calls it without a test, and an empty std::function
// throws when called.
RunDetailBanner::RunDetailBanner(std::function<QColor()> tint, double opacity, QWidget *parent)
    : QWidget(parent)
    , m_tint(std::move(tint))
    , m_opacity(opacity)
{ }

void RunDetailBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    // The colour is fetched on each paint and only its alpha is replaced, so an opacity of 0.10
    // leaves a faint wash behind the row's text.
    painter.fillPath(path, Theme::withAlpha(m_tint(), m_opacity));
}

} // namespace Pelorin

#include "moc_RunDetailKit.cpp"
