// The small garden life: win flags on window tops, the rubber duck beside a
// worker, the picnic blanket and the bedtime blanket in the moss, the wooden
// summary boards over workers and, while tests keep failing, leaves blown
// off the window-side vines; and the feedback of the garden events.

#include "Renderers/Spectacle/SpectacleFX.h"

#include "Effects.h"
#include "Overlay/OverlayStage.h"
#include "SproutArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// UTF-8 code points: what a reader counts as the characters of a text.
std::size_t gardenCharacterCount(const std::string& text)
{
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char ch) { return (static_cast<unsigned char>(ch) & 0xC0) != 0x80; }));
}

// Points a garden prop's sprite pixel covers.
constexpr double gardenPointsPerPixel = 2.4;
constexpr stage::Color gardenBoardWood{0.69, 0.48, 0.28, 1};
constexpr stage::Color gardenBoardRim{0.42, 0.27, 0.16, 1};
constexpr stage::Color gardenBoardInk{0.98, 0.95, 0.86, 1};

// A summary board as its text makes it: the board grows with the text, up
// to a width past which the text wraps onto a second line.
struct SummaryBoardLayout {
    stage::Rect board;
    stage::Rect text;
    stage::TextStyle style;
};

SummaryBoardLayout summaryBoardLayout(const std::string& text)
{
    const double n = static_cast<double>(gardenCharacterCount(text));
    const double w = std::clamp(n * 5.6 / 1.6 + 20, 70.0, 180.0);
    const double th = n * 5.6 > w - 12 ? 26 : 13;
    SummaryBoardLayout layout;
    layout.board = {0, 0, w, th + 8};
    layout.text = {6, 3, w - 12, th + 2};
    // The summary is shown as it is written: nothing in it is markup.
    layout.style.string = text;
    layout.style.font = {10, stage::FontWeight::semibold};
    layout.style.foregroundColor = gardenBoardInk;
    layout.style.alignment = stage::TextAlignment::center;
    layout.style.wraps = true;
    return layout;
}

}  // namespace

bool SpectacleFX::chance(double p)
{
    if (p >= 1)
        return true;
    return random_() < p;
}

// ---- Garden props ----

template <class Paint, class... Args>
bool SpectacleFX::putGarden(std::set<std::string>& seen, const std::string& key, Vec2 at, bool flip, Paint paint,
                            const Args&... args)
{
    constexpr double scale = gardenPointsPerPixel;
    const auto p = local(at);
    if (!p)
        return false;
    seen.insert(key);
    auto& [layer, picture] = t_.gardenLayers[key];
    if (!layer) {
        layer = pixelLayer();
        layer->setName(layerName("gardenLayers", key));
        layer->setZPosition(1.32);
        popIn(layer);
    }
    attach(layer, p->first);
    if (const auto image = repaint(picture, paint, args...)) {
        layer->setContents(*image);
        layer->setAnchorPoint({0.5, 0});
        layer->setBounds({0, 0, (*image)->width() * scale, (*image)->height() * scale});
    }
    const stage::Transform transform = flip ? stage::Transform::scale(-1, 1) : stage::Transform{};
    if (layer->transform() != transform)
        layer->setTransform(transform);
    const stage::Point position{std::round(p->second.x), std::round(p->second.y)};
    if (layer->position() != position)
        layer->setPosition(position);
    return true;
}

