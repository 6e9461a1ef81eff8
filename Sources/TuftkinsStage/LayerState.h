#pragma once
// The properties of a layer that animations can change, as one value: the
// model state a layer holds and the presentation state an animation makes of
// it at a media time. Heavy parts (path, image) are shared, so a state copies
// cheaply.

#include "Geometry.h"
#include "Path.h"

#include <memory>

class Image;

namespace stage {

using ImageRef = std::shared_ptr<const Image>;

struct LayerState {
    Point position;
    Rect bounds;
    Point anchorPoint{0.5, 0.5};
    double zPosition = 0;
    Transform transform;
    double opacity = 1;
    bool hidden = false;

    ImageRef contents;
    Rect contentsRect{0, 0, 1, 1};  // the part of the image shown, in unit coordinates, y down
    Color backgroundColor;
    double cornerRadius = 0;
    double borderWidth = 0;
    Color borderColor{0, 0, 0, 1};

    Color shadowColor{0, 0, 0, 1};
    double shadowOpacity = 0;
    double shadowRadius = 3;
    Point shadowOffset{0, -3};

    // Shape layers.
    PathRef path;
    Color fillColor{0, 0, 0, 1};
    Color strokeColor;
    double lineWidth = 1;
    double strokeStart = 0;
    double strokeEnd = 1;
    double lineDashPhase = 0;

    bool operator==(const LayerState&) const = default;

    // The point of the bounds that `position` names.
    Point anchorInBounds() const
    {
        return {bounds.x + anchorPoint.x * bounds.width, bounds.y + anchorPoint.y * bounds.height};
    }
    // From this layer's bounds space to its parent's: position + transform · (p − anchor).
    Transform toParent() const
    {
        const Point a = anchorInBounds();
        return Transform::translation(position.x, position.y) * transform * Transform::translation(-a.x, -a.y);
    }
    // The bounding box of the transformed bounds in the parent's space.
    Rect frame() const { return toParent().apply(bounds); }
};

}  // namespace stage
