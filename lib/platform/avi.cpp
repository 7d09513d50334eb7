// RIFF AVI writer for screen captures.
#include "platform/avi.h"

#include <cstring>

namespace platform {
namespace {

// Offsets of the fields patched at close.
constexpr long kRiffSize = 4;
// The avih data starts at byte 32 and its frame count sits 16 bytes in, hence 48.
constexpr long kAvihFrames = 48;        // avih dwTotalFrames
constexpr long kStrhLength = 140;       // strh dwLength
constexpr long kMoviListSize = 216;     // LIST size in front of "movi"
constexpr uint32_t kHeaderBytes = 224;  // up to and including the "movi" fourcc

void u32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void u16(unsigned char* p, unsigned v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

}  // namespace

// Once a write fails, every later put is skipped until the next open clears failed_, so a run of
// puts can ignore the single results and check the flag at the end.
bool AviWriter::put(const void* p, size_t n) {
  if (!failed_ && std::fwrite(p, 1, n, file_) != n) failed_ = true;
  return !failed_;
}

bool AviWriter::putU32(uint32_t v) {
  unsigned char b[4];
  u32(b, v);
  return put(b, 4);
}

// Leaves the file position just behind the patched field, so patches must come after everything
// that is appended.
bool AviWriter::patchU32(long at, uint32_t v) {
  if (std::fseek(file_, at, SEEK_SET) != 0) return false;
  return putU32(v);
}

bool AviWriter::open(const std::string& path, unsigned width, unsigned height, int rate) {
  // Finishes a file still open from before, so its index and counts are written before file_ is
  // replaced.
  close();
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) return false;
  width_ = width, height_ = height;
  failed_ = false;
  index_.clear();
  moviBytes_ = 0;
  const uint32_t frame = uint32_t(width) * height * 4;
  unsigned char h[kHeaderBytes] = {};
  std::memcpy(h, "RIFF", 4);
  std::memcpy(h + 8, "AVI LIST", 8);
  // 4 for "hdrl", 8 + 56 for the avih chunk and 8 + 116 for the strl list make 192.
  u32(h + 16, 192);  // hdrl list: "hdrl" + avih chunk + strl list
  std::memcpy(h + 20, "hdrlavih", 8);
  u32(h + 28, 56);
  // Microseconds per frame, rounded down: a rate of 30 gives 33333.
  u32(h + 32, rate > 0 ? 1000000u / unsigned(rate) : 0);
  u32(h + 36, frame * unsigned(rate > 0 ? rate : 1));
  u32(h + 44, 0x10);  // has index
  u32(h + 56, 1);     // streams
  u32(h + 60, frame + 40);
  u32(h + 64, width);
  u32(h + 68, height);
  std::memcpy(h + 88, "LIST", 4);
  u32(h + 92, 116);  // "strl" + strh chunk + strf chunk
  std::memcpy(h + 96, "strlstrh", 8);
  u32(h + 104, 56);
  std::memcpy(h + 108, "vids", 4);
  u32(h + 128, 1);                            // scale
  u32(h + 132, uint32_t(rate));               // rate
  u32(h + 144, frame + 40);                   // suggested buffer size
  u32(h + 148, 0xFFFFFFFFu);                  // quality: default
  u16(h + 160, width), u16(h + 162, height);  // frame rectangle (0, 0, width, height)
  std::memcpy(h + 164, "strf", 4);
  u32(h + 168, 40);
  u32(h + 172, 40);  // BITMAPINFOHEADER size
  u32(h + 176, width);
  // A positive height tells readers that the bottom row comes first, the order addFrame takes.
  u32(h + 180, height);
  u16(h + 184, 1);
  u16(h + 186, 32);
  u32(h + 192, frame);
  std::memcpy(h + 212, "LIST", 4);
  std::memcpy(h + 220, "movi", 4);
  moviStart_ = kHeaderBytes - 4;
  if (!put(h, sizeof h)) {
    std::fclose(file_);
    file_ = nullptr;
    return false;
  }
  return true;
}

bool AviWriter::addFrame(const void* pixels) {
  if (!file_) return false;
  const uint32_t n = uint32_t(frameBytes());
  // Taken before moviBytes_ grows, so it points at this chunk's own header. With 2 x 2 frames (16
  // bytes) the first offset is 4, just behind "movi", and the second is 4 + 24 = 28.
  index_.push_back(4 + moviBytes_);
  put("00db", 4);
  putU32(n);
  // RIFF pads chunks of odd length, but at 4 bytes a pixel the length is even and no padding is
  // needed.
  put(pixels, n);
  moviBytes_ += 8 + n;
  return !failed_;
}

// The last terms are the idx1 chunk header and 16 bytes per index entry. Two 2 x 2 frames give 224
// + 48 + 8 + 32 = 312.
uint64_t AviWriter::projectedSize() const { return uint64_t(kHeaderBytes) + moviBytes_ + 8 + 16ull * index_.size(); }

bool AviWriter::close() {
  if (!file_) return true;
  put("idx1", 4);
  putU32(uint32_t(16 * index_.size()));
  for (const uint32_t off : index_) {
    put("00db", 4);
    putU32(0x10);  // key frame
    putU32(off);
    putU32(uint32_t(frameBytes()));
  }
  const uint32_t total = uint32_t(projectedSize());
  // A RIFF size leaves out the fourcc and the size field themselves, 8 bytes.
  patchU32(kRiffSize, total - 8);
  patchU32(kAvihFrames, frames());
  patchU32(kStrhLength, frames());
  patchU32(kMoviListSize, 4 + moviBytes_);
  const bool ok = !failed_ && std::fclose(file_) == 0;
  file_ = nullptr;
  return ok;
}

}  // namespace platform
