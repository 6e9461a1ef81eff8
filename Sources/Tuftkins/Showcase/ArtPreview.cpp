#include "Showcase/ArtPreview.h"

#include "Showcase/ArtSheets.h"
#include "Showcase/SheetCanvas.h"

#include "AdventureArt.h"
#include "Biome.h"
#include "EcoArt.h"
#include "Home/Porch.h"
#include "IslandArt.h"
#include "MenuLogo.h"
#include "NotchArt.h"
#include "PodArt.h"
#include "PorchArt.h"
#include "PropArt.h"
#include "Renderers/Eco/PorchPostcards.h"
#include "TopStructureArt.h"
#include "WeatherArt.h"

#include <QSaveFile>

#include <array>
#include <cstddef>
#include <system_error>

namespace {

// The background of every sheet that names no other.
QColor sheetBackground()
{
    return rgb(0.16, 0.18, 0.24);
}

// A canvas filled with the sheet background.
SheetCanvas& onBackground(SheetCanvas& canvas, const QColor& colour = sheetBackground())
{
    canvas.fillAll(colour);
    return canvas;
}

std::shared_ptr<const Image> bedOf(std::initializer_list<PorchArt::BedPlot> plots)
{
    const std::vector<PorchArt::BedPlot> list(plots);
    return PorchArt::bed(list);
}

}  // namespace

