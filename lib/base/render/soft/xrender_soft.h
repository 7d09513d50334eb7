// Software rasterizer shared by the software drivers: the scan converters and colour tables (xrender_scan) and
// the span-buffer triangle rasterizer (xrender_span), with the render-target and texture state the driver sets
// each frame. One instance; the driver owns its use.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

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
// Set by the driver: textures repeat (else they are clamped at their edges). A triangle whose texture coordinates
// stay inside 0..1 is drawn clamped either way.
extern bool sw_texture_wrap;
// The span being drawn repeats its texture; its affine steps (16.16 texels per pixel) then are these.
extern bool sw_span_wrap;
extern int32_t sw_wrap_ds, sw_wrap_dt;
// Set by the driver for the modulating types: the product doubled, the texture's key texels skipped. The span
// being drawn carries its triangle's values in the sw_span_ pair.
extern bool sw_modulate_double, sw_modulate_keyed;
extern bool sw_span_modulate_double, sw_span_modulate_keyed;
// Set by the driver for the modulating types instead: the texel, tinted by this screen colour, is added to the
// frame's pixel (each channel saturating); key texels leave the pixel as the modulation does.
extern bool sw_add_tinted, sw_span_add_tinted;
extern uint16_t sw_add_colour, sw_span_add_colour;
// Set by the driver for the modulating types and for type 7 instead: the texel (type 7: the triangle's colour) is
// mixed over the frame's pixel at sw_blend_alpha / 32, the source-alpha blend of a see-through surface; key texels
// leave the pixel as the modulation does.
extern bool sw_alpha_blend, sw_span_alpha_blend;
extern uint32_t sw_blend_alpha, sw_span_blend_alpha;
// A channel's tint without a division: texel x colour / max rounded to the nearest, for a channel whose max is
// 2^k - 1 (k up to 8). The quotient comes from a multiply by the divisor's reciprocal scaled by 2^32 and rounded
// up; its error stays below 1 / max for dividends below 2^32 / max, and the dividends here stay below 2^16.
constexpr uint64_t sw_tint_reciprocal(uint32_t max) { return (uint64_t{1} << 32) / (max > 0 ? max : 1) + 1; }
constexpr uint32_t sw_tint_channel(uint32_t texel, uint32_t colour, uint32_t max, uint64_t reciprocal) {
  return static_cast<uint32_t>((uint64_t{texel * colour + max / 2} * reciprocal) >> 32);
}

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
// Types 14 and 15: the frame's pixel multiplied by the texel (a lightmap under a texture drawn over it with the
// destination-colour blend), twice the product when sw_modulate_double is set; key texels leave the pixel as it
// is when the texture has a key (sw_modulate_keyed). With sw_add_tinted the tinted texel is added instead.
void texture_scanline_affine_modulate(uint16_t*, long, const sw_span_state*, long);
void texture_scanline_perspective_modulate(uint16_t*, long, const sw_span_state*, long);

// The modulating blend over a run of pixels in the screen format of the last sw_modulate_init: each frame pixel
// times its texel, channel by channel (rounded; twice the product, clamped, for the doubled blend); with a key, key
// texels leave the pixel. Paths: product tables for any format; the 5:6:5 and 5:5:5 formats with their shifts fixed
// at compile time, scalar or on AVX2 lanes. All give the same pixels.
using sw_modulate_fn = void (*)(uint16_t* dst, const uint16_t* texels, long count, uint16_t key);
enum class sw_modulate_path { table, scalar, avx2 };
// The run function of a path; null where the path does not serve the format or the processor.
sw_modulate_fn sw_modulate_function(sw_modulate_path path, bool twice, bool keyed);
// Builds the tables of a format and picks the fastest path for it into sw_modulate_runs[twice][keyed]
// (init_color_tints calls it).
void sw_modulate_init(const sw_pixel_format& f);
extern std::array<std::array<sw_modulate_fn, 2>, 2> sw_modulate_runs;

