// Text layout and drawing: the text state, line splitting, aligned and
// transformed drawing through the current font, and measuring.
#include "engine/font/Text.h"

#include <cmath>

#include "engine/code/CrMath.h"
#include "engine/code/IntegerHelpers.h"
#include "engine/font/Font.h"
#include "engine/font/FontTable.h"
#include "engine/graphics/DrawState.h"
#include "engine/platform/MemoryManager.h"

namespace {

constexpr int32_t kLineFeed = 10;
constexpr int32_t kCarriageReturn = 13;
constexpr int32_t kSpace = 32;

struct TextState {
    int32_t currentFont = -1;
    int32_t halign = 0;
    int32_t valign = 0;
    CFontTK* drawFont = nullptr;  // resolved for the call in progress
};
TextState g_state;

TextDrawProfiler g_profiler;

// The line height is the height of "M"; fonts measure any string alike.
const int32_t kLetterM[2] = {'M', 0};

// The "Text" marker around a draw: pushed only while the profiler records,
// popped only when pushed, so a switch in between never unbalances it.
class TextMarker {
public:
    TextMarker() {
        if (g_profiler.push && (!g_profiler.recording || *g_profiler.recording)) {
            g_profiler.push();
            pushed_ = true;
        }
    }
    ~TextMarker() {
        if (pushed_ && g_profiler.pop) g_profiler.pop();
    }
    TextMarker(const TextMarker&) = delete;
    TextMarker& operator=(const TextMarker&) = delete;

private:
    bool pushed_ = false;
};

void AppendLine(TStringList* list, int32_t* text) {
    TStringNode* node = static_cast<TStringNode*>(MM_ALLOC(sizeof(TStringNode), false));
    node->next = nullptr;
    node->text = text;
    if (list->tail) list->tail->next = node;
    else list->head = node;
    list->tail = node;
    ++list->count;
}

// Cuts the line start..i: writes 0 at i (the terminator when i == n) and
// appends the line; the next line begins after i.
int32_t CutLine(TStringList* list, int32_t* codes, int32_t start, int32_t i) {
    codes[i] = 0;
    AppendLine(list, codes + start);
    return i + 1;
}

void SplitUnlimited(TStringList* list, int32_t* codes, int32_t n) {
    int32_t start = 0;
    int32_t prev = codes[0];  // the character the previous line was cut at
    while (start < n) {
        const int32_t c = codes[start];
        // The second half of a CR/LF or LF/CR pair makes no line of its own.
        if ((c == kLineFeed && prev == kCarriageReturn) || (c == kCarriageReturn && prev == kLineFeed)) {
            ++start;
            continue;
        }
        int32_t i = start;
        while (i < n && codes[i] != kCarriageReturn && codes[i] != kLineFeed) ++i;
        prev = codes[i];
        start = CutLine(list, codes, start, i);
    }
}

int32_t CharWidth(CFontTK* font, int32_t code) { return font ? font->GetCharWidth(code) : 0; }

// Every pass cuts a line or ends the layout, so it always advances: a break
// is sought only after the line's leading spaces, and a rest of spaces ends it.
void SplitLimited(TStringList* list, int32_t* codes, int32_t n, int32_t limit, CFontTK* font) {
    int32_t start = 0;
    while (start < n) {
        int32_t i = start;
        while (i < n && codes[i] == kSpace) ++i;  // leading spaces: kept, not measured
        const int32_t wordStart = i;
        if (i == n) return;  // only spaces left
        int32_t sum = 0;
        while (i < n && sum < limit && codes[i] != kLineFeed) sum += CharWidth(font, codes[i++]);
        if (sum > limit) --i;

        if (i < n && codes[i] == kLineFeed) {
            start = CutLine(list, codes, start, i);
        } else if (i == start) {
            return;  // the line's first character is wider than the limit
        } else if (i == n || codes[i] == kSpace) {
            while (codes[i - 1] == kSpace) --i;  // stops at wordStart, a non-space
            start = CutLine(list, codes, start, i);
        } else {
            // Inside a word: break at its last space after the leading ones.
            int32_t j = i - 1;
            while (j > wordStart && codes[j] != kSpace) --j;
            if (j > wordStart) {
                i = j;
                while (codes[i - 1] == kSpace) --i;
            } else {
                // A word wider than the limit keeps its whole length; a line
                // feed right after it still ends the line.
                while (i < n && codes[i] != kSpace && codes[i] != kLineFeed) ++i;
            }
            start = CutLine(list, codes, start, i);
        }
    }
}

void SplitWithFont(CFontTK* font, const char* text, int32_t widthLimit, TStringList* list) {
    TStringList_Clear(list);
    if (!text) return;
    const int32_t n = Font_CountCodePoints(text);
    int32_t* codes = static_cast<int32_t*>(MM_ALLOC(sizeof(int32_t) * (size_t(n) + 1), false));
    Font_DecodeUTF8(text, codes);
    codes[n] = 0;
    list->buffer = codes;
    if (n == 0) return;
    if (widthLimit < 0) SplitUnlimited(list, codes, n);
    else SplitLimited(list, codes, n, widthLimit, font);
}

// The split lines of one call, freed when the call ends.
class Lines {
public:
    Lines(CFontTK* font, const char* text, int32_t widthLimit) { SplitWithFont(font, text, widthLimit, &list_); }
    ~Lines() { TStringList_Destroy(&list_); }
    Lines(const Lines&) = delete;
    Lines& operator=(const Lines&) = delete;
    const TStringNode* Head() const { return list_.head; }
    int32_t Count() const { return list_.count; }

private:
    TStringList list_;
};

int32_t LineHeight(CFontTK* font) { return font->TextHeight(kLetterM); }

// The x offset of a line of the given width by the horizontal alignment.
int32_t AlignOffset(int32_t width) {
    if (g_state.halign == 1) return -(width / 2);
    if (g_state.halign == 2) return -width;
    return 0;
}

float AlignOffsetScaled(float xScale, int32_t width) {
    if (g_state.halign == 1) return -(xScale * float(width) * 0.5f);
    if (g_state.halign == 2) return -(xScale * float(width));
    return 0.0f;
}

struct Gradient {
    uint32_t c1, c2, c3, c4;
    float alpha;
};

// Lines stacked by separation, each placed by the alignment; gradient null
// draws in the draw colour and alpha.
void DrawLines(float x, float y, const char* text, int32_t separation, int32_t widthLimit, const Gradient* gradient) {
    CFontTK* font = Text_CurrentFont();
    if (!font || !text) return;
    const Lines lines(font, text, widthLimit);
    if (separation < 0) separation = LineHeight(font);
    // A script may pass any separation: the block height wraps as int32 does.
    const int32_t blockHeight = Int32_Mul(lines.Count(), separation);
    if (g_state.valign == 1) y -= float(blockHeight / 2);
    else if (g_state.valign == 2) y -= float(blockHeight);
    const uint32_t colour = Draw_GetColour();
    const float alpha = Draw_GetAlpha();
    for (const TStringNode* line = lines.Head(); line; line = line->next) {
        if (line->text[0] != 0) {
            const float lineX = x + float(AlignOffset(font->TextWidth(line->text)));
            if (gradient) {
                font->DrawStringColour(lineX, y, line->text, gradient->c1, gradient->c2, gradient->c3, gradient->c4,
                                       gradient->alpha);
            } else {
                font->DrawString(lineX, y, line->text, colour, alpha);
            }
        }
        y += float(separation);
    }
}

// Lines stepped along the rotated down axis, each placed by the alignment
// along the rotated right axis.
void DrawLinesTransformed(float x, float y, const char* text, int32_t separation, int32_t widthLimit, float xScale,
                          float yScale, float angle, const Gradient* gradient) {
    CFontTK* font = Text_CurrentFont();
    if (!font || !text) return;
    const Lines lines(font, text, widthLimit);
    const float r = angle * 3.1415927f / 180.0f;
    float s = 0.0f, c = 1.0f;
    CrMath_SinCosF(r, &s, &c);
    const float h = float(separation < 0 ? LineHeight(font) : separation);
    const float dx = yScale * s * h;
    const float dy = yScale * c * h;
    const float count = float(lines.Count());
    if (g_state.valign == 1) {
        x -= count * dx * 0.5f;
        y -= count * dy * 0.5f;
    } else if (g_state.valign == 2) {
        x -= count * dx;
        y -= count * dy;
    }
    const float glyphXScale = font->scaleX * xScale;
    const float glyphYScale = font->scaleY * yScale;
    const uint32_t colour = Draw_GetColour();
    const float alpha = Draw_GetAlpha();
    for (const TStringNode* line = lines.Head(); line; line = line->next) {
        if (line->text[0] != 0) {
            const float m = AlignOffsetScaled(xScale, font->TextWidth(line->text));
            const float lineX = x + m * c;
            const float lineY = y - m * s;
            if (gradient) {
                font->DrawStringTransformedColour(lineX, lineY, line->text, glyphXScale, glyphYScale, angle,
                                                  gradient->c1, gradient->c2, gradient->c3, gradient->c4,
                                                  gradient->alpha);
            } else {
                font->DrawStringTransformed(lineX, lineY, line->text, glyphXScale, glyphYScale, angle, colour, alpha);
            }
        }
        x += dx;
        y += dy;
    }
}

}  // namespace

