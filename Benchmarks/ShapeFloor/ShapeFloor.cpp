// The least an overlay on a plain X server (no compositor) can cost the
// server: ten blob-shaped "creatures" of 96 x 96 pixels walk along the floor
// of a 1920 x 1080 screen and change their walking frame eight times a
// second, above still scenery (mossy window tops, a few props, a rope across
// the sky: about 1,900 rectangles) and a given number of plain windows, the
// first two under the walkers, with nothing drawn at all. The ways to show
// them:
//   panel   one screen-sized window whose outline, a screen-sized bitmap,
//           is set whole on every frame (as the overlay's panels do);
//   tiles   that outline cut into 128-pixel tiles, each a window of its own
//           whose bitmap is set only on frames that change inside it;
//   windows a small shaped window per creature that the server moves, above
//           a screen-sized window shaped once to the scenery;
//   wtiles  the same creature windows above the scenery in tiles;
//   bare    the creature windows alone, with no scenery: the floor.
// run-shape-floor.sh measures the X server's CPU for each at several frame
// rates.
// With TUFTKINS_SHAPE_FLOOR_SCENERY=0 there is no scenery: what the still
// scenery's outline adds to every way shows.
// Usage: TuftkinsShapeFloor panel|tiles|windows|wtiles|bare seconds frames-per-second [desk windows]

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int screenWidth = 1920;
constexpr int screenHeight = 1080;
constexpr int creatures = 10;
constexpr int art = 32;       // art pixels a side
constexpr int zoom = 3;       // screen pixels an art pixel
constexpr int size = art * zoom;
constexpr int tile = 128;     // screen pixels a side of a tile
constexpr int tilesAcross = (screenWidth + tile - 1) / tile;
constexpr int tilesDown = (screenHeight + tile - 1) / tile;

using Sprite = std::array<std::array<bool, size>, size>;

// A round body with two eyes, its feet in one of two steps.
Sprite makeSprite(int step)
{
    Sprite s{};
    for (int ay = 0; ay < art; ++ay)
        for (int ax = 0; ax < art; ++ax) {
            const double dx = (ax - 15.5) / 15.5, dy = (ay - 16.5) / 15.0;
            bool in = dx * dx + dy * dy < 1.0;
            if ((ax == 10 || ax == 21) && ay == 12)
                in = false;
            if (step == 1 && ay > 28 && ax % 6 < 3)
                in = false;
            for (int y = 0; y < zoom; ++y)
                for (int x = 0; x < zoom; ++x)
                    s[static_cast<std::size_t>(ay * zoom + y)][static_cast<std::size_t>(ax * zoom + x)] = in;
        }
    return s;
}

xcb_rectangle_t rect(int x, int y, int w, int h)
{
    return {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::uint16_t>(w),
            static_cast<std::uint16_t>(h)};
}

std::vector<xcb_rectangle_t> outline(const Sprite& s)
{
    std::vector<xcb_rectangle_t> out;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size;) {
            if (!s[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < size && s[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)])
                ++x;
            out.push_back(rect(start, y, x - start, 1));
        }
    return out;
}

// Moss along two window tops, tufts of one to three art pixels high in
// columns an art pixel wide, and a few props: about 1,500 rectangles once
// the server has banded them, as a lived-in desk's scenery makes.
std::vector<xcb_rectangle_t> scenery()
{
    std::vector<xcb_rectangle_t> out;
    const std::array<std::array<int, 3>, 2> tops{{{200, 300, 900}, {1000, 620, 800}}};
    for (const auto& [left, top, width] : tops)
        for (int x = left, i = 0; x < left + width; x += zoom, ++i) {
            const int tuft = zoom * (1 + (i * 7 + i / 3) % 3);
            out.push_back(rect(x, top - tuft, zoom, tuft));
        }
    for (int i = 0; i < 6; ++i)
        out.push_back(rect(300 + i * 260, screenHeight - 60, 36, 36));
    // A rope across the sky, a pixel wide: a rectangle a pixel.
    for (int i = 0; i < 400; ++i)
        out.push_back(rect(1300 + i, 80 + (i * 3) / 4, 1, 1));
    return out;
}

xcb_window_t makeWindow(xcb_connection_t* c, xcb_screen_t* screen, int x, int y, int w, int h, bool overlay = true)
{
    const xcb_window_t id = xcb_generate_id(c);
    const std::uint32_t values[] = {overlay ? std::uint32_t{XCB_BACK_PIXMAP_NONE} : screen->white_pixel, overlay ? 1u : 0u,
                                    XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, id, screen->root, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      (overlay ? XCB_CW_BACK_PIXMAP : XCB_CW_BACK_PIXEL) | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK,
                      values);
    return id;
}

void setShape(xcb_connection_t* c, xcb_window_t w, xcb_shape_op_t op, const std::vector<xcb_rectangle_t>& rects)
{
    xcb_shape_rectangles(c, op, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, w, 0, 0,
                         static_cast<std::uint32_t>(rects.size()), rects.data());
}

