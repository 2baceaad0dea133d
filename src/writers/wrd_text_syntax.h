#pragma once
// The pieces of the story scripts' text form (writers/wrd_assembler.h) that
// the assembler and the disassembler share: splitting a line into words and
// quoted strings, the escapes of names and 16-bit strings, numbers, and the
// length prefix of the tables' entries.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct WrdToken {
  std::string_view source;  // the word, or what lies between the quotes
  bool quoted = false;
};

// Splits one line into tokens up to its comment. False with a reason for a
// string without its closing quote.
bool WrdTokenize(std::string_view line, std::vector<WrdToken>* tokens, std::string* reason);

// The 8-bit text of a token (escapes of a quoted one resolved: \" \\ \n \t \r
// \xHH). `allow_nul` lets \x00 through (a table entry's text may hold one).
bool WrdDecodeName(const WrdToken& token, bool allow_nul, std::string* out, std::string* reason);
// The 16-bit text of a quoted string (\" \\ \n \t \r \uHHHH besides UTF-8).
bool WrdDecodeUtf16(const WrdToken& token, std::u16string* out, std::string* reason);
// A bare decimal or 0x hexadecimal number, with an optional minus, in range.
bool WrdParseNumber(const WrdToken& token, int64_t minimum, int64_t maximum, int64_t* value);

void WrdPutU16(std::vector<uint8_t>* out, uint16_t v);
void WrdPutU32(std::vector<uint8_t>* out, uint32_t v);
// The 7-bit length prefix in `bytes` bytes (0: as few as the length needs).
void WrdPutPrefix(std::vector<uint8_t>* out, uint32_t length, int bytes = 0);
// How many bytes the shortest prefix of `length` takes.
int WrdPrefixBytes(uint32_t length);

void WrdAppendHex(std::string* out, uint32_t value, int digits);
// A name as a bare word when it can be one, else quoted with escapes: bytes
// below 0x20, 0x7F and bytes that are not part of UTF-8 as \xHH.
void WrdAppendName(std::string* out, std::string_view name);
// A 16-bit string's text quoted (`length` bytes; an odd last byte is left out).
void WrdAppendUtf16(std::string* out, const uint8_t* bytes, uint32_t length);
