#pragma once
// The sub-tabs of the AI Models pane and the user default that remembers the chosen one.
#include "Shared/UserDefaults.h"

#include <QList>
#include <QString>

namespace Pelorin {

namespace AIModelsTabs {

enum class Tab { Registry, Usage, Templates, Health, Advanced, Benchmark };

inline const Setting<QString> aiModelsTab { "aiModelsTab", QStringLiteral("registry") };

const QList<Tab> &all();
QString rawValue(Tab tab);
QString label(Tab tab);
// The tab a stored value names; the registry for any other value.
Tab fromRaw(const QString &raw);

} // namespace AIModelsTabs

} // namespace Pelorin
