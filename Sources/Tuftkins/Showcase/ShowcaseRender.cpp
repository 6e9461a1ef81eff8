#include "Showcase/ShowcaseRender.h"

#include "Showcase/ArtPreview.h"
#include "Showcase/SheetCanvas.h"

#include "Bonsai/Bonsai.h"
#include "BonsaiArt.h"
#include "MenuLogo.h"
#include "MoodArt.h"
#include "MossArt.h"
#include "PlanArt.h"
#include "PropArt.h"
#include "Renderers/Bonsai/BonsaiFX.h"
#include "SproutArt.h"
#include "ToolPropArt.h"
#include "TopStructureArt.h"

#include <QFontDatabase>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

// The product's address in the browser's title.
constexpr std::string_view productSite = "tuftkins.example.org";

constexpr std::array<std::string_view, 8> terminalLines{
    "> make the dashboard load faster",
    "",
    "● Reading src/dashboard.tsx",
    "● Searching for slow queries…",
    "● Editing src/api/stats.ts",
    "  + cache the weekly totals",
    "● Running tests",
    "  ✓ 42 passed",
};

QFont systemFont(int size, bool bold, bool mono)
{
    QFont font = QFontDatabase::systemFont(mono ? QFontDatabase::FixedFont : QFontDatabase::GeneralFont);
    font.setPixelSize(size);
    font.setWeight(mono ? QFont::Normal : bold ? QFont::DemiBold : QFont::Normal);
    return font;
}

QColor greyLevel(double level, double alpha = 1)
{
    return rgb(level, level, level, alpha);
}

// The scene's canvas with its placement rules, in points of the 1280 × 720
// picture.
class HeroScene {
public:
    HeroScene(const SpriteLibrary::SpeciesByID& species, bool dusk) : canvas(2560, 1440, 2), dusk(dusk), species_(species) {}

    SheetCanvas canvas;

    QColor textColour() const { return dusk ? greyLevel(1) : greyLevel(0); }

    void text(std::string_view line, double x, double y, int size, const QColor& colour, bool bold = false,
              bool mono = false)
    {
        canvas.text(line, x, y, systemFont(size, bold, mono), colour);
    }

    // A prop × k, centred on x with its bottom at y, both rounded to whole points.
    void propCentred(const std::shared_ptr<const Image>& image, double x, double y, double k)
    {
        if (image)
            canvas.draw(image, std::round(x - image->width() * k / 2), std::round(y), k);
    }
    // A prop × k with its left edge at x and its bottom at y, rounded likewise.
    void propLeft(const std::shared_ptr<const Image>& image, double x, double y, double k)
    {
        canvas.draw(image, std::round(x), std::round(y), k);
    }

    // The species' head height, 40 points when it is not loaded.
    double headTop(const std::string& id) const
    {
        const auto found = species_.find(id);
        return found == species_.end() ? 40 : found->second.info.headTop;
    }

    // The creature's frame at its species' scale, feet at (x, y).
    void creature(const std::string& id, const std::string& animation, std::int64_t frame, double x, double y,
                  bool mirrored = false)
    {
        const auto found = species_.find(id);
        if (found == species_.end())
            return;
        const LoadedSpecies& loaded = found->second;
        const auto named = loaded.info.animations.find(animation);
        if (named == loaded.info.animations.end() || named->second.frames.empty())
            return;
        const auto& frames = named->second.frames;
        const std::int64_t index =
            frames[static_cast<std::size_t>(std::clamp<std::int64_t>(frame, 0, std::ssize(frames) - 1))];
        if (index < 0 || index >= std::ssize(loaded.frames))
            return;
        const auto& image = loaded.frames[static_cast<std::size_t>(index)];
        if (!image)
            return;
        const double w = image->width() * loaded.info.scale;
        const double h = image->height() * loaded.info.scale;
        canvas.stretch(image, x - w / 2, y, w, h, mirrored);
    }

    void glow(double x, double y, double radius)
    {
        canvas.radialGlow(x, y, radius, rgb(1.0, 0.95, 0.55, 0.9), rgb(1.0, 0.9, 0.4, 0));
    }

