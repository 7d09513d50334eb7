// Scan converters of the software rasterizer: one loop per poly type writing a horizontal run of 16-bit pixels,
// with the tables they read (lit colour tables, the 4:4:4 alpha table, blend masks, leftover reciprocals).
// The affine loops advance texel addresses by carries of the fixed-point fractions, so they hold no multiply or
// shift; the perspective loops fetch each run of up to 16 texels by direct index (on AVX2 lanes where the processor
// has them), the same texels the carries reach.
#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "render/soft/xrender_soft.h"

namespace XSoft {

sw_pixel_format fmt;
std::array<software_color_table, kMaxColorTables> software_color_tables;
unsigned num_software_color_tables = 0;
unsigned cur_color_tint = 0;
bool color_tint_on = false;
std::array<uint16_t, 4096> alpha_table{};
uint32_t pre_blend_and = 0, post_blend_and = 0;
float red_clight_mul = 0, green_clight_mul = 0, blue_clight_mul = 0;
std::array<float, 64> inverse_leftover_lookup{};

const uint16_t* sw_texture_ptr = nullptr;
uint32_t sw_twidth_log2 = 0;
int32_t sw_texture_width = 0, sw_texture_height = 0;
uint16_t sw_holy_color = 0;
float cur_s_width = 0, cur_t_height = 0;
bool sw_texture_wrap = false;
bool sw_span_wrap = false;
int32_t sw_wrap_ds = 0, sw_wrap_dt = 0;
bool sw_modulate_double = false, sw_modulate_keyed = false;
bool sw_span_modulate_double = false, sw_span_modulate_keyed = false;
bool sw_add_tinted = false, sw_span_add_tinted = false;
uint16_t sw_add_colour = 0, sw_span_add_colour = 0;

uint32_t dsdx_frac = 0, dtdx_frac = 0;
int32_t s_t_carry[2] = {0, 0};
int32_t dldx_fixed = 0;
int32_t s_mask = 0, t_mask = 0;
long num_subdivisions = 0, num_leftover = 0;
int32_t left_s = 0, left_t = 0, right_s = 0, right_t = 0;
float soz_right = 0, toz_right = 0, ooz_right = 0;
sw_grads cur_grads;
uint64_t sw_pixels_drawn = 0;

namespace {

void mask_to_channel(uint32_t mask, uint32_t& shift, uint32_t& bits) {
  shift = 0;
  bits = 0;
  if (mask == 0) return;
  while (((mask >> shift) & 1u) == 0) ++shift;
  while (shift + bits < 32 && ((mask >> (shift + bits)) & 1u) != 0) ++bits;
}

// One channel's share of a table entry: the bits of the channel found in `part`, scaled and rounded.
uint32_t scaled_part(uint32_t part, uint32_t mask, uint32_t shift, double scale) {
  const uint32_t value = (part & mask) >> shift;
  const auto lit = static_cast<uint32_t>(value * scale + 0.5);
  return (lit << shift) & mask;
}

}  // namespace

sw_pixel_format sw_format_from_masks(uint32_t red, uint32_t green, uint32_t blue) {
  sw_pixel_format f;
  f.red_mask = red;
  f.green_mask = green;
  f.blue_mask = blue;
  mask_to_channel(red, f.red_shift, f.red_bits);
  mask_to_channel(green, f.green_shift, f.green_bits);
  mask_to_channel(blue, f.blue_shift, f.blue_bits);
  f.red_clight_mul = static_cast<float>(red >> f.red_shift);
  f.green_clight_mul = static_cast<float>(green >> f.green_shift);
  f.blue_clight_mul = static_cast<float>(blue >> f.blue_shift);
  return f;
}

void generate_color_table(software_color_table* table, const sw_pixel_format* f, double r, double g, double b) {
  for (int l = 0; l < 32; ++l) {
    const double level = l / 31.0;
    for (uint32_t v = 0; v < 256; ++v) {
      for (int half = 0; half < 2; ++half) {
        const uint32_t part = half == 0 ? v : v << 8;
        const uint32_t entry = scaled_part(part, f->red_mask, f->red_shift, level * r) |
                               scaled_part(part, f->green_mask, f->green_shift, level * g) |
                               scaled_part(part, f->blue_mask, f->blue_shift, level * b);
        (half == 0 ? table->low : table->high)[l][v] = entry;
      }
    }
  }
}

unsigned register_color_tint(float r, float g, float b) {
  if (num_software_color_tables >= kMaxColorTables) return 0;
  generate_color_table(&software_color_tables[num_software_color_tables], &fmt, r, g, b);
  return num_software_color_tables++;
}

void set_color_tint(unsigned long t) {
  color_tint_on = t != 0;
  if (t != cur_color_tint && t < num_software_color_tables) cur_color_tint = static_cast<unsigned>(t);
}

void init_color_tints() {
  const sw_pixel_format& f = fmt;
  for (uint32_t i = 0; i < 4096; ++i) {
    const auto channel = [](uint32_t nibble, uint32_t bits, uint32_t shift) {
      return bits > 8 ? 0u : ((nibble << 4) >> (8 - bits)) << shift;
    };
    alpha_table[i] = static_cast<uint16_t>(channel((i >> 8) & 15, f.red_bits, f.red_shift) |
                                           channel((i >> 4) & 15, f.green_bits, f.green_shift) |
                                           channel(i & 15, f.blue_bits, f.blue_shift));
  }
  const auto lowBitCleared = [](uint32_t bits, uint32_t shift) { return bits ? ((1u << bits) - 2) << shift : 0u; };
  const uint32_t pre = (lowBitCleared(f.red_bits, f.red_shift) | lowBitCleared(f.green_bits, f.green_shift) |
                        lowBitCleared(f.blue_bits, f.blue_shift)) &
                       0xFFFF;
  pre_blend_and = pre | (pre << 16);
  post_blend_and = (pre >> 1) | ((pre >> 1) << 16);
  red_clight_mul = static_cast<float>((1u << f.red_bits) - 1);
  green_clight_mul = static_cast<float>((1u << f.green_bits) - 1);
  blue_clight_mul = static_cast<float>((1u << f.blue_bits) - 1);
  generate_color_table(&software_color_tables[0], &f, 1.0, 1.0, 1.0);
  sw_modulate_init(f);
  sw_alpha_init(f);
  num_software_color_tables = 1;
  cur_color_tint = 0;
  set_color_tint(0);
}

void inverse_leftover_lookup_init() {
  inverse_leftover_lookup[0] = 0.0f;
  for (int i = 1; i < 64; ++i) inverse_leftover_lookup[i] = 1.0f / static_cast<float>(i);
}

namespace {

// Per-pixel steps of the texel walk: the fractional steps in the high halves, and the whole-texel index steps
// without and with a carry out of t's fraction (a row further).
struct Steps {
  uint32_t ds_frac, dt_frac;
  int32_t carry_row, carry_none;
};

Steps make_steps(int32_t ds, int32_t dt, uint32_t log2) {
  Steps k;
  k.ds_frac = static_cast<uint32_t>(ds) << 16;
  k.dt_frac = static_cast<uint32_t>(dt) << 16;
  k.carry_none = (dt >> 16) * (int32_t{1} << log2) + (ds >> 16);
  k.carry_row = k.carry_none + (int32_t{1} << log2);
  return k;
}

void store_steps(const Steps& k) {
  dsdx_frac = k.ds_frac;
  dtdx_frac = k.dt_frac;
  s_t_carry[0] = k.carry_row;
  s_t_carry[1] = k.carry_none;
}

Steps global_steps() { return Steps{dsdx_frac, dtdx_frac, s_t_carry[0], s_t_carry[1]}; }

}  // namespace

void sw_set_steps(int32_t ds, int32_t dt) { store_steps(make_steps(ds, dt, sw_twidth_log2)); }

namespace {

// The texels of a run: texel ((s + k ds) >> 16, (t + k dt) >> 16) for k < count, the same texels the carry walk
// reaches from (s, t) by those steps.
void texel_run_scalar(const uint16_t* tex, uint32_t log2, int32_t s, int32_t t, int32_t ds, int32_t dt, long count,
                      uint16_t* out) {
  for (long k = 0; k < count; ++k, s += ds, t += dt) out[k] = tex[(s >> 16) + ((t >> 16) << log2)];
}

// Eight texel indices from lanes of s and t.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i texel_indices(__m256i s, __m256i t, __m128i log2) {
  return _mm256_add_epi32(_mm256_srai_epi32(s, 16), _mm256_sll_epi32(_mm256_srai_epi32(t, 16), log2));
}

// The indices of a run of up to 16 texels on AVX2 lanes, then the texels by plain loads (only the run's own: a
// texel past its end need not lie in the texture).
[[gnu::target("avx2")]] void texel_run_avx2(const uint16_t* tex, uint32_t log2, int32_t s, int32_t t, int32_t ds,
                                            int32_t dt, long count, uint16_t* out) {
  const __m128i shift = _mm_cvtsi32_si128(static_cast<int>(log2));
  const __m256i k = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i eight_ds = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(ds) * 8u));
  const __m256i eight_dt = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(dt) * 8u));
  __m256i vs = _mm256_add_epi32(_mm256_set1_epi32(s), _mm256_mullo_epi32(k, _mm256_set1_epi32(ds)));
  __m256i vt = _mm256_add_epi32(_mm256_set1_epi32(t), _mm256_mullo_epi32(k, _mm256_set1_epi32(dt)));
  alignas(32) int32_t index[16];
  for (long done = 0; done < count; done += 16) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(index), texel_indices(vs, vt, shift));
    vs = _mm256_add_epi32(vs, eight_ds), vt = _mm256_add_epi32(vt, eight_dt);
    _mm256_store_si256(reinterpret_cast<__m256i*>(index + 8), texel_indices(vs, vt, shift));
    vs = _mm256_add_epi32(vs, eight_ds), vt = _mm256_add_epi32(vt, eight_dt);
    const long n = std::min(count - done, 16L);
    for (long i = 0; i < n; ++i) out[done + i] = tex[index[i]];
  }
}

