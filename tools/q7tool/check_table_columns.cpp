#include "check_table_columns.h"

#include <algorithm>
#include <set>

#include "tables/table_class.h"
#include "trial_minigames/anagram_answer_table.h"
#include "trial_minigames/anagram_table.h"
#include "trial_minigames/catch_game_tables.h"
#include "trial_minigames/piece_colors_table.h"

namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Loads `bytes` into `table`; a failure for each column its class reads and
// the file lacks. False when the table cannot be read at all.
bool Hold(TableClass* table, const std::string& name, const std::vector<uint8_t>& bytes,
          std::vector<std::pair<std::string, std::string>>* failures) {
  if (!table->Load(bytes.data(), bytes.size(), name.c_str())) {
    failures->emplace_back(name, std::string(table->GetInfo().class_name) + ": not a table it can read");
    return false;
  }
  for (int32_t i = 0; i < table->GetMissingColumnCount(); ++i) {
    failures->emplace_back(name, std::string(table->GetInfo().class_name) + ": lacks the column \"" +
                                     table->GetMissingColumn(i) + "\" its class reads");
  }
  return true;
}

// A table named by a stage row, read from the same package.
void HoldNamed(TableClass* table, const std::string& name, const std::string& dir, const std::string& file,
               const CheckSiblingReader& sibling, std::vector<std::pair<std::string, std::string>>* failures) {
  std::vector<uint8_t> bytes;
  std::string error;
  const std::string path = dir + file;
  if (!sibling(path, &bytes, &error)) {
    failures->emplace_back(name, "names \"" + file + "\", which the package lacks");
    return;
  }
  const std::string report = name.substr(0, name.size() - BaseName(name).size()) + file;
  Hold(table, report, bytes, failures);
}

}  // namespace

bool CheckClassTableColumns(const std::string& name, const std::string& path, const std::vector<uint8_t>& bytes,
                            const CheckSiblingReader& sibling,
                            std::vector<std::pair<std::string, std::string>>* failures) {
  if (Lower(name).find("minigame/theory_arming/") != std::string::npos)
    return CheckTheoryTableColumns(name, path, bytes, sibling, failures);
  if (CheckImaginationTableColumns(name, path, bytes, sibling, failures)) return true;
  if (BaseName(path) == "piece_colors.dat") {  // the dig grid's colours, in whichever game's package
    PieceColorsTable colours;
    Hold(&colours, name, bytes, failures);
    return true;
  }
  if (Lower(name).find("minigame/anagram/") == std::string::npos) return false;
  const std::string file = BaseName(path);
  const std::string dir = path.substr(0, path.size() - file.size());
  if (file == "spot.dat") {
    CatchGameSpotTable spots;
    Hold(&spots, name, bytes, failures);
    return true;
  }
  if (file != "anagram.dat") return false;
  AnagramTable stages;
  if (!Hold(&stages, name, bytes, failures)) return true;
  // Every answer file and background key table the stages name, once each.
  std::set<std::string> answers, backgrounds;
  for (DataTableRow row = DataTableRow::First(&stages); row.IsValid(); row.Next()) {
    if (const char* answer = AnagramTable::GetAnswerFile(row); answer != nullptr && answer[0] != '\0')
      answers.insert(answer);
    if (const char* background = AnagramTable::GetBackground(row); background != nullptr && background[0] != '\0')
      backgrounds.insert(std::string(background) + ".dat");
  }
  for (const std::string& answer : answers) {
    AnagramAnswerTable table;
    HoldNamed(&table, name, dir, answer, sibling, failures);
  }
  for (const std::string& background : backgrounds) {
    CatchGameBgAnmTable table;
    HoldNamed(&table, name, dir, background, sibling, failures);
  }
  return true;
}

bool CheckHoldTable(TableClass* table, const std::string& name, const std::vector<uint8_t>& bytes,
                    std::vector<std::pair<std::string, std::string>>* failures) {
  return Hold(table, name, bytes, failures);
}

void CheckHoldNamedTable(TableClass* table, const std::string& name, const std::string& dir, const std::string& file,
                         const CheckSiblingReader& sibling, std::vector<std::pair<std::string, std::string>>* failures) {
  HoldNamed(table, name, dir, file, sibling, failures);
}
