#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "capture/record_format.h"
#include "frame/buffers.h"
#include "look/look.h"

// A video file being written with FFmpeg's libraries, one frame of the loop at a time. Frame
// k of the recording has the timestamp k / fps seconds, however long it took to draw.
struct Recording;

struct RecordingCloser {
    void operator()(Recording* recording) const; // an unfinished recording's file is removed
};
using RecordingPtr = std::unique_ptr<Recording, RecordingCloser>;

// Creates the file and writes its header. Null, with one line's reason in error, when the
// file cannot be written (nothing is left behind then). An mp4 recording is drawn in the
// look (the CRT look at its 1600 x 1200: 400 lines of 3 rows); the others hold the frames.
RecordingPtr openRecording(const std::string& path, RecordFormat format, int fps,
                           std::string& error, Look look = Look::sharp);

// The recording a run asks for (--record), checked and created before the run starts, so that
// all that can be known up front stops the program before its first frame, in every mode: a
// format named by the extension, at least one frame to come (frames: the run's length, when it
// has one) and a file whose header the place takes. Null, with one line's reason in error,
// when any of that fails; nothing is left behind then.
RecordingPtr startRecording(const std::string& path, int fps, std::optional<uint64_t> frames,
                            std::string& error, Look look = Look::sharp);

// Encodes one frame drawn by the loop, in the colours of the palette (6-bit components).
bool recordFrame(Recording& recording, const BackBuffer& frame, const Palette& palette,
                 std::string& error);

// Encodes the frames the encoder still holds and writes the trailer. False, with the reason
// in error, when that fails or no frame was handed in; the file is then removed as the
// recording is closed. Finishing is tried once: the muxer is shut down by it either way.
bool finishRecording(Recording& recording, std::string& error);

// The frames handed to recordFrame so far, and the file's name.
uint64_t recordedFrames(const Recording& recording);
const std::string& recordingPath(const Recording& recording);
