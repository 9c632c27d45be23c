#pragma once

// Emscripten 3.1.6 comes with the libc++ of LLVM 14, which has no std::bit_cast yet; its
// clang has the builtin that the standard function wraps. Included ahead of every source of
// the browser build.
#include <version>

#if !defined(__cpp_lib_bit_cast)
#include <bit>
#include <type_traits>

namespace std {
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
         is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
} // namespace std
#endif
