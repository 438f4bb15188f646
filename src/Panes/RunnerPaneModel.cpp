#include "Panes/RunnerPaneModel.h"

namespace Pelorin::RunnerPaneModel {

namespace {
bool isRunning(const RunnerSupervisor::Phase &phase)
{
    return phase.kind() == RunnerSupervisor::Phase::Kind::Running;
}
} // namespace

Presentation presentation(
    const RunnerSupervisor::Phase &phase, const RunnerAuth::State &account, const LoadState &load)
{
    if (!isRunning(phase))
        return Presentation::RunnerDown;
    if (!account.isSignedIn())
        return Presentation::SignedOut;
    switch (load.kind) {
    case LoadState::Kind::Idle:
    case LoadState::Kind::Loading:
        return Presentation::Spinner;
    case LoadState::Kind::Loaded:
        return Presentation::Content;
    case LoadState::Kind::Failed:
        break;
    }
    return Presentation::LoadFailed;
}

QString loadKey(const RunnerSupervisor::Phase &phase, const RunnerAuth::State &account, int port)
{
    const auto word = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    return word(isRunning(phase)) + u'-' + word(account.isSignedIn()) + u'-' + QString::number(port);
}

} // namespace Pelorin::RunnerPaneModel
