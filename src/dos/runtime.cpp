// What the compiler's output needs from a run-time library, for a program without one: the
// mem* functions, the C++ ABI's few hooks, and the end of the program. No heap: nothing is
// allocated, so operator delete is never reached (a virtual destructor only names it).
#include <cstddef>
#include <cstdint>

#include "dos/real_mode.h"

extern "C" {

void* memcpy(void* to, const void* from, size_t n) {
    void* d = to;
    asm volatile("rep movsb" : "+D"(d), "+S"(from), "+c"(n) : : "memory");
    return to;
}

void* memmove(void* to, const void* from, size_t n) {
    auto* d = static_cast<unsigned char*>(to);
    const auto* s = static_cast<const unsigned char*>(from);
    if (d <= s || d >= s + n) return memcpy(to, from, n);
    // Overlapping with the source below: from the top down.
    const unsigned char* sEnd = s + n - 1;
    unsigned char* dEnd = d + n - 1;
    asm volatile("std\n\trep movsb\n\tcld" : "+D"(dEnd), "+S"(sEnd), "+c"(n) : : "memory");
    return to;
}

void* memset(void* to, int value, size_t n) {
    void* d = to;
    asm volatile("rep stosb" : "+D"(d), "+c"(n) : "a"(value) : "memory");
    return to;
}

int memcmp(const void* a, const void* b, size_t n) {
    const auto* p = static_cast<const unsigned char*>(a);
    const auto* q = static_cast<const unsigned char*>(b);
    for (size_t i = 0; i < n; ++i)
        if (p[i] != q[i]) return p[i] < q[i] ? -1 : 1;
    return 0;
}

int bcmp(const void* a, const void* b, size_t n) {
    return memcmp(a, b, n);
}

void* memchr(const void* s, int c, size_t n) {
    const auto* p = static_cast<const unsigned char*>(s);
    for (size_t i = 0; i < n; ++i)
        if (p[i] == static_cast<unsigned char>(c)) return const_cast<unsigned char*>(p + i);
    return nullptr;
}

size_t strlen(const char* s) {
    size_t n = 0;
    while (s[n] != 0) ++n;
    return n;
}

void* __dso_handle = nullptr;

// Destructors of statics would run at exit; the program ends through DOS without them.
int __cxa_atexit(void (*)(void*), void*, void*) {
    return 0;
}
int atexit(void (*)()) {
    return 0;
}

void __cxa_pure_virtual() {
    dosExit(3);
}

void abort() {
    dosExit(3);
}

} // extern "C"

void operator delete(void*) noexcept {
    dosExit(3);
}
void operator delete(void*, size_t) noexcept {
    dosExit(3);
}

void dosExit(int status) {
    RealModeRegisters r;
    r.eax = 0x4C00u | (static_cast<uint32_t>(status) & 0xFF);
    dosCall(r);
    for (;;) {
    }
}
