// Cost of one overlay frame: evaluate a 1920 × 1080 root at the media time
// and paint its damage. Goal: 10 walking 86-point sprites with their ground
// shadows, 2 speech bubbles following two of them and a petal emitter with
// about 40 live particles in under 1.5 ms a frame, painting no more than the
// damage; a root where nothing changes paints nothing and asks for no frame.
// The renderers' scale, 300 layers (many small sprites, some of them
// animated, a few shapes, gradients and labels), stays under the same
// 1.5 ms while its animations run.

#include "Image.h"
#include "QtCompositor.h"
#include "Stage.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>
#include <string>
#include <numbers>
#include <vector>

using namespace stage;

namespace {

// Fonts and painting need an application object on the offscreen platform.
struct QtApp {
    int argc = 1;
    char name[16] = "bench";
    char* argv[1] = {name};
    QGuiApplication app;
    QtApp() : app((qputenv("QT_QPA_PLATFORM", "offscreen"), argc), argv) {}
};

// A 32 × 32 creature: an opaque blob with a transparent surround.
std::shared_ptr<const Image> creature(std::uint32_t colour)
{
    std::vector<std::uint32_t> px(32 * 32, 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (std::hypot(x - 15.5, y - 18) < 13)
                px[static_cast<std::size_t>(y * 32 + x)] = (x + y) % 7 == 0 ? 0xFF202020u : colour;
    return Image::make(32, 32, std::move(px));
}

struct Walker {
    Layer::Ref sprite;
    Layer::Ref shadow;
    double x, y, speed;
};

struct Scene {
    Stage stage{0, 2024};
    Layer::Ref root = Layer::make();
    std::vector<Walker> walkers;
    std::vector<std::pair<Layer::Ref, std::size_t>> bubbles;  // container, walker it follows
    Layer::Ref emitter;
    QtCompositor compositor;
    QImage target{1920, 1080, QImage::Format_ARGB32_Premultiplied};
    double time = 0;

    explicit Scene(bool moving)
    {
        target.fill(Qt::transparent);
        root->setBounds({0, 0, 1920, 1080});
        root->setAnchorPoint({0, 0});
        for (int i = 0; i < 10; ++i) {
            Walker w{Layer::make(), Layer::make(), 100.0 + 170 * i, 40.0 + (i % 3) * 300, moving ? 60.0 + 7 * i : 0};
            w.shadow->setBounds({0, 0, 86 * 0.46, 6});
            w.shadow->setAnchorPoint({0.5, 0.5});
            w.shadow->setCornerRadius(3);
            w.shadow->setBackgroundColor({0, 0, 0, 1});
            w.shadow->setOpacity(0.2);
            w.shadow->setZPosition(-1);
            w.sprite->setBounds({0, 0, 86, 86});
            w.sprite->setAnchorPoint({0.5, 0});
            w.sprite->setContents(creature(0xFF000000u | (0x40u << (i % 3 * 8)) | 0x808080u));
            root->addSublayer(w.shadow);
            root->addSublayer(w.sprite);
            walkers.push_back(w);
        }
        for (std::size_t k : {std::size_t{2}, std::size_t{7}})
            bubbles.emplace_back(bubble("Back to work! The build is green again, nice job."), k);
        if (moving) {
            emitter = Layer::make(LayerKind::emitter);
            emitter->setFrame({0, 0, 1920, 1080});
            emitter->setZPosition(85);
            EmitterConfig config;
            config.position = {960, 1000};
            config.size = {1440, 1};
            config.shape = EmitterShape::line;
            for (std::uint32_t colour : {0xFFF4A6C8u, 0xFF7CC26Au, 0xFFFFF2A0u}) {
                EmitterCell cell;
                cell.contents = Image::make(5, 5, std::vector<std::uint32_t>(25, colour));
                cell.birthRate = 1.9;  // three cells for 7 s: about 40 alive
                cell.lifetime = 7;
                cell.velocity = 25;
                cell.velocityRange = 15;
                cell.emissionLongitude = -std::numbers::pi / 2;
                cell.emissionRange = 0.5;
                cell.yAcceleration = -30;
                cell.spin = 1.2;
                cell.spinRange = 2.5;
                cell.scale = 3;
                cell.scaleRange = 1;
                config.cells.push_back(cell);
            }
            emitter->setEmitter(config);
            root->addSublayer(emitter);
        }
        place();
        // Warm up: the emitter fills, every cache is made.
        for (int i = 0; i < 60 * 10; ++i)
            frame();
    }

    // The speech bubble as the overlay builds it: container, outline, patch, text.
    Layer::Ref bubble(const std::string& text)
    {
        const double W = 240 + 26, B = 34 + 14;
        Layer::Ref container = Layer::make();
        container->setBounds({0, 0, W, B + 7});
        container->setAnchorPoint({0.5, 0});
        Layer::Ref outline = Layer::make(LayerKind::shape);
        Path p;
        p.addRoundedRect({1, 8, W - 2, B - 2}, 9, 9);
        p.moveTo({W / 2 - 6, 9}).lineTo({W / 2, 1}).lineTo({W / 2 + 6, 9});
        outline->setPath(p);
        outline->setFillColor({1, 1, 1, 0.97});
        outline->setStrokeColor(Color::white(0.15));
        outline->setLineWidth(2);
        Layer::Ref patch = Layer::make();
        patch->setFrame({W / 2 - 5, 8, 10, 3});
        patch->setBackgroundColor({1, 1, 1, 0.97});
        Layer::Ref label = Layer::make(LayerKind::text);
        label->setFrame({9, 13, W - 18, 36});
        TextStyle style;
        style.string = text;
        style.font = {13, FontWeight::semibold};
        style.foregroundColor = Color::white(0.12);
        style.wraps = true;
        label->setText(style);
        container->addSublayer(outline);
        container->addSublayer(patch);
        container->addSublayer(label);
        root->addSublayer(container);
        return container;
    }

    void place()
    {
        for (Walker& w : walkers) {
            const Point feet{std::round(w.x), std::round(w.y)};
            if (w.sprite->position() != feet) {
                w.sprite->setPosition(feet);
                w.shadow->setPosition({feet.x, feet.y + 1});
            }
        }
        for (auto& [container, k] : bubbles) {
            const Point at{std::round(walkers[k].x), std::round(walkers[k].y + 0.95 * 86 + 26)};
            if (container->position() != at)
                container->setPosition(at);
        }
    }

    QtCompositor::Frame frame()
    {
        time += 1.0 / 60;
        for (Walker& w : walkers) {
            w.x += w.speed / 60;
            if (w.x > 1880)
                w.x = 40;
        }
        place();
        stage.advance(time);
        QPainter painter(&target);
        return compositor.render(painter, stage, root);
    }
};

void BM_StageFrame(benchmark::State& state)
{
    QtApp app;
    Scene scene(true);
    std::int64_t damage = 0, painted = 0, frames = 0, particles = 0, pieces = 0;
    bool asked = true;
    for (auto _ : state) {
        const QtCompositor::Frame f = scene.frame();
        damage += f.damage.area();
        pieces += static_cast<std::int64_t>(f.damage.rects().size());
        painted += scene.compositor.lastPaintedArea();
        asked = asked && f.needsFrame;
        particles += static_cast<std::int64_t>(scene.stage.particles(*scene.emitter).size());
        ++frames;
    }
    state.counters["damage_px"] = static_cast<double>(damage) / static_cast<double>(frames);
    state.counters["painted_px"] = static_cast<double>(painted) / static_cast<double>(frames);
    state.counters["damage_rects"] = static_cast<double>(pieces) / static_cast<double>(frames);
    state.counters["particles"] = static_cast<double>(particles) / static_cast<double>(frames);
    state.counters["asks_frames"] = asked ? 1 : 0;
}
BENCHMARK(BM_StageFrame)->Unit(benchmark::kMicrosecond);

void BM_StageIdleFrame(benchmark::State& state)
{
    QtApp app;
    Scene scene(false);
    std::int64_t painted = 0, frames = 0;
    bool asked = false;
    for (auto _ : state) {
        const QtCompositor::Frame f = scene.frame();
        painted += scene.compositor.lastPaintedArea();
        asked = asked || f.needsFrame;
        ++frames;
    }
    state.counters["painted_px"] = static_cast<double>(painted) / static_cast<double>(frames);
    state.counters["asks_frames"] = asked ? 1 : 0;
}
BENCHMARK(BM_StageIdleFrame)->Unit(benchmark::kMicrosecond);

// The renderers' scene: 300 layers on one root. 240 small pixel-art
// sprites (props, critters, plants; 16 × 16 pictures at 2 points a pixel),
// 36 of them animated (bobbing, pulsing, swaying, for ever); 30 ground
// shadows; 10 shapes, 10 gradients (half radial) and 10 text labels.
struct Crowd {
    Stage stage{0, 7};
    Layer::Ref root = Layer::make();
    QtCompositor compositor;
    QImage target{1920, 1080, QImage::Format_ARGB32_Premultiplied};
    double time = 0;
    std::size_t layers = 0;

    static std::shared_ptr<const Image> tile(std::uint32_t colour, int seed)
    {
        std::vector<std::uint32_t> px(16 * 16, 0);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if ((x * 7 + y * 3 + seed) % 5 != 0 && std::abs(x - 7.5) + std::abs(y - 9) < 9)
                    px[static_cast<std::size_t>(y * 16 + x)] = (x + y + seed) % 6 == 0 ? 0xFF302010u : colour;
        return Image::make(16, 16, std::move(px));
    }

    Layer::Ref add(Layer::Ref layer)
    {
        root->addSublayer(layer);
        ++layers;
        return layer;
    }

    Crowd()
    {
        target.fill(Qt::transparent);
        root->setBounds({0, 0, 1920, 1080});
        root->setAnchorPoint({0, 0});
        std::vector<std::shared_ptr<const Image>> pictures;
        for (int k = 0; k < 24; ++k)
            pictures.push_back(tile(0xFF000000u | (0x30u + 9u * static_cast<std::uint32_t>(k)) << (k % 3 * 8) | 0x406040u, k));
        for (int i = 0; i < 240; ++i) {
            Layer::Ref sprite = Layer::make();
            sprite->setBounds({0, 0, 32, 32});
            sprite->setAnchorPoint({0.5, 0});
            sprite->setPosition({40.0 + (i * 97) % 1840, 20.0 + (i * 53) % 1000});
            sprite->setZPosition(i % 4);
            sprite->setContents(pictures[static_cast<std::size_t>(i) % pictures.size()]);
            add(sprite);
            if (i % 20 == 0) {
                Animation bob = Animation::basic("position.y", std::nullopt, std::nullopt, 0.8);
                bob.by = stage::Value{6.0};
                bob.autoreverses = true;
                bob.additive = true;
                bob.repeatCount = std::numeric_limits<double>::infinity();
                stage.add(sprite, "bob", bob);
            } else if (i % 20 == 7) {
                Animation pulse = Animation::basic("opacity", stage::Value{1.0}, stage::Value{0.3}, 1.1);
                pulse.autoreverses = true;
                pulse.repeatCount = std::numeric_limits<double>::infinity();
                stage.add(sprite, "pulse", pulse);
            } else if (i % 20 == 13) {
                Animation sway = Animation::basic("transform.rotation.z", stage::Value{-0.15}, stage::Value{0.15}, 1.4);
                sway.autoreverses = true;
                sway.repeatCount = std::numeric_limits<double>::infinity();
                stage.add(sprite, "sway", sway);
            }
        }
        for (int i = 0; i < 30; ++i) {
            Layer::Ref shadow = Layer::make();
            shadow->setBounds({0, 0, 28, 5});
            shadow->setCornerRadius(2.5);
            shadow->setBackgroundColor({0, 0, 0, 1});
            shadow->setOpacity(0.2);
            shadow->setZPosition(-1);
            shadow->setPosition({40.0 + (i * 8 * 97) % 1840, 21.0 + (i * 8 * 53) % 1000});
            add(shadow);
        }
        for (int i = 0; i < 10; ++i) {
            Layer::Ref shape = Layer::make(LayerKind::shape);
            shape->setFrame({150.0 + 170 * i, 900, 40, 40});
            Path leaf;
            leaf.moveTo({20, 0}).quadTo({40, 20}, {20, 40}).quadTo({0, 20}, {20, 0});
            shape->setPath(leaf);
            shape->setFillColor({0.3, 0.7, 0.3, 1});
            shape->setStrokeColor({0.1, 0.3, 0.1, 1});
            shape->setLineWidth(1.5);
            shape->setZPosition(5);
            add(shape);

            Layer::Ref glow = Layer::make(LayerKind::gradient);
            glow->setFrame({100.0 + 180 * i, 600, 60, 30});
            GradientStyle g;
            g.type = i % 2 ? GradientStyle::Type::radial : GradientStyle::Type::axial;
            g.colors = {{1, 0.9, 0.5, 0.8}, {1, 0.9, 0.5, 0}};
            g.startPoint = {0.5, 0.5};
            g.endPoint = {1, 1};
            glow->setGradient(g);
            glow->setZPosition(4);
            add(glow);

            Layer::Ref label = Layer::make(LayerKind::text);
            label->setFrame({120.0 + 180 * i, 700, 120, 18});
            TextStyle style;
            style.string = "Plant " + std::to_string(i + 1);
            style.font = {11, FontWeight::semibold};
            style.foregroundColor = Color::white(0.95);
            label->setText(style);
            label->setZPosition(6);
            add(label);
        }
        for (int i = 0; i < 60 * 3; ++i)
            frame();
    }

    QtCompositor::Frame frame()
    {
        time += 1.0 / 60;
        stage.advance(time);
        QPainter painter(&target);
        return compositor.render(painter, stage, root);
    }
};

void BM_StageFrame300Layers(benchmark::State& state)
{
    QtApp app;
    Crowd crowd;
    std::int64_t damage = 0, painted = 0, frames = 0;
    bool asked = true;
    for (auto _ : state) {
        const QtCompositor::Frame f = crowd.frame();
        damage += f.damage.area();
        painted += crowd.compositor.lastPaintedArea();
        asked = asked && f.needsFrame;
        ++frames;
    }
    state.counters["layers"] = static_cast<double>(crowd.layers);
    state.counters["damage_px"] = static_cast<double>(damage) / static_cast<double>(frames);
    state.counters["painted_px"] = static_cast<double>(painted) / static_cast<double>(frames);
    state.counters["asks_frames"] = asked ? 1 : 0;
}
BENCHMARK(BM_StageFrame300Layers)->Unit(benchmark::kMicrosecond);

}  // namespace