// The texels of a run of pixels: texel ((s + k ds) >> 16, (t + k dt) >> 16) of a texture with rows 2^log2 texels
// apart, for k < count (16.16 coordinates). Paths: scalar, or the indices on AVX2 lanes where the processor has
// them. Both give the same texels.
using sw_texel_run_fn = void (*)(const uint16_t* tex, uint32_t log2, int32_t s, int32_t t, int32_t ds, int32_t dt,
                                 long count, uint16_t* out);
enum class sw_texel_run_path { scalar, avx2 };
// The run function of a path; null where the processor lacks it.
sw_texel_run_fn sw_texel_run_function(sw_texel_run_path path);
// The source-alpha blend over a run of pixels in the screen format of the last sw_alpha_init: each channel of the
// frame's pixel becomes (source x alpha + pixel x (32 - alpha) + 16) / 32 for alpha 0..32, the source a texel (key
// texels of a keyed texture leave the pixel) or one colour. Paths: channel by channel for any format; the three
// channels spread over one 32-bit word (the middle one moved up by 16) and mixed at once, for formats that leave
// five free bits above each channel so spread. Both give the same pixels.
enum class sw_alpha_path { channels, spread };
// The fastest path that serves the format of the last sw_alpha_init (init_color_tints calls it).
void sw_alpha_init(const sw_pixel_format& f);
bool sw_alpha_path_serves(sw_alpha_path path);
extern sw_alpha_path sw_alpha_chosen;
void sw_alpha_texels(uint16_t* dst, const uint16_t* texels, long count, uint32_t alpha, bool keyed, uint16_t key,
                     sw_alpha_path path = sw_alpha_chosen);
void sw_alpha_colour(uint16_t* dst, uint16_t colour, long count, uint32_t alpha, sw_alpha_path path = sw_alpha_chosen);
// The blend's alpha 0..32 of a vertex alpha 0..1, rounded.
uint32_t sw_alpha_of(float a);

// ---- span-buffer rasterizer ----

// Rasterizer input vertex: screen position, texture coordinates 0..1, colour 0..1, 1/w.
struct sw_vert {
  float px = 0, py = 0, s = 0, t = 0, r = 0, g = 0, b = 0, a = 0, w = 0;
};

// Prepared vertex: clamped position, its rounded-up pixel, screen colour in both halves, light 0..31, 1/z and the
// texture coordinates in texel units (with their products by 1/z for the perspective set-up).
struct s_vert {
  float px = 0, py = 0;
  int32_t ix = 0, iy = 0;
  uint32_t color = 0;
  int32_t light = 0;
  float ooz = 0, s = 0, soz = 0, t = 0, toz = 0;
  uint8_t flag = 0;
};

// One registered triangle: its gradients (the 1/z plane among them), texture, the state of its current span in
// the line stack, and the head of its span list.
struct span_tri_info {
  sw_grads grads;
  const uint16_t* texels = nullptr;
  int32_t width = 0, height = 0;
  float span_ooz = 0;
  span_tri_info* next = nullptr;  // below in the line stack
  span_tri_info* prev = nullptr;  // above
  int32_t span_x = 0;
  uint32_t span_head = 0;
  int32_t inside = 0;
  uint8_t type = 0, tint = 0;
  uint16_t key = 0;
  uint8_t log2 = 0;
  bool wrap = false;  // repeats its texture
  bool modulate_double = false, modulate_keyed = false;
  bool add_tinted = false;
  uint16_t add_colour = 0;
  bool alpha_blend = false;
  uint8_t alpha = 32;
  uint32_t color = 0;
  int32_t dl_fixed = 0;
  float ooz_at(float x, float y) const { return x * grads.dooz_dx + y * grads.dooz_dy + grads.ooz_origin; }
};

struct span_edge {
  int32_t x = 0, dx = 0;  // 16.16, at the current line
  span_tri_info* tri = nullptr;
  span_edge* next_remove = nullptr;
  span_edge* next_new = nullptr;
  span_edge* next = nullptr;
  span_edge* prev = nullptr;
  uint8_t flags = 0;  // kLeadingEdge
};
inline constexpr uint8_t kLeadingEdge = 0x80;

