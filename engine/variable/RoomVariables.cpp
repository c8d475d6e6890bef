// The room, view, background and game-state built-in variables: settings of
// the current room changed in place (size, speed, caption, colours, the eight
// background slots and the eight views) and the classic game state (score,
// lives, health, their captions, the room transition).
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/object/RoomInstances.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "engine/variable/BuiltinVariableDefs.h"
#include "engine/variable/GameStateVariables.h"
#include "engine/variable/VariableNarrowing.h"
#include "engine/variable/VariableServices.h"

// ---------------------------------------------------------------------------
// Game state

void GameState_SetCaption(SharedString*& caption, SharedString* text) {
    // Passing null clears the caption. If text is the present caption with a count of 1, the count
    // goes to 2 here and back to 1 at the release; releasing first would take it to 0 while the
    // string is still wanted. The caption variable is also switched before the release, so it does
    // not point at a dying string.
    if (text) RefCount_Increment(text->refCount);  // first: text may be the caption itself
    SharedString* old = caption;
    caption = text;
    if (old) old->Release();
}

namespace {

SharedString* NewCaption(const char* text) {
    SharedString* s = SharedString::Create();
    // Yields null when the string cannot be created, and PutCaption later reads a null caption as
    // an empty string. The caller receives the new string's own reference and must pass it to
    // something that releases it.
    return s ? s->Init(text) : nullptr;
}

}  // namespace

void GameState_Init() {
    // Drops the captions of an earlier run, so calling Init again does not leak them. It follows
    // that the caption fields must be null or point at live strings even before the first call.
    GameState_Shutdown();
    GameStateValues& g = g_GameState;
    // Assigned directly rather than through GameState_SetCaption, which would add a second
    // reference that nothing gives back. This works because the shutdown above has just set the
    // three fields to null.
    g.captionScore = NewCaption("Score: '");
    g.captionLives = NewCaption("Lives: ");
    g.captionHealth = NewCaption("Health: ");
    g.transitionKind = 0;
    g.score = 0;
    // The score is shown by default, while showScoreSet = 0 records that no script has asked for
    // it. Set_show_score raises that second flag.
    g.showScore = 1;
    g.showScoreSet = 0;
    // Starting below 1 means that a script's first write to lives raises no event, even if it
    // writes 0, because Set_lives needs an old value above 0. Health starts at 100, so a first
    // write of 0 to health does raise its event.
    g.lives = -1;
    g.showLives = 0;
    g.health = 100.0;
    g.showHealth = 0;
    g_CursorSprite = -1;
}

void GameState_Shutdown() {
    // Each caption is released and left null, so a second shutdown finds nothing to release.
    GameState_SetCaption(g_GameState.captionScore, nullptr);
    GameState_SetCaption(g_GameState.captionLives, nullptr);
    GameState_SetCaption(g_GameState.captionHealth, nullptr);
}

void GameState_ResetForStart() {
    // A narrower reset than GameState_Init: health, the captions, the show flags and the cursor
    // sprite keep their present values.
    g_GameState.score = 0;
    g_GameState.lives = -1;
    g_GameState.transitionKind = 0;
}

namespace {

// The event type, followed by its two subtypes, that Set_lives and Set_health pass to
// PerformOnAll.
inline constexpr int32_t kEventOther = 7;
inline constexpr int32_t kOtherNoMoreLives = 6;
inline constexpr int32_t kOtherNoMoreHealth = 9;

// ---------------------------------------------------------------------------
// Room settings. Without a current room the settings read 0 and take no write.

inline RoomSettings* Settings() { return VariableServices_Rooms().Settings(); }

bool Get_room(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(CurrentRoomIndex);
    return true;
}
bool Set_room(CInstance*, int32_t, const ScriptValue& value) {
    // The ordinary number conversion: a string's payload is a pointer, not a room.
    VariableServices_Rooms().GotoRoom(Narrow_Nearest(Variable_ToReal(value)));
    return true;
}
bool Get_room_first(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(VariableServices_Rooms().FirstRoom());
    return true;
}
bool Get_room_last(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(VariableServices_Rooms().LastRoom());
    return true;
}

// A room field written with the rule nearest.
#define ROOM_INT(name, field)                                               \
    bool Get_##name(CInstance*, int32_t, ScriptValue& result) {             \
        const RoomSettings* r = Settings();                                     \
        result.SetReal(r ? r->field : 0);                                   \
        return true;                                                        \
    }                                                                       \
    bool Set_##name(CInstance*, int32_t, const ScriptValue& value) {        \
        const int32_t v = Narrow_Nearest(Variable_ToReal(value));           \
        RoomSettings* r = Settings();                                           \
        if (!r) return false;                                               \
        r->field = v;                                                       \
        return true;                                                        \
    }

