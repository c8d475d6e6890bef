// The action_* built-ins. Most forward to the built-in routine that already
// does the work (looked up once by name, so dialogs and high scores that their
// own modules fill in later are reached too); the relative flag shifts
// positions and adds values before the call.
#include "engine/builtins/ActionBuiltins.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "engine/builtins/PlatformBuiltins.h"
#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/ScriptValue.h"
#include "engine/code/ValueCompare.h"
#include "engine/draw/BackgroundTable.h"
#include "engine/function/RandomSeed.h"
#include "engine/graphics/Primitives.h"
#include "engine/input/InputState.h"
#include "engine/object/Instance.h"
#include "engine/object/ObjectDef.h"
#include "engine/object/RoomInstances.h"
#include "engine/particle/ParticleEffects.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/platform/Timing.h"
#include "engine/room/CollisionQueries.h"
#include "engine/room/InstanceLifecycle.h"
#include "engine/room/RoomEvents.h"
#include "engine/runstate/RunnerHooks.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/sound/AudioMain.h"
#include "engine/sound/LegacySoundTable.h"
#include "engine/sound/LegacyWaves.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteTable.h"
#include "engine/system/WindowState.h"
#include "engine/variable/GameStateVariables.h"
#include "engine/variable/VariableServices.h"

namespace action_builtins {
namespace {

// The blend colour that A_DrawSprite and A_DrawBackground pass, along with scale 1 and alpha 1, so
// that the picture is drawn as it is stored.
constexpr uint32_t kWhite = 0xFFFFFF;

// The one particle system shared by the particle actions. It is -1 until EnsureSystem makes it and
// again after A_PartsystDestroy. A handle of 0 or above can still be stale, so its users pair the
// range test with ParticleSystem_Exists.
int32_t g_system = -1;
// Particle type handles by slot. The actions take slot numbers as arguments and turn them into
// handles here; a negative entry is an empty slot, which TypeOfSlot can fill.
int32_t g_types[kActionSlotCount];
// Emitter handles by slot, for emitters made inside g_system. A negative entry counts as no
// emitter: A_PartemitCreate makes one there, while A_PartemitEmit reports an error.
int32_t g_emitters[kActionSlotCount];

// Returns a reference, so A_SetRelative can assign through it and the helpers can read it. No
// action clears the flag after using it: it holds for every later action until it is set again.
bool& Relative() { return VariableServices_Runner().actionRelative; }

// ---------------------------------------------------------------------------
// Calls of other built-ins by name

// A built-in found by name on first use; the index is checked against the name
// each call, since tests rebuild the table.
class Core {
public:
    // Keeps the pointer and not a copy, so the name must outlive the object; the string literals
    // used below do. The constructor is constexpr, so the objects at namespace scope need no
    // start-up code, and the table is not touched until the first call.
    explicit constexpr Core(const char* name) : m_name(name) {}
    // Costs one string compare while the remembered row still carries the name, and a scan of the
    // table otherwise. The routine pointer is read from the row on each call and never kept, so a
    // routine put into the same row later takes effect.
    BuiltinRoutine Routine() {
        // The order of the tests matters: the index must be known to lie inside the table before
        // its entry is read. A table rebuilt with fewer rows fails the count test, and one rebuilt
        // in another order fails the name test.
        if (m_index < 0 || m_index >= g_BuiltinTable.count ||
            std::strcmp(g_BuiltinTable.entries[m_index].name, m_name) != 0) {
            // Forgetting the old index first makes a failed scan return null and not a stale row.
            // The next call scans again, so a name registered later is still found.
            m_index = -1;
            for (int32_t i = 0; i < g_BuiltinTable.count; ++i) {
                if (std::strcmp(g_BuiltinTable.entries[i].name, m_name) == 0) {
                    m_index = i;
                    break;
                }
            }
            if (m_index < 0) return nullptr;
        }
        return g_BuiltinTable.entries[m_index].routine;
    }

private:
    const char* m_name;
    int32_t m_index = -1;
};

// An argument for a forwarded call: a number, or a value passed through as it
// stands (the called routine never releases its arguments).
struct Arg {
    Arg(double d) { value.InitUnset(); value.SetReal(d); }  // NOLINT: numbers convert implicitly
    // The original must stay alive until the forwarded call returns, as the action's own args and
    // the local text values do.
    Arg(const ScriptValue& v) : value(v) {}                 // NOLINT: shallow, not released
    ScriptValue value;
};

// The longest lists forwarded below hold nine values (draw_sprite_ext and draw_rectangle_colour).
// Forward silently drops what comes after the twelfth, so a longer list needs this raised first.
constexpr int kMaxForwarded = 12;

// Runs the routine into result; nothing when the routine is missing.
void Forward(Core& core, ScriptValue& result, CInstance* self, CInstance* other, std::initializer_list<Arg> list) {
    // A missing routine leaves result exactly as the caller set it. Callers that read the result
    // therefore store a default before the call, such as the 0 in ForwardReal and A_IfQuestion.
    BuiltinRoutine routine = core.Routine();
    if (!routine) return;
    ScriptValue args[kMaxForwarded];
    int n = 0;
    for (const Arg& a : list) {
        if (n < kMaxForwarded) args[n++] = a.value;
    }
    // The routine is given the number of values in the list, not the action's own argc, so
    // optional arguments of the target depend on what the action lists.
    routine(result, self, other, n, args);
}

// The forwarded call's result is dropped (released after use).
void ForwardQuiet(Core& core, CInstance* self, CInstance* other, std::initializer_list<Arg> list) {
    // The routine writes into a local value, so the action's own result is not touched by whatever
    // the forwarded built-in returns.
    ScriptValue scratch;
    scratch.InitUnset();
    scratch.SetReal(0.0);
    Forward(core, scratch, self, other, list);
    scratch.Free();
}

// Calls a built-in for its number. A missing routine gives 0, and so does a result that is neither
// a real nor a boolean, such as a string.
double ForwardReal(Core& core, CInstance* self, CInstance* other, std::initializer_list<Arg> list) {
    ScriptValue scratch;
    scratch.InitUnset();
    scratch.SetReal(0.0);
    Forward(core, scratch, self, other, list);
    // The number is read before Free releases the value. Booleans are read from the same field as
    // reals, so both kinds need just this one test.
    const double d = scratch.Kind() == kKindReal || scratch.Kind() == kKindBool ? scratch.real : 0.0;
    scratch.Free();
    return d;
}

Core kSpriteExists{"sprite_exists"};
Core kSpriteWidth{"sprite_get_width"};
Core kFileExists{"file_exists"};
Core kString{"string"};

// Asks through the built-in, with no instance, and compares with 0.5 to turn its number into a yes
// or no. A missing sprite_exists therefore means that no sprite exists.
bool SpriteExists(int32_t sprite) { return ForwardReal(kSpriteExists, nullptr, nullptr, {double(sprite)}) > 0.5; }

// Called after message, question, video and information actions, so that input gathered before or
// during them does not carry over into the code that runs next.
void ClearInput() { IO_ClearInputState(); }

// ---------------------------------------------------------------------------
// Helpers

float RelX(CInstance* self, float x) { return Relative() && Instance_IsGame(self) ? x + self->x : x; }
// Like RelX, shifts only when the flag is set and self is a game instance; without an instance the
// coordinate counts as absolute. With self->y at 50, an argument of 10 gives 60 when relative and
// 10 when not.
float RelY(CInstance* self, float y) { return Relative() && Instance_IsGame(self) ? y + self->y : y; }
// Unlike RelX and RelY this does not look at self, so callers that take current from an instance
// must check the instance themselves first.
float RelAdd(float current, float value) { return Relative() ? current + value : value; }

void SetResultBool(ScriptValue& result, bool b) { result.SetReal(b ? 1.0 : 0.0); }

// Without a current room the size is 0, so A_MoveRandom then draws from an empty range when there
// is no sprite, and A_HighscoreShow centres its box on the origin.
int32_t RoomWidth() { return CurrentRoom ? CurrentRoom->width : 0; }
int32_t RoomHeight() { return CurrentRoom ? CurrentRoom->height : 0; }

// The sign is tested first, so a negative index never reaches Object_Get.
bool ObjectExists(int32_t objectIndex) {
    return objectIndex >= 0 && Object_Get(objectIndex) != nullptr;
}

// Adds the instance, gives it its motion, then runs Pre-Create and Create as
// instance_create does.
void CreateInstance(int32_t objectIndex, float x, float y, bool moving, float speed, float direction) {
    // Checked before the room is touched: a bad index prints an error and leaves no half-made
    // instance behind.
    if (!ObjectExists(objectIndex)) {
        char text[80];
        std::snprintf(text, sizeof text, "Creating instance for non-existing object: %d", objectIndex);
        Error_Report(text, false);
        return;
    }
    CInstance* instance = Room_AddInstance(CurrentRoom, x, y, objectIndex);
    if (!instance) return;
    // Motion is set before the events run, so the Create code sees the speed and direction and has
    // the last word if it changes them.
    if (moving) {
        instance->SetSpeed(speed);
        instance->SetDirection(direction);
    }
    RoomEvents_Perform(instance, instance, kEventPreCreate, 0);
    RoomEvents_Perform(instance, instance, kEventCreate, 0);
    // Set after both events have run, so code inside Pre-Create and Create still sees the instance
    // without this flag.
    instance->instanceFlags |= kInstanceCreated;
}

// Turns a slot number into a type handle, or -1 for a slot outside the table. With make set, a
// negative entry first gets a new type, which stays in the slot; a filled slot is returned
// unchanged, so repeated actions adjust the same type.
int32_t TypeOfSlot(int32_t slot, bool make) {
    if (slot < 0 || slot >= kActionSlotCount) return -1;
    if (make && g_types[slot] < 0) g_types[slot] = ParticleType_Create();
    return g_types[slot];
}

// Used where the slot number indexes a table directly; it must come before that access, since the
// numbers come straight from script arguments.
bool SlotInRange(int32_t slot) { return slot >= 0 && slot < kActionSlotCount; }

// The existence test matters as much as the sign: the system may have been destroyed through its
// handle elsewhere, and the old number would then refer to nothing. Actions that reach the system
// through this never see a missing one.
void EnsureSystem() {
    if (g_system < 0 || !ParticleSystem_Exists(g_system)) g_system = ParticleSystem_Create(-1, true);
}

// The type of the slot in the first argument (made when the slot is empty),
// after making the system when it is missing; -1 for a slot outside the table.
int32_t SlotType(const ScriptValue* args) {
    // The system is made even when the slot turns out to be outside the table. Callers test for a
    // negative type before they use it.
    EnsureSystem();
    return TypeOfSlot(Arg_GetInt32(args, 0), true);
}

// Draws text at (x, y) through draw_text.
Core kDrawText{"draw_text"};
// Passes no instance, so draw_text gets null for self and other. The value goes on as it stands
// and stays owned by the caller.
void DrawText(float x, float y, const ScriptValue& text) { ForwardQuiet(kDrawText, nullptr, nullptr, {x, y, text}); }

// The caption's text followed by the number, as one string value.
void DrawCaptionNumber(CInstance* self, ScriptValue* args, int32_t number) {
    // With the caption "Score: " and the number 120 this draws "Score: 120". The caption may be
    // any value, since the string built-in turns it into text first; if no text comes back, the
    // number is drawn alone.
    ScriptValue caption;
    caption.InitUnset();
    caption.SetReal(0.0);
    Forward(kString, caption, nullptr, nullptr, {args[2]});
    // Points into caption's own text, so caption must not be freed before the bytes have been
    // copied below.
    const char* head = caption.Kind() == kKindString ? caption.GetStringText() : nullptr;
    // The longest int32_t, -2147483648, takes 11 characters and a terminator, so 16 bytes hold any
    // number.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", number);
    const size_t headLength = head ? std::strlen(head) : 0;
    char stackText[256];
    // Counting the whole of digits leaves room for the terminator. A caption of up to 239
    // characters fits the stack buffer (239 + 16 = 255, below 256); a longer one goes to the heap
    // and is deleted at the end.
    char* text = headLength + sizeof digits < sizeof stackText ? stackText : new char[headLength + sizeof digits];
    if (head) std::memcpy(text, head, headLength);
    std::strcpy(text + headLength, digits);
    ScriptValue value;
    value.InitUnset();
    value.SetString(text);
    DrawText(RelX(self, Arg_GetFloat(args, 0)), RelY(self, Arg_GetFloat(args, 1)), value);
    // The value is freed before the buffer it was made from, so the order holds whether or not
    // SetString keeps its own copy.
    value.Free();
    caption.Free();
    if (text != stackText) delete[] text;
}

// The operation codes of the score, life, health and instance count questions: 1 is less than, 2
// is greater than, and any other code is equality. The equality is exact, so a health of 49.5 does
// not equal 50.
bool Compare3(double current, double value, int32_t operation) {
    if (operation == 1) return current < value;
    if (operation == 2) return value < current;
    return current == value;
}

// Gives each action the same parameter list, so that its name can stand in the registration table
// as a routine. Both macros are undefined again after the last action.
#define ACTION(name) void name(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
#define UNUSED_ACTION_ARGS \
    (void)result;          \
    (void)self;            \
    (void)other;           \
    (void)argc;            \
    (void)args

// ---------------------------------------------------------------------------
// Instances and rooms

ACTION(A_CreateObject) {
    // The two trailing zeros are ignored, because the moving flag is false.
    UNUSED_ACTION_ARGS;
    CreateInstance(Arg_GetInt32(args, 0), RelX(self, Arg_GetFloat(args, 1)), RelY(self, Arg_GetFloat(args, 2)), false,
                   0, 0);
}

ACTION(A_CreateObjectMotion) {
    UNUSED_ACTION_ARGS;
    CreateInstance(Arg_GetInt32(args, 0), RelX(self, Arg_GetFloat(args, 1)), RelY(self, Arg_GetFloat(args, 2)), true,
                   Arg_GetFloat(args, 3), Arg_GetFloat(args, 4));
}

// Picks one of up to four objects. Entries that do not exist are drawn again, so the existing ones
// share the odds evenly: with two valid entries each has one chance in two. An object listed twice
// counts twice.
ACTION(A_CreateObjectRandom) {
    UNUSED_ACTION_ARGS;
    int32_t objects[4];
    bool any = false;
    for (int i = 0; i < 4; ++i) {
        objects[i] = Arg_GetInt32(args, i);
        any = any || ObjectExists(objects[i]);
    }
    // Without this return the loop below would never end, as it draws until it hits an object that
    // exists.
    if (!any) return;
    int32_t chosen;
    do {
        chosen = objects[Random_Below(4)];
    } while (!ObjectExists(chosen));
    CreateInstance(chosen, RelX(self, Arg_GetFloat(args, 4)), RelY(self, Arg_GetFloat(args, 5)), false, 0, 0);
}

Core kInstanceChange{"instance_change"};
ACTION(A_ChangeObject) {
    UNUSED_ACTION_ARGS;
    ForwardQuiet(kInstanceChange, self, other, {args[0], args[1]});
}

ACTION(A_KillObject) {
    UNUSED_ACTION_ARGS;
    Command_DestroyInstance(self);
}

ACTION(A_KillPosition) {
    UNUSED_ACTION_ARGS;
    // Works without an instance too: RelX and RelY then return the plain room coordinates.
    Command_PositionDestroy(RelX(self, Arg_GetFloat(args, 0)), RelY(self, Arg_GetFloat(args, 1)));
}

Core kRoomGoto{"room_goto"};
Core kRoomRestart{"room_restart"};
Core kRoomGotoNext{"room_goto_next"};
Core kRoomGotoPrevious{"room_goto_previous"};
Core kGameEnd{"game_end"};
Core kGameRestart{"game_restart"};
Core kGameSave{"game_save"};
Core kGameLoad{"game_load"};
// The room and game actions in this group pass their arguments on unchanged and drop the answer.
// The relative flag has no effect on them.
ACTION(A_AnotherRoom) { ForwardQuiet(kRoomGoto, self, other, {args[0]}); (void)result, (void)argc; }
ACTION(A_CurrentRoom) { ForwardQuiet(kRoomRestart, self, other, {}); (void)result, (void)argc, (void)args; }
ACTION(A_NextRoom) { ForwardQuiet(kRoomGotoNext, self, other, {}); (void)result, (void)argc, (void)args; }
ACTION(A_PreviousRoom) { ForwardQuiet(kRoomGotoPrevious, self, other, {}); (void)result, (void)argc, (void)args; }
ACTION(A_EndGame) { ForwardQuiet(kGameEnd, self, other, {}); (void)result, (void)argc, (void)args; }
ACTION(A_RestartGame) { ForwardQuiet(kGameRestart, self, other, {}); (void)result, (void)argc, (void)args; }
ACTION(A_SaveGame) { ForwardQuiet(kGameSave, self, other, {args[0]}); (void)result, (void)argc; }
ACTION(A_LoadGame) { ForwardQuiet(kGameLoad, self, other, {args[0]}); (void)result, (void)argc; }

ACTION(A_Inherited) {
    UNUSED_ACTION_ARGS;
    RoomEvents_PerformInherited(self, other);
}

Core kScriptExecute{"script_execute"};
ACTION(A_ExecuteScript) {
    UNUSED_ACTION_ARGS;
    // Forwards straight into result, so the script's return value becomes the action's. The six
    // arguments are passed on every time, whatever argc says.
    Forward(kScriptExecute, result, self, other, {args[0], args[1], args[2], args[3], args[4], args[5]});
}

// ---------------------------------------------------------------------------
// Motion

// Directions of the nine mask positions; the centre (-1) stops.
constexpr float kMaskDirections[9] = {225, 270, 315, 180, -1, 0, 135, 90, 45};

// The mask is nine characters, one for each direction in kMaskDirections, with '1' marking an
// allowed one. The mask "100000001" picks 225 or 45 with equal chance; "000010000" allows just the
// centre and stops the instance.
ACTION(A_Move) {
    UNUSED_ACTION_ARGS;
    const char* mask = Arg_GetString(args, 0);
    // The length must be exactly nine, because the loop below indexes the mask with any number
    // from 0 to 8.
    if (!mask || std::strlen(mask) != 9) {
        Error_Report("Wrong argument to action_move().", false);
        return;
    }
    // A mask without a '1' does nothing and prints nothing. The test also guards the loop below,
    // which would otherwise never find an allowed position.
    if (!std::strchr(mask, '1') || !Instance_IsGame(self)) return;
    // The new speed is set before a direction is chosen. When the centre comes up it is
    // overwritten with 0, so a relative speed is lost in that case.
    self->SetSpeed(RelAdd(self->speed, Arg_GetFloat(args, 1)));
    int32_t position;
    do {
        position = Random_Below(9);
    } while (mask[position] != '1');
    // Only the centre entry is negative, so the sign alone tells stopping from moving.
    if (kMaskDirections[position] < 0) {
        self->SetDirection(0);
        self->SetSpeed(0);
    } else {
        self->SetDirection(kMaskDirections[position]);
    }
}

ACTION(A_SetMotion) {
    UNUSED_ACTION_ARGS;
    if (!Instance_IsGame(self)) return;
    if (Relative()) {
        // The relative form hands direction and speed to AddMotion together. Adding the two
        // numbers separately to the current direction and speed would give a different movement.
        self->AddMotion(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1));
    } else {
        self->SetDirection(Arg_GetFloat(args, 0));
        self->SetSpeed(Arg_GetFloat(args, 1));
    }
}

ACTION(A_SetHspeed) {
    UNUSED_ACTION_ARGS;
    // Goes through the setter, whereas gravity and friction below are written directly to their
    // fields.
    if (Instance_IsGame(self)) self->SetHspeed(RelAdd(self->hspeed, Arg_GetFloat(args, 0)));
}

ACTION(A_SetVspeed) {
    UNUSED_ACTION_ARGS;
    if (Instance_IsGame(self)) self->SetVspeed(RelAdd(self->vspeed, Arg_GetFloat(args, 0)));
}

ACTION(A_SetGravity) {
    UNUSED_ACTION_ARGS;
    if (!Instance_IsGame(self)) return;
    // Direction and strength are both added when relative. The sum is stored as it is: no wrapping
    // to a full circle takes place here.
    self->gravity_direction = RelAdd(self->gravity_direction, Arg_GetFloat(args, 0));
    self->gravity = RelAdd(self->gravity, Arg_GetFloat(args, 1));
}

ACTION(A_SetFriction) {
    UNUSED_ACTION_ARGS;
    if (Instance_IsGame(self)) self->friction = RelAdd(self->friction, Arg_GetFloat(args, 0));
}

ACTION(A_ReverseXdir) {
    UNUSED_ACTION_ARGS;
    if (Instance_IsGame(self)) self->SetHspeed(-self->hspeed);
}

ACTION(A_ReverseYdir) {
    UNUSED_ACTION_ARGS;
    if (Instance_IsGame(self)) self->SetVspeed(-self->vspeed);
}

// Only the target point is shifted by the relative flag; the speed in the third argument passes
// through unchanged.
Core kMoveTowardsPoint{"move_towards_point"};
ACTION(A_MovePoint) {
    UNUSED_ACTION_ARGS;
    ForwardQuiet(kMoveTowardsPoint, self, other,
                 {RelX(self, Arg_GetFloat(args, 0)), RelY(self, Arg_GetFloat(args, 1)), args[2]});
}

ACTION(A_MoveTo) {
    UNUSED_ACTION_ARGS;
    if (Instance_IsGame(self)) self->SetPosition(RelX(self, Arg_GetFloat(args, 0)), RelY(self, Arg_GetFloat(args, 1)));
}

ACTION(A_MoveStart) {
    UNUSED_ACTION_ARGS;
    if (Instance_IsGame(self)) self->SetPosition(self->xstart, self->ystart);
}

// A position in [lo, hi), snapped down to the snap; an empty range keeps lo.
int32_t RandomCoordinate(int32_t lo, int32_t hi, double snap) {
    // Draws a whole number from lo up to hi - 1, then rounds down to a multiple of snap: 100 with
    // a snap of 32 gives floor(3.125) = 3, so 96. A snap of 0 or less leaves the number as drawn.
    const int32_t span = hi - lo;
    double v = lo + (span > 0 ? Random_Below(span) : 0);
    if (snap > 0) v = snap * std::floor(v / snap);
    return static_cast<int32_t>(v);
}

// Tries random places until one is free. The range is shifted so that the bounding box, and not
// just the origin, is meant to fit in the room.
ACTION(A_MoveRandom) {
    UNUSED_ACTION_ARGS;
    if (!Instance_IsGame(self)) return;
    const double hsnap = Arg_GetReal(args, 0);
    const double vsnap = Arg_GetReal(args, 1);
    int32_t xmin = 0, xmax = RoomWidth(), ymin = 0, ymax = RoomHeight();
    if (SpriteExists(self->CollisionSpriteIndex())) {
        // The box is refreshed before its edges are read, because the distances below must match
        // the current position.
        self->RefreshBoundingBox();
        // The origin's distance from the left edge of its box is the smallest x. With x at 100, a
        // box from 84 to 116 and a room 640 wide, xmin is 100 - 84 = 16 and xmax is 100 + 640 -
        // 116 = 624.
        xmin = static_cast<int32_t>(std::lround(self->x - self->bbox.left));
        xmax = static_cast<int32_t>(std::lround(self->x + RoomWidth() - self->bbox.right));
        ymin = static_cast<int32_t>(std::lround(self->y - self->bbox.top));
        ymax = static_cast<int32_t>(std::lround(self->y + RoomHeight() - self->bbox.bottom));
    }
    // The limit keeps a crowded room from hanging the game. After 99 failures the instance stays
    // where it was, without an error.
    for (int attempt = 0; attempt < 99; ++attempt) {
        const float x = static_cast<float>(RandomCoordinate(xmin, xmax, hsnap));
        const float y = static_cast<float>(RandomCoordinate(ymin, ymax, vsnap));
        if (Command_PlaceFree(self, x, y)) {
            self->SetPosition(x, y);
            return;
        }
    }
}

Core kMoveContactSolid{"move_contact_solid"};
Core kMoveContactAll{"move_contact_all"};
ACTION(A_MoveContact) {
    UNUSED_ACTION_ARGS;
    // Both targets take the same two arguments, so the third argument only decides which built-in
    // receives them.
    ForwardQuiet(Arg_GetBool(args, 2) ? kMoveContactAll : kMoveContactSolid, self, other, {args[0], args[1]});
}

Core kMoveBounceSolid{"move_bounce_solid"};
Core kMoveBounceAll{"move_bounce_all"};
ACTION(A_Bounce) {
    UNUSED_ACTION_ARGS;
    ForwardQuiet(Arg_GetBool(args, 1) ? kMoveBounceAll : kMoveBounceSolid, self, other, {args[0]});
}

Core kMoveSnap{"move_snap"};
ACTION(A_Snap) {
    UNUSED_ACTION_ARGS;
    ForwardQuiet(kMoveSnap, self, other, {args[0], args[1]});
}

Core kMoveWrap{"move_wrap"};
ACTION(A_Wrap) {
    UNUSED_ACTION_ARGS;
    const int32_t d = Arg_GetInt32(args, 0);
    // Turns one direction code into two flags: 0 sends (1, 0), 1 sends (0, 1), 2 sends (1, 1), and
    // any other code sends (0, 0). The last value is fixed at 0.
    ForwardQuiet(kMoveWrap, self, other, {(d == 0 || d == 2) ? 1.0 : 0.0, (d == 1 || d == 2) ? 1.0 : 0.0, 0.0});
}

ACTION(A_Path) {
    UNUSED_ACTION_ARGS;
    // The arguments change order on the way: the third goes last, and the fourth is inverted
    // before it is passed. The two fixed numbers are the same ones A_PathEnd uses.
    if (Instance_IsGame(self))
        self->StartPath(Arg_GetInt32(args, 0), Arg_GetFloat(args, 1), 1.0f, 0.0f, !Arg_GetBool(args, 3),
                        Arg_GetInt32(args, 2));
}

ACTION(A_PathEnd) {
    UNUSED_ACTION_ARGS;
    // Ends a path by starting index -1 at speed 0, so beginning and ending go through the same
    // method.
    if (Instance_IsGame(self)) self->StartPath(-1, 0.0f, 1.0f, 0.0f, false, 0);
}

ACTION(A_PathPosition) {
    UNUSED_ACTION_ARGS;
    if (!Instance_IsGame(self)) return;
    // An instance with no path record counts as standing at position 0, so a relative change then
    // acts like an absolute one.
    const float current = self->pathTimeline ? self->pathTimeline->path_position : 0.0f;
    self->SetPathPosition(RelAdd(current, Arg_GetFloat(args, 0)));
}

ACTION(A_PathSpeed) {
    UNUSED_ACTION_ARGS;
    if (!Instance_IsGame(self)) return;
    const float current = self->pathTimeline ? self->pathTimeline->path_speed : 0.0f;
    self->SetPathSpeed(RelAdd(current, Arg_GetFloat(args, 0)));
}

Core kLinearStep{"mp_linear_step"};
Core kPotentialStep{"mp_potential_step"};
ACTION(A_LinearStep) {
    UNUSED_ACTION_ARGS;
    ForwardQuiet(kLinearStep, self, other,
                 {RelX(self, Arg_GetFloat(args, 0)), RelY(self, Arg_GetFloat(args, 1)), args[2], args[3]});
}
ACTION(A_PotentialStep) {
    UNUSED_ACTION_ARGS;
    // The fourth argument is reduced to 1 or 0 here, whereas A_LinearStep passes it on unchanged.
    ForwardQuiet(kPotentialStep, self, other,
                 {RelX(self, Arg_GetFloat(args, 0)), RelY(self, Arg_GetFloat(args, 1)), args[2],
                  Arg_GetReal(args, 3) > 0 ? 1.0 : 0.0});
}

ACTION(A_SetAlarm) {
    UNUSED_ACTION_ARGS;
    if (!Instance_IsGame(self)) return;
    const int32_t alarm = Arg_GetInt32(args, 1);
    int32_t steps = Arg_GetInt32(args, 0);
    const int32_t current = self->GetAlarm(alarm);
    // A negative reading is not added. With 10 steps left, a relative 5 gives 15; with the alarm
    // at -1 it gives 5 and not 4.
    if (Relative() && current >= 0) steps += current;
    self->SetAlarm(alarm, steps);
}

// ---------------------------------------------------------------------------
// Time lines

void StartTimeline(CInstance* self, int32_t timeline, float position) {
    // Shared by both ways of setting a time line. When no record can be had, it returns before the
    // index or the running flag changes. The position is written after the index, so the requested
    // position is the one that stands.
    InstancePathTimeline* record = self->EnsurePathTimeline();
    if (!record) return;
    self->SetTimelineIndex(timeline);
    record->timeline_position = position;
    self->instanceFlags |= kInstanceTimelineRunning;
}

ACTION(A_SetTimeline) {
    UNUSED_ACTION_ARGS;
    if (Instance_IsGame(self)) StartTimeline(self, Arg_GetInt32(args, 0), Arg_GetFloat(args, 1));
}

ACTION(A_TimelineSet) {
    UNUSED_ACTION_ARGS;
    if (!Instance_IsGame(self)) return;
    StartTimeline(self, Arg_GetInt32(args, 0), Arg_GetFloat(args, 1));
    // StartTimeline has just set the running flag, so a nonzero third argument must clear it
    // afterwards; before the call it would have no effect.
    if (Arg_GetInt32(args, 2) != 0) self->instanceFlags &= ~kInstanceTimelineRunning;
    // Just the value 1 turns looping on; any other number clears it. A_SetTimeline, by contrast,
    // leaves the loop flag as it was.
    if (Arg_GetInt32(args, 3) == 1) self->instanceFlags |= kInstanceTimelineLoops;
    else self->instanceFlags &= ~kInstanceTimelineLoops;
}

ACTION(A_TimelineStart) {
    UNUSED_ACTION_ARGS;
    if (Instance_IsGame(self)) self->instanceFlags |= kInstanceTimelineRunning;
}

ACTION(A_TimelinePause) {
    UNUSED_ACTION_ARGS;
    if (Instance_IsGame(self)) self->instanceFlags &= ~kInstanceTimelineRunning;
}

ACTION(A_TimelineStop) {
    UNUSED_ACTION_ARGS;
    if (!Instance_IsGame(self)) return;
    // Stopping rewinds to 0 as well as clearing the flag. A_TimelinePause keeps the position, so a
    // later start goes on from there.
    if (InstancePathTimeline* record = self->EnsurePathTimeline()) record->timeline_position = 0.0f;
    self->instanceFlags &= ~kInstanceTimelineRunning;
}

ACTION(A_SetTimelinePosition) {
    UNUSED_ACTION_ARGS;
    if (!Instance_IsGame(self)) return;
    // The current value is read before EnsurePathTimeline may create a record, so an instance
    // without one counts as -1 here. The speed action below follows the same rule.
    const float current = self->pathTimeline ? self->pathTimeline->timeline_position : -1.0f;
    const float value = RelAdd(current, Arg_GetFloat(args, 0));
    if (InstancePathTimeline* record = self->EnsurePathTimeline()) record->timeline_position = value;
}

ACTION(A_SetTimelineSpeed) {
    UNUSED_ACTION_ARGS;
    if (!Instance_IsGame(self)) return;
    const float current = self->pathTimeline ? self->pathTimeline->timeline_speed : -1.0f;
    const float value = RelAdd(current, Arg_GetFloat(args, 0));
    if (InstancePathTimeline* record = self->EnsurePathTimeline()) record->timeline_speed = value;
}

// ---------------------------------------------------------------------------
// Score, lives, health

ACTION(A_SetScore) {
    UNUSED_ACTION_ARGS;
    const int32_t v = Arg_GetInt32(args, 0);
    // The sum is taken on unsigned numbers, because signed overflow is undefined in C++.
    // 2147483647 plus 1 wraps to -2147483648.
    g_GameState.score = Relative() ? static_cast<int32_t>(static_cast<uint32_t>(g_GameState.score) + uint32_t(v)) : v;
}

ACTION(A_SetLife) {
    UNUSED_ACTION_ARGS;
    // The old number is kept because the event below depends on the change and not on the new
    // value alone.
    const int32_t before = g_GameState.lives;
    const int32_t v = Arg_GetInt32(args, 0);
    g_GameState.lives = Relative() ? static_cast<int32_t>(static_cast<uint32_t>(before) + uint32_t(v)) : v;
    // The event runs on the crossing from at least 1 to 0 or below. Going from 1 to 0 runs it;
    // going from 0 to -1 does not, so it cannot repeat while the lives stay at or below 0.
    if (before >= 1 && g_GameState.lives <= 0) RoomEvents_PerformOnAll(kEventOther, 6);
}

ACTION(A_SetHealth) {
    UNUSED_ACTION_ARGS;
    const double before = g_GameState.health;
    const double v = Arg_GetReal(args, 0);
    g_GameState.health = Relative() ? before + v : v;
    // The same crossing rule as for lives, but on a fraction: 0.5 still counts as above 0, so
    // falling from 0.5 to 0 runs the event.
    if (before > 0 && g_GameState.health <= 0) RoomEvents_PerformOnAll(kEventOther, 9);
}

ACTION(A_IfScore) {
    UNUSED_ACTION_ARGS;
    SetResultBool(result, Compare3(g_GameState.score, Arg_GetReal(args, 0), Arg_GetInt32(args, 1)));
}

ACTION(A_IfLife) {
    UNUSED_ACTION_ARGS;
    SetResultBool(result, Compare3(g_GameState.lives, Arg_GetReal(args, 0), Arg_GetInt32(args, 1)));
}

ACTION(A_IfHealth) {
    UNUSED_ACTION_ARGS;
    SetResultBool(result, Compare3(g_GameState.health, Arg_GetReal(args, 0), Arg_GetInt32(args, 1)));
}

ACTION(A_DrawScore) {
    UNUSED_ACTION_ARGS;
    DrawCaptionNumber(self, args, g_GameState.score);
}

ACTION(A_DrawLife) {
    UNUSED_ACTION_ARGS;
    DrawCaptionNumber(self, args, g_GameState.lives);
}

Core kDrawSprite{"draw_sprite"};
ACTION(A_DrawLifeImages) {
    UNUSED_ACTION_ARGS;
    const int32_t sprite = Arg_GetInt32(args, 2);
    // A missing sprite draws nothing and prints nothing, unlike A_DrawSprite, which reports it.
    if (!SpriteExists(sprite)) return;
    const float x = RelX(self, Arg_GetFloat(args, 0));
    const float y = RelY(self, Arg_GetFloat(args, 1));
    const double width = ForwardReal(kSpriteWidth, nullptr, nullptr, {double(sprite)});
    // One image for each life, a sprite width apart: with x at 10, a width of 16 and 3 lives they
    // stand at 10, 26 and 42. With 0 or fewer lives nothing is drawn.
    for (int32_t i = 0; i < g_GameState.lives; ++i)
        ForwardQuiet(kDrawSprite, self, other, {double(sprite), 0.0, x + i * width, double(y)});
}

ACTION(A_DrawHealth) {
    UNUSED_ACTION_ARGS;
    // Serves twice: as an index for the background colour and, when nonzero, as the switch that
    // asks for a background at all. An index above 16 therefore still asks for one, in black.
    const int32_t back = Arg_GetInt32(args, 4);
    uint32_t low, middle, high;
    Action_HealthBarColours(Arg_GetInt32(args, 5), low, middle, high);
    Draw_Healthbar(RelX(self, Arg_GetFloat(args, 0)), RelY(self, Arg_GetFloat(args, 1)),
                   RelX(self, Arg_GetFloat(args, 2)), RelY(self, Arg_GetFloat(args, 3)),
                   static_cast<float>(g_GameState.health), Action_HealthBackColour(back), low, middle, high, 0,
                   back != 0, true);
}

// A value that is not a string, or has none attached, leaves the caption as it was. Scripts can
// change the visibility flags without retyping the texts.
void SetCaptionFrom(SharedString*& caption, const ScriptValue& value) {
    if (value.Kind() == kKindString && value.str) GameState_SetCaption(caption, value.str);
}

ACTION(A_SetCaption) {
    UNUSED_ACTION_ARGS;
    g_GameState.showScore = Arg_GetBool(args, 0) ? 1 : 0;
    g_GameState.showScoreSet = 1;
    SetCaptionFrom(g_GameState.captionScore, args[1]);
    g_GameState.showLives = Arg_GetBool(args, 2) ? 1 : 0;
    SetCaptionFrom(g_GameState.captionLives, args[3]);
    g_GameState.showHealth = Arg_GetBool(args, 4) ? 1 : 0;
    SetCaptionFrom(g_GameState.captionHealth, args[5]);
}

Core kDrawHighscore{"draw_highscore"};
Core kHighscoreClear{"highscore_clear"};
ACTION(A_HighscoreShow) {
    UNUSED_ACTION_ARGS;
    // A box of 200 by 200 around the middle of the room: 640 by 480 gives (220, 140) to (420,
    // 340).
    const double cx = RoomWidth() / 2.0, cy = RoomHeight() / 2.0;
    ForwardQuiet(kDrawHighscore, self, other, {cx - 100, cy - 100, cx + 100, cy + 100});
}

ACTION(A_HighscoreClear) {
    UNUSED_ACTION_ARGS;
    ForwardQuiet(kHighscoreClear, self, other, {});
}

// ---------------------------------------------------------------------------
// Questions

ACTION(A_If) {
    UNUSED_ACTION_ARGS;
    // The number is returned as it is and not reduced to 0 or 1; judging it is left to the caller.
    result.SetReal(Arg_GetReal(args, 0));
}

ACTION(A_IfVariable) {
    UNUSED_ACTION_ARGS;
    // One comparison serves all five operations through its sign. It allows for a small
    // difference, so two nearly equal numbers count as equal here, unlike in Compare3.
    const int c = Value_CompareWithEpsilon(args[0], args[1], false);
    bool answer;
    switch (Arg_GetInt32(args, 2)) {
        case 1: answer = c < 0; break;
        case 2: answer = c > 0; break;
        case 3: answer = c <= 0; break;
        case 4: answer = c >= 0; break;
        // Code 0 and every unlisted code test for equality, so an unknown operation still gives an
        // answer.
        default: answer = c == 0; break;
    }
    SetResultBool(result, answer);
}

Core kInstanceNumber{"instance_number"};
ACTION(A_IfNumber) {
    UNUSED_ACTION_ARGS;
    const double n = ForwardReal(kInstanceNumber, self, other, {args[0]});
    SetResultBool(result, Compare3(n, Arg_GetReal(args, 1), Arg_GetInt32(args, 2)));
}

ACTION(A_IfDice) {
    UNUSED_ACTION_ARGS;
    const double sides = Arg_GetReal(args, 0);
    // With one side or fewer the answer is yes without drawing a random number, which also keeps a
    // range of zero or less away from Random_Below.
    if (sides <= 1) {
        result.SetReal(1.0);
        return;
    }
    SetResultBool(result, Random_Below(static_cast<int32_t>(std::lround(sides * 1000))) < 1001);
}

// Measures the distance to the nearest multiple of snap, on either side. With a snap of 32,
// 63.9995 is 0.0005 from 64 and counts as aligned. A snap of 0 or less sets no condition and is
// tested first, which avoids dividing by zero.
bool Aligned(double coordinate, double snap) {
    if (snap <= 0) return true;
    return std::fabs(coordinate - snap * std::round(coordinate / snap)) < 0.001;
}

ACTION(A_IfAligned) {
    UNUSED_ACTION_ARGS;
    // Without a game instance the result is left as the caller set it. The collision, empty place
    // and object questions below do the same.
    if (!Instance_IsGame(self)) return;
    SetResultBool(result, Aligned(self->x, Arg_GetReal(args, 0)) && Aligned(self->y, Arg_GetReal(args, 1)));
}

// One test serves two opposite questions: A_IfCollision negates it and A_IfEmpty returns it. A
// nonzero third argument chooses Command_PlaceEmpty, and zero chooses Command_PlaceFree.
bool PlaceIsFree(CInstance* self, ScriptValue* args) {
    const float x = RelX(self, Arg_GetFloat(args, 0));
    const float y = RelY(self, Arg_GetFloat(args, 1));
    return Arg_GetReal(args, 2) != 0 ? Command_PlaceEmpty(self, x, y, -3) : Command_PlaceFree(self, x, y);
}

ACTION(A_IfCollision) {
    UNUSED_ACTION_ARGS;
    if (Instance_IsGame(self)) SetResultBool(result, !PlaceIsFree(self, args));
}

ACTION(A_IfEmpty) {
    UNUSED_ACTION_ARGS;
    if (Instance_IsGame(self)) SetResultBool(result, PlaceIsFree(self, args));
}

ACTION(A_IfObject) {
    UNUSED_ACTION_ARGS;
    if (Instance_IsGame(self))
        SetResultBool(result, Command_PlaceMeeting(self, RelX(self, Arg_GetFloat(args, 1)),
                                                   RelY(self, Arg_GetFloat(args, 2)), Arg_GetInt32(args, 0)));
}

ACTION(A_IfMouse) {
    UNUSED_ACTION_ARGS;
    const int32_t button = Arg_GetInt32(args, 0);
    // For buttons 1 to 3 a release also counts, so a short click is still noticed once the button
    // is up. Any other number asks whether no button is down.
    if (button >= 1 && button <= 3)
        SetResultBool(result, Mouse_ButtonHeld(button, 0) || Mouse_ButtonReleased(button, 0));
    else
        SetResultBool(result, Mouse_GetButton(0) == 0);
}

Core kShowQuestion{"show_question"};
ACTION(A_IfQuestion) {
    UNUSED_ACTION_ARGS;
    // The default answer is no, which stands if show_question is not in the table.
    result.SetReal(0.0);
    Forward(kShowQuestion, result, self, other, {args[0]});
    ClearInput();
}

Core kRoomNext{"room_next"};
Core kRoomPrevious{"room_previous"};
ACTION(A_IfNextRoom) {
    UNUSED_ACTION_ARGS;
    // The built-in gives a room index, and a negative one means there is none. Room 0 is valid, so
    // the test must include 0.
    SetResultBool(result, ForwardReal(kRoomNext, self, other, {double(CurrentRoomIndex)}) >= 0);
}
ACTION(A_IfPreviousRoom) {
    UNUSED_ACTION_ARGS;
    SetResultBool(result, ForwardReal(kRoomPrevious, self, other, {double(CurrentRoomIndex)}) >= 0);
}

Core kAudioIsPlaying{"audio_is_playing"};
ACTION(A_IfSound) {
    UNUSED_ACTION_ARGS;
    const int32_t sound = Arg_GetInt32(args, 0);
    // Two sound systems exist side by side. The newer one is asked by sound index through its
    // built-in; the older one needs the file name and hardware id from its own record. A sound
    // without such a record counts as not playing.
    if (Audio_NewAudio()) {
        SetResultBool(result, ForwardReal(kAudioIsPlaying, self, other, {double(sound)}) > 0.5);
        return;
    }
    CLegacySound* s = Sound_Get(sound);
    SetResultBool(result, s && Wave_IsPlaying(s->FileName(), s->GetHardwareId()));
}

// ---------------------------------------------------------------------------
// Drawing

Core kDrawSpriteExt{"draw_sprite_ext"};
ACTION(A_DrawSprite) {
    UNUSED_ACTION_ARGS;
    const int32_t sprite = Arg_GetInt32(args, 0);
    if (!SpriteExists(sprite)) {
        Error_Report("Trying to draw a non-existing sprite.", false);
        return;
    }
    double subimage = Arg_GetReal(args, 3);
    // A negative subimage means the frame the instance is showing now, or frame 0 when there is no
    // instance.
    if (subimage < 0) subimage = Instance_IsGame(self) ? self->image_index : 0;
    ForwardQuiet(kDrawSpriteExt, self, other,
                 {double(sprite), subimage, RelX(self, Arg_GetFloat(args, 1)), RelY(self, Arg_GetFloat(args, 2)), 1.0,
                  1.0, 0.0, double(kWhite), 1.0});
}

Core kDrawBackgroundExt{"draw_background_ext"};
Core kDrawBackgroundTiledExt{"draw_background_tiled_ext"};
ACTION(A_DrawBackground) {
    UNUSED_ACTION_ARGS;
    const int32_t background = Arg_GetInt32(args, 0);
    if (!Background_Get(background)) {
        Error_Report("Trying to draw a non-existing background.", false);
        return;
    }
    const float x = RelX(self, Arg_GetFloat(args, 1));
    const float y = RelY(self, Arg_GetFloat(args, 2));
    // The two targets differ in their argument lists: the tiled one has no rotation, so its list
    // is one value shorter. The lists must not be swapped.
    if (Arg_GetReal(args, 3) > 0)
        ForwardQuiet(kDrawBackgroundTiledExt, self, other, {double(background), x, y, 1.0, 1.0, double(kWhite), 1.0});
    else
        ForwardQuiet(kDrawBackgroundExt, self, other, {double(background), x, y, 1.0, 1.0, 0.0, double(kWhite), 1.0});
}

ACTION(A_DrawText) {
    UNUSED_ACTION_ARGS;
    DrawText(RelX(self, Arg_GetFloat(args, 1)), RelY(self, Arg_GetFloat(args, 2)), args[0]);
}

Core kDrawTextTransformed{"draw_text_transformed"};
ACTION(A_DrawTextTransformed) {
    UNUSED_ACTION_ARGS;
    ForwardQuiet(kDrawTextTransformed, self, other,
                 {RelX(self, Arg_GetFloat(args, 1)), RelY(self, Arg_GetFloat(args, 2)), args[0], args[3], args[4],
                  args[5]});
}

ACTION(A_DrawVariable) {
    UNUSED_ACTION_ARGS;
    // Converts the value with the string built-in first, so that draw_text gets text for any kind
    // of value. The text is freed after it has been drawn.
    ScriptValue text;
    text.InitUnset();
    text.SetReal(0.0);
    Forward(kString, text, nullptr, nullptr, {args[0]});
    DrawText(RelX(self, Arg_GetFloat(args, 1)), RelY(self, Arg_GetFloat(args, 2)), text);
    text.Free();
}

Core kDrawRectangle{"draw_rectangle"};
Core kDrawEllipse{"draw_ellipse"};
Core kDrawLine{"draw_line"};
Core kDrawArrow{"draw_arrow"};
Core kDrawRectangleColour{"draw_rectangle_colour"};
Core kDrawEllipseColour{"draw_ellipse_colour"};

ACTION(A_DrawRectangle) {
    UNUSED_ACTION_ARGS;
    ForwardQuiet(kDrawRectangle, self, other,
                 {RelX(self, Arg_GetFloat(args, 0)), RelY(self, Arg_GetFloat(args, 1)),
                  RelX(self, Arg_GetFloat(args, 2)), RelY(self, Arg_GetFloat(args, 3)),
                  Arg_GetReal(args, 4) > 0 ? 1.0 : 0.0});
}

ACTION(A_DrawEllipse) {
    UNUSED_ACTION_ARGS;
    ForwardQuiet(kDrawEllipse, self, other,
                 {RelX(self, Arg_GetFloat(args, 0)), RelY(self, Arg_GetFloat(args, 1)),
                  RelX(self, Arg_GetFloat(args, 2)), RelY(self, Arg_GetFloat(args, 3)), args[4]});
}

ACTION(A_DrawLine) {
    UNUSED_ACTION_ARGS;
    ForwardQuiet(kDrawLine, self, other,
                 {RelX(self, Arg_GetFloat(args, 0)), RelY(self, Arg_GetFloat(args, 1)),
                  RelX(self, Arg_GetFloat(args, 2)), RelY(self, Arg_GetFloat(args, 3))});
}

ACTION(A_DrawArrow) {
    UNUSED_ACTION_ARGS;
    ForwardQuiet(kDrawArrow, self, other,
                 {RelX(self, Arg_GetFloat(args, 0)), RelY(self, Arg_GetFloat(args, 1)),
                  RelX(self, Arg_GetFloat(args, 2)), RelY(self, Arg_GetFloat(args, 3)), args[4]});
}

// The built-in takes its corner colours clockwise from the top left. Horizontal sends c1, c2, c2,
// c1, so left and right differ; vertical sends c1, c1, c2, c2, so top and bottom differ. The last
// 0 asks for a filled rectangle.
void Gradient(CInstance* self, CInstance* other, ScriptValue* args, bool horizontal) {
    const ScriptValue& c1 = args[4];
    const ScriptValue& c2 = args[5];
    ForwardQuiet(kDrawRectangleColour, self, other,
                 {RelX(self, Arg_GetFloat(args, 0)), RelY(self, Arg_GetFloat(args, 1)),
                  RelX(self, Arg_GetFloat(args, 2)), RelY(self, Arg_GetFloat(args, 3)), c1, horizontal ? c2 : c1, c2,
                  horizontal ? c1 : c2, 0.0});
}

ACTION(A_DrawGradientHor) {
    UNUSED_ACTION_ARGS;
    Gradient(self, other, args, true);
}

ACTION(A_DrawGradientVert) {
    UNUSED_ACTION_ARGS;
    Gradient(self, other, args, false);
}

ACTION(A_DrawEllipseGradient) {
    UNUSED_ACTION_ARGS;
    ForwardQuiet(kDrawEllipseColour, self, other,
                 {RelX(self, Arg_GetFloat(args, 0)), RelY(self, Arg_GetFloat(args, 1)),
                  RelX(self, Arg_GetFloat(args, 2)), RelY(self, Arg_GetFloat(args, 3)), args[4], args[5], 0.0});
}

Core kDrawSetColour{"draw_set_colour"};
Core kDrawSetFont{"draw_set_font"};
Core kDrawSetHalign{"draw_set_halign"};
ACTION(A_Colour) {
    UNUSED_ACTION_ARGS;
    ForwardQuiet(kDrawSetColour, self, other, {args[0]});
}

ACTION(A_Font) {
    UNUSED_ACTION_ARGS;
    ForwardQuiet(kDrawSetFont, self, other, {args[0]});
    // The second argument of the font action is the horizontal alignment, which stays in force for
    // later text drawing just as the font does.
    ForwardQuiet(kDrawSetHalign, self, other, {args[1]});
}

ACTION(A_SpriteSet) {
    UNUSED_ACTION_ARGS;
    if (!Instance_IsGame(self)) return;
    Command_SetSprite(self, Arg_GetInt32(args, 0));
    const float subimage = Arg_GetFloat(args, 1);
    // A negative subimage keeps the frame as it stands after the sprite change, while the speed
    // below is written every time. Both come after Command_SetSprite, so the values asked for are
    // the last ones written.
    if (subimage >= 0) self->image_index = subimage;
    self->image_speed = Arg_GetFloat(args, 2);
}

ACTION(A_SetSprite) {
    UNUSED_ACTION_ARGS;
    if (!Instance_IsGame(self)) return;
    Command_SetSprite(self, Arg_GetInt32(args, 0));
    const float scale = Arg_GetFloat(args, 1);
    // A scale of 0 or less keeps the present scale, so the sprite can be changed without touching
    // it.
    if (scale > 0) {
        self->SetImageXscale(scale);
        self->SetImageYscale(scale);
    }
}

ACTION(A_SpriteTransform) {
    UNUSED_ACTION_ARGS;
    if (!Instance_IsGame(self)) return;
    const int32_t mirror = Arg_GetInt32(args, 3);
    float xscale = Arg_GetFloat(args, 0);
    float yscale = Arg_GetFloat(args, 1);
    // Code 1 mirrors x, 2 mirrors y and 3 mirrors both, by changing the sign: a scale of 2 becomes
    // -2. A scale that is already negative turns positive.
    if (mirror == 1 || mirror == 3) xscale = -xscale;
    if (mirror == 2 || mirror == 3) yscale = -yscale;
    self->SetImageXscale(xscale);
    self->SetImageYscale(yscale);
    self->SetImageAngle(Arg_GetFloat(args, 2));
}

ACTION(A_SpriteColour) {
    UNUSED_ACTION_ARGS;
    if (!Instance_IsGame(self)) return;
    self->image_blend = Arg_GetUInt32(args, 0);
    self->image_alpha = Arg_GetFloat(args, 1);
    // The two fields are written directly and not through setters, so this call must come after
    // both of them to work with the new values.
    self->UpdateIdentityTransform();
}

// ---------------------------------------------------------------------------
// Window, input and miscellany

Core kWindowSetFullscreen{"window_set_fullscreen"};
Core kWindowGetFullscreen{"window_get_fullscreen"};
Core kWindowSetCursor{"window_set_cursor"};
ACTION(A_Fullscreen) {
    UNUSED_ACTION_ARGS;
    const int32_t mode = Arg_GetInt32(args, 0);
    bool on;
    // Mode 1 leaves full screen and mode 2 enters it. Any other mode toggles, by asking for the
    // present state and taking the opposite.
    if (mode == 1) on = false;
    else if (mode == 2) on = true;
    else on = ForwardReal(kWindowGetFullscreen, self, other, {}) < 0.5;
    ForwardQuiet(kWindowSetFullscreen, self, other, {on ? 1.0 : 0.0});
}

ACTION(A_SetCursor) {
    UNUSED_ACTION_ARGS;
    // The cursor sprite is set whatever the second argument says; that argument only controls the
    // window's own cursor, so a game can hide that one and show a sprite instead.
    g_CursorSprite = Arg_GetInt32(args, 0);
    const bool shown = Arg_GetReal(args, 1) > 0;
    Window_SetCursorVisible(shown);
    ForwardQuiet(kWindowSetCursor, self, other, {shown ? 0.0 : -1.0});
}

Core kShowMessage{"show_message"};
ACTION(A_Message) {
    UNUSED_ACTION_ARGS;
    ForwardQuiet(kShowMessage, self, other, {args[0]});
    ClearInput();
}

ACTION(A_ShowInfo) {
    UNUSED_ACTION_ARGS;
    // Shows nothing itself; the one effect is that the input state is cleared.
    ClearInput();
}

Core kShowVideo{"show_video"};
ACTION(A_ShowVideo) {
    UNUSED_ACTION_ARGS;
    ForwardQuiet(kShowVideo, self, other, {args[0], args[1], args[2]});
    ClearInput();
}

ACTION(A_Webpage) {
    UNUSED_ACTION_ARGS;
    // Only what url_open accepts is opened: the address goes to the desktop
    // opener as one argument, never through a shell.
    const char* address = args[0].Kind() == kKindString ? args[0].GetStringText() : nullptr;
    // The tests run from left to right, so a null or empty address never reaches Url_Open. A value
    // that is not a string is reported the same way as a failed opening.
    if (!address || !*address || Url_Open(address) != 0) Error_Report("Failed to open the webpage.", false);
}

ACTION(A_Sleep) {
    UNUSED_ACTION_ARGS;
    double milliseconds = Arg_GetReal(args, 0);
    if (!(milliseconds > 0)) milliseconds = 0;  // negative (or NaN) sleeps not at all
    // Redrawing comes before the sleep, so the pause shows the current state of the game and not
    // the previous frame. The open frame is ended to bring it out, and a new one is started so
    // that drawing after the action has a frame to go to.
    if (Arg_GetBool(args, 1)) {
        IRunnerGraphics& graphics = RunnerHost_Graphics();
        Runner_DrawFrame();
        graphics.EndFrame(true);
        graphics.StartFrame();
    }
    // The sleep takes microseconds: 250 milliseconds become 250000.
    Timing_SleepImpl(static_cast<int64_t>(std::llround(milliseconds * 1000)));
}

Core kScreenSave{"screen_save"};
ACTION(A_Snapshot) {
    UNUSED_ACTION_ARGS;
    ForwardQuiet(kScreenSave, self, other, {args[0]});
}

ACTION(A_Effect) {
    UNUSED_ACTION_ARGS;
    // The last script argument goes first here, and the rest follow in order. Only the position is
    // affected by the relative flag.
    Effect_Create(Arg_GetBool(args, 5), Arg_GetInt32(args, 0), RelX(self, Arg_GetFloat(args, 1)),
                  RelY(self, Arg_GetFloat(args, 2)), Arg_GetInt32(args, 3), Arg_GetUInt32(args, 4));
}

// The checks shared by the three replace actions.
bool ReplaceChecks(bool exists, const ScriptValue& file) {
    // The resource is checked before the file, so just one message appears when both are missing.
    // Callers must return on false, because they read fields of the resource next.
    if (!exists) {
        Error_Report("Trying to replace non-existing resource.", false);
        return false;
    }
    if (ForwardReal(kFileExists, nullptr, nullptr, {file}) < 0.5) {
        Error_Report("File does not exist.", false);
        return false;
    }
    return true;
}

ACTION(A_ReplaceSprite) {
    UNUSED_ACTION_ARGS;
    CSprite* sprite = Sprite_Get(Arg_GetInt32(args, 0));
    if (!ReplaceChecks(sprite != nullptr, args[1])) return;
    // The sprite keeps its own flags and origin.
    Sprite_LoadFromFileOrURL(Arg_GetInt32(args, 0), Arg_GetString(args, 1), Arg_GetInt32(args, 2), sprite->precise,
                             sprite->transparent, sprite->smooth, sprite->preload, sprite->xOrigin, sprite->yOrigin);
}

ACTION(A_ReplaceBackground) {
    UNUSED_ACTION_ARGS;
    const BackgroundImage* background = Background_Get(Arg_GetInt32(args, 0));
    if (!ReplaceChecks(background != nullptr, args[1])) return;
    Background_LoadFromFileOrURL(Arg_GetInt32(args, 0), Arg_GetString(args, 1), background->transparent,
                                 background->smooth, background->preload, false);
}

ACTION(A_ReplaceSound) {
    UNUSED_ACTION_ARGS;
    const CLegacySound* sound = Sound_Get(Arg_GetInt32(args, 0));
    if (!ReplaceChecks(sound != nullptr, args[1])) return;
    // The kind and preload setting come from the sound being replaced, so only its data changes as
    // far as the script is concerned.
    Sound_Replace(Arg_GetInt32(args, 0), Arg_GetString(args, 1), sound->kind, sound->preload);
}

ACTION(A_SetRelative) {
    UNUSED_ACTION_ARGS;
    Relative() = Arg_GetBool(args, 0);
}

// Stands behind names that are accepted but have no effect, so that scripts using them still find
// a built-in.
ACTION(A_Nothing) { UNUSED_ACTION_ARGS; }

// ---------------------------------------------------------------------------
// Sound and CD

Core kAudioPlaySound{"audio_play_sound"};
Core kAudioStopSound{"audio_stop_sound"};
ACTION(A_Sound) {
    UNUSED_ACTION_ARGS;
    if (Audio_NewAudio()) {
        // The newer system takes the loop flag as its third argument, after a fixed priority of 1.
        // The older path below hands the same flag to Wave_Play.
        ForwardQuiet(kAudioPlaySound, self, other, {args[0], 1.0, Arg_GetBool(args, 1) ? 1.0 : 0.0});
        return;
    }
    CLegacySound* s = Sound_Get(Arg_GetInt32(args, 0));
    // Only the older path checks the sound itself, as it needs the record for the file name and
    // id; the newer path leaves that to the built-in.
    if (!s) {
        Error_Report("Trying to play non-existing sound.", false);
        return;
    }
    Wave_Play(s->FileName(), s->GetHardwareId(), Arg_GetBool(args, 1));
}

ACTION(A_EndSound) {
    UNUSED_ACTION_ARGS;
    if (Audio_NewAudio()) {
        ForwardQuiet(kAudioStopSound, self, other, {args[0]});
        return;
    }
    CLegacySound* s = Sound_Get(Arg_GetInt32(args, 0));
    if (!s) {
        Error_Report("Trying to stop non-existing sound.", false);
        return;
    }
    Sound_Stop(s->FileName(), s->GetHardwareId());
}

Core kCdPlay{"cd_play"};
Core kCdStop{"cd_stop"};
Core kCdPause{"cd_pause"};
Core kCdResume{"cd_resume"};
Core kCdPresent{"cd_present"};
Core kCdPlaying{"cd_playing"};
ACTION(A_CdPlay) { ForwardQuiet(kCdPlay, self, other, {args[0], args[1]}); (void)result, (void)argc; }
ACTION(A_CdStop) { ForwardQuiet(kCdStop, self, other, {}); (void)result, (void)argc, (void)args; }
ACTION(A_CdPause) { ForwardQuiet(kCdPause, self, other, {}); (void)result, (void)argc, (void)args; }
ACTION(A_CdResume) { ForwardQuiet(kCdResume, self, other, {}); (void)result, (void)argc, (void)args; }
ACTION(A_CdPresent) {
    UNUSED_ACTION_ARGS;
    SetResultBool(result, ForwardReal(kCdPresent, self, other, {}) > 0.5);
}
ACTION(A_CdPlaying) {
    UNUSED_ACTION_ARGS;
    SetResultBool(result, ForwardReal(kCdPlaying, self, other, {}) > 0.5);
}

// ---------------------------------------------------------------------------
// Particles: slots outside 0..15 do nothing.

ACTION(A_PartsystCreate) {
    UNUSED_ACTION_ARGS;
    EnsureSystem();
    // An existing system is emptied and used again, so the handle stays the same across repeated
    // calls.
    ParticleSystem_Clear(g_system);
    ParticleSystem_SetDepth(g_system, Arg_GetFloat(args, 0));
    // Fills the tables with -1, the mark for an empty slot, so the next use of a slot makes a new
    // type or emitter and does not go on with an earlier one.
    for (int i = 0; i < kActionSlotCount; ++i) g_types[i] = g_emitters[i] = -1;
}

ACTION(A_PartsystDestroy) {
    UNUSED_ACTION_ARGS;
    if (g_system >= 0 && ParticleSystem_Exists(g_system)) ParticleSystem_Destroy(g_system);
    // Forgetting the handle lets the next action that needs a system make a new one through
    // EnsureSystem.
    g_system = -1;
}

ACTION(A_PartsystClear) {
    UNUSED_ACTION_ARGS;
    // Does nothing when there is no system, and does not make one. The slots keep their types and
    // emitters, unlike in A_PartsystCreate.
    if (g_system >= 0 && ParticleSystem_Exists(g_system)) ParticleSystem_ClearParticles(g_system);
}

ACTION(A_ParttypeCreate) {
    UNUSED_ACTION_ARGS;
    const int32_t type = SlotType(args);
    if (type < 0) return;
    ParticleType_Shape(type, Arg_GetInt32(args, 1));
    ParticleType_Sprite(type, Arg_GetInt32(args, 2), true, false, false);
    ParticleType_Size(type, Arg_GetFloat(args, 3), Arg_GetFloat(args, 4), Arg_GetFloat(args, 5), 0.0f);
}

ACTION(A_ParttypeCreateOld) {
    UNUSED_ACTION_ARGS;
    const int32_t type = SlotType(args);
    if (type < 0) return;
    ParticleType_Shape(type, Arg_GetInt32(args, 1));
    // The two zeros mean that this form has no size growth; A_ParttypeCreate takes a growth value
    // from its sixth argument.
    ParticleType_Size(type, Arg_GetFloat(args, 2), Arg_GetFloat(args, 3), 0.0f, 0.0f);
    ParticleType_Colour2(type, Arg_GetUInt32(args, 4), Arg_GetUInt32(args, 5));
}

ACTION(A_ParttypeColour) {
    UNUSED_ACTION_ARGS;
    const int32_t type = SlotType(args);
    if (type < 0) return;
    // A nonzero second argument gives both colours to ParticleType_Colour2, and zero gives them to
    // ParticleType_ColourMix. The alpha pair is set in either case.
    if (Arg_GetReal(args, 1) != 0) ParticleType_Colour2(type, Arg_GetUInt32(args, 2), Arg_GetUInt32(args, 3));
    else ParticleType_ColourMix(type, Arg_GetUInt32(args, 2), Arg_GetUInt32(args, 3));
    ParticleType_Alpha2(type, Arg_GetFloat(args, 4), Arg_GetFloat(args, 5));
}

ACTION(A_ParttypeLife) {
    UNUSED_ACTION_ARGS;
    const int32_t type = SlotType(args);
    if (type >= 0) ParticleType_Life(type, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2));
}

