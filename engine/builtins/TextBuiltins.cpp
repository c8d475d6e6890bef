// Text and font built-ins.
#include "engine/builtins/TextBuiltins.h"

#include <cstring>

#include "engine/builtins/DrawBuiltins.h"
#include "engine/code/BuiltinArgs.h"
#include "engine/code/ValueConvert.h"
#include "engine/font/Text.h"
#include "engine/platform/MemoryManager.h"

namespace draw_builtins {

namespace {

// Implements the script functions that set the font and alignment, measure text and draw it. The
// getters and setters pass straight through to the text state, one value at a time. The measuring
// functions read their text with Arg_GetString, while the drawing ones wrap argument 2 in a
// DrawnText that has to stay in scope until the Graphics_ call returns. The drawing forms differ
// in the extra arguments that follow the text: separation and width limit come first, then scales
// and angle, then colours and alpha. A form that takes no separation or width limit passes -1 in
// their place.
constexpr size_t kTextBufferSize = 1024;

// The text a drawing built-in draws: a string's own text (nothing runs while
// it is drawn, so it needs no copy), else the value's text form in a block of
// its own for the length of the call.
class DrawnText {
public:
    explicit DrawnText(const ScriptValue& value) {
        if (value.Kind() == kKindString) {
            // Borrowed from the value, so args[2] must keep its string for as long as this object
            // is in use. A null text becomes an empty literal, which the destructor never sees
            // because owned_ stays null.
            const char* text = value.GetStringText();
            text_ = text ? text : "";
        } else {
            owned_ = ScriptValue_ToNewText(value, kTextBufferSize);
            text_ = owned_;
        }
    }
    ~DrawnText() { MM_FREE(owned_); }
    // A copy would hold the same owned_ block, and both destructors would free it.
    DrawnText(const DrawnText&) = delete;
    DrawnText& operator=(const DrawnText&) = delete;
    // The pointer is good only while this object lives, since the converted form is freed with it.
    const char* Get() const { return text_; }

private:
    const char* text_ = nullptr;
    // Set only for values that are not strings; text_ then points at the same block.
    char* owned_ = nullptr;
};

// Carries five consecutive script arguments together, so the colour forms differ only in where the
// run starts.
struct Colours {
    uint32_t c1, c2, c3, c4;
    float alpha;
};
// The four corner colours and the alpha from argument `first` on.
Colours ColoursFrom(const ScriptValue* args, int first) {
    // With first = 3, as in F_DrawTextColour, the colours come from arguments 3 to 6 and the alpha
    // from 7. With first = 8 they are 8 to 11 and 12.
    Colours c;
    c.c1 = Arg_GetUInt32(args, first);
    c.c2 = Arg_GetUInt32(args, first + 1);
    c.c3 = Arg_GetUInt32(args, first + 2);
    c.c4 = Arg_GetUInt32(args, first + 3);
    c.alpha = Arg_GetFloat(args, first + 4);
    return c;
}

}  // namespace

DRAW_BUILTIN(F_DrawGetFont) { result.SetReal(Text_GetFont()); }
DRAW_BUILTIN(F_DrawSetFont) { Text_SetFont(Arg_GetInt32(args, 0)); }
DRAW_BUILTIN(F_DrawGetHAlign) { result.SetReal(Text_GetHAlign()); }
DRAW_BUILTIN(F_DrawSetHAlign) { Text_SetHAlign(Arg_GetInt32(args, 0)); }
DRAW_BUILTIN(F_DrawGetVAlign) { result.SetReal(Text_GetVAlign()); }
DRAW_BUILTIN(F_DrawSetVAlign) { Text_SetVAlign(Arg_GetInt32(args, 0)); }

// The measuring built-ins read their text as a string or a number; the
// getter's text lives until the arena's reset, and measuring runs no script.
DRAW_BUILTIN(F_StringWidth) { result.SetReal(Text_GetWidth(Arg_GetString(args, 0), -1)); }
DRAW_BUILTIN(F_StringHeight) { result.SetReal(Text_GetHeight(Arg_GetString(args, 0), -1, -1)); }
DRAW_BUILTIN(F_StringWidthExt) {
    const char* text = Arg_GetString(args, 0);
    Arg_GetInt32(args, 1);  // the separation does not change a width, but its kind is still checked
    result.SetReal(Text_GetWidth(text, Arg_GetInt32(args, 2)));
}
DRAW_BUILTIN(F_StringHeightExt) {
    const char* text = Arg_GetString(args, 0);
    // Named locals fix the order in which the arguments are read; written inside the call, C++
    // would leave that order open.
    const int32_t separation = Arg_GetInt32(args, 1);
    const int32_t widthLimit = Arg_GetInt32(args, 2);
    result.SetReal(Text_GetHeight(text, separation, widthLimit));
}

DRAW_BUILTIN(F_DrawText) {
    // Declared first, so the text is converted before the coordinates are read and is released
    // last, after the draw.
    const DrawnText text(args[2]);
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    Graphics_DrawText(x, y, text.Get(), -1, -1);
}

DRAW_BUILTIN(F_DrawTextExt) {
    const DrawnText text(args[2]);
    const int32_t separation = Arg_GetInt32(args, 3), widthLimit = Arg_GetInt32(args, 4);
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    Graphics_DrawText(x, y, text.Get(), separation, widthLimit);
}

DRAW_BUILTIN(F_DrawTextTransformed) {
    const DrawnText text(args[2]);
    const float xScale = Arg_GetFloat(args, 3), yScale = Arg_GetFloat(args, 4), angle = Arg_GetFloat(args, 5);
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    Graphics_DrawTextTransformed(x, y, text.Get(), -1, -1, xScale, yScale, angle);
}

DRAW_BUILTIN(F_DrawTextExtTransformed) {
    const DrawnText text(args[2]);
    const int32_t separation = Arg_GetInt32(args, 3), widthLimit = Arg_GetInt32(args, 4);
    const float xScale = Arg_GetFloat(args, 5), yScale = Arg_GetFloat(args, 6), angle = Arg_GetFloat(args, 7);
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    Graphics_DrawTextTransformed(x, y, text.Get(), separation, widthLimit, xScale, yScale, angle);
}

DRAW_BUILTIN(F_DrawTextColour) {
    const DrawnText text(args[2]);
    // The colours start right after the text here, at argument 3; each option placed before them
    // moves the start further on.
    const Colours c = ColoursFrom(args, 3);
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    Graphics_DrawTextColour(x, y, text.Get(), -1, -1, c.c1, c.c2, c.c3, c.c4, c.alpha);
}

DRAW_BUILTIN(F_DrawTextExtColour) {
    const DrawnText text(args[2]);
    const int32_t separation = Arg_GetInt32(args, 3), widthLimit = Arg_GetInt32(args, 4);
    const Colours c = ColoursFrom(args, 5);
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    Graphics_DrawTextColour(x, y, text.Get(), separation, widthLimit, c.c1, c.c2, c.c3, c.c4, c.alpha);
}

DRAW_BUILTIN(F_DrawTextTransformedColour) {
    const DrawnText text(args[2]);
    const float xScale = Arg_GetFloat(args, 3), yScale = Arg_GetFloat(args, 4), angle = Arg_GetFloat(args, 5);
    // Two scales and an angle take arguments 3 to 5, so the colours begin at 6.
    const Colours c = ColoursFrom(args, 6);
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    Graphics_DrawTextTransformedColour(x, y, text.Get(), -1, -1, xScale, yScale, angle, c.c1, c.c2, c.c3, c.c4,
                                       c.alpha);
}

DRAW_BUILTIN(F_DrawTextExtTransformedColour) {
    const DrawnText text(args[2]);
    const int32_t separation = Arg_GetInt32(args, 3), widthLimit = Arg_GetInt32(args, 4);
    const float xScale = Arg_GetFloat(args, 5), yScale = Arg_GetFloat(args, 6), angle = Arg_GetFloat(args, 7);
    // The longest form: separation and limit at 3 and 4, scales and angle at 5 to 7, colours at 8
    // to 11, alpha at 12.
    const Colours c = ColoursFrom(args, 8);
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    Graphics_DrawTextTransformedColour(x, y, text.Get(), separation, widthLimit, xScale, yScale, angle, c.c1, c.c2,
                                       c.c3, c.c4, c.alpha);
}

}  // namespace draw_builtins
