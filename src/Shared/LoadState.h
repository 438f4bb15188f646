#pragma once
// The load state of a page or pane. A load ended by its own cancellation goes back to Idle.
#include "Shared/ShownText.h"

#include <QString>
#include <variant>

namespace Pelorin {

struct LoadState
{
    enum class Kind { Idle, Loading, Loaded, Failed };
    Kind kind = Kind::Idle;
    ShownText message; // only for Failed: the text shown to the user

    static LoadState idle() { return {}; }
    static LoadState loading() { return { Kind::Loading, {} }; }
    static LoadState loaded() { return { Kind::Loaded, {} }; }
    static LoadState failed(ShownText message) { return { Kind::Failed, std::move(message) }; }

    bool isFailed() const { return kind == Kind::Failed; }
    friend bool operator==(const LoadState &, const LoadState &) = default;
};

} // namespace Pelorin
