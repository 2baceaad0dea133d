#pragma once
// Answer tables for the anagram tests, written by the data-table writer from
// rows of {"文字", "表示前"}; the image lives as long as the fixture.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "trial_minigames/anagram_answer_table.h"
#include "writers/dat_writer.h"

namespace q7test {

struct AnswerRow {
  std::string character;    // "文字"
  std::string pre_display;  // "表示前"; "" needs no catching
};

// A row to catch and a row that needs none.
inline AnswerRow Catch(const char* character) { return {character, character}; }
inline AnswerRow Skip(const char* character) { return {character, ""}; }

class AnswerFixture {
 public:
  // Loads `rows` into `table`; without_pre_display leaves that column out.
  bool Load(const std::vector<AnswerRow>& rows, bool without_pre_display = false) {
    std::string text = without_pre_display ? "文字:UTF16\tX_Offset:u16\tパラメータ:ASCII\n"
                                           : "文字:UTF16\t表示前:UTF16\tX_Offset:u16\tパラメータ:ASCII\n";
    for (const AnswerRow& row : rows) {
      text += row.character + "\t";
      if (!without_pre_display) text += row.pre_display + "\t";
      text += "0\t\n";
    }
    std::string error;
    images_.emplace_back();
    if (!DatBuildFromText(text, &images_.back(), &error)) {
      ADD_FAILURE() << error;
      return false;
    }
    return table.Load(images_.back().data(), images_.back().size(), "answer.dat");
  }

  AnagramAnswerTable table;

 private:
  std::vector<std::vector<uint8_t>> images_;  // every image loaded so far stays valid
};

}  // namespace q7test
