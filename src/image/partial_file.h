#pragma once

#include <string>

// Removes what a failed write left at path, but only when it is a regular file: a device or
// a pipe named as the output (/dev/full, /dev/stdout) is left where it is.
void removePartialFile(const std::string& path);
