// Config records: scripts write small option and save-slot records of their own, item by item, into a
// 4096-byte buffer kept as a value of key "Config" in the settings store, and read them back in order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "script/xsl_cpp.h"

inline constexpr size_t kSlConfigSize = 4096;

void fA_configsavebegin();
// Each appends its item (4 bytes; a string one length byte and its bytes). An item that does not fit marks
// the record as overflowing: fB_configsaveend then writes nothing and returns 0.
int fB_configsavefixed(int value);
int fB_configsaveflag(int value);
int fB_configsavefloat(float value);
int fB_configsavestring(TXslString& s);
int fB_configsaveend(TXslString& name);
// As fB_configsaveend, but the record is kept until the host has stored the save image it belongs to (the
// image and its record never disagree): GLslConfigRecordsCommit writes it then, or drops it when the image
// could not be stored. A later call replaces a record still kept.
int fB_configsaveendafterimage(TXslString& name);
// Writes the kept record when imageStored, else drops it with a log line (the old record stays). True when
// nothing was kept or it was written.
bool GLslConfigRecordsCommit(bool imageStored);
// Reads the value into the buffer (at most 4096 bytes) and starts reading at its first item: 1, or 0 when
// there is no such value.
int fB_configloadbegin(TXslString& name);
// Each reads its item; past the bytes that were read they give 0 (an empty string) and return 0.
int fB_configloadfixed(int& out);
int fB_configloadflag(int& out);
int fB_configloadfloat(float& out);
int fB_configloadstring(TXslString& s);
int fB_configdelete(TXslString& name);
int fC_configenum(int index, TXslString& out);

// The reader's buffer set from bytes (cut to 4096): fB_configloadbegin after the store read; fuzzing.
void GLslConfigRecordsSetData(const void* data, size_t size);
