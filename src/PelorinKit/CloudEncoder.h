#pragma once
// Cloud records and request bodies are written by JSONEncoder, the counterpart of the strict decoder.
#include "PelorinKit/CloudDecoder.h"
#include "Shared/JSONEncoder.h"

namespace Pelorin {

using CloudEncoder = JSONEncoder;

} // namespace Pelorin
