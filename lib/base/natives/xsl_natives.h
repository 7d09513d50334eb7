// Native functions that script code calls: f<L>_<name>, where L is 'A' plus the number of 32-bit arguments
// (a method's object counts). SL strings come as TXslString& of any capacity, vectors as r_vector&, records
// by reference, objects as handles. The conversion helpers every wrapper shares are here too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <span>
#include <string_view>

#include "script/xsl_cpp.h"

// ---------------------------------------------------------------- the naming rule

template <class R, class... A>
consteval int SL_nativeArity(R (*)(A...)) {
  return int(sizeof...(A));
}
// True when the name is f<L>_<something> with L = 'A' + arity.
consteval bool SL_nativeNameFits(std::string_view name, int arity) {
  return name.size() > 3 && name[0] == 'f' && name[2] == '_' && name[1] - 'A' == arity;
}
struct TXslNativeName {
  std::string_view name;
  int arity;
};
template <size_t N>
consteval bool SL_nativeNamesFit(const TXslNativeName (&names)[N]) {
  for (const TXslNativeName& n : names)
    if (!SL_nativeNameFits(n.name, n.arity)) return false;
  return true;
}

// ---------------------------------------------------------------- shared records and conversions

struct r_vector {
  float x, y, z;
};
static_assert(sizeof(r_vector) == 12);

// An object's state as scripts keep it: state-function index, seconds in the state, state name CRC.
struct r_objectstate {
  uint32_t state;
  float time;
  uint32_t crc;
};
static_assert(sizeof(r_objectstate) == 12);

struct r_date {
  int32_t day, month, year;
};

inline constexpr float kSlDegToRad = 0.017453292f;
inline constexpr float kSlRadToDeg = 57.295776f;

// An SL string as a zero-terminated text for the engine (256 bytes).
struct TXslCText {
  char text[256];
  explicit TXslCText(const TXslString& s);
  operator const char*() const { return text; }
};
// An engine text back into an SL string, cut to its capacity: 1; no text: length 0 and 0.
int SL_textback(TXslString& s, const char* text);
inline int SL_flag(bool b) { return b ? 1 : 0; }
// The live object a handle names; null or dead ends with "SL_ptr==NULL".
TXslObject* SL_object(uint32_t handle);

// ---------------------------------------------------------------- random and math

int fB_random(int n);
float fC_fpow(float x, float y);
float fB_sin(float degrees);
float fB_cos(float degrees);
float fB_asin(float x);
float fB_acos(float x);

// ---------------------------------------------------------------- vectors

void fC_vecrotx(r_vector& v, float degrees);
void fC_vecroty(r_vector& v, float degrees);
void fC_vecrotz(r_vector& v, float degrees);
float fB_veclen(r_vector& v);
float fC_vecangle(float x, float y);
float fC_vecangle2(float x, float y);

// ---------------------------------------------------------------- strings

int fB_calccrc32(TXslString& s);

// ---------------------------------------------------------------- objects

uint32_t fB_objectenum(int index);
int fC_objectis(uint32_t object, uint32_t classId);
void fB_objectkill(uint32_t object);
int fB_objectflagget(uint32_t object);
void fC_objectflagset(uint32_t object, int flags);
int fB_objectpriority(uint32_t object);
void fC_objectstateget(uint32_t object, r_objectstate& state);
void fC_objectstateset(uint32_t object, const r_objectstate& state);
void fA_objectincnoexit();
void fA_objectdecnoexit();

// ---------------------------------------------------------------- text files

inline constexpr int kSlTextFiles = 16;
// Mode 0 read, 1 write, other append. A handle 1 .. kSlTextFiles, 0 when the file cannot be opened.
int fC_textfileopen(TXslString& path, int mode);
void fB_textfileclose(int handle);
// One line (newline kept) cut to the capacity; the rest comes with the next read. 0 at the end.
int fC_textfileread(int handle, TXslString& line);
int fC_textfilewrite(int handle, TXslString& text);
// Closes every open text file (end of program, tests).
void GLslTextFilesCloseAll();

// ---------------------------------------------------------------- debugger stubs

