// Installer page layouts: the controls of the twelve dialogs (wizard pages, copy progress, abort question,
// folder browser) with their kinds and rectangles in dialog units. Page logic takes kinds from here; a
// window backend lays the dialogs out from it.
#pragma once

#include <span>
#include <string_view>

namespace setup {

enum class ControlKind { text, picture, push, check, radio, group, edit, richText, list, progress, combo };

std::string_view ControlKindName(ControlKind kind);

struct ControlSpec {
  int id = 0;
  ControlKind kind = ControlKind::text;
  int x = 0, y = 0, width = 0, height = 0;
};

struct PageSpec {
  int dialog = 0;
  int width = 0, height = 0;
  std::span<const ControlSpec> controls;

  const ControlSpec* find(int id) const;
};

// The layout of a dialog, or null when there is none of that id.
const PageSpec* FindPageSpec(int dialog);

// Dialog ids with a meaning of their own.
inline constexpr int kCopyDialog = 113;
inline constexpr int kAbortDialog = 114;
inline constexpr int kDestinationPage = 120;
inline constexpr int kDirectXPage = 130;
inline constexpr int kDiskSpacePage = 140;
inline constexpr int kMenuFolderPage = 150;
inline constexpr int kBrowserDialog = 990;

// Control ids shared by several dialogs.
inline constexpr int kButtonOk = 1;
inline constexpr int kButtonCancel = 2;
inline constexpr int kButtonPrev = 4;
inline constexpr int kButtonNext = 5;
inline constexpr int kButtonYes = 6;
inline constexpr int kButtonNo = 7;
inline constexpr int kFolderEdit = 1007;
inline constexpr int kFolderList = 1014;
inline constexpr int kDriveList = 1009;

}  // namespace setup
