#pragma once
// The project trees on the overlay: every placed tree with its name tag, the
// pot a worker carries to its terminal, the nursery brackets, the terminal
// ledges, the ivy along worked windows, nests and visiting birds, fireflies
// and ledge lanterns at night, the lantern of a job that waits for the user,
// the bursts and bounces of the trees' events, and the tree card of a click.
// A pure view of the world: it reads the model and never changes it. The
// overlay stage makes it and keeps it for the process.
//
// This file is the object's core: its tables, the frame order of its passes,
// the event reactions and the layer helpers; the passes live one family per
// file beside it.

#include "BonsaiArt.h"
#include "Overlay/OverlayService.h"
#include "Overlay/Picture.h"
#include "Stage.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class OverlayStage;

class BonsaiFX final : public BonsaiRenderer {
public:
    using LayerRef = std::shared_ptr<stage::Layer>;
    using Pass = void (BonsaiFX::*)();
    struct NamedPass {
        std::string_view name;
        Pass pass;
    };

    struct TreeLayer {
        LayerRef layer;
        PictureKey picture;  // what the picture shown was painted from; empty until the first
        std::int64_t si = -1;
        LayerRef tag;
        PictureKey tagLook;  // what the tag was laid out from
        // The placement's layout the painter's shape was last converted from:
        // a frame converts it again only when it changed. The shape is never
        // altered once made, so the picture's key compares where it lives
        // rather than every point of it.
        BonsaiLayout layoutFrom;
        std::shared_ptr<const BonsaiArt::Layout> shape;
    };
    // A fixture's layer and what its picture was painted from.
    struct Keyed {
        LayerRef layer;
        PictureKey picture;
    };
    struct Tables {
        std::map<std::string, TreeLayer> trees;
        // Painted trees by what they were painted from, shared by the trees' layers.
        std::vector<std::pair<PictureKey, BonsaiArt::Painted>> images;
        // The shapes the trees paint from, one per distinct layout, so records
        // made again after a rebuild, and trees of one shape, share the images.
        std::vector<std::shared_ptr<const BonsaiArt::Layout>> shapes;
        std::map<std::int64_t, Keyed> brackets;
        std::map<std::int64_t, Keyed> ivy;
        std::map<std::int64_t, Keyed> ledges;
        std::set<std::string> moveBurst;
        std::map<std::string, LayerRef> waitLanterns;
        std::map<std::string, double> nextFirefly;
        std::map<std::int64_t, LayerRef> lanterns;
        std::map<std::int64_t, LayerRef> carried;
        std::map<std::string, LayerRef> nests;
        std::map<std::string, double> nextBird;
    };

    // `mediaTime` is the overlay's media clock; `random` its source of visual
    // chances, uniform in [0, 1]; `plantedDate` writes a card's planting date
    // (seconds since 1970); none uses the medium date of the user's locale.
    BonsaiFX(OverlayStage& overlay, World& world, std::function<double()> mediaTime, std::function<double()> random,
             std::function<std::string(double)> plantedDate = {});
    BonsaiFX(const BonsaiFX&) = delete;
    BonsaiFX& operator=(const BonsaiFX&) = delete;

    // ---- What the overlay and the application call ----
    void handle(const std::vector<BonsaiEvent>& events) override;
    void render() override;
    void rebuild() override;
    bool describeAt(Vec2 p) override;
    bool hitsAt(Vec2 p) const override { return hit(p).has_value(); }
    std::vector<HitShape> hitShapes() const override;

    // The tree under a world point; the tree placed last wins.
    std::optional<BonsaiPlacement> hit(Vec2 p) const;
    // Shows the tree's card above it.
    void describe(const BonsaiPlacement& placement);

    static const std::array<NamedPass, 7>& framePasses();
    // Told each pass's name just before it runs.
    std::function<void(std::string_view)> onPass;

    Tables& tables() { return t_; }
    const Tables& tables() const { return t_; }

    // The values the painter reads of a tree and its shape.
    static BonsaiArt::Tree artTree(const Bonsai& tree);
    static BonsaiArt::Layout artLayout(const BonsaiLayout& layout);

    // ---- Layer helpers ----
    std::optional<std::pair<std::size_t, stage::Point>> local(Vec2 p) const;
    void attach(const LayerRef& layer, std::size_t si) const;
    static LayerRef pixelLayer(std::string name);
    void popIn(const LayerRef& layer);
    void fadeOut(const LayerRef& layer);
    void boing(const LayerRef& layer);

    // ---- The passes, in frame order ----
    void renderBrackets();
    void renderTrees();
    void renderIvy();
    void renderLedges();
    void renderNests();
    void renderNightLife();
    void renderWaitLanterns();

    void birdVisit(std::size_t si, stage::Point nest);
    void firefly(std::size_t si, stage::Point at);

private:
    // The worker of a live tree: the first coding-agent job of that project, in any phase.
    const Creature* worker(const std::string& project) const;
    bool travelling(const std::string& project) const;
    void animate(const LayerRef& layer, const std::string& key, stage::Animation animation);
    double uniform(double lo, double hi);
    void floatText(const std::string& text, std::size_t si, stage::Point at, stage::Color color, double size,
                   double rise, double duration);
    void burstAt(std::initializer_list<std::shared_ptr<const Image>> images, std::size_t si, stage::Point at,
                 int count, double dx0, double dx1, double dy0, double dy1, double duration, double stagger);
    LayerRef lanternLayer(const std::string& name, double z);

    OverlayStage& overlay_;
    World& world_;
    std::function<double()> now_;
    std::function<double()> random_;
    std::function<std::string(double)> plantedDate_;
    Tables t_;
};

namespace BonsaiColors {
// The system's named colours as the overlay shows them.
constexpr stage::Color yellow{1.0, 204 / 255.0, 0, 1};
constexpr stage::Color green{52 / 255.0, 199 / 255.0, 89 / 255.0, 1};
}  // namespace BonsaiColors
