#pragma once
// Runner files the testing pages fetch (reports, workflow files, scripts): an authenticated GET
// below /api with a 60-second time-out, query items sorted by name. A 401 signs the local account
// out before failing; another non-2xx fails with the reply's "error" text, else the status's reason
// phrase; no answer fails as unreachable. Nothing is retried or reported: callers show the error's
// own description. Main thread; `runner` is read only before the request goes out.
#include "Runner/RunnerError.h"
#include "Shared/Cancellation.h"
#include "Shared/UrlPath.h"
#include "Workflows/WFRunner.h"

#include <QByteArray>
#include <QCoroTask>
#include <QMap>
#include <QString>
#include <chrono>
#include <expected>

namespace Pelorin::TestingDownload {

inline constexpr std::chrono::seconds timeout { 60 };

QCoro::Task<std::expected<QByteArray, RunnerError>> data(
    WFRunnerLink runner, UrlPath path, QMap<QString, QString> query = {}, CancellationToken cancel = {});
// The body as UTF-8; invalid bytes become the replacement character.
QCoro::Task<std::expected<QString, RunnerError>> text(
    WFRunnerLink runner, UrlPath path, QMap<QString, QString> query = {}, CancellationToken cancel = {});

} // namespace Pelorin::TestingDownload
