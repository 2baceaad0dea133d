// What the argument battle's flash views show: the final question's panels,
// their fragments and its two texts (where they lie as the question comes
// closer, the sentence in its picks' colours, launched up), and the notes'
// words (made in the stage's style, following their notes, let go), all over
// a recording flash player and recording text sprites.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "theory_arming_fixture.h"
#include "trial_minigames/theory_arming_flash_lq.h"
#include "trial_minigames/theory_arming_flash_notes.h"

namespace {

using q7test::TheoryBattleHost;

// Loads finish when told; dictionaries and texts recorded by handle.
class RecordingFlash final : public TheoryArmingFlash {
 public:
  int32_t Load(const char* path, int32_t, int32_t priority) override {
    paths.push_back(path);
    priorities.push_back(priority);
    return int32_t(paths.size()) - 1;
  }
  bool IsLoaded(int32_t) override { return loaded; }
  void Play(int32_t flash, const char* label) override { plays.push_back(paths[flash] + " " + label); }
  void CreateTextDictionary(int32_t flash, int32_t capacity) override { dictionaries[flash] += capacity; }
  void SetDictionaryText(int32_t flash, const char* key, const char16_t* text) override {
    texts[paths[flash] + " " + key] = text != nullptr ? text : u"(none)";
  }
  void Release(int32_t flash) override { released.push_back(flash); }
  void SetVisible(int32_t flash, bool visible) override { shown[paths[flash]] = visible; }
  void SetPartFrame(int32_t flash, const char* part, int32_t frame) override {
    frames[paths[flash] + " " + part] = frame;
  }
  bool loaded = true;
  std::map<std::string, bool> shown;
  std::map<std::string, int32_t> frames;
  std::vector<std::string> paths, plays;
  std::vector<int32_t> priorities, released;
  std::map<int32_t, int32_t> dictionaries;
  std::map<std::string, std::u16string> texts;
};

struct Sprite {
  std::u16string text;
  int32_t style = 0, font = 0, priority = 0;
  bool visible = false, released = false, broken = false, three_d = false;
  float x = 0, y = 0, rotation = 0, scale = 0, alpha = 1;
  float position[3] = {}, turn[3] = {}, scales[3] = {};
  std::vector<uint8_t> styles;
};

class RecordingSprites final : public TheoryArmingSprites {
 public:
  int32_t Create(const char16_t* text, uint8_t style, uint8_t font, int32_t priority) override {
    Sprite s;
    s.text = text;
    s.style = style;
    s.font = font;
    s.priority = priority;
    all.push_back(s);
    return int32_t(all.size()) - 1;
  }
  void SetCharStyles(int32_t h, const uint8_t* styles, int32_t count) override {
    all[h].styles.assign(styles, styles + count);
  }
  void Place(int32_t h, float x, float y, float rotation, float scale) override {
    all[h].x = x, all[h].y = y, all[h].rotation = rotation, all[h].scale = scale;
  }
  void Place3d(int32_t h, const float (&p)[3], const float (&r)[3], const float (&s)[3]) override {
    all[h].three_d = true;
    for (int k = 0; k < 3; ++k) all[h].position[k] = p[k], all[h].turn[k] = r[k], all[h].scales[k] = s[k];
  }
  void SetAlpha(int32_t h, float alpha) override { all[h].alpha = alpha; }
  void SetVisible(int32_t h, bool visible) override { all[h].visible = visible; }
  void Break(int32_t h, int32_t, int32_t, float, int32_t) override { all[h].broken = true; }
  void Release(int32_t h) override { all[h].released = true; }
  std::vector<Sprite> all;
};

class ViewHost final : public TheoryBattleHost {
 public:
  TheoryArmingSprites& GetSprites() override { return sprites; }
  TheoryArmingFlash& GetFlash() override { return flash; }
  int32_t GetTextLanguage() override { return language; }
  int32_t GetGlyphSet() override { return glyph_set; }
  RecordingSprites sprites;
  RecordingFlash flash;
  int32_t language = 2;  // English
  int32_t glyph_set = 4;
};

const char16_t* const kFragments[4] = {u"the ", u"tide ", u"turned ", u"early"};

struct Question {
  Question() : view(host, host.flash), lq(host, view) {}
  void OpenAndAsk() {
    lq.Load();
    lq.Update();
    lq.Open(u"When?", "", kFragments);
    for (int32_t i = 0; i < 2; ++i) lq.Update();  // opening -> question -> answering
  }
  void Pick(int32_t answer) {
    TheoryArmingPad pad;
    pad.pressed = 1u << lq.GetButton(answer);
    lq.HandleInput(pad);
  }
  ViewHost host;
  TheoryArmingFlashLq view;
  TheoryArmingLq lq;
};

TEST(TheoryArmingFlashLq, ItsPanelsLoadAndEachShowsTheFragmentOnItsButton) {
  Question q;
  q.host.flash.loaded = false;
  q.lq.Load();
  EXPECT_FALSE(q.lq.IsReady()) << "the panels are still loading";
  ASSERT_EQ(q.host.flash.paths.size(), 4u);
  EXPECT_EQ(q.host.flash.paths[0], "flash/trial/t_riron_todome_circle.ktc");
  EXPECT_EQ(q.host.flash.paths[3], "flash/trial/t_riron_todome_triangle.ktc");
  EXPECT_EQ(q.host.flash.priorities[2], 40005);
  q.host.flash.loaded = true;
  EXPECT_TRUE(q.lq.IsReady());
  EXPECT_TRUE(q.lq.IsReady());
  for (int32_t p = 0; p < 4; ++p) EXPECT_EQ(q.host.flash.dictionaries[p], 4) << "one dictionary of 4 a panel";
  q.lq.Open(u"When?", "", kFragments);
  q.lq.Update();
  static const char* const kKeys[4] = {" todome_circle", " todome_cross", " todome_square", " todome_triangle"};
  for (int32_t answer = 0; answer < 4; ++answer) {
    const int32_t button = q.lq.GetButton(answer);
    EXPECT_EQ(q.host.flash.texts[q.host.flash.paths[button] + kKeys[button]], kFragments[answer]) << answer;
  }
  q.lq.Release();
  EXPECT_EQ(q.host.flash.released.size(), 4u);
}

TEST(TheoryArmingFlashLq, EachPanelShowsItsButtonGlyphOfTheGlyphSet) {
  // By glyph set 1-4: circle and cross 3, 4, 1, 2; square and triangle 3, 4, 0, 2.
  static const char* const kPanels[4] = {"circle", "cross", "square", "triangle"};
  static const int32_t kFrames[4][4] = {{3, 4, 1, 2}, {3, 4, 1, 2}, {3, 4, 0, 2}, {3, 4, 0, 2}};
  for (int32_t set = 1; set <= 4; ++set) {
    Question q;
    q.host.glyph_set = set;
    q.OpenAndAsk();
    for (int32_t p = 0; p < 4; ++p) {
      const std::string file = std::string("flash/trial/t_riron_todome_") + kPanels[p] + ".ktc ";
      EXPECT_EQ(q.host.flash.frames[file + "p_" + kPanels[p]], kFrames[p][set - 1]) << set << " " << p;
      EXPECT_EQ(q.host.flash.frames[file + "_a_" + kPanels[p] + "_ef"], kFrames[p][set - 1]) << set << " " << p;
    }
  }
  // A set the tables do not know leaves the panels' art as it is.
  EXPECT_EQ(TheoryLqGlyphFrame(0, 0), -1);
  EXPECT_EQ(TheoryLqGlyphFrame(4, 1), -1);
  Question q;
  q.host.glyph_set = 7;
  q.OpenAndAsk();
  EXPECT_TRUE(q.host.flash.frames.empty());
}

TEST(TheoryArmingFlashLq, TheSixthStageSetsItsTextsInStyle54AndTheSentenceInFont2) {
  struct Case {
    int32_t stage_index, style, question_font, sentence_font;
  };
  const Case cases[] = {{0, 40, 1, 1}, {4, 40, 1, 1}, {5, 54, 1, 2}};
  for (const Case& c : cases) {
    Question q;
    q.lq.SetStageIndex(c.stage_index);
    q.OpenAndAsk();
    q.Pick(0);
    ASSERT_EQ(q.host.sprites.all.size(), 2u) << c.stage_index;
    const Sprite& question = q.host.sprites.all[0];
    const Sprite& sentence = q.host.sprites.all[1];
    EXPECT_EQ(question.style, c.style) << c.stage_index;
    EXPECT_EQ(question.font, c.question_font) << c.stage_index;
    EXPECT_EQ(sentence.style, c.style) << c.stage_index;
    EXPECT_EQ(sentence.font, c.sentence_font) << c.stage_index;
  }
}

TEST(TheoryArmingFlashLq, TheQuestionComesCloserAndTheSentenceTakesItsPicksColours) {
  Question q;
  q.OpenAndAsk();
  ASSERT_EQ(q.host.sprites.all.size(), 1u);
  const Sprite& question = q.host.sprites.all[0];
  EXPECT_EQ(question.text, u"When?");
  EXPECT_EQ(question.priority, 40006);
  EXPECT_TRUE(question.visible && question.three_d);
  EXPECT_FLOAT_EQ(question.position[1], -0.1f);
  EXPECT_FLOAT_EQ(question.position[2], 10.0f);
  // Scale 0.7 to 1.5 over the ten seconds of answering.
  EXPECT_FLOAT_EQ(q.host.sprites.all[0].scales[0], 0.7f);
  for (int32_t f = 0; f < 300; ++f) q.lq.Update();
  EXPECT_NEAR(q.host.sprites.all[0].scales[0], 1.1f, 1e-4f);
  // Picked in the order B-button answer first: each character takes its pick's colour.
  static const uint8_t kColours[4] = {41, 42, 44, 43};  // B, A, X, Y
  const int32_t order[4] = {2, 0, 3, 1};
  std::vector<uint8_t> expected;
  for (int32_t answer : order) {
    q.Pick(answer);
    for (size_t k = 0; k < std::u16string(kFragments[answer]).size(); ++k) {
      expected.push_back(kColours[q.lq.GetButton(answer)]);
    }
  }
  const Sprite& sentence = q.host.sprites.all.back();
  EXPECT_EQ(sentence.text, u"turned the earlytide ");
  EXPECT_EQ(sentence.styles, expected);
  EXPECT_FLOAT_EQ(sentence.position[1], -1.8f);
  EXPECT_FLOAT_EQ(sentence.turn[0], 60.0f);
  EXPECT_FLOAT_EQ(sentence.scales[0], 1.3f * 0.98f) << "English sets it smaller";
  for (size_t s = 1; s + 1 < q.host.sprites.all.size(); ++s) {
    EXPECT_TRUE(q.host.sprites.all[s].released) << "each pick's sentence replaces the one before";
  }
}

TEST(TheoryArmingFlashLq, TheLaunchedSentenceWaitsFliesAndIsHiddenAtItsEnd) {
  // Frames after the launch: where the sentence lies (y, scale) in French, whose scale is 0.8 of it.
  struct Case {
    int32_t frames;
    float y, scale;
    bool visible;
  };
  const Case cases[] = {{1, -1.8f, 1.3f * 0.8f, true},
                        {15, -1.8f, 1.3f * 0.8f, true},
                        {31, -1.0f, 0.9f * 0.8f, true},
                        {46, -0.2f, 0.5f * 0.8f, false}};
  for (const Case& c : cases) {
    Question q;
    q.host.language = 3;
    q.OpenAndAsk();
    for (int32_t answer = 0; answer < 4; ++answer) q.Pick(answer);
    q.lq.ShowMarks();
    q.lq.Launch();
    for (int32_t f = 0; f < c.frames; ++f) q.lq.Update();
    const Sprite& sentence = q.host.sprites.all.back();
    EXPECT_NEAR(sentence.position[1], c.y, 1e-4f) << c.frames;
    EXPECT_NEAR(sentence.scales[0], c.scale, 1e-4f) << c.frames;
    EXPECT_EQ(sentence.visible, c.visible) << c.frames;
    EXPECT_EQ(q.lq.IsLaunching(), c.visible) << c.frames;
  }
}

TEST(TheoryArmingFlashLq, ARightAnswerShattersTheQuestionAndAWrongOneTheSentence) {
  for (bool right : {true, false}) {
    Question q;
    q.OpenAndAsk();
    for (int32_t pick = 0; pick < 4; ++pick) q.Pick(right ? pick : 3 - pick);
    ASSERT_EQ(q.lq.IsRight(), right);
    if (right) {
      q.lq.Success();
    } else {
      q.lq.Fail();
      for (int32_t f = 0; f < 30; ++f) q.lq.Update();
      EXPECT_FALSE(q.lq.IsFailing());
      EXPECT_NEAR(q.host.sprites.all[0].alpha, 0.0f, 0.07f) << "the question has faded";
    }
    EXPECT_EQ(q.host.sprites.all[0].broken, right);
    EXPECT_EQ(q.host.sprites.all.back().broken, !right);
  }
}

TEST(TheoryArmingFlashNotes, WordsAreMadeInTheStagesStyleFollowTheirNotesAndAreLetGo) {
  for (int32_t stage : {0, 5}) {
    ViewHost host;
    TheoryArmingFlashNotes notes(host, host.flash);
    notes.StartLoad(stage);
    EXPECT_EQ(notes.CreateWord(3, u"", 9000), -1) << "no word, no sprite";
    EXPECT_EQ(notes.CreateWord(40, u"tide", 9000), -1) << "no slot 40";
    const int32_t word = notes.CreateWord(3, u"tide", 9000);
    ASSERT_GE(word, 0);
    const Sprite& s = host.sprites.all[word];
    EXPECT_EQ(s.style, stage == 5 ? 53 : 39);
    EXPECT_EQ(s.font, 1);
    EXPECT_EQ(s.priority, 9000);
    EXPECT_TRUE(s.visible);
    EXPECT_FLOAT_EQ(s.scale, 0.0f) << "it grows with its note";
    notes.Place(3, 400.0f, 300.0f, 1.0f, 15.0f, 0.8f);
    EXPECT_FLOAT_EQ(host.sprites.all[word].x, 400.0f);
    EXPECT_FLOAT_EQ(host.sprites.all[word].rotation, 15.0f);
    EXPECT_FLOAT_EQ(host.sprites.all[word].scale, 0.8f);
    notes.HideWord(3);
    notes.BreakWord(3, 30.0f, 30);
    EXPECT_FALSE(host.sprites.all[word].visible);
    EXPECT_TRUE(host.sprites.all[word].broken);
    const int32_t next = notes.CreateWord(3, u"turned", 8996);
    EXPECT_TRUE(host.sprites.all[word].released) << "a slot's new word lets the old one go";
    notes.Release();
    EXPECT_TRUE(host.sprites.all[next].released);
  }
}

TEST(TheoryArmingFlashNotes, EachSlotPlaysItsEffectAndItsStagesCover) {
  ViewHost host;
  TheoryArmingFlashNotes notes(host, host.flash);
  notes.StartLoad(0);
  ASSERT_EQ(host.flash.paths.size(), 90u) << "a note, an effect and a cover a slot";
  notes.Play(4, TheoryArmingNoteView::kEffect, "fl_critical_in");
  notes.Play(4, TheoryArmingNoteView::kCover, "fl_in");
  notes.Play(4, TheoryArmingNoteView::kNote, "fl_out");
  notes.Play(4, 7, "fl_in");  // no such part: nothing
  EXPECT_EQ(host.flash.plays, (std::vector<std::string>{"flash/trial/t_riron_hit_JP.ktc fl_critical_in",
                                                        "flash/trial/t_riron_kakusi_s1_JP.ktc fl_in",
                                                        "flash/trial/t_riron_rythm_JP.ktc fl_out"}));
  EXPECT_EQ(host.flash.priorities[1], 1100);
  notes.SetCoverVisible(4, false);
  EXPECT_FALSE(host.flash.shown["flash/trial/t_riron_kakusi_s1_JP.ktc"]);
  notes.Release();
  EXPECT_EQ(host.flash.released.size(), 90u);
}

}  // namespace