void SpectacleFX::renderGarden2()
{
    // What the props stand on and show; most frames it is what it was, and
    // the props would all be placed where they are with the pictures they show.
    GardenPropInputs& inputs = gardenNext_;
    inputs.screens.clear();
    for (const auto& screen : overlay_.screenRefs())
        inputs.screens.emplace_back(screen.root.get(), screen.frame);
    inputs.props.clear();
    for (std::size_t i = 0; i < world_.winFlags.size(); ++i) {
        const WinFlag& flag = world_.winFlags[i];
        const auto frame = world_.windows.find(flag.windowID);
        if (frame == world_.windows.end())
            continue;
        const Rect& R = frame->second;
        const double x = R.x + flag.offset;
        if (!world_.bedSurface(flag.windowID, x))
            continue;
        inputs.props.push_back({GardenProp::Kind::flag, static_cast<std::int64_t>(i), flag.windowID,
                                static_cast<std::int64_t>(std::trunc(flag.offset)), {x, R.y + R.h - 2}, false,
                                static_cast<int>(flag.tint)});
    }
    for (const auto& c : world_.creatures) {
        if (!world_.duckOut(*c))
            continue;
        const double side = static_cast<double>(c->species.frameWidth) * c->species.scale * c->facing * 0.55;
        inputs.props.push_back(
            {GardenProp::Kind::duck, 0, c->id, 0, {c->pos.x + side, c->pos.y}, c->facing > 0, 0});
    }
    // A blanket shows while what it was laid on is still there under it: the
    // window it lies on may go (to another desktop) or another window may
    // come over it, and it would lie in the air over that one.
    const auto liesOnSomething = [&](const BlanketSpot& spot, const std::shared_ptr<const Image>& picture) {
        const double half = picture->width() * gardenPointsPerPixel / 2;
        return std::any_of(world_.surfaces.begin(), world_.surfaces.end(), [&](const Surface& s) {
            return s.ownerID == spot.owner && std::abs(s.y - spot.y) < 1 && s.minX < spot.x + half &&
                   spot.x - half < s.maxX;
        });
    };
    if (const auto& p = world_.picnic; p && liesOnSomething(*p, SproutArt::picnic()))
        inputs.props.push_back({GardenProp::Kind::picnic, 0, 0, 0, {p->x, p->y - 2}, false, 0});
    if (const auto& b = world_.blanket; b && liesOnSomething(*b, SproutArt::foldedBlanket()))
        inputs.props.push_back({GardenProp::Kind::blanket, 0, 0, 0, {b->x, b->y - 1}, false, 0});

    if (!gardenShown_ || !(*gardenShown_ == inputs)) {
        gardenShown_ = inputs;
        ++gardenPlacements_;
        std::set<std::string> seen;
        for (const GardenProp& prop : inputs.props) {
            switch (prop.kind) {
            case GardenProp::Kind::flag:
                putGarden(seen,
                          "flag" + std::to_string(prop.index) + "-" + std::to_string(prop.id) + "-" +
                              std::to_string(prop.offset),
                          prop.at, prop.flip, &SproutArt::winFlag, prop.tint);
                break;
            case GardenProp::Kind::duck:
                putGarden(seen, "duck" + std::to_string(prop.id), prop.at, prop.flip, &SproutArt::duck);
                break;
            case GardenProp::Kind::picnic:
                putGarden(seen, "picnic", prop.at, prop.flip, &SproutArt::picnic);
                break;
            case GardenProp::Kind::blanket:
                putGarden(seen, "blanket", prop.at, prop.flip, &SproutArt::foldedBlanket);
                break;
            }
        }
        dropUnseen(t_.gardenLayers, seen, [this](const SpectacleTables::Pictured& p) { fade(p.layer, 0, true); });
    }

    renderSummaryBoards();
    gardenGust();
}

void SpectacleFX::renderSummaryBoards()
{
    std::set<std::int64_t> seen;
    for (const auto& c : world_.creatures) {
        const auto text = world_.summarySign(*c);
        if (!text)
            continue;
        const auto at = local({c->pos.x, c->pos.y + c->species.headTop + 8});
        if (!at)
            continue;
        seen.insert(c->id);
        auto& entry = t_.summaryLayers[c->id];
        if (!entry.board) {
            entry.board = stage::Layer::make();
            entry.board->setName(layerName("summaryLayers", c->id));
            entry.board->setBackgroundColor(gardenBoardWood);
            entry.board->setBorder(2, gardenBoardRim);
            entry.board->setCornerRadius(3);
            entry.board->setZPosition(2.65);
            entry.board->setAnchorPoint({0.5, 0});
            popIn(entry.board);
            entry.text = stage::Layer::make(stage::LayerKind::text);
            entry.text->setName(layerName("summaryLayers", c->id, "text"));
            entry.board->addSublayer(entry.text);
            entry.picture.clear();
        }
        attach(entry.board, at->first);
        if (auto layout = repaint(entry.picture, &summaryBoardLayout, *text)) {
            entry.board->setBounds(layout->board);
            entry.text->setFrame(layout->text);
            entry.text->setText(std::move(layout->style));
        }
        const stage::Point position{std::round(at->second.x), std::round(at->second.y)};
        if (entry.board->position() != position)
            entry.board->setPosition(position);
    }
    dropUnseen(t_.summaryLayers, seen, [this](const SpectacleTables::Summary& s) { fade(s.board, 0, true); });
}

