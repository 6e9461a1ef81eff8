// The focus garden's planter on the floor of the first screen: its picture
// always shows what the garden holds, however the garden changed.

#include "Overlay/FocusGardenRenderer.h"
#include "Overlay/OverlayRig.h"

#include "Companion/Focus.h"
#include "Defaults.h"
#include "FocusGardenArt.h"

#include <gtest/gtest.h>

namespace {

// 2024-03-04 10:00:00 UTC.
constexpr double focusGardenTenOClock = 1709546400;

Image plantedPicture(const std::vector<FocusGardenArt::PlantLook>& plants,
                     const std::optional<FocusGardenArt::Growing>& growing, bool thirsty)
{
    return *FocusGardenArt::planter(plants, growing, thirsty).image();
}

}  // namespace

// The picture follows the seedling, the plants and the thirst, also when
// they change without the garden model's own steps (a run advanced on its
// own, a plant put in directly), and is not painted anew while they stay.
TEST(FocusGardenRenderer, ThePlanterShowsWhatTheGardenHoldsHoweverItChanged)
{
    OverlayRig rig;
    Defaults defaults;
    FocusGardenModel model(defaults);
    bool thirsty = false;
    rig.overlay->setFocusGarden(&model, [&thirsty] { return thirsty; });
    model.begin(4, focusGardenTenOClock);
    const std::int64_t kind = model.run->kind;
    rig.overlay->render();
    const auto layer = rig.overlay->focusGarden().layer();
    ASSERT_TRUE(layer && layer->contents());
    EXPECT_EQ(*layer->contents(), plantedPicture({}, FocusGardenArt::Growing{kind, 0, false}, false));

    model.run->advance(120, false);  // half the phase focused: stage 2
    rig.overlay->render();
    EXPECT_EQ(*layer->contents(), plantedPicture({}, FocusGardenArt::Growing{kind, 2, false}, false));

    model.garden.plants.push_back(FocusPlant{3, 4, "2024-03-03", 25});
    rig.overlay->render();
    EXPECT_EQ(*layer->contents(), plantedPicture({{3, 4}}, FocusGardenArt::Growing{kind, 2, false}, false));

    thirsty = true;
    rig.overlay->render();
    EXPECT_EQ(*layer->contents(), plantedPicture({{3, 4}}, FocusGardenArt::Growing{kind, 2, false}, true));
    EXPECT_EQ(layer->bounds(), (stage::Rect{0, 0, FocusGardenArt::width * 3.0, FocusGardenArt::height * 3.0}));

    const auto shown = layer->contents();
    rig.now += 1;
    rig.overlay->render();
    EXPECT_EQ(layer->contents(), shown) << "nothing changed: not painted anew";
}
