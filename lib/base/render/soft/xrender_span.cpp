// Span-buffer triangle rasterizer: triangles are set up and registered during the frame; at its end one pass
// over the lines walks an x-sorted active edge list with a per-line stack of the triangles ordered by 1/z and
// emits spans only where a triangle shows. Each triangle then draws its spans with its type's scan converter.
// Without spans, triangles are drawn at once by an edge walker. Vertex positions round up; every other
// float-to-integer conversion truncates.
#include <algorithm>
#include <cmath>
#include <limits>

#include "render/soft/xrender_soft.h"

namespace XSoft {

std::array<sw_scanline_fn, kPolyTypes> texture_scanline_functions{};
std::array<sw_setup_fn, kPolyTypes> poly_setup_functions{};
std::array<sw_tri_draw_fn, kPolyTypes> tri_draw_functions{};
std::array<sw_span_draw_fn, kPolyTypes> span_draw_functions{};
sw_scanline_fn cur_scanline = nullptr;

uint16_t* sw_render_buffer_ptr = nullptr;
long sw_render_buffer_wpl = 0;
long sw_render_buffer_height = 0;
int32_t width_compare = 0, height_compare = 0;
int sw_render_expand_type = 0;
int shade_mode = 3;
int texture_mode = 0;
int do_perspective = 0;
bool use_spans = false;
unsigned char small_poly_type = 5, big_poly_type = 5;
bool allow_backfaces = true;
uint32_t cur_color = 0;

long num_tris = 0, num_edges = 0, num_spans = 1;
float total_poly_area = 0;

namespace {

std::array<span_tri_info, kMaxSpanTris> global_tri_list;
std::array<span_edge, kMaxSpanEdges> global_edge_list;
std::array<span_entry, kMaxSpans + 1> global_span_list;
std::array<span_edge*, kMaxLines> new_edges{};
std::array<span_edge*, kMaxLines> remove_edges{};
span_edge active_list_head, active_list_tail;
span_tri_info tri_stack;
span_tri_info* stack_top = &tri_stack;
std::array<s_vert, kMaxPolyVerts> temp_s_verts;
std::array<float, kMaxPolyVerts> triangle_info{};
span_tri_info direct_tri;    // the triangle the direct drawers draw
bool prepared_wrap = false;  // the prepared polygon repeats its texture

constexpr int32_t kSentinelX = 30000 * 65536;

bool opaque(const span_tri_info* t) { return t->type < 6; }

// Float to 32-bit integer, truncating, saturated (no undefined conversion for huge or invalid values).
int32_t trunc_i32(float v) {
  if (!(v > -2147483520.0f)) return v != v ? 0 : std::numeric_limits<int32_t>::min();
  if (v >= 2147483520.0f) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

int32_t ceil_i32(float v) { return trunc_i32(std::ceil(v)); }

// A 16.16 texel start plus its rounding bias; the start may have saturated, so the sum is taken in 64 bits.
int32_t biased(int32_t fixed, int32_t bias) {
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{fixed} + bias, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

bool textured_type(unsigned type) { return type != 5 && type != 7 && type != 0 && type != 6; }
bool perspective_type(unsigned type) { return type == 2 || type == 4 || type == 12 || type == 13 || type == 15; }
bool lit_type(unsigned type) { return type == 1 || type == 2; }

// ---- set-up ----

// A value's plane over three prepared vertices: gradients along x and y and the value at the origin.
struct Plane {
  float dx = 0, dy = 0, origin = 0;
};

struct Triangle {
  const s_vert* v[3];
  float x1, y1, x2, y2;  // edge vectors from v[0]
  float inv_det;

  Triangle(const s_vert* a, const s_vert* b, const s_vert* c) : v{a, b, c} {
    x1 = b->px - a->px, y1 = b->py - a->py;
    x2 = c->px - a->px, y2 = c->py - a->py;
    const float det = x1 * y2 - x2 * y1;
    inv_det = det != 0.0f ? 1.0f / det : 0.0f;
  }
  Plane plane(float a, float b, float c) const {
    const float d1 = b - a, d2 = c - a;
    Plane p;
    p.dx = (d1 * y2 - d2 * y1) * inv_det;
    p.dy = (d2 * x1 - d1 * x2) * inv_det;
    p.origin = a - p.dx * v[0]->px - p.dy * v[0]->py;
    return p;
  }
  Plane flat(float a) const { return Plane{0.0f, 0.0f, a}; }
};

// Twice the signed area, positive for vertices counter-clockwise on the screen (y down).
float doubled_area(const s_vert& a, const s_vert& b, const s_vert& c) {
  return (b.py - a.py) * (c.px - a.px) - (c.py - a.py) * (b.px - a.px);
}

void load_texture_fields(span_tri_info& tri, unsigned char type) {
  tri.type = type;
  tri.tint = static_cast<uint8_t>(cur_color_tint);
  tri.texels = sw_texture_ptr;
  tri.width = sw_texture_width;
  tri.height = sw_texture_height;
  tri.key = sw_holy_color;
  tri.log2 = static_cast<uint8_t>(sw_twidth_log2);
  tri.wrap = prepared_wrap;
  tri.modulate_double = sw_modulate_double;
  tri.modulate_keyed = sw_modulate_keyed;
  tri.add_tinted = sw_add_tinted;
  tri.add_colour = sw_add_colour;
  tri.alpha_blend = sw_alpha_blend;
  tri.alpha = static_cast<uint8_t>(sw_blend_alpha);
}

void fill_textured_grads(span_tri_info& tri, const Triangle& tr, bool perspective, bool tiny) {
  sw_grads& g = tri.grads;
  const s_vert &a = *tr.v[0], &b = *tr.v[1], &c = *tr.v[2];
  const Plane ooz = tr.plane(a.ooz, b.ooz, c.ooz);
  g.dooz_dx = ooz.dx, g.dooz_dy = ooz.dy, g.ooz_origin = ooz.origin;
  g.dooz_dx16 = 16.0f * ooz.dx;
  const float k = 65536.0f;
  Plane s, t, l;
  if (perspective) {
    s = tiny ? tr.flat(a.soz * k) : tr.plane(a.soz * k, b.soz * k, c.soz * k);
    t = tiny ? tr.flat(a.toz * k) : tr.plane(a.toz * k, b.toz * k, c.toz * k);
  } else {
    s = tiny ? tr.flat(a.s * k) : tr.plane(a.s * k, b.s * k, c.s * k);
    t = tiny ? tr.flat(a.t * k) : tr.plane(a.t * k, b.t * k, c.t * k);
  }
  const float l0 = float(a.light) * 256.0f;
  l = tiny ? tr.flat(l0) : tr.plane(l0, float(b.light) * 256.0f, float(c.light) * 256.0f);
  g.dsoz_dx = s.dx, g.dsoz_dy = s.dy, g.soz_origin = s.origin;
  g.dtoz_dx = t.dx, g.dtoz_dy = t.dy, g.toz_origin = t.origin;
  g.dsoz_dx16 = 16.0f * s.dx, g.dtoz_dx16 = 16.0f * t.dx;
  g.dl_dx = l.dx, g.dl_dy = l.dy, g.l_origin = l.origin;
  // A coordinate that falls along x or y is biased down by one 1/65536 texel, so that it never rounds onto the
  // next texel at its far end.
  const auto falls = [&](const Plane& p, float dooz, float value) {
    if (!perspective) return p.dx < 0.0f || p.dy < 0.0f;
    const float ooz0 = a.ooz;
    return p.dx * ooz0 - value * dooz < 0.0f || p.dy * ooz0 - value * ooz.dy < 0.0f;
  };
  g.s_bias = !tiny && falls(s, ooz.dx, perspective ? a.soz * k : 0.0f) ? -1 : 0;
  g.t_bias = !tiny && falls(t, ooz.dx, perspective ? a.toz * k : 0.0f) ? -1 : 0;
  tri.dl_fixed = trunc_i32(l.dx);
}

// ---- span registration ----

void add_remove_edge(span_edge* e, long last_line) {
  e->next_remove = remove_edges[size_t(last_line)];
  remove_edges[size_t(last_line)] = e;
}

// Edges needed for a polygon side from a to b (zero for sides that cover no line).
bool covers_lines(const s_vert& a, const s_vert& b) { return a.iy != b.iy; }

void make_edge(span_tri_info* tri, const s_vert& a, const s_vert& b) {
  const bool down = b.py > a.py;
  const s_vert& top = down ? a : b;
  const s_vert& bottom = down ? b : a;
  const float dxdy = (bottom.px - top.px) / (bottom.py - top.py);
  span_edge* e = &global_edge_list[size_t(num_edges++)];
  *e = span_edge{};
  e->x = trunc_i32(((float(top.iy) - top.py) * dxdy + top.px) * 65536.0f);
  e->dx = trunc_i32(dxdy * 65536.0f);
  e->tri = tri;
  e->flags = down ? kLeadingEdge : 0;
  add_start_edge(e, top.iy);
  add_remove_edge(e, bottom.iy - 1);
}

// Registers a triangle or polygon (vertices in drawing order) with its edges; the whole polygon is dropped when
// its triangle or any of its edges would pass a limit.
span_tri_info* register_polygon(const span_tri_info& info, const s_vert* const* v, long n) {
  if (num_tris >= kMaxSpanTris) return nullptr;
  long needed = 0;
  for (long i = 0; i < n; ++i) needed += covers_lines(*v[i], *v[(i + 1) % n]) ? 1 : 0;
  if (num_edges + needed > kMaxSpanEdges) return nullptr;
  span_tri_info* tri = &global_tri_list[size_t(num_tris++)];
  *tri = info;
  tri->span_head = 0;
  tri->inside = 0;
  tri->next = tri->prev = nullptr;
  for (long i = 0; i < n; ++i) {
    const s_vert& a = *v[i];
    const s_vert& b = *v[(i + 1) % n];
    if (covers_lines(a, b)) make_edge(tri, a, b);
  }
  return tri;
}

// ---- drawing one span ----

void load_texture_globals(const span_tri_info& tri) {
  sw_texture_ptr = tri.texels;
  sw_twidth_log2 = tri.log2;
  sw_texture_width = tri.width;
  sw_texture_height = tri.height;
  sw_holy_color = tri.key;
  s_mask = tri.width * 65536 - 1;
  t_mask = tri.height * 65536 - 1;
}

// Keeps a linear walk of count steps from start inside [0, limit]: the start is clamped, and the step shortened
// when the last pixel would pass a bound.
int32_t bounded_step(int32_t& start, int32_t step, long count, int32_t limit) {
  start = std::clamp(start, 0, limit);
  if (count < 2) return step;
  const int64_t last = int64_t{start} + int64_t{step} * (count - 1);
  if (last >= 0 && last <= limit) return step;
  const int64_t end = std::clamp<int64_t>(last, 0, limit);
  return static_cast<int32_t>((end - start) / (count - 1));
}

void draw_span(const span_tri_info& tri, uint16_t* line, int32_t x, int32_t y, int32_t length, float ooz) {
  const sw_grads& g = tri.grads;
  const float fx = float(x), fy = float(y);
  sw_span_state st;
  const unsigned type = tri.type;
  sw_span_wrap = tri.wrap;
  sw_span_modulate_double = tri.modulate_double;
  sw_span_modulate_keyed = tri.modulate_keyed;
  sw_span_add_tinted = tri.add_tinted;
  sw_span_add_colour = tri.add_colour;
  sw_span_alpha_blend = tri.alpha_blend;
  sw_span_blend_alpha = tri.alpha;
  if (!textured_type(type)) {
    st.color = tri.color;
    cur_scanline(line, 2L * x, &st, length);
    return;
  }
  if (!tri.texels) return;
  load_texture_globals(tri);
  if (lit_type(type)) {
    set_color_tint(tri.tint);
    st.l = trunc_i32(fx * g.dl_dx + fy * g.dl_dy + g.l_origin);
    dldx_fixed = bounded_step(st.l, tri.dl_fixed, length, 32 * 256 - 1);
  }
  if (perspective_type(type)) {
    cur_grads = g;
    st.soz = fx * g.dsoz_dx + fy * g.dsoz_dy + g.soz_origin;
    st.toz = fx * g.dtoz_dx + fy * g.dtoz_dy + g.toz_origin;
    st.ooz = ooz;
  } else if (tri.wrap) {
    st.s = biased(trunc_i32(fx * g.dsoz_dx + fy * g.dsoz_dy + g.soz_origin), g.s_bias);
    st.t = biased(trunc_i32(fx * g.dtoz_dx + fy * g.dtoz_dy + g.toz_origin), g.t_bias);
    sw_wrap_ds = trunc_i32(g.dsoz_dx);
    sw_wrap_dt = trunc_i32(g.dtoz_dx);
  } else {
    st.s = biased(trunc_i32(fx * g.dsoz_dx + fy * g.dsoz_dy + g.soz_origin), g.s_bias);
    st.t = biased(trunc_i32(fx * g.dtoz_dx + fy * g.dtoz_dy + g.toz_origin), g.t_bias);
    const int32_t ds = bounded_step(st.s, trunc_i32(g.dsoz_dx), length, s_mask);
    const int32_t dt = bounded_step(st.t, trunc_i32(g.dtoz_dx), length, t_mask);
    sw_set_steps(ds, dt);
  }
  cur_scanline(line, 2L * x, &st, length);
}

uint16_t* line_ptr(long y) { return sw_render_buffer_ptr + y * sw_render_buffer_wpl; }

void span_draw_tri(span_tri_info* tri) {
  for (uint32_t i = tri->span_head; i != 0; i = global_span_list[i].next) {
    const span_entry& s = global_span_list[i];
    draw_span(*tri, s.line, s.x, s.y, s.length, s.ooz);
  }
}

void span_draw_affine_lit(span_tri_info* tri) { span_draw_tri(tri); }
void span_draw_perspective_lit(span_tri_info* tri) { span_draw_tri(tri); }
void span_draw_affine_unlit(span_tri_info* tri) { span_draw_tri(tri); }
void span_draw_perspective_unlit(span_tri_info* tri) { span_draw_tri(tri); }
void span_draw_solid_color(span_tri_info* tri) { span_draw_tri(tri); }

// ---- direct drawing ----

tri_edge direct_edge(const s_vert& top, const s_vert& bottom) {
  tri_edge e;
  e.y = top.iy;
  e.lines = bottom.iy - top.iy;
  if (e.lines <= 0) return e;
  const float dxdy = (bottom.px - top.px) / (bottom.py - top.py);
  e.x = trunc_i32(((float(top.iy) - top.py) * dxdy + top.px) * 65536.0f);
  e.dx = trunc_i32(dxdy * 65536.0f);
  return e;
}

// Walks the lines of the triangle between the long edge and the two short ones; each line's span runs from the
// rounded-up left x to the rounded-up right x.
void walk_triangle(tri_edge& longEdge, tri_edge& topMid, tri_edge& midBottom, long longOnLeft) {
  const span_tri_info& tri = direct_tri;
  cur_scanline = texture_scanline_functions[tri.type];
  int32_t xl = longEdge.x;
  for (tri_edge* shortEdge : {&topMid, &midBottom}) {
    int32_t xs = shortEdge->x;
    for (int32_t i = 0; i < shortEdge->lines; ++i) {
      const int32_t y = shortEdge->y + i;
      const int32_t a = static_cast<int32_t>((int64_t{longOnLeft ? xl : xs} + 0xFFFF) >> 16);
      const int32_t b = static_cast<int32_t>((int64_t{longOnLeft ? xs : xl} + 0xFFFF) >> 16);
      if (b > a) draw_span(tri, line_ptr(y), a, y, b - a, tri.ooz_at(float(a), float(y)));
      xl += longEdge.dx;
      xs += shortEdge->dx;
    }
  }
}

void tri_draw_affine_lit(tri_edge& l, tri_edge& a, tri_edge& b, long side, unsigned char) {
  walk_triangle(l, a, b, side);
}
void tri_draw_perspective_lit(tri_edge& l, tri_edge& a, tri_edge& b, long side, unsigned char) {
  walk_triangle(l, a, b, side);
}
void tri_draw_affine_unlit(tri_edge& l, tri_edge& a, tri_edge& b, long side, unsigned char) {
  walk_triangle(l, a, b, side);
}
void tri_draw_perspective_unlit(tri_edge& l, tri_edge& a, tri_edge& b, long side, unsigned char) {
  walk_triangle(l, a, b, side);
}

// ---- set-up functions ----

void setup_textured(s_vert* v, long n, unsigned char type, bool perspective) {
  for (long i = 1; i + 1 < n; ++i) {
    s_vert *a = &v[0], *b = &v[i], *c = &v[i + 1];
    const float area = doubled_area(*a, *b, *c);
    if (area == 0.0f || (area < 0.0f && !allow_backfaces)) continue;
    if (area < 0.0f) std::swap(b, c);
    const Triangle tr(a, b, c);
    span_tri_info info;
    load_texture_fields(info, type);
    fill_textured_grads(info, tr, perspective, std::abs(area) < 5.0f);
    if (use_spans) {
      const s_vert* corners[3] = {a, b, c};
      register_polygon(info, corners, 3);
    } else if (tri_draw_functions[type]) {
      direct_tri = info;
      standard_draw_tri(a, b, c, type);
    }
  }
}

void poly_setup_affine_lit(s_vert* v, long n, unsigned char type) { setup_textured(v, n, type, false); }
void poly_setup_perspective_lit(s_vert* v, long n, unsigned char type) { setup_textured(v, n, type, true); }

void poly_setup_solid_color(s_vert* v, long n, unsigned char type) {
  if (!use_spans || total_poly_area == 0.0f || (total_poly_area < 0.0f && !allow_backfaces)) return;
  const s_vert* order[kMaxPolyVerts];
  for (long i = 0; i < n; ++i) order[i] = total_poly_area > 0.0f ? &v[i] : &v[n - 1 - i];
  const Triangle tr(order[0], order[1], order[2]);
  span_tri_info info;
  info.type = type;
  info.tint = static_cast<uint8_t>(cur_color_tint);
  const Plane ooz = tr.plane(order[0]->ooz, order[1]->ooz, order[2]->ooz);
  info.grads.dooz_dx = ooz.dx, info.grads.dooz_dy = ooz.dy, info.grads.ooz_origin = ooz.origin;
  info.color = v[0].color;
  info.alpha_blend = sw_alpha_blend;
  info.alpha = static_cast<uint8_t>(sw_blend_alpha);
  register_polygon(info, order, n);
}

// ---- the line pass ----

void merge_new_edges(long y) {
  span_edge* pos = &active_list_head;
  for (span_edge* e = new_edges[size_t(y)]; e; e = e->next_new) {
    while (pos->next->x < e->x) pos = pos->next;
    e->prev = pos;
    e->next = pos->next;
    pos->next->prev = e;
    pos->next = e;
    pos = e;
  }
}

void unlink_edge(span_edge* e) {
  e->prev->next = e->next;
  e->next->prev = e->prev;
}

// Steps an edge to the next line and moves it back past the edges before it that now lie right of it: stepped in
// list order, the edges form a stable insertion sort by their new x.
void step_edge(span_edge* e) {
  e->x += e->dx;
  if (e->x >= e->prev->x) return;
  span_edge* p = e->prev;
  unlink_edge(e);
  while (p->x > e->x) p = p->prev;
  e->prev = p;
  e->next = p->next;
  p->next->prev = e;
  p->next = e;
}

struct LinePass {
  long y;
  uint16_t* line;
  long limit;
  bool overflow = false;

  // Appends [tri's span start, x) to its span list.
  void emit(span_tri_info* t, int32_t x) {
    const int32_t length = x - t->span_x;
    if (length <= 0 || overflow) return;
    if (num_spans >= limit) {
      overflow = true;
      return;
    }
    span_entry& s = global_span_list[size_t(num_spans)];
    s = span_entry{t->span_x, int32_t(y), length, t->span_head, t->span_ooz, line};
    t->span_head = static_cast<uint32_t>(num_spans++);
    t->span_x = x;
  }
  static bool only_see_through_above(const span_tri_info* t) {
    for (const span_tri_info* p = t->prev; p; p = p->prev)
      if (opaque(p)) return false;
    return true;
  }
  // An opaque triangle goes behind see-through ones at its own depth: they were drawn after it, as a depth test
  // that passes equal depths lets a later pass over an earlier one (a texture modulating its lightmap).
  static bool in_front(const span_tri_info* u, float uz, const span_tri_info* t, float z) {
    return uz > z || (uz == z && opaque(t) && !opaque(u));
  }
  void enter(span_tri_info* t, int32_t x) {
    const float fx = float(x), fy = float(y);
    const float z = t->ooz_at(fx, fy);
    span_tri_info* below = stack_top;
    while (below != &tri_stack && in_front(below, below->ooz_at(fx, fy), t, z)) below = below->next;
    t->next = below;
    t->prev = below->prev;
    if (below->prev)
      below->prev->next = t;
    else
      stack_top = t;
    below->prev = t;
    t->span_x = x;
    t->span_ooz = z;
    if (!opaque(t) || !only_see_through_above(t)) return;
    for (span_tri_info* u = t->next; u != &tri_stack; u = u->next) {
      emit(u, x);
      if (opaque(u)) break;
    }
  }
  void leave(span_tri_info* t, int32_t x) {
    if (only_see_through_above(t)) emit(t, x);
    if (opaque(t)) {
      const float fx = float(x), fy = float(y);
      for (span_tri_info* u = t->next; u != &tri_stack; u = u->next) {
        u->span_x = x;
        u->span_ooz = u->ooz_at(fx, fy);
        if (opaque(u)) break;
      }
    }
    t->next->prev = t->prev;
    if (t->prev)
      t->prev->next = t->next;
    else
      stack_top = t->next;
    t->next = t->prev = nullptr;
  }
  // Each edge, once its line's spans are made, is stepped to the next line in the same walk; the edges that end
  // on this line are unlinked after it (they leave the others' order as it is).
  void walk() {
    stack_top = &tri_stack;
    tri_stack.prev = nullptr;
    for (span_edge* e = active_list_head.next; e != &active_list_tail && !overflow;) {
      span_edge* const next = e->next;
      const auto x = static_cast<int32_t>((int64_t{e->x} + 0xFFFF) >> 16);
      span_tri_info* t = e->tri;
      if (e->flags & kLeadingEdge) {
        if (t->inside++ == 0) enter(t, x);
      } else if (--t->inside == 0) {
        leave(t, x);
      }
      step_edge(e);
      e = next;
    }
  }
};

// A texture coordinate 0..1 in texel units, kept half a texel inside the texture.
float texel_coordinate(float c, float size) {
  const float v = (size - 1.0f) * c + 0.5f;
  return std::min(std::max(v, 0.5f), std::max(0.5f, size - 0.5f));
}

long pass_lines() { return std::clamp<long>(sw_render_buffer_height, 0, kMaxLines); }

}  // namespace

void add_start_edge(span_edge* e, long y) {
  span_edge** link = &new_edges[size_t(y)];
  while (*link && (*link)->x < e->x) link = &(*link)->next_new;
  e->next_new = *link;
  *link = e;
}

void initialize_function_pointers(unsigned char) {
  texture_scanline_functions = {};
  poly_setup_functions = {};
  tri_draw_functions = {};
  span_draw_functions = {};
  struct Row {
    unsigned char type;
    sw_scanline_fn scan;
    sw_setup_fn setup;
    sw_tri_draw_fn direct;
    sw_span_draw_fn span;
  };
  const Row rows[] = {
      {1, texture_scanline_affine_lit, poly_setup_affine_lit, tri_draw_affine_lit, span_draw_affine_lit},
      {2, texture_scanline_perspective_lit, poly_setup_perspective_lit, tri_draw_perspective_lit,
       span_draw_perspective_lit},
      {3, texture_scanline_affine_unlit, poly_setup_affine_lit, tri_draw_affine_unlit, span_draw_affine_unlit},
      {4, texture_scanline_perspective_unlit, poly_setup_perspective_lit, tri_draw_perspective_unlit,
       span_draw_perspective_unlit},
      {5, texture_scanline_solid_fill, poly_setup_solid_color, nullptr, span_draw_solid_color},
      {7, texture_scanline_solid_blend_half, poly_setup_solid_color, nullptr, span_draw_solid_color},
      {8, texture_scanline_affine_unlit_holy, poly_setup_affine_lit, tri_draw_affine_unlit, span_draw_affine_unlit},
      {9, texture_scanline_affine_unlit_holy_blend, poly_setup_affine_lit, tri_draw_affine_unlit,
       span_draw_affine_unlit},
      {10, texture_scanline_affine_unlit_alpha, poly_setup_affine_lit, tri_draw_affine_unlit, span_draw_affine_unlit},
      {11, texture_scanline_affine_unlit_alpha, poly_setup_affine_lit, tri_draw_affine_unlit, span_draw_affine_unlit},
      {12, texture_scanline_perspective_unlit_holy, poly_setup_perspective_lit, tri_draw_perspective_unlit,
       span_draw_perspective_unlit},
      {13, texture_scanline_perspective_unlit_alpha, poly_setup_perspective_lit, tri_draw_perspective_unlit,
       span_draw_perspective_unlit},
      {14, texture_scanline_affine_modulate, poly_setup_affine_lit, tri_draw_affine_unlit, span_draw_affine_unlit},
      {15, texture_scanline_perspective_modulate, poly_setup_perspective_lit, tri_draw_perspective_unlit,
       span_draw_perspective_unlit},
  };
  for (const Row& r : rows) {
    texture_scanline_functions[r.type] = r.scan;
    poly_setup_functions[r.type] = r.setup;
    tri_draw_functions[r.type] = r.direct;
    span_draw_functions[r.type] = r.span;
  }
}

void init_span_buffer() {
  active_list_head = span_edge{};
  active_list_tail = span_edge{};
  active_list_head.x = -kSentinelX;
  active_list_head.flags = kLeadingEdge;
  active_list_tail.x = kSentinelX;
  tri_stack = span_tri_info{};
  tri_stack.grads.ooz_origin = -999999.0f;
  tri_stack.span_ooz = -99999.0f;
  tri_stack.type = 5;
  clear_spans();
}

void clear_spans() {
  new_edges.fill(nullptr);
  remove_edges.fill(nullptr);
  active_list_head.next = &active_list_tail;
  active_list_tail.prev = &active_list_head;
  num_spans = 1;
  num_tris = 0;
  num_edges = 0;
}

long span_limit() {
  const long h = pass_lines();
  return h <= 768 ? kMaxSpansAt768 : kMaxSpansAt768 * h / 768;
}

void prepare_verts(s_vert* out, const sw_vert* in, long n) {
  const float wmax = float(width_compare);
  const float hmax = float(std::min<int32_t>(height_compare, kMaxLines));
  const auto clampTo = [](float v, float hi) { return !(v >= 0.0001f) ? 0.0f : std::min(v, hi); };
  // A repeating texture is walked in texel units from the repeat that holds the smallest coordinate; texture
  // coordinates inside 0..1 keep the clamped mapping.
  const auto outside = [](float c) { return !(c >= 0.0f && c <= 1.0f); };
  prepared_wrap = false;
  // Texture coordinates that are not finite (a bad division upstream) count as 0.
  const auto finite = [](float c) { return std::isfinite(c) ? c : 0.0f; };
  float s0 = 0, t0 = 0;
  if (texture_mode && sw_texture_wrap) {
    s0 = t0 = std::numeric_limits<float>::max();
    for (long i = 0; i < n; ++i) {
      const float s = finite(in[i].s), t = finite(in[i].t);
      prepared_wrap = prepared_wrap || outside(s) || outside(t);
      s0 = std::min(s0, s), t0 = std::min(t0, t);
    }
    s0 = std::isfinite(s0) ? std::floor(s0) : 0.0f;
    t0 = std::isfinite(t0) ? std::floor(t0) : 0.0f;
  }
  for (long i = 0; i < n; ++i) {
    const sw_vert& a = in[i];
    s_vert& o = out[i];
    o = s_vert{};
    o.px = clampTo(a.px, wmax);
    o.py = clampTo(a.py, hmax);
    o.ix = ceil_i32(o.px);
    o.iy = ceil_i32(o.py);
    o.ooz = a.w;
    if (shade_mode == 1 && i == 0) o.color = cur_color;
    if (shade_mode == 3) {
      const uint32_t c = (uint32_t(trunc_i32(red_clight_mul * a.r)) << fmt.red_shift & fmt.red_mask) |
                         (uint32_t(trunc_i32(green_clight_mul * a.g)) << fmt.green_shift & fmt.green_mask) |
                         (uint32_t(trunc_i32(blue_clight_mul * a.b)) << fmt.blue_shift & fmt.blue_mask);
      o.color = c | (c << 16);
    }
    if (shade_mode == 2 || shade_mode == 3) o.light = std::clamp(trunc_i32(a.r * 31.0f), 0, 31);
    if (texture_mode) {
      const float s = finite(a.s), t = finite(a.t);
      o.s = prepared_wrap ? (s - s0) * cur_s_width : texel_coordinate(s, cur_s_width);
      o.t = prepared_wrap ? (t - t0) * cur_t_height : texel_coordinate(t, cur_t_height);
      o.soz = o.s * o.ooz;
      o.toz = o.t * o.ooz;
    }
  }
}

void render_poly(int n, sw_vert* v) {
  if (n < 3 || n > kMaxPolyVerts || small_poly_type >= kPolyTypes || big_poly_type >= kPolyTypes) return;
  if (!poly_setup_functions[small_poly_type] || !poly_setup_functions[big_poly_type]) return;
  s_vert* sv = temp_s_verts.data();
  prepare_verts(sv, v, n);
  total_poly_area = 0.0f;
  for (int i = 1; i + 1 < n; ++i) {
    const float x1 = sv[i].px - sv[0].px, y1 = sv[i].py - sv[0].py;
    const float x2 = sv[i + 1].px - sv[0].px, y2 = sv[i + 1].py - sv[0].py;
    triangle_info[size_t(i)] = y1 * x2 - y2 * x1;
    total_poly_area += triangle_info[size_t(i)];
  }
  const bool big = do_perspective && std::abs(total_poly_area) >= kBigPolyArea;
  const unsigned char type = big ? big_poly_type : small_poly_type;
  poly_setup_functions[type](sv, n, type);
}

void standard_draw_tri(s_vert* a, s_vert* b, s_vert* c, unsigned char type) {
  if (a->iy > b->iy) std::swap(a, b);
  if (b->iy > c->iy) std::swap(b, c);
  if (a->iy > b->iy) std::swap(a, b);
  if (a->iy == c->iy) return;
  tri_edge longEdge = direct_edge(*a, *c);
  tri_edge topMid = direct_edge(*a, *b);
  tri_edge midBottom = direct_edge(*b, *c);
  // The long edge is on the left when the middle vertex lies right of it.
  const float side = (c->px - a->px) * (b->py - a->py) - (c->py - a->py) * (b->px - a->px);
  tri_draw_functions[type](longEdge, topMid, midBottom, side < 0.0f ? 1 : 0, type);
}

bool build_triangle_span_lists() {
  const long lines = pass_lines();
  const long limit = span_limit();
  for (long y = 0; y < lines; ++y) {
    merge_new_edges(y);
    LinePass pass{y, line_ptr(y), limit};
    pass.walk();
    if (pass.overflow) return false;
    for (span_edge* e = remove_edges[size_t(y)]; e; e = e->next_remove) unlink_edge(e);
  }
  return true;
}

void flush_spans() {
  if (num_tris == 0) return;
  build_triangle_span_lists();
  for (int pass = 0; pass < 2; ++pass) {
    for (long i = 0; i < num_tris; ++i) {
      span_tri_info* t = &global_tri_list[size_t(i)];
      if (t->span_head == 0 || (pass == 0 ? t->type >= 7 : t->type <= 5)) continue;
      cur_scanline = texture_scanline_functions[t->type];
      span_draw_functions[t->type](t);
    }
  }
}

void record_opaque_spans(std::vector<sw_depth_span>& out) {
  for (long i = 0; i < num_tris; ++i) {
    const span_tri_info& t = global_tri_list[size_t(i)];
    if (!opaque(&t)) continue;
    for (uint32_t k = t.span_head; k != 0; k = global_span_list[k].next) {
      const span_entry& e = global_span_list[k];
      out.push_back({e.x, e.y, e.length, t.grads.dooz_dx, t.grads.dooz_dy, t.grads.ooz_origin});
    }
  }
}

bool recorded_ooz_at(const std::vector<sw_depth_span>& spans, int32_t x, int32_t y, float& ooz) {
  // Later flushes drew over earlier ones, so the last covering span is the one that shows.
  for (auto s = spans.rbegin(); s != spans.rend(); ++s) {
    if (s->y != y || x < s->x || x >= s->x + s->length) continue;
    ooz = float(x) * s->dooz_dx + float(y) * s->dooz_dy + s->ooz_origin;
    return true;
  }
  return false;
}

}  // namespace XSoft
