#pragma once
// The painters of the individual art sheets, in the order they are written.
// Each returns a null image when its canvas cannot be made.

#include <QImage>

namespace ArtSheets {

QImage islands();
QImage stump();
QImage ecosystem();
QImage rainbows();
QImage menuLogo();
QImage icon(int size);
QImage topCorners();
QImage hanging();
QImage porch(double now);

QImage houseZoom();
QImage sprouts();
QImage bonsai();
QImage terminal();
QImage builds();
QImage overgrowth();
QImage weather();
QImage trees();
QImage story();
QImage grove();

}  // namespace ArtSheets
