// Installer file lists: wildcards, destinations, the disk-space report and the stepped copy.
#include "setup/lib/setup_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>

#include "platform/disks.h"
#include "platform/files.h"
#include "setup/lib/setup_error.h"
#include "setup/lib/setup_format.h"

namespace setup {
namespace {

namespace fs = std::filesystem;

// Keeps the nine file lists that the script fills, works out the disk space they need and copies
// them in small steps. The list commands change FileLists in place, while the space report and
// CopyJob only read it. CopyJob holds references to the lists and the strings, so both must
// outlive the job and the lists must not change under it. A list is named by a digit 1 to 9;
// listDigit gives 0 for other characters. In a copy, step() calls openNext() whenever the current
// file has nothing left, and that finishes one file before it opens the next.
int listDigit(char c) { return c >= '1' && c <= '9' ? c - '0' : 0; }

// The list a l<n> or ld argument names by its first character; an invalid line otherwise.
int listOf(const ScriptLine& line) {
  const int n = line.argument.empty() ? 0 : listDigit(line.argument[0]);
  if (n == 0) InvalidLine(line);
  return n;
}

std::string folderPart(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

bool sameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return std::tolower(uint8_t(x)) == std::tolower(uint8_t(y)); });
}

}  // namespace

std::vector<platform::FoundFile> FindWildcard(const std::string& pattern) {
  std::vector<platform::FoundFile> found = platform::findFiles(pattern);
  const std::string last = pattern.substr(pattern.rfind('/') + 1);
  if (last.size() >= 2 && last.ends_with(".*")) {
    for (platform::FoundFile& f : platform::findFiles(pattern.substr(0, pattern.size() - 2)))
      if (f.name.find('.') == std::string::npos) found.push_back(std::move(f));
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
  }
  return found;
}

