/*
 * Encodes a text's UTF-8 bytes with libqrencode and paints the dark modules into a grayscale
 * image. An empty text, an incomplete library, a failed encoding and a failed image allocation all
 * end in no image.
 */
#include "Settings/Connect/ConnQRCode.h"

#include "Shared/LazyLibrary.h"

#include <qrencode.h>

#include <cstring>
#include <memory>

namespace Pelorin::ConnQRCode {

namespace {

// libqrencode, opened with the first code: the start need not load it.
struct Libqrencode
{
    LazyLibrary library { "libqrencode.so.4" };
    PELORIN_LAZY_FUNCTION(library, QRcode_encodeData);
    PELORIN_LAZY_FUNCTION(library, QRcode_free);
};

} // namespace

std::optional<QImage> render(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // Built once, on the first call, and kept; complete() is tested before either function pointer
    // is used.
    static const Libqrencode qr;
    if (bytes.isEmpty() || !qr.library.complete())
        return std::nullopt;
    // Version 0: the smallest symbol that holds the bytes; 8-bit mode keeps them exactly.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        qr.QRcode_encodeData(
            int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()), 0, QR_ECLEVEL_M),
        qr.QRcode_free);
    if (!code)
        return std::nullopt;
    // The quiet zone counts on both sides: a symbol 21 modules wide gives 21 + 8 = 29 modules, an
    // image of 232 by 232 pixels.
    const int modules = code->width + 2 * quietModules;
    QImage image(modules * modulePixels, modules * modulePixels, QImage::Format_Grayscale8);
    if (image.isNull())
        return std::nullopt;
    image.fill(Qt::white);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // Only the lowest bit of a module's byte tells dark from light; the other bits
            // describe its role in the symbol.
            if (!(code->data[y * code->width + x] & 1))
                continue;
            const int left = (x + quietModules) * modulePixels;
            const int top = (y + quietModules) * modulePixels;
            // One pixel is one byte in this format, so 8 zero bytes blacken a module's row.
            // scanLine() accounts for padding between rows.
            for (int row = top; row < top + modulePixels; ++row)
                std::memset(image.scanLine(row) + left, 0, modulePixels);
        }
    }
    return image;
}

} // namespace Pelorin::ConnQRCode
