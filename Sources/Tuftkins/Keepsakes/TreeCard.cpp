#include "Keepsakes/TreeCard.h"

#include "BonsaiArt.h"
#include "DayText.h"
#include "Engine/World.h"
#include "Keepsakes/PosterCanvas.h"
#include "Renderers/Bonsai/BonsaiFX.h"
#include "Renderers/Bonsai/BonsaiText.h"

#include <QLinearGradient>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace TreeCard {

std::vector<std::pair<std::string, std::string>> countLines(const Bonsai& tree)
{
    std::vector<std::pair<std::string, std::string>> lines;
    const auto add = [&lines](std::int64_t value, const char* start, const char* end) {
        lines.emplace_back(std::to_string(value), std::string(start) + (value == 1 ? "" : "s") + end);
    };
    add(tree.sessions, "Claude session", " \u00B7 a branch each");
    add(tree.edits(), "file edit", " \u00B7 a leaf each");
    add(tree.blooms(), "task", " finished \u00B7 a flower each");
    add(tree.fruit(), "test run", " passed \u00B7 golden fruit");
    const double hours = tree.minutes / 60;
    if (hours >= 0.1) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f h", hours);
        lines.emplace_back(text, "of Claude working beside it");
    }
    if (tree.repoCommits >= 1)
        lines.emplace_back(std::to_string(tree.repoCommits), "commits in the repo so far");
    return lines;
}

int drawScale(int pictureWidth, int pictureHeight)
{
    const double fit = std::min(520.0 / std::max(1, pictureWidth), 430.0 / std::max(1, pictureHeight));
    return std::clamp(static_cast<int>(fit), 3, 9);
}

std::string fileName(const std::string& project, const std::string& stamp)
{
    return "Tree " + BonsaiText::safeFileName(project) + " " + stamp + ".png";
}

std::optional<QImage> render(const Bonsai& tree, const World& world, double now)
{
    QImage image = PosterCanvas::blank(width, height);
    if (image.isNull())
        return std::nullopt;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    PosterCanvas::Canvas c{painter, height};
    const bool night = world.isNight;

    QLinearGradient background(0, 0, 0, height);  // top edge to bottom edge
    background.setColorAt(0, night ? QColor(0x14, 0x1A, 0x3D) : QColor(0xED, 0xF5, 0xFC));
    background.setColorAt(1, night ? QColor(0x38, 0x29, 0x5C) : QColor(0xFC, 0xF0, 0xDB));
    painter.fillRect(QRectF(0, 0, width, height), background);

    const auto bracket = BonsaiArt::bracket(120, false);
    c.draw(*bracket, 3, 60, 156 - 3.0 * bracket->height());

    const BonsaiLayout layout = BonsaiGeometry::layout(tree);
    const BonsaiArt::Painted painted = BonsaiArt::image(BonsaiFX::artTree(tree), BonsaiFX::artLayout(layout), 1,
                                                        static_cast<int>(world.month), night, tree.ageDays(now));
    if (painted.image) {
        const int s = drawScale(painted.image->width(), painted.image->height());
        const double w = painted.image->width() * static_cast<double>(s);
        const double h = painted.image->height() * static_cast<double>(s);
        const double footX = 60 + 1.5 * bracket->width();
        const double footY = 154 + s * layout.potHeight / 3;
        c.draw(*painted.image, s, footX - painted.anchor.x * w, footY - painted.anchor.y * h);
    }

    const QColor ink = PosterCanvas::ink(night);
    using PosterCanvas::faded;
    using PosterCanvas::font;
    c.text(tree.project, font(40, QFont::Black), ink, 560, 500);
    c.text(std::string(name(tree.species)) + " bonsai \u00B7 " + std::string(name(tree.form)), font(20, QFont::DemiBold),
           faded(ink, 0.85), 560, 464);
    c.text("planted " + longDateText(tree.plantedAt()), font(17, QFont::Medium), faded(ink, 0.7), 560, 436);

    const auto lines = countLines(tree);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const double y = 370 - 50.0 * static_cast<double>(i);
        c.text(lines[i].first, font(30, QFont::Bold), ink, 560, y);
        c.text(lines[i].second, font(17, QFont::Medium), faded(ink, 0.75), 670, y + 8);
    }
    c.text(QStringLiteral("Grown by my Claude Code sessions  \u00B7  Tuftkins"), font(15, QFont::DemiBold),
           faded(ink, 0.6), 560, 40);
    painter.end();
    return image;
}

std::optional<std::filesystem::path> make(const Bonsai& tree, const World& world, const KeepsakeFiles::Shelf& shelf)
{
    const double now = shelf.now();
    return KeepsakeFiles::save(render(tree, world, now), shelf,
                               fileName(tree.project, KeepsakeFiles::minuteStamp(now)));
}

}  // namespace TreeCard