// A room byte read as 1 or 0 and written with the rule flag-nearest.
#define ROOM_FLAG(name, field)                                              \
    bool Get_##name(CInstance*, int32_t, ScriptValue& result) {             \
        const RoomSettings* r = Settings();                                     \
        result.SetReal(r && r->field ? 1.0 : 0.0);                          \
        return true;                                                        \
    }                                                                       \
    bool Set_##name(CInstance*, int32_t, const ScriptValue& value) {        \
        const bool on = Flag_Nearest(Variable_ToReal(value));               \
        RoomSettings* r = Settings();                                           \
        if (!r) return false;                                               \
        r->field = on ? 1 : 0;                                              \
        return true;                                                        \
    }

// Each line expands to a Get_ and Set_ pair whose names the RW entries in the table rely on. The
// setters convert the value before they ask for the settings, so no settings pointer is held
// across the conversion. Without a room the getter succeeds with 0, while the setter returns
// false.
ROOM_INT(room_width, width)
ROOM_INT(room_height, height)
ROOM_FLAG(room_persistent, persistent)
ROOM_FLAG(background_showcolor, showColour)
ROOM_FLAG(view_enabled, viewsEnabled)

bool Get_background_color(CInstance*, int32_t, ScriptValue& result) {
    const RoomSettings* r = Settings();
    // Both branches are unsigned, so a colour with its top bit set reads as a large positive
    // number: 0xFF0000FF gives 4278190335.
    result.SetReal(r ? r->colour : 0u);  // unsigned
    return true;
}
bool Set_background_color(CInstance*, int32_t, const ScriptValue& value) {
    const int32_t v = Narrow_Nearest(Variable_ToReal(value));
    RoomSettings* r = Settings();
    if (!r) return false;
    // The cast keeps the 32 bits unchanged. Writing -1 stores 0xFFFFFFFF, which then reads back as
    // 4294967295.
    r->colour = static_cast<uint32_t>(v);
    return true;
}

bool Get_room_caption(CInstance*, int32_t, ScriptValue& result) {
    const RoomSettings* r = Settings();
    // Covers a missing room as well as a room whose caption is null.
    result.SetString(r && r->caption ? r->caption : "");
    return true;
}
bool Set_room_caption(CInstance*, int32_t, const ScriptValue& value) {
    RoomSettings* r = Settings();
    if (!r) return false;
    // A string gives the new caption; any other value clears it.
    const char* text = value.GetStringText();
    // The copy is made before the old caption is freed, so the text stays readable even if it lies
    // in the old caption. The room owns its copy, independent of the script's string, and the next
    // write frees it.
    char* copy = text ? String_Duplicate(text) : nullptr;
    MM_FREE(r->caption);
    r->caption = copy;
    return true;
}

bool Get_room_speed(CInstance*, int32_t, ScriptValue& result) {
    // The mode decides where the speed lives: with Version2Mode it is the runner's frame rate and
    // no room is needed, otherwise it is a field of the current room. The setter makes the same
    // choice, so a read finds what was written.
    if (Version2Mode) {
        result.SetReal(VariableServices_Runner().GetFPS());
    } else {
        const RoomSettings* r = Settings();
        result.SetReal(r ? r->speed : 0);
    }
    return true;
}
bool Set_room_speed(CInstance*, int32_t, const ScriptValue& value) {
    const double d = Variable_ToReal(value);
    // The limit is tested on the rounded value and before the mode is looked at, so both modes
    // refuse 0 and negative speeds and keep the old one.
    if (Narrow_Nearest(d) < 1) {
        Error_Report("Trying to set the room speed to a value <= 0.", false);
        return false;
    }
    if (Version2Mode) {
        VariableServices_Runner().SetFPS(d);  // the value itself, not rounded
        return true;
    }
    RoomSettings* r = Settings();
    if (!r) return false;
    // A speed the check passed is never stored below it: 0.6 is speed 1, not 0.
    const int32_t speed = Narrow_Truncate(d);
    // Speeds of 1 and above lose their fraction, so 30.7 is stored as 30. Rounding is used only
    // where cutting would give 0.
    r->speed = speed < 1 ? Narrow_Nearest(d) : speed;
    return true;
}

