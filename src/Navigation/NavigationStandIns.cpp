/*
 * Builds simple widgets in code: centred message pages, a page that stays behind a sign-in, and a
 * drawn mark and avatar. message() lays out the text pages, and cloudGate() adds a button and an
 * error line to one of them before gate() stacks it with the real page. From then on signals of
 * the CloudSession switch the stack and update the error. The functions return widgets without a
 * parent, so the caller has to place or delete them.
 */
#include "Navigation/NavigationStandIns.h"

#include "AppModel/AppModel.h"
#include "PelorinKit/CloudSession.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerSupervisor.h"
#include "Shared/TaskRunner.h"
#include "Widgets/Icons.h"
#include "Widgets/Theme.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QSysInfo>
#include <QVBoxLayout>

namespace Pelorin::StandIns {

namespace {

// The stretches at both ends centre the content vertically. cloudGate() relies on this layout: a
// QVBoxLayout whose last item is a stretch.
QWidget *message(const QString &symbol, const QString &title, const QString &detail)
{
    auto *w = new QWidget;
    auto *layout = new QVBoxLayout(w);
    layout->addStretch(1);
    auto *icon = new QLabel;
    icon->setPixmap(Icons::pixmap(symbol, 40, Theme::secondaryLabel(), w->devicePixelRatioF()));
    auto *heading = new QLabel(title);
    QFont f = heading->font();
    // The heading is scaled from the label's own font, so 10 points become 13.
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

// Shows `page` while `open()` holds, else `closed`.
QWidget *gate(QWidget *page, QWidget *closed, const std::function<bool()> &open)
{
    auto *w = new QWidget;
    auto *stack = new QStackedLayout(w);
    // The order fixes the indexes: 0 is the closed page and 1 the real one. open() is asked just
    // once here, so a caller whose condition can change has to switch the stack itself, as
    // cloudGate() does.
    stack->addWidget(closed);
    stack->addWidget(page);
    stack->setCurrentIndex(open() ? 1 : 0);
    return w;
}

} // namespace

QWidget *cloudGate(AppModel &app, QWidget *page)
{
    // The lambdas below hold this session by reference, so it has to outlive the widgets built
    // here.
    CloudSession &cloud = app.cloud();
    const auto open = [&cloud] { return cloud.user().has_value(); };
    auto *closed = message(QStringLiteral("person.crop.circle"), QStringLiteral("Sign in to Pelorin Cloud"),
        QStringLiteral(
            "Usage metrics, users & revenue, production errors and billing for every app you ship."));
    closed->setObjectName(QStringLiteral("cloudSignIn"));
    // The same browser sign-in as the account icon's menu.
    auto *signIn = new QPushButton(QStringLiteral("Sign In with Browser"), closed);
    signIn->setDefault(true);
    QObject::connect(signIn, &QPushButton::clicked, closed,
        [&cloud] { detach(cloud.signIn(QSysInfo::machineHostName())); });
    auto *error = new QLabel(closed);
    error->setObjectName(QStringLiteral("cloudSignInError"));
    error->setWordWrap(true);
    error->setAlignment(Qt::AlignCenter);
    error->setMaximumWidth(420);
    error->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::color(NamedColor::Red).name()));
    // The cast holds because message() gives its widget a QVBoxLayout.
    auto *column = static_cast<QVBoxLayout *>(closed->layout());
    // count() - 1 is the place just before the closing stretch. The column starts with five items,
    // so the space goes in at 4, the button at 5 and the error at 6, and the stretch ends up at 7.
    column->insertSpacing(column->count() - 1, 8);
    column->insertWidget(column->count() - 1, signIn, 0, Qt::AlignHCenter);
    column->insertWidget(column->count() - 1, error, 0, Qt::AlignHCenter);
    const auto showError = [&cloud, error] {
        error->setText(cloud.lastError().value_or(QString()));
        error->setVisible(cloud.lastError().has_value());
    };
    // An error that is already set gives no signal, so it is shown once by hand; without an error
    // the label is hidden and takes no room.
    showError();
    QObject::connect(&cloud, &CloudSession::lastErrorChanged, error, showError);

    QWidget *w = gate(page, closed, open);
    auto *stack = static_cast<QStackedLayout *>(w->layout());
    // Uses the same indexes as gate(). With w as the context, the connection ends when the widget
    // is destroyed.
    QObject::connect(
        &cloud, &CloudSession::stateChanged, w, [stack, open] { stack->setCurrentIndex(open() ? 1 : 0); });
    return w;
}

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
    // The pixmap has the screen's real pixels while the painter works in logical units: size 32 at
    // a ratio of 2 makes 64 × 64 pixels, drawn on from 0 to 32.
    QPixmap pixmap(QSize(size, size) * label->devicePixelRatioF());
    pixmap.setDevicePixelRatio(label->devicePixelRatioF());
    // A new pixmap has undefined content, and the area outside the rounded corners is never
    // painted.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::accent());
    p.drawRoundedRect(QRectF(0, 0, size, size), size * 0.25, size * 0.25);
    QFont f = label->font();
    // The letter follows the size: 32 × 0.6 = 19.2, cut to 19 pixels.
    f.setPixelSize(int(size * 0.6));
    f.setWeight(QFont::Bold);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, QStringLiteral("P"));
    // Painting has to end before the label takes the pixmap.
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
    // Takes the first letter of the first two words, so "red green blue" gives "RG". Repeated
    // spaces make no empty parts, and an empty name leaves a plain disc.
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