int fB_debugbrowsesync(int);
int fA_debugbrowsecount();
int fC_debugbrowseexpand(int, int);
int fB_debugbrowsecollapse(int);
int fD_debugbrowseline(int, TXslString&, int);
int fB_debugbrowsetype(int);
int fC_debugbrowsegetvalue(int, TXslString&);
int fC_debugbrowsesetvalue(int, TXslString&);
int fB_profilefind(TXslString&);
int fC_profiledescription(int, TXslString&);
void fC_profilevalue(int, TXslString& out);

// ---------------------------------------------------------------- options, language, config banks, texts

int fB_optionsget(TXslString& name);
void fC_optionsset(TXslString& name, int value);
int fA_getlanguage();
int fB_setlanguage(int language);
int fD_configget(uint32_t bank, uint32_t nameCrc, int index);
int fC_config2hasgroup(uint32_t bank, uint32_t groupCrc);
int fE_config2hasvalue(uint32_t bank, uint32_t groupCrc, uint32_t nameCrc, int index);
int fE_config2getfixed(uint32_t bank, uint32_t groupCrc, uint32_t nameCrc, int index);
float fE_config2getfloat(uint32_t bank, uint32_t groupCrc, uint32_t nameCrc, int index);
int fF_config2getstring(uint32_t bank, uint32_t groupCrc, uint32_t nameCrc, int index, TXslString& out);
uint32_t fE_config2getref(uint32_t bank, uint32_t groupCrc, uint32_t nameCrc, int index);
// The localised text of a key in a text entry, into out; 0 and empty when there is none.
int fD_textget(TXslString& out, uint32_t entry, int key);
// Where fD_textget finds texts: the data entries by default; tests put their own source in.
using TXslTextSource = const char* (*)(uint32_t entry, int key);
void GLslSetTextSource(TXslTextSource source);

// ---------------------------------------------------------------- data

int fB_bitpreload(uint32_t id);
void fB_bitloadwarning(int on);

// ---------------------------------------------------------------- misc

// Local date as day, month 1-12, full year; returns the year.
int fB_getcurrentdate(r_date& date);
using TXslDateClock = std::time_t (*)();
void GLslSetDateClock(TXslDateClock clock);  // null: the system clock
void fC_setgray(r_vector& colour, float value);
// Plays a cut scene: 1 when it ran to its end or could not be shown, 0 when the viewer broke it off.
int fB_cut1play(uint32_t id);

// ---------------------------------------------------------------- script transform

class CXmatTransform3;
// The transform the matrix natives build (object to world), also used by model checks and 3D text.
CXmatTransform3& GLslcppTransform();
void fA_vecmatinit();
void fB_vecmatrotx(float degrees);
void fB_vecmatroty(float degrees);
void fB_vecmatrotz(float degrees);
void fB_vecmatmove(r_vector& v);
void fB_vecmatscale(float k);
void fB_vecmatscalexyz(r_vector& v);
void fC_vecmatshearx(float a, float b);
void fC_vecmatsheary(float a, float b);
void fC_vecmatshearz(float a, float b);

// ---------------------------------------------------------------- sound

int fA_soundavailable();
void fE_soundlistener(r_vector& pos, r_vector& vel, r_vector& front, r_vector& up);
void fD_soundoptionget(float& a, float& b, float& c);
void fD_soundoptionset(float a, float b, float c);
void fB_soundglobalvolume(int percent);
void fB_soundplay(uint32_t id);
void fB_soundplaynoglobal(uint32_t id);
void fD_soundplayvol(uint32_t id, int vol, int pan);
void fD_soundplayvolnoglobal(uint32_t id, int vol, int pan);
void fC_soundplayfreq(uint32_t id, int freq);
void fE_soundplayx(uint32_t id, int vol, int pan, int freq);
void fF_soundplay3d(uint32_t id, r_vector& pos, r_vector& vel, float minDistance, float maxDistance);
void fH_soundplay3dx(uint32_t id, r_vector& pos, r_vector& vel, float minDistance, float maxDistance, int vol,
                     int freq);
int fB_soundisplaying(uint32_t id);
int fC_soundhasplayed(uint32_t id, int percent);
void fB_soundstop(uint32_t id);
void fB_soundmaxrepeat(int n);
void fD_soundalloc(int& handle, int a, int b);
void fC_soundsample(int handle, uint32_t id);
void fC_soundsamplequeue(int handle, uint32_t id);
void fD_soundvol(int handle, int vol, int pan);
void fC_soundspeed(int handle, float speed);
void fD_soundposition(int handle, r_vector& pos, r_vector& vel);
void fB_soundfree(int handle);
void fB_soundrelease(int handle);
void fA_soundclear();

