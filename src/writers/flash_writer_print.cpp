// Prints a flash movie description in its text form (flash_writer_text.h).
#include <cctype>
#include <cinttypes>
#include <cstdio>

#include "writers/description_text.h"
#include "writers/flash_writer_text.h"

namespace ff = flash_format;

namespace {

std::string Hex(const uint8_t* data, size_t size) { return DescriptionHexText(data, size); }
std::string Hex(const std::vector<uint8_t>& bytes) { return DescriptionHexText(bytes.data(), bytes.size()); }

std::string Color(uint32_t color) {
  char text[16];
  std::snprintf(text, sizeof(text), "%08" PRIX32, color);
  return text;
}

// A name when it is a plain word, else nothing (the dump's elements have none).
std::string NameWord(const std::string& name) { return name.empty() ? "" : " " + name; }

class Printer {
 public:
  std::string out;

  void Line(int indent, const std::string& text) {
    out.append(size_t(indent) * 2, ' ');
    out += text;
    out += '\n';
  }

  // Header fields that are not the writer's defaults.
  static std::string Record(const FlashRecordHeader& h, uint32_t defaultId, bool withCount, bool withDepths) {
    std::string s;
    if (h.id != defaultId) s += " id=" + std::to_string(h.id);
    if (h.unused8 != 0) s += " x8=" + std::to_string(h.unused8);
    if (h.unused14 != 0) s += " x14=" + std::to_string(h.unused14);
    if (withCount && h.count != 0) s += " count=" + std::to_string(h.count);
    if (withDepths && h.depths != 0) s += " depths=" + std::to_string(h.depths);
    return s;
  }

  static std::string Matrix(const FlashMatrix& m) {
    std::string s;
    if (m.scale_x) s += " sx=" + FlashFormatFixed(*m.scale_x, 65536);
    if (m.scale_y) s += " sy=" + FlashFormatFixed(*m.scale_y, 65536);
    if (m.skew0) s += " r0=" + FlashFormatFixed(*m.skew0, 65536);
    if (m.skew1) s += " r1=" + FlashFormatFixed(*m.skew1, 65536);
    if (m.translate_x) s += " x=" + FlashFormatFixed(*m.translate_x, 20);
    if (m.translate_y) s += " y=" + FlashFormatFixed(*m.translate_y, 20);
    return s.empty() ? " matrix" : s;
  }

  static std::string ColorTransform(const FlashColorTransform& c) {
    static const char* const kMultiply[] = {"mr", "mg", "mb", "ma"};
    static const char* const kAdd[] = {"ar", "ag", "ab", "aa"};
    std::string s;
    for (int i = 0; i < 4; ++i) {
      if (c.multiply[i]) s += std::string(" ") + kMultiply[i] + "=" + FlashFormatFixed(*c.multiply[i], 256);
    }
    for (int i = 0; i < 4; ++i) {
      if (c.add[i]) s += std::string(" ") + kAdd[i] + "=" + FlashFormatFixed(*c.add[i], 256);
    }
    return s.empty() ? " cxform" : s;
  }

  static std::string Character(uint8_t kind, uint16_t character) {
    switch (kind) {
      case ff::kKindShape: return " shape=" + std::to_string(character);
      case ff::kKindText: return " text=" + std::to_string(character);
      case ff::kKindSprite: return " sprite=" + std::to_string(character);
      default: return " kind=" + std::to_string(kind) + " char=" + std::to_string(character);
    }
  }

  static std::string Action(const FlashAction& a) {
    std::string s;
    switch (a.code) {
      case ff::kActionNextFrame: s = "next"; break;
      case ff::kActionPreviousFrame: s = "prev"; break;
      case ff::kActionPlay: s = "play"; break;
      case ff::kActionStop: s = "stop"; break;
      case ff::kActionGotoFrame: s = "goto_frame " + std::to_string(a.frame); break;
      case ff::kActionGetUrl: s = "get_url " + FlashQuote(a.text) + " " + FlashQuote(a.target); break;
      case ff::kActionSetTarget: s = "set_target " + FlashQuote(a.text); break;
      case ff::kActionGotoLabel: s = "goto_label " + FlashQuote(a.text); break;
      default: s = "action " + std::to_string(a.code); break;
    }
    const bool plain = a.code == ff::kActionNextFrame || a.code == ff::kActionPreviousFrame ||
                       a.code == ff::kActionPlay || a.code == ff::kActionStop;
    const bool known = plain || a.code == ff::kActionGotoFrame || a.code == ff::kActionGetUrl ||
                       a.code == ff::kActionSetTarget || a.code == ff::kActionGotoLabel;
    if ((plain || !known) && !a.data.empty()) s += " data=" + Hex(a.data);
    if (a.unused != 0) s += " unused=" + std::to_string(a.unused);
    return s;
  }