// ---------------------------------------------------------------------------
// Background slots: index 0 to 7, any other index means slot 0.

inline RoomBackgroundSlot* Slot(int32_t index) {
    RoomSettings* r = Settings();
    if (!r) return nullptr;
    // The cast to unsigned sends negative indexes the same way as those that are too large: -1
    // becomes 4294967295 and selects slot 0, as does 8.
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(kRoomBackgroundSlots)) index = 0;
    // Points into the room's own settings, so a write through it changes the room at once. The
    // accessors fetch it anew for each read or write instead of keeping it.
    return &r->backgrounds[index];
}

// A flag reads as 1 for any nonzero byte, but the setter stores exactly 0 or 1. The write is
// refused when there is no room; an index out of range is not refused, since Slot turns it into 0.
#define SLOT_FLAG(name, field)                                              \
    bool Get_##name(CInstance*, int32_t index, ScriptValue& result) {       \
        const RoomBackgroundSlot* s = Slot(index);                          \
        result.SetReal(s && s->field ? 1.0 : 0.0);                          \
        return true;                                                        \
    }                                                                       \
    bool Set_##name(CInstance*, int32_t index, const ScriptValue& value) {  \
        const bool on = Flag_Nearest(Variable_ToReal(value));               \
        RoomBackgroundSlot* s = Slot(index);                                \
        if (!s) return false;                                               \
        s->field = on ? 1 : 0;                                              \
        return true;                                                        \
    }
// The field is a signed 32-bit integer as the script sees it, so a blend written as -1 reads back
// as -1, unlike background_color.
#define SLOT_INT(name, field)                                               \
    bool Get_##name(CInstance*, int32_t index, ScriptValue& result) {       \
        const RoomBackgroundSlot* s = Slot(index);                          \
        result.SetReal(s ? s->field : 0);                                   \
        return true;                                                        \
    }                                                                       \
    bool Set_##name(CInstance*, int32_t index, const ScriptValue& value) {  \
        const int32_t v = Narrow_Nearest(Variable_ToReal(value));           \
        RoomBackgroundSlot* s = Slot(index);                                \
        if (!s) return false;                                               \
        s->field = v;                                                       \
        return true;                                                        \
    }
// The value is stored in single precision and widened again on reading, so a script that writes
// 0.1 reads back about 0.1000000015. Comparing such a variable with the number just written can
// therefore fail.
#define SLOT_FLOAT(name, field)                                             \
    bool Get_##name(CInstance*, int32_t index, ScriptValue& result) {       \
        const RoomBackgroundSlot* s = Slot(index);                          \
        result.SetReal(s ? s->field : 0.0f);                                \
        return true;                                                        \
    }                                                                       \
    bool Set_##name(CInstance*, int32_t index, const ScriptValue& value) {  \
        const float v = Narrow_Float(Variable_ToReal(value));               \
        RoomBackgroundSlot* s = Slot(index);                                \
        if (!s) return false;                                               \
        s->field = v;                                                       \
        return true;                                                        \
    }

// The first name is the script's variable and the second the slot field behind it. Both accessors
// of a pair must exist for the RW entry in the table to compile.
SLOT_FLAG(background_visible, visible)
SLOT_FLAG(background_foreground, foreground)
SLOT_INT(background_index, index)
SLOT_FLOAT(background_x, x)
SLOT_FLOAT(background_y, y)
SLOT_FLAG(background_htiled, htiled)
SLOT_FLAG(background_vtiled, vtiled)
SLOT_FLOAT(background_xscale, xscale)
SLOT_FLOAT(background_yscale, yscale)
SLOT_FLOAT(background_hspeed, hspeed)
SLOT_FLOAT(background_vspeed, vspeed)
SLOT_INT(background_blend, blend)  // read as signed
SLOT_FLOAT(background_alpha, alpha)

