// Script runtime internals shared by its source files; script and engine code do not use them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "script/xsl_cpp.h"

namespace slcpp_internal {

// What SL_exit throws: a private type that only the guard catches (no std::exception handler does).
struct ExitUnwind {};

// An entry of the object list: the object's handle and its creation serial (ascending in the list).
struct ListEntry {
  uint32_t handle;
  uint32_t serial;
};

// The listed objects; a death or birth may move the view, so it is fetched again after each.
std::span<const ListEntry> objectList();

// Set while the world-image checker maps a type: the unlink and construct walks report each reference
// slot (vector = null) and vector variable (its descriptor) here and do nothing else.
using ProbeFunc = void (*)(uint32_t* place, const TXslTypeDescr* vector);
extern ProbeFunc probe;

// A listed object of the class with its class index in word 0 and every other word zero: no field is
// constructed (the world-image loader fills the words).
TXslObject* createBare(uint32_t classIndex);

}  // namespace slcpp_internal
