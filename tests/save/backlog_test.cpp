#include "save/backlog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "save/save_data.h"
#include "support/log_capture.h"
#include "tables/game_resident_manager.h"
#include "tables/resident_table_builder.h"

namespace {

std::unique_ptr<BacklogRing> EmptyRing() {
  auto ring = std::make_unique<BacklogRing>();
  std::memset(ring.get(), 0, sizeof(BacklogRing));
  return ring;
}

uint16_t WordAt(const BacklogRing& ring, uint32_t i) {
  return static_cast<uint16_t>(ring.buffer[2 * i] | ring.buffer[2 * i + 1] << 8);
}

std::u16string TextOf(const BacklogRing& ring, int32_t n) {
  char16_t buffer[kBacklogWords + 1];
  const int32_t length = BacklogCopyText(ring, n, buffer, kBacklogWords + 1);
  return std::u16string(buffer, static_cast<size_t>(length));
}
std::string VoiceOf(const BacklogRing& ring, int32_t n) {
  char buffer[256];
  const int32_t length = BacklogCopyVoice(ring, n, buffer, sizeof(buffer));
  return std::string(buffer, static_cast<size_t>(length));
}

TEST(BacklogRingTest, RecordWordsAndReads) {
  struct Case {
    const char* voice;
    std::vector<uint16_t> voice_words;
  };
  const Case cases[] = {
      {"vo01", {0x766F, 0x3031}},
      {"v01", {0x7630, 0x3100}},  // odd: 0 in the low half of the last word
      {nullptr, {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.voice != nullptr ? c.voice : "(null)");
    auto ring = EmptyRing();
    ASSERT_TRUE(BacklogAppend(ring.get(), 7, u"abc", c.voice, 0x1234));
    std::vector<uint16_t> expected = {static_cast<uint16_t>(c.voice ? std::strlen(c.voice) : 0), 7, 0x1234};
    expected.insert(expected.end(), c.voice_words.begin(), c.voice_words.end());
    expected.insert(expected.end(), {u'a', u'b', u'c', 0});
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(WordAt(*ring, i), expected[i]) << i;
    EXPECT_EQ(ring->header[0], expected.size());  // write position
    EXPECT_EQ(ring->header[1], 0u);               // oldest
    EXPECT_EQ(ring->header[2], expected.size());  // used
    EXPECT_EQ(BacklogCount(*ring), 1);
    EXPECT_TRUE(BacklogIsValid(*ring));
    BacklogRecordHead head;
    ASSERT_TRUE(BacklogRecord(*ring, 0, &head));
    EXPECT_EQ(head.speaker, 7);
    EXPECT_EQ(head.portrait, 0x1234);
    EXPECT_EQ(TextOf(*ring, 0), u"abc");
    EXPECT_EQ(VoiceOf(*ring, 0), c.voice != nullptr ? c.voice : "");
  }

  // Short buffers: size - 1 bytes or units and a terminator; nothing past the count.
  auto ring = EmptyRing();
  ASSERT_TRUE(BacklogAppend(ring.get(), 1, u"hello", "0123456789", 0));
  char voice[8];
  std::memset(voice, 'x', sizeof(voice));
  EXPECT_EQ(BacklogCopyVoice(*ring, 0, voice, 4), 3);
  EXPECT_EQ(std::string(voice, 5), std::string("012\0x", 5));
  char16_t text[8] = {u'x', u'x', u'x', u'x'};
  EXPECT_EQ(BacklogCopyText(*ring, 0, text, 3), 2);
  EXPECT_EQ(std::u16string(text, 4), std::u16string(u"he\0x", 4));
  EXPECT_EQ(BacklogCopyText(*ring, 0, text, 0), 0);
  EXPECT_EQ(BacklogCopyText(*ring, 1, text, 8), 0);
  EXPECT_EQ(text[0], u'h');  // untouched
  BacklogRecordHead head{9, 9, 9};
  EXPECT_FALSE(BacklogRecord(*ring, 1, &head));
  EXPECT_FALSE(BacklogRecord(*ring, -1, &head));
  EXPECT_EQ(head.speaker, 9);
}

// Against a model of the drop rule: whole oldest records go, exactly as many as
// the new one needs, and records that wrap past word 8191 read back whole.
TEST(BacklogRingTest, WrapAroundDropsWholeOldestRecords) {
  struct Line {
    std::u16string text;
    std::string voice;
    uint16_t speaker;
    uint32_t words;
  };
  auto ring = EmptyRing();
  std::deque<Line> model;
  uint32_t used = 0;
  int32_t wraps = 0;
  for (uint32_t i = 0; i < 1500; ++i) {
    Line line;
    line.speaker = static_cast<uint16_t>(i);
    line.voice = i % 3 == 0 ? "" : std::string("voice_") + std::to_string(i % 1000);
    // Mostly short lines, now and then a long one that takes a good part of the ring.
    const uint32_t length = i % 97 == 0 ? 2500 : (i * 37) % 160;
    for (uint32_t k = 0; k < length; ++k) line.text.push_back(static_cast<char16_t>(u'A' + (i + k) % 26));
    line.words = 4 + static_cast<uint32_t>(line.voice.size() + 1) / 2 + length;
    while (used + line.words > kBacklogWords) {
      used -= model.front().words;
      model.pop_front();
    }
    const uint32_t before = ring->header[0];
    ASSERT_TRUE(BacklogAppend(ring.get(), line.speaker, line.text.c_str(),
                              line.voice.empty() ? nullptr : line.voice.c_str(), 0));
    if (ring->header[0] < before) ++wraps;
    used += line.words;
    model.push_back(line);

    ASSERT_EQ(ring->header[2], used) << i;
    ASSERT_EQ(BacklogCount(*ring), static_cast<int32_t>(model.size())) << i;
    if (i % 25 != 0 && ring->header[0] >= before) continue;  // read everything now and then, and at every wrap
    ASSERT_TRUE(BacklogIsValid(*ring)) << i;
    for (size_t n = 0; n < model.size(); ++n) {
      BacklogRecordHead head;
      ASSERT_TRUE(BacklogRecord(*ring, static_cast<int32_t>(n), &head));
      ASSERT_EQ(head.speaker, model[n].speaker) << i << " record " << n;
      ASSERT_EQ(TextOf(*ring, static_cast<int32_t>(n)), model[n].text) << i << " record " << n;
      ASSERT_EQ(VoiceOf(*ring, static_cast<int32_t>(n)), model[n].voice) << i << " record " << n;
    }
  }
  EXPECT_GT(wraps, 10);

  // One record the size of the whole ring fits (write meets oldest); one word more does not.
  std::u16string full(kBacklogWords - 4, u'z');
  ASSERT_TRUE(BacklogAppend(ring.get(), 1, full.c_str(), nullptr, 0));
  EXPECT_EQ(BacklogCount(*ring), 1);
  EXPECT_EQ(ring->header[2], static_cast<uint32_t>(kBacklogWords));
  EXPECT_EQ(ring->header[0], ring->header[1]);
  EXPECT_EQ(TextOf(*ring, 0), full);
  full.push_back(u'z');
  EXPECT_FALSE(BacklogAppend(ring.get(), 1, full.c_str(), nullptr, 0));
  EXPECT_EQ(BacklogCount(*ring), 1);  // unchanged
  ASSERT_TRUE(BacklogAppend(ring.get(), 2, u"after", nullptr, 0));
  EXPECT_EQ(BacklogCount(*ring), 1);
  EXPECT_EQ(TextOf(*ring, 0), u"after");
}

// A damaged image's header or records never lead a reader outside the ring;
// the check refuses them and an append starts the ring afresh.
TEST(BacklogRingTest, DamagedRingsAreReadSafelyAndRefusedByTheCheck) {
  struct Case {
    const char* name;
    uint32_t write, oldest, used;
    uint16_t first_word;  // of record 0
  };
  const Case cases[] = {
      {"positions past the ring", 99999, 70000, 12, 0},
      {"more words than the ring", 12, 12, 0xFFFFFFFF, 0},
      {"used does not meet write", 30, 0, 12, 0},
      {"voice length beyond the words in use", 12, 0, 12, 0xFFFF},
      {"record cut by the words in use", 5, 0, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto ring = EmptyRing();
    ASSERT_TRUE(BacklogAppend(ring.get(), 1, u"one", nullptr, 0));
    ASSERT_TRUE(BacklogAppend(ring.get(), 2, u"two", "v", 0));
    ring->header[0] = c.write;
    ring->header[1] = c.oldest;
    ring->header[2] = c.used;
    if (c.first_word != 0) ring->buffer[0] = ring->buffer[1] = 0xFF;
    EXPECT_FALSE(BacklogIsValid(*ring));
    EXPECT_LE(BacklogCount(*ring), kBacklogWords / 4);  // a record takes at least 4 words
    char16_t text[16];
    for (int32_t n = 0; n < 3; ++n) EXPECT_LE(BacklogCopyText(*ring, n, text, 16), 15);
    ASSERT_TRUE(BacklogAppend(ring.get(), 3, u"three", nullptr, 0));
    EXPECT_TRUE(BacklogIsValid(*ring));
    EXPECT_EQ(TextOf(*ring, BacklogCount(*ring) - 1), u"three");
  }
}

// The two story lines of the live image, with speakers looked up in PersonTable.
class BacklogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resident_ = GameResidentManager::Create();
    ASSERT_NE(resident_, nullptr);
    PersonTable* people = PersonTable::Get(resident_);
    const TableClassInfo& info = people->GetInfo();
    std::string save_column;
    for (const DataColumnBinding* b = info.columns; b->name[0] != '\0'; ++b) {
      if (b->slot == 1) save_column = b->name;
    }
    q7test::ResidentTableBuilder builder(info);
    builder.Type(save_column, "u16");
    for (const auto& [label, save_no] : {std::pair{"char001", "1"}, {"char015", "7"}}) {
      builder.Row({{info.label_column, {label}}, {save_column, {save_no}}});
    }
    image_ = builder.Build();
    ASSERT_TRUE(people->Load(image_.data(), image_.size()));
    ASSERT_NE(CreateSaveData(), nullptr);
    SaveData::InitNewGame();
  }
  void TearDown() override {
    SaveData::Destroy();
    GameResidentManager::Destroy();
  }

  static std::u16string Text(int32_t line, int32_t n) {
    char16_t buffer[512];
    const int32_t length = GetBacklogText(line, buffer, 512, n);
    return std::u16string(buffer, static_cast<size_t>(length));
  }

  GameResidentManager* resident_ = nullptr;
  std::vector<uint8_t> image_;
};

TEST_F(BacklogTest, TheTwoStoryLinesAreKeptApart) {
  EXPECT_EQ(GetBacklogCount(0), 0);
  EXPECT_TRUE(AddBacklogMessage(0, "char015", u"main one", "vo_main", 3));
  EXPECT_TRUE(AddBacklogMessage(1, "char001", u"second one"));
  EXPECT_TRUE(AddBacklogMessage(0, "nobody", u"main two"));
  EXPECT_FALSE(AddBacklogMessage(2, "char001", u"no such line"));
  EXPECT_FALSE(AddBacklogMessage(-1, "char001", u"no such line"));

  EXPECT_EQ(GetBacklogCount(0), 2);
  EXPECT_EQ(GetBacklogCount(1), 1);
  EXPECT_EQ(GetBacklogCount(2), 0);
  EXPECT_EQ(Text(0, 0), u"main one");
  EXPECT_EQ(Text(0, 1), u"main two");
  EXPECT_EQ(Text(1, 0), u"second one");
  EXPECT_STREQ(GetBacklogSpeakerLabel(0, 0), "char015");
  EXPECT_EQ(GetBacklogSpeakerLabel(0, 1), nullptr);  // save number 0: no row
  EXPECT_STREQ(GetBacklogSpeakerLabel(1, 0), "char001");
  EXPECT_EQ(GetBacklogSpeakerLabel(1, 1), nullptr);
  EXPECT_EQ(GetBacklogPortrait(0, 0), 3);
  EXPECT_EQ(GetBacklogVoiceLength(0, 0), 7);
  EXPECT_EQ(GetBacklogVoiceLength(1, 0), 0);
  char voice[16];
  EXPECT_EQ(GetBacklogVoice(0, voice, sizeof(voice), 0), 7);
  EXPECT_STREQ(voice, "vo_main");

  // In the image: ring 0 at 11944 and ring 1 at 28340, three header words, then the words.
  const SaveImage& live = SaveData::GetInstance()->live;
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&live);
  auto word = [&](size_t offset) { return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8); };
  EXPECT_EQ(word(11944 + 12 + 2), 7);  // speaker of line 0's first record
  EXPECT_EQ(word(28340 + 12 + 2), 1);  // speaker of line 1's first record
  EXPECT_EQ(word(28340 + 12 + 6), u's');

  ClearBacklog(0);
  EXPECT_EQ(GetBacklogCount(0), 0);
  EXPECT_EQ(Text(1, 0), u"second one");
  const std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [] {
    const std::u16string long_line(kBacklogWords, u'x');
    EXPECT_FALSE(AddBacklogMessage(1, "char001", long_line.c_str()));
  });
  EXPECT_NE(log.find("longer than the backlog"), std::string::npos) << log;
  EXPECT_EQ(GetBacklogCount(1), 1);
}

