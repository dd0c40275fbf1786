#pragma once
// The zip container of an art movie, read from and written to memory.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/art/format/ArtModel.h"

namespace rt::art {

using Bytes = std::vector<uint8_t>;
using Entries = std::map<std::string, Bytes>;  // entry name -> uncompressed bytes

// Reads every entry of a zip held in memory. Refuses archives over the
// limits (entry count, entry size, total size), entries with unsafe names
// (absolute, "..", backslashes, empty) and duplicates, and checks each
// entry's CRC. On failure returns false and sets *error.
bool readContainer(const uint8_t* data, size_t size, const Limits& limits, Entries& out,
                   std::string* error);

// Writes the entries as a zip, deterministically: entries in name order
// (the manifest first), deflate at a fixed level (entries it would shrink by
// less than a quarter are stored), every time stamp the same.
// Returns false and sets *error when libzip fails.
bool writeContainer(const Entries& entries, Bytes& out, std::string* error);

// True when the entry name is acceptable inside a container.
bool isSafeEntryName(const std::string& name);

}  // namespace rt::art
