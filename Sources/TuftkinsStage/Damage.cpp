#include "Damage.h"

#include <algorithm>
#include <limits>

namespace stage {

namespace {

// The parts of `r` outside `cut`: up to four rectangles.
void subtract(const IRect& r, const IRect& cut, std::vector<IRect>& out)
{
    if (!r.intersects(cut)) {
        out.push_back(r);
        return;
    }
    const IRect i = r.intersected(cut);
    if (i.y > r.y)
        out.push_back({r.x, r.y, r.width, i.y - r.y});
    if (i.bottom() < r.bottom())
        out.push_back({r.x, i.bottom(), r.width, r.bottom() - i.bottom()});
    if (i.x > r.x)
        out.push_back({r.x, i.y, i.x - r.x, i.height});
    if (i.right() < r.right())
        out.push_back({i.right(), i.y, r.right() - i.right(), i.height});
}

// Past this many pieces a region is simplified to fewer, larger rectangles.
constexpr std::size_t maxRects = 512;

// Which entries of `order` (distinct numbers) form a longest increasing run
// through it, not necessarily adjacent: the others are the fewest to move.
std::vector<bool> longestIncreasing(const std::vector<std::size_t>& order)
{
    constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
    std::vector<std::size_t> tails;  // per run length, the entry ending the best run of it
    std::vector<std::size_t> before(order.size(), none);
    for (std::size_t i = 0; i < order.size(); ++i) {
        const auto at = std::lower_bound(tails.begin(), tails.end(), order[i],
                                         [&](std::size_t entry, std::size_t v) { return order[entry] < v; });
        if (at != tails.begin())
            before[i] = *(at - 1);
        if (at == tails.end())
            tails.push_back(i);
        else
            *at = i;
    }
    std::vector<bool> in(order.size(), false);
    for (std::size_t i = tails.empty() ? none : tails.back(); i != none; i = before[i])
        in[i] = true;
    return in;
}

}  // namespace

void Region::add(const IRect& r)
{
    if (r.isEmpty())
        return;
    std::vector<IRect> pieces{r};
    for (const IRect& e : rects_) {
        if (pieces.empty())
            return;
        if (!e.intersects(r))
            continue;
        std::vector<IRect> next;
        for (const IRect& p : pieces)
            subtract(p, e, next);
        pieces.swap(next);
    }
    for (const IRect& p : pieces) {
        // Join a piece to an existing rectangle it extends exactly.
        bool joined = false;
        for (IRect& e : rects_) {
            if (e.y == p.y && e.height == p.height && (e.right() == p.x || p.right() == e.x)) {
                e = {std::min(e.x, p.x), e.y, e.width + p.width, e.height};
                joined = true;
                break;
            }
            if (e.x == p.x && e.width == p.width && (e.bottom() == p.y || p.bottom() == e.y)) {
                e = {e.x, std::min(e.y, p.y), e.width, e.height + p.height};
                joined = true;
                break;
            }
        }
        if (!joined)
            rects_.push_back(p);
    }
    if (rects_.size() > maxRects) {
        // Too fragmented to be worth it: one rectangle over everything.
        const IRect all = bounds();
        rects_.assign(1, all);
    }
}

void Region::add(const Region& other)
{
    for (const IRect& r : other.rects_)
        add(r);
}

std::int64_t Region::area() const
{
    std::int64_t a = 0;
    for (const IRect& r : rects_)
        a += r.area();
    return a;
}

IRect Region::bounds() const
{
    if (rects_.empty())
        return {};
    int x0 = rects_[0].x, y0 = rects_[0].y, x1 = rects_[0].right(), y1 = rects_[0].bottom();
    for (const IRect& r : rects_) {
        x0 = std::min(x0, r.x);
        y0 = std::min(y0, r.y);
        x1 = std::max(x1, r.right());
        y1 = std::max(y1, r.bottom());
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Region::intersects(const IRect& r) const
{
    return std::any_of(rects_.begin(), rects_.end(), [&](const IRect& e) { return e.intersects(r); });
}

Region DamageTracker::update(const DisplayList& list)
{
    Region damage;
    const IRect canvas{0, 0, list.width, list.height};
    if (list.width != width_ || list.height != height_)
        full_ = true;
    width_ = list.width;
    height_ = list.height;

    auto addItem = [&](const DisplayItem& item) {
        if (item.particles.empty()) {
            damage.add(item.deviceRect);
            return;
        }
        // Particles each damage only their own small rectangle.
        damage.add(item.ownRect);
        for (const ParticleDraw& p : item.particles)
            damage.add(p.rect);
    };

    std::unordered_map<const Layer*, Painted> next;
    next.reserve(list.items.size());
    // The items painted before too, in this list's order: their places then,
    // and whether they are damaged already.
    std::vector<std::size_t> oldOrder;
    std::vector<std::pair<const DisplayItem*, bool>> survivors;
    for (std::size_t index = 0; index < list.items.size(); ++index) {
        const DisplayItem& item = list.items[index];
        const Layer* key = item.layer.get();
        const auto it = previous_.find(key);
        const bool known = it != previous_.end() && !it->second.layer.expired();
        if (known) {
            oldOrder.push_back(it->second.order);
            survivors.emplace_back(&item, false);
        }
        if (known && item.kept) {
            // Taken over unchanged from the list before: what was remembered of it stands.
            auto node = previous_.extract(it);
            node.mapped().order = index;
            next.insert(std::move(node));
            continue;
        }
        if (!full_) {
            if (!known) {
                addItem(item);
            } else if (!item.paintsLike(it->second.item)) {
                addItem(it->second.item);
                addItem(item);
                survivors.back().second = true;
            }
        }
        if (it != previous_.end())
            previous_.erase(it);
        Painted& remembered = next[key] = Painted{item.layer, item, index};
        remembered.item.layer.reset();  // remember it without keeping it alive
    }
    if (full_) {
        damage.add(canvas);
    } else {
        // What was painted before and is gone now.
        for (const auto& [key, painted] : previous_)
            addItem(painted.item);
        // Items that changed places: where two that overlap swapped, the
        // one painted on top changed. Every swapped pair has one item
        // outside a longest run that kept its order; repainting those puts
        // each overlap right, however many items moved together.
        if (!std::is_sorted(oldOrder.begin(), oldOrder.end())) {
            const std::vector<bool> stayed = longestIncreasing(oldOrder);
            for (std::size_t i = 0; i < survivors.size(); ++i)
                if (!stayed[i] && !survivors[i].second)
                    addItem(*survivors[i].first);
        }
    }
    previous_.swap(next);
    full_ = false;
    return damage;
}

}  // namespace stage