// A window with its outline kept in a bitmap on the server, as the overlay
// keeps it: changes are filled into the bitmap, which is then set whole.
struct Outlined {
    xcb_window_t window = 0;
    xcb_pixmap_t mask = 0;
    xcb_gcontext_t set = 0, clear = 0;
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<xcb_rectangle_t> grown, gone;

    void create(xcb_connection_t* c, xcb_screen_t* screen, int left, int top, int w, int h)
    {
        x = left;
        y = top;
        width = w;
        height = h;
        window = makeWindow(c, screen, x, y, width, height);
        mask = xcb_generate_id(c);
        xcb_create_pixmap(c, 1, mask, window, static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h));
        const std::uint32_t one = 1, zero = 0;
        set = xcb_generate_id(c);
        xcb_create_gc(c, set, mask, XCB_GC_FOREGROUND, &one);
        clear = xcb_generate_id(c);
        xcb_create_gc(c, clear, mask, XCB_GC_FOREGROUND, &zero);
        const xcb_rectangle_t all = rect(0, 0, w, h);
        xcb_poly_fill_rectangle(c, mask, clear, 1, &all);
        setShape(c, window, XCB_SHAPE_SO_SET, {});
        xcb_map_window(c, window);
    }
    // A run in screen coordinates, clipped to this window.
    void add(int sx, int sy, int w, bool on)
    {
        const int left = std::max(sx, x), right = std::min(sx + w, x + width);
        if (right <= left || sy < y || sy >= y + height)
            return;
        (on ? grown : gone).push_back(rect(left - x, sy - y, right - left, 1));
    }
    void flushShape(xcb_connection_t* c)
    {
        if (grown.empty() && gone.empty())
            return;
        if (!gone.empty())
            xcb_poly_fill_rectangle(c, mask, clear, static_cast<std::uint32_t>(gone.size()), gone.data());
        if (!grown.empty())
            xcb_poly_fill_rectangle(c, mask, set, static_cast<std::uint32_t>(grown.size()), grown.data());
        xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, window, 0, 0, mask);
        grown.clear();
        gone.clear();
    }
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || argc > 5) {
        std::fprintf(stderr, "usage: %s panel|tiles|windows|wtiles|bare seconds frames-per-second [desk windows]\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    if (mode != "panel" && mode != "windows" && mode != "tiles" && mode != "bare" && mode != "wtiles") {
        std::fprintf(stderr, "the way to show them is panel, tiles, windows, wtiles or bare, not \"%s\"\n", mode.c_str());
        return 2;
    }
    const int seconds = std::atoi(argv[2]);
    const int fps = std::max(1, std::atoi(argv[3]));
    const int deskWindows = argc == 5 ? std::max(0, std::atoi(argv[4])) : 2;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "cannot open the X display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const std::array<Sprite, 2> sprites{makeSprite(0), makeSprite(1)};
    const std::array<std::vector<xcb_rectangle_t>, 2> outlines{outline(sprites[0]), outline(sprites[1])};

    // The user's windows, overlapping a little, under everything of ours,
    // the first two where the troupe walks. Their background is a pattern
    // the server tiles, as a window manager's frames and a wallpaper are.
    const xcb_pixmap_t pattern = xcb_generate_id(c);
    xcb_create_pixmap(c, screen->root_depth, pattern, screen->root, 16, 16);
    {
        const xcb_gcontext_t gc = xcb_generate_id(c);
        const std::uint32_t colour = screen->white_pixel;
        xcb_create_gc(c, gc, pattern, XCB_GC_FOREGROUND, &colour);
        const xcb_rectangle_t all = rect(0, 0, 16, 16);
        xcb_poly_fill_rectangle(c, pattern, gc, 1, &all);
        const std::uint32_t dark = screen->black_pixel;
        xcb_change_gc(c, gc, XCB_GC_FOREGROUND, &dark);
        const xcb_rectangle_t stripe = rect(0, 0, 16, 2);
        xcb_poly_fill_rectangle(c, pattern, gc, 1, &stripe);
        xcb_free_gc(c, gc);
    }
    for (int i = 0; i < deskWindows; ++i) {
        const bool underfoot = i < 2;
        const xcb_window_t w = makeWindow(c, screen, underfoot ? 60 + i * 930 : 40 + (i * 97) % 1100,
                                          underfoot ? 860 : 40 + (i * 53) % 500, underfoot ? 900 : 760,
                                          underfoot ? 220 : 480, false);
        xcb_change_window_attributes(c, w, XCB_CW_BACK_PIXMAP, &pattern);
        xcb_map_window(c, w);
    }

    struct Walker {
        double x;
        int y;
        double speed;
        int step = 0;
        xcb_window_t window = 0;
    };
    std::vector<Walker> troupe;
    for (int i = 0; i < creatures; ++i)
        troupe.push_back({100.0 + i * 170, screenHeight - size - 84, (i % 2 ? 1 : -1) * (40.0 + i * 5)});

    // What shows, pixel by pixel, for the ways that cut one outline.
    std::vector<std::uint8_t> shown(static_cast<std::size_t>(screenWidth) * screenHeight, 0);
    const char* withScenery = std::getenv("TUFTKINS_SHAPE_FLOOR_SCENERY");
    const std::vector<xcb_rectangle_t> still =
        withScenery && std::string(withScenery) == "0" ? std::vector<xcb_rectangle_t>{} : scenery();
    for (const xcb_rectangle_t& r : still)
        for (int y = r.y; y < r.y + r.height; ++y)
            std::fill_n(shown.begin() + static_cast<std::ptrdiff_t>(y) * screenWidth + r.x, r.width, 1);
    std::vector<Outlined> parts;
    const bool ownWindows = mode == "windows" || mode == "bare" || mode == "wtiles";
    if (mode == "windows") {
        const xcb_window_t sceneryWindow = makeWindow(c, screen, 0, 0, screenWidth, screenHeight);
        setShape(c, sceneryWindow, XCB_SHAPE_SO_SET, still);
        xcb_map_window(c, sceneryWindow);
    }
    if (ownWindows) {
        for (Walker& w : troupe) {
            w.window = makeWindow(c, screen, static_cast<int>(w.x), w.y, size, size);
            setShape(c, w.window, XCB_SHAPE_SO_SET, outlines[0]);
            xcb_map_window(c, w.window);
        }
    }
    if (!ownWindows || mode == "wtiles") {
        if (mode == "panel") {
            parts.resize(1);
            parts[0].create(c, screen, 0, 0, screenWidth, screenHeight);
        } else {
            parts.resize(static_cast<std::size_t>(tilesAcross * tilesDown));
            for (int ty = 0; ty < tilesDown; ++ty)
                for (int tx = 0; tx < tilesAcross; ++tx)
                    parts[static_cast<std::size_t>(ty * tilesAcross + tx)].create(
                        c, screen, tx * tile, ty * tile, std::min(tile, screenWidth - tx * tile),
                        std::min(tile, screenHeight - ty * tile));
        }
        for (const xcb_rectangle_t& r : still)
            for (int y = r.y; y < r.y + r.height; ++y)
                for (Outlined& part : parts)
                    part.add(r.x, y, r.width, true);
        for (Outlined& part : parts)
            part.flushShape(c);
        // The creatures above the scenery's tiles.
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        for (Walker& w : troupe)
            if (w.window)
                xcb_configure_window(c, w.window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    }
    xcb_flush(c);

    // A run that starts or stops showing goes to the one outline or to the
    // tiles it crosses.
    const auto changed = [&](int x, int y, int w, bool on) {
        if (mode == "panel") {
            parts[0].add(x, y, w, on);
            return;
        }
        const int row = y / tile;
        for (int tx = x / tile; tx <= (x + w - 1) / tile; ++tx)
            parts[static_cast<std::size_t>(row * tilesAcross + tx)].add(x, y, w, on);
    };

    const auto interval = std::chrono::nanoseconds(1'000'000'000 / fps);
    auto next = std::chrono::steady_clock::now();
    const int stepEvery = std::max(1, fps / 8);
    for (int frame = 0; frame < seconds * fps; ++frame) {
        for (Walker& w : troupe) {
            const int oldX = static_cast<int>(w.x);
            const int oldStep = w.step;
            w.x += w.speed / fps;
            if (w.x < 0 || w.x > screenWidth - size) {
                w.speed = -w.speed;
                w.x += 2 * w.speed / fps;
            }
            if (frame % stepEvery == 0)
                w.step ^= 1;
            const int newX = static_cast<int>(w.x);
            if (ownWindows) {
                if (newX != oldX) {
                    const std::uint32_t xy[] = {static_cast<std::uint32_t>(newX), static_cast<std::uint32_t>(w.y)};
                    xcb_configure_window(c, w.window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, xy);
                }
                if (w.step != oldStep)
                    setShape(c, w.window, XCB_SHAPE_SO_SET, outlines[static_cast<std::size_t>(w.step)]);
                continue;
            }
            // The pixels that start or stop showing, in runs along each row.
            const Sprite& s = sprites[static_cast<std::size_t>(w.step)];
            const int left = std::min(oldX, newX), right = std::max(oldX, newX) + size;
            for (int y = w.y; y < w.y + size; ++y) {
                std::uint8_t* row = shown.data() + static_cast<std::size_t>(y) * screenWidth;
                auto now = [&](int x) {
                    const int local = x - newX;
                    return local >= 0 && local < size &&
                           s[static_cast<std::size_t>(y - w.y)][static_cast<std::size_t>(local)];
                };
                for (int x = left; x < right;) {
                    const bool on = now(x);
                    if (on == static_cast<bool>(row[x])) {
                        ++x;
                        continue;
                    }
                    const int start = x;
                    while (x < right && now(x) == on && static_cast<bool>(row[x]) != on)
                        row[x++] = on;
                    changed(start, y, x - start, on);
                }
            }
        }
        for (Outlined& part : parts)
            part.flushShape(c);
        xcb_flush(c);
        while (xcb_generic_event_t* e = xcb_poll_for_event(c))
            std::free(e);
        next += interval;
        std::this_thread::sleep_until(next);
    }
    xcb_disconnect(c);
    return 0;
}
