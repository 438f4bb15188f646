/*
 * Decodes the health answer and compares two of them, both through the record's field table.
 */
#include "Runner/RunnerHealth.h"

namespace Pelorin {

RunnerHealth RunnerHealth::fromJSON(const JSONValue &json)
{
    return *JSONDecoder::decode<RunnerHealth>(json, JSONDecoder::Mode::Lenient);
}

bool operator==(const RunnerHealth &a, const RunnerHealth &b)
{
    return JSONRecord::equal(a, b);
}

} // namespace Pelorin
