#pragma once
// What the loaders of pictures, sounds and fonts share: the reason a data file cannot be read at
// all, in the same words whichever library would read it.

#include <string>

namespace kit {

// "" when path names a regular file that opens for reading and is not empty. Otherwise the reason:
// "not found", "permission denied", "is a directory", "not a regular file", "empty", or the
// system's own words for a rarer failure. Never blocks: a FIFO or a device is refused unread.
std::string dataFileProblem(const std::string& path);

// A library's message in the form of those reasons: "Format not recognised." becomes
// "format not recognised".
std::string asReason(std::string message);

}  // namespace kit
