// What the compiler's output needs from a run-time library, for a program without one: the
// mem* and str* functions, a small snprintf, the C++ ABI's few hooks, and the end of the
// program. (The heap is in heap.cpp, file input in files.cpp.)
#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "dos/real_mode.h"

extern "C" {

void* memcpy(void* to, const void* from, size_t n) {
    void* d = to;
    size_t words = n / 4, rest = n % 4;
    asm volatile("rep movsl" : "+D"(d), "+S"(from), "+c"(words) : : "memory");
    asm volatile("rep movsb" : "+D"(d), "+S"(from), "+c"(rest) : : "memory");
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

// Four bytes a store where it can (the frame's clear is 16000 of them), the rest one by one.
void* memset(void* to, int value, size_t n) {
    void* d = to;
    const uint32_t byte = static_cast<uint8_t>(value);
    size_t words = n / 4, rest = n % 4;
    asm volatile("rep stosl" : "+D"(d), "+c"(words) : "a"(byte * 0x01010101u) : "memory");
    asm volatile("rep stosb" : "+D"(d), "+c"(rest) : "a"(byte) : "memory");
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

int strcmp(const char* a, const char* b) {
    while (*a != 0 && *a == *b) ++a, ++b;
    return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
}

size_t strlen(const char* s) {
    size_t n = 0;
    while (s[n] != 0) ++n;
    return n;
}

// strerror for the few errors the file functions give (files.cpp).
char* strerror(int error) {
    switch (error) {
    case ENOENT: return const_cast<char*>("No such file or directory");
    case EACCES: return const_cast<char*>("Permission denied");
    case EMFILE: return const_cast<char*>("Too many open files");
    case EINVAL: return const_cast<char*>("Invalid argument");
    default: return const_cast<char*>("Input/output error");
    }
}

// snprintf with %s, %c, %d, %u, %x and %X, a 0 flag and a width: what the program formats.
int vsnprintf(char* out, size_t size, const char* format, va_list args) {
    size_t n = 0;
    auto put = [&](char c) {
        if (n + 1 < size) out[n] = c;
        ++n;
    };
    for (const char* f = format; *f != 0; ++f) {
        if (*f != '%') {
            put(*f);
            continue;
        }
        ++f;
        const bool zero = *f == '0';
        if (zero) ++f;
        int width = 0;
        while (*f >= '0' && *f <= '9') width = width * 10 + (*f++ - '0');
        char digits[12];
        int count = 0;
        bool negative = false;
        switch (*f) {
        case 's':
            for (const char* s = va_arg(args, const char*); *s != 0; ++s) put(*s);
            continue;
        case 'c':
            put(static_cast<char>(va_arg(args, int)));
            continue;
        case 'd': case 'u': case 'x': case 'X': {
            unsigned value;
            if (*f == 'd') {
                const int v = va_arg(args, int);
                negative = v < 0;
                value = negative ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
            } else {
                value = va_arg(args, unsigned);
            }
            const unsigned base = *f == 'x' || *f == 'X' ? 16 : 10;
            const char* symbols = *f == 'x' ? "0123456789abcdef" : "0123456789ABCDEF";
            do {
                digits[count++] = symbols[value % base];
                value /= base;
            } while (value != 0);
            break;
        }
        default:
            put('%');
            if (*f == 0) --f;
            else put(*f);
            continue;
        }
        if (negative) put('-');
        for (int pad = count + (negative ? 1 : 0); pad < width; ++pad) put(zero ? '0' : ' ');
        while (count > 0) put(digits[--count]);
    }
    if (size > 0) out[n < size ? n : size - 1] = 0;
    return static_cast<int>(n);
}

int snprintf(char* out, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(out, size, format, args);
    va_end(args);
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

void dosExit(int status) {
    RealModeRegisters r;
    r.eax = 0x4C00u | (static_cast<uint32_t>(status) & 0xFF);
    dosCall(r);
    for (;;) {
    }
}
