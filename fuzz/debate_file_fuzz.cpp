// Feeds arbitrary bytes to the debate-file reader: the first byte picks the
// kind (nonstop, panic, rebuttal, kokovekto, scrum, nico, type), the rest is
// the file. A file is refused or accepted with every derived index inside
// its statements; an accepted file goes through the text form and the
// writer and comes back as the same bytes.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "formats/debate_file.h"
#include "fuzz_check.h"
#include "writers/debate_file_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const DebateKind kinds[] = {DebateKind::kNonstop,  DebateKind::kPanic, DebateKind::kRebuttal, DebateKind::kKokovekto,
                              DebateKind::kScrum,    DebateKind::kNico,  DebateKind::kType};
  const DebateKind kind = kinds[data[0] % 7];
  const uint8_t* bytes = data + 1;
  const size_t length = size - 1;
  DebateFileInfo info;
  char reason[200] = {};
  if (!ReadDebateFile(kind, bytes, length, &info, reason, sizeof(reason))) {
    Check(reason[0] != '\0' && std::strchr(reason, '\n') == nullptr);
    return 0;
  }
  Check(length == DebateFileSize(kind, info.statement_count));
  Check(info.right_index < info.statement_count);
  Check(info.speakers <= 256);
  int32_t covered = 0;
  for (int32_t s = 0; s < info.section_count; ++s) {
    const DebateSectionInfo& section = info.sections[s];
    Check(section.first == covered && section.count > 0);
    Check(section.break_index == -1 || (section.break_index >= section.first && section.break_index < section.first + section.count));
    covered += section.count;
  }
  Check(kind != DebateKind::kRebuttal || covered == info.statement_count);
  for (int32_t j = 0; j < info.pair_count; ++j) Check(info.pair_slots[j] >= 0 && info.pair_slots[j] < 10);
  std::vector<uint8_t> again;
  std::string error;
  Check(DebateBuildFromText(DebateFileToText(bytes, length, info), &again, &error));
  Check(again.size() == length && std::memcmp(again.data(), bytes, length) == 0);
  return 0;
}
