// Asynchronous buffer saves and loads: each call, or each group of calls
// between buffer_async_group_begin and buffer_async_group_end, becomes one
// request on the asynchronous request list. Its file work runs at the next
// walk of that list and its result reaches the game as the save/load event
// (72) with a map {"id", "status", "error"}. A group's files live in a folder
// of the save area named after the group ("default" without a group).
#pragma once

#include <cstdint>

#include "engine/system/AsyncEvents.h"

class CInstance;
struct ScriptValue;

// One queued save or load; the lists run from the last call to the first.
struct AsyncBufferItem {
    AsyncBufferItem* next;
    int32_t bufferId;  // loads only
    char* fileName;    // memory-manager copy
    uint8_t* bytes;    // saves only: memory-manager copy of the bytes to save, null when none
    int32_t size;
    int32_t offset;
};

// The request of one save or load list.
struct AsyncSaveLoadRequestContext final : HttpRequestContext {
    // Linked at the head of the request list; takes the items.
    AsyncSaveLoadRequestContext(AsyncBufferItem* items, const char* groupName, bool isSave, bool inGroup);
    // Releases the items and the group name.
    ~AsyncSaveLoadRequestContext() override;

    AsyncBufferItem* items;
    char* groupName;
    bool isSave;
    int32_t resultStatus = 1;  // 0 once a file failed
    int32_t error = 0;
    bool inGroup;
};

// The options a group may carry; stored only.
struct BufferAsyncOptions {
    char* subtitle;
    char* slotTitle;
    bool showDialog;
    int32_t savePadIndex;
    int32_t saveSlotSize;
    int32_t outOfSpaceMessage;
    int32_t accountIndex;
};
const BufferAsyncOptions& Buffer_AsyncOptions();
// The open group's name, or null.
const char* Buffer_AsyncGroupName();

// Makes the request of the list (the module's lists are emptied): its id, or
// -1 when a load group mixes files of the bundle and of the save area (the
// items are then released and the use counts they raised lowered).
int32_t Buffer_AsyncStart(bool isSave, AsyncBufferItem* list, const char* groupName, bool inGroup);
// The request's callbacks: the file work, and the result map and event number.
void Buffer_AsyncProcess(HttpRequestContext* record);
int32_t Buffer_AsyncComplete(HttpRequestContext* record, void* userData, int32_t* mapOut);

// The built-ins.
void F_BufferSaveAsync(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_BufferLoadAsync(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_BufferAsyncGroupBegin(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_BufferAsyncGroupEnd(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_BufferAsyncGroupOption(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// Puts the five routines into the names the buffer module registered.
void Function_BufferAsync_Init();
// Shut-down and tests: drops the open group, the queued items (lowering the
// use counts of queued loads) and the options.
void Buffer_AsyncReset();
