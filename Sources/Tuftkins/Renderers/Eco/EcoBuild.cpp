// The build site beside a coding-agent session: a house that grows one block
// per file edit, chimney smoke while the agent is busy, a waving flag while
// the session needs the user, the session's weather over the house, helper
// agents that throw blocks onto it, and a star burst when the session ends.

#include "Renderers/Eco/EcoFX.h"

#include "BuildArt.h"
#include "Effects.h"
#include "Overlay/OverlayStage.h"
#include "WeatherArt.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

using stage::Animation;
using stage::Value;

namespace {

std::string buildLayerName(std::int64_t id, const char* part)
{
    return "props[" + std::to_string(id) + "]." + part;
}

Animation buildForever(Animation a)
{
    a.autoreverses = true;
    a.repeatCount = std::numeric_limits<double>::infinity();
    a.frameRate = stage::slowFrameRate;
    return a;
}

// The house as built so far, with the painter's own choices for the rest.
std::shared_ptr<const Image> buildSitePicture(Biome biome, int blocks, bool night)
{
    return BuildArt::image(biome, blocks, night);
}

// What hangs over a build site in the session's weather: nothing when it is
// clear, a rainbow when sunny, a cloud (a dark one in a storm) otherwise.
std::shared_ptr<const Image> buildSiteSky(SessionWeather weather)
{
    switch (weather) {
    case SessionWeather::clear: return nullptr;
    case SessionWeather::sunny: return WeatherArt::rainbow();
    case SessionWeather::rain:
    case SessionWeather::storm: return WeatherArt::cloud(weather == SessionWeather::storm);
    }
    return nullptr;
}

}  // namespace

double EcoFX::builtHeight(Biome biome, std::int64_t blocks)
{
    const auto& cells = BuildArt::cells(biome);
    const auto n = std::min<std::int64_t>(std::max<std::int64_t>(blocks, 0), static_cast<std::int64_t>(cells.size()));
    if (n < 1)
        return 0;
    int top = 0;
    for (std::int64_t k = 0; k < n; ++k)
        top = std::max(top, cells[static_cast<std::size_t>(k)].row);
    return 15.0 * (1 + top);
}

