#pragma once
// The desktop side of the menu's actions, through Qt and D-Bus.

#include "Shell/DesktopSinks.h"

#include <QImage>

// The postcard, 420 by 260, as the postcard alert shows it.
QImage paintPostcard(const PostcardPicture& picture);
