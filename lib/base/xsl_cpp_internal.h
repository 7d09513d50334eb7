// Script runtime internals shared by its source files; script and engine code do not use them.
#pragma once

#include <cstdint>
#include <vector>

namespace slcpp_internal {

// What SL_exit throws: a private type that only the guard catches (no std::exception handler does).
struct ExitUnwind {};

// An entry of the object list: the object's handle and its creation serial (ascending in the list).
struct ListEntry {
  uint32_t handle;
  uint32_t serial;
};

const std::vector<ListEntry>& objectList();

}  // namespace slcpp_internal