bool scan_has_avx2() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
}

}  // namespace

sw_texel_run_fn sw_texel_run_function(sw_texel_run_path path) {
  if (path == sw_texel_run_path::scalar) return texel_run_scalar;
  return scan_has_avx2() ? texel_run_avx2 : nullptr;
}

namespace {

// The texel walk of the affine loops: the index of texel (s >> 16, t >> 16) and the two fractions in the high
// halves of 32-bit accumulators; a carry out of a fraction steps one texel or one row further. Texture and steps
// are locals of the walk, so the loop reads no memory for them.
struct TexelWalk {
  const uint16_t* tex;
  long index;
  uint32_t s_frac, t_frac;
  const uint32_t ds_frac, dt_frac;
  const int32_t carry_row, carry_none;

  TexelWalk(const uint16_t* texels, uint32_t log2, int32_t s, int32_t t, const Steps& k)
      : tex(texels),
        index((s >> 16) + (long{t >> 16} << log2)),
        s_frac(static_cast<uint32_t>(s) << 16),
        t_frac(static_cast<uint32_t>(t) << 16),
        ds_frac(k.ds_frac),
        dt_frac(k.dt_frac),
        carry_row(k.carry_row),
        carry_none(k.carry_none) {}

  uint16_t texel() const { return tex[index]; }
  void step() {
    const uint32_t t_next = t_frac + dt_frac;
    const bool ct = t_next < t_frac;
    t_frac = t_next;
    const uint32_t s_next = s_frac + ds_frac;
    const long cs = s_next < s_frac ? 1 : 0;
    s_frac = s_next;
    index += (ct ? carry_row : carry_none) + cs;
  }
};

// A 16.16 coordinate of a repeating texture moved into [0, size) (size = texels << 16): the floor modulo, so
// (v mod size) >> 16 is the texel (v >> 16) mod texels.
int64_t wrap_fixed(int64_t v, int64_t size) {
  const int64_t r = v % size;
  return r < 0 ? r + size : r;
}

// v moved into [0, size) where it usually lies at most one size outside: a compare instead of a division.
int64_t into_range(int64_t v, int64_t size) {
  if (v >= size) {
    v -= size;
    return v >= size ? wrap_fixed(v, size) : v;
  }
  if (v < 0) {
    v += size;
    return v < 0 ? wrap_fixed(v, size) : v;
  }
  return v;
}

// The texel walk of a repeating texture: s and t (16.16) stay inside [0, size << 16) (reduced once when the walk
// starts, steps reduced to [0, size << 16) too), so a step needs one conditional subtract instead of a modulo,
// and the texel is (s >> 16, t >> 16) like the clamped walk's.
struct WrapWalk {
  const uint16_t* tex;
  uint32_t log2;
  int64_t s_size, t_size;
  int64_t s, t;
  int64_t ds, dt;

