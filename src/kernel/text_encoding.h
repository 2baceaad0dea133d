#pragma once
// Text conversion between UTF-8, UTF-16 and Shift-JIS (code page 932).
//
// Every converter takes an output buffer with its size in bytes and an input
// with its length in bytes (negative: up to the terminating zero). It stops at
// the length or at a zero byte or unit, and always zero-terminates a buffer it
// is given. With a buffer it returns the bytes written, terminator included;
// with a null buffer, or a size below one output unit, it writes nothing and
// returns the bytes the whole conversion needs, terminator included.
// Utf8ToUtf16 alone differs when its buffer fills up (see there).
#include <cstdint>

class KtLogicalIndex;

// UTF-8 lead bytes of every length 1-6 are decoded (overlong forms too); the
// value keeps its low 16 bits. Invalid bytes are skipped one at a time. When
// the buffer fills up, its last unit takes the terminator and the result is
// 2 x the number of characters of the whole input.
int32_t Utf8ToUtf16(char16_t* buffer, int32_t size, const char* input, int32_t length);
// Each unit alone, in 1-3 bytes (surrogates too). A character is written only
// when it fits together with the terminator; one that does not is dropped.
int32_t Utf16ToUtf8(char* buffer, int32_t size, const char16_t* input, int32_t length);
// Codes missing from the table become "?".
int32_t ShiftJisToUtf16(char16_t* buffer, int32_t size, const char* input, int32_t length);
int32_t Utf16ToShiftJis(char* buffer, int32_t size, const char16_t* input, int32_t length);
// The two conversions above chained through UTF-16.
int32_t ShiftJisToUtf8(char* buffer, int32_t size, const char* input, int32_t length);
int32_t Utf8ToShiftJis(char* buffer, int32_t size, const char* input, int32_t length);

// One code through the tables; '?' (63) when it has no mapping. A double-byte
// Shift-JIS code is lead * 256 + trail.
uint16_t ShiftJisCodeToUtf16(uint16_t code);
uint16_t Utf16ToShiftJisCode(uint16_t unit);

// Writes the 1-3 UTF-8 bytes of one unit (no terminator) and returns their
// number; with a null buffer only the number.
int32_t EncodeUtf8(char* buffer, uint16_t unit);
// Decodes one sequence from zero-terminated bytes; returns its length in bytes,
// or 0 when it is invalid. `unit` may be null.
int32_t DecodeUtf8(char16_t* unit, const char* bytes);
// True when every lead byte of the zero-terminated text starts a 1-6 byte form
// and is followed by the right number of continuation bytes. Null is not valid.
bool IsValidUtf8(const char* text);

// The built-in code page 932 tables: a sparse index over the codes and the
// value of each mapped code (a Shift-JIS value of 256 or more is double-byte,
// high byte first). Built on first use.
struct KtCodePageTable {
  const KtLogicalIndex* index;
  const uint16_t* values;
};
const KtCodePageTable& KtGetShiftJisToUtf16Table();
const KtCodePageTable& KtGetUtf16ToShiftJisTable();
