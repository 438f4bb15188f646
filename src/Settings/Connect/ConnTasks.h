#pragma once
// What the connection sheets' models share about their tasks: a save started by the user runs to
// its end, the opener's reload included, even when the sheet that started it is gone.
#include <QCoroTask>
#include <functional>
#include <memory>

namespace Pelorin {

// The opener's reload of its data, handed to a sheet.
using ConnReload = std::function<QCoro::Task<>()>;

// Runs `task` to its end with `owner` kept alive meanwhile.
void connKeepAlive(std::shared_ptr<const void> owner, QCoro::Task<> task);

// Awaits `reload` when there is one.
QCoro::Task<> connReload(ConnReload reload);

} // namespace Pelorin