ACTION(A_ParttypeSpeed) {
    UNUSED_ACTION_ARGS;
    const int32_t type = SlotType(args);
    if (type < 0) return;
    // The sixth argument is negated and takes the place of the speed change, so a positive 0.1
    // becomes -0.1 and slows the particles down.
    ParticleType_Speed(type, Arg_GetFloat(args, 1), Arg_GetFloat(args, 2), -Arg_GetFloat(args, 5), 0.0f);
    ParticleType_Direction(type, Arg_GetFloat(args, 3), Arg_GetFloat(args, 4), 0.0f, 0.0f);
}

ACTION(A_ParttypeGravity) {
    UNUSED_ACTION_ARGS;
    const int32_t type = SlotType(args);
    if (type >= 0) ParticleType_Gravity(type, Arg_GetFloat(args, 1), Arg_GetFloat(args, 2));
}

ACTION(A_ParttypeSecondary) {
    UNUSED_ACTION_ARGS;
    const int32_t type = SlotType(args);
    const int32_t stepSlot = Arg_GetInt32(args, 1);
    const int32_t deathSlot = Arg_GetInt32(args, 3);
    // All three slots are checked before anything is set, so one bad slot leaves both the step and
    // the death settings alone.
    if (type < 0 || !SlotInRange(stepSlot) || !SlotInRange(deathSlot)) return;
    // The secondary types are read straight from the table and not made on demand, so their slots
    // should be filled by an earlier action. The count comes before the type in this call.
    ParticleType_Step(type, Arg_GetInt32(args, 2), g_types[stepSlot]);
    ParticleType_Death(type, Arg_GetInt32(args, 4), g_types[deathSlot]);
}