  uint16_t texel() const { return tex[(s >> 16) + ((t >> 16) << log2)]; }
  void step() {
    s += ds;
    if (s >= s_size) s -= s_size;
    t += dt;
    if (t >= t_size) t -= t_size;
  }
};

int64_t wrap_size(int32_t texels) { return int64_t{std::max(texels, 1)} << 16; }

// A walk from (s, t) already inside the texture, by steps of any size.
WrapWalk wrap_walk_from(int64_t s, int64_t t, int32_t ds, int32_t dt) {
  const int64_t ssize = wrap_size(sw_texture_width), tsize = wrap_size(sw_texture_height);
  return WrapWalk{sw_texture_ptr, sw_twidth_log2, ssize, tsize, s, t, into_range(ds, ssize), into_range(dt, tsize)};
}

WrapWalk wrap_walk(int64_t s, int64_t t, int32_t ds, int32_t dt) {
  return wrap_walk_from(into_range(s, wrap_size(sw_texture_width)), into_range(t, wrap_size(sw_texture_height)), ds,
                        dt);
}

// Per-pixel rules of the textured types.
struct WriteTexel {
  void operator()(uint16_t& d, uint16_t texel) { d = texel; }
};
struct WriteUnlessKey {
  const uint16_t key = sw_holy_color;
  void operator()(uint16_t& d, uint16_t texel) {
    if (texel != key) d = texel;
  }
};
struct BlendHalfUnlessKey {
  const uint16_t key = sw_holy_color;
  const uint32_t pre = pre_blend_and & 0xFFFF;
  const uint32_t post = post_blend_and & 0xFFFF;
  void operator()(uint16_t& d, uint16_t texel) {
    if (texel != key) d = static_cast<uint16_t>(((d & pre) >> 1) + ((uint32_t{texel} >> 1) & post));
  }
};
// Ordered screen door: the texel's alpha nibble accumulates in the high nibble of an 8-bit counter; a pixel is
// written when the sum passes 255.
struct ScreenDoor {
  uint32_t coverage = 0x10;
  void operator()(uint16_t& d, uint16_t texel) {
    const uint32_t sum = (coverage & 0xF0) + (uint32_t{texel} >> 8);
    coverage = sum & 0xFF;
    if (sum > 0xFF) {
      d = alpha_table[texel & 0xFFF];
      coverage = (coverage + 0x10) & 0xFF;
    }
  }
};
// A rule whose pixels of a span come in order, one beside the other: their texels are gathered and the kernel
// runs over them a run at a time; take() hands it a run of pixels whole after those gathered; finish() takes the
// last run.
template <class Kernel>
struct GatheredRuns {
  static constexpr long kRun = 64;
  const Kernel kernel;
  uint16_t* first = nullptr;
  long gathered = 0;
  uint16_t texels[kRun];
  void operator()(uint16_t& d, uint16_t texel) {
    if (gathered == 0) first = &d;
    texels[gathered++] = texel;
    if (gathered == kRun) finish();
  }
  // The next n pixels of the span with their texels, after any gathered before them.
  void take(uint16_t* d, const uint16_t* t, long n) {
    finish();
    kernel(d, t, n);
  }
  void finish() {
    if (gathered > 0) kernel(first, texels, gathered);
    gathered = 0;
  }
};
// The frame's pixel times the texel, channel by channel (twice the product for the doubled blend); a key texel
// of a keyed texture leaves the pixel.
struct ModulateKernel {
  const sw_modulate_fn run = sw_modulate_runs[sw_span_modulate_double ? 1 : 0][sw_span_modulate_keyed ? 1 : 0];
  const uint16_t key = sw_holy_color;
  void operator()(uint16_t* d, const uint16_t* t, long n) const { run(d, t, n, key); }
};
using Modulate = GatheredRuns<ModulateKernel>;
// The texel mixed over the frame's pixel at the span's alpha (the source-alpha blend of see-through glass); a key
// texel of a keyed texture leaves the pixel.
struct AlphaOverKernel {
  const uint32_t alpha = sw_span_blend_alpha;
  const bool keyed = sw_span_modulate_keyed;
  const uint16_t key = sw_holy_color;
  void operator()(uint16_t* d, const uint16_t* t, long n) const { sw_alpha_texels(d, t, n, alpha, keyed, key); }
};
using AlphaOver = GatheredRuns<AlphaOverKernel>;
// The texel tinted by the span's colour (channel by channel, texel x colour / max) added to the frame's pixel,
// each channel saturating: the additive blend of a coloured see-through surface; a key texel of a keyed texture
// leaves the pixel.
struct AddTinted {
  struct Channel {
    uint32_t shift, max, colour;
    uint64_t reciprocal;
    Channel(uint32_t shift, uint32_t mask, uint32_t spanColour)
        : shift(shift), max(mask >> shift), colour((spanColour >> shift) & max), reciprocal(sw_tint_reciprocal(max)) {}
    uint32_t sum(uint32_t d, uint32_t t) const {
      const uint32_t dc = (d >> shift) & max, tc = (t >> shift) & max;
      return std::min(max, dc + sw_tint_channel(tc, colour, max, reciprocal)) << shift;
    }
  };
  const bool keyed = sw_span_modulate_keyed;
  const uint16_t key = sw_holy_color;
  const Channel red{fmt.red_shift, fmt.red_mask, sw_span_add_colour};
  const Channel green{fmt.green_shift, fmt.green_mask, sw_span_add_colour};
  const Channel blue{fmt.blue_shift, fmt.blue_mask, sw_span_add_colour};
  void operator()(uint16_t& d, uint16_t texel) const {
    if (keyed && texel == key) return;
    d = static_cast<uint16_t>(red.sum(d, texel) | green.sum(d, texel) | blue.sum(d, texel));
  }
};
// Lit texels: the level (8.8) steps per pixel; the table is fixed when the span starts.
struct LitTexel {
  const software_color_table& table = software_color_tables[cur_color_tint];
  int32_t level;
  const int32_t step = dldx_fixed;
  explicit LitTexel(int32_t l) : level(l) {}
  void operator()(uint16_t& d, uint16_t texel) {
    const int l = (level >> 8) & 31;
    d = static_cast<uint16_t>(table.low[l][texel & 0xFF] + table.high[l][texel >> 8]);
    level += step;
  }
};

// Returns the walk as it stands after the last pixel.
template <class Walk, class Rule>
Walk affine_pixels(uint16_t* dst, long count, Walk walk, Rule& rule) {
  for (long i = 0; i < count; ++i) {
    rule(dst[i], walk.texel());
    walk.step();
  }
  return walk;
}

// The texel runs of the current texture, on the fastest path the processor has.
struct TexelRuns {
  const uint16_t* tex = sw_texture_ptr;
  uint32_t log2 = sw_twidth_log2;
  sw_texel_run_fn fetch = pick();
  static sw_texel_run_fn pick() {
    static const sw_texel_run_fn avx2 = sw_texel_run_function(sw_texel_run_path::avx2);
    static const sw_texel_run_fn fn = avx2 ? avx2 : sw_texel_run_function(sw_texel_run_path::scalar);
    return fn;
  }
};

// A run of up to 16 pixels from (s, t) by (ds, dt): its texels are fetched first, then the rule takes them (a rule
// that writes texels has them fetched straight into the frame).
template <class Rule>
void run_pixels(uint16_t* dst, long count, const TexelRuns& runs, int32_t s, int32_t t, int32_t ds, int32_t dt,
                Rule& rule) {
  if constexpr (std::is_same_v<Rule, WriteTexel>) {
    runs.fetch(runs.tex, runs.log2, s, t, ds, dt, count, dst);
  } else {
    uint16_t texels[16];
    runs.fetch(runs.tex, runs.log2, s, t, ds, dt, count, texels);
    if constexpr (requires { rule.take(dst, texels, count); })
      rule.take(dst, texels, count);
    else
      for (long i = 0; i < count; ++i) rule(dst[i], texels[i]);
  }
}

// Ends a span: a rule that gathers pixels takes the last ones.
template <class Rule>
void finish_span(Rule& rule) {
  if constexpr (requires { rule.finish(); }) rule.finish();
}

template <class Rule>
void affine_scanline(uint16_t* line, long byte_offset, const sw_span_state* st, long count, Rule rule) {
  sw_pixels_drawn += uint64_t(std::max(count, 0L));
  if (sw_span_wrap)
    affine_pixels(line + byte_offset / 2, count, wrap_walk(st->s, st->t, sw_wrap_ds, sw_wrap_dt), rule);
  else
    affine_pixels(line + byte_offset / 2, count,
                  TexelWalk(sw_texture_ptr, sw_twidth_log2, st->s, st->t, global_steps()), rule);
  finish_span(rule);
}

// A perspective-correct coordinate: the quotient as 16.16 plus the bias, kept inside [0, limit].
int32_t clamped_fixed(float quotient, int32_t bias, int32_t limit) {
  if (!(quotient >= 0.0f)) return 0;
  if (quotient >= 2147418112.0f) return limit;
  const int64_t v = int64_t{static_cast<int32_t>(quotient)} + bias;
  return static_cast<int32_t>(std::clamp<int64_t>(v, 0, limit));
}

// A perspective-correct coordinate of a repeating texture: the quotient as 16.16 plus the bias, unbounded.
int64_t free_fixed(float quotient, int32_t bias) {
  if (!(quotient == quotient)) return 0;
  return static_cast<int64_t>(std::clamp(quotient, -1e15f, 1e15f)) + bias;
}

// The perspective walk of a repeating texture: runs of up to 16 pixels, one division each, affine inside a run.
// Each run starts at its exact coordinate: the wrapped end of the previous run's walk plus what its truncated
// step left over (the walk is exact modulo the size, which is a multiple of 65536).
template <class Rule>
void perspective_wrap_scanline(uint16_t* dst, const sw_span_state* st, long count, Rule& rule) {
  const sw_grads g = cur_grads;
  float soz = st->soz, toz = st->toz, ooz = st->ooz;
  int64_t ls = free_fixed(soz / ooz, g.s_bias), lt = free_fixed(toz / ooz, g.t_bias);
  const int64_t ssize = wrap_size(sw_texture_width), tsize = wrap_size(sw_texture_height);
  int64_t ws = into_range(ls, ssize), wt = into_range(lt, tsize);
  const TexelRuns runs;
  for (long left = count; left > 0;) {
    const long n = std::min<long>(left, 16);
    soz += g.dsoz_dx * static_cast<float>(n);
    toz += g.dtoz_dx * static_cast<float>(n);
    ooz += g.dooz_dx * static_cast<float>(n);
    const int64_t rs = free_fixed(soz / ooz, g.s_bias), rt = free_fixed(toz / ooz, g.t_bias);
    const int64_t es = rs - ls, et = rt - lt;
    const auto ds = static_cast<int32_t>(n == 16 ? es / 16 : es / n);
    const auto dt = static_cast<int32_t>(n == 16 ? et / 16 : et / n);
    // A run that stays inside one repeat of the texture is walked without wrapping; either way the next run
    // starts at (ws + es, wt + et) moved into the texture.
    const auto inside = [n](int64_t from, int32_t step, int64_t size) {
      const int64_t last = from + int64_t{step} * (n - 1);
      return last >= 0 && last < size;
    };
    if (inside(ws, ds, ssize) && inside(wt, dt, tsize)) {
      run_pixels(dst, n, runs, static_cast<int32_t>(ws), static_cast<int32_t>(wt), ds, dt, rule);
      ws = into_range(ws + es, ssize);
      wt = into_range(wt + et, tsize);
    } else {
      const WrapWalk end = affine_pixels(dst, n, wrap_walk_from(ws, wt, ds, dt), rule);
      ws = into_range(end.s + (es - int64_t{ds} * n), ssize);
      wt = into_range(end.t + (et - int64_t{dt} * n), tsize);
    }
    dst += n;
    left -= n;
    ls = rs, lt = rt;
  }
}

// Runs of 16 pixels with one division each, then the leftover pixels; inside a run the affine rule. Steps are
// truncated toward zero so that every pixel of a run stays between its clamped ends.
template <class Rule>
void perspective_scanline(uint16_t* line, long byte_offset, const sw_span_state* st, long count, Rule rule) {
  sw_pixels_drawn += uint64_t(std::max(count, 0L));
  uint16_t* dst = line + byte_offset / 2;
  if (sw_span_wrap) {
    perspective_wrap_scanline(dst, st, count, rule);
    finish_span(rule);
    return;
  }
  const sw_grads g = cur_grads;
  const uint32_t log2 = sw_twidth_log2;
  const int32_t smax = s_mask, tmax = t_mask;
  float soz = st->soz, toz = st->toz, ooz = st->ooz;
  const long runs = count >> 4, leftover = count & 15;
  int32_t ls = clamped_fixed(soz / ooz, g.s_bias, smax);
  int32_t lt = clamped_fixed(toz / ooz, g.t_bias, tmax);
  int32_t rs = ls, rt = lt;
  int32_t ds = 0, dt = 0;
  const TexelRuns texel_runs;
  for (long run = 0; run < runs; ++run) {
    soz += g.dsoz_dx16;
    toz += g.dtoz_dx16;
    ooz += g.dooz_dx16;
    const float z = 1.0f / ooz;
    rs = clamped_fixed(soz * z, g.s_bias, smax);
    rt = clamped_fixed(toz * z, g.t_bias, tmax);
    ds = (rs - ls) / 16, dt = (rt - lt) / 16;
    run_pixels(dst, 16, texel_runs, ls, lt, ds, dt, rule);
    dst += 16;
    ls = rs;
    lt = rt;
  }
  float sozr = soz, tozr = toz, oozr = ooz;
  if (leftover > 1) {
    const float n = static_cast<float>(leftover);
    const float inv = inverse_leftover_lookup[static_cast<size_t>(leftover)];
    sozr = soz + g.dsoz_dx * n;
    tozr = toz + g.dtoz_dx * n;
    oozr = ooz + g.dooz_dx * n;
    rs = clamped_fixed(sozr / oozr, g.s_bias, smax);
    rt = clamped_fixed(tozr / oozr, g.t_bias, tmax);
    ds = static_cast<int32_t>(static_cast<float>(rs - ls) * inv);
    dt = static_cast<int32_t>(static_cast<float>(rt - lt) * inv);
  } else if (leftover == 1) {
    ds = dt = 0;
  }
  if (leftover > 0) run_pixels(dst, leftover, texel_runs, ls, lt, ds, dt, rule);
  finish_span(rule);
  // The stepping state as the span left it.
  num_subdivisions = runs;
  num_leftover = leftover;
  left_s = ls, left_t = lt, right_s = rs, right_t = rt;
  soz_right = sozr, toz_right = tozr, ooz_right = oozr;
  store_steps(make_steps(ds, dt, log2));
}

}  // namespace

