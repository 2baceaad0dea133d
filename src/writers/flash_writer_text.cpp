// Reads the text form of a flash movie description (flash_writer_text.h).
// Names are collected in a first pass, so a timeline may place a sprite
// written further down.
#include "writers/flash_writer_text.h"

#include <map>

#include "writers/flash_writer_args.h"

namespace ff = flash_format;

namespace {

enum NameKind { kNameTexture, kNameShape, kNameText, kNameSprite, kNameMain, kNameKinds };

bool SectionType(const std::string& word, uint32_t* type) {
  for (uint32_t i = ff::kSectionPlace; i < ff::kSectionTypeCount; ++i) {
    if (word == ff::SectionName(i)) {
      *type = i;
      return true;
    }
  }
  int64_t value = 0;
  if (!FlashParseInteger(word, 0, 0xFFFFFFFFll, &value)) return false;
  *type = uint32_t(value);
  return true;
}

class Parser {
 public:
  Parser(FlashMovie* movie, std::string* error) : movie_(movie), error_(error) {}

  bool Run(std::string_view text) {
    if (!Split(text) || !CollectNames()) return false;
    for (const FlashTextLine& line : lines_) {
      if (!Statement(line)) return false;
    }
    if (state_ != kTop) {
      *error_ = "line " + std::to_string(open_line_) + ": this block has no \"end\"";
      return false;
    }
    return true;
  }

 private:
  enum State { kTop, kShape, kTimeline, kActions, kAnime3D };

  bool Split(std::string_view text) {
    int32_t number = 0;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      ++number;
      FlashTextLine line;
      line.number = number;
      std::string reason;
      if (!FlashTokenizeLine(text.substr(start, end - start), &line.tokens, &reason)) {
        *error_ = "line " + std::to_string(number) + ": " + reason;
        return false;
      }
      if (!line.tokens.empty()) {
        if (line.tokens[0].keyed || line.tokens[0].quoted) {
          *error_ = "line " + std::to_string(number) + ": a statement must start with its keyword";
          return false;
        }
        lines_.push_back(std::move(line));
      }
      start = end + 1;
    }
    return true;
  }

  // The names of textures, shapes, texts, sprites and mains, by their position.
  bool CollectNames() {
    int32_t depth = 0;
    size_t counts[kNameKinds] = {};
    for (const FlashTextLine& line : lines_) {
      const std::string& word = line.tokens[0].value;
      if (depth == 0) {
        static const char* const kWords[] = {"texture", "shape", "text", "sprite", "main"};
        for (int kind = 0; kind < kNameKinds; ++kind) {
          if (word != kWords[kind]) continue;
          if (line.tokens.size() > 1 && FlashIsName(line.tokens[1])) {
            auto [it, added] = names_[kind].emplace(line.tokens[1].value, std::make_pair(counts[kind], line.number));
            if (!added) {
              *error_ = "line " + std::to_string(line.number) + ": the " + word + " name \"" + it->first +
                        "\" is already used on line " + std::to_string(it->second.second);
              return false;
            }
          }
          if (kind == kNameSprite) {
            // Places name a sprite by its character id, which may be given.
            sprite_ids_[int64_t(counts[kind])] = uint32_t(counts[kind]);
            for (const FlashTextToken& token : line.tokens) {
              int64_t id = 0;
              if (token.keyed && token.key == "id" && FlashParseInteger(token.value, 0, 0xFFFFFFFFll, &id))
                sprite_ids_[int64_t(counts[kind])] = uint32_t(id);
            }
          }
          ++counts[kind];
        }
        if (word == "shape" || word == "sprite" || word == "main" || word == "anime3d") ++depth;
      } else if (word == "end") {
        --depth;
      } else if ((word == "do" || word == "init") && line.tokens.size() == 1) {
        ++depth;
      }
    }
    return true;
  }

  // An element by name or number; `kind` says which names to search.
  bool Reference(FlashWriterArgs& args, const char* key, NameKind kind, int64_t low, int64_t high, int64_t* out) {
    const FlashTextToken* token = args.Key(key);
    if (token == nullptr) return args.Fail(std::string("the field ") + key + "= is missing");
    return ResolveToken(args, *token, key, kind, low, high, out);
  }
  bool ResolveToken(FlashWriterArgs& args, const FlashTextToken& token, const char* what, NameKind kind, int64_t low, int64_t high,
                    int64_t* out) {
    if (FlashIsNameValue(token)) {
      const auto it = names_[kind].find(token.value);
      if (it == names_[kind].end()) return args.Fail(std::string(what) + " \"" + token.value + "\" is not defined");
      *out = int64_t(it->second.first);
      if (kind == kNameSprite) *out = sprite_ids_[*out];
      return true;
    }
    if (!FlashParseInteger(token.value, low, high, out))
      return args.Fail(std::string(what) + " \"" + token.value + "\": neither a name nor a number from " +
                       std::to_string(low) + " to " + std::to_string(high));
    return true;
  }

