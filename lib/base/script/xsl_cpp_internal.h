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

// A vector block (header and room for `room` elements of `stride` words) that no variable has registered yet.
uint32_t vectorBlock(uint64_t room, uint32_t stride);
// A tight vector block for `count` elements: room for a few more, short of the capacity its header will name
// (back-reference vectors; the block grows as the vector does).
uint32_t tightVectorBlock(uint64_t count, uint64_t capacity, uint32_t stride);

}  // namespace slcpp_internal
