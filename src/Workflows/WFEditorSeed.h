#pragma once
// What a workflow editor is opened with, and its tabs. Plain values.
#include "Shared/JSONValue.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>

namespace Pelorin {

enum class WFEditorTab { Steps, Inputs, Settings, JSON, History, Schedule };

namespace WFEditorTabs {
const QList<WFEditorTab> &all(); // picker order
QString title(WFEditorTab tab); // "Steps", …; also the raw value
QString symbol(WFEditorTab tab);
std::optional<WFEditorTab> named(QStringView raw);
} // namespace WFEditorTabs

struct WFEditorSeed
{
    QString id; // the workflow; also the editor key while the document has no id
    std::optional<JSONValue> json; // the document to edit; absent: the stored definition of `id`
    bool isNew = false; // never saved to the library
    std::optional<WFEditorTab> tab; // shown once loaded; absent keeps the current tab

    friend bool operator==(const WFEditorSeed &, const WFEditorSeed &) = default;
    friend size_t qHash(const WFEditorSeed &seed, size_t hashSeed = 0) noexcept
    {
        hashSeed = qHashMulti(hashSeed, seed.id, seed.json.has_value());
        if (seed.json)
            hashSeed = qHash(*seed.json, hashSeed);
        hashSeed = qHashMulti(hashSeed, seed.isNew, seed.tab.has_value());
        if (seed.tab)
            hashSeed = qHash(WFEditorTabs::title(*seed.tab), hashSeed);
        return hashSeed;
    }
};

} // namespace Pelorin

Q_DECLARE_METATYPE(Pelorin::WFEditorSeed)
