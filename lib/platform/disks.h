// Disks layer: the mounted file systems, which one holds a path, and its free space; headless: a mount
// table the test sets up with folders of its own standing in for the mount points.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/seam.h"

namespace platform {

enum class MountKind { removable, fixed, network };

struct Mount {
  std::string point;   // where it is mounted
  std::string source;  // the device or, for a network file system, the server path
  std::string type;    // the file-system type
  MountKind kind = MountKind::fixed;
};

// The file system holding a path: its mount point and an id that two paths share exactly when they lie on
// the same file system.
struct Volume {
  std::string mountPoint;
  uint64_t id = 0;
};

class Disks {
 public:
  virtual ~Disks() = default;
  // The mounted file systems a user can install onto, in mount-table order.
  virtual std::vector<Mount> mounts() = 0;
  // The file system of the nearest existing folder of path (path itself or an ancestor); nothing when even
  // the root cannot be read.
  virtual std::optional<Volume> volumeOf(const std::string& path) = 0;
  // Free kilobytes available to the user on the file system of path; nothing when it cannot be asked.
  virtual std::optional<uint64_t> freeKb(const std::string& path) = 0;
};

// Real: statvfs and stat on the nearest existing ancestor, mount points from /proc/self/mountinfo.
class SystemDisks final : public Disks {
 public:
  std::vector<Mount> mounts() override;
  std::optional<Volume> volumeOf(const std::string& path) override;
  std::optional<uint64_t> freeKb(const std::string& path) override;
};

// Headless: the table's mounts; a path belongs to the mount with the longest point that contains it.
class TableDisks final : public Disks {
 public:
  struct Entry {
    Mount mount;
    std::optional<uint64_t> freeKb;  // nothing: not ready (an empty drive)
  };
  explicit TableDisks(std::vector<Entry> entries) : entries_(std::move(entries)) {}
  std::vector<Mount> mounts() override;
  std::optional<Volume> volumeOf(const std::string& path) override;
  std::optional<uint64_t> freeKb(const std::string& path) override;

 private:
  const Entry* entryOf(const std::string& path) const;
  std::vector<Entry> entries_;
};

// The kind a mount table line gives: network for nfs, cifs and sshfs types, removable below /media and
// /run/media, else fixed.
MountKind ClassifyMount(std::string_view point, std::string_view type);

// The mounts listed by /proc/self/mountinfo text that hold user files (block devices and network file
// systems; the pseudo file systems are left out). Octal escapes in the fields are undone.
std::vector<Mount> ParseMountInfo(std::string_view text);

// True when folder is path or one of its ancestors (whole components compared).
bool PathWithin(std::string_view path, std::string_view folder);

Seam<Disks>& disksSeam();
inline Disks& disks() { return disksSeam().get(); }

}  // namespace platform
