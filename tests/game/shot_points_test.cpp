// Where a character's shots leave: a person's shot point is the top of its figure's point through its own turn and
// its parents' placement, its eye where the figure lacks the point or the model is no figure.
#include <cmath>
#include <string>

#include "core/xcrc32.h"
#include "game/scripts/player/sl_person.h"
#include "level_fx_fixture.h"
#include "tools/lib/model/spr3_testgen.h"
#include "tools/lib/model/spr3_text.h"

struct o_sptest_person : o_person {};

namespace shot_points_test {

constexpr uint32_t kFigure = 0x00057E10, kPlainMesh = 0x00057E11;

// A body 1.8 tall on its origin with one point, key 3, off every axis.
constexpr const char* kFigureText = R"(
mesh 0x00057E11 sptest_body
  material m colour=0.5,0.5,0.5
  lod inf
    box -0.3 -1.8 -0.3 0.3 0 0.3 material=m format=32

figure 0x00057E10 sptest_figure
  rate 30
  uses sptest_body
  root motion - t=0,0,0
  part body motion mesh=sptest_body
  check gun body key=3 radius=0.1 t=0.5,-1.2,0.3
  sequence stand length=1
    key body s 0 1
    key body s 1 1
)";

o_sptest_person* personInit(o_sptest_person* self, int model, r_vector& at) {
  fE_person__666init(self, model, at, 0);
  return self;
}

class ShotPoints : public LevelFx {
 protected:
  void SetUp() override {
    LevelFx::SetUp();
    SLregisterPerson();
    if (!GLslcppClassFind(GLcrc32("sptest_person")))
      SLclass<o_sptest_person, o_person>("sptest_person", 3).init<&personInit>().add();
    for (const tools::ModelEntry& m : tools::spr3ParseDescription(kFigureText))
      m.figure ? models_.spr3(m.id, m.data) : models_.obj3(m.id, m.data);
    loadOneRoom({});
  }
  void TearDown() override {
    GLslcppDestroyAllObjects();
    LevelFx::TearDown();
  }
  static o_sptest_person* person(uint32_t model, CXvec3 at, float yaw) {
    r_vector p{at.x, at.y, at.z};
    auto* o = static_cast<o_sptest_person*>(SL_newByName<int, r_vector&>("sptest_person", int(model), p));
    o->angles = {0, yaw, 0};
    return o;
  }
  tools::Spr3TestEntries models_;
};

TEST_F(ShotPoints, APersonsShotPointIsItsFiguresPointTurnedAndPlacedWithItsParentsElseItsEye) {
  const struct {
    const char* name;
    uint32_t model;
    int point;
    float yaw;
    bool parented;  // under a parent at (2, 0, 4) turned 90 degrees, standing (1, 0, 0) from it
    CXvec3 expected;
    bool eye;
  } rows[] = {
      {"yaw 0", kFigure, 3, 0, false, {10.5f, -2.2f, 10.3f}, false},
      {"yaw 90", kFigure, 3, 90, false, {10.3f, -2.2f, 9.5f}, false},
      {"under a parent", kFigure, 3, 0, true, {2.3f, -1.2f, 2.5f}, false},
      {"point missing", kFigure, 7, 90, false, {}, true},
      {"no figure", kPlainMesh, 3, 90, false, {}, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    o_sptest_person* p = person(r.model, r.parented ? CXvec3{1, 0, 0} : CXvec3{10, -1, 10}, r.yaw);
    if (r.parented) {
      o_sptest_person* carrier = person(kPlainMesh, {2, 0, 4}, 90);
      p->parent = static_cast<TXslObject*>(carrier);
    }
    r_vector out{0, 0, 0};
    SL_call(p, slot_person_getShotPosition, out, r.point);
    const CXvec3 expected = r.eye ? p->position + p->augen : r.expected;
    EXPECT_NEAR(out.x, expected.x, 1e-4f);
    EXPECT_NEAR(out.y, expected.y, 1e-4f);
    EXPECT_NEAR(out.z, expected.z, 1e-4f);
    if (!r.eye) {
      EXPECT_GT(std::abs(out.x - (p->position.x + p->augen.x)), 0.1f) << "not the eye";
    }
  }
}

}  // namespace shot_points_test
