#pragma once
// The flat, back-to-front list of what one root shows at the Stage's media
// time: every visible layer's presentation state with its transform to
// device pixels (y down, the root's frame at the origin), its inherited
// opacity and the device rectangle it paints (shadow included). Compositors
// paint it; the damage tracker compares two of them.

#include "Layer.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

namespace stage {

class Stage;

struct IRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const IRect&) const = default;
    bool isEmpty() const { return width <= 0 || height <= 0; }
    int right() const { return x + width; }
    int bottom() const { return y + height; }
    std::int64_t area() const { return isEmpty() ? 0 : static_cast<std::int64_t>(width) * height; }
    bool intersects(const IRect& o) const
    {
        return !isEmpty() && !o.isEmpty() && x < o.right() && o.x < right() && y < o.bottom() && o.y < bottom();
    }
    IRect intersected(const IRect& o) const;
    // The smallest integer rectangle covering `r`.
    static IRect covering(const Rect& r);
};

struct ParticleDraw {
    int cell = 0;
    Transform toDevice;  // from the image's pixel grid (y down, centred) to device pixels
    double alpha = 1;
    IRect rect;
    bool operator==(const ParticleDraw&) const = default;
};

struct DisplayItem {
    std::shared_ptr<const Layer> layer;
    LayerState state;     // presentation, its shadow as drawn (see below)
    Transform toDevice;   // the layer's bounds space to device pixels
    double opacity = 1;   // inherited: the product of its own and its ancestors'
    std::uint64_t styleRevision = 0;
    IRect deviceRect;     // everything it paints, clipped to the canvas
    IRect ownRect;        // the same without its particles
    IRect contentRect;    // what it paints without shadow and particles, not clipped
    bool hasShadow = false;
    int shadowDx = 0, shadowDy = 0;  // the shadow's offset in device pixels
    bool animated = false;  // an animation of its own or of an ancestor is running
    // Taken over from the list its builder made before, where it painted exactly the same.
    bool kept = false;
    std::vector<ParticleDraw> particles;

    // Same pixels of its own: everything but the layer pointers' lifetimes
    // and its place among the others, which the damage tracker compares over
    // the whole list. A layer on the move is drawn at whole pixels, so the
    // start or end of an animation alone changes how it lands.
    bool paintsLike(const DisplayItem& o) const
    {
        return state == o.state && toDevice == o.toDevice && opacity == o.opacity && styleRevision == o.styleRevision &&
               particles == o.particles && deviceRect == o.deviceRect && animated == o.animated &&
               shadowDx == o.shadowDx && shadowDy == o.shadowDy;
    }
};

struct DisplayList {
    int width = 0;   // device pixels
    int height = 0;
    double scale = 1;
    std::vector<DisplayItem> items;
    // Something still changes: an animation has not ended or an emitter lives.
    bool animating = false;
    // The frames a second that keep up with it: the highest rate a running
    // animation asks for, infinity for every display refresh (an emitter or
    // an animation without a rate of its own), 0 when nothing changes.
    double frameRate = 0;
};

// The blur of a layer's shadow in device pixels, kept within a sane reach.
double shadowBlurPixels(const LayerState& state, double scale);
// How far a shadow's blur reaches past the shadow's edge, in device pixels.
int shadowSpread(const LayerState& state, double scale);
// The radius of the box blurs that make the shadow, in device pixels: the
// blur comes in whole steps, so radii within one step look the same. A
// display item's state holds its shadow at the radius of its step (and no
// offset: that is in shadowDx and shadowDy), and no shadow at all when it
// shows none.
int shadowBoxRadius(const LayerState& state, double scale);

// The root's frame (its bounds, transformed, in its parent's space) becomes
// the canvas, `scale` device pixels per point, y flipped once.
DisplayList buildDisplayList(Stage& stage, const Layer::Ref& root, double scale = 1);

// Builds one root's list frame after frame, walking only what changed: a
// subtree whose layers changed nothing since the last build, in which nothing
// animates, seen through the same transform and opacity, takes its items
// over from the last list (marked `kept`), wherever it now lands in the
// drawing order: the damage tracker finds what changed places itself.
class DisplayListBuilder {
public:
    const DisplayList& build(Stage& stage, const Layer::Ref& root, double scale = 1);
    const DisplayList& list() const { return list_; }
    // Items the last build took over unchanged.
    std::size_t keptItems() const { return kept_; }

    // How a subtree was drawn by the build that last reached it: its
    // layer's revision then, what it was drawn through and its items' place
    // in that build's list.
    struct Subtree {
        std::weak_ptr<const Layer> layer;
        std::uint64_t build = 0;  // the build that drew it
        std::uint64_t revision = 0;
        Transform parentToDevice;
        double parentOpacity = 1;
        std::size_t first = 0, count = 0;
        bool still = false;  // nothing in it animated or emitted
    };

    // A walk's working lists, one pair for each depth of the tree, kept
    // from build to build so that a frame's walk allocates nothing.
    struct ChildOrder {
        std::vector<LayerState> paced;
        std::vector<std::pair<const Layer::Ref*, std::size_t>> ordered;  // the child, its paced state or none
    };

private:
    DisplayList list_;
    // The items' storage of the list before last, reused.
    std::vector<DisplayItem> spareItems_;
    std::deque<ChildOrder> childOrders_;
    std::unordered_map<const Layer*, Subtree> subtrees_;
    std::uint64_t builds_ = 0;
    std::size_t kept_ = 0;
};

}  // namespace stage
