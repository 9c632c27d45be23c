/*
 * Turns the texts of the page's URL parameters into typed values, stopping at the first bad one in
 * the order seed, frame, fps. A null text is skipped and leaves its field at the default, while an
 * empty text is still parsed.
 */
#include "app/page_params.h"

#include "app/angle_triple.h"
#include "app/option_values.h"

ParsedPageParams parsePageParams(const char* seed, const char* frame, const char* fps) {
    ParsedPageParams parsed;
    // The copy returned keeps the fields set before the failure, so callers have to look at error
    // before they use params.
    auto fail = [&](const std::string& message) {
        parsed.error = "texspin: " + message;
        return parsed;
    };
    if (seed) {
        const std::optional<uint64_t> value = parseWholeNumber(seed, 0, UINT32_MAX);
        if (!value) return fail(badValueMessage("?seed", wholeNumberNeeds(0, UINT32_MAX), seed));
        // The range given to parseWholeNumber keeps the value within 32 bits, so the cast loses
        // nothing.
        parsed.params.seed = static_cast<uint32_t>(*value);
    }
    if (frame) {
        parsed.params.frame = parseAngleTriple(frame);
        if (!parsed.params.frame) return fail(badValueMessage("?frame", kAngleTripleNeeds, frame));
    }
    if (fps) {
        const std::optional<uint64_t> value = parseWholeNumber(fps, 0, kMaxFps);
        if (!value) return fail(badValueMessage("?fps", wholeNumberNeeds(0, kMaxFps), fps));
        parsed.params.fps = static_cast<int32_t>(*value);
    }
    return parsed;
}
