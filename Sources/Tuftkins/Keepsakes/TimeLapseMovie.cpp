// The time-lapse movie's encoder: FFmpeg writes H.264 into an MPEG-4 file.
// The only file besides the GIF maker's movie reader that sees FFmpeg's
// headers.

#include "Keepsakes/TimeLapse.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace TimeLapse {

namespace {
constexpr int framesPerSecond = 30;
constexpr std::int64_t bitRate = 6'000'000;
}  // namespace

struct MovieWriter::State {
    AVFormatContext* output = nullptr;
    AVCodecContext* encoder = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    std::int64_t nextFrame = 0;
    bool headerWritten = false;
    bool failed = false;

    ~State()
    {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&encoder);
        if (output) {
            if (output->pb)
                avio_closep(&output->pb);
            avformat_free_context(output);
        }
    }

    // Hands every finished packet to the file.
    bool drain()
    {
        while (true) {
            const int got = avcodec_receive_packet(encoder, packet);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return true;
            if (got < 0)
                return false;
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(output, packet) < 0)
                return false;
        }
    }
};

MovieWriter::MovieWriter() = default;
MovieWriter::~MovieWriter() = default;

bool MovieWriter::open(const std::filesystem::path& file, QSize size)
{
    state_ = std::make_unique<State>();
    State& s = *state_;
    s.failed = true;
    if (avformat_alloc_output_context2(&s.output, nullptr, "mp4", file.c_str()) < 0 || !s.output)
        return false;
    // Debian's FFmpeg carries x264; any other H.264 encoder will do.
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec)
        codec = avcodec_find_encoder(AV_CODEC_ID_H264);
    if (!codec)
        return false;
    s.stream = avformat_new_stream(s.output, nullptr);
    s.encoder = avcodec_alloc_context3(codec);
    if (!s.stream || !s.encoder)
        return false;
    s.encoder->width = size.width();
    s.encoder->height = size.height();
    s.encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    s.encoder->time_base = AVRational{1, framesPerSecond};
    s.encoder->framerate = AVRational{framesPerSecond, 1};
    s.encoder->bit_rate = bitRate;
    s.encoder->gop_size = framesPerSecond;
    if (s.output->oformat->flags & AVFMT_GLOBALHEADER)
        s.encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // The encoder reports its settings and, at the end, some twenty lines
    // of statistics as information; warnings and errors still reach the log.
    if (av_log_get_level() > AV_LOG_WARNING)
        av_log_set_level(AV_LOG_WARNING);
    if (avcodec_open2(s.encoder, codec, nullptr) < 0 ||
        avcodec_parameters_from_context(s.stream->codecpar, s.encoder) < 0)
        return false;
    s.stream->time_base = s.encoder->time_base;
    s.stream->avg_frame_rate = s.encoder->framerate;
    s.frame = av_frame_alloc();
    s.packet = av_packet_alloc();
    if (!s.frame || !s.packet)
        return false;
    s.frame->format = AV_PIX_FMT_YUV420P;
    s.frame->width = size.width();
    s.frame->height = size.height();
    if (av_frame_get_buffer(s.frame, 0) < 0)
        return false;
    // QImage's RGB32 is 0xffRRGGBB in native order: BGRA bytes here.
    s.scaler = sws_getContext(size.width(), size.height(), AV_PIX_FMT_BGRA, size.width(), size.height(),
                              AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!s.scaler)
        return false;
    if (avio_open(&s.output->pb, file.c_str(), AVIO_FLAG_WRITE) < 0)
        return false;
    if (avformat_write_header(s.output, nullptr) < 0)
        return false;
    s.headerWritten = true;
    s.failed = false;
    return true;
}

bool MovieWriter::add(const QImage& frame, int count)
{
    if (!state_ || state_->failed)
        return false;
    State& s = *state_;
    const QImage rgb = frame.convertToFormat(QImage::Format_RGB32);
    if (rgb.width() != s.frame->width || rgb.height() != s.frame->height || av_frame_make_writable(s.frame) < 0) {
        s.failed = true;
        return false;
    }
    const std::uint8_t* source[] = {rgb.constBits()};
    const int stride[] = {static_cast<int>(rgb.bytesPerLine())};
    sws_scale(s.scaler, source, stride, 0, rgb.height(), s.frame->data, s.frame->linesize);
    for (int i = 0; i < count && !s.failed; ++i) {
        s.frame->pts = s.nextFrame++;
        s.failed = avcodec_send_frame(s.encoder, s.frame) < 0 || !s.drain();
    }
    return !s.failed;
}

bool MovieWriter::finish()
{
    if (!state_)
        return false;
    State& s = *state_;
    bool ok = !s.failed && s.headerWritten && s.nextFrame > 0;
    if (s.headerWritten) {
        ok = avcodec_send_frame(s.encoder, nullptr) >= 0 && s.drain() && ok;
        ok = av_write_trailer(s.output) >= 0 && ok;
    }
    if (s.output && s.output->pb)
        ok = avio_closep(&s.output->pb) >= 0 && ok;
    state_.reset();
    return ok;
}

}  // namespace TimeLapse
