// Preload list: the walk over a figure, a mesh and a level served from memory (recording driver), the insertion
// rules, texture variants and animation frames, "nopreload", clearing, and indices outside the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/xmem.h"
#include "core/xoptions.h"
#include "data/xbit.h"
#include "level/xlev1_load.h"
#include "level/xpreload.h"
#include "model/xspr3_format.h"
#include "platform/environment.h"
#include "render/xrender.h"
#include "render/xrender_rec.h"
#include "support/crash_hook.h"
#include "support/log_capture.h"
#include "tools/lib/bit/bit_entries.h"
#include "tools/lib/bit/engine_session.h"
#include "tools/lib/level/lev1_builder.h"
#include "tools/lib/level/lev1_testgen.h"
#include "tools/lib/model/spr3_builder.h"
#include "tools/lib/model/spr3_testgen.h"
#include "tools/lib/render/font_entries.h"
#include "tools/lib/render/render_testgen.h"

namespace {

using Listed = std::vector<std::pair<uint32_t, int>>;

// The stored entries, GLlev1Load and GLpreloadAdd must all use this one id. The load is also
// handed the id plus 256, here 0x5100.
constexpr uint32_t kPreloadLevel = 0x5000;

// Reads by index until GLpreloadEntry returns false, so both the order and any duplicate show up
// in a comparison. An empty list gives an empty vector.
Listed listed() {
  Listed out;
  TXpreloadEntry e{};
  for (int i = 0; GLpreloadEntry(i, e); ++i) out.emplace_back(e.id, e.type);
  return out;
}

// Walks the list to its end; the first index from which nothing can add references any more.
int walk() {
  // -1 means that no start of a simple tail is known yet.
  int simpleFrom = -1;
  // The count is read again on every pass because GLpreload(i) can insert entries behind i; a
  // count taken once would end the walk early.
  for (int i = 0; i < GLpreloadCount(); ++i) {
    if (simpleFrom < 0 && GLpreloadNowSimple(i)) simpleFrom = i;
    GLpreload(i);
    // Asked again after the load, since loading entry i may have brought in entries that can still
    // add references; a start found earlier is then dropped.
    if (!GLpreloadNowSimple(i)) simpleFrom = -1;
  }
  // With no simple index inside the list the answer is the count itself, one past the last entry.
  return simpleFrom < 0 ? GLpreloadCount() : simpleFrom;
}

// Runs the preload list against the recording driver, with ids served from memory by the helpers
// below, so that a test can compare the list, the loaded entries and the driver calls.
class Preload : public ::testing::Test {
 protected:
  void SetUp() override {
    GLoptionsReset();
    GLspr3Init();
    GLlev1Init();
    GLrenderRecReset();
    // Registration has to come before GLrenderFind("REC") below, which looks the driver up by
    // name.
    GLrenderRecRegister();
    GLrenderInit(0u);
    ASSERT_TRUE(GLrenderInit(nullptr, GLrenderFind("REC"), 2, 0));
    GLpreloadClear();
    // texture() builds its entries with colour index 3, so that table must be served before a
    // texture is loaded.
    stored.serve(tools::colourTableId(3), tools::buildColourTable(tools::testPalette()));
  }
  // The list is cleared while the driver is still up, because clearing calls the driver's Flush;
  // only then is the driver shut down and unregistered.
  void TearDown() override {
    GLpreloadClear();
    GLrenderExit();
    GLrenderRecUnregister();
    GLrenderRecReset();
    GLoptionsReset();
  }

  void texture(uint32_t id) {
    tools::TextureSpec desc;
    desc.width = desc.height = 4;
    // 16 texels fill the 4 by 4 picture; a change of size must change this count too.
    desc.texels = tools::Bytes(16, 5);
    desc.colourIndex = 3;
    stored.serve(id, tools::buildTexture(desc));
  }
  void sample(uint32_t id) {
    tools::SampleSpec desc;
    desc.pcm8 = {1, 2, 3, 4};
    stored.serve(id, tools::buildSample(desc));
  }
  std::vector<std::string> preloadCalls() const { return GLrenderRec().callsNamed("preload"); }