// The size of the background the slot names; 0 when it names none.
bool Get_background_width(CInstance*, int32_t index, ScriptValue& result) {
    const RoomBackgroundSlot* s = Slot(index);
    int32_t w = 0, h = 0;
    // The test for a null slot has to come first, because the call reads s->index. On failure w is
    // set to 0 again, in case the call changed it before giving up.
    if (!s || !VariableServices_Rooms().BackgroundSize(s->index, w, h)) w = 0;
    result.SetReal(w);
    return true;
}
bool Get_background_height(CInstance*, int32_t index, ScriptValue& result) {
    const RoomBackgroundSlot* s = Slot(index);
    int32_t w = 0, h = 0;
    // Same steps as for the width; here h is the output that counts and the one cleared on
    // failure.
    if (!s || !VariableServices_Rooms().BackgroundSize(s->index, w, h)) h = 0;
    result.SetReal(h);
    return true;
}

// ---------------------------------------------------------------------------
// Views: index 0 to 7, any other index means view 0. Writes to the rectangles
// and the angle make the world-space view bounds stale.

inline RoomView* View(int32_t index) {
    RoomSettings* r = Settings();
    if (!r) return nullptr;
    // Same folding as in Slot: -1 and 8 both select view 0, so a view write with a bad index
    // changes view 0 rather than failing.
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(kRoomViews)) index = 0;
    return &r->views[index];
}

// The narrow argument must return something that fits type, since its result is what gets stored.
// The bounds argument is a constant per variable. When it is true, the bounds are invalidated
// after the field is stored, so a recalculation sees the new value; this happens even if the value
// did not change.
#define VIEW_FIELD(name, field, type, narrow, bounds)                       \
    bool Get_##name(CInstance*, int32_t index, ScriptValue& result) {       \
        const RoomView* v = View(index);                                    \
        result.SetReal(v ? static_cast<double>(v->field) : 0.0);            \
        return true;                                                        \
    }                                                                       \
    bool Set_##name(CInstance*, int32_t index, const ScriptValue& value) {  \
        const type n = narrow(Variable_ToReal(value));                      \
        RoomView* v = View(index);                                          \
        if (!v) return false;                                               \
        v->field = n;                                                       \
        if (bounds) VariableServices_Graphics().InvalidateViewBounds();     \
        return true;                                                        \
    }

// Lets a flag pass through VIEW_FIELD, which wants one function from real to stored type. It
// yields 1 or 0, so view_visible reads back as one of these after a write.
inline uint8_t NarrowFlagByte(double d) { return Flag_Nearest(d) ? 1 : 0; }

// The last column follows the use of the field: the view rectangle, the port rectangle and the
// angle are marked true, the rest false. A new field that shapes the view's area needs true, or
// the graphics side would go on using stale bounds.
VIEW_FIELD(view_visible, visible, uint8_t, NarrowFlagByte, false)
VIEW_FIELD(view_xview, xview, float, Narrow_Float, true)
VIEW_FIELD(view_yview, yview, float, Narrow_Float, true)
VIEW_FIELD(view_wview, wview, float, Narrow_Float, true)
VIEW_FIELD(view_hview, hview, float, Narrow_Float, true)
VIEW_FIELD(view_xport, xport, int32_t, Narrow_Nearest, true)
VIEW_FIELD(view_yport, yport, int32_t, Narrow_Nearest, true)
VIEW_FIELD(view_wport, wport, int32_t, Narrow_Nearest, true)
VIEW_FIELD(view_hport, hport, int32_t, Narrow_Nearest, true)
VIEW_FIELD(view_angle, angle, float, Narrow_Float, true)
VIEW_FIELD(view_hborder, hborder, int32_t, Narrow_Nearest, false)
VIEW_FIELD(view_vborder, vborder, int32_t, Narrow_Nearest, false)
VIEW_FIELD(view_hspeed, hspeed, int32_t, Narrow_Nearest, false)
VIEW_FIELD(view_vspeed, vspeed, int32_t, Narrow_Nearest, false)
VIEW_FIELD(view_object, object, int32_t, Narrow_Nearest, false)
VIEW_FIELD(view_surface_id, surfaceId, int32_t, Narrow_Nearest, false)
VIEW_FIELD(view_camera, camera, int32_t, Narrow_Nearest, false)