namespace {

std::string evaluateText(std::string_view expression, const ExpressionScope& scope, bool& isText) {
  std::string text;
  int32_t number = 0;
  isText = EvalExpression(expression, scope, &text, number);
  return text;
}

// The file system a destination lies on, by its nearest existing folder.
platform::Volume volumeOf(const std::string& destination) {
  const auto volume = platform::disks().volumeOf(destination);
  return volume ? *volume : platform::Volume{"/", 0};
}

std::string joinPath(const std::string& folder, const std::string& name) {
  // Joining an empty folder with "/" would turn the name into a path from the root.
  if (folder.empty()) return "./" + name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

std::string FileSystemPath(std::string_view scriptPath) {
  std::string path(scriptPath);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

bool HasParentStep(std::string_view path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    // Only a whole component counts: "a/../b" is true, "a..b" is not.
    if (path.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

std::vector<std::string> SubfolderNames(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // A folder that cannot be read gives no names; an error during the walk ends it with the names
  // found so far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_directory(ec)) names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return std::tolower(uint8_t(x)) < std::tolower(uint8_t(y));
    });
  });
  return names;
}

void MakeDirectories(const std::string& path) {
  // Parents come first: "/a/b/c" makes "/a", then "/a/b", and leaves "c" alone. The search starts
  // at 1 to pass over the root slash.
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    ::mkdir(path.substr(0, slash).c_str(), 0755);
}

void ClearFileLists(FileLists& lists, std::string_view argument) {
  if (argument.empty()) {
    for (FileList& list : lists.lists) list.entries.clear();
    return;
  }
  for (const char c : argument)
    if (const int n = listDigit(c)) lists.list(n).entries.clear();
}

void AddFilesToList(FileLists& lists, const ScriptLine& line, const ExpressionScope& scope) {
  FileList& list = lists.list(listOf(line));
  bool isText = false;
  const std::string wildcard = FileSystemPath(evaluateText(std::string_view(line.argument).substr(1), scope, isText));
  // Checked after the backslashes are converted, so a wildcard starting with a backslash is
  // refused as absolute too.
  if (!isText || wildcard.empty() || wildcard.front() == '/' || HasParentStep(wildcard)) InvalidLine(line);
  const std::string search = joinPath(std::string(scope.baseFolder), wildcard);
  const std::vector<platform::FoundFile> found = FindWildcard(search);
  if (found.empty()) SetupError("AddFilesToList", "File '" + search + "' not found");
  const std::string folder = folderPart(wildcard);
  for (const platform::FoundFile& file : found) {
    // The wildcard's folder stays in the name, so "data\*.bin" gives "data/a.bin" and the copy
    // rebuilds "data" below the destination.
    const std::string name = folder + file.name;
    const bool listed = std::any_of(list.entries.begin(), list.entries.end(),
                                    [&](const FileEntry& e) { return sameName(e.name, name); });
    std::error_code ec;
    const uint64_t size = fs::file_size(file.path, ec);
    // An unreadable size counts as 0, because file_size returns the largest possible number on an
    // error.
    if (!listed) list.entries.push_back({name, ec ? 0 : size});
  }
}

void SetListDestination(FileLists& lists, const ScriptLine& line, const ExpressionScope& scope) {
  FileList& list = lists.list(listOf(line));
  bool isText = false;
  const std::string folder = evaluateText(std::string_view(line.argument).substr(1), scope, isText);
  if (!isText) InvalidLine(line);
  list.destination = FileSystemPath(folder);
}

// Counts one 16 KB block more than the size fills completely: 0 bytes give 16, 16384 bytes give 32
// and 20000 bytes give 32.
uint64_t NeededKb(uint64_t size) { return ((size + 16384) >> 10) & ~uint64_t(15); }

bool CheckDiskSpace(const FileLists& lists, int n, const StringTable& strings, std::string& out) {
  out.clear();
  const FileList& list = lists.list(n);
  if (!list.destination) return true;
  const platform::Volume volume = volumeOf(*list.destination);
  // Each file system is reported once, by its lowest list. With lists 1 and 3 on the same one,
  // list 1 reports the sum of both, and list 3 returns true with no text.
  for (int lower = 1; lower < n; ++lower) {
    const FileList& other = lists.list(lower);
    if (other.destination && volumeOf(*other.destination).id == volume.id) return true;
  }
  uint64_t files = 0, neededKb = 0;
  for (const FileList& other : lists.lists) {
    if (!other.destination || volumeOf(*other.destination).id != volume.id) continue;
    files += other.entries.size();
    for (const FileEntry& e : other.entries) neededKb += NeededKb(e.size);
  }
  const uint64_t freeKb = platform::disks().freeKb(*list.destination).value_or(0);
  // Slot 41 needs 10000 KB to spare. For 50000 KB needed, 60000 free gives 41, 55000 gives 42 and
  // 49999 gives 43.
  const int slot = freeKb >= neededKb + 10000 ? 41 : freeKb >= neededKb ? 42 : 43;
  // Needed space is rounded up to megabytes and free space down, so 1025 KB needed shows as 2 and
  // 2047 KB free as 1.
  out = FormatString(
      strings, slot,
      {std::string_view(volume.mountPoint), int64_t(files), int64_t((neededKb + 1023) / 1024), int64_t(freeKb / 1024)});
  return freeKb > neededKb;
}

void CheckCopyLists(const FileLists& lists, const ScriptLine& line) {
  for (const char c : line.argument) {
    const int n = listDigit(c);
    if (n == 0 || (!lists.list(n).entries.empty() && !lists.list(n).destination)) InvalidLine(line);
  }
  if (line.argument.empty())
    for (const FileList& list : lists.lists)
      if (!list.entries.empty() && !list.destination) InvalidLine(line);
}

CopyJob::CopyJob(const FileLists& lists, std::string_view digits, std::string sourceFolder, const StringTable& strings)
    : lists_(lists),
      digits_(digits.empty() ? "123456789" : digits),
      sourceFolder_(std::move(sourceFolder)),
      strings_(strings),
      page_(PageState::FromLayout(*FindPageSpec(kCopyDialog))),
      buffer_(kChunk) {
  for (const char c : digits_) {
    const int n = listDigit(c);
    // The same lists are skipped here as in nextEntry(), so that the totals match what is copied.
    // A digit given twice counts, and copies, twice.
    if (n == 0 || !lists.list(n).destination) continue;
    totalFiles += lists.list(n).entries.size();
    for (const FileEntry& e : lists.list(n).entries) totalBytes += e.size;
  }
  page_.setText(1020, strings.getString(51));
  page_.setText(1023, strings.getString(52));
  page_.setText(1024, strings.getString(53));
  page_.setText(kButtonCancel, strings.getString(14));
  if (ControlState* bar = page_.find(1021)) bar->range = totalBytes / kChunk;
}

CopyJob::~CopyJob() { dropFile(); }

// Leaves cursor_ on the list the entry came from, because openNext() reads the destination through
// digits_[cursor_] afterwards.
const FileEntry* CopyJob::nextEntry() {
  while (cursor_ < digits_.size()) {
    const int n = listDigit(digits_[cursor_]);
    if (n != 0 && lists_.list(n).destination && index_ < lists_.list(n).entries.size())
      return &lists_.list(n).entries[index_++];
    ++cursor_;
    index_ = 0;
  }
  return nullptr;
}

void CopyJob::fail(const std::string& message) {
  // Must come first, since SetupError does not return and the unfinished temporary file would stay
  // behind.
  dropFile();
  SetupError("CopyTimerStep", message);
}

bool CopyJob::openNext() {
  if (open_) finishFile();
  const FileEntry* entry = nextEntry();
  if (!entry) return false;
  const FileList& list = lists_.list(listDigit(digits_[cursor_]));
  const std::string source = joinPath(sourceFolder_, entry->name);
  target_ = joinPath(*list.destination, entry->name);
  page_.setText(1025, source);
  page_.setText(1026, target_);
  source_ = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat from {};
  if (source_ < 0 || ::fstat(source_, &from) != 0) fail("Can't open '" + source + "'");
  open_ = true;
  left_ = 0;
  MakeDirectories(target_);
  struct stat to {};
  // Device and inode together identify a file, even when the two paths differ, as through a link.
  // left_ stays 0, so the next step only counts the file as done.
  if (::stat(target_.c_str(), &to) == 0 && to.st_dev == from.st_dev && to.st_ino == from.st_ino) {
    ::close(source_);  // installing onto the source itself: the file is already in place
    source_ = -1;
    placed_.push_back(target_);
    return true;
  }
  // Beside the target, so both lie in the same folder and the rename can replace the target in one
  // go.
  temporary_ = target_ + ".setup-part";
  // A new file of our own: whatever lies there (a link planted to redirect the write, say) goes first, and
  // anything put back in between makes the open fail rather than be written through.
  ::unlink(temporary_.c_str());
  destination_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (destination_ < 0) {
    // This job did not create what lies there, so dropFile() must not remove it.
    temporary_.clear();
    fail("Can't create '" + target_ + "'");
  }
  // The permission bits only: a medium's set-user-id, set-group-id or sticky bit is not installed.
  mode_ = unsigned(from.st_mode) & 0777;
  left_ = uint64_t(from.st_size);
  return true;
}

void CopyJob::finishFile() {
  if (destination_ >= 0) {
    // close can still report a failed write, so its result is checked before the rename puts the
    // file in place.
    const bool written = ::fchmod(destination_, mode_) == 0 && ::close(destination_) == 0;
    destination_ = -1;
    if (!written || ::rename(temporary_.c_str(), target_.c_str()) != 0) fail("Can't create '" + target_ + "'");
    // Cleared only after the rename: until then a failure still lets dropFile() remove the
    // temporary file.
    temporary_.clear();
    placed_.push_back(target_);
  }
  if (source_ >= 0) ::close(source_);
  source_ = -1;
  open_ = false;
  ++filesDone;
}

// May run at any time and more than once, as each descriptor and name is reset. It does not touch
// target_, so an older file there survives a cancelled copy.
void CopyJob::dropFile() {
  if (source_ >= 0) ::close(source_);
  if (destination_ >= 0) ::close(destination_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  source_ = destination_ = -1;
  temporary_.clear();
  open_ = false;
  left_ = 0;
}

bool CopyJob::step() {
  if (cancelled_) return false;
  // A file of 150000 bytes takes one step to open and three to copy (65536, 65536 and 18928
  // bytes); the step after those finishes it. An empty file is opened in one step and finished in
  // the next.
  if (left_ == 0) return openNext();
  const size_t chunk = size_t(std::min<uint64_t>(left_, kChunk));
  size_t got = 0;
  while (got < chunk) {
    const ssize_t n = ::read(source_, buffer_.data() + got, chunk - got);
    if (n < 0 && errno == EINTR) continue;
    // A read of 0 bytes means the file is now shorter than when it was opened, which is fatal as
    // well.
    if (n <= 0) fail("Can't read input file");
    got += size_t(n);
  }
  for (size_t put = 0; put < chunk;) {
    const ssize_t n = ::write(destination_, buffer_.data() + put, chunk - put);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail("Can't write to destination file");
    put += size_t(n);
  }
  left_ -= chunk;
  bytesDone += chunk;
  if (ControlState* bar = page_.find(1021)) bar->position = bytesDone / kChunk;
  // The maximum keeps the divisor at 1 or more. With 5000000 bytes in all and 1310720 done,
  // 1310720 / 50000 gives 26.
  const uint64_t percent = bytesDone / (std::max<uint64_t>(totalBytes, 100) / 100);
  page_.setText(1022, FormatString(strings_, 54, {int64_t(percent), int64_t(filesDone + 1), int64_t(totalFiles)}));
  return true;
}

bool CopyJob::requestCancel() {
  if (confirmCancel && !confirmCancel()) return false;
  dropFile();
  // Makes later steps return false. Files already placed stay, and placed() still names them.
  cancelled_ = true;
  return true;
}

}  // namespace setup
