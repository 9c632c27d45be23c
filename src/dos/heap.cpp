// The little the program allocates (the texture warning's text, once) comes from a fixed arena
// that is never given back: nothing allocated lives past start-up but that one line.
#include <cstddef>
#include <cstdint>
#include <new>

#include "dos/console.h"
#include "dos/real_mode.h"

namespace {

constexpr std::size_t kArenaSize = 16 * 1024;
alignas(16) unsigned char arena[kArenaSize];
std::size_t used = 0;

[[noreturn]] void outOfMemory() {
    writeOut("texspin: out of memory\n");
    dosExit(3);
}

} // namespace

void* operator new(std::size_t size) {
    const std::size_t start = (used + 15) & ~std::size_t{15};
    if (start > kArenaSize || size > kArenaSize - start) outOfMemory();
    used = start + size;
    return arena + start;
}

void* operator new[](std::size_t size) {
    return operator new(size);
}

void operator delete(void*) noexcept {}
void operator delete(void*, std::size_t) noexcept {}
void operator delete[](void*) noexcept {}
void operator delete[](void*, std::size_t) noexcept {}

// What the standard library's templates call where a hosted library would throw: the program
// has no exceptions, so each ends it with one line.
namespace std {
[[noreturn]] void __throw_bad_alloc() {
    outOfMemory();
}
[[noreturn]] void __throw_bad_array_new_length() {
    outOfMemory();
}
[[noreturn]] void __throw_length_error(const char*) {
    outOfMemory();
}
[[noreturn]] void __throw_logic_error(const char* what) {
    writeOut("texspin: ");
    writeOut(what);
    writeOut("\n");
    dosExit(3);
}
[[noreturn]] void __throw_out_of_range_fmt(const char* what, ...) {
    __throw_logic_error(what);
}
} // namespace std
