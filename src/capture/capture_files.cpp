/*
 * Prepares output folders and hands out numbered file names in them. The folder itself is the only
 * record of the numbers in use: the next one is one above the highest found there, and reserving a
 * name creates its file, empty, so that later scans count it. Failures come back as false or as an
 * empty result, with the reason in error.
 */
#include "capture/capture_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

constexpr std::string_view kPrefix = "texspin";

// The number in a capture name ("texspin0042-raw.png": 42), or 0 for any other name and for
// numbers too large to count on from.
uint64_t numberIn(const std::string& name) {
    if (name.compare(0, kPrefix.size(), kPrefix) != 0) return 0;
    const char* first = name.data() + kPrefix.size();
    const char* end = name.data() + name.size();
    uint64_t number = 0;
    const auto [next, ec] = std::from_chars(first, end, number);
    // The largest value is refused because nextCaptureNumber adds one to the highest number, which
    // would wrap to 0.
    if (ec != std::errc{} || next == first || number == UINT64_MAX) return 0;
    // The digits have to end the name or be followed by a dot or a dash, so "texspin12b.png"
    // counts as 0.
    if (next != end && *next != '.' && *next != '-') return 0;
    return number;
}

} // namespace

bool prepareOutputFolder(const std::string& dir, const std::string& what, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // A folder that already exists is not an error here.
    if (ec) {
        error = "cannot create " + what + " '" + dir + "': " + ec.message();
        return false;
    }
    if (!std::filesystem::is_directory(dir, ec)) {
        error = what + " '" + dir + "' is not a folder";
        return false;
    }
    // Creating a file in a folder takes both write and search permission on it.
    if (access(dir.c_str(), W_OK | X_OK) != 0) {
        error = what + " '" + dir + "' is not writable";
        return false;
    }
    return true;
}

bool prepareCaptureDir(const std::string& dir, std::string& error) {
    return prepareOutputFolder(dir, "the capture folder", error);
}

// Gaps are not filled: with 3 and 7 present the result is 8. An empty folder gives 1, and so does
// one that cannot be opened, since the scan then ends without reporting an error.
uint64_t nextCaptureNumber(const std::string& dir) {
    uint64_t highest = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const uint64_t number = numberIn(it->path().filename().string());
        if (number > highest) highest = number;
    }
    return highest + 1;
}

std::string captureStem(uint64_t number) {
    // Numbers are padded to four digits but never cut: the longest has 20 digits, which with the
    // prefix and the final null fits in the 40 bytes.
    char stem[40];
    std::snprintf(stem, sizeof stem, "texspin%04llu", static_cast<unsigned long long>(number));
    return stem;
}

// The files of one capture share a number: either every suffix is created under it, or those
// already made are removed and the next number is tried.
std::vector<std::string> reserveCaptureFiles(const std::string& dir,
                                             const std::vector<std::string>& suffixes,
                                             std::string& error) {
    uint64_t number = nextCaptureNumber(dir);
    // Another program may take a number between the look and the creation: try the next.
    for (int attempt = 0; attempt < 100; ++attempt, ++number) {
        std::vector<std::string> paths;
        bool taken = false;
        for (const std::string& suffix : suffixes) {
            const std::string path = dir + "/" + captureStem(number) + suffix;
            // O_EXCL makes open fail when the name exists, so looking and taking are a single step
            // that no other program can come between.
            const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0) {
                // Saved first, because the removals below can change errno.
                const int cause = errno;
                for (const std::string& made : paths) std::remove(made.c_str());
                if (cause == EEXIST) {
                    taken = true;
                    break;
                }
                error = "cannot create '" + path + "': " + std::strerror(cause);
                return {};
            }
            close(fd);
            paths.push_back(path);
        }
        if (!taken) return paths;
    }
    error = "no free capture name in '" + dir + "'";
    return {};
}

std::string nextCapturePath(const std::string& dir, const std::string& suffix, std::string& error) {
    const std::vector<std::string> paths = reserveCaptureFiles(dir, {suffix}, error);
    return paths.empty() ? std::string() : paths.front();
}