    // A window frame: shadow, body, title bar, the three buttons and the title.
    void window(const Rect& frame, std::string_view title, bool dark)
    {
        QPainter& p = canvas.painter();
        const QRectF box(frame.x, canvas.canvasY(frame.maxY()), frame.w, frame.h);
        QPainterPath rounded;
        rounded.addRoundedRect(box, 12, 12);
        drawShadow(rounded);
        p.fillPath(rounded, dark ? rgb(0.11, 0.12, 0.14) : greyLevel(0.98));
        p.save();
        p.setClipPath(rounded);
        p.fillRect(QRectF(box.x(), box.y(), box.width(), 34), dark ? greyLevel(0.2) : greyLevel(0.9));
        p.restore();
        const std::array<QColor, 3> buttons{QColor(255, 95, 87), QColor(254, 188, 46), QColor(40, 200, 64)};
        for (std::size_t k = 0; k < buttons.size(); ++k) {
            QPainterPath circle;
            circle.addEllipse(QRectF(frame.x + 14 + 20 * static_cast<double>(k), canvas.canvasY(frame.maxY() - 23 + 12),
                                     12, 12));
            p.fillPath(circle, buttons[k]);
        }
        const double characters = static_cast<double>(QString::fromUtf8(title.data(), std::ssize(title)).size());
        text(title, frame.x + frame.w / 2 - 3.4 * characters, frame.maxY() - 23, 13,
             dark ? greyLevel(0.8) : greyLevel(0.3), true);
    }

    const bool dusk;

private:
    // A soft shadow of offset (0, −10) and blur 30 in black at 0.4, built
    // from widening rings so the picture stays the same on every machine.
    void drawShadow(const QPainterPath& shape)
    {
        QPainter& p = canvas.painter();
        p.save();
        p.translate(0, 10);
        constexpr int rings = 10;
        for (int i = rings; i >= 1; --i) {
            const double grow = 15.0 * i / rings;
            QPainterPathStroker stroker;
            stroker.setWidth(2 * grow);
            stroker.setJoinStyle(Qt::RoundJoin);
            const QPainterPath ring = stroker.createStroke(shape).united(shape);
            p.fillPath(ring, QColor::fromRgbF(0, 0, 0, static_cast<float>(0.4 / rings)));
        }
        p.restore();
    }

    const SpriteLibrary::SpeciesByID& species_;
};

Bonsai showcaseTree()
{
    Bonsai tree = Bonsai::planted("my-app", 0);
    tree.species = BonsaiSpecies::maple;
    for (int s = 0; s < 5; ++s)
        tree.startSession("s" + std::to_string(s), 0);
    const auto handOut = [&tree](int count, std::int64_t BonsaiBranch::*member) {
        if (tree.branches.empty())
            return;
        for (int i = 0; i < count; ++i)
            ++(tree.branches[static_cast<std::size_t>(i) % tree.branches.size()].*member);
    };
    handOut(160, &BonsaiBranch::edits);
    handOut(9, &BonsaiBranch::blooms);
    handOut(3, &BonsaiBranch::fruit);
    return tree;
}

}  // namespace

