// Test support: serves every model of a figure description text (content/models/*.txt) as the game would find it.
#pragma once

#include <filesystem>

#include "tools/lib/model/spr3_testgen.h"

namespace testsupport {

// Figures as spr3 entries, the rest as obj3 entries; a file that does not open serves nothing.
void serveModelText(tools::Spr3TestEntries& models, const std::filesystem::path& file);

}  // namespace testsupport
