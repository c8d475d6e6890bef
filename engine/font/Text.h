// Text layout and drawing: the text state (font, alignment) that the
// draw_set_font / draw_set_halign / draw_set_valign built-ins change, the
// splitting of UTF-8 text into lines, aligned and transformed drawing through
// the current font, and measuring. Main thread only.
#pragma once

#include <cstdint>

class CFontTK;

// Lines of one text: every line is a zero-terminated run inside the one
// code-point buffer the list owns (splitting writes 0 over break characters).
struct TStringNode {
    TStringNode* next;
    int32_t* text;
};
struct TStringList {
    TStringNode* head = nullptr;
    TStringNode* tail = nullptr;
    int32_t count = 0;
    int32_t* buffer = nullptr;
};
void TStringList_Clear(TStringList* list);
void TStringList_Destroy(TStringList* list);

// The frame profiler's "Text" marker around draw_text and its transformed
// form, installed by the runner (null: none). A marker is pushed only while
// *recording is true (recording null: always) and popped only when pushed.
struct TextDrawProfiler {
    const bool* recording = nullptr;
    void (*push)() = nullptr;
    void (*pop)() = nullptr;
};
void Text_SetDrawProfiler(const TextDrawProfiler* profiler);

// ---- state ----
// A valid index becomes the current font; anything else selects -1 and
// creates the default font when missing.
void Text_SetFont(int32_t index);
int32_t Text_GetFont();
void Text_SetHAlign(int32_t value);  // 1 and 2 kept, anything else 0
void Text_SetVAlign(int32_t value);
int32_t Text_GetHAlign();
int32_t Text_GetVAlign();
// Font -1, alignment 0/0, draw colour opaque black (game start).
void Text_ResetState();
// Destroys the default font, then Text_ResetState (runner shut-down).
void Text_Shutdown();
// The font of the current index when valid, else the default font.
CFontTK* Text_CurrentFont();

// Splits text into lines (see the layout rules: CR/LF pairs, wrapping at
// spaces when widthLimit >= 0). Nothing for a null text.
void Text_SplitLines(const char* text, int32_t widthLimit, TStringList* list);

// separation and widthLimit -1: the font's line height, no wrapping.
void Graphics_DrawText(float x, float y, const char* text, int32_t separation, int32_t widthLimit);
// Gradient corners per line: top-left, top-right, bottom-right, bottom-left.
void Graphics_DrawTextColour(float x, float y, const char* text, int32_t separation, int32_t widthLimit,
                             uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha);
// Angle in degrees.
void Graphics_DrawTextTransformed(float x, float y, const char* text, int32_t separation, int32_t widthLimit,
                                  float xScale, float yScale, float angle);
void Graphics_DrawTextTransformedColour(float x, float y, const char* text, int32_t separation, int32_t widthLimit,
                                        float xScale, float yScale, float angle, uint32_t c1, uint32_t c2,
                                        uint32_t c3, uint32_t c4, float alpha);
int32_t Text_GetWidth(const char* text, int32_t widthLimit);
int32_t Text_GetHeight(const char* text, int32_t separation, int32_t widthLimit);

// Entry points compiled game code calls directly.
void Draw_SetFont(int32_t font);
void Draw_SetHAlign(int32_t align);
void Draw_SetVAlign(int32_t align);
