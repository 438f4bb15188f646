#pragma once
// Every cloud reply and the cached cloud user decode strictly: JSONDecoder's strict mode, the records'
// field tables (Shared/JSONRecord.h) and their key paths in errors.
#include "Shared/JSONRecord.h"

namespace Pelorin {

using CloudDecoder = JSONDecoder;

} // namespace Pelorin
