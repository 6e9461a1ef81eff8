#pragma once
// What the keepsake painters share: their layouts measure y up from the
// picture's bottom edge while QPainter counts down from the top, so every
// position goes through one flip here. Pixel art is drawn unsmoothed.

#include "Image.h"
#include "QtImage.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QString>

#include <string>

namespace PosterCanvas {

// The system font of the posters at a pixel size; `digits` asks for a font
// whose digits all have one width (DejaVu Sans's do).
inline QFont font(int pixels, QFont::Weight weight, const char* family = "DejaVu Sans")
{
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(pixels);
    f.setWeight(weight);
    return f;
}

inline QColor faded(QColor colour, double alpha)
{
    colour.setAlphaF(static_cast<float>(colour.alphaF() * alpha));
    return colour;
}

// White at night, deep ink by day.
inline QColor ink(bool night) { return night ? QColor(Qt::white) : QColor(0x1F, 0x24, 0x38); }

enum class Align { left, centre, right };

struct Canvas {
    QPainter& p;
    double height;

    double flip(double y) const { return height - y; }

    // `image` at `scale` times its pixel size, its bottom-left at (left, bottom).
    QSizeF draw(const Image& image, double scale, double left, double bottom)
    {
        const QSizeF size(image.width() * scale, image.height() * scale);
        p.drawImage(QRectF(QPointF(left, flip(bottom) - size.height()), size), toQImage(image));
        return size;
    }

    // A rectangle given by its bottom-left corner.
    void fill(double x, double y, double w, double h, const QColor& colour)
    {
        p.fillRect(QRectF(x, flip(y) - h, w, h), colour);
    }

    // A line of text whose baseline starts at (x, baseline), or ends there
    // or is centred there.
    void text(const QString& line, const QFont& font, const QColor& colour, double x, double baseline,
              Align align = Align::left)
    {
        p.setFont(font);
        p.setPen(colour);
        const double width = QFontMetricsF(font).horizontalAdvance(line);
        const double left = align == Align::left ? x : align == Align::centre ? x - width / 2 : x - width;
        p.drawText(QPointF(left, flip(baseline)), line);
    }
    void text(const std::string& line, const QFont& font, const QColor& colour, double x, double baseline,
              Align align = Align::left)
    {
        text(QString::fromStdString(line), font, colour, x, baseline, align);
    }
};

// A blank ARGB picture for a painter, transparent.
inline QImage blank(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (!image.isNull())
        image.fill(Qt::transparent);
    return image;
}

}  // namespace PosterCanvas
