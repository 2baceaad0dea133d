#pragma once
// Writes text tables (".stx", read by tables/stx_table.h) from a text
// form, and reads one back into that form, for q7tool and tests.
//
// The text form (UTF-8, LF or CR LF line ends, an optional byte-order mark):
//
//   # Menu texts
//   100	New game
//   101	Continue\nfrom the last save
//   102	第一章
//   103
//
// - One entry per line: the text id, one TAB, the text up to the end of the
//   line. The id is decimal (or hexadecimal after "0x"), 0 to 4294967295. A
//   line with the id alone, or the id and the TAB, holds an empty text.
// - Lines that are empty (or blank) or start with '#' are skipped.
// - Entries may come in any order; the table is sorted by id (unsigned) and an
//   id may appear only once.
// - The text is taken as it is (spaces included) except for these escapes:
//     \n  a line break, stored as CR LF (how the game's texts break lines)
//     \r  a carriage return alone
//     \t  a tab
//     \\  a backslash
//     \uXXXX  one UTF-16 unit, four hexadecimal digits: controls, or halves
//             of a surrogate pair that is not whole
//   Any other backslash sequence is an error; so is a NUL unit.
//
// The form written back (StxFormatText) lists the entries in table order,
// "<id>\t<text>" each, with those escapes, so building it again gives the same
// table, and a sorted, comment-free source comes back unchanged.
//
// Image written: the 24-byte header ("STXT", 0, entry count, entry array
// offset 0x18, entry size, last index), the entries, then each distinct text
// once as NUL-terminated UTF-16LE on a 2-byte boundary.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct StxEntry {
  uint32_t id = 0;
  std::u16string text;

  bool operator==(const StxEntry&) const = default;
};

struct StxWriterOptions {
  uint32_t entry_size = 8;  // 8 or more; the bytes after id and text offset are zero
};

// Parses the text form. False with "line N: <reason>" on the first fault.
bool StxParseText(std::string_view text, std::vector<StxEntry>* entries, std::string* error);

// The text form of `entries`, in the order given.
std::string StxFormatText(const std::vector<StxEntry>& entries);

// One entry line ("<id>" or "<id>\t<text>", no line end), and one text with
// the form's escapes appended to `out`: the pieces of the forms above.
bool StxParseEntry(std::string_view line, StxEntry* entry, std::string* reason);
void StxAppendText(std::string* out, std::u16string_view text);

// Sorts the entries by id and writes the image. False with a reason for a
// repeated id, a NUL unit inside a text, an entry size below 8, or an image
// beyond 32-bit offsets.
bool StxWrite(std::vector<StxEntry> entries, const StxWriterOptions& options, std::vector<uint8_t>* out,
              std::string* error);

// Reads every entry of an image, in image order, checking the header, the
// entry array and every text against `size`. `entrySize` (may be null)
// receives the entry size.
bool StxRead(const uint8_t* image, size_t size, std::vector<StxEntry>* entries, uint32_t* entrySize,
             std::string* error);

// UTF-8 to UTF-16 and back, strict (no surrogates or overlong forms in the
// UTF-8, nothing above U+10FFFF). Utf8 of a lone surrogate gives U+FFFD.
bool StxUtf8ToUtf16(std::string_view text, std::u16string* out);
std::string StxUtf16ToUtf8(std::u16string_view text);
