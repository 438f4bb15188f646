#pragma once
// What a workflow editor is opened with, carried by the workflows page's editor route. A plain
// value: equal, and hashed, over all four fields.
#include "RecordHash.h"
#include "Shared/JSONValue.h"

#include <QString>
#include <optional>

namespace Pelorin {

// The editor's tabs; a tab's title is its raw value.
enum class WFEditorTab { Steps, Inputs, Settings, JSON, History, Schedule };

struct WFEditorSeed
{
    QString id; // the workflow's id
    std::optional<JSONValue> json; // the document to edit; none: the editor loads the stored one
    bool isNew = false; // never saved: the first save writes a new library file
    std::optional<WFEditorTab> tab; // none: the default tab

    friend bool operator==(const WFEditorSeed &, const WFEditorSeed &) = default;
    friend size_t qHash(const WFEditorSeed &s, size_t seed = 0) noexcept
    {
        return Internal::hashFields(seed, s.id, s.json, s.isNew, s.tab ? int(*s.tab) : -1);
    }
};

} // namespace Pelorin