  // Members are destroyed in reverse order, so the log capture and the crash hook outlive the
  // session and the served entries. TearDown runs before any of them goes.
  testsupport::ThrowingCrashHook crash;
  testsupport::LogCapture log;
  tools::EngineSession session{8u << 20};
  tools::StoredTestEntries stored;
  tools::Spr3TestEntries models;
};

// A figure of two mesh parts with sound frames; with flag 0x400 (mesh groups) or without.
tools::Bytes figure(bool groups, std::vector<uint32_t> meshes, std::vector<uint32_t> sounds) {
  tools::Spr3Builder b;
  // With groups, every mesh gets group value 1; without, the optional stays empty, which is what
  // keeps the sounds out of the walk.
  for (const uint32_t m : meshes) b.mesh(m, std::nullopt, groups ? std::optional<uint32_t>(1) : std::nullopt);
  tools::Spr3FrameSpec frame;
  // One frame refers to all meshes, by their index in the order added above.
  for (size_t i = 0; i < meshes.size(); ++i) frame.records.push_back(tools::Spr3Record::part(0, uint8_t(i), 0, {}));
  b.frame(frame);
  for (const uint32_t s : sounds) b.sound(0.5f, s);
  return b.build();
}

// An env of 0 stands for no second texture: 0x901 is built that way in the walk test, and no id 0
// turns up in the expected list.
tools::Bytes mesh(uint32_t texture, uint32_t env) {
  tools::Obj3Builder b;
  tools::Obj3MaterialSpec m = tools::obj3Material("skin", texture);
  m.envTexture = env;
  b.material(m);
  b.material(tools::obj3Material("plain", 0));
  b.textureSet({.key = 0, .packed = false});
  b.lod(1e30f, {tools::obj3Box({-8, -8, -8}, {8, 8, 8}, 0)});
  return b.build();
}

tools::Lev1Output level() {
  tools::Lev1Builder b;
  b.addMaterial({.name = "stone", .texture = 0x1002});
  // The room uses only "stone", yet the textures of "metal" and "glass" are expected in the list
  // too: a level brings in its materials whether or not a wall shows them.
  b.addMaterial({.name = "metal", .texture = 0x1003});
  b.addMaterial({.name = "glass", .texture = 0x1004});
  b.addRoom({.name = "room", .planes = tools::lev1BoxPlanes({0, -128, 0}, {256, 0, 256}), .material = "stone"});
  b.addLight({.pos = {128, -64, 128}, .range = 300});
  // The first argument is the id of the first lightmap; the six walls of the box take 0xC0000000
  // to 0xC0000005.
  b.bakeLightmaps(0xC0000000u, false, 256.0f);
  return b.build();
}

TEST_F(Preload, WalkLoadsTheWholeTreeOnceInInsertionOrder) {
  models.spr3(0x700, figure(true, {0x900, 0x901}, {0x200, 0x201}));
  // Shares mesh 0x900 with the first figure, so a second listing of it would show.
  models.spr3(0x701, figure(false, {0x900}, {0x202}));
  models.obj3(0x900, mesh(0x1000, 0x1001));
  models.obj3(0x901, mesh(0x1000, 0));
  for (const uint32_t t : {0x1000u, 0x1001u, 0x1002u, 0x1003u, 0x1004u}) texture(t);
  for (const uint32_t s : {0x200u, 0x201u, 0x202u}) sample(s);
  const tools::Lev1Output built = level();
  tools::Lev1TestEntries levelEntries(kPreloadLevel, built);
  TXlev1Loaded loaded;
  GLlev1Load(kPreloadLevel, kPreloadLevel + 256, loaded);

  GLpreloadAdd(0x700);
  GLpreloadAdd(0x701);
  GLpreloadAdd(kPreloadLevel);
  const int simpleFrom = walk();

  // Sounds and textures arrive with a type and go behind the last known entry, ahead of those
  // still unknown. The meshes arrive untyped and wait at the end, so 0x900 and 0x901 come after
  // the level and its textures.
  Listed expected = {{0x700, 7},          {0x200, 2},  {0x201, 2},  {0x701, 7},
                     {kPreloadLevel, 10}, {0x1002, 4}, {0x1003, 4}, {0x1004, 4}};
  for (uint32_t k = 0; k < 6; ++k) expected.emplace_back(0xC0000000u + k, 4);  // one lightmap per wall
  expected.insert(expected.end(), {{0x900, 9}, {0x1000, 4}, {0x1001, 4}, {0x901, 9}});
  EXPECT_EQ(listed(), expected);
  EXPECT_EQ(simpleFrom, int(expected.size())) << "only past the last mesh can nothing add references";
  EXPECT_FALSE(GLpreloadNowSimple(int(expected.size()) - 1));
  std::vector<std::string> handed;
  // Type 4 marks the textures: three from materials, six lightmaps and two from the meshes make 11
  // expected calls.
  for (const auto& [id, type] : expected)
    if (type == 4) {
      char call[40];
      std::snprintf(call, sizeof call, "preload %08x 0", id);
      handed.push_back(call);
    }
  // Both sides are sorted, so the check covers which calls were made and how often, not their
  // order.
  std::sort(handed.begin(), handed.end());
  auto calls = preloadCalls();
  std::sort(calls.begin(), calls.end());
  EXPECT_EQ(calls, handed) << "each texture handed to the driver once";
  EXPECT_NE(GLmemFind(0x201, 0), nullptr);
  EXPECT_EQ(GLmemFind(0x202, 0), nullptr) << "sound frames of a figure without mesh groups are not walked";
  GLlev1Unload(loaded);
}

TEST_F(Preload, InsertionRules) {
  using Op = std::function<void()>;
  // The id is captured by value because the operation runs long after this lambda has returned.
  auto add = [](uint32_t id) -> Op { return [id] { GLpreloadAdd(id); }; };
  auto typed = [](uint32_t id, int type) -> Op { return [id, type] { GLpreloadAddTyped(id, type); }; };
  struct Case {
    const char* what;
    std::vector<Op> ops;
    Listed expected;
  } const cases[] = {
      {"a first known type goes to the front, unknown ids after the last unknown entry",
       {add(1), typed(2, 7), add(3)},
       {{2, 7}, {1, -1}, {3, -1}}},
      {"with no unknown entry at the end", {typed(2, 7), add(3)}, {{2, 7}, {3, -1}}},
      {"a known type follows the last known entry",
       {add(1), typed(2, 9), add(3), typed(4, 2)},
       {{2, 9}, {4, 2}, {1, -1}, {3, -1}}},
      {"an unknown type added with a type goes to the end",
       {typed(2, 9), add(1), typed(5, -1)},
       {{2, 9}, {1, -1}, {5, -1}}},
      {"a listed unknown entry gets its type and keeps its place", {add(1), add(3), typed(1, 9)}, {{1, 9}, {3, -1}}},
      {"a listed known entry keeps its type", {typed(2, 9), typed(2, 7), add(2)}, {{2, 9}}},
      {"an id added twice is listed once", {add(1), add(1)}, {{1, -1}}},
  };
  for (const Case& c : cases) {
    GLpreloadClear();
    for (const Op& op : c.ops) op();
    EXPECT_EQ(listed(), c.expected) << c.what;
  }
}

TEST_F(Preload, TextureBitsPickTheVariantThatExists) {
  // The option is defined here, before the loop sets it.
  GLoptionsDefine("render_tex_bits");
  struct Case {
    int bits;
    bool has2, has4;
    // The variant's id is the plain id plus 0x2000000 for bits 1 or 0x4000000 for bits 2. Bits 2
    // falls back to the smaller variant and then to the plain id; bits 1 does not reach up to the
    // larger one.
    uint32_t listedId;
  } const cases[] = {
      {0, true, true, 0x1000},   {1, true, true, 0x2001000}, {2, true, true, 0x4001000}, {2, true, false, 0x2001000},
      {2, false, false, 0x1000}, {1, false, true, 0x1000},   {-1, true, true, 0x1000},
  };
  texture(0x1000);
  for (const Case& c : cases) {
    // Served entries stay from row to row, so each row either serves or removes both variants.
    c.has2 ? texture(0x2001000) : stored.remove(0x2001000);
    c.has4 ? texture(0x4001000) : stored.remove(0x4001000);
    GLoptionsSet("render_tex_bits", c.bits);
    GLpreloadClear();
    GLpreloadAddTyped(0x1000, 4);
    EXPECT_EQ(listed(), (Listed{{c.listedId, 4}})) << c.bits << " " << c.has2 << c.has4;
  }
  GLpreloadClear();
  texture(0x95000000u);
  // This is 0x95000000 plus 0x4000000, served so that a variant could be found if the id range did
  // not rule it out.
  texture(0x99000000u);
  GLoptionsSet("render_tex_bits", 2);
  GLpreloadAddTyped(0x95000000u, 4);
  EXPECT_EQ(listed(), (Listed{{0x95000000u, 4}})) << "ids from 0x90000000 have no variants";
}

TEST_F(Preload, AnimationFrameAddsTheRunOfExistingFramesOnce) {
  // Frame 5 is left out, so the run around frame 3 ends at 4 and does not reach 6. The requested
  // frame is listed first, then 1, 2 and 4.
  for (const uint32_t k : {1u, 2u, 3u, 4u, 6u}) texture(0x80001200u + k);
  GLpreloadAddTyped(0x80001203u, 4);
  const Listed expected = {{0x80001203u, 4}, {0x80001201u, 4}, {0x80001202u, 4}, {0x80001204u, 4}};
  EXPECT_EQ(listed(), expected);
  GLpreloadAddTyped(0x80001206u, 4);
  EXPECT_EQ(GLpreloadCount(), 5) << "the run is there already; only the new frame is added";
}

TEST_F(Preload, NopreloadLoadsAndAddsNothing) {
  platform::FakeEnvironment env;
  env.set("GLOPTIONS", "nosound nopreload");
  // Declared after env, so the real environment is back before the fake one is destroyed.
  platform::ScopedBackend<platform::Environment> scoped(platform::environmentSeam(), env);
  // The mesh does exist, so only the option can explain why it is neither typed nor loaded.
  models.obj3(0x900, mesh(0x1000, 0));
  GLpreloadAdd(0x900);
  GLpreload(0);
  EXPECT_EQ(listed(), (Listed{{0x900, -1}}));
  EXPECT_EQ(GLmemFind(0x900, 0), nullptr);
}

TEST_F(Preload, ClearFlushesTheDriverAndTurnsTheLoadLogOff) {
  texture(0x1000);
  texture(0x1001);
  GLpreloadAddTyped(0x1000, 4);
  GLbitGetWarning(true);
  GLpreload(0);
  EXPECT_TRUE(log.contains("bit load"));
  // Drops the calls recorded so far, so that the single Flush below belongs to this clear.
  GLrenderRec().calls.clear();
  GLpreloadClear();
  EXPECT_EQ(GLpreloadCount(), 0);
  EXPECT_EQ(GLrenderRec().callsNamed("Flush").size(), 1u);
  log.clear();
  // 0x1001 has not been loaded yet, so this fetch is a fresh load that would be logged if the
  // switch were still on.
  GLbitGet(0x1001, 0, 4, 12);
  EXPECT_FALSE(log.contains("bit load"));
}

TEST_F(Preload, IndicesOutsideTheListOnlyLog) {
  GLpreloadAdd(0x900);
  // With one entry listed, 1 is the first index past the end.
  for (const int i : {-1, 1, 1000}) {
    log.clear();
    GLpreload(i);
    EXPECT_TRUE(log.contains("GLpreload")) << i;
  }
  EXPECT_EQ(listed(), (Listed{{0x900, -1}}));
  // The two sides differ: a negative index is not simple, while one past the end is, as nothing is
  // left there to add references.
  EXPECT_FALSE(GLpreloadNowSimple(-5));
  EXPECT_TRUE(GLpreloadNowSimple(1));
}

}  // namespace
