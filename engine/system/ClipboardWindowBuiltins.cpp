// The clipboard and main-window built-ins over the runner's window.
#include "engine/system/ClipboardWindowBuiltins.h"

#include <sys/resource.h>

#include <cerrno>
#include <utility>

#include "engine/code/BuiltinArgs.h"
#include "engine/graphics/DisplayDevice.h"
#include "engine/platform/MemoryManager.h"
#include "engine/runstate/RunnerHost.h"

namespace {

// On Linux the nice value of PRIO_PROCESS 0 is the calling thread's: the main
// thread's, which every thread started later inherits.
bool RealSetPriority(int32_t nice) {
    errno = 0;
    return ::setpriority(PRIO_PROCESS, 0, nice) == 0;
}
ProgramPrioritySetter g_setPriority = RealSetPriority;

}  // namespace

int32_t ProgramPriority_NiceValue(int32_t value) {
    static constexpr int32_t kNice[7] = {19, 10, 5, 0, -5, -10, -20};
    return value >= -3 && value <= 3 ? kNice[value + 3] : 0;
}

ProgramPrioritySetter ProgramPriority_SetSetter(ProgramPrioritySetter setter) {
    return std::exchange(g_setPriority, setter ? setter : RealSetPriority);
}

namespace clipboard_window {

void F_ClipboardGetText(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    char* text = RunnerHost_Window().ClipboardGetText();
    result.SetString(text ? text : "");
    MM_FREE(text);
}

void F_ClipboardHasText(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.SetReal(RunnerHost_Window().ClipboardHasText() ? 1.0 : 0.0);
}

// An argument that is no value at all gives no text: 0, and the clipboard is
// left alone. Any other value is set as its text; an empty one empties it.
void F_ClipboardSetText(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1 || args[0].Kind() == kKindUndefined || args[0].Kind() == kKindUnset) {
        result.SetReal(0.0);
        return;
    }
    RunnerHost_Window().ClipboardSetText(Arg_GetString(args, 0));
}

void F_SetApplicationTitle(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    RunnerHost_Window().SetTitle(argc > 0 ? Arg_GetString(args, 0) : "");
}

// A raise the system refuses (no right to it) leaves the priority as it was.
void F_SetProgramPriority(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    g_setPriority(ProgramPriority_NiceValue(Arg_GivenInt32(argc, args, 0)));
}

void F_WindowDevice(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.SetPtr(Graphics_Device());
}

void F_WindowHandle(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.SetPtr(RunnerHost_Window().NativeHandle());
}

}  // namespace clipboard_window
