// Settings store: small typed values under an application, an optional key and a value name, kept as one
// file per value (file mode beside the program, or registry mode in the user's config folder).
#pragma once

#include <cstddef>
#include <cstdint>

// Type code of a 32-bit number.
inline constexpr unsigned kRegistryDword = 4;
// Longest application, key or value name (the enumeration buffer holds this many bytes and a terminator).
inline constexpr int kRegistryNameMax = 127;

// Opens the store: file mode under "./" + application, registry mode under the user's config folder
// (closed when that cannot be made). Writes the value "Version" (type 4) = version.
void GLregistryInit(const char* application, unsigned version, bool useFiles);
// Opens the store like GLregistryInit but writes nothing, so reading a record that may not exist never
// creates one (the installer asks whether a product is installed).
void GLregistryOpen(const char* application, bool useFiles);
// Closes the store; every call answers false or null until the next init.
void GLregistryExit();

// Writes a value (key null: the application level); true when it is on the disk.
bool GLregistryWrite(const char* key, const char* value, const void* data, unsigned size, unsigned type);
// *size holds the buffer's size. True when the value was read: its data in the buffer, its size in *size and
// its type in *type (when not null). A value larger than the buffer gives false, the buffer untouched and
// the needed size in *size.
bool GLregistryRead(const char* key, const char* value, void* buffer, unsigned* size, unsigned* type);
// The reader of one value file's bytes ({u32 size, u32 type, data}), with GLregistryRead's answers; a file
// shorter than its header or not exactly as long as its stored size is refused with a log line naming source.
bool GLregistryDecode(const unsigned char* file, size_t length, const char* source, void* buffer, unsigned* size,
                      unsigned* type);
// The i-th value name under the key in name order, or null past the end. Valid until the next call.
const char* GLregistryEnum(const char* key, int i);
// Deletes a value and, when it was the key's last, the key's folder; true when a value was deleted.
bool GLregistryDelete(const char* key, const char* value);
// Deletes every value of the key, leftovers of interrupted writes and the key's folder.
void GLregistryDeleteAll(const char* key);