ACTION(A_PartemitCreate) {
    UNUSED_ACTION_ARGS;
    EnsureSystem();
    const int32_t slot = Arg_GetInt32(args, 0);
    if (!SlotInRange(slot)) return;
    // A slot that already has an emitter keeps it and only gets a new region, so the action can be
    // repeated to move or resize an emitter.
    if (g_emitters[slot] < 0) g_emitters[slot] = ParticleEmitter_Create(g_system);
    ParticleEmitter_SetRegion(g_system, g_emitters[slot], Arg_GetFloat(args, 2), Arg_GetFloat(args, 3),
                              Arg_GetFloat(args, 4), Arg_GetFloat(args, 5), Arg_GetInt32(args, 1), 0);
}

ACTION(A_PartemitDestroy) {
    UNUSED_ACTION_ARGS;
    EnsureSystem();
    const int32_t slot = Arg_GetInt32(args, 0);
    if (SlotInRange(slot) && g_emitters[slot] >= 0) ParticleEmitter_Destroy(g_system, g_emitters[slot]);
}

// One body serves both the burst and the stream action. The template flag chooses the final call,
// so the checks and error message cannot drift apart.
template <bool Burst>
ACTION(A_PartemitEmit) {
    UNUSED_ACTION_ARGS;
    EnsureSystem();
    const int32_t slot = Arg_GetInt32(args, 0);
    const int32_t typeSlot = Arg_GetInt32(args, 1);
    if (!SlotInRange(slot) || !SlotInRange(typeSlot)) return;
    // Unlike a type, an emitter is not made on demand, because it would have no region yet; the
    // script gets an error in its place.
    if (g_emitters[slot] < 0) {
        Error_Report("The particle emitter must first be created.", false);
        return;
    }
    const int32_t type = TypeOfSlot(typeSlot, true);
    if (Burst) ParticleEmitter_Burst(g_system, g_emitters[slot], type, Arg_GetInt32(args, 2));
    else ParticleEmitter_SetStream(g_system, g_emitters[slot], type, Arg_GetInt32(args, 2));
}

