#include "Analytics/AnalyticsRecords.h"

#include "Workflows/WorkflowJSON.h"

namespace Pelorin {

namespace {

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
    app.name = firstOf<QString>(decoder, { "appName", "name", "app" });
    app.time = firstOf<double>(decoder, { "totalTime", "duration", "time" });
    return app;
}

AnalyticsProductivityNote AnalyticsProductivityNote::decode(JSONDecoder &decoder)
{
    AnalyticsProductivityNote note;
    note.title = decoder.optional<QString>("title");
    note.name = decoder.optional<QString>("name");
    note.pattern = decoder.optional<QString>("pattern");
    note.message = decoder.optional<QString>("message");
    note.description = decoder.optional<QString>("description");
    note.inlineText = wfInline(decoder.value());
    return note;
}

} // namespace Pelorin
