/*
 * Decodes by hand the two productivity records that a plain field table doesn't cover: one accepts
 * several keys for the same figure, the other also keeps its whole element as text.
 */
#include "Analytics/AnalyticsRecords.h"

#include "Workflows/WorkflowJSON.h"

namespace Pelorin {

namespace {

// Tries the keys in the order given, so earlier ones win: with both "name" and "app" present,
// "name" is used.
template<class T> std::optional<T> firstOf(JSONDecoder &decoder, std::initializer_list<const char *> keys)
{
    for (const char *key : keys)
        if (std::optional<T> value = decoder.optional<T>(key))
            return value;
    return std::nullopt;
}

} // namespace

AnalyticsProductivityApp AnalyticsProductivityApp::decode(JSONDecoder &decoder)
{
    AnalyticsProductivityApp app;
    app.name = firstOf<Outside>(decoder, { "appName", "name", "app" });
    app.time = firstOf<double>(decoder, { "totalTime", "duration", "time" });
    return app;
}

AnalyticsProductivityNote AnalyticsProductivityNote::decode(JSONDecoder &decoder)
{
    AnalyticsProductivityNote note;
    note.title = decoder.optional<Outside>("title");
    note.name = decoder.optional<Outside>("name");
    note.pattern = decoder.optional<Outside>("pattern");
    note.message = decoder.optional<Outside>("message");
    note.description = decoder.optional<Outside>("description");
    // Taken from the whole element, so it is filled even when none of the named texts is there.
    note.inlineText = Outside(wfInline(decoder.value()));
    return note;
}

} // namespace Pelorin
