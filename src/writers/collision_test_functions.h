#pragma once
// The library functions a collision description's `test` statement calls by
// name: one table entry a function, its arguments read from the statement's
// words (shapes by name, numbers), its result and outputs printed.
#include <string>
#include <vector>

#include "writers/collision_shape.h"

namespace collision_description {

// Calls the function words[1] with the arguments words[2...]: the printed
// result (none for a void function) and outputs in *parts. False with the
// reason ("no function named ...", "NAME: ...").
bool CallTestFunction(const std::vector<std::string>& words, const ShapeMap& shapes, std::vector<std::string>* parts,
                      std::string* error);

}  // namespace collision_description