  bool Record(FlashWriterArgs& args, FlashRecordHeader* h, bool count, bool depths) {
    if (!args.Int("id", 0, 0xFFFFFFFFll, &h->id) || !args.Int("x8", 0, 0xFFFF, &h->unused8) ||
        !args.Int("x14", 0, 0xFFFF, &h->unused14))
      return false;
    if (count && !args.Int("count", 0, 0xFFFF, &h->count)) return false;
    if (depths && !args.Int("depths", 0, 0xFFFF, &h->depths)) return false;
    return true;
  }

  // The optional NAME after the keyword.
  // Any other word there is left unused, and so reported.
  static std::string Name(FlashWriterArgs& args) {
    if (args.PositionalCount() == 0 || !FlashIsName(*args.Peek(0))) return std::string();
    return args.Positional(0)->value;
  }

  bool Statement(const FlashTextLine& line) {
    const std::string& word = line.tokens[0].value;
    FlashWriterArgs args(line, 1, error_);
    switch (state_) {
      case kTop: return Top(word, args);
      case kShape: return ShapeLine(word, args);
      case kTimeline: return TimelineLine(word, args);
      case kActions:
        if (word == "end") {
          state_ = kTimeline;
          return args.Check();
        }
        return ActionLine(word, args, 0, &CurrentTag().actions);
      case kAnime3D: return KeyLine(word, args);
    }
    return false;
  }

  bool Open(State state, int32_t line) {
    state_ = state;
    open_line_ = line;
    return true;
  }

