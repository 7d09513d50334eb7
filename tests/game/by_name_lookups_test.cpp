// The functions enemies, shots and the held weapon find by name: once the game has registered its classes, each
// name resolves with the signature its caller asks for (a lookup matches name and signature, so a mismatch is a
// silent null and the effect never happens).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/scripts/enemies/sl_enemy_util.h"
#include "script/xsl_cpp.h"
#include "support/HostHarness.h"

namespace by_name_lookups_test {

using Bolt = void(TXslObject*, r_vector&, r_vector&, r_vector&, r_vector&, int);
using Scatter = void(TXslObject*, r_vector&, r_vector&, r_vector&, r_vector&, int, int);
using Smoke = void(TXslObject*, r_vector&);
using Ripples = void(TXslObject*);
using Crumble = void(int, r_vector&, r_vector&, int);
using AddWeapon = void(int, int, int, TXslObject*);

TEST(ByNameLookups, EachNameTheEnemiesShotsAndHeldWeaponAskForResolvesWithItsCallersSignature) {
  testsupport::HostHarness h;
  ASSERT_EQ(h.startCode(), -1);
  h.pass();
  const struct {
    const char* name;
    bool found;
  } rows[] = {
      {"erzeugerRauchNachSchiessenBeimMoerser",
       SL_getfunction<Smoke>("erzeugerRauchNachSchiessenBeimMoerser") != nullptr},
      {"erzeugerRauchNachSchiessenBeimPartikelstreuer",
       SL_getfunction<Smoke>("erzeugerRauchNachSchiessenBeimPartikelstreuer") != nullptr},
      {"erzeugeBlitz", SL_getfunction<Bolt>("erzeugeBlitz") != nullptr},
      {"erzeugePartikelstreuer", SL_getfunction<Scatter>("erzeugePartikelstreuer") != nullptr},
      {"erzeugePartikelBeschleuniger", SL_getfunction<Scatter>("erzeugePartikelBeschleuniger") != nullptr},
      {"macheWasserKringelEnemy", SL_getfunction<Ripples>(std::string_view("macheWasserKringelEnemy")) != nullptr},
      {"macheWasserKringelEnemy2", SL_getfunction<Ripples>(std::string_view("macheWasserKringelEnemy2")) != nullptr},
      {"dematerializeObject", SL_getfunction<Crumble>(std::string_view("dematerializeObject")) != nullptr},
      {"addWeapon", SL_getfunction<AddWeapon>(std::string_view("addWeapon")) != nullptr},
      {"enemySpeech", SL_getfunction<TXenemySpeechFn>(std::string_view("enemySpeech")) != nullptr},
  };
  for (const auto& r : rows) EXPECT_TRUE(r.found) << r.name;
}

}  // namespace by_name_lookups_test