// ---------------------------------------------------------------- ambient sound

void fA_soundambientclear();
// The flag goes into bit 0 of the volume (set: not damped by occlusion); distances 0 take 5.0 and 150.0.
int fG_soundambientadd(uint32_t id, r_vector& pos, int flag, float minDistance, float maxDistance, int vol);
void fD_soundambientpos(int handle, r_vector& pos, r_vector& vel);
void fC_soundambientvolume(int handle, int vol);
// bit: the sample to switch to at once; bitqueue: the loop sample behind it.
void fC_soundambientbit(int handle, uint32_t id);
void fC_soundambientbitqueue(int handle, uint32_t id);
void fC_soundambientspeed(int handle, float speed);
void fB_soundambientremove(int handle);
void fB_soundambientupdate(int flag);

// ---------------------------------------------------------------- input signals and keys

// Key codes are 0x1000000 + scan code.
void fA_sigclear();
void fD_sigdef(int sig, TXslString& name, int mode);
void fC_sigassign1(int sig, uint32_t src);
void fD_sigassign1f(int sig, uint32_t src, uint32_t flag);
void fD_sigassign2(int sig, uint32_t src1, uint32_t src2);
void fE_sigassign2f(int sig, uint32_t src1, uint32_t src2, uint32_t flag);
void fC_sigactive(int sig, int active);
float fB_sigquery(int sig);
void fE_sigget(int sig, uint32_t& src1, uint32_t& src2, uint32_t& src3);
int fB_keydown(uint32_t key);
// How often the key was pushed in this update (0: not at all).
int fB_keypushed(uint32_t key);
// The key code of the last key pushed in this update, 0 when none was.
uint32_t fA_keypushedlast();
// Index of the device object with that input object code ((device + 1) << 24 | object code), 0 when none.
int fB_siggetobj(uint32_t code);
// Object i of device dev: name, class and code; 1, or 0 (name empty, class and code 0) past the end.
int fF_inputobjenum(int dev, int index, TXslString& name, uint32_t& objectClass, uint32_t& code);
// The n-th defined signal: name, number, mode and active flag (0/1); 1, or 0 (all cleared) past the last.
int fF_inputsigenum(int n, TXslString& name, int& sig, int& mode, int& active);
int fD_inputdevenum(int index, TXslString& name, uint32_t& type);
void fF_inputdevgetcfg(int dev, float& a, float& b, float& c, float& d);
void fF_inputdevsetcfg(int dev, float a, float b, float c, float d);
void fA_inputcfgsave();
void fA_inputcfgload();
void fB_inputcfgsavebin(TXslString& path);
void fB_inputcfgloadbit(uint32_t id);

// ---------------------------------------------------------------- render

struct D3DTLVERTEX;
int fA_renderheight();
int fA_renderwidth();
void fB_rendersettexture(uint32_t id);
// Three points as a triangle list; four points drawn as the given primitive type.
void fB_renderpoint3(D3DTLVERTEX (&points)[3]);
void fC_renderpoint4(D3DTLVERTEX (&points)[4], int type);
void fB_renderviewmode(int mode);
int fA_renderhasgamma();
void fC_rendergetgamma(int& brightness, int& gamma);
void fC_rendersetgamma(int brightness, int gamma);
void fB_rendersetfilter(int level);

// ---------------------------------------------------------------- blits

// Image entry id at (x, y) on the current blit buffer: solid or with its transparent colour; "scr" forms
// clip to 0, 0, 640, 480, "clip" forms to the given rectangle (left, top, right, bottom).
void fD_blitsolid(uint32_t id, int x, int y);
void fD_blitsolidscr(uint32_t id, int x, int y);
void fH_blitsolidclip(uint32_t id, int x, int y, int left, int top, int right, int bottom);
void fD_blittransp(uint32_t id, int x, int y);
void fD_blittranspscr(uint32_t id, int x, int y);
void fH_blittranspclip(uint32_t id, int x, int y, int left, int top, int right, int bottom);
// The 16-bit width and height of an image entry (kinds 0 and 4); other kinds and absent ids leave the outputs.
void fD_blitsize(uint32_t id, int& width, int& height);

// ---------------------------------------------------------------- fonts

