// Model drawing through the driver table.
#include "model/xspr3_draw.h"

uint32_t GLspr3ObjSpecular = 0;
CXmat4 GLspr3EnvMatrix = CXmat4::_I;
const TXspr3* GLspr3Current = nullptr;
const float* GLspr3CurrentVal = nullptr;

void GLspr3DrawObj(unsigned, int, unsigned, const CXmatTransform3&, float) {}
void GLspr3DrawObj(const CXobj3View&, int, unsigned, const CXmatTransform3&, float) {}
void GLspr3DrawObj(unsigned, int, std::span<const uint8_t>, const CXmatTransform3&, float) {}
void GLspr3DrawObj(const CXobj3View&, int, std::span<const uint8_t>, const CXmatTransform3&, float) {}
void GLspr3DrawObjScaleUV(unsigned, int, unsigned, const CXmatTransform3&, float, float, float) {}
void GLspr3DrawObjScaleUV(const CXobj3View&, int, unsigned, const CXmatTransform3&, float, float, float) {}
void GLspr3DrawSpr(unsigned, float, const CXmatTransform3&, const float*, int, const TXspr3Var*, TXspr3PartCallback,
                   TXspr3MergeCallback, unsigned) {}
void GLspr3DrawSprScaleUV(unsigned, float, const CXmatTransform3&, float, float, const float*, int, const TXspr3Var*,
                          TXspr3PartCallback, TXspr3MergeCallback) {}
void GLspr3DrawSprBound(unsigned, float, const CXmatTransform3&, int, const TXspr3Var*) {}
void GLspr3DrawSprCheck(unsigned, float, const CXmatTransform3&, int, const TXspr3Var*, TXspr3PartCallback, unsigned) {}
