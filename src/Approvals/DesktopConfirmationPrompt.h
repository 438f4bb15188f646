#pragma once
// The state of the desktop approval sheet for one request: the Allow arming, the Parameters
// disclosure, the countdown, and the two answers handed to the center. Allow does nothing unless
// armed and no answer is in flight; Return is never an answer (the view gives it no default button).
// Main thread; the view owns it. Answers belong to the center and outlive the prompt.
#include "Approvals/DesktopConfirmation.h"
#include "Shared/Clock.h"
#include "Shared/TaskRunner.h"

#include <QObject>
#include <QPointer>

namespace Pelorin {

class DesktopConfirmationCenter;

class DesktopConfirmationPrompt : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds armingDelay { 750 };
    static constexpr double countdownTotal = 120;

    DesktopConfirmationPrompt(DesktopConfirmationCenter &center, DesktopConfirmation confirmation,
        Clock &clock, QObject *parent = nullptr);

    const DesktopConfirmation &confirmation() const { return m_confirmation; }
    DesktopConfirmationCenter &center() const;
    // Others waiting behind this one, read live.
    qsizetype queued() const;
    bool busy() const;
    bool armed() const { return m_armed; }
    bool showParams() const { return m_showParams; }
    void setShowParams(bool show);

    // Seconds left before the runner denies the request, never below 0.
    double remaining() const;
    QString countdownText() const; // "Denied automatically in 1:05"
    bool countdownUrgent() const { return remaining() < 20; }

    // Parameters as pretty JSON with sorted keys; empty when there are none to show.
    bool hasParams() const;
    QString paramsText() const;
    // `params` written as paramsText() writes them.
    static QString paramsText(const JSONValue &params);

    void allow();
    void deny();

    // "12 characters · 2 lines"
    static QString measure(const QString &text);

Q_SIGNALS:
    void armedChanged();
    void showParamsChanged();
    void busyChanged();

private:
    QCoro::Task<> arm(CancellationToken cancel);

    QPointer<DesktopConfirmationCenter> m_center;
    DesktopConfirmation m_confirmation;
    Clock &m_clock;
    bool m_armed = false;
    bool m_showParams = false;
    TaskRunner m_arming;
};

} // namespace Pelorin
