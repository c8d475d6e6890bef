// Asynchronous buffer saves and loads over the request list.
#include "engine/builtins/BufferAsync.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "engine/buffer/Buffer.h"
#include "engine/buffer/BufferTable.h"
#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/Console.h"
#include "engine/code/RuntimeError.h"
#include "engine/code/ScriptValue.h"
#include "engine/function/DsMap.h"
#include "engine/io/LoadSavePaths.h"
#include "engine/io/StringFilterList.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Mutex.h"

namespace {

constexpr const char* kMixingText = "mixing async save and loads in the same group";
constexpr const char* kDefaultGroup = "default";
// Folder and file names joined; a longer path fails that file.
constexpr size_t kPathBytes = 4096;

char* g_groupName = nullptr;
AsyncBufferItem* g_saveList = nullptr;
AsyncBufferItem* g_loadList = nullptr;
BufferAsyncOptions g_options = {nullptr, nullptr, false, 0, 0, 0, -1};

// Missing texts are kept as empty ones.
char* CopyText(const char* text) { return String_Duplicate(text ? text : ""); }

void ReplaceText(char*& slot, const char* text) {
    if (slot) MM_FREE(slot);
    slot = CopyText(text);
}

// Lowers the use count a pending load raised.
void LowerUseCount(int32_t id) {
    if (id < 0 || id >= Buffer_TableCapacity()) {
        Console_Debug()->Output("Attempting to dec buffer ref count on buffer with invalid index %d\n", id);
        return;
    }
    IBuffer* buffer = Buffer_Get(id);
    if (!buffer) {
        Console_Debug()->Output("Attempting to dec buffer ref count on buffer that doesn't exist index: %d\n", id);
        return;
    }
    if (--buffer->useCount < 0) Console_Debug()->Output("Decrementing buffer ref count to less than zero\n");
}

void FreeItems(AsyncBufferItem* list) {
    while (list) {
        AsyncBufferItem* item = list;
        list = item->next;
        if (item->fileName) MM_FREE(item->fileName);
        if (item->bytes) MM_FREE(item->bytes);
        MM_FREE(item);
    }
}

// A list that will never be processed: its loads give their buffers back.
void DropItems(AsyncBufferItem* list, bool isSave) {
    if (!isSave)
        for (AsyncBufferItem* item = list; item; item = item->next) LowerUseCount(item->bufferId);
    FreeItems(list);
}

AsyncBufferItem* NewItem(const char* fileName) {
    AsyncBufferItem* item = static_cast<AsyncBufferItem*>(MM_ALLOC(sizeof(AsyncBufferItem), true));
    if (!item) return nullptr;
    item->bufferId = -1;
    item->fileName = CopyText(fileName);
    if (!item->fileName) {
        MM_FREE(item);
        return nullptr;
    }
    return item;
}

bool JoinPath(char* out, const char* folder, const char* name) {
    const int n = std::snprintf(out, kPathBytes, "%s/%s", folder, name);
    return n > 0 && static_cast<size_t>(n) < kPathBytes;
}

// The file from the save area when it is there, else from the bundle.
char* ReadEither(const char* name, size_t* length) {
    if (LoadSave_SaveFileExists(name)) return LoadSave_ReadSaveFile(name, length);
    return LoadSave_ReadBundleFile(name, length);
}

// The group's folder and the file name are mapped into the save area as one
// name, as loads look them up: a path mapped once and then mapped again would
// land elsewhere when the save area lies inside the current folder.
void ProcessSaves(AsyncSaveLoadRequestContext* request) {
    char path[kPathBytes];
    for (AsyncBufferItem* item = request->items; item; item = item->next) {
        if (!JoinPath(path, request->groupName, item->fileName) ||
            !LoadSave_WriteSaveFile(path, item->bytes ? item->bytes : reinterpret_cast<const uint8_t*>(""),
                                    static_cast<size_t>(item->size)))
            request->resultStatus = 0;
    }
}

void ProcessLoads(AsyncSaveLoadRequestContext* request) {
    char path[kPathBytes];
    for (AsyncBufferItem* item = request->items; item; item = item->next) {
        size_t length = 0;
        char* bytes = nullptr;
        if (JoinPath(path, request->groupName, item->fileName)) bytes = ReadEither(path, &length);
        if (!bytes) bytes = ReadEither(item->fileName, &length);
        if (!bytes || length > static_cast<size_t>(INT32_MAX)) {
            if (bytes) MM_FREE(bytes);
            request->resultStatus = 0;
            continue;
        }
        // A buffer deleted meanwhile is skipped without error.
        if (IBuffer* buffer = Buffer_Get(item->bufferId))
            IBuffer::CopyFromMemory(buffer, bytes, static_cast<int32_t>(length), 0, item->size, item->offset, true,
                                    false, false);
        MM_FREE(bytes);
    }
}

}  // namespace

