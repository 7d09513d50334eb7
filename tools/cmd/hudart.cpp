// hudart: draws the quick menu's pictures for the content build: the two HUD sheets (digit rows, bar columns,
// labels; English and German) with their alpha, and one 64 x 64 picture per weapon, launcher kind, goodie and
// drone fitting, and a portrait per dialog speaker. A picture whose tag differs between the languages is 64 x 128,
// its English form above its German one (the game shows the half of the menus' language). Writes every file beside
// LIST and LIST last, naming what it wrote.
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "render/xfont.h"
#include "tools/lib/bit/bit_writer.h"

namespace {

struct Rgb {
  uint8_t r, g, b;
};

// An image with an alpha plane, drawn in place.
struct Canvas {
  int width, height;
  std::vector<Rgb> colour;
  std::vector<uint8_t> alpha;
  Canvas(int w, int h, Rgb fill, uint8_t a)
      : width(w), height(h), colour(size_t(w) * h, fill), alpha(size_t(w) * h, a) {}
  void put(int x, int y, Rgb c, uint8_t a = 255) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    colour[size_t(y) * width + x] = c;
    alpha[size_t(y) * width + x] = a;
  }
  void fill(int x0, int y0, int x1, int y1, Rgb c, uint8_t a = 255) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) put(x, y, c, a);
  }
  // Text in the 4x8 glyphs, each texel `size` texels wide and tall.
  void text(int x, int y, const std::string& s, int sx, int sy, Rgb c) {
    for (const char ch : s) {
      const unsigned char* g = GLfont4x8Glyphs[GLfontAnsiToOem[static_cast<unsigned char>(ch)]];
      for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 4; ++col)
          if (g[row] & (0x80 >> col)) fill(x + col * sx, y + row * sy, x + col * sx + sx - 1, y + row * sy + sy - 1, c);
      x += 5 * sx;
    }
  }
  tools::Bytes ppm() const {
    const std::string head = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    tools::Bytes out(head.begin(), head.end());
    for (const Rgb& c : colour) out.insert(out.end(), {c.r, c.g, c.b});
    return out;
  }
  tools::Bytes pgm() const {
    const std::string head = "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    tools::Bytes out(head.begin(), head.end());
    out.insert(out.end(), alpha.begin(), alpha.end());
    return out;
  }
};

constexpr Rgb kWhite{255, 255, 255}, kDim{70, 70, 70};

// A digit drawn to fill its cell: the glyph's 3 x 7 figure stretched over the cell's texels.
void digit(Canvas& c, int x0, int y0, int x1, int y1, char d) {
  const unsigned char* g = GLfont4x8Glyphs[static_cast<unsigned char>(d)];
  const int w = x1 - x0 + 1, h = y1 - y0 + 1;
  for (int y = 1; y < h - 1; ++y)
    for (int x = 1; x < w - 1; ++x) {
      const int row = (y - 1) * 7 / (h - 2), col = (x - 1) * 3 / (w - 2);
      if (g[row] & (0x80 >> col)) c.put(x0 + x, y0 + y, kWhite);
    }
}

// The sheet: labels above, bar columns from y 113 (rows of 5 texels every 7, each lit to its 5 % step), the
// small digits at y 182-195 and the large at 196-222 (entry 10, the blank, first).
Canvas sheet(bool german) {
  Canvas c(256, 256, {0, 0, 0}, 0);
  const char* labels[2][4] = {{"HEALTH", "SHIELD", "CLIPS", "SHOTS"}, {"GESUNDHEIT", "SCHILD", "MAGAZINE", "SCHUSS"}};
  for (int i = 0; i < 4; ++i) c.text(2, 2 + 12 * i, labels[german][i], 1, 1, kWhite);
  const char* buttons[2][8] = {{"WAIT", "FOLLOW", "GO TO", "BACK", "LOOK", "SEARCH", "ATTACK", "HOME"},
                               {"WARTEN", "FOLGEN", "HINGEHEN", "ZURUECK", "SCHAUEN", "SUCHEN", "ANGRIFF", "HEIM"}};
  for (int i = 0; i < 8; ++i) c.text(130, 2 + 12 * i, buttons[german][i], 1, 1, kWhite);
  for (int column = 0; column < 2; ++column)
    for (int step = 0; step <= 10; ++step) {
      const int x0 = column ? 150 : 128, y0 = 113 + 7 * step;
      const int lit = column * 10 + step;  // texels lit of the row's 20
      c.fill(x0, y0, x0 + 19, y0 + 4, kDim);
      if (lit > 0) c.fill(x0, y0, x0 + lit - 1, y0 + 4, kWhite);
    }
  for (int i = 0; i < 10; ++i) {
    digit(c, 10 + 10 * i, 182, 19 + 10 * i, 195, char('0' + i));
    digit(c, 16 + 16 * i, 196, 31 + 16 * i, 222, char('0' + i));
  }
  return c;
}

struct Picture {
  uint32_t id;
  const char* tag;
  Rgb colour;
  const char* german = nullptr;  // the German tag where it differs
};

// The pictures by id: weapons, the empty field, launcher kinds, goodies, the drone's fittings and the speakers.
constexpr Rgb kWeapon{200, 80, 40}, kKind{200, 170, 40}, kGoodie{60, 170, 200}, kDrone{150, 90, 200},
    kSpeaker{90, 190, 90};
