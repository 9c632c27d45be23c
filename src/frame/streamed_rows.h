#pragma once

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Whole rows of 32-bit pixels written past the caches: a whole picture is more than the
// caches hold at large sizes, and every line of it is written, so it goes to memory 16 bytes
// at a time from the first 16-byte boundary. _mm_sfence() after the last row, before the
// picture is shown.

#if defined(__SSE2__)
// Pixels before out's first 16-byte boundary, at most count (all of them where the pixels
// are not 4-byte aligned, which never reach one).
inline int streamHeadOf(const uint32_t* out, int count) {
    const auto misaligned = static_cast<int>(reinterpret_cast<std::uintptr_t>(out) & 15);
    if (misaligned % 4 != 0) return count;
    return std::min(count, misaligned == 0 ? 0 : (16 - misaligned) / 4);
}
#endif

inline void streamRow(uint32_t* out, const uint32_t* from, int count) {
    int x = 0;
#if defined(__SSE2__)
    for (const int head = streamHeadOf(out, count); x < head; ++x) out[x] = from[x];
    for (; x + 4 <= count; x += 4)
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + x),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x)));
#endif
    for (; x < count; ++x) out[x] = from[x];
}

inline void streamFill(uint32_t* out, uint32_t colour, int count) {
    int x = 0;
#if defined(__SSE2__)
    for (const int head = streamHeadOf(out, count); x < head; ++x) out[x] = colour;
    const __m128i v = _mm_set1_epi32(static_cast<int32_t>(colour));
    for (; x + 4 <= count; x += 4) _mm_stream_si128(reinterpret_cast<__m128i*>(out + x), v);
#endif
    for (; x < count; ++x) out[x] = colour;
}
