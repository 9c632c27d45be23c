#include "app/page_params.h"

#include <charconv>
#include <cstring>

#include "app/angle_triple.h"

namespace {

// A whole number without sign or blanks, at most max.
std::optional<uint32_t> parseWhole(const char* text, uint32_t max) {
    const char* end = text + std::strlen(text);
    if (text == end || *text < '0' || *text > '9') return std::nullopt;
    uint32_t value = 0;
    const auto [next, ec] = std::from_chars(text, end, value);
    if (ec != std::errc{} || next != end || value > max) return std::nullopt;
    return value;
}

} // namespace

ParsedPageParams parsePageParams(const char* seed, const char* frame, const char* fps) {
    ParsedPageParams parsed;
    auto fail = [&](const std::string& message) {
        parsed.error = "texspin: " + message;
        return parsed;
    };
    if (seed) {
        parsed.params.seed = parseWhole(seed, UINT32_MAX);
        if (!parsed.params.seed)
            return fail(std::string("?seed needs a whole number 0..4294967295, got '") + seed +
                        "'");
    }
    if (frame) {
        parsed.params.frame = parseAngleTriple(frame);
        if (!parsed.params.frame)
            return fail(std::string("?frame needs three whole numbers 0..360 as X,Y,Z, got '") +
                        frame + "'");
    }
    if (fps) {
        const std::optional<uint32_t> value = parseWhole(fps, 1000);
        if (!value)
            return fail(std::string("?fps needs a whole number 0..1000, got '") + fps + "'");
        parsed.params.fps = static_cast<int32_t>(*value);
    }
    return parsed;
}
