// BIT containers: opens the container files, merges their entry tables, serves entries by id through the
// memory cache, unpacks and converts them to the display format, and runs the registered generators.
//
// Generator priorities registered by other modules (ascending = asked first):
//   9980 cut scenes, 9990 models, 9991 level relocation, 9992 lightmap textures,
//   100000 loose data files, 100020-100022 editor-tool simulation.
#pragma once

#include <cstddef>
#include <cstdint>

// Header in front of every entry in memory (not kind 5, whose data starts at the item itself).
struct TXbitEntryHdr {
  uint8_t length;  // 12; the payload starts at the entry + this byte
  uint8_t kind;
  uint8_t cls;
  uint8_t colourIndex;  // colour table still to apply, 255 = none or applied
  uint32_t colour0;     // true-colour kind 0: the pixel value standing for colour 0
  uint8_t texelBytes;   // 1, or the display's bytes per pixel for converted kind-0 images
  uint8_t unused[3];
};
static_assert(sizeof(TXbitEntryHdr) == 12);

enum : unsigned {
  kBitModeExist = 0,
  kBitModeLoad = 1,
  kBitModeType = 2,
  kBitModeAfterLoad = 4,
};

// What a generator is asked. kind/cls carry the request in mode 1 and point at the answer in mode 2.
struct TXbitPar {
  unsigned mode;
  unsigned id;
  unsigned sub;
  void* data;  // mode 4: the entry just made
  union {
    unsigned kind;
    unsigned* pKind;
  };
  union {
    unsigned cls;
    unsigned* pCls;
  };
};

using TXbitGenFunc = void* (*)(TXbitPar*);

// Entry kinds (header byte 1) and classes (byte 2) the engine asks for by name.
enum TXbitKind : unsigned {
  kBitKindImage = 0,
  kBitKindData = 1,  // bytes with a meaning of their class
  kBitKindSample = 2,
  kBitKindTexture = 4,
  kBitKindLookup = 5,
  kBitKindLevel = 10,
};
enum TXbitClass : unsigned {
  kBitClassColourTable = 0,
  kBitClassTexts = 5,  // language texts
  kBitClassSample = 9,
  kBitClassFile = 11,  // a file's bytes as they stand (configuration, input records, loose data)
  kBitClassTexture = 12,
  kBitClassLookup = 13,
  kBitClassLevel = 18,  // a level and its entities
};

inline constexpr unsigned kBitAny = 0xFFFFFFFFu;
inline constexpr unsigned kBitNameListId = 0xFFFFFFFFu;
inline constexpr unsigned kBitColourTableId = 0xFFFF0400u;  // + colour index
inline constexpr int kBitFileMax = 100;
inline constexpr int kBitGenMax = 100;

// Missing or damaged entries give null instead of substitutes or a fatal error.
extern bool GLbitNoError;

// ---- container files and the merged entry list

// Opens every file matching the pattern; a leading '!' marks priority files.
void GLbitFilePath(const char* pattern);
// The real path of open file i, or null.
const char* GLbitFileEnum(int i);
void GLbitFileRemove(int i);
void GLbitForceUpdate();
bool GLbitExist(unsigned id, unsigned sub);
bool GLbitEnum(int i, unsigned& id);
// The file handle positioned at the stored entry, or -1.
int GLbitFind(unsigned id, unsigned* size);
// Name search, mode 0 equal, 1 stored name ends with name, 2 name ends with stored name; smallest id wins.
bool GLbitSeek(const char* name, int mode, unsigned& id);
// The source name of the entry the merged list has for id, or null.
const char* GLbitSeek(unsigned id);
bool GLbitChanged();
void GLbitFileLock(int);
void GLbitFileUnlock(int);
void GLbitLockInit();
void GLbitLockStart(void (*)(int));
void GLbitLockEnd();
void GLbitLockAdd(unsigned, unsigned, unsigned, unsigned);
// Writes "bitused.txt" from the ids read while tracking was on (also run at exit).
void GLbitDumpTracker();
// Closes every file, drops the generators and the display format (shutdown and tests).
void GLbitExit();

// One record of the merged list, for the lister tool.
struct TXbitEntryInfo {
  unsigned id;
  int file;         // index of the winning open file
  uint64_t offset;  // of the stored entry in that file
  unsigned size;    // of the stored entry
  unsigned stamp;
};
bool GLbitEntryInfo(int i, TXbitEntryInfo& out);
bool GLbitFilePriority(int i);
// True when open file i failed its checks and is left out of the merged list.
bool GLbitFileDamaged(int i);

// ---- entry access

void* GLbitGet(unsigned id, unsigned sub, unsigned kind, unsigned cls);
// Kind and class without loading; false when nobody knows the entry. Null pointers are not written.
bool GLbitGetType(unsigned id, unsigned sub, unsigned* kind, unsigned* cls);
void GLbitGetWarning(bool on);
void GLbitGenAdd(int priority, TXbitGenFunc fn);
void GLbitGenRemove(int priority);

void GLbitSetFormat();
void GLbitSetFormat(unsigned clutId);
void GLbitSetFormat(unsigned redMask, unsigned greenMask, unsigned blueMask);

// Turns a stored entry (what a container record points at) into the cached entry (id, 0), as GLbitGet
// does after reading it: unpack, convert, after-load generators (left to GLbitGet when a generator makes it).
void* GLbitMakeEntry(unsigned id, unsigned sub, const unsigned char* stored, size_t size, bool runAfterLoad = true);

// ---- packing methods

// Unpacks method 0-4 data into exactly outSize bytes; false on damage (method 3 is unscrambled in place).
bool GLbitUnpack(unsigned method, unsigned char* in, size_t inSize, unsigned char* out, size_t outSize);
// Method 2 by each of its paths, so that each can be checked on its own: 16-byte moves (where the processor lacks
// AVX2), 32-byte moves (GLbitUnpack's choice where it has AVX2; callable only then, see GLbitHasAvx2) and token by
// token without the wide copies. All give the same results.
bool GLbitUnpackBackReferenceSse2(const unsigned char* in, size_t inSize, unsigned char* out, size_t outSize);
bool GLbitUnpackBackReferenceAvx2(const unsigned char* in, size_t inSize, unsigned char* out, size_t outSize);
bool GLbitUnpackBackReferenceExact(const unsigned char* in, size_t inSize, unsigned char* out, size_t outSize);
bool GLbitHasAvx2();
// The method-3 scrambling step; it is its own inverse.
void GLbitScramble(unsigned char* data, size_t size);
