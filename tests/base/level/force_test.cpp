// Force fields: the force gathered at a position and the strongest field there, across field kinds, grid changes
// and slot management.
#include <gtest/gtest.h>

#include <functional>

#include "level/xforcefield.h"

namespace {

// Value-initialising f zeroes sphere, radius and radial, so the result is a box unless sphereField
// changes it. half is the half-extent on each axis: half 1 around 50 reaches from 49 to 51.
TXforcefield boxField(CXvec3 c, float half, CXvec3 force, bool additive = true, float falloff = 0) {
  TXforcefield f{};
  f.centre[0] = c.x, f.centre[1] = c.y, f.centre[2] = c.z;
  f.half[0] = f.half[1] = f.half[2] = half;
  f.force[0] = force.x, f.force[1] = force.y, f.force[2] = force.z;
  f.additive = additive;
  f.falloff = falloff;
  return f;
}
// Starts from a box of zero size, so only radius gives the field its reach. These fields are
// additive in every case.
TXforcefield sphereField(CXvec3 c, float radius, CXvec3 force, bool radial = false, float falloff = 0) {
  TXforcefield f = boxField(c, 0, force, true, falloff);
  f.sphere = 1;
  f.radius = radius;
  f.radial = radial;
  return f;
}

// Set up anew for each table row, so slot numbers start at 0 again and no field leaks into the
// next row. The level box runs from 0 to 100 on each axis.
struct Fields {
  Fields() { GLforcefieldInit({0, 0, 0}, {100, 100, 100}); }
  ~Fields() { GLforcefieldExit(); }
};

TEST(Forcefield, QueryAndFindTable) {
  const CXvec3 p{50, 50, 50};
  const struct {
    const char* name;
    std::function<void()> setup;
    CXvec3 at;
    CXvec3 want;
    int find;  // expected slot, -1 none
  } cases[] = {
      {"replacing and additive fields in list order (last added first)",
       [&] {
         // Starting from (5, 5, 5), the last field gives (5, 5, 8), the replacing one discards
         // that for (0, 2, 0), and this one makes it (1, 2, 0). Find ignores the order and picks
         // slot 2, whose strength of 3 is the largest.
         GLforcefieldAdd(boxField(p, 1, {1, 0, 0}));
         GLforcefieldAdd(boxField(p, 1, {0, 2, 0}, false));
         GLforcefieldAdd(boxField(p, 1, {0, 0, 3}));
       },
       p,
       {1, 2, 0},
       2},
      {"a field whose weight is <= 0 does nothing",
       [&] {
         // At distance 2 the weight is 1 - 2 * 0.5 = 0. A replacing field that still applied would
         // leave zero force instead of the initial 5s.
         GLforcefieldAdd(boxField(p, 3, {1, 0, 0}, false, 0.5f));
       },
       p + CXvec3{2, 0, 0},
       {5, 5, 5},
       -1},
      {"radial, weighted by the distance",
       [&] {
         // The weight is 1 - 2 * 0.25 = 0.5, and the force's length 3 is applied away from the
         // centre, so x gains 1.5.
         GLforcefieldAdd(sphereField(p, 3, {0, 0, 3}, true, 0.25f));
       },
       p + CXvec3{2, 0, 0},
       {6.5f, 5, 5},
       0},
      {"radial at its centre pushes nothing",
       [&] {
         // There is no outward direction at the centre, yet the field still counts as found.
         GLforcefieldAdd(sphereField(p, 3, {0, 0, 3}, true));
       },
       p,
       {5, 5, 5},
       0},
      {"equal strengths: the first in the cell list",
       [&] {
         GLforcefieldAdd(boxField(p, 1, {0, 1, 0}));
         GLforcefieldAdd(boxField(p, 1, {1, 0, 0}));
       },
       p,
       {6, 6, 5},
       1},
      {"past the level box",
       [&] {
         // The field itself reaches x = 104, so only the level box keeps the point at 101 out of
         // it.
         GLforcefieldAdd(boxField({99, 50, 50}, 5, {1, 0, 0}));
       },
       {101, 50, 50},
       {5, 5, 5},
       -1},
      {"setting a larger radius re-enters the grid",
       [&] {
         // The point is 8 away, outside the radius the field was first entered with. Changing the
         // stored radius alone would not make the field reachable from that point's cell.
         const int s = GLforcefieldAdd(sphereField(p, 1, {1, 0, 0}));
         TXforcefield f;
         GLforcefieldGet(s, f);
         f.radius = 9;
         GLforcefieldSet(s, f);
       },
       p + CXvec3{8, 0, 0},
       {6, 5, 5},
       0},
      {"remove then add reuses the slot",
       [&] {
         GLforcefieldAdd(boxField(p, 1, {1, 0, 0}));
         const int s = GLforcefieldAdd(boxField(p, 1, {0, 1, 0}));
         GLforcefieldRemove(s);
         EXPECT_EQ(GLforcefieldAdd(boxField(p, 1, {0, 0, 1})), s);
       },
       p,
       {6, 5, 6},
       1},
      {"the 101st field is refused",
       [&] {
         // The fillers have no force and lie far from p, so a change there could only come from
         // the refused field.
         for (int i = 0; i < kForcefieldSlots; ++i) ASSERT_EQ(GLforcefieldAdd(boxField({10, 10, 10}, 1, {0, 0, 0})), i);
         EXPECT_EQ(GLforcefieldAdd(boxField(p, 1, {1, 0, 0})), -1);
       },
       p,
       {5, 5, 5},
       -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fields fields;
    c.setup();
    // A non-zero start tells adding, replacing and doing nothing apart.
    CXvec3 force{5, 5, 5};
    GLforcefieldQuery(c.at, force);
    EXPECT_NEAR(force.x, c.want.x, 1e-5);
    EXPECT_NEAR(force.y, c.want.y, 1e-5);
    EXPECT_NEAR(force.z, c.want.z, 1e-5);
    EXPECT_EQ(GLforcefieldFind(c.at), c.find);
  }
}

TEST(Forcefield, BadAndFreeSlotsAreLeftAlone) {
  Fields fields;
  const int s = GLforcefieldAdd(boxField({50, 50, 50}, 1, {1, 0, 0}));
  GLforcefieldRemove(s);
  // The 7s are markers: a Get that wrote anything for a bad slot would overwrite them.
  TXforcefield out = boxField({7, 7, 7}, 7, {7, 7, 7});
  for (const int slot : {-1, s, kForcefieldSlots, 5000}) {
    GLforcefieldGet(slot, out);
    EXPECT_EQ(out.centre[0], 7);
    // Setting a removed slot must not bring it back to life; the In check below and the Find after
    // the loop would both see it.
    GLforcefieldSet(slot, boxField({50, 50, 50}, 1, {1, 0, 0}));
    GLforcefieldRemove(slot);
    EXPECT_FALSE(GLforcefieldIn(slot, {50, 50, 50}));
  }
  EXPECT_EQ(GLforcefieldFind({50, 50, 50}), -1);
  // In: strict inside on every axis.
  const int b = GLforcefieldAdd(boxField({50, 50, 50}, 1, {1, 0, 0}));
  // With half 1 the face lies at x = 51, and a point exactly on it is already outside.
  EXPECT_TRUE(GLforcefieldIn(b, {50.9f, 50, 50}));
  EXPECT_FALSE(GLforcefieldIn(b, {51, 50, 50}));
}

}  // namespace