std::u16string NumberedLine(uint32_t i) {
  std::u16string text = u"line ";
  for (char c : std::to_string(i)) text.push_back(static_cast<char16_t>(c));
  text.append(i % 7 * 60, u'.');
  return text;
}

// The backlog screen reads on another thread while the story appends: every
// record read is a whole line.
TEST_F(BacklogTest, ReadsWhileAnotherThreadAppendsSeeWholeLines) {
  constexpr uint32_t kLines = 3000;
  std::atomic<bool> done{false};
  std::thread story([&] {
    for (uint32_t i = 0; i < kLines; ++i) AddBacklogMessage(0, "char015", NumberedLine(i).c_str(), "vo", 1);
    done.store(true);
  });
  int32_t reads = 0;
  while (!done.load() || reads == 0) {
    const int32_t count = GetBacklogCount(0);
    if (count == 0) continue;
    for (int32_t n : {0, 0, 0, count - 1}) {
      const std::u16string text = Text(0, n);
      if (text.empty()) continue;  // dropped since the count was taken
      ASSERT_EQ(text.rfind(u"line ", 0), 0u);
      uint32_t number = 0;
      size_t k = 5;
      for (; k < text.size() && text[k] >= u'0' && text[k] <= u'9'; ++k) number = number * 10 + (text[k] - u'0');
      ASSERT_EQ(text, NumberedLine(number));
      ++reads;
    }
  }
  story.join();
  EXPECT_EQ(Text(0, GetBacklogCount(0) - 1), NumberedLine(kLines - 1));
}

}  // namespace
