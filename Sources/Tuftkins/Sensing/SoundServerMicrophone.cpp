#include "Sensing/SoundServerMicrophone.h"

#include <pulse/context.h>
#include <pulse/def.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/operation.h>
#include <pulse/proplist.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>

bool microphoneRecorded(const std::vector<RecordingStream>& streams, const std::vector<SoundSource>& sources,
                        std::int64_t ownPID)
{
    return std::any_of(streams.begin(), streams.end(), [&](const RecordingStream& stream) {
        if (stream.processID == ownPID)
            return false;
        const auto source = std::find_if(sources.begin(), sources.end(),
                                         [&](const SoundSource& s) { return s.index == stream.source; });
        return source == sources.end() || !source->monitorsSink;
    });
}

namespace {

struct MainloopDeleter {
    void operator()(pa_mainloop* m) const { pa_mainloop_free(m); }
};
struct ContextDeleter {
    void operator()(pa_context* c) const
    {
        pa_context_disconnect(c);
        pa_context_unref(c);
    }
};
struct OperationDeleter {
    void operator()(pa_operation* o) const
    {
        if (pa_operation_get_state(o) == PA_OPERATION_RUNNING)
            pa_operation_cancel(o);
        pa_operation_unref(o);
    }
};

// What the two list callbacks gather; `failed` once either reports an error.
struct Listing {
    std::vector<RecordingStream> streams;
    std::vector<SoundSource> sources;
    bool streamsDone = false;
    bool sourcesDone = false;
    bool failed = false;
};

std::optional<std::int64_t> processIDOf(const pa_proplist* properties)
{
    const char* text = properties ? pa_proplist_gets(properties, PA_PROP_APPLICATION_PROCESS_ID) : nullptr;
    if (!text)
        return std::nullopt;
    std::int64_t pid = 0;
    const char* end = text + std::strlen(text);
    const auto [p, ec] = std::from_chars(text, end, pid);
    if (ec != std::errc() || p != end)
        return std::nullopt;
    return pid;
}

void onStream(pa_context*, const pa_source_output_info* info, int eol, void* data)
{
    auto& listing = *static_cast<Listing*>(data);
    if (eol < 0)
        listing.failed = true;
    else if (eol > 0)
        listing.streamsDone = true;
    else if (info)
        listing.streams.push_back({info->source, processIDOf(info->proplist)});
}

void onSource(pa_context*, const pa_source_info* info, int eol, void* data)
{
    auto& listing = *static_cast<Listing*>(data);
    if (eol < 0)
        listing.failed = true;
    else if (eol > 0)
        listing.sourcesDone = true;
    else if (info)
        listing.sources.push_back({info->index, info->monitor_of_sink != PA_INVALID_INDEX});
}

}  // namespace

std::optional<bool> soundServerMicrophoneInUse(std::int64_t ownPID, std::chrono::milliseconds timeout)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;

    // The loop lives only for this question: no thread stays behind.
    const std::unique_ptr<pa_mainloop, MainloopDeleter> loop(pa_mainloop_new());
    if (!loop)
        return std::nullopt;
    pa_context* rawContext = pa_context_new(pa_mainloop_get_api(loop.get()), "Tuftkins");
    if (!rawContext)
        return std::nullopt;
    const std::unique_ptr<pa_context, ContextDeleter> context(rawContext);
    // Asking must never start a sound server of its own.
    if (pa_context_connect(context.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return std::nullopt;

    Listing listing;
    std::unique_ptr<pa_operation, OperationDeleter> streamsAsked;
    std::unique_ptr<pa_operation, OperationDeleter> sourcesAsked;
    while (!(listing.streamsDone && listing.sourcesDone)) {
        if (listing.failed)
            return std::nullopt;
        const pa_context_state_t state = pa_context_get_state(context.get());
        if (!PA_CONTEXT_IS_GOOD(state))
            return std::nullopt;
        if (state == PA_CONTEXT_READY && !streamsAsked) {
            streamsAsked.reset(pa_context_get_source_output_info_list(context.get(), onStream, &listing));
            sourcesAsked.reset(pa_context_get_source_info_list(context.get(), onSource, &listing));
            if (!streamsAsked || !sourcesAsked)
                return std::nullopt;
        }
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        if (pa_mainloop_prepare(loop.get(), static_cast<int>(left.count())) < 0 || pa_mainloop_poll(loop.get()) < 0 ||
            pa_mainloop_dispatch(loop.get()) < 0)
            return std::nullopt;
    }
    if (listing.failed)
        return std::nullopt;
    return microphoneRecorded(listing.streams, listing.sources, ownPID);
}
