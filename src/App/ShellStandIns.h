#pragma once
// Placeholders for shared pieces that land with the widget kit and the workflow editor; each is the
// smallest shape the shell needs and goes when the real one arrives.
#include "Runner/RunnerSupervisor.h"

#include <QAbstractButton>
#include <QColor>
#include <QCoroTask>
#include <QCursor>
#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QPalette>
#include <QStringList>
#include <QWidget>
#include <functional>

namespace Pelorin {

// The colour of a runner phase.
inline QColor statusColor(const RunnerSupervisor::Phase &phase)
{
    using Kind = RunnerSupervisor::Phase::Kind;
    switch (phase.kind()) {
    case Kind::Running:
        return QColor(0x34, 0xc7, 0x59);
    case Kind::Starting:
    case Kind::Restarting:
    case Kind::Unhealthy:
        return QColor(0xff, 0x9f, 0x0a);
    case Kind::Failed:
        return QColor(0xff, 0x3b, 0x30);
    case Kind::Idle:
    case Kind::Stopped:
        break;
    }
    return QColor(0x8e, 0x8e, 0x93);
}

// A filled dot of one colour.
class StatusDot : public QWidget
{
public:
    StatusDot(QColor color, int size, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_color(color)
    {
        setFixedSize(size, size);
    }
    void setColor(QColor color)
    {
        m_color = color;
        update();
    }
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawEllipse(rect());
    }

private:
    QColor m_color;
};

// A plain button that shows the pointing hand.
inline void applyPointerButtonStyle(QAbstractButton *button)
{
    button->setCursor(Qt::PointingHandCursor);
}

// A design symbol as a themed icon; empty where the theme has none.
inline QIcon symbolIcon(const QString &symbol)
{
    static const QHash<QString, QString> themed {
        { QStringLiteral("macwindow"), QStringLiteral("window-new") },
        { QStringLiteral("sparkles"), QStringLiteral("help-contextual") },
        { QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("view-refresh") },
        { QStringLiteral("arrow.down.circle"), QStringLiteral("system-software-update") },
        { QStringLiteral("gearshape"), QStringLiteral("preferences-system") },
        { QStringLiteral("power"), QStringLiteral("application-exit") },
        { QStringLiteral("bell.badge"), QStringLiteral("notification-active") },
    };
    return QIcon::fromTheme(themed.value(symbol));
}

// Light and dark palettes for the Fusion style.
inline QPalette lightPalette()
{
    QPalette p(QColor(0xf5, 0xf5, 0xf7));
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Highlight, QColor(0x0a, 0x84, 0xff));
    p.setColor(QPalette::PlaceholderText, QColor(0x6e, 0x6e, 0x73));
    return p;
}

inline QPalette darkPalette()
{
    QPalette p(QColor(0x1e, 0x1e, 0x1e));
    p.setColor(QPalette::Window, QColor(0x1e, 0x1e, 0x1e));
    p.setColor(QPalette::WindowText, QColor(0xf2, 0xf2, 0xf7));
    p.setColor(QPalette::Base, QColor(0x2c, 0x2c, 0x2e));
    p.setColor(QPalette::AlternateBase, QColor(0x32, 0x32, 0x34));
    p.setColor(QPalette::Text, QColor(0xf2, 0xf2, 0xf7));
    p.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3c));
    p.setColor(QPalette::ButtonText, QColor(0xf2, 0xf2, 0xf7));
    p.setColor(QPalette::Highlight, QColor(0x0a, 0x84, 0xff));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::PlaceholderText, QColor(0x98, 0x98, 0x9d));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x63, 0x63, 0x66));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x63, 0x63, 0x66));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x63, 0x63, 0x66));
    return p;
}

// The workflow editors' unsaved drafts; none until the editor lands.
struct WFEditorDrafts
{
    struct Registration
    {
        QString title;
        std::function<bool()> canSave;
        std::function<QCoro::Task<bool>()> save;
    };
    static QStringList unsavedTitles() { return {}; }
    static Registration *open() { return nullptr; }
};

} // namespace Pelorin
