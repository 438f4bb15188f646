#pragma once
// The designs' named colours, as models name them. The view library resolves each against the
// light or dark palette in effect, so a model never holds a concrete colour.
namespace Pelorin {

enum class NamedColor { Accent, Green, Red, Orange, Yellow, Blue, Secondary, Purple, Mint, Teal };

} // namespace Pelorin