bool Get_view_current(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(VariableServices_Graphics().ViewCurrent());
    return true;
}

// ---------------------------------------------------------------------------
// Game state

bool Get_score(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(g_GameState.score);
    return true;
}
bool Set_score(CInstance*, int32_t, const ScriptValue& value) {
    g_GameState.score = Narrow_Nearest(Variable_ToReal(value));
    return true;
}

// lives and health raise their event from inside the write, on every instance
// of the room, only when the value crosses from above 0 to none left.
bool Get_lives(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(g_GameState.lives);
    return true;
}
bool Set_lives(CInstance*, int32_t, const ScriptValue& value) {
    // Lives are rounded before the comparison, so going from 1 to 0.4 counts as none left.
    const int32_t lives = Narrow_Nearest(Variable_ToReal(value));
    const int32_t old = g_GameState.lives;
    // Stored before the event is raised, so that event code reading lives sees the new value. If
    // that code writes lives itself, the nested call compares with the value stored here, so going
    // from 0 to -1 raises nothing more. Nothing is stored after the event, so what the event code
    // wrote stays.
    g_GameState.lives = lives;
    if (old > 0 && lives < 1) VariableServices_Runner().PerformOnAll(kEventOther, kOtherNoMoreLives);
    return true;
}
bool Get_health(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(g_GameState.health);
    return true;
}
bool Set_health(CInstance*, int32_t, const ScriptValue& value) {
    const double health = Variable_ToReal(value);
    const double old = g_GameState.health;
    // Health keeps its fraction, so 0.4 still counts as alive, where lives would round it to 0. As
    // with lives, the store precedes the event: 5 to 0 raises it once, and a further write of -5
    // does not. A NaN fails both comparisons and raises nothing.
    g_GameState.health = health;
    if (old > 0.0 && health <= 0.0) VariableServices_Runner().PerformOnAll(kEventOther, kOtherNoMoreHealth);
    return true;
}

// Makes the getter alone. The setters are written out below because show_score has to record more
// than its flag.
#define STATE_FLAG(name, field)                                            \
    bool Get_##name(CInstance*, int32_t, ScriptValue& result) {            \
        result.SetReal(g_GameState.field ? 1.0 : 0.0);                     \
        return true;                                                       \
    }

STATE_FLAG(show_score, showScore)
STATE_FLAG(show_lives, showLives)
STATE_FLAG(show_health, showHealth)

bool Set_show_score(CInstance*, int32_t, const ScriptValue& value) {
    g_GameState.showScore = Flag_Nearest(Variable_ToReal(value)) ? 1 : 0;
    // Set on each write, even one that stores 0 or repeats the present value, so it tells a
    // script's choice from the default made in GameState_Init.
    g_GameState.showScoreSet = 1;
    return true;
}
bool Set_show_lives(CInstance*, int32_t, const ScriptValue& value) {
    g_GameState.showLives = Flag_Nearest(Variable_ToReal(value)) ? 1 : 0;
    return true;
}
bool Set_show_health(CInstance*, int32_t, const ScriptValue& value) {
    g_GameState.showHealth = Flag_Nearest(Variable_ToReal(value)) ? 1 : 0;
    return true;
}

// Captions are shared strings: the getter hands out a new reference, the
// setter takes one on a string value (other kinds are not taken as strings).
inline void PutCaption(ScriptValue& result, SharedString* caption) {
    // A caption is null after GameState_Shutdown or when creating its string failed.
    if (!caption) {
        result.SetString("");
        return;
    }
    // The old content must go before the fields are overwritten, or its reference would be lost.
    // If result already held this very caption, the string survives the release, because the game
    // state has its own reference.
    result.Free();
    RefCount_Increment(caption->refCount);
    // The value is put together by hand so that it shares the string instead of copying the text.
    // The reference added above now belongs to result, and the payload, flags and kind must all be
    // set to make it a proper string value.
    result.str = caption;
    result.flags = 0;
    result.kind = kKindString;
}

