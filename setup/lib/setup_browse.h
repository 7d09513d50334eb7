// Installer folder browser (dialog 990): a path edit, the folders along the path and inside its last
// existing folder, and the mounted file systems as drives. OK makes the path the install folder.
#pragma once

#include <string>
#include <vector>

#include "platform/disks.h"
#include "setup/lib/setup_inf.h"
#include "setup/lib/setup_ui.h"

namespace setup {

class BrowseState {
 public:
  // installFolder: P, shown first and accepted unchecked.
  BrowseState(const StringTable& strings, std::string installFolder);

  PageState& page() { return page_; }
  // The path in the edit.
  std::string path() const;
  // The user typed a path into the edit.
  void setPath(const std::string& path);
  // Rebuilds the folder list from the edit (made absolute; empty: the working folder), selecting item
  // selection.
  void fillFolderList(int selection);
  // Double click on a folder: the edit takes its path and the list is rebuilt around it.
  void pickFolder(int index);
  // A drive chosen: the path moves to that mount point (keeping its last component) when the file system has
  // free space; otherwise the drive choice goes back to the path's file system.
  void selectDrive(int index);
  // OK: true when the path is P, an existing folder, or the user agrees to have it made.
  bool accept(WizardUi& ui);

 private:
  int driveOfPath() const;

  const StringTable& strings_;
  std::string installFolder_;
  PageState page_;
  std::vector<platform::Mount> drives_;
  std::vector<std::string> folderPaths_;
};

}  // namespace setup
