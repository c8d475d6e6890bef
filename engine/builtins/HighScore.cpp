// The high-score table, its built-ins and its file.
#include "engine/builtins/HighScore.h"

#include <cstdio>
#include <cstring>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/ScriptValue.h"
#include "engine/code/Utf8Cut.h"
#include "engine/font/Text.h"
#include "engine/input/InputState.h"
#include "engine/io/LoadSavePaths.h"
#include "engine/platform/MemoryManager.h"
#include "engine/variable/GameStateVariables.h"

namespace {

// Owns its name. Plain struct copies move the pointer without duplicating the text, so after a
// copy exactly one of the two places may go on to free it.
struct Place {
    char* name = nullptr;  // memory-manager copy, or none
    int32_t value = 0;
};

// Index 0 is place 1. HighScore_Add relies on descending values to find its slot, while
// HighScore_Parse stores records in file order without sorting them.
Place g_places[kHighScorePlaces];
// Raised only by HighScore_Add. Clearing the table leaves it as it was, so a clear alone does not
// lead to a write.
bool g_changed = false;
HighScoreSettings g_settings;

constexpr uint8_t kFiller = 0xF0;

// The old name is freed before the new one is copied, so name must not point into this place's own
// text. A null name, or a failed allocation, leaves the place without a name.
void SetName(Place& place, const char* name, size_t length) {
    if (place.name) MM_FREE(place.name);
    place.name = nullptr;
    if (!name) return;
    place.name = static_cast<char*>(MM_ALLOC(length + 1, false));
    if (!place.name) return;
    std::memcpy(place.name, name, length);
    place.name[length] = '\0';
}

// Replaces the record with a fresh one holding text (the old reference released).
void SetText(SharedString*& slot, const char* text) {
    // The new record is filled before the old one is released, so text may still point into the
    // old one. If creation fails the slot ends up null, which TextOf reads as "".
    SharedString* fresh = SharedString::Create();
    if (fresh) fresh->Init(text);
    if (slot) slot->Release();
    slot = fresh;
}

const char* TextOf(const SharedString* s) { return s && s->text ? s->text : ""; }

// Assembled low byte first with shifts, so neither alignment nor the host's byte order matters: 48
// 49 53 43 (hex) gives 0x43534948.
uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void PutU32(std::vector<uint8_t>* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The name cut to the limit without splitting a character, so the next
// load reads back a whole name.
size_t SavedNameLength(const char* name) { return UTF8_FitBytes(name, std::strlen(name), kHighScoreNameLimit); }

}  // namespace

const HighScoreSettings& HighScore_Settings() { return g_settings; }

void HighScore_Init() {
    if (!g_settings.fontName) SetText(g_settings.fontName, "Times New Roman");
    if (!g_settings.caption) SetText(g_settings.caption, "Top Ten Players");
    if (!g_settings.nobody) SetText(g_settings.nobody, "<nobody>");
    if (!g_settings.escape) SetText(g_settings.escape, "press <Escape> to close");
    // Must follow the defaults, because the clear copies the empty-place text into every place.
    HighScore_Clear();
}

void HighScore_Clear() {
    const char* nobody = TextOf(g_settings.nobody);
    for (Place& place : g_places) {
        SetName(place, nobody, std::strlen(nobody));
        place.value = 0;
    }
}

void HighScore_Shutdown() {
    for (Place& place : g_places) {
        SetName(place, nullptr, 0);
        place.value = 0;
    }
    // Goes through the slots' addresses so that each pointer is nulled once its reference is given
    // up.
    for (SharedString** s : {&g_settings.fontName, &g_settings.caption, &g_settings.nobody, &g_settings.escape}) {
        if (*s) (*s)->Release();
        *s = nullptr;
    }
    g_settings = HighScoreSettings{};
    g_changed = false;
}

void HighScore_Add(const char* name, int32_t value) {
    // Equal values are passed over, so an earlier score keeps its rank: adding 40 to 50, 40, 40,
    // 30 stops at index 3.
    int at = 0;
    while (at < kHighScorePlaces && g_places[at].value >= value) ++at;
    // No stored value is smaller. A 0 therefore never enters a freshly cleared table, whose values
    // are all 0.
    if (at == kHighScorePlaces) return;
    // The shift below overwrites the last place, so its name has to be freed first or it would
    // leak.
    SetName(g_places[kHighScorePlaces - 1], nullptr, 0);
    // Runs from the bottom up so that each place is copied before it is overwritten. With at = 3,
    // index 8 goes to 9 first and 3 goes to 4 last.
    for (int i = kHighScorePlaces - 1; i > at; --i) g_places[i] = g_places[i - 1];
    // After the shift this pointer belongs to the place below; without the reset SetName would
    // free that place's name.
    g_places[at].name = nullptr;
    SetName(g_places[at], name ? name : "", name ? std::strlen(name) : 0);
    g_places[at].value = value;
    g_changed = true;
}

// The returned text still belongs to the table and lasts only until that place's name is replaced
// or freed.
const char* HighScore_Name(int32_t place) {
    if (place < 1 || place > kHighScorePlaces) return "";
    const char* name = g_places[place - 1].name;
    return name ? name : "";
}

int32_t HighScore_Value(int32_t place) {
    return place < 1 || place > kHighScorePlaces ? 0 : g_places[place - 1].value;
}

bool HighScore_Changed() { return g_changed; }

// A refused header changes nothing, but a bad record only ends the loop: places already read stay
// applied and the rest keep their former contents.
int HighScore_Parse(const uint8_t* data, size_t size) {
    if (!data || size < 8 || std::memcmp(data, "HISC", 4) != 0) return -1;
    if (ReadU32(data + 4) > size) return -1;  // cut short: the stored length is not there
    size_t at = 8;
    int read = 0;
    for (; read < kHighScorePlaces; ++read) {
        // The subtraction cannot wrap, since at starts at 8, within size, and advances only past
        // bytes already checked.
        if (size - at < 4) break;
        const uint32_t n = ReadU32(data + at);
        if (n > kHighScoreNameLimit) break;
        // Rounds up to a multiple of 4: 5 becomes 8, and 8 stays 8.
        const size_t padded = (size_t(n) + 3) & ~size_t(3);
        // The name, its padding and the 4 value bytes must all be present before the place is
        // touched.
        if (size - at - 4 < padded + 4) break;
        Place& place = g_places[read];
        if (n > 0)
            SetName(place, reinterpret_cast<const char*>(data + at + 4), n);
        else
            SetName(place, nullptr, 0);
        place.value = static_cast<int32_t>(ReadU32(data + at + 4 + padded));
        at += 4 + padded + 4;
    }
    return read;
}

void HighScore_Serialise(std::vector<uint8_t>* out) {
    out->clear();
    PutU32(out, 0x43534948u);  // "HISC"
    // Holds the place of the total length, which is known only after the last record.
    PutU32(out, 0);
    for (const Place& place : g_places) {
        const size_t n = place.name ? SavedNameLength(place.name) : 0;
        PutU32(out, static_cast<uint32_t>(n));
        // Eight zero bytes stand for a place without name text; Parse turns them back into no name
        // and value 0.
        if (n == 0) {
            PutU32(out, 0);
            continue;
        }
        // The header and every finished record are multiples of 4 long, so padding the whole
        // output pads just this name: 5 bytes get 3 fillers.
        out->insert(out->end(), place.name, place.name + n);
        while (out->size() % 4 != 0) out->push_back(kFiller);
        PutU32(out, static_cast<uint32_t>(place.value));
    }
    // Counts the header too: ten nameless records give 8 + 10 * 8 = 88.
    const uint32_t total = static_cast<uint32_t>(out->size());
    for (int i = 0; i < 4; ++i) (*out)[4 + i] = static_cast<uint8_t>(total >> (8 * i));
}

void HighScore_Load() {
    size_t length = 0;
    char* data = LoadSave_SaveFileExists(kHighScoreFileName) ? LoadSave_ReadSaveFile(kHighScoreFileName, &length)
                                                             : nullptr;
    if (data) {
        HighScore_Parse(reinterpret_cast<const uint8_t*>(data), length);
        MM_FREE(data);
    }
    // Whatever the table holds now, read or kept, is the state later insertions are measured
    // against.
    g_changed = false;
}

void HighScore_SaveIfChanged() {
    if (!g_changed) return;
    std::vector<uint8_t> bytes;
    HighScore_Serialise(&bytes);
    // A failed write keeps the old file whole and says so on the debug console.
    LoadSave_WriteSaveFile(kHighScoreFileName, bytes.data(), bytes.size());
    g_changed = false;
}

void HighScore_Form() {}

namespace {

void F_HighscoreAdd(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    HighScore_Add(argc > 0 ? Arg_GetString(args, 0) : "", Arg_GivenInt32(argc, args, 1));
}
void F_HighscoreAddCurrent(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    HighScore_Add("DEFAULT", g_GameState.score);
    IO_ClearInputState();
}
void F_HighscoreClear(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { HighScore_Clear(); }
void F_HighscoreName(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetString(HighScore_Name(Arg_GivenInt32(argc, args, 0)));
}
void F_HighscoreValue(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(HighScore_Value(Arg_GivenInt32(argc, args, 0)));
}
void F_DrawHighscore(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const int32_t x1 = Arg_GivenInt32(argc, args, 0), y1 = Arg_GivenInt32(argc, args, 1);
    const int32_t x2 = Arg_GivenInt32(argc, args, 2), y2 = Arg_GivenInt32(argc, args, 3);
    // Whole-number division, so a height of 205 gives rows 20 apart and the remainder stays below
    // the last row.
    const int32_t step = (y2 - y1) / kHighScorePlaces;
    int32_t y = y1;
    char value[256];
    for (int32_t place = 1; place <= kHighScorePlaces; ++place, y += step) {
        Graphics_DrawText(float(x1), float(y), HighScore_Name(place), -1, -1);
        std::snprintf(value, sizeof value, "%d", HighScore_Value(place));
        // Works out to x2 minus the text's width, lining the values up on the right edge: with x1
        // 10, x2 210 and width 30 it is 180.
        Graphics_DrawText(float(x1 + (x2 - x1) - Text_GetWidth(value, -1)), float(y), value, -1, -1);
    }
}
void F_HighscoreSetBackground(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    g_settings.background = Arg_GivenInt32(argc, args, 0);
}
void F_HighscoreSetBorder(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    g_settings.border = Arg_GivenBool(argc, args, 0);
}
void F_HighscoreSetColours(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    g_settings.colourBackground = Arg_GivenInt32(argc, args, 0);
    g_settings.colourNew = Arg_GivenInt32(argc, args, 1);
    g_settings.colourOther = Arg_GivenInt32(argc, args, 2);
}
// The name and size are kept only when a name is given.
void StoreFont(int argc, ScriptValue* args, int nameArg) {
    // nameArg is the name's position, with the size right after it: 0 for highscore_set_font, 5
    // for highscore_show_ext.
    const char* name = nameArg < argc ? args[nameArg].GetStringText() : nullptr;
    if (!name) return;
    SetText(g_settings.fontName, name);
    g_settings.fontSize = Arg_GivenInt32(argc, args, nameArg + 1);
}
void F_HighscoreSetFont(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) { StoreFont(argc, args, 0); }
void F_HighscoreSetStrings(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    SetText(g_settings.caption, argc > 0 ? Arg_GetString(args, 0) : "");
    // Affects places only at the next clear; names already in the table are copies and stay.
    SetText(g_settings.nobody, argc > 1 ? Arg_GetString(args, 1) : "");
    SetText(g_settings.escape, argc > 2 ? Arg_GetString(args, 2) : "");
}
void F_HighscoreShow(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { IO_ClearInputState(); }
// Argument 0 is not read, and the background colour keeps its earlier setting.
void F_HighscoreShowExt(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    g_settings.background = Arg_GivenInt32(argc, args, 1);
    g_settings.border = Arg_GivenBool(argc, args, 2);
    g_settings.colourNew = Arg_GivenInt32(argc, args, 3);
    g_settings.colourOther = Arg_GivenInt32(argc, args, 4);
    StoreFont(argc, args, 5);
    IO_ClearInputState();
}

}  // namespace

void HighScore_ReplaceBuiltins() {
    Function_Replace("highscore_add", F_HighscoreAdd);
    Function_Replace("highscore_add_current", F_HighscoreAddCurrent);
    Function_Replace("highscore_clear", F_HighscoreClear);
    Function_Replace("highscore_name", F_HighscoreName);
    Function_Replace("highscore_value", F_HighscoreValue);
    Function_Replace("draw_highscore", F_DrawHighscore);
    Function_Replace("highscore_set_background", F_HighscoreSetBackground);
    Function_Replace("highscore_set_border", F_HighscoreSetBorder);
    Function_Replace("highscore_set_colors", F_HighscoreSetColours);
    Function_Replace("highscore_set_font", F_HighscoreSetFont);
    Function_Replace("highscore_set_strings", F_HighscoreSetStrings);
    Function_Replace("highscore_show", F_HighscoreShow);
    Function_Replace("highscore_show_ext", F_HighscoreShowExt);
}
