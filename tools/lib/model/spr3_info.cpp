// Tools: model listings and the model command lines.
#include "tools/lib/model/spr3_info.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>

#include "core/xmem.h"
#include "data/xbit.h"
#include "model/xspr3_anim.h"
#include "platform/text_format.h"
#include "tools/lib/model/spr3_text.h"
#include "tools/lib/text/command_line.h"
#include "tools/lib/text/number_text.h"

namespace tools {
namespace {

// Turns model entries into readable text and runs the two model command lines. mdlcMain goes from
// a description to a file: parse, pack, write, then print a line for each model. mdlinfoMain goes
// the other way: it opens a container through the engine, walks its ids and passes the loaded
// views to the describe functions, or hands one model to the draw report. The describe functions
// only read their view and return a string, so they need the engine started only where the view
// comes from it.
template <class... A>
std::string fmt(const char* f, A... args) {
  return platform::formatText(f, args...);
}

const char* kAxis[] = {"x", "y", "z", "special"};
const char* kMarker[] = {"motion root", "check point", "part callback", "merge callback"};

}  // namespace

std::string spr3DescribeOp(uint32_t word) {
  const uint32_t code = GLspr3OpCode(word);
  const double value = GLspr3OpValue(word);
  // The axis bits start at bit 1, so the shift turns them into an index of kAxis.
  const char* axis = kAxis[(code & kSpr3OpAxisMask) >> 1];
  std::string prefix;
  // The slot is read from bits 1 to 5, which take in the axis bits used above. A variable word
  // therefore gets both readings: the slot first, then what the same bits say as a plain op. Bits
  // holding 6 give slot 3.
  if (code & kSpr3OpVariable) prefix = fmt("variable slot %u, unmapped: ", (code >> 1) & 31);
  const uint32_t kind = code & kSpr3OpKindMask;
  // Tested before the skip case, which takes the special axis for the other kinds and would
  // swallow this one too.
  if (kind == kSpr3OpRotate && (code & kSpr3OpAxisMask) == kSpr3OpAxisSpecial) return prefix + "face camera";
  if ((code & kSpr3OpAxisMask) == kSpr3OpAxisSpecial || kind > kSpr3OpRotate)
    return prefix + fmt("skip (code 0x%02x)", code);
  const char* name = kind == kSpr3OpTranslate ? "translate" : kind == kSpr3OpScale ? "scale" : "rotate";
  return prefix + fmt("%s %s %g", name, axis, value);
}

std::string spr3DescribeObj3(const CXobj3View& v) {
  std::ostringstream o;
  const TXobj3 h = v.header();
  o << fmt("obj3: flags 0x%x, %u levels of detail, %u materials, %u sub-objects, %u texture sets, %u spheres\n",
           h.flags, h.lodCount, h.materialCount, h.subCount, h.texSetCount, h.sphereCount);
  for (uint32_t i = 0; i < h.sphereCount; ++i) {
    const TXobj3Sphere s = v.sphere(i);
    o << fmt("  sphere %u: id %u centre (%g, %g, %g) radius %g\n", i, s.id, s.centre[0], s.centre[1], s.centre[2],
             s.radius);
  }
  for (uint32_t m = 0; m < h.materialCount; ++m) {
    const TXobj3Material mat = v.material(m);
    o << fmt("  material %u: key %08x texture %08x flags 0x%x colour (%g, %g, %g) alpha %g\n", m, mat.key, mat.texture,
             mat.flags, mat.light[0], mat.light[1], mat.light[2], mat.light[12]);
  }
  for (uint32_t l = 0; l < h.lodCount; ++l) {
    o << fmt("  lod %u at %u: switch size %g\n", l, v.lodOffset(l), v.lod(l).switchSize);
    for (uint32_t s = 0; s < h.subCount; ++s) {
      const TXobj3Sub sub = v.sub(l, s);
      const TXobj3VertexSet vs = v.vertexSet(sub);
      // Visitor for GLobj3WalkStream that keeps only totals. Single codes are of no interest here,
      // so code() does nothing, and block() returns true for each block.
      struct Count {
        int blocks = 0, triangles = 0;
        bool block(const TXobj3BlockInfo&) { return ++blocks, true; }
        void code(const TXobj3Code&) {}
        void triangle(const TXobj3Code&, const TXobj3Code&, const TXobj3Code&) { ++triangles; }
      } count;
      GLobj3WalkStream(v, sub, count);
      o << fmt("    sub %u: %u vertices format %u box (%g, %g, %g)-(%g, %g, %g), %d blocks, %d triangles\n", s,
               vs.count, vs.format, vs.boxMin[0], vs.boxMin[1], vs.boxMin[2], vs.boxMax[0], vs.boxMax[1], vs.boxMax[2],
               count.blocks, count.triangles);
      for (uint32_t t = 0; t < h.texSetCount; ++t) {
        const TXobj3TextureBlock tb = v.textureSet(sub, t);
        o << fmt("      texture set %u: key %08x, %u coordinates, format %u\n", t, tb.key, tb.count, tb.format);
      }
    }
  }
  return o.str();
}

std::string spr3DescribeSpr3(const CXspr3View& v, std::optional<float> at) {
  std::ostringstream o;
  const TXspr3 h = v.header();
  o << fmt("spr3: flags 0x%x, duration %g, box (%g, %g, %g)-(%g, %g, %g), %u meshes, %u variables, %u frames\n",
           h.flags, h.duration, h.boxMin[0], h.boxMin[1], h.boxMin[2], h.boxMax[0], h.boxMax[1], h.boxMax[2],
           h.meshCount, h.varCount, h.frameCount);
  for (uint32_t m = 0; m < h.meshCount; ++m) o << fmt("  mesh %u: %08x\n", m, v.meshId(m));
  for (uint32_t i = 0; i < h.varCount; ++i)
    o << fmt("  variable %u: key %08x op 0x%02x\n", i, h.vars[i].key, h.vars[i].op);
  for (uint32_t f = 0; f < h.frameCount; ++f) {
    // partOffsets fills this with the place of each part in the frame; the ops are then looked up
    // by that offset and not by the part's index.
    uint32_t offs[kSpr3MaxParts];
    const int n = v.partOffsets(f, offs);
    o << fmt("  frame %u: time %g, %d parts\n", f, v.frameTime(f), n);
    for (int i = 0; i < n; ++i) {
      const TXspr3FrameObj p = v.part(offs[i]);
      // A marker has no texture: its texKey holds the marker kind. The mask keeps the index inside
      // the four names of kMarker, so a value of 5 prints as a check point. The number is printed
      // as i + 1 because parents count from 1 and 0 stands for the object.
      if (p.marker())
        o << fmt("    %d: %s key %u, parent %u", i + 1, kMarker[p.texKey & 3], p.sub, p.parent);
      else
        o << fmt("    %d: mesh %u sub %u tex %u alpha %u, parent %u", i + 1, p.mesh, p.sub, p.texKey, p.alpha,
                 p.parent);
      for (int k = 0; k < p.ops(); ++k) o << (k ? "; " : ": ") << spr3DescribeOp(v.op(offs[i], k));
      o << "\n";
    }
  }
  // Filled by table() when it returns true, so they are read only inside the matching if. Table 0
  // holds the sequences, 1 the shot marks and 2 the sound frames.
  uint32_t count, offset;
  if (v.table(0, count, offset))
    for (uint32_t i = 0; i < count; ++i) {
      const TXspr3Sequence s = v.sequence(offset, i);
      o << fmt("  sequence %08x: %g to %g flags 0x%x\n", s.key, s.start, s.end, s.flags);
    }
  if (v.table(1, count, offset))
    for (uint32_t i = 0; i < count; ++i) o << fmt("  shot mark %g\n", v.shot(offset, i));
  if (v.table(2, count, offset))
    for (uint32_t i = 0; i < count; ++i) {
      const TXspr3SoundFrame s = v.sound(offset, i);
      o << fmt("  sound frame %g: sound %08x value %g flags 0x%x\n", s.time, s.sound, s.value, s.flags);
    }
  if (at) {
    const uint32_t frame = GLspr3CurrentFrame(v, *at);
    o << fmt("at %g: frame %u\n", *at, frame);
    // Part i is read from slot i + 1 below, which takes one element more than there can be parts:
    // with kSpr3MaxParts parts the last read is t[kSpr3MaxParts].
    std::vector<CXmatTransform3> t(kSpr3MaxParts + 1);
    CXmatTransform3 base;
    base.init(CXmat4::_I, nullptr);
    uint32_t offs[kSpr3MaxParts];
    const int n = GLspr3CalcMatrix(v, frame, 0, nullptr, base, t.data(), 0, offs);
    for (int i = 0; i < n; ++i) {
      const TXspr3FrameObj p = v.part(offs[i]);
      if (!p.marker()) continue;
      const CXvec3 pos = t[size_t(i) + 1].O2W.translation();
      o << fmt("  %s key %u at (%g, %g, %g)\n", kMarker[p.texKey & 3], p.sub, pos.x, pos.y, pos.z);
    }
  }
  return o.str();
}

// Nothing is written until the whole description has been parsed and built, so a description error
// leaves an existing output file as it was. The listing follows the write, so its lines appear
// only for a file that was written. Wrong usage returns 2, the other failures 1.
int mdlcMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 2) {
    err << "usage: mdlc <description.txt> <output.bit>\n"
           "  see docs/modding.md\n";
    return 2;
  }
  // Binary mode passes the bytes on unchanged; the parser treats a carriage return as a blank, so
  // both kinds of line ending work.
  std::ifstream in(args[0], std::ios::binary);
  if (!in) {
    err << "mdlc: cannot read " << args[0] << "\n";
    return 1;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  try {
    const std::vector<ModelEntry> models = spr3ParseDescription(text);
    if (!writeFile(args[1], writeReleaseBit(spr3Entries(models)))) {
      err << "mdlc: cannot write " << args[1] << "\n";
      return 1;
    }
    for (const ModelEntry& m : models)
      out << fmt("%08x %s %s, %zu bytes\n", m.id, m.figure ? "spr3" : "obj3", m.name.c_str(), m.data.size());
  } catch (const Spr3TextError& e) {
    err << args[0] << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}

namespace {

// "x,y,z" as a vector.
std::optional<CXvec3> parseTriple(const std::string& text) {
  CXvec3 v;
  size_t start = 0;
  for (int k = 0; k < 3; ++k) {
    // The first two numbers end at a comma and the third takes all that is left, so "1,2" fails
    // for want of a second comma, while "1,2,3,4" hands "3,4" to parseFloat as one piece.
    const size_t end = k < 2 ? text.find(',', start) : text.size();
    if (end == std::string::npos) return std::nullopt;
    const std::optional<float> f = parseFloat(std::string_view(text).substr(start, end - start));
    if (!f) return std::nullopt;
    v[k] = *f;
    start = end + 1;
  }
  return v;
}

}  // namespace

// Works in three steps: read the arguments, start the engine and open the container, then either
// draw the one model asked for or list those that match. The argument checks come first, so a bad
// command line returns before the engine is started.
int mdlinfoMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::optional<float> at;
  std::optional<uint32_t> drawId;
  CXvec3 eye(0, -32, -200), angles(0, 0, 0);
  std::vector<std::string> files;
  for (size_t i = 0; i < args.size(); ++i) {
    // An option counts as such only when a value follows it. As the last argument it falls through
    // to the isOption branch and ends in the usage text.
    if ((args[i] == "--eye" || args[i] == "--angles") && i + 1 < args.size()) {
      const std::optional<CXvec3> v = parseTriple(args[i + 1]);
      if (!v) {
        err << "mdlinfo: " << args[i] << " wants three numbers x,y,z\n";
        return kExitBadUsage;
      }
      (args[i] == "--eye" ? eye : angles) = *v;
      // Steps over the value only now, since the option's own name was still needed for the
      // message and for choosing between eye and angles.
      ++i;
    } else if (args[i] == "--draw" && i + 1 < args.size()) {
      drawId = parseHex(args[++i]);
      if (!drawId) {
        err << "mdlinfo: --draw wants a hex id\n";
        return kExitBadUsage;
      }
    } else if (args[i] == "--at" && i + 1 < args.size()) {
      at = parseFloat(args[++i]);
      if (!at) {
        err << "mdlinfo: --at wants a time in seconds\n";
        return kExitBadUsage;
      }
    } else if (isOption(args[i])) {
      // An emptied list is the signal for the usage text below, even if file names were given
      // before the bad option.
      files.clear();
      break;
    } else {
      files.push_back(args[i]);
    }
  }
  if (files.empty() || files.size() > 2) {
    err << "usage: mdlinfo [--at <seconds>] <file.bit> [<hex id>]\n"
           "       mdlinfo --draw <hex id> [--at <seconds>] [--eye x,y,z] [--angles a,b,c] <file.bit>\n"
           "  see docs/modding.md\n";
    return 2;
  }
  std::optional<uint32_t> only;
  if (files.size() == 2) {
    only = parseHex(files[1]);
    if (!only) {
      err << "mdlinfo: not a hex id: " << files[1] << "\n";
      return kExitBadUsage;
    }
  }
  GLmemInit(32 * 1024 * 1024);
  // Must stand after GLmemInit and before the first return that follows it, so that its destructor
  // ends what was started. The container layer goes first and the memory last, the reverse of the
  // order in which they came up.
  struct Shutdown {
    ~Shutdown() {
      GLbitExit();
      GLmemExit();
    }
  } shutdown;  // on every way out, a fatal error thrown by a test's hook included
  GLspr3Init();
  GLbitFilePath(files[0].c_str());
  if (!GLbitFileEnum(0) || GLbitFileDamaged(0)) {
    err << "mdlinfo: cannot open " << files[0] << " as a BIT container\n";
    return 1;
  }
  unsigned id;
  if (drawId) {
    unsigned kind = 0, cls = 0;
    if (!GLbitGetType(*drawId, 0, &kind, &cls) || !((kind == kObj3Kind && cls == kObj3Class) || kind == kSpr3Kind)) {
      err << fmt("mdlinfo: %s holds no model %08x\n", files[0].c_str(), *drawId);
      return kExitBadInput;
    }
    // Without --at the model is drawn at time 0, while the listing leaves out its pose section in
    // that case.
    out << spr3DrawReport(*drawId, kind == kSpr3Kind, at.value_or(0.0f), eye, angles);
    return 0;
  }
  int listed = 0;
  // Runs over the ids until GLbitEnum returns false. Ids other than the one asked for, and entries
  // whose type cannot be read, are passed over without a message.
  for (int i = 0; GLbitEnum(i, id); ++i) {
    unsigned kind = 0, cls = 0;
    if ((only && id != *only) || !GLbitGetType(id, 0, &kind, &cls)) continue;
    if (kind == kObj3Kind && cls == kObj3Class) {
      out << fmt("%08x ", id) << spr3DescribeObj3(GLspr3GetObj3(id));  // a fault ends the program with its text
      ++listed;
    } else if (kind == kSpr3Kind && cls == kSpr3Class) {
      out << fmt("%08x ", id) << spr3DescribeSpr3(GLspr3GetSpr3(id), at);
      ++listed;
    }
  }
  // Counts models and not entries, so a container full of other kinds of data ends here, as does
  // an id that exists but is no model.
  if (listed == 0) {
    err << "mdlinfo: " << files[0] << (only ? fmt(" holds no model %08x\n", *only) : std::string(" holds no models\n"));
    return kExitBadInput;
  }
  return 0;
}

}  // namespace tools
