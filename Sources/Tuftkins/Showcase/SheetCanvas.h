#pragma once
// A picture canvas for the render modes: premultiplied ARGB pixels with the
// origin at the bottom left and y growing upward, as the sheets are laid out;
// the one flip to Qt's top-left rows happens here. Sprites are drawn without
// smoothing so scaled pixel art keeps hard edges. `unit` is canvas pixels per
// layout point (2 for the hero picture, 1 for the art sheets).

#include "Image.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <memory>
#include <string_view>

class SheetCanvas {
public:
    // A transparent canvas of `width` × `height` pixels.
    SheetCanvas(int width, int height, double unit = 1);
    SheetCanvas(const SheetCanvas&) = delete;
    SheetCanvas& operator=(const SheetCanvas&) = delete;

    // False when the pixels could not be had (out of memory); nothing draws then.
    bool valid() const { return !image_.isNull(); }
    // Layout points of the canvas.
    double width() const { return width_; }
    double height() const { return height_; }

    void fill(double x, double y, double w, double h, const QColor& colour);
    void fillAll(const QColor& colour) { fill(0, 0, width_, height_, colour); }
    // The image at `k` times its pixel size with its bottom-left corner at
    // (x, y); nothing for a missing or empty image.
    void draw(const std::shared_ptr<const Image>& image, double x, double y, double k);
    // The image stretched to the rectangle; `mirrored` flips it about its centre.
    void stretch(const std::shared_ptr<const Image>& image, double x, double y, double w, double h,
                 bool mirrored = false);
    // A vertical gradient over the rectangle, `bottom` at its lower edge.
    void verticalGradient(double x, double y, double w, double h, const QColor& bottom, const QColor& top);
    // A radial gradient around (x, y) from `inner` to `outer` at `radius`.
    void radialGlow(double x, double y, double radius, const QColor& inner, const QColor& outer);
    // A line of width `lineWidth` from (x0, y0) to (x1, y1).
    void line(double x0, double y0, double x1, double y1, double lineWidth, const QColor& colour);
    // Text with its baseline origin at (x, y).
    void text(std::string_view text, double x, double y, const QFont& font, const QColor& colour);

    // Drawing in Qt's own top-left coordinates of layout points, for shapes
    // the helpers above do not cover; canvasY turns a bottom-up y into them.
    QPainter& painter() { return painter_; }
    double canvasY(double y) const { return height_ - y; }

    // Ends the drawing and hands the pixels over; the canvas is spent after.
    QImage finish();

private:
    QImage image_;
    QPainter painter_;
    double width_;
    double height_;
};

// The colour of components 0 to 1.
QColor rgb(double red, double green, double blue, double alpha = 1);