QImage ShowcaseRender::scene(const SpriteLibrary::SpeciesByID& species, bool dusk)
{
    HeroScene s(species, dusk);
    SheetCanvas& c = s.canvas;
    if (!c.valid())
        return {};
    const Rect terminal{170, 120, 540, 330};
    const Rect browser{800, 190, 420, 290};

    // Sky and ground, the shadow bands, the menu bar.
    if (dusk)
        c.verticalGradient(0, 0, 1280, 720, rgb(0.2, 0.28, 0.24), rgb(0.13, 0.16, 0.27));
    else
        c.verticalGradient(0, 0, 1280, 720, rgb(0.3, 0.47, 0.36), rgb(0.62, 0.78, 0.74));
    for (const auto& [x, w] : std::array<std::pair<double, double>, 4>{{{90, 60}, {340, 40}, {940, 70}, {1170, 46}}})
        c.fill(x, 0, w, 720, rgb(0, 0, 0, dusk ? 0.22 : 0.12));
    c.fill(0, 690, 1280, 30, greyLevel(dusk ? 0.12 : 0.92, 0.92));
    s.text(" Terminal    Shell    Edit    View    Window    Help", 14, 698, 13, s.textColour(), true);
    c.stretch(MenuLogo::image(MenuLogo::State::working), 1030, 696, 22, 18);
    s.text("9:41 AM", 1190, 698, 13, s.textColour());

    // The two windows and what they show.
    s.window(browser, "Tuftkins · " + std::string(productSite), false);
    s.window(terminal, "my-app — claude", true);
    for (std::size_t i = 0; i < terminalLines.size(); ++i) {
        const std::string_view line = terminalLines[i];
        const QColor colour = line.starts_with("●")                    ? rgb(0.85, 0.6, 0.4)
                              : line.find("✓") != std::string_view::npos ? rgb(0.5, 0.85, 0.5)
                                                                          : greyLevel(0.85);
        s.text(line, 188, 394 - 22 * static_cast<double>(i), 14, colour, false, true);
    }
    c.fill(824, 230, 372, 160, rgb(0.93, 0.95, 0.93));
    const std::array<QColor, 3> blocks{rgb(0.78, 0.88, 0.8), rgb(0.86, 0.88, 0.82), rgb(0.8, 0.88, 0.86)};
    for (std::size_t i = 0; i < blocks.size(); ++i)
        c.fill(844 + 116 * static_cast<double>(i), 254, 100, 70, blocks[i]);
    s.text("Tuftkins", 844, 360, 30, rgb(0.18, 0.32, 0.2), true);
    s.text("A garden that grows while Claude works.", 844, 328, 15, greyLevel(0.3));

    // Moss along the window tops and strands hanging from their corners.
    for (const auto& [frame, seed] : std::array<std::pair<Rect, std::uint64_t>, 2>{{{terminal, 3}, {browser, 7}}}) {
        s.propLeft(MossArt::carpet(static_cast<int>(frame.w / 3 - 6), 0.85, seed, dusk, false, false), frame.x + 9,
                   frame.maxY() - 9, 3);
        for (const auto& [length, x0] : std::array<std::pair<int, double>, 2>{{{46, frame.x - 2}, {64, frame.maxX() - 4}}}) {
            const auto strand = MossArt::strand(length, seed + static_cast<std::uint64_t>(x0), true);
            if (strand)
                s.propLeft(strand, x0 - 8, frame.maxY() - 3.0 * strand->height(), 3);
        }
    }
    for (const double x : {0.0, 980.0})
        s.propLeft(MossArt::carpet(100, 0.8, static_cast<std::uint64_t>(x + 9), dusk, false, false), x, 27, 3);

    // The project's bonsai standing on the terminal.
    const Bonsai tree = showcaseTree();
    const BonsaiArt::Painted painted = BonsaiArt::image(
        BonsaiFX::artTree(tree), BonsaiFX::artLayout(BonsaiGeometry::layout(tree)), 0.85, 6, dusk, 20);
    if (painted.image)
        c.draw(painted.image, 250 - painted.anchor.x * 3 * painted.image->width(),
               450 - painted.anchor.y * 3 * painted.image->height(), 3);

    // On the terminal: flags, the plan board, two creatures and seedlings.
    for (const auto& [n, x] : std::array<std::pair<int, double>, 3>{{{0, 420}, {1, 438}, {2, 456}}})
        s.propCentred(SproutArt::winFlag(n), x, 448, 3.2);
    s.propLeft(PlanArt::bridge(5, 3), 560, 448, 3);
    s.creature("mossfawn", "look", 0, 360, 450);
    s.propCentred(MoodArt::thought(3), 390, 450 + s.headTop("mossfawn") + 2, 3.2);
    s.creature("kindlet", "idle", 0, 510, 450, true);
    s.propCentred(ToolPropArt::image("book"), 494, 450 + 0.55 * s.headTop("kindlet"), 3.2);
    s.propCentred(ToolPropArt::seedling(0, false), 610, 450, 3);
    s.propCentred(ToolPropArt::seedling(1, true), 648, 450, 3);

    // On the browser: sprouts and two creatures.
    for (const auto& [kind, x] : std::array<std::pair<SproutArt::Kind, double>, 4>{{{SproutArt::Kind::daisy, 870},
                                                                                   {SproutArt::Kind::mushroom, 950},
                                                                                   {SproutArt::Kind::berries, 1070},
                                                                                   {SproutArt::Kind::dandelion, 1150}}})
        s.propCentred(SproutArt::image(kind, 2, dusk, std::nullopt), x, 477, 3);
    s.creature("sproutbolt", "look", 0, 912, 480, true);
    s.propCentred(PropArt::wateringCan(), 908, 480 + s.headTop("sproutbolt") - 2, 3);
    s.creature("puffling", "idle", 0, 1112, 480);

    // The top corners: the nest hut on its ropes and the leaf swing.
    const QColor rope = rgb(0.33, 0.58, 0.27);
    s.propLeft(TopStructureArt::nestHut(dusk, 0), 16, 552, 3);
    c.line(31, 624, 30, 690, 2, rope);
    c.line(67, 624, 76, 690, 2, rope);
    c.line(121, 576, 128, 690, 2, rope);
    s.creature("listenling", "idle", 0, 104, 558);
    s.propLeft(TopStructureArt::leafSwing(), 1134, 555, 3);
    c.line(1140, 573, 1148, 690, 2, rope);
    c.line(1227, 573, 1222, 690, 2, rope);
    s.creature("frostmote", "sleep", 0, 1188, 564);

    // The floor: a picnic, three creatures and a lantern.
    s.propCentred(SproutArt::picnic(), 170, 34, 3);
    s.creature("rustle", "idle", 0, 92, 36);
    s.creature("gumleaf", "idle", 0, 262, 36, true);
    s.creature("beaconbit", "idle", 0, 1080, 36);
    const double beaconHead = s.headTop("beaconbit");
    s.glow(1080, 36 + beaconHead + 12, 18);
    s.propCentred(PropArt::lantern(), 1080, 36 + beaconHead + 2, 3);

    if (dusk)
        for (const auto& [x, y] : std::array<std::pair<double, double>, 5>{
                 {{290, 520}, {500, 496}, {1020, 538}, {1180, 560}, {300, 96}}})
            s.glow(x, y, 8);
    return c.finish();
}

