#pragma once
// The engine text printer, on the calling thread's text state: setters and
// getters, the state stack, print operations, the character-cell cursor,
// measuring, fonts, tags and queues. Every thread that draws has its own
// state, so nothing here locks. Texts are UTF-16 (units of char16_t, a 0
// terminator) unless the name says Narrow (one byte per character, 0-255).
// Positions and sizes are virtual-screen pixels (1920 x 1080).
#include <cstdint>

struct KtPassNode;
struct KtTextTag;

// State stack: pushes and pops pair up within a frame.
void KtTextPushState();
void KtTextPopState();

// Setters (a getter for each).
void KtTextSetEnable(int32_t enabled);
void KtTextSetFont(int32_t slot);
void KtTextSetUserQueue(int32_t user);
void KtTextSetFallbackChar(char16_t c);
void KtTextSetColor(uint32_t rgba);
void KtTextSetCornerColor(uint32_t rgba, int32_t corner);  // 0 TL, 1 TR, 2 BR, 3 BL
void KtTextSetAspect(float x, float y);
void KtTextSetPitch(float x, float y);
void KtTextSetSize(float size);
void KtTextSetCharHeight(float height);
void KtTextSetRubySpace(int32_t on);
void KtTextSetRubyScale(float scale);
void KtTextSetAlign(int32_t align);  // 0 left, 1 centre, 2 right
void KtTextSetSingleLine(int32_t on);
void KtTextSetShadowType(int32_t type);  // 0 none, 1 one copy, 2 eight copies, 3 four stretched copies
void KtTextSetShadowColor(uint32_t rgba);
void KtTextSetShadowOffset(float x, float y);
void KtTextSetClipRect(float left, float top, float right, float bottom);
void KtTextSetClipRectPixels(float left, float top, float right, float bottom);
void KtTextSetTagEnable(int32_t on);
void KtTextSetShadowSinglePass(int32_t on);
void KtTextSetBidi(int32_t on);
void KtTextSetMarkEnable(int32_t on);
void KtTextSetMirrorEnable(int32_t on);

int32_t KtTextGetEnable();
int32_t KtTextGetFont();
int32_t KtTextGetUserQueue();
char16_t KtTextGetFallbackChar();
uint32_t KtTextGetCornerColor(int32_t corner);
void KtTextGetAspect(float* x, float* y);
void KtTextGetPitch(float* x, float* y);
float KtTextGetSize();
float KtTextGetCharHeight();
int32_t KtTextGetRubySpace();
float KtTextGetRubyScale();
int32_t KtTextGetAlign();
int32_t KtTextGetSingleLine();
int32_t KtTextGetShadowType();
uint32_t KtTextGetShadowColor();
void KtTextGetShadowOffset(float* x, float* y);
void KtTextGetClipRect(float* left, float* top, float* right, float* bottom);
int32_t KtTextGetTagEnable();
int32_t KtTextGetShadowSinglePass();
int32_t KtTextGetBidi();
int32_t KtTextGetMarkEnable();
int32_t KtTextGetMirrorEnable();

// Print operations: 1, or 0 when a character limit above 0 is smaller than
// the number of characters the text draws. With the state disabled they queue
// nothing and return 1.
int32_t KtTextPrint(float x, float y, const char16_t* text, int32_t char_limit = 0);
int32_t KtTextPrintNarrow(float x, float y, const char* text, int32_t char_limit = 0);
int32_t KtTextPrintFit(float x, float y, const char16_t* text, float width, int32_t clamp, int32_t char_limit = 0);
int32_t KtTextPrintNarrowFit(float x, float y, const char* text, float width, int32_t clamp, int32_t char_limit = 0);
void KtTextPrintNumber(float x, float y, uint32_t number, int32_t digits);
int32_t KtTextPrintChar(float x, float y, char16_t c);
int32_t KtTextPrintNarrowChar(float x, float y, uint8_t c);

// Cursor print: the pen moves over what is printed.
void KtTextLocate(float x, float y);
void KtTextGetLocate(float* x, float* y);
void KtTextHome();
void KtTextResetCursor();
void KtTextCursorReset16();
void KtTextNewLine();
void KtTextPushCursor();
void KtTextPopCursor();
int32_t KtTextPuts(const char16_t* text, int32_t char_limit = 0);
int32_t KtTextPutsNarrow(const char* text, int32_t char_limit = 0);
int32_t KtTextPutsFit(const char16_t* text, float width, int32_t clamp, int32_t char_limit = 0);
int32_t KtTextPutsNarrowFit(const char* text, float width, int32_t clamp, int32_t char_limit = 0);
void KtTextPutNumber(uint32_t number, int32_t digits);
int32_t KtTextPutChar(char16_t c);
int32_t KtTextPutNarrowChar(uint8_t c);
void KtTextGetPen(float* x, float* y);

// Measuring, on the current state and font, without queuing. `text` is
// UTF-16, or 8-bit when `narrow` is set.
float KtTextMeasureWidth(const void* text, int32_t narrow);
float KtTextMeasureHeight(const void* text, int32_t narrow);
// Both at once, laying the text out once (0, 0 for an empty or unprintable text).
void KtTextMeasureSize(const void* text, int32_t narrow, float* width, float* height);
int32_t KtTextCountLines(const void* text, int32_t narrow);
int32_t KtTextCountChars(const void* text, int32_t narrow);
int32_t KtTextCountCharsInWidth(const void* text, float width, int32_t narrow);
float KtTextFitScale(const void* text, float width, int32_t clamp, int32_t narrow);
// The height of one line on the current state and font, without ruby and pitch.
float KtTextGetLineHeight();

// Fonts of the current state.
int32_t KtTextHasGlyph(char16_t c);
int32_t KtTextGetFontBaseSize();

// The user tag table (searched before the built-in one), ended by an entry
// whose name is null; null clears it.
void KtTextSetUserTags(const KtTextTag* table, void* user_data);

// Queues: the user queue into the current pass node of the thread's env, or
// into `node`; the overlay queue (sort key 0, depth test always) at the end of
// every frame.
void KtTextFlush(float sort_key, int32_t depth_test);
void KtTextFlushTo(KtPassNode* node, float sort_key, int32_t depth_test);
void KtTextFlushOverlay();
