// The C library's file input as the texture loaders use it (open, fdopen and fopen for
// reading, fread, fseek, ftell, fgetc, fclose, close, fileno, fstat, stat and getcwd), through
// DOS's handle functions. Each open file reads through a buffer of its own, so that reading
// byte by byte costs no trip to real mode a byte.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "dos/real_mode.h"

namespace {

constexpr int kMaxFiles = 4;
constexpr uint32_t kBufferSize = 2048;

struct DosFile {
    bool used = false;
    uint16_t handle = 0;
    uint32_t position = 0;   // of the buffer's first byte in the file
    uint32_t length = 0;     // bytes in the buffer
    uint32_t next = 0;       // the next byte to deliver, within the buffer
    uint8_t buffer[kBufferSize];
};

DosFile files[kMaxFiles];
int lastError = 0;

int errnoForDos(uint32_t code) {
    switch (code & 0xFFFF) {
    case 2: // file not found
    case 3: // path not found
        return ENOENT;
    case 4:
        return EMFILE;
    case 5:
        return EACCES;
    default:
        return EIO;
    }
}

// INT 21h with DS:DX pointing at p; false (errno set) when DOS reports an error.
bool dosWithPointer(RealModeRegisters& r, const void* p) {
    r.ds = realSegment(p);
    r.edx = realOffset(p);
    r = dosCall(r);
    if (r.flags & kCarryFlag) {
        lastError = errnoForDos(r.eax);
        return false;
    }
    return true;
}

bool dosSeek(uint16_t handle, int32_t offset, uint8_t origin, uint32_t& position) {
    RealModeRegisters r;
    r.eax = 0x4200u | origin;
    r.ebx = handle;
    r.ecx = static_cast<uint32_t>(offset) >> 16;
    r.edx = static_cast<uint32_t>(offset) & 0xFFFF;
    r = dosCall(r);
    if (r.flags & kCarryFlag) {
        lastError = errnoForDos(r.eax);
        return false;
    }
    position = ((r.edx & 0xFFFF) << 16) | (r.eax & 0xFFFF);
    return true;
}

// Reads up to count bytes at to; the bytes read, 0 at the end or on an error.
uint32_t dosRead(uint16_t handle, void* to, uint32_t count) {
    RealModeRegisters r;
    r.eax = 0x3F00;
    r.ebx = handle;
    r.ecx = count;
    if (!dosWithPointer(r, to)) return 0;
    return r.eax & 0xFFFF;
}

DosFile* fileOf(std::FILE* stream) {
    return reinterpret_cast<DosFile*>(stream);
}

// Whether the handle is a character device (CON, NUL, ...) rather than a file.
bool isDevice(uint16_t handle) {
    RealModeRegisters r;
    r.eax = 0x4400;
    r.ebx = handle;
    r = dosCall(r);
    return !(r.flags & kCarryFlag) && (r.edx & 0x80) != 0;
}

} // namespace