AsyncSaveLoadRequestContext::AsyncSaveLoadRequestContext(AsyncBufferItem* list, const char* group, bool save,
                                                         bool grouped)
    : HttpRequestContext(nullptr, 0, Buffer_AsyncComplete, nullptr, nullptr, false),
      items(list),
      groupName(CopyText(group)),
      isSave(save),
      inGroup(grouped) {
    process = Buffer_AsyncProcess;
}

AsyncSaveLoadRequestContext::~AsyncSaveLoadRequestContext() {
    FreeItems(items);
    items = nullptr;
    if (groupName) MM_FREE(groupName);
    groupName = nullptr;
}

const BufferAsyncOptions& Buffer_AsyncOptions() { return g_options; }
const char* Buffer_AsyncGroupName() { return g_groupName; }

int32_t Buffer_AsyncStart(bool isSave, AsyncBufferItem* list, const char* groupName, bool inGroup) {
    // The request takes the list; a list of the other kind (queued after a
    // mixing error) is dropped.
    if (g_saveList && g_saveList != list) DropItems(g_saveList, true);
    if (g_loadList && g_loadList != list) DropItems(g_loadList, false);
    g_saveList = nullptr;
    g_loadList = nullptr;
    if (!isSave && list && list->next) {
        int32_t files = 0, inBundle = 0;
        for (AsyncBufferItem* item = list; item; item = item->next) {
            Console_Debug()->Output("LOAD: checking file %s\n", item->fileName);
            ++files;
            if (LoadSave_BundleFileExists(item->fileName)) ++inBundle;
        }
        Console_Debug()->Output("LOAD: numFiles %d, numBundleFiles %d\n", files, inBundle);
        if (inBundle > 0 && inBundle < files) {
            DropItems(list, isSave);
            Error_Runtime("Do not mix buffer loads from bundle and savedata in one group.");
            return -1;
        }
    }
    MutexLock lock(Async_HttpMutex());
    AsyncSaveLoadRequestContext* request = new AsyncSaveLoadRequestContext(list, groupName, isSave, inGroup);
    if (!request) {
        DropItems(list, isSave);
        return -1;
    }
    if (!request->groupName) request->resultStatus = 0;  // nowhere to look: every file fails
    return request->id;
}

void Buffer_AsyncProcess(HttpRequestContext* record) {
    if (record->status == kAsyncStateFinished) return;
    AsyncSaveLoadRequestContext* request = static_cast<AsyncSaveLoadRequestContext*>(record);
    if (request->groupName) {
        if (request->isSave)
            ProcessSaves(request);
        else
            ProcessLoads(request);
    }
    record->status = kAsyncStateFinished;
}

int32_t Buffer_AsyncComplete(HttpRequestContext* record, void* userData, int32_t* mapOut) {
    (void)userData;
    AsyncSaveLoadRequestContext* request = static_cast<AsyncSaveLoadRequestContext*>(record);
    if (!request->isSave)
        for (AsyncBufferItem* item = request->items; item; item = item->next) LowerUseCount(item->bufferId);
    const char* none = nullptr;
    *mapOut = DsMap_CreateFromPairs(3, "id", static_cast<double>(request->id), none, "status",
                                    static_cast<double>(request->resultStatus), none, "error",
                                    static_cast<double>(request->error), none);
    return kAsyncEventSaveLoad;
}

// ---------------------------------------------------------------------------
// Built-ins

void F_BufferSaveAsync(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result.SetReal(-1.0);
    const int32_t id = Arg_GetInt32(args, 0);
    const char* fileName = Arg_GetString(args, 1);
    const int32_t offset = Arg_GetInt32(args, 2);
    const int32_t size = Arg_GetInt32(args, 3);
    if (g_loadList) Error_Runtime("%s", kMixingText);
    IBuffer* buffer = Buffer_Get(id);
    if (!buffer) {
        Error_Runtime("Illegal Buffer Index %d", id);
        return;
    }
    // The range is clamped into the buffer: bytes past its end are not the buffer's to copy.
    const int32_t from = offset < 0 ? 0 : (offset > buffer->size ? buffer->size : offset);
    const int32_t room = buffer->size - from;
    const int32_t n = size < 0 ? 0 : (size > room ? room : size);
    AsyncBufferItem* item = NewItem(fileName);
    if (!item) return;
    if (n > 0) {
        item->bytes = static_cast<uint8_t*>(MM_ALLOC(static_cast<size_t>(n), false));
        if (!item->bytes) {
            FreeItems(item);
            return;
        }
        std::memcpy(item->bytes, buffer->data + from, static_cast<size_t>(n));
    }
    item->size = n;
    item->offset = from;
    item->next = g_saveList;
    g_saveList = item;
    if (!g_groupName) result.SetReal(Buffer_AsyncStart(true, g_saveList, kDefaultGroup, false));
}

