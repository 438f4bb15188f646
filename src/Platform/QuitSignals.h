#pragma once
// SIGTERM and SIGINT as a Qt signal. The handler only writes the signal number to a pipe; a
// socket notifier on the main thread reads it, so nothing unsafe runs inside the handler.
// One instance per process; it restores the previous handlers when destroyed.
#include <QObject>

class QSocketNotifier;

namespace Pelorin {

class QuitSignals : public QObject
{
    Q_OBJECT
public:
    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;

    bool isInstalled() const { return m_notifier != nullptr; }

Q_SIGNALS:
    // Emitted on the main thread once per delivered signal.
    void quitRequested(int signal);

private:
    void drain();

    QSocketNotifier *m_notifier = nullptr;
};

} // namespace Pelorin