struct span_entry {
  int32_t x = 0, y = 0, length = 0;
  uint32_t next = 0;
  float ooz = 0;
  uint16_t* line = nullptr;
};

// One edge of the direct drawer: 16.16 x at its first line, step per line, first line and line count.
struct tri_edge {
  int32_t x = 0, dx = 0, y = 0, lines = 0;
};

inline constexpr int kMaxSpanTris = 20000;
inline constexpr int kMaxSpanEdges = 10000;
inline constexpr int kMaxSpansAt768 = 30000;
inline constexpr int kMaxLines = 2160;
// Widest screen the span rasterizer takes: x runs in 16.16 and the span lists end at a sentinel edge at x = 30,000,
// so widths stay well below it with headroom for the sub-pixel steps.
inline constexpr int kMaxWidth = 16384;
inline constexpr int kMaxSpans = kMaxSpansAt768 * kMaxLines / 768;
inline constexpr int kMaxPolyVerts = 128;
inline constexpr int kPolyTypes = 16;
inline constexpr float kBigPolyArea = 500.0f;

using sw_setup_fn = void (*)(s_vert* v, long n, unsigned char type);
using sw_tri_draw_fn = void (*)(tri_edge& longEdge, tri_edge& topMid, tri_edge& midBottom, long longOnLeft,
                                unsigned char type);
using sw_span_draw_fn = void (*)(span_tri_info* tri);

extern std::array<sw_scanline_fn, kPolyTypes> texture_scanline_functions;
extern std::array<sw_setup_fn, kPolyTypes> poly_setup_functions;
extern std::array<sw_tri_draw_fn, kPolyTypes> tri_draw_functions;
extern std::array<sw_span_draw_fn, kPolyTypes> span_draw_functions;
extern sw_scanline_fn cur_scanline;  // the scan converter the drawers call

// Render target and per-frame state, set by the driver.
extern uint16_t* sw_render_buffer_ptr;
extern long sw_render_buffer_wpl;
extern long sw_render_buffer_height;
extern int32_t width_compare, height_compare;
extern int sw_render_expand_type;  // 2: half height; lines are placed by sw_render_buffer_wpl, y is used as given
extern int shade_mode;             // 1 flat cur_color, 2 light only, 3 colour and light
extern int texture_mode;
extern int do_perspective;
extern bool use_spans;
extern unsigned char small_poly_type, big_poly_type;
extern bool allow_backfaces;
extern uint32_t cur_color;

// Pixels written by the scan converters (and KRX's span fills) since the program started: benchmarks take the
// overdraw from it.
extern uint64_t sw_pixels_drawn;

// Counts of the frame so far (triangles, edges, spans; the span count starts at 1).
extern long num_tris, num_edges, num_spans;
extern float total_poly_area;

void initialize_function_pointers(unsigned char);
void init_span_buffer();
void clear_spans();
// The span limit for the current render height.
long span_limit();
void render_poly(int n, sw_vert* v);
void flush_spans();
bool build_triangle_span_lists();
void prepare_verts(s_vert* out, const sw_vert* in, long n);
// Inserts an edge into the list of edges starting at line y, sorted by x.
void add_start_edge(span_edge* e, long y);
void standard_draw_tri(s_vert* a, s_vert* b, s_vert* c, unsigned char type);

// An opaque span of a flushed frame with its triangle's 1/z plane: the depth of the frame where it was drawn.
struct sw_depth_span {
  int32_t x = 0, y = 0, length = 0;
  float dooz_dx = 0, dooz_dy = 0, ooz_origin = 0;
};
// Appends the opaque spans of the lists just flushed (before clear_spans empties them).
void record_opaque_spans(std::vector<sw_depth_span>& out);
// The 1/z of the frame at pixel (x, line y): that of the last recorded opaque span covering it; false where no
// opaque span lies (nothing hides a point there).
bool recorded_ooz_at(const std::vector<sw_depth_span>& spans, int32_t x, int32_t y, float& ooz);

}  // namespace XSoft