namespace ArtSheets {

QImage islands()
{
    const auto& biomes = Biome::allCases();
    const int count = static_cast<int>(biomes.size());
    const int height = 182 * ((count + 2) / 3);
    SheetCanvas canvas(651, height);
    onBackground(canvas);
    for (int i = 0; i < count; ++i) {
        const Biome biome = biomes[static_cast<std::size_t>(i)];
        const std::uint64_t seed = static_cast<std::uint64_t>(5 + 37 * i);
        const int column = i % 3;
        const int row = i / 3;
        const double x = 20 + 217 * column;
        const double top = height - 182 * row - 82;
        const auto body = IslandArt::body(biome, 59, seed);
        canvas.draw(IslandArt::decor(biome, 59, seed, i % 2 == 1), x, top, 3);
        if (body)
            canvas.draw(body, x, top - body->height() * 3, 3);
        canvas.draw(IslandArt::critter(biome, 0), x + 120, top, 3);
    }
    return canvas.finish();
}

QImage stump()
{
    const auto& sprite = PodArt::stump();
    if (!sprite)
        return {};
    SheetCanvas canvas(sprite->width() * 8 + 40, sprite->height() * 8 + 40);
    onBackground(canvas);
    canvas.draw(sprite, 20, 20, 8);
    return canvas.finish();
}

QImage ecosystem()
{
    SheetCanvas canvas(1400, 900);
    onBackground(canvas);
    for (int i = 0; i < 6; ++i)
        canvas.draw(PropArt::snailBody(i, i % 5, (i + 2) % 5, false), 20 + 450 * (i % 3), 650 - 110 * (i / 3), 5);
    canvas.draw(PropArt::snailBody(3, 2, 2, true), 20, 420, 5);
    double x = 480;
    for (const auto& [kind, frames] : std::array{std::pair{EcoArt::CritterKind::ladybug, 4},
                                                  std::pair{EcoArt::CritterKind::bee, 2},
                                                  std::pair{EcoArt::CritterKind::snail, 6}}) {
        for (int frame = 0; frame < frames; ++frame) {
            const auto sprite = EcoArt::critter(kind, frame);
            if (!sprite)
                continue;
            canvas.draw(sprite, x, 440, 8);
            x += sprite->width() * 8 + 14;
        }
    }
    canvas.draw(EcoArt::log(6), 20, 40, 10);
    canvas.draw(EcoArt::log(10), 360, 40, 10);
    return canvas.finish();
}

QImage rainbows()
{
    SheetCanvas canvas(700, 208);
    onBackground(canvas);
    canvas.draw(PropArt::rainbow(), 20, 20, 8);
    canvas.draw(WeatherArt::rainbow(), 360, 20, 8);
    return canvas.finish();
}

QImage menuLogo()
{
    // The logo on a light and on a dark menu bar.
    SheetCanvas canvas(344, 204);
    canvas.fill(0, 0, 344, 102, rgb(0.93, 0.93, 0.94));
    canvas.fill(0, 102, 344, 102, rgb(0.16, 0.16, 0.18));
    const std::array states{MenuLogo::State::idle, MenuLogo::State::working, MenuLogo::State::waiting};
    for (std::size_t i = 0; i < states.size(); ++i) {
        const auto logo = MenuLogo::image(states[i]);
        const double x = 20 + 108 * static_cast<double>(i);
        canvas.stretch(logo, x, 15, 88, 72);
        canvas.stretch(logo, x, 117, 88, 72);
    }
    return canvas.finish();
}

QImage icon(int size)
{
    SheetCanvas canvas(size, size);
    const double s = size;
    const double u = s / 16;
    canvas.verticalGradient(0, 0, s, s, rgb(0.96, 0.93, 0.87), rgb(0.75, 0.88, 0.95));
    canvas.fill(0, 0, s, 3 * u, rgb(0.49, 0.77, 0.42));
    canvas.fill(0, 2.4 * u, s, 0.6 * u, rgb(0.35, 0.65, 0.31));
    const auto logo = MenuLogo::image(MenuLogo::State::idle);
    if (logo && logo->width() > 0) {
        const double width = 10 * u;
        canvas.stretch(logo, (s - width) / 2, 2.6 * u, width, logo->height() * width / logo->width());
    }
    return canvas.finish();
}

QImage topCorners()
{
    SheetCanvas canvas(728, 208);
    onBackground(canvas);
    canvas.draw(TopStructureArt::nestHut(false, 0), 20, 20, 6);
    canvas.draw(TopStructureArt::nestHut(true, 0), 256, 20, 6);
    canvas.draw(TopStructureArt::leafSwing(), 492, 20, 6);
    return canvas.finish();
}

QImage hanging()
{
    SheetCanvas canvas(1500, 820);
    onBackground(canvas);
    for (int stage = 0; stage <= 4; ++stage) {
        const double x = 20 + 290 * stage;
        canvas.draw(NotchArt::house(false, 6, false, stage, 2), x, 470, 6);
        canvas.draw(NotchArt::house(true, 6, true, stage, 6), x, 240, 6);
    }
    canvas.draw(TopStructureArt::nestHut(false, 0), 20, 20, 6);
    canvas.draw(TopStructureArt::nestHut(true, 2), 280, 20, 6);
    canvas.draw(TopStructureArt::nestHut(true, 4), 540, 20, 6);
    canvas.draw(TopStructureArt::leafSwing(), 800, 30, 6);
    canvas.draw(EcoArt::pantry(0), 800, 110, 6);
    for (int fill = 1; fill <= 6; ++fill)
        canvas.draw(EcoArt::pantry(fill), 870 + 70 * (fill - 1), 110, 6);
    for (int frame = 0; frame <= 3; ++frame)
        canvas.draw(EcoArt::bird(frame), 1080 + 100 * frame, 20, 7);
    for (int level = 0; level <= 3; ++level)
        canvas.draw(EcoArt::barrel(level, false), 20 + 80 * level, 700, 6);
    canvas.draw(EcoArt::basket(), 360, 700, 6);
    return canvas.finish();
}

QImage porch(double now)
{
    SheetCanvas canvas(1300, 760);
    onBackground(canvas);

    // Three scenes beside the hanging home: props stand at thirds of a hut
    // pixel from a point two hut pixels in from the hut's corner.
    constexpr double sceneY = 330;
    constexpr double sceneScale = 6;
    const auto place = [&canvas](double originX, const std::shared_ptr<const Image>& prop, double x, double y,
                                 double anchorX, double anchorY) {
        if (!prop)
            return;
        canvas.draw(prop, originX + sceneScale * (x / 3 + 2 - anchorX * prop->width()),
                    sceneY + sceneScale * (y / 3 + 2 - anchorY * prop->height()), sceneScale);
    };
    const auto hut = TopStructureArt::nestHut(true, 2);

    constexpr double sceneA = 60;
    canvas.draw(hut, sceneA, sceneY, sceneScale);
    place(sceneA, bedOf({{"carrot", 1.0, 0.8}, {"radish", 0.6, 0.8}, {"peas", 1.0, 0.8}}), 45, -2, 0.5, 0);
    place(sceneA, EcoArt::barrel(2, false), 76, -1, 0.5, 0);
    place(sceneA, EcoArt::pantry(3), 96, -13, 0.5, 1);
    place(sceneA, PorchArt::mailbox(true, true), 8, -10, 0.5, 1);
    place(sceneA, EcoArt::basket(), 58, -18, 0.5, 0);

    const auto berryBed = bedOf({{"strawberry", 1.0, 0.8}, {"pumpkin", 1.0, 0.8}, {"tomato", 1.0, 0.8}});
    for (const auto& [origin, leaves, snow] : std::array{std::tuple{300.0, 0, 3}, std::tuple{560.0, 3, 0}}) {
        canvas.draw(hut, origin, sceneY, sceneScale);
        canvas.draw(PorchArt::season(leaves, snow), origin, sceneY, sceneScale);
        place(origin, berryBed, 45, -2, 0.5, 0);
        place(origin, EcoArt::barrel(1, true), 76, -1, 0.5, 0);
        place(origin, PorchArt::jar(4, 0, true), 77, 24, 0.5, 0);
        place(origin, PorchArt::hive(), -6, 40, 0.5, 1);
    }

    // Single props.
    const std::array<const char*, 4> upperCrops{"strawberry", "pumpkin", "tomato", "broom"};
    for (std::size_t k = 0; k < upperCrops.size(); ++k)
        canvas.draw(PorchArt::crop(upperCrops[k]), 880 + 70 * static_cast<double>(k), 560, 8);
    const std::array beds{
        bedOf({{"", 0, 0}, {"", 0, 0}, {"", 0, 0}}),
        bedOf({{"carrot", 0.1, 0.9}, {"radish", 0.1, 0.9}, {"peas", 0.1, 0.9}}),
        bedOf({{"carrot", 0.6, 0.9}, {"radish", 0.6, 0.9}, {"peas", 0.6, 0.9}}),
        bedOf({{"carrot", 0.6, 0}, {"radish", 0.6, 0}, {"peas", 0.2, 0}}),
        bedOf({{"carrot", 1.0, 0.3}, {"radish", 1.0, 0.3}, {"peas", 1.0, 0.3}}),
    };
    for (std::size_t k = 0; k < beds.size(); ++k)
        canvas.draw(beds[k], 40 + 110 * static_cast<double>(k), 640, 8);
    canvas.draw(PorchArt::crop("carrot"), 640, 650, 8);
    canvas.draw(PorchArt::crop("radish"), 710, 650, 8);
    canvas.draw(PorchArt::crop("peas"), 780, 650, 8);
    canvas.draw(PorchArt::lantern(true), 900, 640, 8);
    canvas.draw(PorchArt::lantern(false), 990, 640, 8);
    canvas.draw(PorchArt::mailbox(true, true), 1100, 650, 8);
    canvas.draw(PorchArt::mailbox(false, false), 1190, 650, 8);

    // The postcard stack; only the ages show, so the picture does not
    // change with the day it is made.
    const std::array cards{
        Postcard{"Orchardmind", "12 min · 9 edits · tests passing", now - 18000, true},
        Postcard{"Tuftkins", "48 min · 31 edits · 3 tasks done · tests passing · 2 helpers", now - 2400, false},
        Postcard{"WaveRiderBench", "6 min · 14 looks around", now - 60, false},
    };
    canvas.draw(PorchArt::postcards(cards, now, 2), 840, 40, 1);
    return canvas.finish();
}

}  // namespace ArtSheets