  bool Top(const std::string& word, FlashWriterArgs& args) {
    if (word == "header") {
      const FlashTextToken* hex = args.Positional(0);
      std::vector<uint8_t> bytes;
      if (hex == nullptr || !FlashParseHex(hex->value, &bytes) || bytes.size() != 12)
        return args.Fail("header takes 12 bytes as 24 hexadecimal digits");
      std::copy(bytes.begin(), bytes.end(), movie_->header.begin());
      return args.Check();
    }
    if (word == "trailing") {
      const FlashTextToken* hex = args.Positional(0);
      if (hex == nullptr || !FlashParseHex(hex->value, &movie_->trailing) || movie_->trailing.empty())
        return args.Fail("trailing takes the bytes after the last section as hexadecimal digits");
      return args.Check();
    }
    if (word == "section") {
      const FlashTextToken* type = args.Positional(0);
      FlashSection section;
      if (type == nullptr || !SectionType(type->value, &section.type))
        return args.Fail("section takes a type: place, texture, shape, text, sprite, main or a number");
      if (!args.Int("unused", 0, 0xFFFFFFFFll, &section.unused) || !args.Hex("pool", &section.pool)) return false;
      if (args.Key("take") != nullptr) {
        uint32_t take = 0;
        if (!args.Int("take", 0, 0xFFFFFFFFll, &take)) return false;
        section.take = take;
      }
      if (args.Key("count") != nullptr) {
        if (section.type >= 1 && section.type <= 6)
          return args.Fail("count= states the record count of a section of a type other than 1 to 6");
        uint32_t count = 0;
        if (!args.Int("count", 0, 0xFFFFFFFFll, &count)) return false;
        section.count = count;
      }
      movie_->sections.push_back(section);
      return args.Check();
    }
    if (word == "record") {
      const FlashTextToken* type = args.Positional(0);
      uint32_t value = 0;
      if (type == nullptr || !SectionType(type->value, &value) || (value >= 1 && value <= 6))
        return args.Fail("record takes the number of a section type other than 1 to 6");
      FlashSection* section = nullptr;
      for (FlashSection& s : movie_->sections) section = s.type == value ? &s : section;
      if (section == nullptr) return args.Fail("no \"section " + type->value + "\" line before this record");
      FlashRawRecord record;
      if (!Record(args, &record.header, true, true) || !args.Hex("data", &record.body)) return false;
      section->records.push_back(std::move(record));
      return args.Check();
    }
    if (word == "texture") {
      FlashTextureSlot texture;
      texture.name = Name(args);
      if (!Record(args, &texture.header, true, true) || !args.Hex("data", &texture.body)) return false;
      movie_->textures.push_back(std::move(texture));
      return args.Check();
    }
    if (word == "shape") {
      FlashShape shape;
      shape.name = Name(args);
      if (!Record(args, &shape.header, false, true) || !args.Hex("tail", &shape.tail)) return false;
      movie_->shapes.push_back(std::move(shape));
      return args.Check() && Open(kShape, args.line());
    }
    if (word == "text") return TextLine(args);
    if (word == "instance") {
      FlashInstance instance;
      const FlashTextToken* sprite = args.Positional(0);
      if (sprite == nullptr) return args.Fail("instance takes the sprite it is a slot of");
      int64_t index = 0;
      if (FlashIsName(*sprite)) {
        const auto it = names_[kNameSprite].find(sprite->value);
        if (it == names_[kNameSprite].end()) return args.Fail("sprite \"" + sprite->value + "\" is not defined");
        index = int64_t(it->second.first);
      } else if (!FlashParseInteger(sprite->value, 0, 0xFFFF, &index)) {
        return args.Fail("instance takes a sprite name or index from 0 to 65535");
      }
      instance.sprite = uint16_t(index);
      if (!Record(args, &instance.header, true, true) || !args.Hex("tail", &instance.tail)) return false;
      movie_->instances.push_back(std::move(instance));
      return args.Check();
    }
    if (word == "sprite" || word == "main") {
      const bool sprite = word == "sprite";
      std::vector<FlashTimeline>& list = sprite ? movie_->sprites : movie_->mains;
      FlashTimeline timeline;
      timeline.name = Name(args);
      if (sprite) timeline.header.id = uint32_t(list.size());
      if (!Record(args, &timeline.header, false, false) || !args.Int("depths", 0, 0xFFFF, &timeline.depths) ||
          !args.String("endlabel", &timeline.end_label) || !args.Int("endheader", 0, 0xFFFF, &timeline.end_header_size) ||
          !args.Hex("endpad", &timeline.end_padding) || !args.Hex("after", &timeline.after))
        return false;
      timeline.end_frame = !args.Flag("noend");
      list.push_back(std::move(timeline));
      timeline_ = &list.back();
      return args.Check() && Open(kTimeline, args.line());
    }
    if (word == "anime3d") {
      if (movie_->anime3d) return args.Fail("a second 3D animation table");
      movie_->anime3d.emplace();
      return args.Check() && Open(kAnime3D, args.line());
    }
    if (word == "end") return args.Fail("\"end\" without a block to end");
    return args.Fail("unknown statement \"" + word + "\"");
  }

  bool TextLine(FlashWriterArgs& args) {
    FlashTextField t;
    t.name = Name(args);
    std::optional<int32_t> size;
    if (!Record(args, &t.header, true, true) || !args.Color("color", &t.color) ||
        !args.Int("left", INT32_MIN, INT32_MAX, &t.left, true) || !args.Int("top", INT32_MIN, INT32_MAX, &t.top, true) ||
        !args.Int("width", INT32_MIN, INT32_MAX, &t.width, true) ||
        !args.Int("height", INT32_MIN, INT32_MAX, &t.height, true) || !args.Fixed("size", 20, &size) ||
        !args.Int("spacing", 0, 0xFFFF, &t.line_spacing) || !args.Int("x21", 0, 255, &t.unused21) ||
        !args.String("text", &t.text))
      return false;
    if (size) {
      if (*size < 0 || *size > 0xFFFF) return args.Fail("size= is beyond 3276.75 pixels");
      t.font_height = uint16_t(*size);
    }
    if (const FlashTextToken* align = args.Key("align")) {
      int64_t value = 0;
      if (align->value == "left") value = kFlashAlignLeft;
      else if (align->value == "right") value = kFlashAlignRight;
      else if (align->value == "centre" || align->value == "center") value = kFlashAlignCentre;
      else if (!FlashParseInteger(align->value, 0, 255, &value)) return args.Fail("align= is left, right, centre or 0-255");
      t.align = uint8_t(value);
    }
    std::vector<uint8_t> x24;
    if (!args.Hex("x24", &x24)) return false;
    if (args.Key("x24") != nullptr) {
      if (x24.size() != 6) return args.Fail("x24= takes 6 bytes");
      std::copy(x24.begin(), x24.end(), t.unused24.begin());
    }
    uint64_t offset = 0;
    const bool hasOffset = args.Key("offset") != nullptr;
    if (!args.Int("offset", 0, int64_t(1) << 40, &offset) || !args.Hex("tail", &t.tail)) return false;
    if (hasOffset) {
      t.text_offset = offset;
    } else if (!t.tail.empty()) {
      return args.Fail("tail= goes with offset=");
    }
    if (!hasOffset && t.text.find('\0') != std::string::npos) return args.Fail("an initial text with a zero byte");
    movie_->texts.push_back(std::move(t));
    return args.Check();
  }

