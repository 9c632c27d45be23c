#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Names in the capture folder: texspin0001.png, texspin0001-raw.png, texspin0002.mkv, ... One
// number per capture, one above the highest already in the folder, so nothing is ever
// overwritten; past 9999 the numbers simply grow longer.

// Creates the folder (and its parents) when it is missing. False, with the reason, when it
// cannot be made, is no folder or cannot be written into; what names it in the reason ("the
// capture folder").
bool prepareOutputFolder(const std::string& dir, const std::string& what, std::string& error);

// The capture folder prepared as above.
bool prepareCaptureDir(const std::string& dir, std::string& error);

// One above the highest number of a texspinNNNN... name in dir; 1 when there is none.
uint64_t nextCaptureNumber(const std::string& dir);

// "texspin0001", "texspin0042", "texspin12345".
std::string captureStem(uint64_t number);

// Creates, empty and new (never over an existing file), dir/texspinNNNN<suffix> for every
// suffix, with the next free number, and returns their paths. Empty, with the reason in
// error, when they cannot be created.
std::vector<std::string> reserveCaptureFiles(const std::string& dir,
                                             const std::vector<std::string>& suffixes,
                                             std::string& error);

// The path of one new file dir/texspinNNNN<suffix>, reserved as above; empty on failure.
std::string nextCapturePath(const std::string& dir, const std::string& suffix, std::string& error);
