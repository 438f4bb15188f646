#pragma once
// The two strips above the sessions table. The live banner follows the page's active session: its
// status symbol (pulsing while it records), "Recording — " or "Paused — " and the name, the clock
// and the counts, and View, Pause or Resume, Stop; it is disabled while a control request runs.
// The permission banner shows the screen-capture warning with a close button.
#include "Recordings/RecordingsModel.h"

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QPropertyAnimation;

namespace Pelorin {

class RecordingLiveBanner : public QWidget
{
    Q_OBJECT
public:
    explicit RecordingLiveBanner(RecordingsModel &model, QWidget *parent = nullptr);

    // Shows the banner for the page's active session, or hides it.
    void sync();
    QLabel *title() const { return m_title; }
    QLabel *counters() const { return m_counters; }
    QPushButton *pauseButton() const { return m_pause; }
    QPushButton *stopButton() const { return m_stop; }
    // The counters line: clock (when known), then events and frames.
    static QString countersText(const RecordingSession &session,
        const std::optional<RecordingsModel::LiveStats> &live, const QDateTime &now);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    RecordingsModel &m_model;
    std::optional<RecordingSession> m_session;
    QLabel *m_symbol;
    QLabel *m_title;
    QLabel *m_counters;
    QPushButton *m_view;
    QPushButton *m_pause;
    QPushButton *m_stop;
    QPropertyAnimation *m_pulse;
};

class RecordingPermissionBanner : public QWidget
{
    Q_OBJECT
public:
    // `openSettings` opens the desktop's screen-capture settings; without it (a desktop whose
    // settings program we do not know) the banner has no such button.
    RecordingPermissionBanner(
        RecordingsModel &model, std::function<void()> openSettings, QWidget *parent = nullptr);
    void sync();
    QLabel *text() const { return m_text; }
    QPushButton *closeButton() const { return m_close; }
    QPushButton *settingsButton() const { return m_settings; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    RecordingsModel &m_model;
    QLabel *m_text;
    QPushButton *m_settings;
    QPushButton *m_close;
};

} // namespace Pelorin
