// The demo's rows print what they see, so the end-to-end tests can follow a run.
#include "tools/demo/DemoTable.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/code/Console.h"
#include "engine/code/RunState.h"
#include "engine/code/ScriptValue.h"
#include "engine/code/VariableNames.h"
#include "engine/datafile/CodeLink.h"
#include "engine/datafile/GameHeader.h"
#include "engine/object/Instance.h"
#include "engine/object/ObjectDef.h"
#include "engine/object/RoomInstances.h"
#include "engine/object/ScriptObject.h"
#include "engine/room/RoomTable.h"
#include "engine/runner/RunLoop.h"
#include "engine/runner/RunnerCode.h"
#include "engine/runstate/CommonServices.h"
#include "tools/demo/DemoLayout.h"

namespace {

// What the game prints goes to the main console, as show_debug_message does.
void Say(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Implements the demo's code rows as native functions that change a counter, ask for a room change
// or end the game, and report each step as a console line. The table near the end pairs each
// function with its code name, and the last function hands that table to the code link record.
// Counters are kept as script variables, one on the global instance and one on each instance, so
// the functions hold no state of their own between calls.
void Say(const char* fmt, ...) {
    char line[512];
    va_list args;
    va_start(args, fmt);
    // Text beyond 511 characters is cut off; the line break is added afterwards, so a cut line
    // still ends properly.
    std::vsnprintf(line, sizeof line, fmt, args);
    va_end(args);
    Console_Output()->Output("%s\n", line);
}

// The global variable demo_count lives in the global instance, like every
// global of compiled game code.
ScriptValue* DemoCount() {
    ZNObjectBase* global = Runner_GlobalInstance();
    if (!global) return nullptr;
    ScriptValue* slot = global->VarSlot(Variable_GetSlotIndex(global, "demo_count"));
    // A slot that holds no real number yet is set to 0, so callers can read the real field
    // directly.
    if (slot && slot->Kind() != kKindReal) slot->SetReal(0);
    return slot;
}

// Gives 0 when there is no global instance; otherwise the fraction is dropped.
int CountValue() {
    const ScriptValue* count = DemoCount();
    return count ? static_cast<int>(count->real) : 0;
}

// Prints nothing if the current index has no room. The given text is appended to the line, so each
// caller can say what happens next.
void TellRoom(const char* what) {
    const int32_t index = Runner_CurrentRoomIndex();
    const Room* room = Room_Get(index);
    if (!room) return;
    char text[256];
    std::snprintf(text, sizeof text, "Room %s starts at frame %d (%d x %d, %d frames per second)%s", Room_GetName(index),
                  Runner_Common().frameCounter, room->width, room->height, room->speed, what);
    // The finished text is passed as an argument, so a percent sign in a room name is not taken as
    // a format.
    Say("%s", text);
}

ScriptValue* DemoHello(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    const GameHeader& header = GameHeader_Get();
    Say("Hello from %s!", header.gameName ? header.gameName : "a nameless game");
    result->SetReal(1);
    return result;
}

void DemoCountUp(CInstance*, CInstance*) {
    if (ScriptValue* count = DemoCount()) {
        count->SetReal(count->real + 1);
        Say("demo_count is now %d", static_cast<int>(count->real));
    }
}

void DemoRoomStart(CInstance*, CInstance*) { TellRoom(""); }

// A negative index from Room_Next means that no room follows, and the game is ended instead. The
// room is reported before the request is stored, so the line is about the room being left.
void DemoNextRoom(CInstance*, CInstance*) {
    const int32_t next = Room_Next(Runner_CurrentRoomIndex());
    if (next >= 0) {
        TellRoom(", on to the next room");
        PendingRoom = next;
    } else {
        TellRoom(", the last room");
        Game_EndWithExitCode(0, nullptr);
    }
}

void DemoEndGame(CInstance*, CInstance*) {
    TellRoom(", the end");
    Game_EndWithExitCode(0, nullptr);
}

void DemoEndWithCount(CInstance*, CInstance*) {
    ScriptValue code;
    // Gives the local value a defined state before a number is stored in it.
    code.InitUnset();
    code.SetReal(CountValue());
    // The exit code travels as a script argument: with demo_count at 2, the line reads game_end(2)
    // and the argument holds 2. The value lives on this stack frame, so the pointer is good only
    // during the call.
    ScriptValue* args[1] = {&code};
    Say("game_end(%d)", CountValue());
    Game_EndWithExitCode(1, args);
}

void DemoGoodbye(CInstance*, CInstance*) { Say("Goodbye after %d frames.", static_cast<int>(Runner_Common().frameCounter)); }

// An instance's own variable demo_counter (0 until first set).
ScriptValue* InstanceCounter(CInstance* self) {
    if (!self) return nullptr;
    ScriptValue* slot = self->VarSlot(Variable_GetSlotIndex(self, "demo_counter"));
    if (slot && slot->Kind() != kKindReal) slot->SetReal(0);
    return slot;
}

// Returns the new count, or 0 if there is no slot to count in. A keeper that gets Create and then
// one Room Start reports 1 and then 2.
int CountUp(CInstance* self) {
    ScriptValue* counter = InstanceCounter(self);
    if (!counter) return 0;
    counter->SetReal(counter->real + 1);
    return static_cast<int>(counter->real);
}

// The instance must not be null, which is why the event functions test self before they call this.
const char* ObjectName(const CInstance* instance) {
    const ObjectDef* object = Object_Get(instance->objectIndex);
    return object && object->Name() ? object->Name() : "<no object>";
}

void DemoKeeperCreate(CInstance* self, CInstance*) {
    if (!self) return;
    const int counter = CountUp(self);
    Say("%s %d created, demo_counter %d", ObjectName(self), self->id, counter);
}

void DemoKeeperRoomStart(CInstance* self, CInstance*) {
    if (!self) return;
    const int counter = CountUp(self);
    Say("%s %d sees %s start, demo_counter %d", ObjectName(self), self->id, Room_GetName(Runner_CurrentRoomIndex()),
        counter);
}

void DemoListAndEnd(CInstance*, CInstance*) {
    TellRoom(", the end");
    // Without a current room the list is skipped, but the game still ends.
    if (CurrentRoom) {
        for (CInstance* instance = CurrentRoom->activeInstances.first; instance; instance = instance->next) {
            // Reading goes through the same slot lookup as counting, so an instance that never
            // counted is shown with 0 and has its variable set to 0 on the way.
            const ScriptValue* counter = InstanceCounter(instance);
            Say("%s %d is here, demo_counter %d", ObjectName(instance), instance->id,
                counter ? static_cast<int>(counter->real) : 0);
        }
    }
    Game_EndWithExitCode(0, nullptr);
}

// The rows must stand in DemoCode order, since code is found by position. Each row fills one of
// the two function fields: the greeting is a script with a result and arguments, the others are
// plain code that takes only the two instances.
const ScriptTableEntry kDemoTable[kDemoCodeCount] = {
    {kDemoCodeNames[kDemoHello], DemoHello, nullptr},
    {kDemoCodeNames[kDemoCount], nullptr, DemoCountUp},
    {kDemoCodeNames[kDemoRoomStart], nullptr, DemoRoomStart},
    {kDemoCodeNames[kDemoNextRoom], nullptr, DemoNextRoom},
    {kDemoCodeNames[kDemoEndGame], nullptr, DemoEndGame},
    {kDemoCodeNames[kDemoEndWithCount], nullptr, DemoEndWithCount},
    {kDemoCodeNames[kDemoGoodbye], nullptr, DemoGoodbye},
    {kDemoCodeNames[kDemoKeeperCreate], nullptr, DemoKeeperCreate},
    {kDemoCodeNames[kDemoKeeperRoomStart], nullptr, DemoKeeperRoomStart},
    {kDemoCodeNames[kDemoListAndEnd], nullptr, DemoListAndEnd},
};

}  // namespace

void Demo_FillLink(CodeLinkRecord* record) {
    record->codeCount = kDemoCodeCount;
    // The record keeps a pointer to the table, which is static and so stays valid for the whole
    // run.
    record->functions = kDemoTable;
}
