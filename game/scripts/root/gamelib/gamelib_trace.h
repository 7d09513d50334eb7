// The script library's combined trace: the level and the models of the object grid's objects.
#pragma once

#include <cstdint>

#include "natives/xsl_natives.h"

// from .. from + delta against the level and the objects (skipping `ignore`). When the level hit is not nearer
// than the object hit: entity = null, object and part from the object test, the object fraction. Else object =
// null, entity = the entity object hit (null for static level), the level fraction.
float fG_traceline(r_vector& from, r_vector& delta, uint32_t ignore, uint32_t& object, uint32_t& part,
                   uint32_t& entity);
