// The movie side of the GIF maker: FFmpeg reads the recording's frames at the
// asked times. The only file that sees FFmpeg's headers.

#include "Keepsakes/GifMaker.h"

#include "Keepsakes/KeepsakeFiles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>

namespace GIFMaker {
namespace {

constexpr std::int64_t timeScale = 600;
// A frame up to this far before or after an asked time may stand for it.
constexpr std::int64_t tolerance = 12;  // 0.02 s

// Movie containers only: a playlist or a concat list never gets to name
// other files or addresses to read.
constexpr const char* movieFormats = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,avi,mpegts,flv,ogg,mpeg";

struct InputCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecCloser {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameCloser {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketCloser {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScalerCloser {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};

using Input = std::unique_ptr<AVFormatContext, InputCloser>;

Input openMovie(const std::filesystem::path& file)
{
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", movieFormats, 0);
    AVFormatContext* context = nullptr;
    const int opened = avformat_open_input(&context, file.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0)
        return nullptr;
    Input input(context);
    if (avformat_find_stream_info(context, nullptr) < 0)
        return nullptr;
    return input;
}

// Quarter turns clockwise that make the picture upright.
int quarterTurns(const AVStream& stream)
{
    const auto* matrix = reinterpret_cast<const std::int32_t*>(
        av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    if (!matrix)
        return 0;
    const double counterClockwise = av_display_rotation_get(matrix);
    if (std::isnan(counterClockwise))
        return 0;
    const long turns = std::lround(-counterClockwise / 90.0);
    return static_cast<int>(((turns % 4) + 4) % 4);
}

Frame rotated(const Frame& frame, int turns)
{
    if (turns == 0)
        return frame;
    Frame out;
    const bool sideways = turns % 2 == 1;
    out.width = sideways ? frame.height : frame.width;
    out.height = sideways ? frame.width : frame.height;
    out.pixels.resize(frame.pixels.size());
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            int nx = x, ny = y;
            if (turns == 1) {
                nx = frame.height - 1 - y;
                ny = x;
            } else if (turns == 2) {
                nx = frame.width - 1 - x;
                ny = frame.height - 1 - y;
            } else {
                nx = y;
                ny = frame.width - 1 - x;
            }
            out.pixels[static_cast<std::size_t>(ny) * static_cast<std::size_t>(out.width) +
                       static_cast<std::size_t>(nx)] =
                frame.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width) +
                             static_cast<std::size_t>(x)];
        }
    return out;
}

bool isGIF(const std::filesystem::path& file)
{
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".gif";
}

// Hands `take` the frame shown at each of `times` (in 1/600 s), fitted
// inside `box`, upright; a time no frame could be read for is left out.
void readFrames(AVFormatContext& input, const std::vector<std::int64_t>& times, int box,
                const std::function<void(const Frame&)>& take)
{
    const int index = av_find_best_stream(&input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0)
        return;
    AVStream& stream = *input.streams[index];
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    if (!codec)
        return;
    std::unique_ptr<AVCodecContext, CodecCloser> decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream.codecpar) < 0 ||
        avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return;
    const int turns = quarterTurns(stream);

