// Editor-tool converter libraries: finds the converter interfaces the libraries beside the program offer
// and loads a library when one of its interfaces is first used.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/xqv7r_converter.h"

// Base names asked, in this order.
inline constexpr const char* kQv7rLibraries[] = {"qv7rlwoo", "qv7rlwos", "qv7rwadt", "qv7rrol1",
                                                 "qv7rlwss", "qv7rcut1", "qv7rtext"};

// Load the "-d" libraries whatever their versions.
extern bool GLqv7rForceDebugDll;

// One interface found in a library.
struct TXmvDllList {
  std::string base;  // library base name, "-d" added when the debug library was chosen
  int index;         // for GetInterfacePtr
  std::string name;
  bool loaded;
  int useCount;
};

// The interface of that name (case ignored), its library loaded on first use; null when none offers it.
// Fetched again from the library on every call, so no pointer outlives a reload.
const TXqv7rInterface* GLqv7rGetInterface(const char* name);
void GLqv7rReleaseInterface(const char* name);
void GLqv7rFlushInterfaces();
// Frees every library and forgets the list, so the next use looks for the libraries again.
void GLqv7rExitInterfaces();

const std::vector<TXmvDllList>& GLqv7rInterfaceList();
