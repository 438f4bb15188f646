#pragma once
// Answers the next message box that opens, as a user would: it waits for a visible QMessageBox,
// notes what it says and offers, then clicks the button with the given text; `answerSheet` does the
// same at once for a sheet a window's presenter shows. Widget tests only.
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

// What `box` says and offers; `chosen` gets its button titled `button`, if it has one.
inline AlertSeen readAlert(QMessageBox *box, const QString &button, QAbstractButton **chosen)
{
    AlertSeen seen;
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.informative = box->informativeText();
    seen.modality = box->windowModality();
    *chosen = nullptr;
    for (QAbstractButton *b : box->buttons()) {
        seen.buttons.append(b->text());
        if (b->text() == button)
            *chosen = b;
    }
    seen.buttons.sort();
    seen.answered = true;
    return seen;
}

// Answers a window's showing sheet, a message box, with its button titled `button` (an unknown
// title closes it with Escape's choice). Not answered when no message box shows.
inline AlertSeen answerSheet(QDialog *sheet, const QString &button)
{
    auto *box = qobject_cast<QMessageBox *>(sheet);
    if (!box || !box->isVisible())
        return {};
    QAbstractButton *chosen = nullptr;
    AlertSeen seen = readAlert(box, button, &chosen);
    if (chosen)
        chosen->click();
    else
        box->reject();
    return seen;
}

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
            QAbstractButton *chosen = nullptr;
            m_seen = readAlert(box, m_button, &chosen);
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
