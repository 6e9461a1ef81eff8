// Creatures borrow desktop icons. Nothing on the real desktop moves: a copy
// of the icon rides over the creature's head while a piece of wallpaper
// covers the real one, and after a while the copy flies back in an arc.

#include "Overlay/OverlayStage.h"

#include "Effects.h"

#include <algorithm>
#include <cmath>

using stage::Animation;
using stage::Layer;
using stage::Value;

namespace {

// A creature stands this long on an icon before it may lift it.
constexpr double standBeforeLift = 3;

const char* const liftLines[] = {"Ooh, what's this?", "Borrowing this!", "Wheee!"};

}  // namespace

void OverlayStage::dropCarry(std::int64_t creatureID)
{
    const auto found = carries_.find(creatureID);
    if (found == carries_.end())
        return;
    liftedIcons_.erase(found->second.icon.id);
    found->second.copy->removeFromSuperlayer();
    found->second.patch->removeFromSuperlayer();
    carries_.erase(found);
}

void OverlayStage::updateIconPlay()
{
    const double now = now_();
    if (!icons || !iconsEnabled()) {
        while (!carries_.empty())
            dropCarry(carries_.begin()->first);
        return;
    }

    // Who stands on which icon, and since when.
    for (const auto& c : world_.creatures) {
        const auto icon = world_.iconUnder(*c);
        if (!icon) {
            onIconSince_.erase(c->id);
            continue;
        }
        const auto entry = onIconSince_.find(c->id);
        if (entry == onIconSince_.end() || entry->second.icon != *icon)
            onIconSince_[c->id] = OnIcon{*icon, now};
    }

    if (carries_.empty() && now >= nextPickup_) {
        for (const auto& [id, on] : onIconSince_) {
            if (now - on.since <= standBeforeLift)
                continue;
            const auto c = creature(id);
            if (!c || c->job)
                continue;
            // The first such creature is the candidate; when its icon cannot be
            // shown now, it is tried again on the next frame.
            const auto visible = icons->visible();
            const std::int64_t wanted = on.icon;
            const auto shown = std::find_if(visible.begin(), visible.end(),
                                            [wanted](const DesktopIcons::Icon& i) { return i.id == wanted; });
            if (shown == visible.end())
                break;
            const DesktopIcons::Icon icon = *shown;
            const ImageRef picture = icons->image(icon);
            const ImageRef wallpaper = icons->wallpaperPatch(icon.rect);
            const auto place = layerRect(icon.rect);
            if (!picture || !wallpaper || !place)
                break;
            nextPickup_ = now + uniform(70, 150);
            const auto [si, local] = *place;
            const auto& root = screens_[si].root;

            auto patch = Layer::make();
            patch->setName("iconPatch");
            patch->setContents(wallpaper);
            patch->setFrame({local.x, local.y, local.w, local.h});
            root->insertSublayer(patch, 0);

            auto copy = Layer::make();
            copy->setName("iconCarried");
            copy->setContents(picture);
            copy->setAnchorPoint({0.5, 0});
            copy->setBounds({0, 0, 0.7 * local.w, 0.7 * local.h});
            copy->setPosition({local.x + local.w / 2, local.y});
            root->addSublayer(copy);

            carries_[id] = Carry{icon, copy, patch, now + uniform(8, 12)};
            liftedIcons_.insert(icon.id);
            const auto line = std::min<std::size_t>(static_cast<std::size_t>(uniform(0, 3)), 2);
            showBubble(liftLines[line], id, 2.5);
            break;
        }
    }

    std::vector<std::int64_t> carriers;
    for (const auto& [id, carry] : carries_)
        carriers.push_back(id);
    for (const std::int64_t id : carriers) {
        const auto c = creature(id);
        const auto si = layerScreen(id);
        if (!c || !si || *si >= screens_.size()) {
            dropCarry(id);
            continue;
        }
        Carry& carry = carries_.at(id);
        if (now >= carry.until) {
            endCarry(id, true);
            continue;
        }
        // Over the creature's head, on its screen, bobbing by up to 2 pt.
        const Screen& screen = screens_[*si];
        if (carry.copy->superlayer() != screen.root)
            screen.root->addSublayer(carry.copy);
        const double height = static_cast<double>(c->species.frameHeight) * c->species.scale;
        carry.copy->setPosition({std::round(c->pos.x - screen.frame.x),
                                 std::round(c->pos.y - screen.frame.y + 0.82 * height + 2 * std::sin(6 * now))});
    }
}

void OverlayStage::endCarry(std::int64_t creatureID, bool animated)
{
    const auto found = carries_.find(creatureID);
    if (found == carries_.end())
        return;
    const Carry carry = found->second;
    carries_.erase(found);
    liftedIcons_.erase(carry.icon.id);  // its surface comes back at the next refresh

    const auto place = layerRect(carry.icon.rect);
    if (!animated || !place) {
        carry.copy->removeFromSuperlayer();
        carry.patch->removeFromSuperlayer();
        return;
    }
    const std::size_t si = place->first;
    const Rect local = place->second;
    if (carry.copy->superlayer() && creature(creatureID))
        showBubble("Putting it back!", creatureID, 1.8);

    const stage::Point from = carry.copy->position();
    const stage::Point to{local.x + local.w / 2, local.y};
    if (carry.copy->superlayer() != screens_[si].root)
        screens_[si].root->addSublayer(carry.copy);
    stage::Path arc;
    arc.moveTo(from).quadTo({(from.x + to.x) / 2, std::max(from.y, to.y) + 160}, to);
    Animation fly = Animation::keyframePath("position", std::move(arc));
    Animation grow = Animation::basic("bounds", std::nullopt, Value{stage::Rect{0, 0, local.w, local.h}});
    Animation back = Animation::group({fly, grow}, 0.9);
    back.timingFunction = stage::TimingFunction::easeInEaseOut();

    std::weak_ptr<OverlayStage*> alive = alive_;
    std::weak_ptr<Layer> patch = carry.patch;
    const Vec2 landing{to.x, to.y};
    stage_.transaction([&] { run(carry.copy, std::move(back)); },
                       [alive, patch, si, landing] {
                           // The real icon shows again once the patch is gone.
                           if (const auto p = patch.lock())
                               p->removeFromSuperlayer();
                           if (const auto self = alive.lock(); self && *self)
                               (*self)->burst({Effects::dust(), Effects::sparkle()}, si, landing, 4, {-30, 30}, {0, 20},
                                              0.5);
                       });
}