#undef ACTION
#undef UNUSED_ACTION_ARGS

}  // namespace
}  // namespace action_builtins

// The health-bar tables. Back: 0 none (black when asked for), then the
// sixteen named colours; bar: three ramps, then fifteen single colours.
namespace {
constexpr uint32_t kBlack = 0x000000, kGrey = 0x808080, kSilver = 0xC0C0C0, kWhiteColour = 0xFFFFFF;
constexpr uint32_t kNamed[16] = {kBlack,   kGrey,    kSilver,  kWhiteColour, 0x000080, 0x008000,
                                 0x008080, 0x800000, 0x800080, 0x808000,     0x0000FF, 0x00FF00,
                                 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00};
}  // namespace

// Index 1 is the first entry, black, and 16 the last. Anything outside that range, including 0,
// gives black, so the table is never read out of bounds.
uint32_t Action_HealthBackColour(int32_t index) { return index >= 1 && index <= 16 ? kNamed[index - 1] : kBlack; }

void Action_HealthBarColours(int32_t index, uint32_t& low, uint32_t& middle, uint32_t& high) {
    if (index == 0) {
        low = 0x0000FF, middle = 0x00FFFF, high = 0x00FF00;
    } else if (index == 1) {
        low = kBlack, middle = kGrey, high = kWhiteColour;
    } else if (index >= 3 && index <= 17) {
        low = middle = high = kNamed[index - 2];  // grey (index 3) is the second named colour
    } else {
        low = middle = high = kBlack;
    }
}


