/*
 * Checks the texture's path with one stat call and words what it finds as a single warning line.
 */
#include "dos/texture_report.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

void reportTexture(const char* file, TextLine& out) {
    struct stat info {};
    const char* failure = nullptr;
    if (stat(file, &info) != 0)
        failure = errno == ENOENT ? "there is no such file" : "permission denied";
    else if (S_ISDIR(info.st_mode))
        failure = "it is a folder";
    else if (!S_ISREG(info.st_mode))
        failure = "it is not a plain file";
    // A regular file leaves out untouched; its contents are not examined here.
    if (!failure) return;
    out.add("texspin: warning: cannot load the texture '").add(file).add("': ").add(failure);
    out.add("; running without it, so the picture is black\n");
}
