/*
 * Turns the supervisor's phase and the account state into a choice of view and the words for it.
 * presentation() picks the view, downContent() fills the runner-down one, and retryText() words
 * the countdown to the restart time that downContent() passes on. Only viewLogs() changes
 * anything.
 */
#include "RunnerAccount/RunnerGateModel.h"
#include "Shared/CountedWords.h"

#include "AppModel/AppModel.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace Pelorin::RunnerGateModel {

namespace {
const QString powersText
    = u"The runner powers desktop automation, app testing, beta testing and workflows."_s;
const QString startingTitle = u"Starting the Pelorin runner\u2026"_s;
} // namespace

Presentation presentation(const RunnerSupervisor::Phase &phase, const RunnerAuth::State &state)
{
    // The phase comes first: until the runner runs, the account state has no say.
    if (phase.kind() != RunnerSupervisor::Phase::Kind::Running)
        return Presentation::RunnerDown;
    switch (state.kind) {
    case RunnerAuth::State::Kind::SignedIn:
        return Presentation::Page;
    case RunnerAuth::State::Kind::Unknown:
    case RunnerAuth::State::Kind::Checking:
        return Presentation::Connecting;
    case RunnerAuth::State::Kind::NeedsSetup:
    case RunnerAuth::State::Kind::NeedsLogin:
    case RunnerAuth::State::Kind::Mfa:
        break;
    }
    return Presentation::SignIn;
}

DownContent downContent(
    const RunnerSupervisor::Phase &phase, int port, const std::optional<QString> &lastExit)
{
    using Kind = RunnerSupervisor::Phase::Kind;
    DownContent content;
    switch (phase.kind()) {
    case Kind::Idle:
        content = { startingTitle, true, powersText };
        break;
    case Kind::Starting:
        content = { startingTitle, true,
            u"Waiting for http://127.0.0.1:"_s + QString::number(port)
                + u"/api/health. The first launch can take a little while."_s };
        // The one phase that disables the start button; the others keep the default.
        content.startEnabled = false;
        break;
    case Kind::Restarting:
        content = { startingTitle, true, QString() };
        content.retryAt = phase.restartAt();
        if (lastExit && !lastExit->isEmpty())
            content.lastExit = lastExit;
        break;
    case Kind::Failed:
        content = { u"Runner unavailable"_s, false, phase.message() };
        break;
    // Running is here to complete the switch: presentation() never picks the runner-down view for
    // it.
    case Kind::Unhealthy:
    case Kind::Stopped:
    case Kind::Running:
        content = { u"Runner "_s + phase.label().toLower(), false, powersText };
        break;
    }
    return content;
}

QString retryText(const QDateTime &at, const QDateTime &now)
{
    // Rounded up, so "now" waits for the time itself: 4200 ms gives 5 seconds, 200 ms gives 1, and
    // 0 or less gives "Retrying now".
    const qint64 seconds = qint64(std::ceil(double(now.msecsTo(at)) / 1000));
    if (seconds <= 0)
        return u"Retrying now"_s;
    if (seconds < 60)
        return u"Retrying in "_s + counted(seconds, u"second", u"seconds");
    // Also rounded up: 60 seconds give (60 + 59) / 60 = 1 minute, 61 give 2.
    const qint64 minutes = (seconds + 59) / 60;
    return u"Retrying in "_s + counted(minutes, u"minute", u"minutes");
}

void viewLogs(AppModel &model)
{
    // The tab is stored before the selection changes, so it is in place when Settings comes up.
    model.defaults().set(AppSettings::settingsTab, u"logs"_s);
    model.setSelection(SidebarItem::Settings);
}

} // namespace Pelorin::RunnerGateModel
