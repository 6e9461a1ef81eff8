#pragma once
// Text lines of the front window as places to stand: the picture of a window,
// the lines a reader finds in it, and the rule that turns the widest of them
// into spans a creature can walk along.

#include "Engine/Surfaces.h"

#include "Engine/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace ScreenText {

// An 8-bit grey picture, rows top to bottom, one byte per pixel, no padding.
struct GreyPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// A line of text found in a window, in points from the window's top-left
// corner (the window is captured at one pixel per point).
struct LineBox {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    bool operator==(const LineBox&) const = default;
};

// A window keeps at most this many text lines as places to stand.
inline constexpr std::size_t maxSpans = 10;

// The lines a creature can stand on, widest first: lines of a readable size
// (at least 70 points wide, 8 to 44 points tall) below the window's title and
// tool bars and above its bottom edge, standing 3 points above the text and
// 4 points wider on each side; a line is dropped when a wider one kept lies
// within 20 points above or below it and overlaps it sideways.
std::vector<WindowSpan> standableSpans(const std::vector<LineBox>& lines, double windowHeight);

// Paints over what this program's own windows showed in a picture of
// `area`: each of `covered` (in the same top-left points as the area, grown
// by `margin` for what moved since it was measured) takes the picture's
// commonest grey, so the troupe's bubbles and bodies never read as text.
void maskOut(GreyPicture& picture, const Rect& area, const std::vector<Rect>& covered, double margin);

// Takes pictures of a screen area. Used off the main thread, by one job at a
// time.
class AreaCapture {
public:
    virtual ~AreaCapture() = default;
    // The pixels of `area` (top-left origin, y down, in points), one pixel per
    // point; parts off the screen come out white. Nothing when the screen
    // cannot be read.
    virtual std::optional<GreyPicture> capture(const Rect& area) = 0;
};

// Finds the lines of text in a picture. Used off the main thread, by one job
// at a time.
class TextReader {
public:
    virtual ~TextReader() = default;
    // Every line the reader recognises, in the picture's pixels; nothing when
    // recognition fails.
    virtual std::vector<LineBox> lines(const GreyPicture& picture) = 0;
};

}  // namespace ScreenText
