#pragma once
// A reply that holds one record read for an id and says which id it names (its identity, in its
// read form). The runner's and the cloud's clients read such a reply only for an id, and refuse it
// when it names another: a record of another run, app or issue never shows as the one asked for.
#include <QString>

#include <concepts>

namespace Pelorin {

template<class Reply>
concept NamedReply = requires(const Reply &reply)
{
    {
        reply.identity()
        } -> std::convertible_to<QString>;
};

} // namespace Pelorin
