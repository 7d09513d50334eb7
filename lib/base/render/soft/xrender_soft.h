// Software rasterizer shared by the software drivers: the scan converters and colour tables (xrender_scan) and
// the span-buffer triangle rasterizer (xrender_span), with the render-target and texture state the driver sets
// each frame. One instance; the driver owns its use.
#pragma once

#include <array>
#include <cstdint>

namespace XSoft {

// ---- pixel format and colour tables ----

// The screen's 16-bit pixel format: per channel its mask, shift (trailing zero bits) and bit count, then each
// channel's largest value as a float (31.0, 63.0).
struct sw_pixel_format {
  uint32_t red_mask = 0, red_shift = 0, red_bits = 0;
  uint32_t green_mask = 0, green_shift = 0, green_bits = 0;
  uint32_t blue_mask = 0, blue_shift = 0, blue_bits = 0;
  float red_clight_mul = 0, green_clight_mul = 0, blue_clight_mul = 0;
};
// A format from its three channel masks.
sw_pixel_format sw_format_from_masks(uint32_t red, uint32_t green, uint32_t blue);

// Lit colour table: the lit pixel of texel p at level l is low[l][p & 0xFF] + high[l][p >> 8].
struct software_color_table {
  uint32_t low[32][256];
  uint32_t high[32][256];
};
static_assert(sizeof(software_color_table) == 65536);

inline constexpr int kMaxColorTables = 10;

extern sw_pixel_format fmt;  // set by the driver before init_color_tints
extern std::array<software_color_table, kMaxColorTables> software_color_tables;
extern unsigned num_software_color_tables;
extern unsigned cur_color_tint;
extern bool color_tint_on;
extern std::array<uint16_t, 4096> alpha_table;
extern uint32_t pre_blend_and, post_blend_and;
extern float red_clight_mul, green_clight_mul, blue_clight_mul;
extern std::array<float, 64> inverse_leftover_lookup;

void generate_color_table(software_color_table* table, const sw_pixel_format* f, double r, double g, double b);
// The index of a new table with that tint; 0 (the untinted table) when all tables exist.
unsigned register_color_tint(float r, float g, float b);
void set_color_tint(unsigned long t);
void init_color_tints();
void inverse_leftover_lookup_init();

// ---- scan converters ----

// Start state of a span: affine s, t (16.16 texels) and light (8.8); perspective s/z, t/z, 1/z (the light as in
// the affine state); solid colour (the pixel in both halves).
struct sw_span_state {
  int32_t s = 0, t = 0, l = 0;
  float soz = 0, toz = 0, ooz = 0;
  uint32_t word = 0, color = 0;
};

// (first pixel of the line, byte offset of the span's first pixel = 2 x, start state, pixel count)
using sw_scanline_fn = void (*)(uint16_t* line, long byte_offset, const sw_span_state* state, long count);

// Per-triangle gradients (s, t and their gradients scaled by 65536, light by 256). Affine types keep s and t
// where the perspective ones keep s/z and t/z.
struct sw_grads {
  float dooz_dx = 0, dooz_dy = 0;
  float dtoz_dx = 0, dtoz_dy = 0;
  float dsoz_dx = 0, dsoz_dy = 0;
  float dsoz_dx16 = 0, dtoz_dx16 = 0;
  float dl_dx = 0, dl_dy = 0;
  float soz_origin = 0, toz_origin = 0;
  int32_t s_bias = 0, t_bias = 0;
  float dooz_dx16 = 0, ooz_origin = 0, l_origin = 0;
  float reserved = 0;
};

// Texture state of the current span or triangle: 16-bit texels, rows 2^log2 pixels apart.
extern const uint16_t* sw_texture_ptr;
extern uint32_t sw_twidth_log2;
extern int32_t sw_texture_width, sw_texture_height;
extern uint16_t sw_holy_color;
extern float cur_s_width, cur_t_height;

// Stepping state of the loops.
extern uint32_t dsdx_frac, dtdx_frac;
extern int32_t s_t_carry[2];
extern int32_t dldx_fixed;
extern int32_t s_mask, t_mask;
extern long num_subdivisions, num_leftover;
extern int32_t left_s, left_t, right_s, right_t;
extern float soz_right, toz_right, ooz_right;
extern sw_grads cur_grads;

// Sets dsdx_frac, dtdx_frac and s_t_carry from 16.16 steps.
void sw_set_steps(int32_t ds, int32_t dt);

void texture_scanline_affine_lit(uint16_t*, long, const sw_span_state*, long);
void texture_scanline_perspective_lit(uint16_t*, long, const sw_span_state*, long);
void texture_scanline_affine_unlit(uint16_t*, long, const sw_span_state*, long);
void texture_scanline_perspective_unlit(uint16_t*, long, const sw_span_state*, long);
void texture_scanline_solid_fill(uint16_t*, long, const sw_span_state*, long);
void texture_scanline_solid_blend_half(uint16_t*, long, const sw_span_state*, long);
void texture_scanline_affine_unlit_holy(uint16_t*, long, const sw_span_state*, long);
void texture_scanline_affine_unlit_holy_blend(uint16_t*, long, const sw_span_state*, long);
void texture_scanline_affine_unlit_alpha(uint16_t*, long, const sw_span_state*, long);
void texture_scanline_perspective_unlit_holy(uint16_t*, long, const sw_span_state*, long);
void texture_scanline_perspective_unlit_alpha(uint16_t*, long, const sw_span_state*, long);

}  // namespace XSoft
