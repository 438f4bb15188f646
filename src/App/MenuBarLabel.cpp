/*
 * Keeps a system tray icon in step with the supervisor's phase and the model's running job count.
 * Both change signals lead to refresh(), which reads the current values, turns them into a symbol
 * name and a count text, and has icon() paint them into a new pixmap. The static functions work
 * from their arguments alone, so they can be called without an instance. Without a tray the object
 * still hands its callback to the model, and refresh() does nothing.
 */
#include "App/MenuBarLabel.h"

#include "AppModel/AppModel.h"
#include "Runner/RunnerStatusColor.h"
#include "Widgets/Theme.h"

#include <QCursor>
#include <QPainter>
#include <QPainterPath>
#include <QSystemTrayIcon>

namespace Pelorin {

MenuBarLabel::MenuBarLabel(
    AppModel &model, std::function<void()> openMainWindow, bool useTray, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_openMainWindow(std::move(openMainWindow))
{
    // The parameter was moved into m_openMainWindow by the initializer list, so the model is given
    // a copy of the member; the parameter itself must not be used here.
    m_model.openMainWindow = m_openMainWindow;
    if (useTray) {
        m_tray = new QSystemTrayIcon(this);
        m_tray->setToolTip(QStringLiteral("Pelorin"));
        connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::DoubleClick)
                return;
            // The geometry can be empty where the platform does not report the item's place; the
            // cursor position then serves as the anchor.
            const QRect area = m_tray->geometry();
            Q_EMIT clicked(area.isValid() && !area.isEmpty() ? area.center() : QCursor::pos());
        });
    }
    connect(&m_model.supervisor(), &RunnerSupervisor::phaseChanged, this, &MenuBarLabel::refresh);
    connect(&m_model, &AppModel::activeRunsChanged, this, &MenuBarLabel::refresh);
    // Sets the first icon before show(), because Qt warns about a tray item that is shown without
    // one.
    refresh();
    if (m_tray)
        m_tray->show();
}

QString MenuBarLabel::symbol(RunnerSupervisor::Phase::Kind phase, int runningJobs)
{
    using Kind = RunnerSupervisor::Phase::Kind;
    // The job count matters only while Running: two jobs give the filled eye there, but Starting
    // with two jobs still gives the dotted circle. There is no default label, so a compiler that
    // checks enum switches can point out a newly added kind.
    switch (phase) {
    case Kind::Running:
        return runningJobs > 0 ? QStringLiteral("eye.circle.fill") : QStringLiteral("eye.circle");
    case Kind::Starting:
    case Kind::Unhealthy:
    case Kind::Restarting:
        return QStringLiteral("circle.dotted");
    case Kind::Failed:
        return QStringLiteral("exclamationmark.triangle");
    case Kind::Idle:
    case Kind::Stopped:
        break;
    }
    return QStringLiteral("eye.slash");
}

QString MenuBarLabel::symbol() const
{
    return symbol(m_model.supervisor().phase().kind(), m_model.runningJobs());
}

QString MenuBarLabel::text() const
{
    // The phase is not consulted, so an Unhealthy runner with 3 jobs shows the dotted circle with
    // a badge of 3.
    const int jobs = m_model.runningJobs();
    return jobs > 0 ? QString::number(jobs) : QString();
}

namespace {

// The lids are two quadratic curves whose control points lie on the box's top and bottom edges, so
// each curve reaches only halfway there. In a box 10 high the lids peak 2.5 from the centre line,
// and the pupil's radius of 2 fits between them. The painter's pen and brush are left changed for
// the caller.
void drawEye(QPainter &p, const QRectF &box, const QColor &color)
{
    QPainterPath eye;
    eye.moveTo(box.left(), box.center().y());
    eye.quadTo(box.center().x(), box.top(), box.right(), box.center().y());
    eye.quadTo(box.center().x(), box.bottom(), box.left(), box.center().y());
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color, box.width() * 0.09));
    p.drawPath(eye);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    const double r = box.height() * 0.2;
    p.drawEllipse(box.center(), r, r);
}

} // namespace

