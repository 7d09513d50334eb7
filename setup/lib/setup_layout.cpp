// Installer page layouts: the table of the twelve dialogs.
#include "setup/lib/setup_layout.h"

#include <array>

namespace setup {
namespace {

using K = ControlKind;

// Holds the geometry of the dialogs as constant tables and answers lookups in them. A row is id,
// kind, x, y, width and height; kPages joins each row array to a dialog number and that dialog's
// size. FindPageSpec picks a page and PageSpec::find then a control on it, both by linear search.
// The data is constexpr at namespace scope, so the returned pointers and the spans stay valid for
// the whole run and nobody frees them.
constexpr ControlSpec kWelcome[] = {{5, K::push, 173, 146, 50, 14},
                                    {2, K::push, 233, 146, 50, 14},
                                    {100, K::picture, 7, 7, 53, 154},
                                    {101, K::text, 69, 7, 214, 131}};
// Ids 6 and 7 take the rectangles that 5 and 2 have on the other wizard pages, so this page has no
// control 2 and a lookup of it gives null.
constexpr ControlSpec kYesNoText[] = {{4, K::push, 123, 146, 50, 14},     {6, K::push, 173, 146, 50, 14},
                                      {7, K::push, 233, 146, 50, 14},     {110, K::text, 7, 7, 276, 18},
                                      {111, K::richText, 7, 25, 276, 88}, {112, K::text, 7, 118, 276, 26}};
// The rows pair up by y: 1023 with 1025 at 25, and 1024 with 1026 at 33, a narrow text on the left
// and a wide one beside it.
constexpr ControlSpec kCopy[] = {{2, K::push, 106, 76, 50, 14},       {1020, K::text, 7, 7, 247, 14},
                                 {1023, K::text, 7, 25, 53, 8},       {1024, K::text, 7, 33, 53, 8},
                                 {1021, K::progress, 7, 44, 247, 14}, {1022, K::text, 7, 63, 247, 8},
                                 {1025, K::text, 64, 25, 190, 8},     {1026, K::text, 64, 33, 190, 8}};
constexpr ControlSpec kAbort[] = {
    {1, K::push, 73, 81, 50, 14}, {2, K::push, 129, 81, 50, 14}, {1010, K::text, 7, 7, 172, 70}};
// Pages 120 to 192 begin with the same buttons and picture.
constexpr ControlSpec kDestination[] = {{4, K::push, 123, 146, 50, 14},   {5, K::push, 173, 146, 50, 14},
                                        {2, K::push, 233, 146, 50, 14},   {100, K::picture, 7, 7, 53, 154},
                                        {120, K::text, 69, 7, 213, 103},  {1006, K::group, 69, 112, 213, 26},
                                        {1005, K::text, 72, 123, 137, 8}, {1004, K::push, 214, 120, 62, 14}};
// The ids 130 and 131 must stay consecutive: the page logic finds a radio button by adding the
// variable's value to the first id, and reads the group back by counting upward.
constexpr ControlSpec kDirectX[] = {{4, K::push, 123, 146, 50, 14}, {5, K::push, 173, 146, 50, 14},
                                    {2, K::push, 233, 146, 50, 14}, {100, K::picture, 7, 7, 53, 154},
                                    {120, K::text, 69, 7, 213, 41}, {130, K::radio, 90, 66, 96, 10},
                                    {131, K::radio, 90, 76, 98, 10}};
constexpr ControlSpec kDiskSpace[] = {{4, K::push, 123, 146, 50, 14}, {5, K::push, 173, 146, 50, 14},
                                      {2, K::push, 233, 146, 50, 14}, {100, K::picture, 7, 7, 53, 154},
                                      {120, K::text, 69, 7, 213, 20}, {1019, K::richText, 69, 31, 213, 110}};
// The edit and the list carry the same ids as in kBrowser, so kFolderEdit and kFolderList work for
// both dialogs.
constexpr ControlSpec kMenuFolder[] = {{4, K::push, 123, 146, 50, 14}, {5, K::push, 173, 146, 50, 14},
                                       {2, K::push, 233, 146, 50, 14}, {100, K::picture, 7, 7, 53, 154},
                                       {151, K::text, 68, 7, 214, 20}, {1007, K::edit, 68, 29, 214, 12},
                                       {152, K::text, 68, 44, 214, 8}, {1014, K::list, 68, 55, 214, 87}};
constexpr ControlSpec kText[] = {{4, K::push, 123, 146, 50, 14},
                                 {5, K::push, 173, 146, 50, 14},
                                 {2, K::push, 233, 146, 50, 14},
                                 {100, K::picture, 7, 7, 53, 154},
                                 {190, K::text, 69, 7, 213, 134}};
constexpr ControlSpec kOption[] = {{4, K::push, 123, 146, 50, 14}, {5, K::push, 173, 146, 50, 14},
                                   {2, K::push, 233, 146, 50, 14}, {100, K::picture, 7, 7, 53, 154},
                                   {190, K::text, 69, 7, 213, 70}, {191, K::check, 88, 86, 194, 52}};
constexpr ControlSpec kLongText[] = {{4, K::push, 123, 146, 50, 14}, {5, K::push, 173, 146, 50, 14},
                                     {2, K::push, 233, 146, 50, 14}, {100, K::picture, 7, 7, 53, 154},
                                     {190, K::text, 69, 7, 213, 24}, {192, K::richText, 69, 36, 213, 106}};
// The combo's rectangle runs to y 264 (191 + 73) while the dialog is only 233 high, so its height
// covers more than what fits on the dialog.
constexpr ControlSpec kBrowser[] = {
    {1, K::push, 89, 212, 50, 14},    {2, K::push, 143, 212, 50, 14},  {1010, K::text, 7, 7, 186, 18},
    {1011, K::text, 7, 27, 186, 8},   {1007, K::edit, 7, 36, 186, 12}, {1012, K::text, 7, 56, 186, 8},
    {1014, K::list, 7, 65, 186, 112}, {1013, K::text, 7, 180, 186, 8}, {1009, K::combo, 7, 191, 186, 73}};

// The order of the rows does not matter to the lookup, but a dialog number must appear once, since
// the first match wins.
constexpr std::array kPages = {
    PageSpec{100, 290, 167, kWelcome},   PageSpec{110, 290, 167, kYesNoText},   PageSpec{113, 261, 97, kCopy},
    PageSpec{114, 186, 102, kAbort},     PageSpec{120, 289, 167, kDestination}, PageSpec{130, 289, 167, kDirectX},
    PageSpec{140, 289, 167, kDiskSpace}, PageSpec{150, 289, 167, kMenuFolder},  PageSpec{190, 289, 167, kText},
    PageSpec{191, 289, 167, kOption},    PageSpec{192, 289, 167, kLongText},    PageSpec{990, 200, 233, kBrowser}};

}  // namespace

// The enumerator's number is the index into the names, so both lists must keep the same order; a
// new kind needs its name at the same place, because the index is not checked.
std::string_view ControlKindName(ControlKind kind) {
  constexpr std::string_view names[] = {"text", "picture", "push", "check",    "radio", "group",
                                        "edit", "rich",    "list", "progress", "combo"};
  return names[size_t(kind)];
}

// Null is a normal answer here, as many ids exist on some dialogs only.
const ControlSpec* PageSpec::find(int id) const {
  for (const ControlSpec& c : controls)
    if (c.id == id) return &c;
  return nullptr;
}

const PageSpec* FindPageSpec(int dialog) {
  for (const PageSpec& page : kPages)
    if (page.dialog == dialog) return &page;
  return nullptr;
}

}  // namespace setup
