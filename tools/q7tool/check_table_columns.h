#pragma once
// q7tool check's rules for the tables read by a class of the game: the
// anagram's stage table "anagram.dat", the answer files it names, "spot.dat"
// and the catch background key tables it names, and the dig grid's
// "piece_colors.dat", each held against the columns its class reads.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Another file of the same package by its path there.
using CheckSiblingReader = std::function<bool(const std::string& path, std::vector<uint8_t>* out, std::string* error)>;

// For a ".dat" at `path` in its container (`name` is the report's name):
// true when a rule applies. Each table that lacks a column its class reads,
// or cannot be read, adds {report name, reason} to `failures`.
bool CheckClassTableColumns(const std::string& name, const std::string& path, const std::vector<uint8_t>& bytes,
                            const CheckSiblingReader& sibling,
                            std::vector<std::pair<std::string, std::string>>* failures);

// The argument battle's eleven tables and the charts its stages name.
bool CheckTheoryTableColumns(const std::string& name, const std::string& path, const std::vector<uint8_t>& bytes,
                             const CheckSiblingReader& sibling,
                             std::vector<std::pair<std::string, std::string>>* failures);
// Shared by the rules: a table held against its class's columns (false when
// it cannot be read at all), and a table another row names, from the same package.
class TableClass;
bool CheckHoldTable(TableClass* table, const std::string& name, const std::vector<uint8_t>& bytes,
                    std::vector<std::pair<std::string, std::string>>* failures);
void CheckHoldNamedTable(TableClass* table, const std::string& name, const std::string& dir, const std::string& file,
                         const CheckSiblingReader& sibling, std::vector<std::pair<std::string, std::string>>* failures);
// The picture dig's "imagination.dat" and the picture tables it names.
bool CheckImaginationTableColumns(const std::string& name, const std::string& path, const std::vector<uint8_t>& bytes,
                                  const CheckSiblingReader& sibling,
                                  std::vector<std::pair<std::string, std::string>>* failures);
