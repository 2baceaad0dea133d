#pragma once
// Writes data-table images (".dat", read by tables/data_table.h) from a
// text form that is easy to edit by hand or in a spreadsheet, and formats that
// text form back (q7tool dat dump), so that build and dump round-trip.
//
// Text form: UTF-8, one line per row, cells separated by tabs.
//   - Lines starting with '#' before the header line are comments, except
//     "#row_size N", which sets the row size when it must exceed the sum of
//     the columns (the extra bytes are written as zeros).
//   - The header line: the first line that does not start with '#'. Each
//     column is "name:type" (the name runs up to the last ':'), or
//     "name:type[n]" for a column of n elements (n from 0 to 65535; without
//     "[n]" the column has one element). A column of n elements takes n cells,
//     in the header too: its first cell names it, and cells "[1]" .. "[n-1]"
//     follow, so that every value sits under a header cell. A column of
//     count 0 has its header cell and no cell in the rows.
//   - Every following line is one row (a last line break ends the last row;
//     a trailing CR is ignored), with one cell per element in column order.
// Types: s8 u8 s16 u16 s32 u32 (integers, decimal or 0x hex), f32 f64
// (decimal, "inf", "nan"), LABEL REFER ASCII (8-bit pool strings), UTF16
// (UTF-16 pool strings); any other type name is an opaque 2-byte element
// written as a number 0-65535.
// Escapes in string cells and header cells: \\ \t \n \r, \xHH (a byte, in
// 8-bit strings, names and types) and \uHHHH (a UTF-16 unit, in UTF16 cells).
// An empty cell is the empty string. In the header, a name that starts with
// '#' starts with \x23, and ':', '[' and ']' inside a type are written \x3A,
// \x5B and \x5D.
//
//   #row_size 20
//   ラベル:LABEL	セーブNo:u16	スコア:u32[3]	[1]	[2]	名前:UTF16
//   chapter_1	1	100	200	300	第一章
//   chapter_2	2	0x10	0	0	line\nbreak
//
// Equal strings share one pool entry; pools are in order of first use (rows
// in order, cells left to right). A float cell "nan:0xHEX" gives the
// element's bits (the dump writes it for a NaN that "nan" would not keep).
//
// The laid-out form, for tables other writers laid out, starts with the line
// "#layout"; after it these lines may come before the header:
//   #string<TAB>text    one 8-bit pool entry (in file order, repeats kept)
//   #wide<TAB>text      one UTF-16 pool entry
//   #header_pad HEX     the bytes between the column descriptors and the rows
//   #wide_pad HH        the byte that puts the UTF-16 pool on an even offset
//   #trailing HEX       bytes after the pools
// A string cell there is "@N" (pool entry N, which may be a repeat or, for
// REFER and ASCII, beyond the pool) or a text (its first pool entry, added at
// the pool's end when missing; a leading '@' is written \x40 or \u0040). A
// row may end with one more cell, "pad=HEX": the bytes after its columns.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct DatColumnForm {
  std::string name;
  std::string type;  // "u16", "LABEL", ... or any other name
  uint32_t count = 1;
};

// What the laid-out form keeps besides the plain form's columns and cells.
struct DatLayout {
  bool on = false;
  std::vector<std::string> strings;       // 8-bit pool in file order, as cells
  std::vector<std::string> wide_strings;  // UTF-16 pool in file order, as cells
  std::vector<uint8_t> header_pad;        // empty: zeros
  std::vector<std::vector<uint8_t>> row_pads;  // per row; missing or empty: zeros
  uint8_t wide_pad = 0;
  std::vector<uint8_t> trailing;
};

struct DatTableForm {
  std::vector<DatColumnForm> columns;
  uint32_t row_size = 0;  // 0: the sum of the columns
  // One cell per element in column order, in the text form's spelling
  // (numbers as text, strings with their escapes).
  std::vector<std::vector<std::string>> rows;
  DatLayout layout;
};

// The size of one element of a type name (unknown names: 2).
uint32_t DatElementSize(std::string_view type);

// Text form <-> DatTableForm. Errors are one line naming the line (and cell) at fault.
bool DatParseText(std::string_view text, DatTableForm* table, std::string* error);
std::string DatFormatText(const DatTableForm& table);

// Writes the image; false with a one-line reason when a cell does not fit its
// type, a pool outgrows 65535 strings or the columns outgrow the row size.
bool DatWrite(const DatTableForm& table, std::vector<uint8_t>* out, std::string* error);
bool DatBuildFromText(std::string_view text, std::vector<uint8_t>* out, std::string* error);

// Cells of the text form, for a dumper: an element's bytes of a numeric (or
// unknown) type as text, and pool strings with their escapes.
std::string DatFormatNumber(std::string_view type, const uint8_t* element);
std::string DatEscapeString(std::string_view text);
std::string DatEscapeWideString(std::u16string_view text);
