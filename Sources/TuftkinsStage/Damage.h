#pragma once
// Damage: which device pixels of a root changed between two paints. A
// `Region` is a set of disjoint integer rectangles; the `DamageTracker`
// compares each frame's display list with the one painted before and names
// the rectangles a compositor must repaint, and nothing else.

#include "DisplayList.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace stage {

class Region {
public:
    // Adds the pixels of `r`; the rectangles stay disjoint.
    void add(const IRect& r);
    void add(const Region& other);
    void clear() { rects_.clear(); }
    const std::vector<IRect>& rects() const { return rects_; }
    bool isEmpty() const { return rects_.empty(); }
    std::int64_t area() const;
    IRect bounds() const;
    bool intersects(const IRect& r) const;

private:
    std::vector<IRect> rects_;
};

class DamageTracker {
public:
    // The pixels that differ between the last list given and this one: the
    // old and new rectangles of every item that moved, changed, appeared or
    // disappeared, and the rectangles of the fewest items that, moved in the
    // drawing order, put every other pair back in its order. The first list,
    // and the first after a change of canvas size or invalidate(), damages
    // the whole canvas. An item marked kept paints like the last list's item
    // for its layer (both came from one builder): it is not compared again.
    Region update(const DisplayList& list);
    // Forget what was painted: the next update damages everything.
    void invalidate() { full_ = true; }

private:
    struct Painted {
        std::weak_ptr<const Layer> layer;
        DisplayItem item;
        std::size_t order = 0;  // its place in the list
    };
    std::unordered_map<const Layer*, Painted> previous_;
    int width_ = -1;
    int height_ = -1;
    bool full_ = true;
};

}  // namespace stage
