#pragma once
// Writes story scripts (".wrd", read by script_vm/wrd_script_file.h) from a text
// form, and prints an image back in that form, for q7tool, tests and the
// sample game's scripts.
//
// The text form (UTF-8, LF or CR LF line ends), one item a line:
//
//   ; the first scene            ';' starts a comment (outside quotes)
//   label lab_Start              a label: LAB with the label's name index, and
//                                a label-table entry at the command after it
//       FLG on flgTexWindow      a command: its mnemonic, then its arguments
//       IFF flgMet == on && flgDay2 != off
//       JMN 1                    the else jump (run only when the test fails)
//       WRK wkCount += 1
//   sublabel 1                   a sub-label: LBN with the key, and a
//       LOC 12                   sub-label-table entry at the command after it
//       SUB "c01/c01_000" lab_Top
//   string "最初の行"            an in-file string (UTF-16LE in the image)
//
// - Mnemonics are those of script_vm/wrd_opcodes.h ("Chk", "RTS", "X43", ...);
//   "LAB NAME" and "LBN KEY" are the same as "label NAME" and "sublabel KEY".
// - An argument is a bare word (anything but blanks, '"' and ';') or a quoted
//   string (escapes \" \\ \n \t \r \xHH). At a raw-number position of the
//   command it must be a number: decimal or 0x hexadecimal, -32768 to 65535
//   (a negative number is stored as its 16-bit two's complement). Everywhere
//   else it is a parameter text: the parameter-name table holds each distinct
//   text once, in the order of first use, and the word is its index.
// - IFF and IFW take their condition lists on one line: conditions of three
//   arguments joined by connectives ("&&", "||"); the assembler adds the
//   closing word. IFW's third argument of each condition is a number.
// - "word N" puts one raw 16-bit word into the code (for tests of damaged
//   scripts); a file written with it need not print back the same bytes.
// - JMP must name a label of the file or "lab_Top"; JMN a sub-label's key.
//   Labels and sub-label keys are defined once each.
//
// Image written: the 32-byte header (bytes 8-11 zero), the code, then the
// sub-label table, the label positions, the label names, the parameter names
// and the strings. WrdDisassemble prints the form above, and assembling what it
// prints gives the same bytes again for every image WrdAssemble wrote (without
// "word"). Other images print as far as they decode (undecodable code as
// "word" lines); their bytes are not kept.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Assembles `text`. False with "FILE:LINE: message" (FILE is `file_name`) on
// the first fault.
bool WrdAssemble(std::string_view text, std::string_view file_name, std::vector<uint8_t>* image, std::string* error);

// The text form of an image; false with the reader's reason when
// WrdScriptFile::Open refuses it.
bool WrdDisassemble(const uint8_t* image, size_t size, std::string* text, std::string* error);