// A write of anything but a string is refused with false and the caption stays, whereas
// room_caption is cleared by such a write. GameState_SetCaption takes its own reference, so the
// caption outlives the script's value.
#define CAPTION(name, field)                                               \
    bool Get_##name(CInstance*, int32_t, ScriptValue& result) {            \
        PutCaption(result, g_GameState.field);                             \
        return true;                                                       \
    }                                                                      \
    bool Set_##name(CInstance*, int32_t, const ScriptValue& value) {       \
        if (value.Kind() != kKindString || !value.str) return false;       \
        GameState_SetCaption(g_GameState.field, value.str);                \
        return true;                                                       \
    }

CAPTION(caption_score, captionScore)
CAPTION(caption_lives, captionLives)
CAPTION(caption_health, captionHealth)

bool Get_transition_kind(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(g_GameState.transitionKind);
    return true;
}
// Room transitions are not carried out: every write is reported and undone.
bool SV_TransitionKind(CInstance*, int32_t, const ScriptValue& value) {
    g_GameState.transitionKind = Narrow_Nearest(Variable_ToReal(value));
    DebugConsole_Output(
        "BUG: Room transitions don't function well - setting to 0 - look at Variable_BuiltIn SV_TransitionKind() .\n");
    // Whatever was written, the next read gives 0: a script that stores 5 reads back 0, and the
    // write still reports success.
    g_GameState.transitionKind = 0;
    return true;
}
bool Get_transition_steps(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(0.0);
    return true;
}
// The value is dropped but the write succeeds, so a script that sets the steps carries on, and the
// getter goes on returning 0.
bool Set_transition_steps(CInstance*, int32_t, const ScriptValue&) { return true; }

// Pastes the name into both function names, so an entry compiles only if the macros or functions
// above have produced Get_ and Set_ for it.
#define RW(name) {#name, Get_##name, Set_##name}
#define RO(name) {#name, Get_##name, nullptr}

// The British spellings point at the same functions as the American ones, so both names work on
// the same field. The transition_kind entry is written out because its setter does not follow the
// Set_ naming.
const BuiltinVariableDef kDefs[] = {
    RW(room),
    RO(room_first),
    RO(room_last),
    {"transition_kind", Get_transition_kind, SV_TransitionKind},
    RW(transition_steps),
    RW(score),
    RW(lives),
    RW(health),
    RW(room_width),
    RW(room_height),
    RW(room_caption),
    RW(room_speed),
    RW(room_persistent),
    RW(background_color),
    RW(background_showcolor),
    {"background_colour", Get_background_color, Set_background_color},
    {"background_showcolour", Get_background_showcolor, Set_background_showcolor},
    RW(background_visible),
    RW(background_foreground),
    RW(background_index),
    RW(background_x),
    RW(background_y),
    RO(background_width),
    RO(background_height),
    RW(background_htiled),
    RW(background_vtiled),
    RW(background_xscale),
    RW(background_yscale),
    RW(background_hspeed),
    RW(background_vspeed),
    RW(background_blend),
    RW(background_alpha),
    RW(view_enabled),
    RO(view_current),
    RW(view_visible),
    RW(view_xview),
    RW(view_yview),
    RW(view_wview),
    RW(view_hview),
    RW(view_xport),
    RW(view_yport),
    RW(view_wport),
    RW(view_hport),
    RW(view_angle),
    RW(view_hborder),
    RW(view_vborder),
    RW(view_hspeed),
    RW(view_vspeed),
    RW(view_object),
    RW(view_surface_id),
    RW(view_camera),
    RW(show_score),
    RW(show_lives),
    RW(show_health),
    RW(caption_score),
    RW(caption_lives),
    RW(caption_health),
};

}  // namespace

BuiltinVariableDefTable RoomVariables_Defs() {
    // The entry count is derived from the array, so it follows the table. The returned pointer
    // refers to static data that stays valid for the whole run.
    return {kDefs, static_cast<int32_t>(sizeof kDefs / sizeof kDefs[0])};
}