  void Tag(int indent, const FlashTag& tag) {
    if (tag.raw) {
      Line(indent, "tag " + std::to_string(tag.code) + (tag.body.empty() ? "" : " " + Hex(tag.body)));
      return;
    }
    std::string s;
    switch (tag.code) {
      case ff::kTagPlaceObject:
      case ff::kTagPlaceObject2:
        s = tag.code == ff::kTagPlaceObject ? "place" : "place2";
        s += " depth=" + std::to_string(tag.depth);
        if (tag.has_character) s += Character(tag.kind, tag.character);
        if (tag.matrix) s += Matrix(*tag.matrix);
        if (tag.color) s += ColorTransform(*tag.color);
        if (tag.clip_depth) s += " clip=" + std::to_string(*tag.clip_depth);
        if (tag.name) s += " name=" + FlashQuote(*tag.name);
        if (tag.extra_flags != 0) s += " flags=" + std::to_string(tag.extra_flags);
        Line(indent, s);
        return;
      case ff::kTagRemoveObject: {
        static const char* const kKinds[] = {"shape", "text", "sprite"};
        const bool named = tag.kind >= ff::kKindShape && tag.kind <= ff::kKindSprite;
        Line(indent, "remove depth=" + std::to_string(tag.depth) + " kind=" +
                         (named ? kKinds[tag.kind - ff::kKindShape] : std::to_string(tag.kind)));
        return;
      }
      case ff::kTagRemoveObject2:
        Line(indent, "remove2 depth=" + std::to_string(tag.depth));
        return;
      case ff::kTagDoAction:
      case ff::kTagDoInitAction: {
        const std::string word = tag.code == ff::kTagDoAction ? "do" : "init";
        if (tag.actions.size() == 1) {
          Line(indent, word + " " + Action(tag.actions[0]));
          return;
        }
        Line(indent, word);
        for (const FlashAction& action : tag.actions) Line(indent + 1, Action(action));
        Line(indent, "end");
        return;
      }
      default:
        Line(indent, "tag " + std::to_string(tag.code) + (tag.body.empty() ? "" : " " + Hex(tag.body)));
        return;
    }
  }

  void Timeline(const char* word, const FlashTimeline& t, uint32_t defaultId) {
    std::string s = std::string(word) + NameWord(t.name) + Record(t.header, defaultId, false, false);
    s += " depths=" + std::to_string(t.depths);
    if (!t.end_frame) s += " noend";
    if (t.end_frame && !t.end_label.empty()) s += " endlabel=" + FlashQuote(t.end_label);
    if (t.end_frame && t.end_header_size != 0) s += " endheader=" + std::to_string(t.end_header_size);
    if (t.end_frame && !t.end_padding.empty()) s += " endpad=" + Hex(t.end_padding);
    if (!t.after.empty()) s += " after=" + Hex(t.after);
    Line(0, s);
    for (const FlashFrame& frame : t.frames) {
      std::string f = "frame";
      if (!frame.label.empty()) {
        f += ' ';
        f += FlashQuote(frame.label);
      }
      if (frame.header_size != 0) f += " header=" + std::to_string(frame.header_size);
      if (frame.empty) f += " empty";
      if (!frame.show && !frame.empty) f += " noshow";
      if (!frame.padding.empty()) f += " pad=" + Hex(frame.padding);
      if (!frame.after.empty()) f += " after=" + Hex(frame.after);
      Line(1, f);
      for (const FlashTag& tag : frame.tags) Tag(2, tag);
    }
    Line(0, "end");
  }
};

}  // namespace

