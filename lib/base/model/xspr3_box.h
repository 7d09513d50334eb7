// Model boxes outside the drawing: an animated model's header box, or the box a static mesh's first vertex set
// spans (packed formats: what the format can hold; the float format: its vertices).
#pragma once

#include "math/xvector.h"
#include "model/xspr3_format.h"

// True when entry id exists (cached or in a file) with this kind and class.
bool GLspr3IsKind(unsigned id, unsigned kind, unsigned cls);
// The box of the first sub-object of the most detailed level. Packed sets span offset .. (2^f - 1) x scale +
// offset; a float set (format 32) is boxed by its vertices (an empty set: the empty box at the offset).
void GLobj3VertexSetBox(const CXobj3View& mesh, CXvec3& min, CXvec3& max);
// Box of model id: an animated model's header box or a mesh's vertex-set box; false (outputs untouched) for an id
// that is neither.
bool GLspr3GetModelBox(unsigned id, CXvec3& min, CXvec3& max);