void texture_scanline_affine_unlit(uint16_t* line, long off, const sw_span_state* st, long count) {
  affine_scanline(line, off, st, count, WriteTexel{});
}
void texture_scanline_affine_unlit_holy(uint16_t* line, long off, const sw_span_state* st, long count) {
  affine_scanline(line, off, st, count, WriteUnlessKey{});
}
void texture_scanline_affine_unlit_holy_blend(uint16_t* line, long off, const sw_span_state* st, long count) {
  affine_scanline(line, off, st, count, BlendHalfUnlessKey{});
}
void texture_scanline_affine_unlit_alpha(uint16_t* line, long off, const sw_span_state* st, long count) {
  affine_scanline(line, off, st, count, ScreenDoor{});
}
void texture_scanline_affine_lit(uint16_t* line, long off, const sw_span_state* st, long count) {
  affine_scanline(line, off, st, count, LitTexel{st->l});
}
void texture_scanline_affine_modulate(uint16_t* line, long off, const sw_span_state* st, long count) {
  if (sw_span_alpha_blend)
    affine_scanline(line, off, st, count, AlphaOver{});
  else if (sw_span_add_tinted)
    affine_scanline(line, off, st, count, AddTinted{});
  else
    affine_scanline(line, off, st, count, Modulate{});
}
void texture_scanline_perspective_modulate(uint16_t* line, long off, const sw_span_state* st, long count) {
  if (sw_span_alpha_blend)
    perspective_scanline(line, off, st, count, AlphaOver{});
  else if (sw_span_add_tinted)
    perspective_scanline(line, off, st, count, AddTinted{});
  else
    perspective_scanline(line, off, st, count, Modulate{});
}
void texture_scanline_perspective_unlit(uint16_t* line, long off, const sw_span_state* st, long count) {
  perspective_scanline(line, off, st, count, WriteTexel{});
}
void texture_scanline_perspective_unlit_holy(uint16_t* line, long off, const sw_span_state* st, long count) {
  perspective_scanline(line, off, st, count, WriteUnlessKey{});
}
void texture_scanline_perspective_unlit_alpha(uint16_t* line, long off, const sw_span_state* st, long count) {
  perspective_scanline(line, off, st, count, ScreenDoor{});
}
void texture_scanline_perspective_lit(uint16_t* line, long off, const sw_span_state* st, long count) {
  perspective_scanline(line, off, st, count, LitTexel{st->l});
}

