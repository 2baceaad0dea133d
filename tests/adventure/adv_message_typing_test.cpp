// The typing machine the message windows share, against a recording host
// and story: what each rule and each hold of a window changes in a waiting
// line (the text set again, the advance held, the character effects), and
// the page icon's looks asked of the window on the way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adventure/adv_message_text.h"

namespace {

class TypingStory : public AdvMessageStory {
 public:
  void ClearCharaEffects() override { ++effects_cleared; }
  void SetMessageWaiting(int32_t on) override { waiting = on; }
  int32_t GetTextLanguage() const override { return 1; }
  int32_t effects_cleared = 0;
  int32_t waiting = 0;
};

class TypingHost : public AdvMessageTypingHost {
 public:
  bool PostText(const char16_t* text) override {
    ++posts;
    return text == nullptr || ready;
  }
  void OnLineWaits(bool auto_mode) override { events.push_back(auto_mode ? "waits auto" : "waits"); }
  void OnAdvance(bool auto_mode) override { events.push_back(auto_mode ? "advance auto" : "advance"); }
  bool HoldsAdvance() const override { return hold; }
  int32_t posts = 0;
  bool ready = true, hold = false;
  std::vector<std::string> events;
};

struct Case {
  const char* name;
  AdvMessageTypingRules rules;
  bool hold;
  int32_t posts_per_waiting_frame;
  bool advances;
  int32_t effects_cleared;
};

AdvMessageTypingRules Reposting() {
  AdvMessageTypingRules rules;
  rules.reposts_while_waiting = true;
  return rules;
}

AdvMessageTypingRules KeepingEffects() {
  AdvMessageTypingRules rules;
  rules.clears_chara_effects = false;
  return rules;
}

TEST(AdvMessageTyping, EachRuleAndHoldChangesAWaitingLineAsItSays) {
  const Case cases[] = {
      {"the adventure's rules", AdvMessageTypingRules{}, false, 0, true, 1},
      {"the text set again each waiting frame", Reposting(), false, 1, true, 1},
      {"character effects kept", KeepingEffects(), false, 0, true, 0},
      {"a hold of the window's own", AdvMessageTypingRules{}, true, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TypingStory story;
    AdvMessageSound sound;
    TypingHost host;
    AdvMessageTyping typing(host, c.rules);
    typing.SetServices(&story, &sound);
    typing.Clear();
    typing.SetLine(u"Rope and tar.", AdvMessageTyping::kWholeLineSpeed);
    typing.SetState(AdvMessageTyping::kTyping);
    typing.SetWaitButton(1);
    typing.Step({}, true);
    ASSERT_EQ(typing.GetState(), AdvMessageTyping::kWaiting);
    EXPECT_EQ(host.events, std::vector<std::string>{"waits"});

    const int32_t posts = host.posts;
    typing.Step({}, true);
    EXPECT_EQ(host.posts - posts, c.posts_per_waiting_frame);

    host.hold = c.hold;
    AdvInput press;
    press.decide = press.decide_held = true;
    typing.Step(press, true);
    EXPECT_EQ(typing.GetState() == AdvMessageTyping::kAdvancing, c.advances);
    EXPECT_EQ(story.effects_cleared, c.effects_cleared);
    if (!c.advances) {
      EXPECT_EQ(typing.GetDecideHeld(), 0) << "a held wait counts no hold";
      continue;
    }
    EXPECT_EQ(host.events.back(), "advance");
    story.waiting = 1;
    typing.Step({}, true);  // the page icon's "fl_ok" has played
    EXPECT_EQ(typing.GetState(), AdvMessageTyping::kTyping);
    EXPECT_EQ(story.waiting, 0);
    EXPECT_TRUE(typing.TakeDone());
    EXPECT_FALSE(typing.TakeDone()) << "once";
  }
}

TEST(AdvMessageTyping, TextAWindowCannotTakeYetIsOfferedAgainUntilItDoes) {
  TypingStory story;
  AdvMessageSound sound;
  TypingHost host;
  host.ready = false;
  AdvMessageTyping typing(host, AdvMessageTypingRules{});
  typing.SetServices(&story, &sound);
  typing.SetLine(u"Gulls.", AdvMessageTyping::kWholeLineSpeed);
  typing.Type(AdvMessageTyping::kWholeLineSpeed);
  typing.Post();
  typing.Post();
  EXPECT_EQ(host.posts, 2) << "not taken: offered again";
  host.ready = true;
  typing.Post();
  typing.Post();
  EXPECT_EQ(host.posts, 3) << "taken once, then left alone";
  EXPECT_EQ(std::u16string(typing.GetComposed()), u"<CLT=cltNORMAL>Gulls.");
}

}  // namespace
