#include "Effects.h"

#include <array>

namespace Effects {

std::shared_ptr<const Image> pixels(std::span<const std::string_view> rows, std::span<const PaletteEntry> palette)
{
    if (rows.empty())
        return Image::make(0, 0, {});
    int width = static_cast<int>(TextRows::length(rows.front()));
    int height = static_cast<int>(rows.size());
    return Image::make(width, height, TextRows::paint(rows, palette, width));
}

namespace {

struct Recipe {
    std::span<const std::string_view> rows;
    std::span<const PaletteEntry> palette;
};

Recipe recipe(Sprite sprite)
{
    switch (sprite) {
    case Sprite::heart: {
        static constexpr std::string_view rows[] = {".rr.rr.", "rRRrrrr", "rRrrrrr", ".rrrrr.", "..rrr..", "...r..."};
        static constexpr PaletteEntry palette[] = {{"r", 0xFF5E7E}, {"R", 0xFFD1DC}};
        return {rows, palette};
    }
    case Sprite::smallHeart: {
        static constexpr std::string_view rows[] = {"r.r", "rrr", ".r."};
        static constexpr PaletteEntry palette[] = {{"r", 0xFF8FA8}};
        return {rows, palette};
    }
    case Sprite::bang: {
        static constexpr std::string_view rows[] = {".oo.", "oYYo", "oYYo", "oYYo", "oYYo", ".oo.", "....", ".oo.", "oYYo", ".oo."};
        static constexpr PaletteEntry palette[] = {{"o", 0x5A2A10}, {"Y", 0xFFD23D}};
        return {rows, palette};
    }
    case Sprite::star: {
        static constexpr std::string_view rows[] = {"..y..", ".yYy.", "yYYYy", ".yYy.", "y...y"};
        static constexpr PaletteEntry palette[] = {{"y", 0xF5B82E}, {"Y", 0xFFF29A}};
        return {rows, palette};
    }
    case Sprite::smallStar: {
        static constexpr std::string_view rows[] = {".y.", "yYy", ".y."};
        static constexpr PaletteEntry palette[] = {{"y", 0xF5B82E}, {"Y", 0xFFF29A}};
        return {rows, palette};
    }
    case Sprite::dust: {
        static constexpr std::string_view rows[] = {".ww.", "wWWw", "wWWw", ".ww."};
        static constexpr PaletteEntry palette[] = {{"w", 0xD9D2C5}, {"W", 0xF4F0E8}};
        return {rows, palette};
    }
    case Sprite::note: {
        static constexpr std::string_view rows[] = {"..nn", "..nN", "..n.", "..n.", "nnn.", "nnn."};
        static constexpr PaletteEntry palette[] = {{"n", 0x3A3A6A}, {"N", 0x6F6FB0}};
        return {rows, palette};
    }
    case Sprite::note2: {
        static constexpr std::string_view rows[] = {".nnnn", ".n..n", ".n..n", "nn.nn", "nn.nn"};
        static constexpr PaletteEntry palette[] = {{"n", 0x5A2A6A}};
        return {rows, palette};
    }
    case Sprite::flame: {
        static constexpr std::string_view rows[] = {"..A.", ".AaA", "AaYa", ".aa."};
        static constexpr PaletteEntry palette[] = {{"A", 0xFF6A2B}, {"a", 0xFFC23D}, {"Y", 0xFFF6A8}};
        return {rows, palette};
    }
    case Sprite::flame2: {
        static constexpr std::string_view rows[] = {".A.", "AYA", ".A."};
        static constexpr PaletteEntry palette[] = {{"A", 0xFF8A3D}, {"Y", 0xFFF6A8}};
        return {rows, palette};
    }
    case Sprite::smoke: {
        static constexpr std::string_view rows[] = {".ss.", "sSSs", "sSSs", ".ss."};
        static constexpr PaletteEntry palette[] = {{"s", 0x8A8494}, {"S", 0xBDB8C6}};
        return {rows, palette};
    }
    case Sprite::snow: {
        static constexpr std::string_view rows[] = {"w.w", ".W.", "w.w"};
        static constexpr PaletteEntry palette[] = {{"w", 0xCFE8FF}, {"W", 0xFFFFFF}};
        return {rows, palette};
    }
    case Sprite::rain: {
        static constexpr std::string_view rows[] = {".b", "bB", "bb"};
        static constexpr PaletteEntry palette[] = {{"b", 0x6FB8F0}, {"B", 0xD8F0FF}};
        return {rows, palette};
    }
    case Sprite::petal: {
        static constexpr std::string_view rows[] = {".pp", "pPp", "pp."};
        static constexpr PaletteEntry palette[] = {{"p", 0xFF9EC4}, {"P", 0xFFE0EE}};
        return {rows, palette};
    }
    case Sprite::leaf: {
        static constexpr std::string_view rows[] = {"..gg", ".gGg", "gGg.", "g..."};
        static constexpr PaletteEntry palette[] = {{"g", 0x5FAF4A}, {"G", 0xA8E08A}};
        return {rows, palette};
    }
    case Sprite::leaf2: {
        static constexpr std::string_view rows[] = {"..oo", ".oOo", "oOo.", "o..."};
        static constexpr PaletteEntry palette[] = {{"o", 0xE8784A}, {"O", 0xFFC08A}};
        return {rows, palette};
    }
    case Sprite::seed: {
        static constexpr std::string_view rows[] = {".k.", "kKk", ".k."};
        static constexpr PaletteEntry palette[] = {{"k", 0x3A3A40}, {"K", 0xE8E2D0}};
        return {rows, palette};
    }
    case Sprite::pollen: {
        static constexpr std::string_view rows[] = {".y.", "yYy", ".y."};
        static constexpr PaletteEntry palette[] = {{"y", 0xFFC93C}, {"Y", 0xFFF29A}};
        return {rows, palette};
    }
    case Sprite::steam: {
        static constexpr std::string_view rows[] = {".ww.", "wWWw", ".ww."};
        static constexpr PaletteEntry palette[] = {{"w", 0xE8EEF4}, {"W", 0xFFFFFF}};
        return {rows, palette};
    }
    case Sprite::cloud: {
        static constexpr std::string_view rows[] = {".ww..", "wWWww", "wwwww"};
        static constexpr PaletteEntry palette[] = {{"w", 0xE8EEF8}, {"W", 0xFFFFFF}};
        return {rows, palette};
    }
    case Sprite::bubble: {
        static constexpr std::string_view rows[] = {".bb.", "bW.b", "b..b", ".bb."};
        static constexpr PaletteEntry palette[] = {{"b", 0x8FD3F0}, {"W", 0xFFFFFF}};
        return {rows, palette};
    }
    case Sprite::ink: {
        static constexpr std::string_view rows[] = {".kk.", "kKkk", "kkkk", ".kk."};
        static constexpr PaletteEntry palette[] = {{"k", 0x2A1E3A}, {"K", 0x5A4A7A}};
        return {rows, palette};
    }
    case Sprite::sparkle: {
        static constexpr std::string_view rows[] = {"..y..", "..y..", "yyWyy", "..y..", "..y.."};
        static constexpr PaletteEntry palette[] = {{"y", 0xFFE98A}, {"W", 0xFFFFFF}};
        return {rows, palette};
    }
    case Sprite::smallBang: {
        static constexpr std::string_view rows[] = {"oYo", "oYo", "...", "oYo"};
        static constexpr PaletteEntry palette[] = {{"o", 0x5A2A10}, {"Y", 0xFFD23D}};
        return {rows, palette};
    }
    case Sprite::zzz: {
        static constexpr std::string_view rows[] = {"zzzz", "..z.", ".z..", "zzzz"};
        static constexpr PaletteEntry palette[] = {{"z", 0xBFD7FF}};
        return {rows, palette};
    }
    case Sprite::paperBird: {
        static constexpr std::string_view rows[] = {"w....", "ww..w", ".wwww", "..ww."};
        static constexpr PaletteEntry palette[] = {{"w", 0xF4F6FA}};
        return {rows, palette};
    }
    case Sprite::flag: {
        static constexpr std::string_view rows[] = {"krr.", "krrr", "krr.", "k...", "k..."};
        static constexpr PaletteEntry palette[] = {{"k", 0x6B4428}, {"r", 0xE8574A}};
        return {rows, palette};
    }
    }
    return {};
}

}  // namespace

std::shared_ptr<const Image> paint(Sprite sprite)
{
    Recipe r = recipe(sprite);
    return pixels(r.rows, r.palette);
}

// Function-local statics are initialised exactly once even when two threads
// reach them first at the same time.
#define TUFTKINS_EFFECT(name)                                         \
    const std::shared_ptr<const Image>& name()                        \
    {                                                                 \
        static const std::shared_ptr<const Image> image = paint(Sprite::name); \
        return image;                                                 \
    }

TUFTKINS_EFFECT(heart)
TUFTKINS_EFFECT(smallHeart)
TUFTKINS_EFFECT(bang)
TUFTKINS_EFFECT(star)
TUFTKINS_EFFECT(smallStar)
TUFTKINS_EFFECT(dust)
TUFTKINS_EFFECT(note)
TUFTKINS_EFFECT(note2)
TUFTKINS_EFFECT(flame)
TUFTKINS_EFFECT(flame2)
TUFTKINS_EFFECT(smoke)
TUFTKINS_EFFECT(snow)
TUFTKINS_EFFECT(rain)
TUFTKINS_EFFECT(petal)
TUFTKINS_EFFECT(leaf)
TUFTKINS_EFFECT(leaf2)
TUFTKINS_EFFECT(seed)
TUFTKINS_EFFECT(pollen)
TUFTKINS_EFFECT(steam)
TUFTKINS_EFFECT(cloud)
TUFTKINS_EFFECT(bubble)
TUFTKINS_EFFECT(ink)
TUFTKINS_EFFECT(sparkle)
TUFTKINS_EFFECT(smallBang)
TUFTKINS_EFFECT(zzz)

}  // namespace Effects

namespace ClaudeIcons {

using Effects::Sprite;
using Effects::paint;

TUFTKINS_EFFECT(paperBird)
TUFTKINS_EFFECT(flag)

}  // namespace ClaudeIcons

#undef TUFTKINS_EFFECT
