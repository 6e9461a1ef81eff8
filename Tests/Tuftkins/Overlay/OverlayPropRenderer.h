#pragma once
// A stand-in renderer (of project trees) whose drawn props take clicks: it reports the hit
// shapes a test gives it and records every point it was asked to describe.

#include "Overlay/OverlayService.h"

#include <vector>

struct OverlayPropRenderer final : BonsaiRenderer {
    std::vector<HitShape> shapes;
    std::vector<Vec2> described;

    std::vector<HitShape> hitShapes() const override { return shapes; }
    bool describeAt(Vec2 p) override
    {
        for (const HitShape& s : shapes)
            if (s.contains(p)) {
                described.push_back(p);
                return true;
            }
        return false;
    }
};
