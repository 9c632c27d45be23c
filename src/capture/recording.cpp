#include "capture/recording.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#include "capture/yuv420.h"
#include "frame/colours.h"
#include "image/partial_file.h"
#include "look/crt_picture.h"
#include "platform/platform.h"

namespace {

std::string avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Whether the regular file at path, empty, takes a byte: one is written and taken back. 0, or
// the failure as an FFmpeg error code. Anything else (a device, a pipe) is not tried.
int takesBytes(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size != 0) return 0;
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return AVERROR(errno);
    const char byte = 0;
    int status = write(fd, &byte, 1) == 1 ? 0 : AVERROR(errno);
    if (ftruncate(fd, 0) != 0 && status == 0) status = AVERROR(errno);
    close(fd);
    return status;
}

} // namespace

struct Recording {
    std::string path;
    RecordFormat format = RecordFormat::mkv;
    int fps = kDefaultFps;
    AVFormatContext* muxer = nullptr;
    AVCodecContext* encoder = nullptr;
    AVStream* stream = nullptr;
    AVFrame* picture = nullptr;
    AVPacket* packet = nullptr;
    uint64_t drawn = 0; // frames handed in
    int64_t lastPts = -1;
    bool headerWritten = false;
    bool trailerWritten = false; // av_write_trailer shuts the muxer down, whatever it returns
    bool complete = false;       // the whole file is written and closed: it stays
    // An mp4 recording in the CRT look: its tables and one picture.
    std::unique_ptr<CrtPicture> crt;
    std::vector<uint8_t> crtPixels;

    ~Recording() {
        av_packet_free(&packet);
        av_frame_free(&picture);
        avcodec_free_context(&encoder);
        if (muxer) {
            // A muxer that wrote its header is shut down exactly once: some (GIF's) release
            // what they hold only in the trailer. Its bytes go to a file removed below.
            if (headerWritten && !trailerWritten) av_write_trailer(muxer);
            if (muxer->pb) avio_closep(&muxer->pb);
            avformat_free_context(muxer);
        }
        if (!complete) removePartialFile(path);
    }
};

void RecordingCloser::operator()(Recording* recording) const {
    delete recording;
}

namespace {

struct FormatChoice {
    const char* muxer;
    const char* encoder;
    AVPixelFormat pixels;
};

FormatChoice choiceFor(RecordFormat format) {
    switch (format) {
    case RecordFormat::mkv:
        return {"matroska", "ffv1", AV_PIX_FMT_0RGB32};
    case RecordFormat::mp4:
        return {"mp4", "libx264", AV_PIX_FMT_YUV420P};
    case RecordFormat::gif:
        return {"gif", "gif", AV_PIX_FMT_PAL8};
    case RecordFormat::apng:
        return {"apng", "apng", AV_PIX_FMT_PAL8};
    }
    return {"matroska", "ffv1", AV_PIX_FMT_0RGB32};
}

bool fail(std::string& error, const Recording& r, const std::string& what, int code) {
    error = what + " '" + r.path + "'" + (code ? ": " + avError(code) : std::string());
    return false;
}

// Sends one picture (or, with null, the end of the stream) and writes every packet that
// comes out.
bool encode(Recording& r, const AVFrame* picture, std::string& error) {
    int status = avcodec_send_frame(r.encoder, picture);
    if (status < 0) return fail(error, r, "cannot encode", status);
    for (;;) {
        status = avcodec_receive_packet(r.encoder, r.packet);
        if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return true;
        if (status < 0) return fail(error, r, "cannot encode", status);
        av_packet_rescale_ts(r.packet, r.encoder->time_base, r.stream->time_base);
        r.packet->stream_index = r.stream->index;
        status = av_interleaved_write_frame(r.muxer, r.packet);
        if (status < 0) return fail(error, r, "cannot write", status);
    }
}

// Encoder settings of each format.
void configure(Recording& r, AVDictionary*& codecOptions, AVDictionary*& muxerOptions) {
    AVCodecContext* c = r.encoder;
    c->width = kScreenWidth;
    c->height = kScreenHeight;
    c->time_base = AVRational{1, r.fps};
    c->framerate = AVRational{r.fps, 1};
    switch (r.format) {
    case RecordFormat::mkv:
        c->sample_aspect_ratio = AVRational{5, 6}; // 320 x 200 shown at 4:3
        c->gop_size = r.fps;
        av_dict_set(&codecOptions, "level", "3", 0);
        av_dict_set(&codecOptions, "slicecrc", "1", 0);
        break;
    case RecordFormat::mp4:
        c->width = kYuvWidth;
        c->height = kYuvHeight;
        c->sample_aspect_ratio = AVRational{1, 1};
        c->color_primaries = AVCOL_PRI_BT709;
        c->color_trc = AVCOL_TRC_BT709;
        c->colorspace = AVCOL_SPC_BT709;
        c->color_range = AVCOL_RANGE_MPEG;
        // Quality high enough that the pixel edges of the repetition stay sharp, at a speed
        // that keeps up with 70 frames a second in the window.
        av_dict_set(&codecOptions, "crf", "18", 0);
        av_dict_set(&codecOptions, "preset", "superfast", 0);
        av_dict_set(&codecOptions, "profile", "high", 0);
        // Memory: x264 keeps whole 1600 x 1200 frames (about 10 MB each with their
        // half-pixel planes) for every frame thread, every frame waiting to be decided as a
        // B-frame and every frame of its lookahead. Three threads that share each frame by
        // slices, without B-frames or lookahead, hold a reference and the frame being made,
        // about 45 MB on any machine, and still encode well over 70 frames a second.
        c->thread_count = 3;
        c->max_b_frames = 0;
        av_dict_set(&codecOptions, "x264-params", "sliced-threads=1:sync-lookahead=0", 0);
        // A fragment at every key frame (one a second at most, sooner at a scene cut), after
        // an index of no samples: a recording cut off by a kill or a crash keeps every
        // fragment written before it and still plays. Browsers play such files as they play
        // streamed video.
        c->gop_size = r.fps;
        av_dict_set(&muxerOptions, "movflags", "+frag_keyframe+empty_moov+default_base_moof",
                    0);
        break;
    case RecordFormat::gif:
        // Delays are whole hundredths of a second.
        c->time_base = AVRational{1, 100};
        c->sample_aspect_ratio = AVRational{5, 6};
        av_dict_set(&muxerOptions, "loop", "0", 0); // forever
        break;
    case RecordFormat::apng:
        // FFmpeg's PNG encoder stores the numerator as the pixels per unit across: 6:5 there
        // is the standard's 6 across and 5 down, pixels 5 wide to 6 high.
        c->sample_aspect_ratio = AVRational{6, 5};
        av_dict_set(&muxerOptions, "plays", "0", 0); // forever
        break;
    }
}

} // namespace