  bool ShapeLine(const std::string& word, FlashWriterArgs& args) {
    if (word == "end") {
      state_ = kTop;
      return args.Check();
    }
    if (word != "quad") return args.Fail("a shape holds quad lines and ends with \"end\", not \"" + word + "\"");
    FlashQuad q;
    if (const FlashTextToken* texture = args.Key("texture")) {
      int64_t slot = -1;
      if (texture->value != "none" && !ResolveToken(args, *texture, "texture", kNameTexture, INT32_MIN, INT32_MAX, &slot))
        return false;
      q.texture = int32_t(slot);
    }
    if (!args.Color("color", &q.color) || !args.Int("left", INT32_MIN, INT32_MAX, &q.left, true) ||
        !args.Int("right", INT32_MIN, INT32_MAX, &q.right, true) || !args.Int("top", INT32_MIN, INT32_MAX, &q.top, true) ||
        !args.Int("bottom", INT32_MIN, INT32_MAX, &q.bottom, true))
      return false;
    movie_->shapes.back().quads.push_back(q);
    return args.Check();
  }

  FlashTag& CurrentTag() { return timeline_->frames.back().tags.back(); }

  bool TimelineLine(const std::string& word, FlashWriterArgs& args) {
    if (word == "end") {
      state_ = kTop;
      return args.Check();
    }
    if (word == "frame") {
      FlashFrame frame;
      frame.empty = args.Flag("empty");
      frame.show = !args.Flag("noshow") && !frame.empty;
      int labels = 0;
      for (size_t i = 0; i < args.PositionalCount(); ++i) {
        const FlashTextToken* label = args.Positional(i);
        if (!label->quoted && (label->value == "noshow" || label->value == "empty")) continue;
        if (++labels > 1) return args.Fail("a frame has one label");
        frame.label = label->value;
      }
      if (!args.Int("header", 0, 0xFFFF, &frame.header_size) || !args.Hex("pad", &frame.padding) ||
          !args.Hex("after", &frame.after))
        return false;
      timeline_->frames.push_back(std::move(frame));
      return args.Check();
    }
    if (timeline_->frames.empty()) return args.Fail("\"" + word + "\" before the first frame line");
    std::vector<FlashTag>& tags = timeline_->frames.back().tags;
    FlashTag tag;
    if (word == "place" || word == "place2") {
      tag.code = word == "place" ? ff::kTagPlaceObject : ff::kTagPlaceObject2;
      if (!Place(args, &tag)) return false;
    } else if (word == "remove") {
      tag.code = ff::kTagRemoveObject;
      tag.has_character = true;
      if (!args.Int("depth", 0, 0xFFFF, &tag.depth, true)) return false;
      const FlashTextToken* kind = args.Key("kind");
      int64_t value = 0;
      if (kind == nullptr) return args.Fail("remove needs kind=shape, text, sprite or a number");
      if (kind->value == "shape") value = ff::kKindShape;
      else if (kind->value == "text") value = ff::kKindText;
      else if (kind->value == "sprite") value = ff::kKindSprite;
      else if (!FlashParseInteger(kind->value, 0, 255, &value)) return args.Fail("kind= is shape, text, sprite or 0-255");
      tag.kind = uint8_t(value);
    } else if (word == "remove2") {
      tag.code = ff::kTagRemoveObject2;
      if (!args.Int("depth", 0, 0xFFFF, &tag.depth, true)) return false;
    } else if (word == "do" || word == "init") {
      tag.code = word == "do" ? ff::kTagDoAction : ff::kTagDoInitAction;
      if (args.PositionalCount() == 0) {
        tags.push_back(std::move(tag));
        return args.Check() && Open(kActions, args.line());
      }
      const FlashTextToken* name = args.Positional(0);
      if (!ActionLine(name->value, args, 1, &tag.actions)) return false;
      tags.push_back(std::move(tag));
      return true;
    } else if (word == "tag") {
      int64_t code = 0;
      const FlashTextToken* value = args.Positional(0);
      if (value == nullptr || !FlashParseInteger(value->value, 0, 0xFFFF, &code)) return args.Fail("tag takes a code from 0 to 65535");
      tag.code = uint16_t(code);
      tag.raw = true;
      if (const FlashTextToken* body = args.Positional(1)) {
        if (!FlashParseHex(body->value, &tag.body)) return args.Fail("a tag's body is pairs of hexadecimal digits");
      }
    } else {
      return args.Fail("unknown statement \"" + word + "\" in a timeline");
    }
    tags.push_back(std::move(tag));
    return args.Check();
  }

