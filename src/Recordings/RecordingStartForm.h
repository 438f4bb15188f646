#pragma once
// The start sheet's form: a new recording's name, mode and capture settings, the settings object
// the runner takes, and the start itself with its error. Made anew each time the sheet opens.
// Main thread.
#include "Shared/JSONValue.h"
#include "Shared/ShownText.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <functional>
#include <optional>

namespace Pelorin {

class RecordingStartForm : public QObject
{
    Q_OBJECT
public:
    // Takes the trimmed name, the mode and the settings; gives the failure's text, nothing on success.
    using Start = std::function<QCoro::Task<std::optional<ShownText>>(QString, QString, JSONValue)>;

    static constexpr double minFrameRate = 0.5;
    static constexpr double maxFrameRate = 10.0;
    static constexpr double frameRateStep = 0.5;
    // "Stop automatically": minutes and their labels, 0 for never.
    static const QList<std::pair<int, QString>> &stopChoices();

    RecordingStartForm(Start start, const QDateTime &now, QObject *parent = nullptr);

    QString name;
    QString mode = QStringLiteral("manual");
    double frameRate = 1.0;
    bool captureKeyboard = true;
    bool captureMouse = true;
    bool captureScreen = true;
    bool autoAnalyze = true;
    bool privacyMode = false;
    int maxMinutes = 0;

    const std::optional<ShownText> &error() const { return m_error; }
    bool starting() const { return m_starting; }
    // Something is captured and no start runs.
    bool canStart() const;
    JSONValue settings() const;
    static QString frameRateLabel(double fps); // "1 fps", "2.5 fps"

    // Starts the recording; finished(true) when it started, else the error shows.
    QCoro::Task<> start();

Q_SIGNALS:
    void changed(); // starting or error
    void finished(bool started);

private:
    Start m_start;
    std::optional<ShownText> m_error;
    bool m_starting = false;
};

} // namespace Pelorin