void texture_scanline_solid_fill(uint16_t* line, long off, const sw_span_state* st, long count) {
  sw_pixels_drawn += uint64_t(std::max(count, 0L));
  // Four pixels per 64-bit store.
  uint16_t* dst = line + off / 2;
  const uint64_t quad = uint64_t{static_cast<uint16_t>(st->color)} * 0x0001000100010001ull;
  long i = 0;
  for (; i + 4 <= count; i += 4) std::memcpy(dst + i, &quad, sizeof quad);
  for (; i < count; ++i) dst[i] = static_cast<uint16_t>(quad);
}

void texture_scanline_solid_blend_half(uint16_t* line, long off, const sw_span_state* st, long count) {
  if (sw_span_alpha_blend) {
    sw_pixels_drawn += uint64_t(std::max(count, 0L));
    sw_alpha_colour(line + off / 2, static_cast<uint16_t>(st->color), count, sw_span_blend_alpha);
    return;
  }
  const uint32_t pre = pre_blend_and & 0xFFFF;
  const uint32_t colour = (st->color & pre) >> 1;
  sw_pixels_drawn += uint64_t(std::max(count, 0L));
  uint16_t* dst = line + off / 2;
  for (long i = 0; i < count; ++i) dst[i] = static_cast<uint16_t>(((dst[i] >> 1) & (pre >> 1)) + colour);
}

}  // namespace XSoft
