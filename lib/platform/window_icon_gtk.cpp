// Window layer: the program's icon, an SVG or other picture read through GdkPixbuf (GTK is there for the dialogs)
// and handed to the window as 32-bit pixels.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <filesystem>

#include "platform/window.h"

namespace platform {
namespace {

std::string& iconFile() {
  static std::string path;
  return path;
}

}  // namespace

void setWindowIconFile(const std::string& path) { iconFile() = path; }

bool windowIconPixels(int size, std::vector<uint32_t>& pixels) {
  std::error_code ec;
  if (iconFile().empty() || !std::filesystem::is_regular_file(iconFile(), ec)) return false;
  GdkPixbuf* pb = gdk_pixbuf_new_from_file_at_size(iconFile().c_str(), size, size, nullptr);
  if (!pb) return false;
  const int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb), n = gdk_pixbuf_get_n_channels(pb);
  const int stride = gdk_pixbuf_get_rowstride(pb);
  const guchar* px = gdk_pixbuf_read_pixels(pb);
  const bool ok = w == size && h == size && (n == 3 || n == 4);
  if (ok) {
    pixels.assign(size_t(size) * size_t(size), 0);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const guchar* p = px + y * stride + x * n;
        const uint32_t a = n == 4 ? p[3] : 0xFF;
        pixels[size_t(y) * size_t(size) + size_t(x)] = a << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
      }
  }
  g_object_unref(pb);
  return ok;
}

}  // namespace platform
