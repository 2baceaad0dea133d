// The message commands on a story run: CHN's speaker fields by scene kind;
// LOC showing a line in the message window of the scene at its display speed
// (the window's text dictionary typed frame by frame), its name plate, the
// kinema speaker, and the backlog record with speaker, portrait and voice;
// BTN's button wait, which ends the run and which decide (or auto mode) ends;
// the waits and lists of LOC; WIN and FON.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "save/backlog.h"
#include "save/save_options.h"
#include "support/log_capture.h"
#include "trial/trial_controller.h"
#include "trial_hud/trial_hud.h"
#include "wrd_story_lines_fixture.h"

namespace {

using q7test::WrdStoryLinesTest;

std::u16string BacklogText(int32_t line, int32_t n) {
  char16_t buffer[512];
  const int32_t length = GetBacklogText(line, buffer, 512, n);
  return std::u16string(buffer, static_cast<size_t>(length));
}
std::string BacklogVoice(int32_t line, int32_t n) {
  char buffer[64];
  const int32_t length = GetBacklogVoice(line, buffer, sizeof(buffer), n);
  return std::string(buffer, static_cast<size_t>(length));
}

class WrdMessageTest : public WrdStoryLinesTest {};

TEST_F(WrdMessageTest, ChnSetsTheSpeakerAndTheNamePlateByKind) {
  struct Case {
    const char* name;
    int32_t kind;
    const char* speaker;
    int16_t speaker_field, plate_field;  // after; the plate starts at 15, the hero (work 1) is 0
  };
  const Case cases[] = {
      {"a speaker", 1, "Talvi", 0, 0},
      {"nobody keeps the last plate", 1, "Nobody", 998, 15},
      {"997 outside the program world sets only the speaker", 1, "Hidden", 997, 15},
      {"program world: nobody shows the hero's plate", 4, "Nobody", 998, 0},
      {"program world: 997 hides the plate", 4, "Hidden", 998, 998},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Begin(0, c.kind);
    Load(std::string("CHN ") + c.speaker + "\nCHN " + c.speaker + "\nLOG\n");
    state_->name_plate[1] = 15;
    state_->SetWork(1, 0);
    EXPECT_EQ(Run(), 4 + 4 + 2) << Error();
    EXPECT_EQ(state_->name_plate[0], c.speaker_field);
    EXPECT_EQ(state_->name_plate[1], c.plate_field);
  }
  Load("CHN Stranger\n");
  Run();
  ASSERT_TRUE(interpreter_->HasError());
  EXPECT_NE(Error().find("CHN: speaker \"Stranger\" is in no chara_label.dat"), std::string::npos) << Error();
}

TEST_F(WrdMessageTest, ALineIsTypedInTheWindowWaitsForTheButtonAndIsInTheBacklog) {
  SaveOptions::SetTextSpeed(8);
  Load("CHN Veska\nLOC 1\nBTN\nLOC 2\nBTN\n", "1\tThe lanterns went out.\n2\tBefore the tide.\n");
  strcpy(manager_->Story().voice_name, "voice_veska_000");
  state_->chara_id[3] = 15;
  state_->chara_anim[3][0] = -1;
  state_->chara_anim[3][1] = 42;
  state_->kinema_chara[2] = 15;
  state_->kinema_kind[2] = 0;
  EXPECT_EQ(Run(), 10) << Error();  // the button wait ends the run after BTN
  AdvUiManager* ui = manager_->GetAdvUi();
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(state_->message_waiting, 1);
  EXPECT_EQ(state_->message_line, 1);
  EXPECT_EQ(std::u16string(ui->GetMessageText()), u"The lanterns went out.");
  EXPECT_FLOAT_EQ(ui->GetMessageWindow().GetSpeed(), 0.2f) << "the speed word's 100 % of a new state";
  EXPECT_EQ(ui->GetMessageWindow().IsAwaitingButton(), 1);
  EXPECT_EQ(ui->GetNamePlate().GetSpeaker(), 15);
  EXPECT_EQ(ui->GetNamePlate().GetPlateChara(), 15);
  EXPECT_EQ(ui->GetKinemaSpeaker(), 2);
  EXPECT_EQ(manager_->Story().voice_name[0], '\0') << "BTN ends the voice's line";
  ASSERT_EQ(GetBacklogCount(0), 1);
  EXPECT_STREQ(GetBacklogSpeakerLabel(0, 0), "char015");
  EXPECT_EQ(GetBacklogPortrait(0, 0), 42);
  EXPECT_EQ(BacklogVoice(0, 0), "voice_veska_000");
  EXPECT_EQ(BacklogText(0, 0), u"The lanterns went out.");

  // Revealed at the display speed times the option's factor, doubled in
  // English: 0.2 x 4 x 2 = 1.6 units a frame, the first frame at once.
  const std::u16string tag = u"<CLT=cltNORMAL>";
  EXPECT_EQ(std::u16string(ui->GetMessageWindow().GetDictionaryText()), tag + u"T");
  Frame();
  EXPECT_EQ(std::u16string(ui->GetMessageWindow().GetDictionaryText()), tag + u"The");
  // The script stays while the window waits; decide completes, then ends it
  // once the page icon has played its advance.
  Frame(kDecide);
  EXPECT_EQ(std::u16string(ui->GetMessageWindow().GetDictionaryText()), tag + u"The lanterns went out.");
  EXPECT_EQ(state_->message_waiting, 1);
  Frame(kDecide);
  EXPECT_EQ(state_->message_waiting, 1);
  Frame();
  EXPECT_EQ(state_->message_waiting, 0);
  EXPECT_EQ(Run(), 16);
  EXPECT_EQ(std::u16string(ui->GetMessageText()), u"Before the tide.");
  EXPECT_EQ(GetBacklogCount(0), 2);
  EXPECT_EQ(BacklogVoice(0, 1), "") << "the voice belonged to the line before";

  // Auto mode (flag 0) ends the wait by itself once the line is complete.
  manager_->SetAutoMode(1);
  int frames = 0;
  while (state_->message_waiting != 0 && frames < 500) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 10 + (16 * 2 + 120) + 1)
      << "16 units and the end typed in 10 more frames, the auto wait of 16 units in English, a frame to clear";
}

