// q7tool check's rule for the picture dig's tables: "imagination.dat" and the
// picture tables its problems name, each held against its class's columns.
#include <set>

#include "check_table_columns.h"
#include "trial_minigames/imagination_table.h"

bool CheckImaginationTableColumns(const std::string& name, const std::string& path, const std::vector<uint8_t>& bytes,
                                  const CheckSiblingReader& sibling,
                                  std::vector<std::pair<std::string, std::string>>* failures) {
  const size_t slash = path.find_last_of('/');
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  if (file != "imagination.dat") return false;
  const std::string dir = path.substr(0, path.size() - file.size());
  ImaginationTable problems;
  if (!CheckHoldTable(&problems, name, bytes, failures)) return true;
  // Every picture table of every difficulty, once each.
  std::set<std::string> pictures;
  for (DataTableRow row = DataTableRow::First(&problems); row.IsValid(); row.Next()) {
    for (int32_t d = 0; d < ImaginationTable::kDifficulties; ++d) {
      char table[128];
      if (ImaginationPictureTableFile(ImaginationTable::GetImageData(row, d), table, sizeof(table)))
        pictures.insert(table);
    }
  }
  for (const std::string& table : pictures) {
    DigGameImageTable images;
    CheckHoldNamedTable(&images, name, dir, table, sibling, failures);
  }
  return true;
}
