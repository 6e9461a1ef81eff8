// The least an overlay on a plain X server (no compositor) can cost the
// server: ten blob-shaped "creatures" of 96 x 96 pixels walk along the floor
// of a 1920 x 1080 screen and change their walking frame eight times a
// second, with nothing drawn at all. Either one screen-sized window whose
// shape follows them (as the overlay's panels do), or a small shaped window
// per creature that the server moves. run-shape-floor.sh measures the X
// server's CPU for each at several frame rates.
// Usage: TuftkinsShapeFloor panel|windows seconds frames-per-second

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

xcb_rectangle_t run(int x, int y, int w)
{
    return {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::uint16_t>(w), 1};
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
            out.push_back(run(start, y, x - start));
        }
    return out;
}

xcb_window_t makeWindow(xcb_connection_t* c, xcb_screen_t* screen, int x, int y, int w, int h)
{
    const xcb_window_t id = xcb_generate_id(c);
    const std::uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 1, XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, id, screen->root, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    return id;
}

void setShape(xcb_connection_t* c, xcb_window_t w, xcb_shape_op_t op, const std::vector<xcb_rectangle_t>& rects)
{
    xcb_shape_rectangles(c, op, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, w, 0, 0,
                         static_cast<std::uint32_t>(rects.size()), rects.data());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s panel|windows seconds frames-per-second\n", argv[0]);
        return 2;
    }
    const bool panel = std::string(argv[1]) == "panel";
    const int seconds = std::atoi(argv[2]);
    const int fps = std::max(1, std::atoi(argv[3]));
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "cannot open the X display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const std::array<Sprite, 2> sprites{makeSprite(0), makeSprite(1)};
    const std::array<std::vector<xcb_rectangle_t>, 2> outlines{outline(sprites[0]), outline(sprites[1])};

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

    // What the one screen-sized window shows, pixel by pixel.
    std::vector<std::uint8_t> shown;
    xcb_window_t whole = 0;
    if (panel) {
        shown.assign(static_cast<std::size_t>(screenWidth) * screenHeight, 0);
        whole = makeWindow(c, screen, 0, 0, screenWidth, screenHeight);
        setShape(c, whole, XCB_SHAPE_SO_SET, {});
        xcb_map_window(c, whole);
    } else {
        for (Walker& w : troupe) {
            w.window = makeWindow(c, screen, static_cast<int>(w.x), w.y, size, size);
            setShape(c, w.window, XCB_SHAPE_SO_SET, outlines[0]);
            xcb_map_window(c, w.window);
        }
    }
    xcb_flush(c);

    const auto interval = std::chrono::nanoseconds(1'000'000'000 / fps);
    auto next = std::chrono::steady_clock::now();
    const int stepEvery = std::max(1, fps / 8);
    for (int frame = 0; frame < seconds * fps; ++frame) {
        std::vector<xcb_rectangle_t> grown, gone;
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
            if (!panel) {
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
                    (on ? grown : gone).push_back(run(start, y, x - start));
                }
            }
        }
        if (panel) {
            if (!gone.empty())
                setShape(c, whole, XCB_SHAPE_SO_SUBTRACT, gone);
            if (!grown.empty())
                setShape(c, whole, XCB_SHAPE_SO_UNION, grown);
        }
        xcb_flush(c);
        while (xcb_generic_event_t* e = xcb_poll_for_event(c))
            std::free(e);
        next += interval;
        std::this_thread::sleep_until(next);
    }
    xcb_disconnect(c);
    return 0;
}