    std::unique_ptr<AVFrame, FrameCloser> decoded(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketCloser> packet(av_packet_alloc());
    std::unique_ptr<SwsContext, ScalerCloser> scaler;
    // The latest decoded frame at or before the next asked time, scaled only
    // once it is used.
    std::unique_ptr<AVFrame, FrameCloser> shown;
    std::optional<Frame> shownScaled;
    std::size_t next = 0;

    const auto scaled = [&](const AVFrame& source) -> std::optional<Frame> {
        const bool sideways = turns % 2 == 1;
        const auto [fitW, fitH] =
            fitted(sideways ? source.height : source.width, sideways ? source.width : source.height, box);
        const int outW = sideways ? fitH : fitW;
        const int outH = sideways ? fitW : fitH;
        scaler.reset(sws_getCachedContext(scaler.release(), source.width, source.height,
                                          static_cast<AVPixelFormat>(source.format), outW, outH, AV_PIX_FMT_BGRA,
                                          SWS_AREA, nullptr, nullptr, nullptr));
        if (!scaler)
            return std::nullopt;
        Frame frame;
        frame.width = outW;
        frame.height = outH;
        frame.pixels.assign(static_cast<std::size_t>(outW) * static_cast<std::size_t>(outH), 0);
        std::uint8_t* planes[4] = {reinterpret_cast<std::uint8_t*>(frame.pixels.data()), nullptr, nullptr, nullptr};
        const int strides[4] = {outW * 4, 0, 0, 0};
        if (sws_scale(scaler.get(), source.data, source.linesize, 0, source.height, planes, strides) <= 0)
            return std::nullopt;
        for (std::uint32_t& pixel : frame.pixels)
            pixel |= 0xff000000u;  // movies are opaque
        return rotated(frame, turns);
    };

    // Hands out the shown frame for every asked time that `until` (1/600 s)
    // has passed.
    const auto emitUpTo = [&](std::int64_t until) {
        while (next < times.size() && times[next] + tolerance < until) {
            if (shown && !shownScaled)
                shownScaled = scaled(*shown);
            if (shownScaled)
                take(*shownScaled);
            ++next;
        }
    };

    const auto takeDecoded = [&]() {
        while (avcodec_receive_frame(decoder.get(), decoded.get()) == 0) {
            const std::int64_t pts = decoded->best_effort_timestamp;
            if (pts == AV_NOPTS_VALUE) {
                av_frame_unref(decoded.get());
                continue;
            }
            const std::int64_t at = av_rescale_q(pts - (stream.start_time == AV_NOPTS_VALUE ? 0 : stream.start_time),
                                                 stream.time_base, AVRational{1, static_cast<int>(timeScale)});
            // Frames later than every asked time are not needed.
            emitUpTo(at);
            if (next < times.size()) {
                shown.reset(av_frame_clone(decoded.get()));
                shownScaled.reset();
            }
            av_frame_unref(decoded.get());
            if (next >= times.size())
                return;
        }
    };

    while (next < times.size() && av_read_frame(&input, packet.get()) >= 0) {
        if (packet->stream_index == index && avcodec_send_packet(decoder.get(), packet.get()) >= 0)
            takeDecoded();
        av_packet_unref(packet.get());
    }
    avcodec_send_packet(decoder.get(), nullptr);
    takeDecoded();
    emitUpTo(std::numeric_limits<std::int64_t>::max());
}

}  // namespace

std::filesystem::path outputPath(const std::filesystem::path& recording)
{
    std::filesystem::path out = recording;
    out.replace_extension(".gif");
    return out;
}

std::pair<int, int> fitted(int width, int height, int box)
{
    if (width <= 0 || height <= 0)
        return {0, 0};
    const double scale = std::min({1.0, static_cast<double>(box) / width, static_cast<double>(box) / height});
    return {std::max(1, static_cast<int>(std::lround(width * scale))),
            std::max(1, static_cast<int>(std::lround(height * scale)))};
}

std::vector<std::int64_t> frameTimes(double length, double fps)
{
    std::vector<std::int64_t> times;
    if (!(fps > 0) || !std::isfinite(length))
        return times;
    const double end = length * timeScale;
    const double step = timeScale / fps;
    for (double t = 0; end > t; t += step)
        times.push_back(std::llround(t));
    return times;
}

std::optional<std::filesystem::path> make(const std::filesystem::path& recording, double fps, int width,
                                          double maxSeconds)
{
    // The GIF of a GIF would be written over the file it is read from.
    if (isGIF(recording))
        return std::nullopt;
    Input input = openMovie(recording);
    if (!input || input->duration == AV_NOPTS_VALUE)
        return std::nullopt;
    const double length = std::min(static_cast<double>(input->duration) / AV_TIME_BASE, maxSeconds);
    if (!(length > 0.5))
        return std::nullopt;
    // Written aside and moved into place only when whole, so a failure never
    // costs the GIF made before.
    // A GIF of that name the user made or got elsewhere is never replaced.
    const auto named = KeepsakeFiles::ourOrFreeName(outputPath(recording), madeHere);
    if (!named)
        return std::nullopt;
    const std::filesystem::path& out = *named;
    std::filesystem::path temporary = out;
    temporary += ".part-" + std::to_string(::getpid());
    bool whole = false;
    {
        Writer writer(temporary, 1 / fps);
        readFrames(*input, frameTimes(length, fps), width, [&writer](const Frame& frame) { writer.add(frame); });
        whole = writer.finish();
    }
    if (!whole) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return std::nullopt;
    }
    std::error_code renamed;
    std::filesystem::rename(temporary, out, renamed);
    if (renamed) {
        std::filesystem::remove(temporary, renamed);
        return std::nullopt;
    }
    return out;
}

}  // namespace GIFMaker
