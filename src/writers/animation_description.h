#pragma once
// A ".san" animation file written from a readable description: the text form
// behind `q7tool san build` and the stage animations of the sample game. One
// statement a line, words separated by blanks, '#' starts a comment; names
// are single words.
//
//   animation DURATION                       frames; the first statement, once
//   node NAME [translate X Y Z] [rotate X Y Z] [scale X Y Z]
//                                            a scene node the keys move, with the pose it has
//                                            in its model (default: none, no turn, unit
//                                            scale): a channel without keys holds that pose
//   joint NAME                               a skeleton joint the keys move (a channel
//                                            without keys holds the joint's bind pose)
//   key NAME TIME translate X Y Z | rotate X Y Z | scale X Y Z
//                                            NAME a node or joint named before; rotate in
//                                            degrees about x, then y, then z; the keys of a
//                                            channel in rising time order, within the duration
//   visible NAME TIME 0|1                    a visibility key of a node
//
// The file holds "$CFH", one "$ANM" item named as the caller says, "$CT0":
// what the game reads from a package's ".san" entries.
#include <cstdint>
#include <string>
#include <vector>

struct SrdModelAnimation;

// The animation a description gives. False with one line "line N: what is
// wrong" on a fault.
bool ParseAnimationDescription(const std::string& text, SrdModelAnimation* out, std::string* error);
// The ".san" file of a description, its item named `name`.
bool BuildAnimationFromDescription(const std::string& text, const std::string& name, std::vector<uint8_t>* out,
                                   std::string* error);