inline constexpr int kSlFontSlots = 10;
class CXfont;
// The font a script made in a slot, null when none (or the slot is out of range).
CXfont* GLslcppFontSlot(int slot);
void fC_fontcreate(int slot, uint32_t id);
void fD_fontcreatepal(int slot, uint32_t id, uint32_t palette);
void fB_fontdestroy(int slot);
int fC_fontstrwidth(int slot, TXslString& text);
int fB_fontstrheight(int slot);
int fE_fontparaheight(int slot, TXslString& text, int width, int flags);
int fE_fontputs(int slot, int x, int y, TXslString& text);
// Clipped drawing: the font's clipped form, which draws nothing and returns 0. Rectangle left, top, right, bottom.
int fI_fontputsclip(int slot, int x, int y, TXslString& text, int left, int top, int right, int bottom);
void fD_fontcolor(int slot, int index, int colourSlot);
// The first n (0..6) of six palette indices into colour slots firstSlot, firstSlot + 1, ...
void fJ_fontcolor6(int slot, int i0, int i1, int i2, int i3, int i4, int i5, int n, int firstSlot);
// Fixed pitch on (flag non-zero) or off.
void fC_fontfixed(int slot, int flag);
// The first count (0..4) of four tab stops, pixels from the left edge of a paragraph.
void fG_fonttabs(int slot, int count, int t0, int t1, int t2, int t3);
// Word-wrapped into a box of that width at (x, y) with the paragraph flags; returns the y below the last line.
int fG_fontputspara(int slot, int x, int y, TXslString& text, int width, int flags);
void fF_fontputs4x8(int x, int y, TXslString& text, uint32_t colour, uint32_t background);
void fC_fontsetscale(float x, float y);

// ---------------------------------------------------------------- 3D fonts

// Width of the text with spacing x the width of 'A' between glyphs.
float fD_font3strwidth(uint32_t id, TXslString& text, float spacing);
// The taller of the glyphs 'A' and 'y' (a bitmap 3D font: its line height).
float fB_font3height(uint32_t id);
float fF_font3paraheight(uint32_t id, TXslString& text, float width, int flags, float spacing);
// Draws with the script transform (nothing while the transform has no view); returns the advance.
float fD_font3puts(uint32_t id, TXslString& text, float spacing);
float fF_font3putspara(uint32_t id, float width, TXslString& text, int flags, float spacing);
// Tests measure and record through their own backend (null: the fonts of the containers).
class CXmatTransform3;
struct TXslFont3Backend {
  float (*width)(uint32_t id, const char* text, float spacing);
  float (*height)(uint32_t id, char c);
  float (*puts)(uint32_t id, const CXmatTransform3& transform, const char* text, float spacing);
};
void GLslcppSetFont3Backend(const TXslFont3Backend* backend);

// ---------------------------------------------------------------- models (spr3)

// Model ids are BIT entry ids; a bad id, count or missing array gives 0 (outputs untouched) and a log line. Times are
// seconds; check and line queries place the model with the script transform.
inline constexpr int kSlMaxModelList = 256;  // most check keys or variables one call passes
struct TXspr3Var;
void fE_spr3getsize(uint32_t id, float time, r_vector& min, r_vector& max);
int fD_spr3doescheckexist(uint32_t id, float time, uint32_t key);
void fF_spr3calccheck(uint32_t id, float time, int n, const uint32_t* keys, r_vector* out);
void fH_spr3calccheckvar(uint32_t id, float time, int n, const uint32_t* keys, r_vector* out, int varCount,
                         const TXspr3Var* vars);
int fG_spr3getmovevector(uint32_t id, float ta, float tb, float rangeStart, float rangeEnd, r_vector& out);
// Key of the part hit (0xFFFFFFFF none); distance along the line from start.
uint32_t fF_spr3cdlinesprite(uint32_t id, float time, r_vector& start, r_vector& end, float& distance);
uint32_t fE_spr3cdlinespritemat(uint32_t id, float time, r_vector& start, r_vector& end);
int fF_spr3getsequence(uint32_t id, uint32_t key, float& start, float& end, uint32_t& flags);
int fD_spr3countshots(uint32_t id, float t0, float t1);
// Read from the entry itself: picture count and duration of an animated model (0 otherwise); its header box,
// or for a static mesh the box its first vertex set can hold (1 when written, else 0).
int fB_spr3getpics(uint32_t id);
float fB_spr3getduration(uint32_t id);
int fD_spr3getboundingbox(uint32_t id, r_vector& min, r_vector& max);
// Hands the textures of a static mesh, or of each mesh an animated model names, to the render driver; returns
// the textures handed over for a mesh, the mesh count for an animated model, 0 for other ids.
int fB_spr3preload(uint32_t id);
// Copies the five words of global texture-animation slot i (0 .. 255) out or in; another slot does nothing, gives 0
// and logs.
struct TXspr3GlobalTexAnim;
int fC_spr3getglobaltexanim(int slot, TXspr3GlobalTexAnim& out);
int fC_spr3setglobaltexanim(int slot, const TXspr3GlobalTexAnim& in);

