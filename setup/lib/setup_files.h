// Installer file lists: lists 1 to 9 filled from wildcards below the source folder (lc, l1..l9, ld), the
// disk-space report per file system, and the copy job that the copy dialog steps (lr).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "setup/lib/setup_expr.h"
#include "setup/lib/setup_inf.h"
#include "setup/lib/setup_ui.h"

namespace setup {

struct FileEntry {
  std::string name;   // relative to the source folder and to the destination, '/' between folders
  uint64_t size = 0;  // as found when the entry was added
};

struct FileList {
  std::optional<std::string> destination;  // a file-system path
  std::vector<FileEntry> entries;
};

inline constexpr int kFileListCount = 9;

struct FileLists {
  std::array<FileList, kFileListCount> lists;
  FileList& list(int n) { return lists[size_t(n - 1)]; }
  const FileList& list(int n) const { return lists[size_t(n - 1)]; }
};

// A script path made a file-system path: backslashes become slashes.
std::string FileSystemPath(std::string_view scriptPath);
// True when one of the path's components (split at '/' and '\') is "..".
bool HasParentStep(std::string_view path);
// The files (not folders) a wildcard finds, sorted; a final ".*" also takes names without a dot, as "*.*"
// means every file.
std::vector<platform::FoundFile> FindWildcard(const std::string& pattern);
// The names of the folders directly inside folder, sorted without regard to case.
std::vector<std::string> SubfolderNames(const std::string& folder);
// Creates the folders in front of path's last component; failures (folders that exist) are ignored.
void MakeDirectories(const std::string& path);

// lc<digits>: empties the named lists, or all of them without digits; destinations stay.
void ClearFileLists(FileLists& lists, std::string_view argument);
// l<n><wildcard>: adds the files the wildcard finds below the source folder (scope.baseFolder), each name
// once. A wildcard that is no text, absolute or holds ".." is an invalid line; no match is fatal.
void AddFilesToList(FileLists& lists, const ScriptLine& line, const ExpressionScope& scope);
// ld<n><folder>: the list's destination.
void SetListDestination(FileLists& lists, const ScriptLine& line, const ExpressionScope& scope);

// The disk-space line of list n into out (at most one line; none when the list has no destination or a
// lower list shares its file system); false when its file system has no more free space than needed.
bool CheckDiskSpace(const FileLists& lists, int n, const StringTable& strings, std::string& out);

// Kilobytes a file of that size is counted with: (size + 16 KB) in KB, down to a multiple of 16.
uint64_t NeededKb(uint64_t size);

// The copy of the lists named by digits (all nine when empty), one step per timer tick of the copy dialog.
// Each file is written to a temporary file beside its destination and renamed over it when complete, with
// the source's permission bits (never its set-id or sticky bits); a destination that is its own source is
// left alone. The temporary file is always created new, never opened through what lies in its place.
class CopyJob {
 public:
  CopyJob(const FileLists& lists, std::string_view digits, std::string sourceFolder, const StringTable& strings);
  ~CopyJob();
  CopyJob(const CopyJob&) = delete;
  CopyJob& operator=(const CopyJob&) = delete;

  // One tick: with nothing left of the current file, finishes it and opens the next; else copies one chunk
  // of at most 64 KB. False once there is no further file.
  bool step();
  // Cancel pressed: when confirmCancel agrees, the open file pair is dropped (the temporary file removed)
  // and the job is cancelled. True when it was.
  bool requestCancel();
  bool cancelled() const { return cancelled_; }
  // The destinations of the files put in place so far (also those that already were their own source).
  const std::vector<std::string>& placed() const { return placed_; }
  // The copy dialog as it stands.
  PageState& page() { return page_; }

  std::function<bool()> confirmCancel;  // the abort question; unset: always cancel
  uint64_t totalBytes = 0;
  uint64_t totalFiles = 0;
  uint64_t filesDone = 0;
  uint64_t bytesDone = 0;

  static constexpr uint64_t kChunk = 65536;

 private:
  bool openNext();
  void finishFile();
  void dropFile();
  const FileEntry* nextEntry();
  [[noreturn]] void fail(const std::string& message);

  const FileLists& lists_;
  std::string digits_;
  size_t cursor_ = 0;  // into digits_
  size_t index_ = 0;   // into the current list
  std::string sourceFolder_;
  const StringTable& strings_;
  PageState page_;
  int source_ = -1;
  int destination_ = -1;
  bool open_ = false;  // a file is under way (also one that is skipped)
  unsigned mode_ = 0;  // the source's permission bits
  std::string temporary_;
  std::string target_;
  uint64_t left_ = 0;
  bool cancelled_ = false;
  std::vector<char> buffer_;
  std::vector<std::string> placed_;
};

// lr<digits>: checks the digits and the named lists; an invalid line when a digit is not 1 to 9 or a named
// list holds files but has no destination.
void CheckCopyLists(const FileLists& lists, const ScriptLine& line);

}  // namespace setup
