#pragma once
// A translucent pixel on a target that shows whole pixels only (a shaped
// window without a compositor keeps a pixel or cuts it away): an ordered
// 8 × 8 dither keeps such pixels opaque in a share equal to their alpha,
// spread evenly, so a soft glow shows as a stipple that thins out towards
// its rim instead of vanishing. The pattern is tied to device pixels, so
// pieces of a picture painted apart agree where they meet.

namespace stage {

// Whether a pixel of `alpha` (0 to 255) at device pixel (x, y) is kept:
// never at 0, always at 255, and `alpha` of every 255 pixels of any 8 × 8
// block in between (to the nearest 64th).
bool stippleKeeps(int alpha, int x, int y);

// The same for a layer that fades (its opacity below 1) and does not glow
// (a glow keeps its dots as it fades): whole rows of it are kept or cut,
// `alpha` of every 255 of any 8 rows (to the nearest eighth), spread evenly.
// Lone dots would make each row of the window's outline many pieces for the
// X server; rows keep them as few as the layer's own, and a fade lasts too
// short a time for the coarser steps to show.
bool fadeKeeps(int alpha, int y);

}  // namespace stage