RecordingPtr openRecording(const std::string& path, RecordFormat format, int fps,
                           std::string& error, Look look) {
    av_log_set_level(AV_LOG_FATAL); // failures are told in one line of our own
    RecordingPtr r(new Recording);
    r->path = path;
    r->format = format;
    if (format == RecordFormat::mp4 && look == Look::crt) r->crt = std::make_unique<CrtPicture>();
    r->fps = fps > 0 ? fps : kDefaultFps;
    r->complete = true; // nothing to remove until the file exists
    const FormatChoice choice = choiceFor(format);

    int status = avformat_alloc_output_context2(&r->muxer, nullptr, choice.muxer, path.c_str());
    if (status < 0 || !r->muxer) {
        fail(error, *r, "cannot record to", status);
        return nullptr;
    }
    const AVCodec* codec = avcodec_find_encoder_by_name(choice.encoder);
    if (!codec) {
        error =
            std::string("FFmpeg has no ") + choice.encoder + " encoder to record '" + path + "'";
        return nullptr;
    }
    r->stream = avformat_new_stream(r->muxer, nullptr);
    r->encoder = avcodec_alloc_context3(codec);
    r->picture = av_frame_alloc();
    r->packet = av_packet_alloc();
    if (!r->stream || !r->encoder || !r->picture || !r->packet) {
        error = "out of memory recording '" + path + "'";
        return nullptr;
    }
    r->encoder->pix_fmt = choice.pixels;
    AVDictionary* codecOptions = nullptr;
    AVDictionary* muxerOptions = nullptr;
    configure(*r, codecOptions, muxerOptions);
    if (r->muxer->oformat->flags & AVFMT_GLOBALHEADER)
        r->encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    status = avcodec_open2(r->encoder, codec, &codecOptions);
    av_dict_free(&codecOptions);
    if (status < 0) {
        av_dict_free(&muxerOptions);
        fail(error, *r, "cannot set up the encoder for", status);
        return nullptr;
    }
    status = avcodec_parameters_from_context(r->stream->codecpar, r->encoder);
    r->stream->time_base = r->encoder->time_base;
    r->stream->avg_frame_rate = AVRational{r->fps, 1};
    r->stream->r_frame_rate = AVRational{r->fps, 1};
    r->stream->sample_aspect_ratio = r->encoder->sample_aspect_ratio;
    // The rate an .mp4 of the demo averages at CRF 18 (700 frames in about 19 MB), told in its
    // sample entry (btrt): a fragmented file has no index to learn it from as it downloads,
    // and WebKit's player, without it, stalls after the first frames.
    if (format == RecordFormat::mp4) r->stream->codecpar->bit_rate = 15'000'000;

    r->picture->format = r->encoder->pix_fmt;
    r->picture->width = r->encoder->width;
    r->picture->height = r->encoder->height;
    if (status >= 0) status = av_frame_get_buffer(r->picture, 0);
    if (status < 0) {
        av_dict_free(&muxerOptions);
        fail(error, *r, "cannot record to", status);
        return nullptr;
    }
    status = avio_open(&r->muxer->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (status < 0) {
        av_dict_free(&muxerOptions);
        fail(error, *r, "cannot write", status);
        return nullptr;
    }
    r->complete = false; // from here on a failure removes the file
    status = avformat_write_header(r->muxer, &muxerOptions);
    av_dict_free(&muxerOptions);
    if (status >= 0) r->headerWritten = true;
    // The header goes to the file now, so that a place that takes no bytes (a full disk,
    // /dev/full) is known before the first frame.
    if (status >= 0) {
        avio_flush(r->muxer->pb);
        status = r->muxer->pb->error;
    }
    // A GIF's header waits for the first frame's colours: the file is tried by hand.
    if (status >= 0 && avio_tell(r->muxer->pb) == 0) status = takesBytes(path);
    if (status < 0) {
        fail(error, *r, "cannot write", status);
        return nullptr;
    }
    return r;
}

RecordingPtr startRecording(const std::string& path, int fps, std::optional<uint64_t> frames,
                            std::string& error, Look look) {
    const std::optional<RecordFormat> format = recordFormatForPath(path);
    if (!format) {
        error = "cannot record to '" + path + "': the name must end in one of " +
                kRecordExtensions;
        return nullptr;
    }
    if (frames && *frames == 0) {
        error = "cannot record to '" + path + "': --frames 0 draws no frame to record";
        return nullptr;
    }
    return openRecording(path, *format, fps, error, look);
}

bool recordFrame(Recording& r, const BackBuffer& frame, const Palette& palette,
                 std::string& error) {
    const uint64_t index = r.drawn++;
    int64_t pts = static_cast<int64_t>(index);
    if (r.format == RecordFormat::gif) {
        // Every second frame, each shown from the first hundredth at or after its time:
        // at 70 frames per second the delays go 3, 3, 3, 3, 3, 3, 2.
        if (index % 2 != 0) return true;
        const int64_t kept = static_cast<int64_t>(index / 2);
        pts = (200 * kept + r.fps - 1) / r.fps;
        if (pts <= r.lastPts) pts = r.lastPts + 1; // above 200 fps two would share a hundredth
    }
    r.lastPts = pts;

    int status = av_frame_make_writable(r.picture);
    if (status < 0) return fail(error, r, "cannot record to", status);
    const std::array<uint32_t, 256> colours = argbColours(palette);
    AVFrame* p = r.picture;
    switch (r.format) {
    case RecordFormat::mkv:
        for (int y = 0; y < kScreenHeight; ++y) {
            auto* row =
                reinterpret_cast<uint32_t*>(p->data[0] + std::ptrdiff_t{y} * p->linesize[0]);
            const uint8_t* source = frame.data() + std::size_t{kScreenWidth} * y;
            for (int x = 0; x < kScreenWidth; ++x) row[x] = colours[source[x]] & 0xFFFFFFu;
        }
        break;
    case RecordFormat::mp4:
        if (r.crt) {
            drawCrtRgba(*r.crt, frame.data(), palette, kYuvWidth, kYuvHeight, r.crtPixels);
            rgbaToYuv420(r.crtPixels.data(), p->data, p->linesize);
        } else {
            repeatToYuv420(frame, palette, p->data, p->linesize);
        }
        break;
    case RecordFormat::gif:
    case RecordFormat::apng:
        for (int y = 0; y < kScreenHeight; ++y)
            std::copy_n(frame.data() + std::size_t{kScreenWidth} * y, kScreenWidth,
                        p->data[0] + std::ptrdiff_t{y} * p->linesize[0]);
        std::copy(colours.begin(), colours.end(), reinterpret_cast<uint32_t*>(p->data[1]));
        break;
    }
    p->pts = pts;
    return encode(r, p, error);
}

bool finishRecording(Recording& r, std::string& error) {
    if (r.complete) return true;
    if (r.trailerWritten) return fail(error, r, "cannot finish", 0);
    // A file without a frame is no video any player takes: none is kept.
    if (r.drawn == 0) {
        error = "nothing recorded in '" + r.path + "': no frame was drawn";
        return false;
    }
    if (!encode(r, nullptr, error)) return false;
    r.trailerWritten = true;
    int status = av_write_trailer(r.muxer);
    if (status < 0) return fail(error, r, "cannot finish", status);
    status = avio_closep(&r.muxer->pb);
    if (status < 0) return fail(error, r, "cannot finish", status);
    r.complete = true;
    return true;
}

uint64_t recordedFrames(const Recording& recording) {
    return recording.drawn;
}

const std::string& recordingPath(const Recording& recording) {
    return recording.path;
}
