// Installer folder browser: folder and drive lists and the acceptance of a path.
#include "setup/lib/setup_browse.h"

#include <algorithm>
#include <filesystem>

#include "setup/lib/setup_files.h"
#include "setup/lib/setup_format.h"

namespace setup {
namespace {

namespace fs = std::filesystem;

// Keeps the path edit, the folder list and the drive list of one dialog page in step. The edit's
// text is the single source of the path: pickFolder and selectDrive write it first and then call
// fillFolderList, which reads it back, makes it absolute and rebuilds the list. folderPaths_ runs
// parallel to the folder items and drives_ to the drive items, so one index serves both. accept
// creates nothing; it only decides whether the path may stand.
bool isFolder(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

// Free space is shown in whole megabytes, so 2047 KB becomes "1M"; it stays blank when it cannot
// be read.
std::string driveDetail(const platform::Mount& mount) {
  switch (mount.kind) {
    case platform::MountKind::network:
      return mount.source.substr(0, 50);
    case platform::MountKind::fixed:
      if (const auto free = platform::disks().freeKb(mount.point)) return std::to_string(*free / 1024) + "M";
      return {};
    case platform::MountKind::removable:
      return {};
  }
  return {};
}

}  // namespace

BrowseState::BrowseState(const StringTable& strings, std::string installFolder)
    : strings_(strings),
      installFolder_(std::move(installFolder)),
      page_(PageState::FromLayout(*FindPageSpec(kBrowserDialog))) {
  page_.caption = strings.getString(1);
  const std::pair<int, int> texts[] = {{kButtonOk, 13}, {kButtonCancel, 14}, {1010, 21},
                                       {1011, 22},      {1012, 23},          {1013, 24}};
  for (const auto& [control, slot] : texts) page_.setText(control, strings.getString(slot));
  page_.setText(kFolderEdit, installFolder_);
  drives_ = platform::disks().mounts();
  ControlState& driveList = *page_.find(kDriveList);
  for (const platform::Mount& mount : drives_) driveList.items.push_back({mount.point, 0, false, driveDetail(mount)});
  const auto fixed = std::find_if(drives_.begin(), drives_.end(),
                                  [](const platform::Mount& m) { return m.kind == platform::MountKind::fixed; });
  // The first fixed mount wins, then the first mount, then -1 for none; the install folder plays
  // no part here.
  driveList.selection = drives_.empty() ? -1 : fixed == drives_.end() ? 0 : int(fixed - drives_.begin());
  fillFolderList(0);
}

std::string BrowseState::path() const { return page_.find(kFolderEdit)->text; }

void BrowseState::setPath(const std::string& path) { page_.setText(kFolderEdit, path); }

void BrowseState::fillFolderList(int selection) {
  std::error_code ec;
  const fs::path full = fs::absolute(path().empty() ? "." : path(), ec).lexically_normal();
  std::string text = full.string();
  // lexically_normal keeps a closing slash, so "/opt/" is shortened to "/opt", while the root "/"
  // must stay.
  if (text.size() > 1 && text.back() == '/') text.pop_back();
  setPath(text);
  ControlState& list = *page_.find(kFolderList);
  list.items.clear();
  folderPaths_.clear();
  list.items.push_back({"/", 0, true, {}});
  folderPaths_.push_back("/");
  fs::path walk = "/";
  for (const fs::path& part : fs::path(text).relative_path()) {
    // For "/opt/games/new" without a folder "new", the list gets "/", "opt" and "games" at depths
    // 0 to 2, then the subfolders of "/opt/games" at depth 3; the edit keeps the whole path.
    if (part.empty() || !isFolder(walk / part)) break;
    walk /= part;
    list.items.push_back({part.string(), int(list.items.size()), true, {}});
    folderPaths_.push_back(walk.string());
  }
  const int depth = int(list.items.size());
  for (const std::string& name : SubfolderNames(walk.string())) {
    list.items.push_back({name, depth, false, {}});
    folderPaths_.push_back((walk / name).string());
  }
  list.selection = std::clamp(selection, 0, int(list.items.size()) - 1);
}

void BrowseState::pickFolder(int index) {
  const ControlState& list = *page_.find(kFolderList);
  if (index < 0 || size_t(index) >= list.items.size()) return;
  // Folders along the path have a depth equal to their index, so after the rebuild the picked
  // folder stands at this index. It is read first because the rebuild clears the items.
  const int depth = list.items[size_t(index)].depth;
  setPath(folderPaths_[size_t(index)]);
  fillFolderList(depth);
}

int BrowseState::driveOfPath() const {
  const auto volume = platform::disks().volumeOf(path());
  for (size_t i = 0; volume && i < drives_.size(); ++i)
    if (drives_[i].point == volume->mountPoint) return int(i);
  return drives_.empty() ? -1 : 0;
}

void BrowseState::selectDrive(int index) {
  ControlState& driveList = *page_.find(kDriveList);
  if (index < 0 || size_t(index) >= drives_.size()) return;
  const platform::Mount& drive = drives_[size_t(index)];
  const auto volume = platform::disks().volumeOf(path());
  if (volume && volume->mountPoint == drive.point) {
    driveList.selection = index;
    return;
  }
  const auto free = platform::disks().freeKb(drive.point);
  if (!free || *free == 0) {
    driveList.selection = driveOfPath();
    return;
  }
  const std::string last = fs::path(path()).filename().string();
  // "/home/demo" moved to "/mnt/data" becomes "/mnt/data/demo"; the root case avoids a double
  // slash.
  setPath(drive.point == "/" ? "/" + last : drive.point + "/" + last);
  driveList.selection = index;
  fillFolderList(page_.find(kFolderList)->selection);
}

bool BrowseState::accept(WizardUi& ui) {
  const std::string text = path();
  if (text == installFolder_ || isFolder(text)) return true;
  return ui.ask(FormatString(strings_, 25, {std::string_view(text)}), strings_.getString(26));
}

}  // namespace setup
