// Cost of answering one control request on the main thread: reading the
// request, the dispatcher and the status document. Goal: a status request
// for 30 creatures well under 1 ms, so a burst of requests never holds up a
// frame.

#include "Control/ControlDispatcher.h"
#include "Control/ControlHost.h"
#include "Engine/World.h"
#include "Wire/ControlWire.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct BenchHost : ControlHost {
    World model{7};
    World& world() override { return model; }
    HostStatus status() override { return {std::nullopt, false, std::nullopt, false, 0, 0, Rect{0, 0, 1920, 1080}, true}; }
    void schedule(double) override {}
    double wallClock() override { return 0; }
    void storeNumberSoon(const std::string&, double) override {}
    void saveMoss() override {}
    void saveGrove() override {}
    std::vector<std::string> familyMembers(const std::string&) override { return {}; }
    std::int64_t addAll(const std::vector<std::string>&) override { return 0; }
    void wishOnAStar() override {}
    std::int64_t sendAllHome() override { return 0; }
    void showEcoEvents() override {}
    ControlReply claudeBuddy(const ControlQuery&) override { return {200, "{}"}; }
    ControlReply handleMCP(const ControlQuery&) override { return {200, "{}"}; }
    std::optional<std::string> cleanSpeech(const std::string& text) override { return text; }
    void overlayHandle(std::vector<WorldEvent>) override {}
    void overlayRender() override {}
    void showBubble(const std::string&, std::int64_t, double) override {}
    void setMeetingTitle(const std::string&) override {}
    void overrideSeason(std::optional<std::int64_t>) override {}
    void overrideNight(std::optional<bool>) override {}
    void previewCompact(bool) override {}
    std::optional<Rect> startDemo(double, std::optional<std::int64_t>) override { return std::nullopt; }
};

void populate(World& world, int count)
{
    const SpeciesInfo species("bench", "Bench", "", 32, 32, 2.7, {}, {}, 70, 1, 1, "", "", false, "sparkle");
    for (int i = 0; i < count; ++i) {
        auto c = std::make_shared<Creature>(i + 1, species, Vec2{60.0 * i, 40});
        c->activity = Activity::idle;
        c->groundOwner = -1;
        if (i % 3 == 0)
            c->job = Job(Craft::garden, Job::Kind::claude, i, static_cast<std::uint64_t>(i), 0);
        world.creatures.push_back(c);
    }
    world.menuBars = {MenuBar{24, {Span{0, 400}, Span{900, 1900}}}};
}

void BM_StatusRequest(benchmark::State& state)
{
    BenchHost host;
    populate(host.model, static_cast<int>(state.range(0)));
    ControlDispatcher dispatcher(host);
    const ControlWire::Handler handle = [&](const std::string& m, const std::string& p, const ControlQuery& q) {
        return dispatcher.handleControl(m, p, q);
    };
    const std::string request = "GET /status HTTP/1.1\r\nHost: 127.0.0.1:47920\r\nUser-Agent: curl/7.88.1\r\n"
                                "Accept: */*\r\nX-Tuftkins: 1\r\n\r\n";
    for (auto _ : state) {
        const auto framed = ControlWire::frame(request);
        const auto routed = ControlWire::route(request.substr(0, framed.length), nullptr, handle);
        benchmark::DoNotOptimize(ControlWire::reply(routed.status, routed.contentType, routed.body));
    }
}
BENCHMARK(BM_StatusRequest)->Arg(0)->Arg(30);

// The biggest request the server reads: a POST whose body is cut to 4000 characters.
void BM_LargestPost(benchmark::State& state)
{
    const std::string body(8000, 'x');
    const std::string request = "POST /say?text=hi HTTP/1.1\r\nHost: localhost\r\nX-Tuftkins: 1\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\n\r\n" + body;
    const ControlWire::Handler handle = [](const std::string&, const std::string&, const ControlQuery& q) {
        return ControlReply{200, std::to_string(q.at("_body").size())};
    };
    for (auto _ : state)
        benchmark::DoNotOptimize(ControlWire::route(request, nullptr, handle));
}
BENCHMARK(BM_LargestPost);

}  // namespace
