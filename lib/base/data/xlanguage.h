// Language and localised texts: the current interface language, the built-in strings of the early dialogs,
// and the lookup of text entries (key and language records in a payload of Windows-1252 texts).
#pragma once

#include <cstddef>

inline constexpr unsigned kLanguageEnglish = 9;
inline constexpr unsigned kLanguageGerman = 7;
inline constexpr unsigned kLanguageFrench = 12;
inline constexpr unsigned kLanguageDutch = 19;

// The code of a built-in string: row << 16 | block.
constexpr int GLlanguageCode(int block, int row) { return (row << 16) | block; }

// The current primary language id; on first use the user's default language.
unsigned GLlanguageGet();
// Makes langId current; true when it is English, German, French or Dutch (else the built-in strings are
// English).
bool GLlanguageSet(unsigned langId);
// Forgets the current language, so the next use takes the user's default again (tests).
void GLlanguageReset();
// The built-in UTF-8 string of the code in the current language, English where it has none; "" (and a log
// line) for a code outside the table.
const char* GLlanguageString(int code);

// The text of a key in a text entry's payload: the record of the current language (current language 0: the
// first record of the key), else the English one, else any; null when no record has the key. A damaged
// payload (records or a text outside it, a text without its terminator) is fatal: "text %x damaged".
const char* GLtextFind(const unsigned char* payload, size_t size, unsigned bitId, int key);
// The same, with a missing key fatal: "text %x/%i".
const char* GLtextFindChecked(const unsigned char* payload, size_t size, unsigned bitId, int key);

// The text of a key in BIT text entry bitId (kind 1, class 5), by GLtextFind's rules; null when no record has
// the key. The text lives in the memory cache: valid until the cache makes room.
const char* GLtextGetUnsafe(unsigned bitId, int key);
// The same, with a missing key fatal: "text %x/%i".
const char* GLtextGet(unsigned bitId, int key);
