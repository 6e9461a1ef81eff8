#pragma once
// The open mailbox: a paper panel listing the latest postcards with their
// project, age and text, drawn with the system font at the screen's pixel
// density. Not cached: the renderer asks only when a card or the minute
// changes. Needs a running Qt GUI application (fonts).

#include "Home/Porch.h"
#include "Image.h"

#include <memory>
#include <span>

namespace PorchArt {

// Panel width in points, and its height for n shown cards.
constexpr double postcardsWidth = 272;
constexpr double postcardsHeight(int shown)
{
    return 36.0 * shown + 42;
}

// The last four cards, in order, under a title that counts every unread
// card; `now` and each card's `at` are seconds since 1970, `scale` the
// screen's device pixels per point. Null without cards.
std::shared_ptr<const Image> postcards(std::span<const Postcard> cards, double now, double scale);

}  // namespace PorchArt
