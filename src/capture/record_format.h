#pragma once

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

// The kinds of recording, chosen by the file's extension (or by name for the hotkey).
enum class RecordFormat {
    mkv,  // FFV1 in RGB, lossless, 320 x 200 with 5:6 pixels: the archive
    mp4,  // H.264, 1600 x 1200 by 5 x 6 pixel repetition, yuv420p: for sharing
    gif,  // the palette frames, every second one, looping
    apng, // animated PNG, every frame, lossless
};

inline constexpr const char* kRecordExtensions = ".mkv, .mp4, .gif, .png, .apng";

// The format that a file name's extension asks for (case does not matter), if any.
inline std::optional<RecordFormat> recordFormatForPath(const std::string& path) {
    const auto dot = path.find_last_of('.');
    const auto slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == "mkv") return RecordFormat::mkv;
    if (ext == "mp4") return RecordFormat::mp4;
    if (ext == "gif") return RecordFormat::gif;
    if (ext == "png" || ext == "apng") return RecordFormat::apng;
    return {};
}

// The extension a recording of that format gets in the capture folder.
inline const char* recordExtension(RecordFormat format) {
    switch (format) {
    case RecordFormat::mkv:
        return ".mkv";
    case RecordFormat::mp4:
        return ".mp4";
    case RecordFormat::gif:
        return ".gif";
    case RecordFormat::apng:
        return ".apng";
    }
    return ".mkv";
}
