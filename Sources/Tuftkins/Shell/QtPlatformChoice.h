#pragma once
// Which Qt platform the program runs on, from QT_QPA_PLATFORM. The overlay's
// panels must place themselves and stay above other windows, which only X
// lets a program do: so every platform but the display-less ones a test or
// user chose ("offscreen", "minimal") becomes "xcb". In a Wayland session
// that runs the program through XWayland, where it sees the floors and the
// windows of X11 programs (not those of native Wayland programs).

#include <string>

struct QtPlatformChoice {
    bool headless = false;  // no display needed
    std::string platform;   // what QT_QPA_PLATFORM must hold; empty: leave it
};

QtPlatformChoice chooseQtPlatform(const char* qtQpaPlatform);
