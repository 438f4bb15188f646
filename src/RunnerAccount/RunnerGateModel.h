#pragma once
// What the runner gate shows in front of a runner-backed page, decided from the supervisor's phase
// and the account state alone, and the texts of its runner-down view. Pure functions: the gate
// asks again whenever either value changes.
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerSupervisor.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace Pelorin {

class AppModel;

namespace RunnerGateModel {

enum class Presentation { Page, Connecting, SignIn, RunnerDown };

Presentation presentation(const RunnerSupervisor::Phase &phase, const RunnerAuth::State &state);

inline const QString connectingText = QStringLiteral(u"Connecting to runner\u2026");

struct DownContent
{
    QString title;
    bool spinner = false; // else the disconnected symbol
    QString description; // empty while restarting: the countdown line takes its place
    std::optional<QDateTime> retryAt; // restarting: "Retrying in …" counts down to it
    std::optional<QString> lastExit; // restarting, when it has text
    bool startEnabled = true;
};

DownContent downContent(
    const RunnerSupervisor::Phase &phase, int port, const std::optional<QString> &lastExit);

// "Retrying in 5 seconds", counting down from `now` to `at`.
QString retryText(const QDateTime &at, const QDateTime &now);

// "View Logs": the settings pane with the runner's logs.
void viewLogs(AppModel &model);

} // namespace RunnerGateModel
} // namespace Pelorin