void F_BufferLoadAsync(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result.SetReal(-1.0);
    const int32_t id = Arg_GetInt32(args, 0);
    const char* fileName = Arg_GetString(args, 1);
    const int32_t offset = Arg_GetInt32(args, 2);
    const int32_t size = Arg_GetInt32(args, 3);
    if (g_saveList) {
        Error_Runtime("%s", kMixingText);
        return;
    }
    IBuffer* buffer = Buffer_Get(id);
    if (!buffer) {
        Error_Runtime("Illegal Buffer Index %d", id);
        return;
    }
    AsyncBufferItem* item = NewItem(fileName);
    if (!item) return;
    ++buffer->useCount;  // not deleted until the request completes
    item->bufferId = id;
    item->size = size;
    item->offset = offset;
    item->next = g_loadList;
    g_loadList = item;
    if (!g_groupName) result.SetReal(Buffer_AsyncStart(false, g_loadList, kDefaultGroup, false));
}

void F_BufferAsyncGroupBegin(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* name = Arg_GetString(args, 0);
    if (g_groupName) {
        Error_Runtime("only one buffer group at a time");
        return;
    }
    if (std::strpbrk(name, " \t\r\n\\/")) {
        Error_Runtime("Group name should not contain whitespace or slash characters.");
        return;
    }
    g_groupName = CopyText(name);
}

void F_BufferAsyncGroupEnd(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.SetReal(-1.0);
    if (!g_groupName) {
        Error_Runtime("no matching buffer_group_begin");
        return;
    }
    char* group = g_groupName;
    g_groupName = nullptr;  // the group closes whatever follows
    g_options.accountIndex = -1;
    if (g_loadList) {
        result.SetReal(Buffer_AsyncStart(false, g_loadList, group, true));
    } else if (g_saveList) {
        result.SetReal(Buffer_AsyncStart(true, g_saveList, group, true));
    } else {
        MM_FREE(group);
        Error_Runtime("no content in group to save");
        return;
    }
    MM_FREE(group);
}

void F_BufferAsyncGroupOption(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result.SetReal(0.0);
    const char* name = Arg_GetString(args, 0);
    if (std::strcmp(name, "subtitle") == 0) {
        ReplaceText(g_options.subtitle, Arg_GetString(args, 1));
        result.SetReal(1.0);
    } else if (std::strcmp(name, "slottitle") == 0) {
        ReplaceText(g_options.slotTitle, Arg_GetString(args, 1));
        result.SetReal(1.0);
    } else if (std::strcmp(name, "showdialog") == 0) {
        g_options.showDialog = Arg_GetBool(args, 1);
        result.SetReal(1.0);
    } else if (std::strcmp(name, "temprloc") == 0) {
        StringFilterList_Add(SaveAllowList, Arg_GetString(args, 1), true);
    } else if (std::strcmp(name, "savepadindex") == 0) {
        g_options.savePadIndex = Arg_GetInt32(args, 1);
    } else if (std::strcmp(name, "saveslotsize") == 0) {
        g_options.saveSlotSize = Arg_GetInt32(args, 1);
    } else if (std::strcmp(name, "vita_outofspace_msg") == 0) {
        g_options.outOfSpaceMessage = Arg_GetInt32(args, 1);
    } else if (std::strcmp(name, "accountindex") == 0) {
        g_options.accountIndex = Arg_GetInt32(args, 1);
    } else {
        Console_Debug()->Output("unknown option %s passed to F_BUFFER_Async_Group_Option\n", name);
    }
}

void Function_BufferAsync_Init() {
    Function_Replace("buffer_save_async", &F_BufferSaveAsync);
    Function_Replace("buffer_load_async", &F_BufferLoadAsync);
    Function_Replace("buffer_async_group_begin", &F_BufferAsyncGroupBegin);
    Function_Replace("buffer_async_group_end", &F_BufferAsyncGroupEnd);
    Function_Replace("buffer_async_group_option", &F_BufferAsyncGroupOption);
}

void Buffer_AsyncReset() {
    DropItems(g_saveList, true);
    DropItems(g_loadList, false);
    g_saveList = nullptr;
    g_loadList = nullptr;
    if (g_groupName) MM_FREE(g_groupName);
    g_groupName = nullptr;
    if (g_options.subtitle) MM_FREE(g_options.subtitle);
    if (g_options.slotTitle) MM_FREE(g_options.slotTitle);
    g_options = {nullptr, nullptr, false, 0, 0, 0, -1};
    // "temprloc" is what adds save locations: a next game starts without them.
    StringFilterList_Clear(SaveAllowList);
}
