/*
 * Deletes a path after lstat, which leaves symbolic links in place.
 */
#include "image/partial_file.h"

#include <sys/stat.h>

#include <cstdio>

void removePartialFile(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) std::remove(path.c_str());
}