  bool Place(FlashWriterArgs& args, FlashTag* tag) {
    const bool first = tag->code == ff::kTagPlaceObject;
    if (!args.Int("depth", 0, 0xFFFF, &tag->depth, true)) return false;
    int64_t character = 0;
    int characters = 0;
    static const struct {
      const char* key;
      uint8_t kind;
      NameKind names;
    } kCharacters[] = {{"shape", ff::kKindShape, kNameShape},
                       {"text", ff::kKindText, kNameText},
                       {"sprite", ff::kKindSprite, kNameSprite}};
    for (const auto& c : kCharacters) {
      const FlashTextToken* token = args.Key(c.key);
      if (token == nullptr) continue;
      ++characters;
      if (!ResolveToken(args, *token, c.key, c.names, 0, 0xFFFF, &character)) return false;
      if (character > 0xFFFF) return args.Fail(std::string(c.key) + " \"" + token->value + "\" has a character id beyond 65535");
      tag->kind = c.kind;
      tag->character = uint16_t(character);
    }
    if (args.Key("kind") != nullptr || args.Key("char") != nullptr) {
      ++characters;
      if (!args.Int("kind", 0, 255, &tag->kind, true) || !args.Int("char", 0, 0xFFFF, &tag->character, true))
        return false;
    }
    if (characters > 1) return args.Fail("more than one character");
    if (first && characters == 0) return args.Fail("place needs its character: shape=, text=, sprite= or kind= char=");
    tag->has_character = characters == 1;

    FlashMatrix m;
    if (!args.Fixed("sx", 65536, &m.scale_x) || !args.Fixed("sy", 65536, &m.scale_y) ||
        !args.Fixed("r0", 65536, &m.skew0) || !args.Fixed("r1", 65536, &m.skew1) ||
        !args.Fixed("x", 20, &m.translate_x) || !args.Fixed("y", 20, &m.translate_y))
      return false;
    if (args.Flag("matrix") || m != FlashMatrix()) tag->matrix = m;
    FlashColorTransform c;
    static const char* const kMultiply[] = {"mr", "mg", "mb", "ma"};
    static const char* const kAdd[] = {"ar", "ag", "ab", "aa"};
    for (int i = 0; i < 4; ++i) {
      if (!args.Fixed(kMultiply[i], 256, &c.multiply[i]) || !args.Fixed(kAdd[i], 256, &c.add[i])) return false;
    }
    if (args.Flag("cxform") || c != FlashColorTransform()) tag->color = c;

    const uint8_t allowed = first ? uint8_t(~(ff::kPlaceHasMatrix | ff::kPlaceHasColorTransform)) : uint8_t(ff::kPlaceMove | 0x10 | 0x80);
    if (!args.Int("flags", 0, 255, &tag->extra_flags)) return false;
    if (tag->extra_flags & ~allowed)
      return args.Fail("flags= may hold only the bits the fields do not give (" + std::to_string(allowed) + ")");
    if (!first) {
      uint16_t clip = 0;
      if (args.Key("clip") != nullptr) {
        if (!args.Int("clip", 0, 0xFFFF, &clip)) return false;
        tag->clip_depth = clip;
      }
      if (const FlashTextToken* name = args.Key("name")) {
        if (name->value.find('\0') != std::string::npos) return args.Fail("an instance name with a zero byte");
        tag->name = name->value;
      }
    }
    return true;
  }