// ---------------------------------------------------------------- force fields

// Slots 0 .. 99; a slot out of range does nothing (0, -1 or false) and logs; a free slot does nothing.
struct TXforcefield;
// Takes a slot with an empty field (no force) for the script to fill; -1 when all are in use.
int fA_forcefieldadd();
void fC_forcefieldget(int slot, TXforcefield& field);
void fC_forcefieldset(int slot, const TXforcefield& field);
void fB_forcefieldremove(int slot);
int fC_forcefieldin(int slot, r_vector& point);
// The slot of the strongest field at the point, -1 when none.
int fB_forcefieldfind(r_vector& point);

// ---------------------------------------------------------------- object grid

// The grid entry of an object is its words 7-15 (an `objlistentry`); objects go in the global grid GLobjlist.
// A null or dead handle, an object too small to hold an entry, or a grid not set up: nothing done, 0, a log line.
// Reference arrays are slots of object handles, filled through SL_objref_set.
void fC_objlistinsert(uint32_t object, int single);
void fB_objlistremove(uint32_t object);
int fB_objlistispoint(uint32_t object);
void fD_objlistresize(uint32_t object, r_vector& min, r_vector& max);
void fC_objlistmove(uint32_t object, r_vector& delta);
// The owner of an entry whose box meets the box, 0 when none.
uint32_t fC_objlistcdbox(r_vector& min, r_vector& max);
// The first n slots are nulled, then filled with the objects whose entries meet the box (at most n); returns the
// count. n <= 0 finds nothing.
int fE_objlistfindarea(r_vector& min, r_vector& max, uint32_t* refs, int n);
// The same with the object's own entry as the box (the object itself among the finds).
int fD_objlistfind(uint32_t object, uint32_t* refs, int n);
// The first n slots nulled, then the objects whose entries contain the point, in grid order, at most n;
// returns the count.
int fD_objlistfindpoint(r_vector& point, uint32_t* refs, int n);
// ---------------------------------------------------------------- CD audio

// Each first asks GLcdInit() and does nothing (0) without a drive. cdinit: 1 with a drive, else a new try.
int fA_cdinit();
int fA_cdchanged();
int fA_cdtracks();
int fA_cdlength();
// Tracks are numbered 1 .. fA_cdtracks(); another number does nothing and gives 0.
int fB_cdtracklength(int track);
int fB_cdaudiotrack(int track);
void fB_cdplay(int track);
void fA_cdstop();
void fA_cdopen();
void fA_cdclose();
void fA_cdpause();
void fA_cdresume();

// ---------------------------------------------------------------- mixer

// Lines 0 output, 1 sound, 2 music, in percent; another line does nothing and gives 0.
int fB_mixergetdefault(int line);
int fB_mixerget(int line);
// Percent held to 0 .. 100.
void fC_mixerset(int line, int percent);

// ---------------------------------------------------------------- network

// The message being built: the send buffer, its write position, the target and type (-1: none).
inline constexpr int kSlNetbufSize = 2048;
extern uint8_t GLslcppNetbuf[kSlNetbufSize];
extern int GLslcppNetsize;
extern int GLslcppNettarget;
extern int GLslcppNettype;
// True when an append did not fit: the message (or stream item) is refused when sent.
extern bool GLslcppNetbad;

