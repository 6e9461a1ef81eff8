#include "Shell/QtPlatformChoice.h"

QtPlatformChoice chooseQtPlatform(const char* qtQpaPlatform)
{
    const std::string chosen = qtQpaPlatform ? qtQpaPlatform : "";
    // "offscreen:fontengine=freetype" and the like keep their options.
    if (chosen.rfind("offscreen", 0) == 0 || chosen.rfind("minimal", 0) == 0)
        return {true, ""};
    if (chosen.rfind("xcb", 0) == 0)
        return {false, chosen};
    return {false, "xcb"};
}
