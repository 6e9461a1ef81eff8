#pragma once
// The overlay's tiny effect sprites (hearts, stars, dust, notes, flames,
// weather drops, leaves, marks) and the builder that turns text rows into an
// image. Each named sprite is made on first use, from any thread, exactly once,
// and the same image is handed out for the life of the process.

#include "Image.h"
#include "TextRows.h"

#include <initializer_list>
#include <memory>
#include <span>
#include <string_view>

namespace Effects {

// As wide as the first row has characters and as tall as the number of rows;
// characters past the first row's width are dropped. No rows give an empty image.
std::shared_ptr<const Image> pixels(std::span<const std::string_view> rows, std::span<const PaletteEntry> palette);
inline std::shared_ptr<const Image> pixels(std::initializer_list<std::string_view> rows,
                                           std::initializer_list<PaletteEntry> palette)
{
    return pixels(std::span(rows.begin(), rows.size()), std::span(palette.begin(), palette.size()));
}

// Every fixed sprite of the overlay, the coding agent's two icons last.
enum class Sprite {
    heart, smallHeart, bang, star, smallStar, dust, note, note2, flame, flame2, smoke, snow, rain, petal, leaf,
    leaf2, seed, pollen, steam, cloud, bubble, ink, sparkle, smallBang, zzz, paperBird, flag
};
inline constexpr int spriteCount = 27;

// Builds a sprite afresh from its rows and palette, bypassing the shared copy.
std::shared_ptr<const Image> paint(Sprite sprite);

const std::shared_ptr<const Image>& heart();
const std::shared_ptr<const Image>& smallHeart();
const std::shared_ptr<const Image>& bang();
const std::shared_ptr<const Image>& star();
const std::shared_ptr<const Image>& smallStar();
const std::shared_ptr<const Image>& dust();
const std::shared_ptr<const Image>& note();
const std::shared_ptr<const Image>& note2();
const std::shared_ptr<const Image>& flame();
const std::shared_ptr<const Image>& flame2();
const std::shared_ptr<const Image>& smoke();
const std::shared_ptr<const Image>& snow();
const std::shared_ptr<const Image>& rain();
const std::shared_ptr<const Image>& petal();
const std::shared_ptr<const Image>& leaf();
const std::shared_ptr<const Image>& leaf2();
const std::shared_ptr<const Image>& seed();
const std::shared_ptr<const Image>& pollen();
const std::shared_ptr<const Image>& steam();
const std::shared_ptr<const Image>& cloud();
const std::shared_ptr<const Image>& bubble();
const std::shared_ptr<const Image>& ink();
const std::shared_ptr<const Image>& sparkle();
const std::shared_ptr<const Image>& smallBang();
const std::shared_ptr<const Image>& zzz();

}  // namespace Effects

// The coding agent's marks: the paper bird while it fetches from the web and
// the flag while it makes a plan.
namespace ClaudeIcons {
const std::shared_ptr<const Image>& paperBird();
const std::shared_ptr<const Image>& flag();
}  // namespace ClaudeIcons
