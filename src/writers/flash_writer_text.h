#pragma once
// The text form of a flash movie description (writers/flash_writer.h): what
// the sample game's screens are written in, what `q7tool flash build` reads
// and `q7tool flash dump` prints. One statement a line; '#' starts a comment
// outside quotes; words are separated by blanks; "key=value" sets a field;
// strings are bare words or double-quoted with the escapes \\ \" \n \r \t
// \xHH; HEX is a run of hexadecimal byte pairs. A NAME (a word that starts
// with a letter or '_') can be given to textures, shapes, texts and sprites
// and used wherever a number would name them. Building a dump gives the same
// bytes back.
//
//   header HEX                 the 12 free bytes at the start of the file
//   trailing HEX               bytes after the last section
//   section TYPE [unused=N] [pool=HEX] [take=N] [count=N]  sections in file order
//                              (TYPE: place texture shape text sprite main, or a
//                              number); without these lines the six known types
//                              in that order; pool: bytes after the section's
//                              last record (where other writers pool the initial
//                              texts); take: where an unknown type has several
//                              sections, how many of its records (in listed
//                              order) this one holds; count: the record count an
//                              unknown type's header states, where its bytes are
//                              given as the pool (a dump keeps such a section so,
//                              unread, as the player skips it)
//   record TYPE [RECORD] [data=HEX]    a record of a section of an unknown type
//   texture [NAME] [RECORD] [data=HEX]          a texture slot (slot i: texture i
//                                               of the package's "texture.srd")
//   shape [NAME] [RECORD] [tail=HEX]            a shape: its quads, then "end"
//     quad [texture=SLOT|none] [color=RRGGBBAA] left=N right=N top=N bottom=N
//   text [NAME] [RECORD] [color=RRGGBBAA] left=N top=N width=N height=N
//        [align=left|right|centre|N] [size=PIXELS] [spacing=N] [text="..."]
//        [x21=N] [x24=HEX] [offset=N tail=HEX]  a text field and its initial text,
//                              inline, or at offset N from the section's first
//                              record (in a pool, another record, shared)
//   instance SPRITE [RECORD] [tail=HEX]         an instance slot of a sprite
//   sprite [NAME] [RECORD] [depths=N] [noend] [endlabel="..."] [endheader=N] [endpad=HEX] [after=HEX]
//   main [NAME] ... (the same)                  a timeline: its frames, then "end"
//     frame [LABEL] [header=N] [pad=HEX] [noshow] [after=HEX]  a frame; its tags follow
//     frame [LABEL] [header=N] [pad=HEX] empty    an empty tag block before the last frame
//       place depth=N CHARACTER [MATRIX] [COLOR] [flags=N]          PlaceObject
//       place2 depth=N [CHARACTER] [MATRIX] [COLOR] [clip=N] [name="..."] [flags=N]
//                                               PlaceObject2 (no character: a move)
//       remove depth=N kind=shape|text|sprite|N RemoveObject
//       remove2 depth=N                         RemoveObject2
//       do ACTION | do ... end                  DoAction of one action, or a list
//       init ACTION | init ... end              DoInitAction
//       tag CODE [HEX]                          any tag as bytes
//   anime3d                                     the 3D animation table, then "end"
//     key frame=N [pos=X,Y,Z] [rot=X,Y,Z] [scale=X,Y] [param=N] [label="..."] [next="..."]
//
// RECORD: the record header's fields the player does not read: id=N
// (a sprite's character id, its index by default), x8=N, x14=N, count=N and
// depths=N where the body does not give them.
// CHARACTER: shape=SHAPE, text=TEXT (their indexes), sprite=SPRITE (a name,
// or the character id), or kind=N char=N.
// MATRIX: sx=, sy= (scale), r0=, r1= (rotate-skew), x=, y= (translation in
// pixels, kept in twips); each given value is encoded, absent ones are not;
// the word "matrix" alone encodes an empty one.
// COLOR: mr= mg= mb= ma= (multiply) and ar= ag= ab= aa= (add), 8.8 fixed
// point; the word "cxform" alone encodes an empty one.
// ACTION: next, prev, play, stop, goto_frame N, get_url "URL" "TARGET",
// set_target "NAME", goto_label "LABEL", action CODE [data=HEX]; each may
// carry unused=N (byte 1 of its record). A frame ends with a ShowFrame tag
// unless it says noshow; a timeline ends with its empty end frame unless
// it says noend. after=: bytes after a timeline's last frame, or after a
// frame's last tag in its tag block. pad=, endpad=: the frame header's bytes
// after the label's NUL where they are not all zero.
#include <string>
#include <string_view>

#include "writers/flash_writer.h"

// False with "line N: reason" (never a crash) when the text is malformed or
// names something that is not there.
bool FlashParseText(std::string_view text, FlashMovie* movie, std::string* error);
std::string FlashFormatText(const FlashMovie& movie);

// Text to bytes and bytes to text in one step (q7tool, tests).
bool FlashBuildFromText(std::string_view text, std::vector<uint8_t>* out, std::string* error);

// The quoting and escapes of the text form.
std::string FlashQuote(std::string_view text);
// Fixed-point values as decimals: exact for the divisors 20, 256 and 65536.
std::string FlashFormatFixed(int64_t value, int32_t divisor);
