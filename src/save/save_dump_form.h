#pragma once
// The text form of a save file (a slot header, then the save image): every
// field by name as JSON, arrays in full, and the bytes no field names
// (padding, what lies after a text's end, a float's exact bits) as "spare"
// runs, so that building the form again gives the same file, whatever its
// fields hold. The tool's save dump and save build, and the save fuzz target.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SaveImage;

// Dumps and builds that keep their working buffers (a save image and two of
// the file's size) from one call to the next: a caller that makes many, such
// as the fuzz target, then allocates nothing of the save's size but what it
// is given back. A text or file passed in again is written over in place.
class SaveForm {
 public:
  SaveForm();
  ~SaveForm();
  SaveForm(const SaveForm&) = delete;
  SaveForm& operator=(const SaveForm&) = delete;

  // The form of a file of the save size; false with the reason otherwise.
  bool Dump(const uint8_t* file, size_t size, std::string* text, std::string* error);

  // The file a form describes; false with one line naming what is wrong (the
  // field, or "line N" of a text that is no JSON), and `bytes` untouched.
  bool Build(const std::string& text, std::vector<uint8_t>* bytes, std::string* error);

 private:
  std::unique_ptr<SaveImage> image_;
  std::vector<uint8_t> kept_;   // a dump's: what its fields alone give back
  std::vector<uint8_t> built_;  // a build's file until it is whole
};

// One dump or build with buffers of its own (SaveForm's, for a single call).
bool SaveDumpForm(const uint8_t* file, size_t size, std::string* text, std::string* error);
bool SaveBuildFromForm(const std::string& text, std::vector<uint8_t>* bytes, std::string* error);