QImage ShowcaseRender::propsStrip()
{
    std::vector<std::shared_ptr<const Image>> items{MoodArt::thought(3), PropArt::lantern()};
    for (const char* tool : {"book", "magnifier", "telescope", "trowel", "clover", "list"})
        items.push_back(ToolPropArt::image(tool));
    items.push_back(SproutArt::duck());
    items.push_back(SproutArt::winFlag(0));
    items.push_back(ToolPropArt::seedling(0, true));
    items.push_back(ToolPropArt::crown());
    return stripOf(items);
}

QImage ShowcaseRender::stripOf(std::vector<std::shared_ptr<const Image>> items)
{
    std::erase_if(items, [](const auto& item) { return !item || item->isEmpty(); });
    int width = 28;
    int tallest = 0;
    for (const auto& item : items) {
        width += 8 * item->width() + 28;
        tallest = std::max(tallest, item->height());
    }
    const int height = items.empty() ? 136 : 8 * tallest + 56;
    SheetCanvas canvas(width, height);
    double x = 28;
    for (const auto& item : items) {
        canvas.draw(item, x, (height - 8.0 * item->height()) / 2, 8);
        x += 8.0 * item->width() + 28;
    }
    return canvas.finish();
}

void ShowcaseRender::writeAll(const std::filesystem::path& folder, const SpriteLibrary::SpeciesByID& species)
{
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    ArtPreview::write(scene(species, false), folder / "hero.png");
    ArtPreview::write(scene(species, true), folder / "hero-dusk.png");
    ArtPreview::write(propsStrip(), folder / "props.png");
}
