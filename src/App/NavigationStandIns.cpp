/*
 * Builds simple widgets and pixmaps: centred messages, a brand square and an initials avatar.
 * placeholderPage() and agentPanel() differ only in the words and symbol they pass to message().
 * The widgets are returned without a parent, so the caller has to place or delete them. Theme
 * colours are painted into the pixmaps when they are made, so a later theme change does not alter
 * them.
 */
#include "App/NavigationStandIns.h"

#include "AppModel/AppModel.h"
#include "Widgets/Icons.h"
#include "Widgets/Theme.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace Pelorin::StandIns {

namespace {

QWidget *message(const QString &symbol, const QString &title, const QString &detail)
{
    auto *w = new QWidget;
    auto *layout = new QVBoxLayout(w);
    layout->addStretch(1);
    auto *icon = new QLabel;
    icon->setPixmap(Icons::pixmap(symbol, 40, Theme::secondaryLabel(), w->devicePixelRatioF()));
    auto *heading = new QLabel(title);
    QFont f = heading->font();
    // Scales the label's own font, so 10 points become 13.
    f.setPointSizeF(f.pointSizeF() * 1.3);
    f.setWeight(QFont::DemiBold);
    heading->setFont(f);
    auto *text = new QLabel(detail);
    text->setForegroundRole(QPalette::PlaceholderText);
    // The texts take the column's width and wrap in it: a narrow column (the agent's) must not cut
    // a centred line at both ends.
    for (QLabel *label : { heading, text }) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
    }
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addWidget(heading);
    layout->addWidget(text);
    layout->addStretch(1);
    return w;
}

} // namespace

QWidget *placeholderPage(const QString &title, const QString &symbol)
{
    return message(symbol, title, QStringLiteral("This page is on its way."));
}

QWidget *agentPanel(AppModel &)
{
    return message(QStringLiteral("sparkles"), QStringLiteral("Ask Pelorin"),
        QStringLiteral("The Pelorin agent answers questions about your apps here."));
}

QWidget *brandMark(int size)
{
    auto *label = new QLabel;
    // Sized in device pixels but painted in logical ones: a mark of 28 at a ratio of 2 has 56
    // pixels a side, while the drawing below still uses 28.
    QPixmap pixmap(QSize(size, size) * label->devicePixelRatioF());
    pixmap.setDevicePixelRatio(label->devicePixelRatioF());
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::accent());
    p.drawRoundedRect(QRectF(0, 0, size, size), size * 0.25, size * 0.25);
    QFont f = label->font();
    f.setPixelSize(int(size * 0.6));
    f.setWeight(QFont::Bold);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, QStringLiteral("P"));
    // Ends painting before the pixmap is handed to the label, so no painter is active on data they
    // share.
    p.end();
    label->setPixmap(pixmap);
    label->setFixedSize(size, size);
    return label;
}

QPixmap avatar(const QString &name, int size, qreal dpr)
{
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::withAlpha(Theme::accent(), 0.85));
    p.drawEllipse(QRectF(0, 0, size, size));
    QString initials;
    // Takes the first letter of at most two words, so "one two three" gives "OT". Repeated spaces
    // add no empty words, and an empty name leaves a plain disc.
    for (const QString &part : name.split(u' ', Qt::SkipEmptyParts).mid(0, 2))
        initials += part.left(1).toUpper();
    QFont f;
    f.setPixelSize(int(size * 0.4));
    f.setWeight(QFont::DemiBold);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, initials);
    return pixmap;
}

} // namespace Pelorin::StandIns