  // An action from positional word `first` on: its name, then its operands.
  bool ActionLine(const std::string& word, FlashWriterArgs& args, size_t first, std::vector<FlashAction>* actions) {
    FlashAction a;
    size_t operands = 0;
    const auto text = [&](std::string* out) {
      const FlashTextToken* token = args.Positional(first + operands++);
      if (token == nullptr) return args.Fail(word + " takes a string");
      if (token->value.find('\0') != std::string::npos) return args.Fail("a string with a zero byte");
      *out = token->value;
      return true;
    };
    if (word == "next") a.code = ff::kActionNextFrame;
    else if (word == "prev") a.code = ff::kActionPreviousFrame;
    else if (word == "play") a.code = ff::kActionPlay;
    else if (word == "stop") a.code = ff::kActionStop;
    else if (word == "goto_frame") {
      a.code = ff::kActionGotoFrame;
      const FlashTextToken* frame = args.Positional(first + operands++);
      int64_t value = 0;
      if (frame == nullptr || !FlashParseInteger(frame->value, 0, 0xFFFF, &value))
        return args.Fail("goto_frame takes a frame number from 0 to 65535");
      a.frame = uint16_t(value);
    } else if (word == "get_url") {
      a.code = ff::kActionGetUrl;
      if (!text(&a.text) || !text(&a.target)) return false;
    } else if (word == "set_target") {
      a.code = ff::kActionSetTarget;
      if (!text(&a.text)) return false;
    } else if (word == "goto_label") {
      a.code = ff::kActionGotoLabel;
      if (!text(&a.text)) return false;
    } else if (word == "action") {
      const FlashTextToken* code = args.Positional(first + operands++);
      int64_t value = 0;
      if (code == nullptr || !FlashParseInteger(code->value, 1, 255, &value)) return args.Fail("action takes a code from 1 to 255");
      a.code = uint8_t(value);
    } else {
      return args.Fail("unknown action \"" + word + "\"");
    }
    const bool withData = a.code == ff::kActionNextFrame || a.code == ff::kActionPreviousFrame ||
                          a.code == ff::kActionPlay || a.code == ff::kActionStop || word == "action";
    if (withData && !args.Hex("data", &a.data)) return false;
    if (word == "action" && (a.code == ff::kActionGotoFrame || a.code == ff::kActionGetUrl ||
                             a.code == ff::kActionSetTarget || a.code == ff::kActionGotoLabel))
      return args.Fail("action " + std::to_string(a.code) + " has a form of its own");
    if (!args.Int("unused", 0, 255, &a.unused)) return false;
    actions->push_back(std::move(a));
    return args.Check();
  }

  bool KeyLine(const std::string& word, FlashWriterArgs& args) {
    if (word == "end") {
      state_ = kTop;
      return args.Check();
    }
    if (word != "key") return args.Fail("a 3D animation table holds key lines and ends with \"end\"");
    FlashAnime3DKey k;
    if (!args.Int("frame", INT32_MIN, INT32_MAX, &k.frame, true) || !args.Floats("pos", k.position, 3) ||
        !args.Floats("rot", k.rotation, 3) || !args.Floats("scale", k.scale, 2) ||
        !args.Int("param", INT32_MIN, INT32_MAX, &k.param) || !args.String("label", &k.label) ||
        !args.String("next", &k.next_label))
      return false;
    if (k.label.find('\0') != std::string::npos || k.next_label.find('\0') != std::string::npos)
      return args.Fail("a label with a zero byte");
    movie_->anime3d->push_back(std::move(k));
    return args.Check();
  }

  FlashMovie* movie_;
  std::string* error_;
  std::vector<FlashTextLine> lines_;
  std::map<std::string, std::pair<size_t, int32_t>> names_[kNameKinds];  // name -> (index, line)
  std::map<int64_t, uint32_t> sprite_ids_;                               // sprite index -> character id
  State state_ = kTop;
  int32_t open_line_ = 0;
  FlashTimeline* timeline_ = nullptr;
};

}  // namespace

bool FlashParseText(std::string_view text, FlashMovie* movie, std::string* error) {
  FlashMovie parsed;
  Parser parser(&parsed, error);
  if (!parser.Run(text)) return false;
  *movie = std::move(parsed);
  return true;
}

bool FlashBuildFromText(std::string_view text, std::vector<uint8_t>* out, std::string* error) {
  FlashMovie movie;
  return FlashParseText(text, &movie, error) && FlashWrite(movie, out, error);
}
