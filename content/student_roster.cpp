// The sample's students and the letters their names are drawn with.
#include "student_roster.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "ft_letters.h"

namespace {

// By character number. Talvi, Veska, Quelo and Ordell are the story's own;
// the others sit in the courtroom and the vote.
constexpr const char* kStudents[16] = {
    "Talvi Osen",   "Maren Tolk",   "Quelo Minash", "Isbet Varro", "Kestrin Aul",  "Fenna Drey",
    "Corwyn Hale",  "Ordell Brask", "Sunniva Pell", "Tobin Marsk", "Liesl Kavan",  "Arvo Tennick",
    "Yara Solm",    "Dain Ferrow",  "Noor Ellit",   "Veska Norim"};

std::unique_ptr<sdf::Letters>& Letters() {
  static std::unique_ptr<sdf::Letters> letters;
  return letters;
}

}  // namespace

const char* StudentName(int character) { return character >= 0 && character < 16 ? kStudents[character] : ""; }

const char* SpeakerPictureName(int speaker) {
  // The plate shows character 12's variants (100 up) under her own name, and
  // character 35 as picture 26: the courtroom's voice from the speakers.
  if (speaker >= 100) return kStudents[12];
  if (speaker == 26) return "The Voice";
  return StudentName(speaker);
}

bool OpenNameLetters(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<uint8_t> font((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  auto letters = std::make_unique<sdf::Letters>();
  if (font.empty() || !letters->Open(font)) return false;
  Letters() = std::move(letters);
  return true;
}

void DrawNameText(sdf::Canvas* canvas, const std::string& text, float cx, float cy, int size, sdf::Color ink) {
  sdf::Letters* letters = Letters().get();
  if (letters == nullptr || text.empty()) return;
  for (int dy = -2; dy <= 2; ++dy) {
    for (int dx = -2; dx <= 2; ++dx) letters->Draw(canvas, text, cx + dx, cy + dy, size, sdf::Color{0.02f, 0.02f, 0.05f, 0.3f});
  }
  letters->Draw(canvas, text, cx, cy, size, ink);
}

sdf::Canvas NameText(const std::string& text, int width, int height, int size, sdf::Color ink) {
  sdf::Canvas c(width, height);
  DrawNameText(&c, text, width / 2.0f, height / 2.0f, size, ink);
  return c;
}