void EcoFX::updateBuild(PropState& s, const Creature& c, const Job& job, double ground, double x, std::size_t si,
                        Vec2 origin)
{
    if (job.kind != Job::Kind::claude || !world_.villageOn)
        return;
    const auto& screens = overlay_.screenRefs();
    if (si >= screens.size())
        return;
    const auto& root = screens[si].root;
    const double now = now_();

    const std::uint64_t seed = job.windowID ? static_cast<std::uint64_t>(std::llabs(*job.windowID))
                                            : static_cast<std::uint64_t>(std::llabs(c.id));
    const Biome biome =
        s.biome ? *s.biome : Biome::pick(Biome::ShelfStyle::plank, seed, static_cast<int>(world_.month));
    s.lastBiome = biome;
    s.lastBlocks = job.blocks;
    if (job.label)
        s.project = job.label;

    const int blocks = static_cast<int>(std::clamp<std::int64_t>(job.blocks, -1, 1 << 20));
    if (const auto image = repaint(s.buildPicture, &buildSitePicture, biome, blocks, world_.isNight); image && !*image) {
        // No block yet (a new session at the site): no house, not the one
        // the last session left standing.
        fadeOut(s.build, 0.8);
        s.build = nullptr;
    } else if (image) {
        if (!s.build) {
            s.build = pixelLayer(si, {0.5, 0}, buildLayerName(c.id, "build"));
            s.build->setZPosition(-0.2);
            root->insertSublayer(s.build, 0);
        }
        setImage(s.build, *image);
    }
    if (s.build) {
        if (s.build->superlayer() != root)
            root->insertSublayer(s.build, 0);
        setPositionIfChanged(s.build, {std::round(x - origin.x), std::round(ground - origin.y)});
        const stage::Rect frame = s.build->frame();
        stage::Rect built = frame;
        built.height = builtHeight(biome, job.blocks);
        const double builtMidX = built.x + built.width / 2;
        const double builtMaxY = built.y + built.height;

        if (job.phase == Job::Phase::working && world_.clock - job.lastToolTime < 25 && !job.needsYou &&
            now >= s.nextChimney) {
            s.nextChimney = now + 1.3;
            const BuildArt::Fraction f = BuildArt::chimney(biome);
            overlay_.burst({Effects::smoke()}, si,
                           {frame.x + f.x * frame.width, std::min(frame.y + f.y * frame.height, builtMaxY)}, 1,
                           {3, 12}, {24, 40}, 2);
        }

        if (job.needsYou) {
            if (!s.flag) {
                const auto& flag = ClaudeIcons::flag();
                s.flag = pixelLayer(si, {0, 0}, buildLayerName(c.id, "flag"));
                setImage(s.flag, flag);
                animate(s.flag, "wave", buildForever(Animation::basic("transform.rotation.z", Value{-0.08}, Value{0.08}, 0.5)));
                root->addSublayer(s.flag);
                popIn(s.flag);
            }
            setPositionIfChanged(s.flag, {builtMidX, builtMaxY - 2});
        } else if (s.flag) {
            fadeOut(s.flag, 0.3);
            s.flag = nullptr;
        }

        if (const auto sky = repaint(s.weatherPicture, &buildSiteSky, job.weather)) {
            // A new weather comes in as a new layer while the old one fades.
            fadeOut(s.weatherLayer, 0.6);
            s.weatherLayer = nullptr;
            if (const auto& sprite = *sky) {
                const bool sunny = job.weather == SessionWeather::sunny;
                s.weatherLayer = pixelLayer(si, {0.5, 0}, buildLayerName(c.id, "weather"));
                setImage(s.weatherLayer, sprite);
                s.weatherLayer->setZPosition(30);
                root->addSublayer(s.weatherLayer);
                popIn(s.weatherLayer);
                if (!sunny)
                    animate(s.weatherLayer, "drift",
                            buildForever(Animation::basic("transform.translation.x", Value{-8.0}, Value{8.0}, 2.2)));
            }
        }
        if (s.weatherLayer) {
            const bool sunny = job.weather == SessionWeather::sunny;
            setPositionIfChanged(s.weatherLayer,
                                 {builtMidX, built.y + std::max(30.0, built.height) + (sunny ? 4 : 46)});
            keepBelowMenuBar(s.weatherLayer, si);
            const stage::Rect w = s.weatherLayer->frame();
            if (now >= s.nextRain) {
                if (sunny) {
                    s.nextRain = now + 0.5;
                    overlay_.burst({WeatherArt::sun(), Effects::sparkle()}, si, {w.x + w.width / 2, w.y + w.height - 10},
                                   1, {-40, 40}, {-10, 20}, 1.2);
                } else {
                    const bool storm = job.weather == SessionWeather::storm;
                    s.nextRain = now + (storm ? 0.12 : 0.25);
                    const double drop = frame.y - w.y;
                    overlay_.burst({Effects::rain()}, si, {w.x + uniform(8, w.width - 8), w.y + 4}, 1, {-3, 3},
                                   {drop, drop + 10}, 0.6);
                    if (storm && static_cast<int>(uniform(0, 14)) == 0)
                        overlay_.burst({Effects::sparkle(), Effects::smallStar()}, si, {w.x + w.width / 2, w.y}, 3,
                                       {-10, 10}, {-40, -10}, 0.3);
                }
            }
        }

        if (job.phase == Job::Phase::finished && !s.doneCelebrated) {
            s.doneCelebrated = true;
            overlay_.burst({Effects::sparkle(), Effects::star(), Effects::smallStar()}, si, {builtMidX, builtMaxY}, 9,
                           {-40, 40}, {10, 70}, 1.3, 0, 0.05);
        }
    }

    // Helpers arrive: small copies of the worker, hopping beside the house.
    const auto& species = overlay_.species();
    const auto kin = species.find(c.species.id);
    const double fw = static_cast<double>(c.species.frameWidth) * c.species.scale;
    const double fh = static_cast<double>(c.species.frameHeight) * c.species.scale;
    while (static_cast<std::int64_t>(s.helpers.size()) < job.helpers) {
        if (kin == species.end() || kin->second.frames.empty())
            break;
        const auto h = static_cast<double>(s.helpers.size());
        auto helper = pixelLayer(si, {0.5, 0}, buildLayerName(c.id, "helper"));
        helper->setContents(kin->second.frames.front());
        helper->setBounds({0, 0, fw * 0.5, fh * 0.5});
        helper->setOpacity(0.92);
        Animation hop = buildForever(Animation::basic("transform.translation.y", Value{0.0}, Value{9.0}, 0.28 + 0.04 * h));
        hop.timingFunction = stage::TimingFunction::easeOut();
        hop.frameRate = stage::effectFrameRate;  // a quick hop, not a slow sway
        animate(helper, "hop", std::move(hop));
        root->addSublayer(helper);
        popIn(helper);
        overlay_.burst({Effects::sparkle(), Effects::smallStar()}, si, {x - origin.x, ground - origin.y + 20}, 5,
                       {-30, 30}, {0, 40}, 0.7);
        s.helpers.push_back(std::move(helper));
    }

    // Helpers leave, the latest first, each sending the worker a scroll.
    while (static_cast<std::int64_t>(s.helpers.size()) > std::max<std::int64_t>(job.helpers, 0)) {
        const LayerRef helper = s.helpers.back();
        s.helpers.pop_back();
        const stage::Point hp = helper->position();
        const stage::Point head{c.pos.x - origin.x, c.pos.y - origin.y + fh * 0.6};
        const auto scroll = overlay_.particle(WeatherArt::scroll(), si, 3);
        scroll->setPosition(hp);
        Animation fly = Animation::keyframe(
            "position",
            {Value{stage::Point{hp.x, hp.y + 20}}, Value{stage::Point{(hp.x + head.x) / 2, std::max(hp.y, head.y) + 50}},
             Value{head}},
            {}, 0.8);
        fly.timingFunction = stage::TimingFunction::easeInEaseOut();
        overlay_.run(scroll, std::move(fly));
        overlay_.burst({Effects::sparkle(), Effects::heart()}, si, {head.x, head.y}, 3, {-14, 14}, {10, 30}, 0.8, 0.75);
        fadeOut(helper, 0.4);
        overlay_.burst({Effects::heart(), Effects::sparkle()}, si, {hp.x, hp.y + 14}, 3, {-14, 14}, {10, 30}, 0.8);
    }

    for (std::size_t i = 0; i < s.helpers.size(); ++i) {
        const double side = i % 2 == 0 ? -1 : 1;
        const double offset = 34 + static_cast<double>(i / 2) * 22;
        setPositionIfChanged(s.helpers[i],
                             {std::round(x - origin.x + side * offset), std::round(ground - origin.y)});
        s.helpers[i]->setTransform(stage::Transform::scale(i % 2 == 0 ? 1 : -1, 1));
    }

    // Thrown blocks: a helper tosses a block onto the built part of the house.
    if (!s.helpers.empty() && s.build && now >= s.nextHelperBlock) {
        s.nextHelperBlock = now + uniform(0.9, 1.8);
        const auto pick = std::min(s.helpers.size() - 1,
                                   static_cast<std::size_t>(uniform(0, static_cast<double>(s.helpers.size()))));
        const stage::Point hp = s.helpers[pick]->position();
        const stage::Point from{hp.x, hp.y + 22};
        const stage::Rect frame = s.build->frame();
        const stage::Point to{frame.x + frame.width / 2 + uniform(-20, 20), frame.y + builtHeight(biome, job.blocks)};
        const auto block = overlay_.particle(WeatherArt::block(), si, 3);
        block->setPosition(from);
        overlay_.run(block, Animation::keyframe("position",
                                                {Value{from},
                                                 Value{stage::Point{(from.x + to.x) / 2, std::max(from.y, to.y) + 40}},
                                                 Value{to}},
                                                {}, 0.7));
        overlay_.burst({Effects::dust()}, si, {to.x, to.y}, 2, {-8, 8}, {0, 10}, 0.4, 0.65);
    }
}
