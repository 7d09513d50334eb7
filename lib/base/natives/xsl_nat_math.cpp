// Natives: random numbers from the project generator and the math functions in degrees.
#include <cmath>

#include "core/xrandom.h"
#include "natives/xsl_natives.h"

namespace xsl_nat_math {
namespace {
constexpr TXslNativeName kNames[] = {
    {"fB_random", SL_nativeArity(&fB_random)}, {"fC_fpow", SL_nativeArity(&fC_fpow)},
    {"fB_sin", SL_nativeArity(&fB_sin)},       {"fB_cos", SL_nativeArity(&fB_cos)},
    {"fB_asin", SL_nativeArity(&fB_asin)},     {"fB_acos", SL_nativeArity(&fB_acos)},
};
static_assert(SL_nativeNamesFit(kNames));
}  // namespace
}  // namespace xsl_nat_math

// 0 (and any n that would divide by zero) gives 0.
int fB_random(int n) { return n == 0 ? 0 : GLrandom() % n; }
float fC_fpow(float x, float y) { return std::pow(x, y); }
float fB_sin(float degrees) { return std::sin(degrees * kSlDegToRad); }
float fB_cos(float degrees) { return std::cos(degrees * kSlDegToRad); }
float fB_asin(float x) { return std::asin(x) * kSlRadToDeg; }
float fB_acos(float x) { return std::acos(x) * kSlRadToDeg; }