int fC_netconnectionenum(int index, TXslString& out);
int fD_netservercreate(int connection, int maxPlayers, TXslString& sessionName);
void fA_netserverstart();
int fC_netclientcreate(int connection, TXslString& playerName);
void fA_netclientlistrefresh();
int fC_netclientlist(int index, TXslString& out);
// 0 pending (call again), 1 joined, 2 failed.
int fB_netclientstart(int session);
void fA_netplayerenumrefresh();
int fD_netplayerenum(int index, TXslString& out, int& id);
void fA_netstop();
int fA_netownid();
void fC_netsendbegin(int target, int type);
void fB_netsendfixed(int value);
void fB_netsendfloat(float value);
void fB_netsendflag(int flag);
void fB_netsendstring(TXslString& text);
void fB_netsendvector(r_vector& v);
void fB_netsendcolor(r_vector& colour);
void fA_netsend();
void fB_netchangename(TXslString& name);
void fB_netstreamstart(int target);
void fB_netstreambegin(int type);
void fA_netstreamend();
int fA_netreceive();
int fA_netsync();

// ---------------------------------------------------------------- level changes and decals

// On the current level; without one, or for a bad entity, block or slot, they do nothing, give 0 and log. Angles are
// degrees.
// The planes of the entity's block with material key1 get the material of key2 (its geometry copy follows).
int fD_lev1entitysetmaterial(int entity, uint32_t key1, uint32_t key2);
int fE_lev1moveroomborder(int block, r_vector& direction, r_vector& offset, uint32_t key);
// The mirror on the solid face nearest in front of the point.
int fB_lev1destroymirror(r_vector& point);
// Texture coordinates of the block's polygons of the material key: moved by (du, dv), scaled, or turned.
int fE_lev1movetexturemove(int block, uint32_t key, float du, float dv);
int fE_lev1movetexturescale(int block, uint32_t key, float su, float sv);
int fD_lev1movetexturerotate(int block, uint32_t key, float degrees);
void fA_lev1decalclear();
// A general decal (the table chooses the slot); the slot written, -1 when the point has no face under it.
int fH_lev1decaladd(r_vector& pos, uint32_t texture, uint32_t colour, float size, float degrees, int lifetime,
                    float fade);

// ---------------------------------------------------------------- level lights, water, fog

// Colour of light layer i; setting a different colour makes the lightmaps using it again.
void fC_lev1getlightcolor(int layer, r_vector& colour);
void fC_lev1setlightcolor(int layer, r_vector& colour);
void fB_lev1globalwater(int on);
void fB_lev1globalwaterset(float y);
// The water height, 1e20 while the water is off.
float fA_lev1globalwaterget();
// Content of the block's class at height y: the class content above the water, 1 below it; 0 outside every block
// or without a class. A block past the count is fatal.
int fC_lev1getblockcontent(int block, float y);
// Default sample of the block's class, with its two parameters negated; 0 without a class.
int fD_lev1getdefaultsample(int block, int& param1, int& param2);
int fB_lev1classrainget(int cls);
void fE_lev1classfogget(int cls, r_vector& colour, float& nearDistance, float& farDistance);
void fE_lev1classfogset(int cls, r_vector& colour, float nearDistance, float farDistance);
void fA_lev1volfogclear();
// A fog volume of density 0.01; -1 when all 100 are taken.
int fA_lev1volfogadd();
void fB_lev1volfogdelete(int volume);
void fF_lev1volfogget(int volume, r_vector& centre, float& radius, r_vector& colour, float& density);
void fF_lev1volfogset(int volume, r_vector& centre, float radius, r_vector& colour, float density);

// ---------------------------------------------------------------- debug console

void fD_consoleputs(TXslString& text, int colourA, int colourB);
void fC_consolegoto(int column, int row);
void fA_consolecls();
// Reads a line (no window): 1 and the text cut to out's capacity, or 0 with out unchanged.
int fC_consoleinput(TXslString& prompt, TXslString& out);

// ---------------------------------------------------------------- preload list

void fA_preloadclear();
void fB_preloadadd(uint32_t id);
int fA_preloadcount();
int fB_preloadnowsimple(int index);
void fB_preload(int index);

// ---------------------------------------------------------------- level queries

// On the current level. Without one, or for a bad entity, block or material index, they do nothing, give 0 (-1 for
// a find, -2 "free" for the ellipse test) and log. Arrays come with their capacity; n is clamped to it.
struct r_plane {
  float nx, ny, nz, d;
};
static_assert(sizeof(r_plane) == 16);
// Words 4-6 of a level material: friction, sound kind, alpha, copied raw.
struct r_lev1material {
  float friction;
  int32_t sound;
  uint32_t alpha;
};
static_assert(sizeof(r_lev1material) == 12);
// One breakable solid near a point: its index and reference point.
struct r_splitter {
  int32_t solid;
  float x, y, z;
};
static_assert(sizeof(r_splitter) == 16);