TEST_F(WrdMessageTest, TheWindowOpensInThePlayersAutoMode) {
  SaveOptions::SetAutoMode(1);
  Load("LOC 1\nBTN\n", "1\tHello.\n");
  Run();
  EXPECT_EQ(manager_->IsAutoMode(), 1);
}

TEST_F(WrdMessageTest, TheBacklogRecordsSpeakerPortraitAndVoiceByTheRules) {
  struct Case {
    const char* name;
    int32_t record;  // 0, 1 or 2 (a temporary run)
    int32_t kind;
    int16_t speaker;
    const char* text;  // line 1
    const char* voice;
    void (*before)(WrdScriptManager*, WrdScriptState*);
    int32_t line;  // the ring written, -1 none
    const char* label;
    uint16_t portrait;
    const char* voice_kept;
  };
  auto none = [](WrdScriptManager*, WrdScriptState*) {};
  const Case cases[] = {
      {"an empty line", 0, 1, 15, "", "", none, -1, nullptr, 0, ""},
      {"a single space", 0, 1, 15, " ", "", none, -1, nullptr, 0, ""},
      {"an ideographic space", 0, 1, 15, "\u3000", "", none, -1, nullptr, 0, ""},
      {"the hero without an animation", 0, 1, 0, "Hi.", "v_a", none, 0, "char000", 300, "v_a"},
      {"the hero with flag 147", 0, 1, 0, "Hi.", "", [](WrdScriptManager* m, WrdScriptState*) { m->SetFlag(147, 1); },
       0, "char000", 0, ""},
      {"a requested animation first", 0, 1, 15, "Hi.", "", [](WrdScriptManager*, WrdScriptState* s) {
         s->chara_id[31] = 15;
         s->chara_anim[31][0] = 7;
         s->chara_anim[31][1] = 9;
       },
       0, "char015", 7, ""},
      {"every slot someone else's: no slot, no portrait", 0, 1, 15, "Hi.", "",
       [](WrdScriptManager*, WrdScriptState* s) {
         for (int32_t& id : s->chara_id) id = 26;
       },
       0, "char015", 0, ""},
      {"35 is written as 26", 0, 1, 35, "Hi.", "", none, 0, "char026", 0, ""},
      {"100-136 as 12 with the listed portrait", 0, 1, 104, "Hi.", "", none, 0, "char012", 312, ""},
      {"a voice with _99_ is not kept", 0, 1, 15, "Hi.", "voice_99_x", none, 0, "char015", 0, ""},
      {"the program world: no portrait", 0, 4, 104, "Hi.", "", none, 0, "char012", 0, ""},
      {"the second story line's ring", 1, 1, 15, "Hi.", "v_b", none, 1, "char015", 0, "v_b"},
      {"a temporary run keeps none", 2, 1, 15, "Hi.", "", none, -1, nullptr, 0, ""},
      {"a trial outside its talk phases keeps none", 0, 2, 15, "Hi.", "",
       [](WrdScriptManager* m, WrdScriptState*) { m->GetTrialController()->phase = 5; }, -1, nullptr, 0, ""},
      {"a trial in phase 82", 0, 2, 15, "Hi.", "",
       [](WrdScriptManager* m, WrdScriptState*) { m->GetTrialController()->phase = 82; }, 0, "char015", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearBacklog(0);
    ClearBacklog(1);
    Begin(c.record, c.kind);
    Load("LOC 1\n", std::string("1\t") + c.text + "\n");
    state_->name_plate[0] = c.speaker;
    strcpy(manager_->Story().voice_name, c.voice);
    c.before(manager_, state_);
    Run();
    ASSERT_FALSE(interpreter_->HasError()) << Error();
    EXPECT_EQ(GetBacklogCount(0), c.line == 0 ? 1 : 0);
    EXPECT_EQ(GetBacklogCount(1), c.line == 1 ? 1 : 0);
    if (c.line < 0) continue;
    EXPECT_STREQ(GetBacklogSpeakerLabel(c.line, 0), c.label);
    EXPECT_EQ(GetBacklogPortrait(c.line, 0), c.portrait);
    EXPECT_EQ(BacklogVoice(c.line, 0), c.voice_kept);
  }
}

TEST_F(WrdMessageTest, TheLineGoesToTheWindowOfItsSceneAtItsSpeed) {
  struct Case {
    const char* name;
    int32_t kind;
    int16_t speed_word;
    int16_t speaker, plate, third;
    float speed;
    int32_t shown_speaker, shown_plate;  // on the plate of the scene
  };
  const Case cases[] = {
      {"adventure, no speed word", 1, 0, 15, 15, 3, 2.0f, 15, 15},
      {"adventure, speed word 500", 1, 500, 15, 15, 3, 1.0f, 15, 15},
      {"plain scene", 5, 0, 0, 0, 0, 2.0f, 0, 0},
      {"program world: the third value goes to the plate", 4, 0, 15, 15, 3, 2.0f, 15, 15},
      {"trial, no speed word", 2, 0, 15, 15, 0, 0.2f, 15, 15},
      {"trial, speed word 50", 2, 50, 15, 15, 0, 0.1f, 15, 15},
      {"trial: 33 takes both", 2, 0, 33, 15, 0, 0.2f, 33, 33},
      {"trial: plate 7 with value 25 shows 45", 2, 0, 16, 7, 25, 0.2f, 45, 45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Begin(0, c.kind);
    Load("LOC 1\n", "1\tLine.\n");
    state_->SetWork(8, c.speed_word);
    state_->name_plate[0] = c.speaker;
    state_->name_plate[1] = c.plate;
    state_->name_plate[2] = c.third;
    Run();
    ASSERT_FALSE(interpreter_->HasError()) << Error();
    if (c.kind == 2) {
      const TrialHud::MessageView& view = manager_->GetTrialHud()->GetMessageView();
      EXPECT_EQ(std::u16string(manager_->GetTrialHud()->GetMessageText()), u"Line.");
      EXPECT_FLOAT_EQ(view.speed, c.speed);
      EXPECT_EQ(view.speaker, c.shown_speaker);
      EXPECT_EQ(view.plate, c.shown_plate);
    } else {
      const AdvUiManager* ui = manager_->GetAdvUi();
      EXPECT_EQ(std::u16string(ui->GetMessageText()), u"Line.");
      // A message scene's line is in its own window.
      const AdvMessageSceneUi* scene = ui->GetMessageSceneUi();
      EXPECT_FLOAT_EQ(scene != nullptr ? scene->window().GetSpeed() : ui->GetMessageWindow().GetSpeed(), c.speed);
      EXPECT_EQ(ui->GetNamePlate().GetSpeaker(), c.shown_speaker);
      EXPECT_EQ(ui->GetNamePlate().GetThird(), c.kind == 4 ? c.third : 0);
    }
  }
}

TEST_F(WrdMessageTest, LocWaitsOnTheKinemaHoldAndSkipsListedLines) {
  Load("LOC 16\nLOC 1\n", "1\tShown.\n16\tNever shown.\n");
  interpreter_->hold_countdown = 2;
  EXPECT_EQ(Run(), 0) << "LOC waits on its own opcode while the hold lasts";
  EXPECT_EQ(GetBacklogCount(0), 0);
  EXPECT_EQ(Run(), 8) << "each run takes one off the hold";
  EXPECT_EQ(std::u16string(manager_->GetAdvUi()->GetMessageText()), u"Shown.");
  EXPECT_EQ(GetBacklogCount(0), 2);

  // The listed line of a listed script shows and logs nothing, but is the current line.
  script_name_ = "c01_000_019.wrd";
  Begin(0, 1);
  Load("LOC 16\n", "16\tNever shown.\n");
  ClearBacklog(0);
  Run();
  EXPECT_EQ(state_->message_line, 16);
  EXPECT_EQ(manager_->GetAdvUi()->GetMessageText()[0], u'\0');
  EXPECT_EQ(GetBacklogCount(0), 0);
}

TEST_F(WrdMessageTest, ButtonWaitsOnlyWhereAWindowCanEndIt) {
  struct Case {
    int32_t kind;
    int32_t waiting;
  };
  for (const Case& c : {Case{1, 1}, Case{2, 1}, Case{3, 1}, Case{4, 1}, Case{5, 1}, Case{0, 0}}) {
    SCOPED_TRACE(c.kind);
    Begin(0, c.kind);
    Load("BTN\nLOG\n");
    std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [&] { EXPECT_EQ(Run(), 2); });
    EXPECT_EQ(state_->message_waiting, c.waiting);
    EXPECT_EQ(log.find("no message window") != std::string::npos, c.waiting == 0) << log;
  }
  // The trial's window ends its wait on decide.
  Begin(0, 2);
  Load("BTN\nLOG\n");
  Run();
  Frame();
  EXPECT_EQ(state_->message_waiting, 1);
  Frame(kDecide);
  EXPECT_EQ(state_->message_waiting, 0);
}

TEST_F(WrdMessageTest, WinOpensTheTrialWindowAndFonKeepsTheFontPair) {
  Begin(0, 2);
  Load("WIN winA winB winC winNone\nFON 3 40\nLOG\n");
  // The window is placed once its plates are there: WIN waits for them.
  EXPECT_EQ(Run(), 0) << Error();
  EXPECT_EQ(state_->pc[0], 0);
  for (int32_t frame = 0; frame < 20; ++frame) manager_->GetTrialHud()->Update();
  EXPECT_EQ(Run(), 10) << Error();
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&state_->mode_record[4]);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{1, 2, 3, 0}));
  EXPECT_EQ(manager_->GetTrialHud()->GetMessageView().window[2], 3);
  EXPECT_EQ(state_->GetWork(5), 2) << "a last value of 0 waits two frames";
  EXPECT_EQ(Run(), 18);
  EXPECT_EQ(interpreter_->font_pair[0], 3);
  EXPECT_EQ(interpreter_->font_pair[1], 40);
  Load("WIN winA winB winC winZ\n");
  Run();
  EXPECT_NE(Error().find("WIN: argument 3 \"winZ\" is in no param_label.dat"), std::string::npos) << Error();
}

}  // namespace
