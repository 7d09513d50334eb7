// The level statistics counter and the committed-memory readout.
#include "game/scripts/world/sl_counter.h"

#include <cstdio>

#include "debug/lib/libmain.h"
#include "game/scripts/menu/sl_hud_text.h"
#include "natives/xsl_natives.h"

namespace {

// "Verschoßen" in Windows-1252: the file is read with the game's other German texts.
constexpr const char* kShot =
    "Versch\xDF"
    "en";

// Level 3 writes "3.winfo" to the current directory, replacing an earlier one. Binary mode keeps
// the LF line ends; text mode would turn them into CR LF on Windows.
void fB_quelm_counter_save(o_quelm_counter* self) {
  const std::string name = std::to_string(self->level) + ".winfo";
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) {
    D_safelog("quelm_counter: %s kann nicht angelegt werden\n", name.c_str());
    return;
  }
  const std::string text = GLcounterText(*self);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

o_quelm_counter* fA_quelm_counter__666init(o_quelm_counter* self) { return self; }
// Destroying the counter is what writes the file. The call goes through the slot, so a subclass
// can replace the way it is saved.
void fB_quelm_counter__666exit(o_quelm_counter* self) { SL_call(self, slot_quelm_counter_save); }

o_committed_memory* fA_committed_memory__666init(o_committed_memory* self) {
  self->scale = {1, 1, 1};
  self->atCreation = fA_getcommittedmemory();
  TXslObject* w = GLslcppEnumObject(1);
  // Index 1 is only a guess at where the world stands in the object list, so the class is tested
  // and the reference stays null for anything else.
  self->world = w && GLslcppObjectIsA(w, "world") ? w : nullptr;
  self->y = 455;
  return self;
}

void s1_committed_memory_start(o_committed_memory* self) {
  const int current = fA_getcommittedmemory();
  // The peak is raised before `hide` is looked at, so a hidden readout still follows it. With
  // readings of 40 and then 35 the line says CUR:35 MAX:40.
  self->peak = std::max(self->peak, current);
  if (self->hide) SL_exit();
  SLstr<64> text;
  text = "CUR:" + std::to_string(current) + " MAX:" + std::to_string(self->peak);
  // Stepped in the camera's pass: the HUD's text output keeps the line until the frame can take it.
  GLhudGridScale();
  GLhudTextOut().puts(3, int(self->x), int(self->y), *text.s());
}

void fB_committed_memory__666exit(o_committed_memory* self) {
  self->world = nullptr;
  self->unused.clear();
}

}  // namespace

std::string GLcounterText(const o_quelm_counter& c) {
  // Each label carries its own spacing and colon; "Ammo EZ : " with 12 gives "Ammo EZ : 12" and a
  // line feed.
  const auto line = [](const std::string& label, int value) { return label + std::to_string(value) + "\n"; };
  // Held as a std::string so that `shot + " EZ : "` joins text; two plain char pointers cannot be
  // added.
  const std::string shot = kShot;
  std::string t = "Waffen / Health / Goodie Liste \n";
  t += line("Quelm Hitpoints Verloren : ", c.playerHitpointsLost);
  t += line("Drohne Hitpoints verloren : ", c.droneHitpointsLost);
  t += line("Gegner Hitpoints allgemein  : ", c.enemyHitpoints);
  t += "Goodies insgesamt\n";
  t += line("A Plasma : ", c.goodiesAPlasma);
  t += line("P Plasma : ", c.goodiesPPlasma);
  t += line("Ammo EZ : ", c.ammoEZ);
  t += line("Ammo Trillium : ", c.ammoTrillium);
  t += line("Ammo Partikel :", c.ammoPartikel);
  t += line("Ammo Raketen : ", c.ammoRaketen);
  t += line("Ammo Lenkraketen : ", c.ammoLenkraketen);
  t += line("Ammo Granaten : ", c.ammoGranaten);
  t += line("Ammo Minen : ", c.ammoMinen);
  t += "Goodies " + shot + " !\n";
  t += line(shot + " EZ : ", c.firedEZ);
  t += line(shot + " Trillium : ", c.firedTrillium);
  t += line(shot + " Partikel : ", c.firedPartikel);
  t += line(shot + " Raketen : ", c.firedRaketen);
  t += line(shot + " Lenkraketen : ", c.firedLenkraketen);
  t += line(shot + " Granaten : ", c.firedGranaten);
  t += line(shot + " Minen : ", c.firedMinen);
  return t;
}

// The save method sits in slot 4, the last one, so the table of quelm_counter needs 5. A further
// method needs a higher count here.
void SLregisterCounters() {
  SLclass<o_quelm_counter, void>("quelm_counter", 1)
      .init<&fA_quelm_counter__666init>()
      .exit<&fB_quelm_counter__666exit>()
      .method<&fB_quelm_counter_save>(slot_quelm_counter_save)
      .slots(5)
      .add();
  SLclass<o_committed_memory, o_base_nocam>("committed_memory", 8)
      .init<&fA_committed_memory__666init>()
      .exit<&fB_committed_memory__666exit>()
      .state<nullptr, &s1_committed_memory_start>("start")
      .fields(&o_committed_memory::unused, &o_committed_memory::world)
      .add();
}
