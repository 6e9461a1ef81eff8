// Cost of one click's save on the main thread, with a settings file of a few
// megabytes (a long chat history, many records). Goal: a click that changes
// a setting costs well under a millisecond; the whole file goes out at most
// once a second, in the housekeeping.

#include "Defaults.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

struct LargeStore {
    fs::path folder;
    Defaults store;

    explicit LargeStore(bool deferred)
    {
        std::string pattern = (fs::temp_directory_path() / "tuftkins-settings-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        store = Defaults(folder / "defaults.json", nullptr, 0);
        if (deferred)
            store.deferWrites();
        nlohmann::json history = nlohmann::json::array();
        for (int i = 0; i < 20000; ++i)
            history.push_back({{"role", i % 2 ? "tuftkin" : "user"}, {"text", std::string(200, 'a' + i % 26)}});
        store.set("chat.kindlet", std::move(history));
        store.flush();
    }
    ~LargeStore() { fs::remove_all(folder); }
};

void click(benchmark::State& state, bool deferred)
{
    LargeStore large(deferred);
    bool on = false;
    for (auto _ : state) {
        on = !on;
        large.store.set("sounds.enabled", on);
    }
    state.counters["fileMB"] = static_cast<double>(fs::file_size(large.folder / "defaults.json")) / 1e6;
}

// What every click cost before, and what the housekeeping's one write a
// second costs now.
void BM_SettingsClickWrittenAtOnce(benchmark::State& state) { click(state, false); }
void BM_SettingsClickDeferred(benchmark::State& state) { click(state, true); }

}  // namespace

BENCHMARK(BM_SettingsClickWrittenAtOnce)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SettingsClickDeferred)->Unit(benchmark::kMicrosecond);