extern "C" {

int* __errno_location() {
    return &lastError;
}

int open(const char* name, int flags, ...) {
    if ((flags & O_ACCMODE) != O_RDONLY) {
        lastError = EACCES;
        return -1;
    }
    RealModeRegisters r;
    r.eax = 0x3D00; // open for reading
    if (!dosWithPointer(r, name)) return -1;
    return static_cast<int>(r.eax & 0xFFFF);
}

int close(int handle) {
    RealModeRegisters r;
    r.eax = 0x3E00;
    r.ebx = static_cast<uint32_t>(handle);
    r = dosCall(r);
    return (r.flags & kCarryFlag) ? -1 : 0;
}

// DOS has no flags to change on a handle: reads never wait for a file.
int fcntl(int, int command, ...) {
    return command == F_GETFL ? O_RDONLY : 0;
}

std::FILE* fdopen(int handle, const char* mode) {
    if (mode[0] != 'r') {
        lastError = EACCES;
        return nullptr;
    }
    DosFile* f = nullptr;
    for (DosFile& candidate : files)
        if (!candidate.used) f = &candidate;
    if (!f) {
        lastError = EMFILE;
        return nullptr;
    }
    f->used = true;
    f->handle = static_cast<uint16_t>(handle);
    f->position = f->length = f->next = 0;
    return reinterpret_cast<std::FILE*>(f);
}

std::FILE* fopen(const char* name, const char* mode) {
    if (mode[0] != 'r') {
        lastError = EACCES;
        return nullptr;
    }
    const int handle = open(name, O_RDONLY);
    if (handle < 0) return nullptr;
    std::FILE* f = fdopen(handle, mode);
    if (!f) close(handle);
    return f;
}

int fclose(std::FILE* stream) {
    DosFile* f = fileOf(stream);
    f->used = false;
    return close(f->handle);
}

size_t fread(void* to, size_t size, size_t count, std::FILE* stream) {
    DosFile* f = fileOf(stream);
    const uint32_t wanted = size * count;
    auto* out = static_cast<uint8_t*>(to);
    uint32_t done = 0;
    while (done < wanted) {
        if (f->next == f->length) {
            f->position += f->length;
            f->next = 0;
            f->length = dosRead(f->handle, f->buffer, kBufferSize);
            if (f->length == 0) break;
        }
        uint32_t n = f->length - f->next;
        if (n > wanted - done) n = wanted - done;
        std::memcpy(out + done, f->buffer + f->next, n);
        f->next += n;
        done += n;
    }
    return size == 0 ? 0 : done / size;
}

int fgetc(std::FILE* stream) {
    uint8_t byte;
    return fread(&byte, 1, 1, stream) == 1 ? byte : EOF;
}

long ftell(std::FILE* stream) {
    const DosFile* f = fileOf(stream);
    return static_cast<long>(f->position + f->next);
}

int fseek(std::FILE* stream, long offset, int whence) {
    DosFile* f = fileOf(stream);
    int64_t base = 0;
    if (whence == SEEK_CUR) {
        base = f->position + f->next;
    } else if (whence == SEEK_END) {
        uint32_t size = 0;
        if (!dosSeek(f->handle, 0, 2, size)) return -1;
        base = size;
    } else if (whence != SEEK_SET) {
        lastError = EINVAL;
        return -1;
    }
    const int64_t target = base + offset;
    if (target < 0 || target > 0x7FFFFFFF) { // before the start: refused, as everywhere
        lastError = EINVAL;
        return -1;
    }
    uint32_t position = 0;
    if (!dosSeek(f->handle, static_cast<int32_t>(target), 0, position)) return -1;
    f->position = position;
    f->length = f->next = 0;
    return 0;
}

int fileno(std::FILE* stream) {
    return fileOf(stream)->handle;
}

int fstat(int handle, struct stat* info) {
    std::memset(info, 0, sizeof *info);
    const auto h = static_cast<uint16_t>(handle);
    if (isDevice(h)) {
        info->st_mode = S_IFCHR;
        return 0;
    }
    uint32_t here = 0, size = 0;
    if (!dosSeek(h, 0, 1, here) || !dosSeek(h, 0, 2, size) || !dosSeek(h, static_cast<int32_t>(here), 0, here))
        return -1;
    info->st_mode = S_IFREG;
    info->st_size = static_cast<off_t>(size);
    return 0;
}

int stat(const char* name, struct stat* info) {
    std::memset(info, 0, sizeof *info);
    RealModeRegisters r;
    r.eax = 0x4300; // the attributes
    if (!dosWithPointer(r, name)) return -1;
    if (r.ecx & 0x10) {
        info->st_mode = S_IFDIR;
        return 0;
    }
    std::FILE* f = fopen(name, "rb");
    if (!f) return -1;
    const int result = fstat(fileno(f), info);
    fclose(f);
    return result;
}

char* getcwd(char* to, size_t size) {
    // The drive (INT 21h, AH = 19h), then its current folder (AH = 47h): "C:\\GAMES".
    char folder[68];
    RealModeRegisters r;
    r.eax = 0x1900;
    r = dosCall(r);
    const char drive = static_cast<char>('A' + (r.eax & 0xFF));
    r = RealModeRegisters{};
    r.eax = 0x4700;
    r.edx = 0; // the current drive
    r.ds = realSegment(folder);
    r.esi = realOffset(folder);
    r = dosCall(r);
    if (r.flags & kCarryFlag) {
        lastError = errnoForDos(r.eax);
        return nullptr;
    }
    const size_t length = strlen(folder);
    if (size < length + 4) {
        lastError = ERANGE;
        return nullptr;
    }
    to[0] = drive;
    to[1] = ':';
    to[2] = '\\';
    std::memcpy(to + 3, folder, length + 1);
    return to;
}

} // extern "C"
