#include "Showcase/SheetCanvas.h"

#include "QtImage.h"

#include <QLinearGradient>
#include <QPen>
#include <QRadialGradient>

SheetCanvas::SheetCanvas(int width, int height, double unit)
    : image_(width > 0 && height > 0 ? QImage(width, height, QImage::Format_ARGB32_Premultiplied) : QImage()),
      width_(width / unit),
      height_(height / unit)
{
    if (image_.isNull())
        return;
    image_.fill(Qt::transparent);
    painter_.begin(&image_);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter_.scale(unit, unit);
}

void SheetCanvas::fill(double x, double y, double w, double h, const QColor& colour)
{
    if (!valid())
        return;
    painter_.fillRect(QRectF(x, height_ - y - h, w, h), colour);
}

void SheetCanvas::draw(const std::shared_ptr<const Image>& image, double x, double y, double k)
{
    if (image && !image->isEmpty())
        stretch(image, x, y, image->width() * k, image->height() * k);
}

void SheetCanvas::stretch(const std::shared_ptr<const Image>& image, double x, double y, double w, double h,
                          bool mirrored)
{
    if (!valid() || !image || image->isEmpty())
        return;
    const QImage source = toQImage(*image);
    const QRectF target(x, height_ - y - h, w, h);
    if (!mirrored) {
        painter_.drawImage(target, source);
        return;
    }
    painter_.save();
    painter_.translate(target.center().x(), 0);
    painter_.scale(-1, 1);
    painter_.drawImage(QRectF(-w / 2, target.y(), w, h), source);
    painter_.restore();
}

void SheetCanvas::verticalGradient(double x, double y, double w, double h, const QColor& bottom, const QColor& top)
{
    if (!valid())
        return;
    QLinearGradient gradient(0, height_ - y, 0, height_ - y - h);
    gradient.setColorAt(0, bottom);
    gradient.setColorAt(1, top);
    painter_.fillRect(QRectF(x, height_ - y - h, w, h), gradient);
}

void SheetCanvas::radialGlow(double x, double y, double radius, const QColor& inner, const QColor& outer)
{
    if (!valid() || radius <= 0)
        return;
    QRadialGradient gradient(QPointF(x, height_ - y), radius);
    gradient.setColorAt(0, inner);
    gradient.setColorAt(1, outer);
    painter_.save();
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(gradient);
    painter_.drawEllipse(QPointF(x, height_ - y), radius, radius);
    painter_.restore();
}

void SheetCanvas::line(double x0, double y0, double x1, double y1, double lineWidth, const QColor& colour)
{
    if (!valid())
        return;
    painter_.save();
    painter_.setPen(QPen(colour, lineWidth));
    painter_.drawLine(QPointF(x0, height_ - y0), QPointF(x1, height_ - y1));
    painter_.restore();
}

void SheetCanvas::text(std::string_view text, double x, double y, const QFont& font, const QColor& colour)
{
    if (!valid())
        return;
    painter_.save();
    painter_.setFont(font);
    painter_.setPen(colour);
    painter_.drawText(QPointF(x, height_ - y), QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    painter_.restore();
}

QImage SheetCanvas::finish()
{
    if (painter_.isActive())
        painter_.end();
    return std::move(image_);
}

QColor rgb(double red, double green, double blue, double alpha)
{
    return QColor::fromRgbF(static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue),
                            static_cast<float>(alpha));
}