constexpr Picture kPictures[] = {
    {0x10001002, "DRN", kDrone},         {0x10001003, "D26", kDrone},         {0x10001004, "D25", kDrone},
    {0x10001005, "D24", kDrone},         {0x10001006, "D17", kDrone},         {0x10001007, "D18", kDrone},
    {0x10001008, "D19", kDrone},         {0x10001009, "D10", kDrone},         {0x1000100A, "D11", kDrone},
    {0x1000100B, "D16", kDrone},         {0x1000100C, "D3", kDrone},          {0x1000100D, "D8", kDrone},
    {0x1000100E, "D9", kDrone},          {0x1000100F, "D2", kDrone},          {0x10001010, "D?", kDrone},
    {0x10001011, "D27", kDrone},         {0x10001012, "", {40, 40, 40}},      {0x10001014, "LTN", kWeapon, "BLZ"},
    {0x10001015, "GRP", kWeapon, "FST"}, {0x10001016, "LAS", kWeapon},        {0x10001017, "LCH", kWeapon, "MRS"},
    {0x10001018, "ACC", kWeapon, "BES"}, {0x10001019, "SCT", kWeapon, "STR"}, {0x1000101A, "REP", kWeapon},
    {0x1000101B, "BLS", kWeapon},        {0x1000101F, "G1", kGoodie},         {0x10001020, "G2", kGoodie},
    {0x10001021, "G3", kGoodie},         {0x10001022, "G4", kGoodie},         {0x10001023, "G5", kGoodie},
    {0x10001024, "G6", kGoodie},         {0x10001025, "G7", kGoodie},         {0x10001026, "G8", kGoodie},
    {0x10001027, "G9", kGoodie},         {0x10001028, "G10", kGoodie},        {0x10001029, "G11", kGoodie},
    {0x1000102A, "G12", kGoodie},        {0x1000102F, "G13", kGoodie},        {0x10001030, "KEY", kGoodie},
    {0x10001031, "G14", kGoodie},        {0x10001032, "G15", kGoodie},        {0x10001033, "G16", kGoodie},
    {0x10001034, "G17", kGoodie},        {0x10001035, "HP", kGoodie},         {0x10001037, "SH", kGoodie},
    {0x1000103A, "BLK", kKind},          {0x1000103B, "HOL", kKind},          {0x1000103C, "REP", kKind},
    {0x1000103D, "GRN", kKind, "GRA"},   {0x1000103E, "MIN", kKind},          {0x1000103F, "GR2", kKind},
    {0x10001040, "DRP", kKind},          {0x10001041, "RKT", kKind, "RAK"},   {0x10001042, "R", kSpeaker},
    {0x10001043, "D", kSpeaker},         {0x10001044, "S", kSpeaker},         {0x10001045, "K", kSpeaker},
    {0x10001047, "G18", kGoodie},        {0x10001048, "G19", kGoodie},        {0x10001049, "G20", kGoodie},
    {0x1000104D, "G21", kGoodie},        {0x1000104E, "G22", kGoodie},
};

// A framed tile in the picture's group colour with a tag across its middle, 64 texels down from y0.
void tile(Canvas& c, int y0, const Picture& p, const std::string& tag) {
  c.fill(2, y0 + 2, 61, y0 + 61, p.colour);
  c.fill(6, y0 + 6, 57, y0 + 57, {uint8_t(p.colour.r / 3), uint8_t(p.colour.g / 3), uint8_t(p.colour.b / 3)});
  const int scale = tag.size() <= 2 ? 4 : 3;
  const int w = int(tag.size()) * 5 * scale - scale;
  c.text(32 - w / 2, y0 + 32 - 4 * scale, tag, scale, scale, kWhite);
}

// A picture: one tile, or the English tile above the German one.
Canvas picture(const Picture& p) {
  Canvas c(64, p.german ? 128 : 64, {10, 10, 10}, 255);
  tile(c, 0, p, p.tag);
  if (p.german) tile(c, 64, p, p.german);
  return c;
}

bool write(const std::filesystem::path& path, const tools::Bytes& bytes, std::string& list) {
  if (!tools::writeFile(path.string(), bytes)) {
    std::fprintf(stderr, "hudart: cannot write %s\n", path.string().c_str());
    return false;
  }
  list += path.filename().string() + "\n";
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr,
                 "usage: hudart LIST\n"
                 "  see docs/modding.md\n");
    return 2;
  }
  const std::filesystem::path listPath(argv[1]);
  const std::filesystem::path dir = listPath.parent_path();
  std::string list;
  for (const bool german : {false, true}) {
    const Canvas s = sheet(german);
    const std::string name = german ? "sheet_de" : "sheet_en";
    if (!write(dir / (name + ".ppm"), s.ppm(), list) || !write(dir / (name + "_alpha.pgm"), s.pgm(), list)) return 1;
  }
  for (const Picture& p : kPictures) {
    char name[32];
    std::snprintf(name, sizeof name, "pic_%08x.ppm", p.id);
    if (!write(dir / name, picture(p).ppm(), list)) return 1;
  }
  return write(listPath, tools::Bytes(list.begin(), list.end()), list) ? 0 : 1;
}
