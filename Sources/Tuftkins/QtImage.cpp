#include "QtImage.h"

QImage toQImage(const Image& image)
{
    return QImage(reinterpret_cast<const uchar*>(image.pixels().data()), image.width(), image.height(),
                  image.width() * 4, QImage::Format_ARGB32_Premultiplied)
        .copy();
}
