#pragma once
// The tabs of the Prompt Library pane and the user default that remembers the chosen one.
#include "Shared/UserDefaults.h"

#include <QList>
#include <QString>

namespace Pelorin::PromptLibraryTabs {

enum class Tab { Templates, Environments, SystemPrompt };

inline const Setting<QString> promptLibraryTab { "promptLibraryTab", QStringLiteral("templates") };

const QList<Tab> &all();
QString rawValue(Tab tab);
QString label(Tab tab);

} // namespace Pelorin::PromptLibraryTabs
