// Level markers for developers: the table of 280-byte marker records scripts keep, the "<level>.mark" file it
// is saved to in the working directory, and the natives over both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "natives/xsl_natives.h"

inline constexpr uint8_t kMarkerTextCapacity = 254;

// One marker as the script record lays it out (70 words): position, angles in degrees, and a script string of
// capacity 254.
struct r_marker {
  r_vector position;
  r_vector angles;
  uint8_t capacity;
  uint8_t length;
  char text[kMarkerTextCapacity];
};
static_assert(sizeof(r_marker) == 280);
inline constexpr size_t kMarkerBytes = sizeof(r_marker);
// Files above this size are read only up to it (with a log line).
inline constexpr size_t kMarkerFileMax = 64u << 20;

// The marker file of a level source name: the part after the last '\' or '/', from its first '.' on replaced by
// ".mark" (appended without a '.'). Empty when no name is left.
std::string GLmarkerFileName(std::string_view sourceName);

// The records of a marker file's bytes: every complete record (a partial one at the end is dropped), each read
// little-endian with its text capacity set to 254 and its length held to it. `dropped` gets the bytes left over.
std::vector<r_marker> GLmarkerRead(std::span<const uint8_t> bytes, size_t* dropped = nullptr);
// The bytes of a marker file holding the records in order.
std::vector<uint8_t> GLmarkerWrite(std::span<const r_marker> markers);

// The table the natives work on (empty at start).
std::vector<r_marker>& GLmarkerTable();
// Replaces the table with the records of a file (empty when it cannot be read); writes the table to a file
// (created or truncated; false, and nothing written, when it cannot be created).
void GLmarkerLoadFile(const std::string& path);
bool GLmarkerSaveFile(const std::string& path);

int fA_getnrmarker();
// The table from (into) the marker file of the level entry's source name; nothing without a source name.
void fB_loadmarker(uint32_t level);
void fB_savemarker(uint32_t level);
// Record `index` into `out`; an index outside the table: nothing, a log line.
void fC_getmarker(int index, r_marker& out);
// Overwrites record `index`, or appends at the end for an index at or past the count; a negative index:
// nothing, a log line.
void fC_setmarker(int index, r_marker& record);
