#pragma once
// The painters' images as Qt draws and saves them.

#include "Image.h"

#include <QImage>

// A copy of the pixels, premultiplied ARGB32 as the painters make them.
QImage toQImage(const Image& image);