void TStringList_Clear(TStringList* list) {
    TStringNode* node = list->head;
    while (node) {
        TStringNode* next = node->next;
        MM_FREE(node);
        node = next;
    }
    MM_FREE(list->buffer);
    *list = TStringList{};
}

void TStringList_Destroy(TStringList* list) { TStringList_Clear(list); }

void Text_SetDrawProfiler(const TextDrawProfiler* profiler) {
    g_profiler = profiler ? *profiler : TextDrawProfiler{};
}

void Text_SetFont(int32_t index) {
    if (Font_IsValid(index)) {
        g_state.currentFont = index;
        return;
    }
    g_state.currentFont = -1;
    if (!Font_GetDefault()) Font_CreateDefault();
}

int32_t Text_GetFont() { return g_state.currentFont; }

void Text_SetHAlign(int32_t value) { g_state.halign = (value == 1 || value == 2) ? value : 0; }
void Text_SetVAlign(int32_t value) { g_state.valign = (value == 1 || value == 2) ? value : 0; }
int32_t Text_GetHAlign() { return g_state.halign; }
int32_t Text_GetVAlign() { return g_state.valign; }

void Text_ResetState() {
    g_state.currentFont = -1;
    g_state.halign = 0;
    g_state.valign = 0;
    g_state.drawFont = nullptr;
    Draw_SetAlpha(1.0f);
    Draw_SetColour(0xFF000000u);
}

