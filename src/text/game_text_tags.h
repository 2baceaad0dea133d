#pragma once
// The game's inline tags for the engine text printer: "PAD" draws pad icons
// inside a line ("<PAD=【Ｌ１】【Ｒ１】>"), "CLT" switches the rest of a line
// to one of the colour styles, by number or by colour-tag name
// ("<CLT=5>", "<CLT=cltSTRONG>"). Their handlers are GameFontManager's
// (PadTagHandler, ColorTagHandler); the manager registers the table once the
// pad-icon texture has loaded.
#include <cstdint>

struct KtTextEntry;
struct KtTextTag;
struct TextColorStyle;

constexpr int32_t kGameColorTagColumnCount = 3;
constexpr int32_t kGameColorTagNameCount = 10;
// Longest colour-tag name kept; longer arguments match no name.
constexpr int32_t kGameColorTagNameCapacity = 15;

// The colour-tag column (0-2) of the screen showing tagged text; written by
// the logic thread's screens, read while drawing. Other values read as 0.
void GameSetColorTagColumn(int32_t column);
int32_t GameGetColorTagColumn();

// Name `index` of the colour-tag list and its style in `column`.
const char* GameGetColorTagName(int32_t index);
int32_t GameGetColorTagStyle(int32_t index, int32_t column);

// Reads a CLT argument at *position: one or two decimal digits give the style
// number; otherwise the units up to ">" or the terminator are a colour-tag
// name looked up in `column` (no match, or a name longer than 15 units:
// style 0). The position is left after the argument.
int32_t GameParseColorTagArgument(const char16_t** position, int32_t column);

// Applies a colour style to a print entry for the rest of the line: the text
// colours to the corners (their alphas kept), the outline as the shadow.
void GameApplyColorStyle(KtTextEntry* entry, const TextColorStyle& style);

// The game's tag table ("PAD", "CLT"), ended by an entry with a null name.
const KtTextTag* GameGetTextTags();

// The pad icons' scale limit (both axes) and the raise per unit of size.
constexpr float kGamePadIconScaleLimit = 0.8f;
constexpr float kGamePadIconRaise = 6.0f;
