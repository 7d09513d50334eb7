// Named options: integer settings defined, set and read by name, CRC-32 of the name or index;
// and the "GLOPTIONS" word switches.
#pragma once

#include <cstdint>

inline constexpr int kOptionsMax = 100;
inline constexpr int kOptionUndefined = -666;

// Appends a record {CRC of name, 0} and returns its index; -1 when the table is full (logged).
int GLoptionsDefine(const char* name);
void GLoptionsSet(const char* name, int value);
void GLoptionsSet(unsigned crc, int value);
void GLoptionsSetFast(int index, int value);
int GLoptionsGetFast(int index);
// The value of the first record with that name, or -666.
int GLoptionsGet(const char* name);
int GLoptionsGet(unsigned crc);
// Empties the table (tests and restart).
void GLoptionsReset();

// True when the word occurs anywhere in the environment variable "GLOPTIONS" (case-sensitive substring).
bool GLoptionsEnvWord(const char* word);
// The same test on a given value (null: the variable is missing).
bool GLoptionsWordIn(const char* value, const char* word);
