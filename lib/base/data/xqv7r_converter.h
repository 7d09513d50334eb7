/* Converter libraries of the editor tool: the C contract a converter library ("<base>.so" or "<base>-d.so"
   beside the program) offers the editor-tool simulation. Plain C, so converters can be written in any
   language that can export C functions. */
#ifndef QUELM_XQV7R_CONVERTER_H
#define QUELM_XQV7R_CONVERTER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One id a source makes. */
typedef struct TXqv7rIdRecord {
  uint32_t id;
  const char* text; /* AutoCreate: "converter*source*key=value*..."; otherwise may be null */
  uint32_t flags;   /* bit 0: the id is an AutoCreate; bit 1: its id is fixed (not numbered) */
} TXqv7rIdRecord;

enum { kQv7rAutoCreate = 1, kQv7rFixedId = 2 };

typedef void (*TXqv7rInfoFn)(int level, const char* text);
/* Resolves a source-file name to an entry id; 0 when nothing matches. */
typedef int (*TXqv7rSeekFn)(const char* name, uint32_t* id);
/* Another entry by id: its payload (behind the 12-byte header), or null. */
typedef void* (*TXqv7rFetchFn)(uint32_t id);

/* The interface, in the order the host calls it: three callbacks, reset, parameters, the id list, and the
   conversion into a complete stored entry (10-byte header, prefix, data) that the converter frees again. */
typedef struct TXqv7rInterface {
  const char* name;
  void (*setInfo)(TXqv7rInfoFn fn);
  void (*setSeek)(TXqv7rSeekFn fn);
  void (*setFetch)(TXqv7rFetchFn fn);
  void (*reset)(void);
  void (*setParam)(const char* key, const char* value);
  /* The ids the source makes; number is the line's first number (an AutoCreate's own id). */
  const TXqv7rIdRecord* (*listIds)(const char* source, uint32_t number, uint32_t zero0, uint32_t zero1, int* count);
  /* item is the index of the id in listIds' answer; numbers are the line's numbers. */
  void* (*convert)(const char* source, uint32_t item, const uint32_t* numbers, int count, int* size);
  void (*freeBuffer)(void* buffer);
} TXqv7rInterface;

/* Exported as "GetInterfacePtr": interface 0, 1, 2 ... and null after the last. */
typedef const TXqv7rInterface* (*TXqv7rGetInterfacePtrFn)(int index);
/* Optional export "GetFileVersion": the library's version; 0 when absent. */
typedef uint64_t (*TXqv7rGetFileVersionFn)(void);

#ifdef __cplusplus
}
#endif

#endif
