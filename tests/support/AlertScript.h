#pragma once
// Answers the next message box that opens, as a user would: it waits for a visible QMessageBox,
// notes what it says and offers, then clicks the button with the given text. Widget tests only.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace Pelorin::Test {

struct AlertSeen
{
    QString title;
    QString text;
    QString informative;
    QStringList buttons; // sorted: the box keeps them by role
    Qt::WindowModality modality = Qt::NonModal;
    bool answered = false;
};

class AlertScript
{
public:
    // Clicks `button` on the next message box; an unknown text closes it with Escape's choice.
    explicit AlertScript(QString button)
        : m_button(std::move(button))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }

    const AlertSeen &seen() const { return m_seen; }
    bool answered() const { return m_seen.answered; }

private:
    void poll()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (!box || !box->isVisible())
                continue;
            m_timer.stop();
            m_seen.title = box->windowTitle();
            m_seen.text = box->text();
            m_seen.informative = box->informativeText();
            m_seen.modality = box->windowModality();
            QAbstractButton *chosen = nullptr;
            for (QAbstractButton *button : box->buttons()) {
                m_seen.buttons.append(button->text());
                if (button->text() == m_button)
                    chosen = button;
            }
            m_seen.buttons.sort();
            m_seen.answered = true;
            QPointer<QMessageBox> guard(box);
            // Clicked from the event loop the box runs, as a real click would be.
            QTimer::singleShot(0, box, [guard, chosen] {
                if (!guard)
                    return;
                if (chosen)
                    chosen->click();
                else
                    guard->reject();
            });
            return;
        }
    }

    QString m_button;
    QTimer m_timer;
    AlertSeen m_seen;
};

} // namespace Pelorin::Test
