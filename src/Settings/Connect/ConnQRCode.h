#pragma once
// A text as a QR code image: UTF-8 bytes, error correction level M, a 4-module quiet zone, each
// module 8 by 8 pixels (black on white). Nothing when the text does not fit a QR code. Widget-free.
#include <QImage>
#include <QString>
#include <optional>

namespace Pelorin::ConnQRCode {

constexpr int modulePixels = 8;
constexpr int quietModules = 4;

std::optional<QImage> render(const QString &text);

} // namespace Pelorin::ConnQRCode