void SpectacleFX::gardenGust()
{
    const double now = now_();
    if (world_.testMood >= -0.3 || now < t_.nextMossGust || world_.compact())
        return;
    t_.nextMossGust = now + uniform(2, 4);
    std::vector<Vec2> tips;
    for (const MossVine& v : world_.mossVines)
        if (v.onWindowSide())
            tips.push_back({v.x, v.top - 6});
    if (tips.empty())
        return;
    const auto i = std::min<std::size_t>(static_cast<std::size_t>(uniform(0, static_cast<double>(tips.size()))),
                                         tips.size() - 1);
    const auto at = local(tips[i]);
    if (!at)
        return;
    const OverlayStage::Spread dx = chance(0.5) ? OverlayStage::Spread{-200, -80} : OverlayStage::Spread{80, 200};
    overlay_.burst({Effects::leaf(), Effects::leaf2()}, at->first, {at->second.x, at->second.y}, 3, dx, {-30, 20},
                   1.4, 0, 0.1);
}

// ---- Garden events ----

void SpectacleFX::handle(const std::vector<GardenEvent>& events)
{
    for (const GardenEvent& event : events) {
        if (const auto* e = event.as<GardenEvent::FlagPlanted>()) {
            if (const auto at = local(e->at))
                overlay_.burst({Effects::sparkle(), Effects::star()}, at->first, {at->second.x, at->second.y}, 4,
                               {-12, 12}, {4, 26}, 0.8);
            if (chance(0.5))
                overlay_.showBubble(pickLine(std::array<const char*, 3>{"Another one!", "A win for today.", "Flag planted!"}),
                                    e->by, 1.8);
        } else if (const auto* e = event.as<GardenEvent::DuckOut>()) {
            overlay_.showBubble(pickLine(std::array<const char*, 3>{"Let's talk it through\u2026",
                                                                    "Okay duck, here's the thing\u2026",
                                                                    "Hmm. Duck time."}),
                                e->by, 3);
        } else if (const auto* e = event.as<GardenEvent::DuckCheer>()) {
            overlay_.showBubble(pickLine(std::array<const char*, 3>{"It works!", "Thanks, duck!", "There it is!"}),
                                e->by, 2.5);
        } else if (const auto* e = event.as<GardenEvent::PicnicStarted>()) {
            if (const auto at = local(e->at))
                overlay_.burst({Effects::sparkle(), Effects::heart()}, at->first, {at->second.x, at->second.y}, 4,
                               {-30, 30}, {4, 30}, 1.0);
            // The nearest by walking distance, along and up: the first on a tie.
            std::shared_ptr<Creature> nearest;
            double best = std::numeric_limits<double>::infinity();
            for (const auto& c : world_.creatures) {
                const double d = std::abs(c->pos.x - e->at.x) + std::abs(c->pos.y - e->at.y);
                if (d < best) {
                    best = d;
                    nearest = c;
                }
            }
            if (nearest)
                overlay_.showBubble("Lunchtime! Picnic in the moss.", nearest->id, 3);
        } else if (const auto* e = event.as<GardenEvent::BlanketGiven>()) {
            overlay_.showBubble("It's late\u2026 here's a little blanket. Night night.", e->by, 4);
        } else if (const auto* e = event.as<GardenEvent::FriendSeed>()) {
            if (e->by)
                overlay_.showBubble("I brought you a seed from home!", *e->by, 3.5);
        } else if (const auto* e = event.as<GardenEvent::StretchBreak>()) {
            stage::Stage& s = overlay_.stage();
            const double base = now_() - s.time();
            for (std::size_t k = 0; k < e->ids.size(); ++k) {
                const std::int64_t id = e->ids[k];
                s.after(std::max(0.0, base + 0.4 * static_cast<double>(k)), alive_, [this, id] {
                    overlay_.showBubble(pickLine(std::array<const char*, 3>{"*stretch*", "Break time!", "Ahh."}), id,
                                        1.8);
                });
            }
        } else if (const auto* e = event.as<GardenEvent::QuestNag>()) {
            overlay_.showBubble("Next step on the board!", e->by, 9);
        } else if (const auto* e = event.as<GardenEvent::QuestStepDone>()) {
            if (e->step)
                overlay_.showBubble(
                    pickLine(std::array<const char*, 3>{"Step done! \U0001F389", "Another one done!", "Yes! Onward."}),
                    *e->step, 3);
        }
    }
}
