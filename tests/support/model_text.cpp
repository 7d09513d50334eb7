// Test support: the models of a figure description text served to the game.
#include "support/model_text.h"

#include <fstream>
#include <sstream>

#include "tools/lib/model/spr3_text.h"

namespace testsupport {

void serveModelText(tools::Spr3TestEntries& models, const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  for (const tools::ModelEntry& m : tools::spr3ParseDescription(text.str())) {
    if (m.figure)
      models.spr3(m.id, m.data);
    else
      models.obj3(m.id, m.data);
  }
}

}  // namespace testsupport