namespace ArtPreview {

std::vector<Sheet> sheets(double now)
{
    std::vector<Sheet> list{
        {"islands.png", ArtSheets::islands},
        {"stump.png", ArtSheets::stump},
        {"ecosystem.png", ArtSheets::ecosystem},
        {"rainbows.png", ArtSheets::rainbows},
        {"menulogo.png", ArtSheets::menuLogo},
    };
    for (const int size : {180, 192, 512})
        list.push_back({"icon-" + std::to_string(size) + ".png", [size] { return ArtSheets::icon(size); }});
    list.push_back({"topcorners.png", ArtSheets::topCorners});
    list.push_back({"hanging.png", ArtSheets::hanging});
    list.push_back({"porch.png", [now] { return ArtSheets::porch(now); }});
    list.push_back({"house_zoom.png", ArtSheets::houseZoom});
    list.push_back({"sprouts.png", ArtSheets::sprouts});
    list.push_back({"bonsai.png", ArtSheets::bonsai});
    list.push_back({"terminal.png", ArtSheets::terminal});
    list.push_back({"builds.png", ArtSheets::builds});
    list.push_back({"overgrowth.png", ArtSheets::overgrowth});
    list.push_back({"weather.png", ArtSheets::weather});
    list.push_back({"trees.png", ArtSheets::trees});
    list.push_back({"story.png", ArtSheets::story});
    list.push_back({"grove.png", ArtSheets::grove});
    return list;
}

std::optional<std::filesystem::path> requestedFolder(const std::vector<std::string>& arguments,
                                                     std::string_view flag)
{
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] != flag)
            continue;
        if (i + 1 >= arguments.size())
            return std::nullopt;
        return std::filesystem::path(arguments[i + 1]);
    }
    return std::nullopt;
}

bool write(const QImage& image, const std::filesystem::path& file)
{
    if (image.isNull())
        return false;
    // QSaveFile writes beside the target and renames only on commit; an
    // encoding or write failure leaves any earlier file untouched.
    QSaveFile out(QString::fromStdString(file.string()));
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (!image.save(&out, "PNG")) {
        out.cancelWriting();
        out.commit();
        return false;
    }
    return out.commit();
}

void writeAll(const std::filesystem::path& folder, double now)
{
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    for (const Sheet& sheet : sheets(now))
        write(sheet.paint(), folder / sheet.fileName);
}

}  // namespace ArtPreview
