// WAV reader: finds the PCM format and the sample data of a RIFF WAVE file (8- or 16-bit, mono or stereo),
// reading through a bounded byte source so that a damaged file gives an error, never a read past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/audio.h"

namespace platform {

// Bytes by offset: a file or a block in memory. read() returns fewer bytes at the end.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t size() const = 0;
  virtual size_t read(uint64_t offset, uint8_t* out, size_t bytes) = 0;
};

// A copy of a block of bytes.
std::unique_ptr<ByteSource> memorySource(std::span<const uint8_t> bytes);
// A file, kept open; null when it cannot be opened.
std::unique_ptr<ByteSource> fileSource(const std::string& path);

struct WavInfo {
  AudioFormat format;
  uint64_t dataOffset = 0;  // of the first sample frame
  uint64_t frames = 0;      // whole frames present (a data chunk cut short counts what is there)
};

// Reads the chunks up to the data chunk. False with a reason in `error` when the file is not one we play.
bool readWavHeader(ByteSource& source, WavInfo& info, std::string& error);

}  // namespace platform