std::string FlashQuote(std::string_view text) {
  bool plain = !text.empty();
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (!(std::isalnum(u) || c == '_' || c == '.' || c == '/' || c == '-' || c == ':') || u >= 0x80) plain = false;
  }
  // Words the parser reads as keywords where a string may stand.
  static const char* const kKeywords[] = {"end", "noshow", "noend", "matrix", "cxform", "empty"};
  for (const char* keyword : kKeywords) plain = plain && text != keyword;
  if (plain) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (u < 0x20 || u >= 0x7F) {
          char hex[8];
          std::snprintf(hex, sizeof(hex), "\\x%02x", u);
          out += hex;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string FlashFormatFixed(int64_t value, int32_t divisor) {
  // Exact: a divisor of 2^k gives at most k decimals, 20 at most 2.
  const int decimals = divisor == 20 ? 2 : divisor == 256 ? 8 : 16;
  char text[64];
  std::snprintf(text, sizeof(text), "%.*f", decimals, double(value) / double(divisor));
  std::string s = text;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

std::string FlashFormatText(const FlashMovie& movie) {
  Printer p;
  bool zeroHeader = true;
  for (uint8_t b : movie.header) zeroHeader = zeroHeader && b == 0;
  if (!zeroHeader) p.Line(0, "header " + Hex(movie.header.data(), movie.header.size()));
  if (!movie.trailing.empty()) p.Line(0, "trailing " + Hex(movie.trailing));
  for (const FlashSection& section : movie.sections) {
    const char* name = ff::SectionName(section.type);
    std::string s = "section " + (name != nullptr ? std::string(name) : std::to_string(section.type));
    if (section.unused != 0) s += " unused=" + std::to_string(section.unused);
    if (section.take) s += " take=" + std::to_string(*section.take);
    if (section.count) s += " count=" + std::to_string(*section.count);
    if (!section.pool.empty()) s += " pool=" + Hex(section.pool);
    p.Line(0, s);
  }
  for (const FlashSection& section : movie.sections) {
    for (const FlashRawRecord& record : section.records) {
      std::string s = "record " + std::to_string(section.type) + Printer::Record(record.header, 0, true, true);
      if (!record.body.empty()) s += " data=" + Hex(record.body);
      p.Line(0, s);
    }
  }
  for (const FlashTextureSlot& texture : movie.textures) {
    std::string s = "texture" + NameWord(texture.name) + Printer::Record(texture.header, 0, true, true);
    if (!texture.body.empty()) s += " data=" + Hex(texture.body);
    p.Line(0, s);
  }
  for (const FlashShape& shape : movie.shapes) {
    std::string s = "shape" + NameWord(shape.name) + Printer::Record(shape.header, 0, false, true);
    if (!shape.tail.empty()) s += " tail=" + Hex(shape.tail);
    p.Line(0, s);
    for (const FlashQuad& q : shape.quads) {
      const std::string texture = q.texture == -1 ? "none" : std::to_string(q.texture);
      p.Line(1, "quad texture=" + texture + " color=" + Color(q.color) + " left=" + std::to_string(q.left) +
                    " right=" + std::to_string(q.right) + " top=" + std::to_string(q.top) +
                    " bottom=" + std::to_string(q.bottom));
    }
    p.Line(0, "end");
  }
  for (const FlashTextField& t : movie.texts) {
    static const char* const kAligns[] = {"left", "right", "centre"};
    std::string s = "text" + NameWord(t.name) + Printer::Record(t.header, 0, true, true);
    s += " color=" + Color(t.color) + " left=" + std::to_string(t.left) + " top=" + std::to_string(t.top) +
         " width=" + std::to_string(t.width) + " height=" + std::to_string(t.height);
    s += " align=" + (t.align <= 2 ? std::string(kAligns[t.align]) : std::to_string(t.align));
    s += " size=" + FlashFormatFixed(t.font_height, 20) + " spacing=" + std::to_string(t.line_spacing);
    if (t.unused21 != 0) s += " x21=" + std::to_string(t.unused21);
    bool zero = true;
    for (uint8_t b : t.unused24) zero = zero && b == 0;
    if (!zero) s += " x24=" + Hex(t.unused24.data(), t.unused24.size());
    if (t.text_offset) {
      s += " offset=" + std::to_string(*t.text_offset) + " tail=" + Hex(t.tail);
      p.Line(0, s);
      p.Line(1, "# its initial text: " + FlashQuote(t.text));
    } else {
      s += " text=" + FlashQuote(t.text);
      p.Line(0, s);
    }
  }
  for (const FlashInstance& instance : movie.instances) {
    std::string s = "instance " + std::to_string(instance.sprite) + Printer::Record(instance.header, 0, true, true);
    if (!instance.tail.empty()) s += " tail=" + Hex(instance.tail);
    p.Line(0, s);
  }
  for (size_t i = 0; i < movie.sprites.size(); ++i) p.Timeline("sprite", movie.sprites[i], uint32_t(i));
  for (const FlashTimeline& main : movie.mains) p.Timeline("main", main, 0);
  if (movie.anime3d) {
    p.Line(0, "anime3d");
    for (const FlashAnime3DKey& k : *movie.anime3d) {
      char text[512];
      std::snprintf(text, sizeof(text), "key frame=%d pos=%.9g,%.9g,%.9g rot=%.9g,%.9g,%.9g scale=%.9g,%.9g param=%d",
                    k.frame, double(k.position[0]), double(k.position[1]), double(k.position[2]),
                    double(k.rotation[0]), double(k.rotation[1]), double(k.rotation[2]), double(k.scale[0]),
                    double(k.scale[1]), k.param);
      std::string s = text;
      if (!k.label.empty()) s += " label=" + FlashQuote(k.label);
      if (!k.next_label.empty()) s += " next=" + FlashQuote(k.next_label);
      p.Line(1, s);
    }
    p.Line(0, "end");
  }
  return p.out;
}
