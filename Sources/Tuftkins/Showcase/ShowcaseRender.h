#pragma once
// The showcase render mode: "--render-showcase DIR" paints a staged picture
// of the troupe at work on an invented desktop (a terminal with the coding
// agent, a browser with the product's page, moss, the project's bonsai,
// sprouts, the top-corner homes and nine creatures in set poses), by day and
// at dusk, and a strip of single props: "hero.png", "hero-dusk.png" and
// "props.png".

#include "SpriteLibrary.h"

#include <QImage>

#include <filesystem>
#include <memory>
#include <vector>

namespace ShowcaseRender {

// The picture for the species at 2560 × 1440 pixels (a 1280 × 720 point
// scene at two pixels a point); null when the canvas cannot be made.
// Creatures whose species is not loaded are left out.
QImage scene(const SpriteLibrary::SpeciesByID& species, bool dusk);

// The single props side by side at eight pixels a pixel on a transparent
// strip; 136 pixels high when there are no props at all.
QImage propsStrip();
// The strip of the given props; missing ones are left out.
QImage stripOf(std::vector<std::shared_ptr<const Image>> items);

// Makes the folder (errors ignored) and writes the three pictures; one that
// cannot be painted or written is skipped.
void writeAll(const std::filesystem::path& folder, const SpriteLibrary::SpeciesByID& species);

}  // namespace ShowcaseRender