// Returns the handle as it stands and does not make a system, so the result can be -1.
int32_t Action_ParticleSystem() { return action_builtins::g_system; }
// Reads the slot without making a type, unlike SlotType, and gives -1 for a slot outside the
// table.
int32_t Action_TypeSlot(int slot) {
    return slot >= 0 && slot < kActionSlotCount ? action_builtins::g_types[slot] : -1;
}
int32_t Action_EmitterSlot(int slot) {
    return slot >= 0 && slot < kActionSlotCount ? action_builtins::g_emitters[slot] : -1;
}

void Function_Action_Init() {
    using namespace action_builtins;
    g_system = -1;
    for (int i = 0; i < kActionSlotCount; ++i) g_types[i] = g_emitters[i] = 0;
    // Each row gives the script name, the routine and its argument count. The actions index args
    // without looking at argc, so the count must cover the highest index a routine reads. Names
    // spelled color and colour share one routine.
    static const BuiltinRow kRows[] = {
        // Instances and rooms
        {"action_create_object", A_CreateObject, 3},
        {"action_create_object_motion", A_CreateObjectMotion, 5},
        {"action_create_object_random", A_CreateObjectRandom, 6},
        {"action_change_object", A_ChangeObject, 2},
        {"action_kill_object", A_KillObject, 0},
        {"action_kill_position", A_KillPosition, 2},
        {"action_another_room", A_AnotherRoom, 1},
        {"action_current_room", A_CurrentRoom, 0},
        {"action_next_room", A_NextRoom, 0},
        {"action_previous_room", A_PreviousRoom, 0},
        {"action_end_game", A_EndGame, 0},
        {"action_restart_game", A_RestartGame, 0},
        {"action_save_game", A_SaveGame, 1},
        {"action_load_game", A_LoadGame, 1},
        {"action_inherited", A_Inherited, 0},
        {"action_execute_script", A_ExecuteScript, 6},
        // Motion
        {"action_move", A_Move, 2},
        {"action_set_motion", A_SetMotion, 2},
        {"action_set_hspeed", A_SetHspeed, 1},
        {"action_set_vspeed", A_SetVspeed, 1},
        {"action_set_gravity", A_SetGravity, 2},
        {"action_set_friction", A_SetFriction, 1},
        {"action_reverse_xdir", A_ReverseXdir, 0},
        {"action_reverse_ydir", A_ReverseYdir, 0},
        {"action_move_point", A_MovePoint, 3},
        {"action_move_to", A_MoveTo, 2},
        {"action_move_start", A_MoveStart, 0},
        {"action_move_random", A_MoveRandom, 2},
        {"action_move_contact", A_MoveContact, 3},
        {"action_bounce", A_Bounce, 2},
        {"action_snap", A_Snap, 2},
        {"action_wrap", A_Wrap, 1},
        {"action_path", A_Path, 4},
        {"action_path_end", A_PathEnd, 0},
        {"action_path_position", A_PathPosition, 1},
        {"action_path_speed", A_PathSpeed, 1},
        {"action_linear_step", A_LinearStep, 4},
        {"action_potential_step", A_PotentialStep, 4},
        {"action_set_alarm", A_SetAlarm, 2},
        // Time lines
        {"action_set_timeline", A_SetTimeline, 2},
        {"action_timeline_set", A_TimelineSet, 4},
        {"action_timeline_start", A_TimelineStart, 0},
        {"action_timeline_pause", A_TimelinePause, 0},
        {"action_timeline_stop", A_TimelineStop, 0},
        {"action_set_timeline_position", A_SetTimelinePosition, 1},
        {"action_set_timeline_speed", A_SetTimelineSpeed, 1},
        // Score, lives, health
        {"action_set_score", A_SetScore, 1},
        {"action_set_life", A_SetLife, 1},
        {"action_set_health", A_SetHealth, 1},
        {"action_if_score", A_IfScore, 2},
        {"action_if_life", A_IfLife, 2},
        {"action_if_health", A_IfHealth, 2},
        {"action_draw_score", A_DrawScore, 3},
        {"action_draw_life", A_DrawLife, 3},
        {"action_draw_life_images", A_DrawLifeImages, 3},
        {"action_draw_health", A_DrawHealth, 6},
        {"action_set_caption", A_SetCaption, 6},
        {"action_highscore_show", A_HighscoreShow, 11},
        {"action_highscore_clear", A_HighscoreClear, 0},
        // Questions
        {"action_if", A_If, 1},
        {"action_if_variable", A_IfVariable, 3},
        {"action_if_number", A_IfNumber, 3},
        {"action_if_dice", A_IfDice, 1},
        {"action_if_aligned", A_IfAligned, 2},
        {"action_if_collision", A_IfCollision, 3},
        {"action_if_empty", A_IfEmpty, 3},
        {"action_if_object", A_IfObject, 3},
        {"action_if_mouse", A_IfMouse, 1},
        {"action_if_question", A_IfQuestion, 1},
        {"action_if_next_room", A_IfNextRoom, 0},
        {"action_if_previous_room", A_IfPreviousRoom, 0},
        {"action_if_sound", A_IfSound, 1},
        // Drawing
        {"action_draw_sprite", A_DrawSprite, 4},
        {"action_draw_background", A_DrawBackground, 4},
        {"action_draw_text", A_DrawText, 3},
        {"action_draw_text_transformed", A_DrawTextTransformed, 6},
        {"action_draw_variable", A_DrawVariable, 3},
        {"action_draw_rectangle", A_DrawRectangle, 5},
        {"action_draw_ellipse", A_DrawEllipse, 5},
        {"action_draw_line", A_DrawLine, 4},
        {"action_draw_arrow", A_DrawArrow, 5},
        {"action_draw_gradient_hor", A_DrawGradientHor, 6},
        {"action_draw_gradient_vert", A_DrawGradientVert, 6},
        {"action_draw_ellipse_gradient", A_DrawEllipseGradient, 6},
        {"action_color", A_Colour, 1},
        {"action_colour", A_Colour, 1},
        {"action_font", A_Font, 2},
        {"action_sprite_set", A_SpriteSet, 3},
        {"action_set_sprite", A_SetSprite, 2},
        {"action_sprite_transform", A_SpriteTransform, 4},
        {"action_sprite_color", A_SpriteColour, 2},
        {"action_sprite_colour", A_SpriteColour, 2},
        // Window, input and miscellany
        {"action_fullscreen", A_Fullscreen, 1},
        {"action_set_cursor", A_SetCursor, 2},
        {"action_message", A_Message, 1},
        {"action_show_info", A_ShowInfo, 0},
        {"action_show_video", A_ShowVideo, 3},
        {"action_webpage", A_Webpage, 1},
        {"action_sleep", A_Sleep, 2},
        {"action_snapshot", A_Snapshot, 1},
        {"action_effect", A_Effect, 6},
        {"action_replace_sprite", A_ReplaceSprite, 3},
        {"action_replace_background", A_ReplaceBackground, 2},
        {"action_replace_sound", A_ReplaceSound, 2},
        {"action_set_relative", A_SetRelative, 1},
        {"action_path_old", A_Nothing, 3},
        {"action_draw_font", A_Nothing, 1},
        {"action_draw_font_old", A_Nothing, 6},
        {"action_fill_color", A_Nothing, 1},
        {"action_fill_colour", A_Nothing, 1},
        {"action_line_color", A_Nothing, 1},
        {"action_line_colour", A_Nothing, 1},
        {"action_highscore", A_Nothing, 0},
        // Sound and CD
        {"action_sound", A_Sound, 2},
        {"action_end_sound", A_EndSound, 1},
        {"action_cd_play", A_CdPlay, 2},
        {"action_cd_stop", A_CdStop, 0},
        {"action_cd_pause", A_CdPause, 0},
        {"action_cd_resume", A_CdResume, 0},
        {"action_cd_present", A_CdPresent, 0},
        {"action_cd_playing", A_CdPlaying, 0},
        // Particles
        {"action_partsyst_create", A_PartsystCreate, 1},
        {"action_partsyst_destroy", A_PartsystDestroy, 0},
        {"action_partsyst_clear", A_PartsystClear, 0},
        {"action_parttype_create", A_ParttypeCreate, 6},
        {"action_parttype_create_old", A_ParttypeCreateOld, 6},
        {"action_parttype_color", A_ParttypeColour, 6},
        {"action_parttype_colour", A_ParttypeColour, 6},
        {"action_parttype_life", A_ParttypeLife, 3},
        {"action_parttype_speed", A_ParttypeSpeed, 6},
        {"action_parttype_gravity", A_ParttypeGravity, 3},
        {"action_parttype_secondary", A_ParttypeSecondary, 5},
        {"action_partemit_create", A_PartemitCreate, 6},
        {"action_partemit_destroy", A_PartemitDestroy, 1},
        {"action_partemit_burst", A_PartemitEmit<true>, 3},
        {"action_partemit_stream", A_PartemitEmit<false>, 3},
    };
    // Adding or removing a row must change this number too, otherwise the build stops; a row lost
    // by accident is caught the same way.
    static_assert(sizeof kRows / sizeof kRows[0] == 136, "every action name is registered");
    Function_AddRows(kRows);
}
