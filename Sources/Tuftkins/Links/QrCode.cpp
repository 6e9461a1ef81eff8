#include "Links/QrCode.h"

#include <QBuffer>
#include <QImage>

#include <qrencode.h>

#include <memory>

std::optional<std::string> qrPNG(const std::string& text)
{
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(static_cast<int>(text.size()), reinterpret_cast<const unsigned char*>(text.data()), 0,
                          QR_ECLEVEL_M),
        QRcode_free);
    if (!code || code->width <= 0)
        return std::nullopt;
    constexpr int module = 8;
    // A quiet zone of two modules, so a camera finds the code's edge.
    constexpr int margin = 2;
    const int side = (code->width + 2 * margin) * module;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            if (code->data[y * code->width + x] & 1)
                for (int dy = 0; dy < module; ++dy)
                    for (int dx = 0; dx < module; ++dx)
                        image.setPixel((x + margin) * module + dx, (y + margin) * module + dy, 0xff000000);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return std::nullopt;
    return png.toBase64().toStdString();
}
