// Disks layer: mountinfo parsing, the statvfs backend and the mount-table backend.
#include "platform/disks.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace platform {
namespace {

namespace fs = std::filesystem;

// Tells which file systems are mounted, which one holds a path and how much space is free, from
// the live system or from a fixed table. SystemDisks reads the mount table anew on each query that
// needs it, and climbs from a path to its nearest existing folder, so a folder not yet created can
// be asked about. TableDisks compares path text only and does not touch the disk. Both pick the
// mount with the longest point that PathWithin accepts.
constexpr std::string_view kNetworkTypes[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "sshfs"};

bool isNetworkType(std::string_view type) {
  for (const std::string_view t : kNetworkTypes)
    if (type == t) return true;
  return false;
}

// mountinfo escapes blanks, tabs, newlines and backslashes as \ooo.
std::string unescape(std::string_view field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    // Three characters must follow the backslash; a shorter tail is copied as it stands.
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string_view digits = field.substr(i + 1, 3);
      if (digits.size() == 3 && digits.find_first_not_of("01234567") == std::string_view::npos) {
        // For example "\040" is 0 * 64 + 4 * 8 + 0 = 32, a blank.
        out += char((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

// The nearest existing folder of path, made absolute.
std::optional<fs::path> nearestExisting(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::absolute(path.empty() ? "." : path, ec);
  if (ec) return std::nullopt;
  for (;;) {
    // Resolves symbolic links, so the result can be compared with real mount points.
    if (fs::exists(p, ec)) return fs::canonical(p, ec);
    // The parent of the root is the root itself, so without this stop the loop would not end.
    if (!p.has_relative_path()) return std::nullopt;
    p = p.parent_path();
  }
}

std::string readProcFile(const char* path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

bool PathWithin(std::string_view path, std::string_view folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
  // The root needs its own case: the test below would look for a second '/' right after it and
  // reject "/home".
  if (folder == "/") return !path.empty() && path.front() == '/';
  if (!path.starts_with(folder)) return false;
  // The next character must end a component: "/media/usb" lies within "/media", "/media2" does
  // not.
  return path.size() == folder.size() || path[folder.size()] == '/';
}

MountKind ClassifyMount(std::string_view point, std::string_view type) {
  // Tested first, so a network share mounted below /media counts as network, not removable.
  if (isNetworkType(type)) return MountKind::network;
  if (PathWithin(point, "/media") || PathWithin(point, "/run/media")) return MountKind::removable;
  return MountKind::fixed;
}

std::vector<Mount> ParseMountInfo(std::string_view text) {
  std::vector<Mount> mounts;
  std::istringstream lines{std::string(text)};
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::vector<std::string> words;
    for (std::string word; fields >> word;) words.push_back(word);
    // A varying number of optional fields precedes the lone "-", so type and source are found by
    // counting from it.
    size_t dash = 0;
    while (dash < words.size() && words[dash] != "-") ++dash;
    // Five words must precede the dash, as the mount point is word 4, and two must follow it. In
    // "36 35 8:1 / /mnt rw - ext4 /dev/sdb1 rw" the dash is word 6, the type word 7 and the source
    // word 8.
    if (dash < 5 || dash + 2 >= words.size()) continue;
    Mount mount{unescape(words[4]), unescape(words[dash + 2]), unescape(words[dash + 1]), MountKind::fixed};
    // Drops sources such as "proc" or "tmpfs"; a share like "server:/data" is kept for its type.
    if (!mount.source.starts_with("/") && !isNetworkType(mount.type)) continue;
    mount.kind = ClassifyMount(mount.point, mount.type);
    mounts.push_back(std::move(mount));
  }
  return mounts;
}

std::vector<Mount> SystemDisks::mounts() {
  std::vector<Mount> found = ParseMountInfo(readProcFile("/proc/self/mountinfo"));
  bool hasRoot = false;
  for (const Mount& m : found) hasRoot = hasRoot || m.point == "/";
  // The parser drops a root whose source is not a path, so one is put in front to keep the list
  // from lacking "/".
  if (!hasRoot) found.insert(found.begin(), Mount{"/", "/", "rootfs", MountKind::fixed});
  return found;
}

std::optional<Volume> SystemDisks::volumeOf(const std::string& path) {
  const auto folder = nearestExisting(path);
  struct stat info {};
  if (!folder || ::stat(folder->c_str(), &info) != 0) return std::nullopt;
  Volume volume{"/", uint64_t(info.st_dev)};
  size_t best = 0;
  for (const Mount& m : ParseMountInfo(readProcFile("/proc/self/mountinfo"))) {
    // For /home/u, "/" matches with length 1 and "/home" then replaces it with 5. On equal lengths
    // the first stays.
    if (PathWithin(folder->string(), m.point) && m.point.size() > best) {
      best = m.point.size();
      volume.mountPoint = m.point;
    }
  }
  return volume;
}

std::optional<uint64_t> SystemDisks::freeKb(const std::string& path) {
  const auto folder = nearestExisting(path);
  struct statvfs info {};
  if (!folder || ::statvfs(folder->c_str(), &info) != 0) return std::nullopt;
  // Counts the blocks open to ordinary users. Multiplying before dividing keeps block sizes below
  // 1024 from becoming 0: 10 blocks of 512 bytes give 5.
  return uint64_t(info.f_bavail) * uint64_t(info.f_frsize) / 1024;
}

const TableDisks::Entry* TableDisks::entryOf(const std::string& path) const {
  const Entry* best = nullptr;
  for (const Entry& e : entries_)
    if (PathWithin(path, e.mount.point) && (!best || e.mount.point.size() > best->mount.point.size())) best = &e;
  return best;
}

std::vector<Mount> TableDisks::mounts() {
  std::vector<Mount> out;
  for (const Entry& e : entries_) out.push_back(e.mount);
  return out;
}

std::optional<Volume> TableDisks::volumeOf(const std::string& path) {
  const Entry* e = entryOf(path);
  if (!e) return std::nullopt;
  // The id is the entry's index plus one, so the first entry gets 1 and 0 stays the unset value.
  return Volume{e->mount.point, uint64_t(e - entries_.data()) + 1};
}

std::optional<uint64_t> TableDisks::freeKb(const std::string& path) {
  const Entry* e = entryOf(path);
  if (!e) return std::nullopt;
  // An entry that is not ready passes its empty value on, so callers see the same result as for an
  // unknown path.
  return e->freeKb;
}

Seam<Disks>& disksSeam() {
  static SystemDisks real;
  static Seam<Disks> seam(real);
  return seam;
}

}  // namespace platform