QIcon MenuBarLabel::icon(const QString &symbol, const QString &text, const QColor &color, int size)
{
    // Twice the pixels at a ratio of 2 keeps the drawing coordinates at 0 to `size`: a size of 32
    // gives 64 by 64 pixels, still painted as 32 by 32.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    // With a count the glyph moves into the top-left 72 % to make room for the badge; at size 32
    // it ends at about 23 while the badge starts at 12.8, so the two overlap.
    const QRectF glyph
        = text.isEmpty() ? QRectF(s * 0.08, s * 0.08, s * 0.84, s * 0.84) : QRectF(0, 0, s * 0.72, s * 0.72);
    // A pen is centred on its path, so the ring is inset by a full stroke to keep the outline
    // inside the glyph.
    const double stroke = glyph.width() * 0.09;
    const QRectF ring = glyph.adjusted(stroke, stroke, -stroke, -stroke);
    const QRectF eyeBox
        = ring.adjusted(ring.width() * 0.2, ring.height() * 0.3, -ring.width() * 0.2, -ring.height() * 0.3);

    if (symbol == u"eye.circle.fill") {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(ring);
        drawEye(p, eyeBox, Qt::white);
    } else if (symbol == u"eye.circle") {
        p.setPen(QPen(color, stroke));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(ring);
        drawEye(p, eyeBox, color);
    } else if (symbol == u"circle.dotted") {
        // Relies on the painter's initial empty brush: with a brush set beforehand the ring would
        // be filled.
        QPen pen(color, stroke * 1.4, Qt::DotLine, Qt::RoundCap);
        p.setPen(pen);
        p.drawEllipse(ring);
    } else if (symbol == u"exclamationmark.triangle") {
        QPainterPath triangle;
        triangle.moveTo(ring.center().x(), ring.top());
        triangle.lineTo(ring.right(), ring.bottom());
        triangle.lineTo(ring.left(), ring.bottom());
        triangle.closeSubpath();
        p.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(triangle);
        const double x = ring.center().x();
        p.drawLine(
            QPointF(x, ring.top() + ring.height() * 0.35), QPointF(x, ring.top() + ring.height() * 0.68));
        p.drawPoint(QPointF(x, ring.top() + ring.height() * 0.82));
    } else {
        // Any name not matched above also ends here, as a slashed eye.
        drawEye(p, ring.adjusted(0, ring.height() * 0.2, 0, -ring.height() * 0.2), color);
        p.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(ring.topLeft() + QPointF(ring.width() * 0.1, ring.height() * 0.05),
            ring.bottomRight() - QPointF(ring.width() * 0.1, ring.height() * 0.05));
    }

    if (!text.isEmpty()) {
        // Drawn last so that it covers the glyph's lower right part.
        const QRectF badge(s * 0.4, s * 0.4, s * 0.6, s * 0.6);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xff, 0x3b, 0x30));
        p.drawEllipse(badge);
        QFont font;
        font.setBold(true);
        // Longer text gets a smaller font: at size 32 the badge is 19.2 high, so one digit is 13
        // pixels and two are 9. The cap below goes by length, so "100" becomes "99+".
        font.setPixelSize(int(badge.height() * (text.size() > 1 ? 0.5 : 0.7)));
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(badge, Qt::AlignCenter, text.size() > 2 ? QStringLiteral("99+") : text);
    }
    p.end();
    return QIcon(pixmap);
}

void MenuBarLabel::refresh()
{
    if (!m_tray)
        return;
    const auto phase = m_model.supervisor().phase();
    m_tray->setIcon(icon(symbol(), text(), Theme::color(statusColor(phase))));
}

} // namespace Pelorin

#include "moc_MenuBarLabel.cpp"
