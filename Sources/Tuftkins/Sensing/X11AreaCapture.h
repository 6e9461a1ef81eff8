#pragma once
// Screen areas read from the X server's root window (xcb_get_image), on a
// connection of its own, so the worker that reads never shares the main
// thread's connection.

#include "Sensing/ScreenText.h"

#include <memory>

namespace X11AreaCapture {

// Nothing when the display cannot be opened or its pixels are not 24-bit
// colour in 32-bit words.
std::unique_ptr<ScreenText::AreaCapture> open();

}  // namespace X11AreaCapture
