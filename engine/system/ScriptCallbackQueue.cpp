// The queue other threads fill with script calls, run on the main thread once a
// frame.
#include "engine/system/ScriptCallbackQueue.h"

#include <cmath>
#include <vector>

#include "engine/code/ErrorReport.h"
#include "engine/code/ScriptArguments.h"
#include "engine/code/ScriptTable.h"
#include "engine/code/ScriptValue.h"
#include "engine/function/DsQueue.h"
#include "engine/platform/Mutex.h"

namespace {

constinit Mutex g_mutex{"comstslcallbacks"};
int32_t g_handle = -1;  // guarded by g_mutex

// The arguments of the entry being called; kept between frames so a steady
// stream of callbacks does not allocate.
std::vector<ScriptValue> g_arguments;

// The queue behind the handle, or null. Caller holds the lock.
CDS_Queue* QueueLocked() { return g_handle >= 0 ? DsQueue_Find(g_handle) : nullptr; }

bool IsScriptIndex(const ScriptValue& v) { return v.Kind() == kKindReal && v.real >= 0.0; }

// One value out of the queue into raw storage.
void TakeInto(CDS_Queue* queue, ScriptValue& out) {
    const ScriptValue* slot = queue->Dequeue();
    out.InitUnset();
    if (slot) out.CopyFrom(*slot);
    out.kind &= ~kDsTopByte;
}

void CallScript(int32_t index, int32_t argc, ScriptValue* args) {
    if (!Script_IsValid(index)) {
        for (int32_t i = 0; i < argc; ++i) args[i].Free();
        Error_Report("Trying to execute non-existing script.", false);
        return;
    }
    ScriptValue result;
    result.InitUnset();
    result.SetReal(0.0);
    bool ran = true;
    {
        ScriptArgumentsScope scope(argc, args);
        ran = Script_Run(index, nullptr, nullptr, argc, args, &result);
    }
    // A script with nothing to run hands its arguments back unreleased.
    for (int32_t i = 0; i < argc; ++i) args[i].Free();
    result.Free();
    if (!ran) Error_Report(Script_ErrorText(), false);
}

}  // namespace

Mutex& ScriptCallbackQueue_Mutex() { return g_mutex; }

void ScriptCallbackQueue_Init() {
    g_mutex.Init("comstslcallbacks");
    MutexLock lock(g_mutex);
    g_handle = -1;
}

int32_t ScriptCallbackQueue_Handle() {
    MutexLock lock(g_mutex);
    return g_handle;
}

void ScriptCallbackQueue_SetHandle(int32_t handle) {
    MutexLock lock(g_mutex);
    g_handle = handle < 0 ? -1 : handle;
}

int32_t ScriptCallbackQueue_Create() {
    MutexLock lock(g_mutex);
    if (QueueLocked()) return g_handle;
    g_handle = DsQueue_Create();
    return g_handle;
}

bool ScriptCallbackQueue_Post(int32_t scriptIndex, int32_t argc, const ScriptValue* args) {
    if (scriptIndex < 0 || argc < 0 || (argc > 0 && !args)) return false;
    MutexLock lock(g_mutex);
    CDS_Queue* queue = QueueLocked();
    if (!queue) return false;
    ScriptValue v;
    v.InitUnset();
    v.SetReal(static_cast<double>(scriptIndex));
    queue->Enqueue(v);
    v.SetReal(static_cast<double>(argc));
    queue->Enqueue(v);
    for (int32_t i = 0; i < argc; ++i) queue->Enqueue(args[i]);
    return true;
}

void ScriptCallbackQueue_Run() {
    // Only what is queued when the run starts is taken: a callback that posts
    // again (or a thread posting without pause) waits for the next frame
    // instead of holding this one forever.
    int32_t budget;
    {
        MutexLock lock(g_mutex);
        CDS_Queue* queue = QueueLocked();
        if (!queue) return;
        budget = queue->Size();
    }
    while (budget > 0) {
        int32_t index = -1;
        int32_t argc = 0;
        {
            // The lock is let go while the script runs, so a producer is not
            // held up by it; the queue is looked up again for each entry, as
            // the script may have destroyed it.
            MutexLock lock(g_mutex);
            CDS_Queue* queue = QueueLocked();
            if (!queue || queue->Empty()) return;
            ScriptValue first;
            TakeInto(queue, first);
            --budget;
            const bool start = IsScriptIndex(first);
            const double indexValue = first.real;
            first.Free();
            if (!start) continue;
            if (queue->Empty() || budget <= 0) return;
            ScriptValue count;
            TakeInto(queue, count);
            --budget;
            const double n = count.Kind() == kKindReal ? count.real : -1.0;
            count.Free();
            // The count is outside input: it must name values that are there.
            if (!(n >= 0.0) || n > static_cast<double>(queue->Size()) || n > static_cast<double>(budget)) continue;
            argc = static_cast<int32_t>(n);
            index = indexValue < 2147483647.0 ? static_cast<int32_t>(indexValue) : 2147483647;
            if (g_arguments.size() < static_cast<size_t>(argc)) g_arguments.resize(static_cast<size_t>(argc));
            for (int32_t i = 0; i < argc; ++i) TakeInto(queue, g_arguments[static_cast<size_t>(i)]);
            budget -= argc;
        }
        CallScript(index, argc, g_arguments.data());
    }
}