int fA_lev1entities();
uint32_t fB_lev1entityclass(int entity);
// The entity object registered for the entity's slot, 0 when none.
uint32_t fB_lev1entitygetdescr(int entity);
// The first entity after `start` with the property (and value, case ignored); -1 when none.
int fC_lev1entityfindprop(uint32_t key, int start);
int fD_lev1entityfindpropvalue(uint32_t key, TXslString& value, int start);
// The block holding the point, -1 outside every block.
int fB_lev1findblock(r_vector& point);
// -1 a static solid, else the first entity met; -2 free.
int fD_lev1cdellipseinlevel(r_vector& centre, r_vector& radii, uint32_t mask);
// The fraction of the move the ellipsoid (line) can travel, the plane hit and the entity hit (-1 none); the result is
// 1 when something was hit. Nothing hit leaves plane and fraction at (0, 0, 0, 0) and 1.
int fH_lev1cdellipsemove(r_vector& centre, r_vector& radii, r_vector& move, uint32_t mask, r_plane& plane,
                         float& fraction, int& entity);
int fG_lev1cdline(r_vector& start, r_vector& delta, uint32_t mask, r_plane& plane, float& fraction, int& entity);
int fC_lev1cdpointinlevel(r_vector& point, uint32_t mask);
// 1 when the point lies inside one of the entity's solids (invisible, never-solid and material-less solids skipped).
int fC_lev1cdpointinentity(int entity, r_vector& point);
// The objects of the entities reaching into the sphere, in entity order: the first n slots are nulled, then filled
// (entities without an object are left out); returns the count.
int fE_lev1findentities(r_vector& centre, float radius, std::span<uint32_t> refs, int n);
int fC_lev1entitygetmidpoint(int entity, r_vector& out);
int fB_lev1seekroom(uint32_t key);
// The material of the solid face nearest in front of the point, -1 when none.
int fB_lev1findmaterialfrompos(r_vector& point);
int fB_lev1findmaterial(uint32_t key);
int fC_lev1getmaterial(int material, r_lev1material& out);
int fC_lev1setmaterial(int material, r_lev1material& in);
// Breakable solids (material flag 8) whose reference point lies within radius of the centre, at most n (and 1000
// asked of the level); returns the count written.
int fE_lev1findsplitter(r_vector& centre, float radius, std::span<r_splitter> out, int n);

// ---------------------------------------------------------------- memory statistic

// Resident bytes of the process (/proc/self/statm), held to INT_MAX; 0 when unknown.
int fA_getcommittedmemory();

// ---------------------------------------------------------------- model material data

struct TXobj3MaterialExt;
// The record zeroed, then the material of that surface key of a mesh or animated model: 1 with bit 0 of the override
// word set; 0 when the model has none.
int fD_spr3getmaterialdata(uint32_t id, uint32_t key, TXobj3MaterialExt& out);

// ---------------------------------------------------------------- traces, part transforms, shot simulation

// Written by the game (the host physics). Objects come as handles; `hit` slots receive an object through
// SL_objref_set (null on a miss).
// start .. start + delta against the models of the object grid's objects, skipping `ignore`: the hit fraction
// (1 none), the object hit and its part.
float fF_traceline_objects(r_vector& start, r_vector& delta, uint32_t ignore, uint32_t& hit, uint32_t& part);
// Flies a shot without moving anything: the time reached, where it ends and the object it hits.
float fJ_baseshotsim(r_vector& start, r_vector& velocity, uint32_t ignore, float maxTime, int bounces, float factor,
                     int media, r_vector& end, uint32_t& hit);
// The part-transform accumulator: reset, multiply in a model part of a `base` (with its placement and parent
// chain for addtop) or `base_nocam` object, transform a point. A null or dead object changes nothing.
void fA_basecheckinit();
void fD_basecheckadd(uint32_t object, int part, int subPart);
void fD_basecheckaddtop(uint32_t object, int part, int subPart);
void fB_basecheckquery(r_vector& point);
void fA_nocamcheckinit();
void fD_nocamcheckadd(uint32_t object, int part, int subPart);
void fD_nocamcheckaddtop(uint32_t object, int part, int subPart);
void fB_nocamcheckquery(r_vector& point);
