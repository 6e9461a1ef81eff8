#pragma once
// Helpers shared by the canvas painters: text rows laid onto a canvas, and the
// outline pass that leaves pure white pixels white (bubbles, crowns and eyes
// that would look grey with a dark rim on their highlights).

#include "PixelCanvas.h"
#include "TextRows.h"

#include <span>
#include <string_view>

namespace CanvasRows {

// A canvas as wide as the longest row and as tall as the number of rows, with
// the rows laid top first; characters without a palette entry stay empty.
PixelCanvas canvas(std::span<const std::string_view> rows, std::span<const PaletteEntry> palette);

// The outline pass, after which every cell that was 0xFFFFFF before it is white again.
void outlineKeepingWhite(PixelCanvas& canvas, double factor);

}  // namespace CanvasRows