void Text_Shutdown() {
    Font_DestroyDefault();
    Text_ResetState();
}

CFontTK* Text_CurrentFont() {
    CFontTK* font = nullptr;
    if (g_state.currentFont >= 0) font = Font_Get(g_state.currentFont);
    if (!font) {
        font = Font_GetDefault();
        if (!font) font = Font_CreateDefault();
    }
    g_state.drawFont = font;
    return font;
}

void Text_SplitLines(const char* text, int32_t widthLimit, TStringList* list) {
    if (!text) {
        TStringList_Clear(list);
        return;
    }
    // Only a width limit needs the font's widths.
    SplitWithFont(widthLimit >= 0 ? Text_CurrentFont() : nullptr, text, widthLimit, list);
}

void Graphics_DrawText(float x, float y, const char* text, int32_t separation, int32_t widthLimit) {
    const TextMarker marker;
    DrawLines(x, y, text, separation, widthLimit, nullptr);
}

void Graphics_DrawTextColour(float x, float y, const char* text, int32_t separation, int32_t widthLimit,
                             uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha) {
    const Gradient gradient{c1, c2, c3, c4, alpha};
    DrawLines(x, y, text, separation, widthLimit, &gradient);
}

void Graphics_DrawTextTransformed(float x, float y, const char* text, int32_t separation, int32_t widthLimit,
                                  float xScale, float yScale, float angle) {
    const TextMarker marker;
    DrawLinesTransformed(x, y, text, separation, widthLimit, xScale, yScale, angle, nullptr);
}

void Graphics_DrawTextTransformedColour(float x, float y, const char* text, int32_t separation, int32_t widthLimit,
                                        float xScale, float yScale, float angle, uint32_t c1, uint32_t c2,
                                        uint32_t c3, uint32_t c4, float alpha) {
    const Gradient gradient{c1, c2, c3, c4, alpha};
    DrawLinesTransformed(x, y, text, separation, widthLimit, xScale, yScale, angle, &gradient);
}

int32_t Text_GetWidth(const char* text, int32_t widthLimit) {
    CFontTK* font = Text_CurrentFont();
    if (!font || !text) return 0;
    const Lines lines(font, text, widthLimit);
    int32_t widest = 0;
    for (const TStringNode* line = lines.Head(); line; line = line->next) {
        const int32_t width = font->TextWidth(line->text);
        if (width > widest) widest = width;
    }
    return widest;
}

int32_t Text_GetHeight(const char* text, int32_t separation, int32_t widthLimit) {
    CFontTK* font = Text_CurrentFont();
    if (!font || !text) return 0;
    const Lines lines(font, text, widthLimit);
    if (lines.Count() == 0) return 0;
    const int32_t lineHeight = LineHeight(font);
    if (separation < 0) separation = lineHeight;
    return Int32_Add(lineHeight, Int32_Mul(separation, lines.Count() - 1));
}

void Draw_SetFont(int32_t font) { Text_SetFont(font); }
void Draw_SetHAlign(int32_t align) { Text_SetHAlign(align); }
void Draw_SetVAlign(int32_t align) { Text_SetVAlign(align); }
