#pragma once

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// The kinds of recording, chosen by the file's extension (or by name for the hotkey).
enum class RecordFormat {
    mkv,  // FFV1 in RGB, lossless, 320 x 200 with 5:6 pixels: the archive
    mp4,  // H.264, 1600 x 1200 by 5 x 6 pixel repetition, yuv420p: for sharing
    gif,  // the palette frames, every second one, looping
    apng, // animated PNG, every frame, lossless
};

// The names of the formats, as --record-format spells them; each is also the extension of
// its files in the capture folder.
inline constexpr std::array<std::pair<std::string_view, RecordFormat>, 4> kRecordFormatNames = {{
    {"mkv", RecordFormat::mkv},
    {"mp4", RecordFormat::mp4},
    {"gif", RecordFormat::gif},
    {"apng", RecordFormat::apng},
}};

inline constexpr const char* kRecordExtensions = ".mkv, .mp4, .gif, .png, .apng";

// The format that a file name's extension asks for (case does not matter), if any.
inline std::optional<RecordFormat> recordFormatForPath(const std::string& path) {
    const auto dot = path.find_last_of('.');
    const auto slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == "png") return RecordFormat::apng;
    for (const auto& [name, format] : kRecordFormatNames)
        if (ext == name) return format;
    return {};
}

// The extension a recording of that format gets in the capture folder: ".mkv", ...
inline std::string recordExtension(RecordFormat format) {
    for (const auto& [name, each] : kRecordFormatNames)
        if (each == format) return std::string(".").append(name);
    return {};
}
