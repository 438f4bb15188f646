#pragma once
// Which runner executable to start and with which environment. Evaluated afresh before every
// launch, so a changed override or a newly installed runner or tool counts at the next start.
//
// Search order, first executable file wins:
//   1. $PELORIN_RUNNER_PATH, exactly as set;
//   2. the `runnerPathOverride` setting, a leading "~/" expanded;
//   3. the bundled runner of a Linux install: "pelorin-runner" beside our executable, then under
//      the install prefix's lib/pelorin/ (the prefix being the folder above our bin folder).
// A candidate that is set but not an executable file is passed over silently.
//
// The caller passes the override's current value in (the supervisor reads it from the settings
// store on the main thread). Stateless; safe from any thread.
#include "Shared/UserDefaults.h"

#include <QHash>
#include <QString>
#include <optional>

namespace Pelorin::RunnerLocator {

inline constexpr char bundledName[] = "pelorin-runner";

// Written by the Runner settings pane; empty when unset.
inline const Setting<QString> runnerPathOverride { "runnerPathOverride", {} };

struct Resolution
{
    QString executable; // absolute path
    QString source; // "$PELORIN_RUNNER_PATH", "Settings override" or "Bundled sidecar"
};

// Everything the search and the environment read, so tests can set it up.
struct Context
{
    QHash<QString, QString> environment; // the application's own
    QString runnerPathOverride; // the setting; empty when unset
    QString homeFolder;
    QString applicationFolder; // folder of our own executable
};

// The live context: this process's environment, home folder and executable folder.
Context currentContext(const QString &pathOverride);

std::optional<Resolution> resolve(const Context &context);
inline std::optional<Resolution> resolve(const QString &pathOverride)
{
    return resolve(currentContext(pathOverride));
}

// The runner child's whole environment: ours, PATH extended with common tool folders, colour off,
// and who launched it.
QHash<QString, QString> environment(const Context &context);
inline QHash<QString, QString> environment()
{
    return environment(currentContext({}));
}

// The version we announce to the runner and in our own start line; "dev" when none is configured.
QString shortVersion();

} // namespace Pelorin::RunnerLocator
