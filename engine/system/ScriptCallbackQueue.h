// The script-callback queue: a ds_queue that other threads (an extension
// library's worker, say) fill with script calls for the main thread, drained
// once per frame before the asynchronous events. The engine makes no queue of
// its own; a producer creates one on the main thread and then posts to it.
//
// Entry format, oldest first: the script index (a real of 0 or more), the
// argument count n (a real), then the n argument values.
#pragma once

#include <cstdint>

struct ScriptValue;
class Mutex;

// "comstslcallbacks": guards the handle and the queue's contents.
Mutex& ScriptCallbackQueue_Mutex();

// Names the lock and forgets any queue (the registrar calls it once per start).
void ScriptCallbackQueue_Init();

// The queue's ds_queue handle, -1 when there is none.
int32_t ScriptCallbackQueue_Handle();
// Uses an existing queue (-1: none). Main thread.
void ScriptCallbackQueue_SetHandle(int32_t handle);
// Makes a queue when there is none and returns its handle (-1 when memory
// runs out). Main thread: the queue table is not guarded.
int32_t ScriptCallbackQueue_Create();

// Any thread: appends one whole entry under the lock; false when there is no
// queue (or its handle names none), a negative script index or argument count.
bool ScriptCallbackQueue_Post(int32_t scriptIndex, int32_t argc, const ScriptValue* args);

// Once per frame, main thread: calls each queued script with its arguments
// and no instance, reporting a failed call as a non-fatal error. Values that
// do not start an entry (not a real of 0 or more) are skipped one at a time;
// an entry whose count is not a whole real within what is queued loses its
// count value and its script is not called.
void ScriptCallbackQueue_Run();
