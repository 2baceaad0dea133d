#pragma once
// The text form of a save file (a slot header, then the save image): every
// field by name as JSON, arrays in full, and the bytes no field names
// (padding, what lies after a text's end, a float's exact bits) as "spare"
// runs, so that building the form again gives the same file, whatever its
// fields hold. The tool's save dump and save build, and the save fuzz target.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The form of a file of the save size; false with the reason otherwise.
bool SaveDumpForm(const uint8_t* file, size_t size, std::string* text, std::string* error);

// The file a form describes; false with one line naming what is wrong (the
// field, or "line N" of a text that is no JSON), and `bytes` untouched.
bool SaveBuildFromForm(const std::string& text, std::vector<uint8_t>* bytes, std::string* error);
