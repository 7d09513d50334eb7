// Seed corpus of the level entity target: the level scenario's kind of level (a room with one entity of each
// class of both entity tables, player and drone starts, goodies of every "typ", lights, linked navigation
// points) and the level entry fixtures, as {u32 level length, level, entities}.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "../lev1_fuzz_support.h"
#include "tools/lib/level/lev1_fixtures.h"

namespace {

// Builds small levels and writes each one, with its entity data, as an input file in the folder
// given on the command line. everyClass fills a single room with entities through the entity
// helper, adds lights and connected navigation points, and hands back the builder unbuilt. main
// puts it in one table with the fixture functions, so all of them take the same path: make the
// builder, build it, write the level and entity bytes as one file.
tools::Lev1Entity entity(std::string className, std::vector<std::pair<std::string, std::string>> props = {}) {
  return {.className = std::move(className), .props = std::move(props)};
}

tools::Lev1Builder everyClass() {
  tools::Lev1Builder b;
  b.addMaterial({.name = "stone", .texture = 0x00010001});
  b.addRoom({.name = "room", .planes = tools::lev1BoxPlanes({0, -128, 0}, {256, 0, 256}), .material = "stone"});
  // The entities of the loop below share these properties, so they stand at one spot. Of the three
  // origin numbers, -32 fits only the room's second axis, which runs from -128 to 0, so the text
  // gives that axis last and not in the order of the box corners.
  const std::vector<std::pair<std::string, std::string>> at = {{"origin", "64 96 -32"}, {"angle", "90"}};
  for (const char* c : {"trigger_and",
                        "trigger_or",
                        "trigger_sequence",
                        "trigger_random",
                        "trigger_count",
                        "trigger_delay",
                        "func_info",
                        "func_teleport",
                        "func_leiter",
                        "func_plat_pos",
                        "func_plat",
                        "func_button",
                        "func_button_rotation",
                        "func_door",
                        "func_door_rotation",
                        "func_SolidPosition",
                        "func_dummy",
                        "func_shaker",
                        "func_particle",
                        "func_rotation",
                        "func_effect",
                        "func_specfx",
                        "ffield",
                        "fog",
                        "#A9A9E549",
                        "func_cue_sounds",
                        "func_ambient",
                        "func_material",
                        "func_screen_shaker",
                        "func_goal",
                        "func_countdown",
                        "func_cut_play",
                        "func_exit",
                        "func_dialog",
                        "func_falle",
                        "func_beam",
                        "func_fliegen",
                        "func_goodiegen",
                        "func_enemygen",
                        "func_geisel_zaehl",
                        "machtkube",
                        "func_exit_drohne",
                        "func_beam_pos_drohne",
                        "lens_refl",
                        "e_banzai",
                        "e_bishop",
                        "e_other",
                        "geisel",
                        "e_turret1",
                        "e_turret2",
                        "e_turret3",
                        "monster_kxx_qualle",
                        "monster_kxx_moewe",
                        "weapon_blaster",
                        "weapon_repulsor",
                        "p_minen",
                        "p_lenkrakete",
                        "waffen_drohne",
                        "deko_obj",
                        "explobox",
                        "partikel_schweiss",
                        "player_net",
                        "decoration_without_model",
                        "no_such_class"})
    b.addEntity(entity(c, at));
  // The same class comes twice, once with spawnflags and once without, so that the level holds
  // both the given and the absent property.
  b.addEntity(entity("#EE159D73", {{"origin", "32 32 -64"}, {"spawnflags", "4"}}));
  b.addEntity(entity("#EE159D73", {{"origin", "96 32 -64"}}));
  b.addEntity(entity("#88E7A887", {{"spawnflags", "256"}, {"einsatzdauer", "60"}}));
  // Makes thirty entities, typ 0 to 29, that differ only in that value; unlike the classes above
  // they carry no origin or angle.
  for (int typ = 0; typ <= 29; ++typ)
    b.addEntity(entity("goodies", {{"typ", std::to_string(typ)}, {"frame", "3"}, {"name", "a long name here"}}));
  // Style 5 comes twice and style 0 once, so two lights share a style and one differs.
  for (const char* style : {"5", "5", "0"}) b.addEntity(entity("light", {{"style", style}}));
  b.addNavPoint({.name = "a", .pos = {64, -32, 64}, .value2 = 3});
  b.addNavPoint({.name = "b", .pos = {128, -32, 64}});
  b.addNavPoint({.name = "c", .pos = {128, -32, 128}});
  // Edges and links refer to points by name, so the three points are added first. Point a gets an
  // edge to c and one to b with other values, while b and c are joined through addNavLink instead.
  b.addNavEdge("a", "c", 4, 2.0f);
  b.addNavEdge("a", "b", 1, 0.5f);
  b.addNavLink("b", "c");
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  tools::Lev1Builder (*const fixtures[])() = {
      everyClass,          tools::lev1OneRoom,    tools::lev1ThreeInARow,   tools::lev1LShape,
      tools::lev1WithDoor, tools::lev1WithMirror, tools::lev1DoorWithChild, tools::lev1Pane,
      tools::lev1ThinRooms};
  // The numbers follow the table's order: everyClass gives level0 and lev1ThinRooms gives level8.
  // An entry added at the end leaves the existing file names as they are.
  int n = 0;
  for (const auto make : fixtures) {
    const tools::Lev1Output out = make().build();
    lev1fuzz::writeInput(std::string(argv[1]) + "/level" + std::to_string(n++), out.level, out.entities);
  }
  return 0;
}
