// The scripts' HTTP built-ins over the HTTP client, and the result maps of
// their answers.
#include "engine/builtins/HttpBuiltins.h"

#include <strings.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/buffer/Buffer.h"
#include "engine/buffer/BufferTable.h"
#include "engine/builtins/FileBuiltins.h"
#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/ScriptValue.h"
#include "engine/code/Utf8.h"
#include "engine/function/DsMap.h"
#include "engine/function/DsTables.h"
#include "engine/io/FileSupport.h"
#include "engine/io/LoadSavePaths.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Mutex.h"
#include "engine/system/AsyncEvents.h"
#include "engine/system/HttpClient.h"

namespace {

constexpr size_t kSavePathBytes = 1024;
constexpr const char* kContentLength = "Content-Length";

// The user record of http_get_file: the script's name and where it maps to.
struct FileTarget {
    char* name;
    char* path;  // "" when the name was refused
};

// Missing texts are kept as empty ones.
char* CopyText(const char* text) { return String_Duplicate(text ? text : ""); }

// The buffer id travels in the user record's pointer itself.
void* BufferIdRecord(int32_t id) { return reinterpret_cast<void*>(static_cast<intptr_t>(id)); }
int32_t BufferIdOf(void* userData) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(userData)); }

void FreeFileTarget(HttpRequestContext* record) {
    FileTarget* target = static_cast<FileTarget*>(record->userData);
    if (!target) return;
    if (target->name) MM_FREE(target->name);
    if (target->path) MM_FREE(target->path);
    MM_FREE(target);
    record->userData = nullptr;
}

// The target buffer was kept from deletion while the request ran.
void ReleaseTargetBuffer(HttpRequestContext* record) {
    if (IBuffer* buffer = Buffer_Get(BufferIdOf(record->userData)))
        if (buffer->useCount > 0) --buffer->useCount;
}

int32_t SixKeyMap(const HttpRequestContext* record, const char* resultText, double status) {
    const char* none = nullptr;
    return DsMap_CreateFromPairs(6, "id", static_cast<double>(record->id), none, "url", 0.0,
                                 record->url ? record->url : "", "result", 0.0, resultText, "http_status",
                                 static_cast<double>(record->httpStatus), none, "response_headers",
                                 static_cast<double>(record->headerMap), none, "status", status, none);
}

bool IsHttpUrl(const char* url) {
    return url && (std::strncmp(url, "http://", 7) == 0 || std::strncmp(url, "https://", 8) == 0);
}

// The common first steps: error printing on, result -1, and the URL when it
// may be requested (null when not).
const char* BeginRequest(ScriptValue& result, int argc, const ScriptValue* args) {
    HTTP_SetPrintErrors(true);
    result.SetReal(-1.0);
    const char* url = argc > 0 ? args[0].GetStringText() : nullptr;
    return IsHttpUrl(url) ? url : nullptr;
}

// A method goes onto the request line as it is: only a plain token (the
// characters HTTP allows in a method) may, so no text can add a line.
bool IsMethodToken(const char* method) {
    if (!method || !*method) return false;
    for (const char* c = method; *c; ++c) {
        const unsigned char u = static_cast<unsigned char>(*c);
        if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')) continue;
        if (!std::strchr("!#$%&'*+-.^_`|~", u)) return false;
    }
    return true;
}

bool HasLineBreak(const char* text) { return std::strpbrk(text, "\r\n") != nullptr; }

// Starts the request with the current request counter as its id; the list's
// lock is held so no record made on another thread takes that id meanwhile.
template <typename Start>
int32_t StartWithId(Start start) {
    MutexLock lock(Async_HttpMutex());
    const int32_t id = Async_NextRequestId();
    start();
    return id;
}

}  // namespace

char* Http_HeadersFromMap(int32_t mapIndex, int64_t* contentLength) {
    MutexLock ds(DsMutex);
    const CDS_HashMap* map = DsMap_Get(mapIndex);
    if (!map) return CopyText("");
    // Every key and value rendered once as arguments are (numbers as text).
    const int32_t count = map->Size();
    char** texts = static_cast<char**>(MM_ALLOC(sizeof(char*) * 2 * static_cast<size_t>(count > 0 ? count : 1), true));
    if (!texts) return nullptr;
    int32_t n = 0;
    for (const DsMapNode* node = map->FirstNode(); node && n < count; node = map->NextNode(node), ++n) {
        texts[2 * n] = ScriptValue_ToNewText(node->entry.key, 32);
        texts[2 * n + 1] = ScriptValue_ToNewText(node->entry.value, 32);
    }
    // A line whose key or value is missing or holds a line break is dropped.
    auto usable = [&](int32_t i) {
        const char* key = texts[2 * i];
        const char* value = texts[2 * i + 1];
        return key && value && !HasLineBreak(key) && !HasLineBreak(value);
    };
    // The length the Content-Length entries settle on, before any line is written.
    int64_t length = contentLength ? *contentLength : -1;
    size_t needed = 1;
    for (int32_t i = 0; i < n; ++i) {
        if (!usable(i)) continue;
        needed += std::strlen(texts[2 * i]) + std::strlen(texts[2 * i + 1]) + 4;
        if (strcasecmp(texts[2 * i], kContentLength) != 0) continue;
        const long long stated = std::atoll(texts[2 * i + 1]);
        if (stated >= 0 && (length < 0 || stated < length)) length = stated;
        needed += 24;  // the number as written may be longer than the map's text
    }
    char* text = static_cast<char*>(MM_ALLOC(needed, false));
    if (text) {
        size_t used = 0;
        bool lengthWritten = false;
        for (int32_t i = 0; i < n; ++i) {
            if (!usable(i)) continue;
            const char* key = texts[2 * i];
            int written;
            if (strcasecmp(key, kContentLength) == 0) {
                if (lengthWritten) continue;
                lengthWritten = true;
                written = std::snprintf(text + used, needed - used, "%s%s%lld%s", key, ": ",
                                        static_cast<long long>(length), "\r\n");
            } else {
                written = std::snprintf(text + used, needed - used, "%s%s%s%s", key, ": ", texts[2 * i + 1], "\r\n");
            }
            if (written > 0) used += static_cast<size_t>(written);
        }
        text[used < needed ? used : needed - 1] = '\0';
    }
    for (int32_t i = 0; i < 2 * n; ++i)
        if (texts[i]) MM_FREE(texts[i]);
    MM_FREE(texts);
    if (contentLength) *contentLength = length;
    return text;
}

int32_t Http_CompleteText(HttpRequestContext* record, void*, int32_t* mapOut) {
    const int64_t received = HTTP_ReceivedBytes(record);
    char* body = static_cast<char*>(MM_ALLOC(static_cast<size_t>(received) + 1, false));
    if (body) {
        if (received > 0) std::memcpy(body, record->block, static_cast<size_t>(received));
        body[received] = '\0';
    }
    *mapOut = SixKeyMap(record, body ? body : "", received > 0 ? 0.0 : -1.0);
    if (body) MM_FREE(body);
    return kAsyncEventHttp;
}

int32_t Http_CompleteFile(HttpRequestContext* record, void* userData, int32_t* mapOut) {
    const FileTarget* target = static_cast<const FileTarget*>(userData);
    bool written = false;
    if (target && target->path && target->path[0]) {
        // Written by the script's name, mapped once as when the request was
        // made: mapping the full path again could land elsewhere.
        SaveMemoryBytes bytes{record->block, static_cast<size_t>(HTTP_ReceivedBytes(record))};
        written = LoadSave_StreamSaveFile(target->name, SaveSource_FromMemory, &bytes);
    }
    *mapOut = SixKeyMap(record, target && target->path ? target->path : "", written ? 0.0 : -1.0);
    return kAsyncEventHttp;
}

int32_t Http_CompleteToBuffer(HttpRequestContext* record, void* userData, int32_t* mapOut) {
    const int64_t received = HTTP_ReceivedBytes(record);
    const int32_t n = static_cast<int32_t>(received < INT32_MAX ? received : INT32_MAX);
    IBuffer* buffer = Buffer_Get(BufferIdOf(userData));
    double position = -1.0;  // no buffer left to take the answer
    if (buffer) {
        if (n > 0) {
            const int32_t end = IBuffer::CopyFromMemory(buffer, record->block, n, 0, n, buffer->position,
                                                        buffer->type == kBufferGrow, buffer->type == kBufferWrap, false);
            if (end >= 0) buffer->Seek(kBufferSeekStart, end);
        }
        position = buffer->position;
    }
    const char* none = nullptr;
    *mapOut = DsMap_CreateFromPairs(
        8, "id", static_cast<double>(record->id), none, "url", 0.0, record->url ? record->url : "", "result", position,
        none, "http_status", static_cast<double>(record->httpStatus), none, "response_headers",
        static_cast<double>(record->headerMap), none, "contentLength", static_cast<double>(received), none,
        "sizeDownloaded", static_cast<double>(received), none, "status", received > 0 && buffer ? 0.0 : -1.0, none);
    return kAsyncEventHttp;
}

// ---------------------------------------------------------------------------
// Built-ins

void F_HttpGet(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const char* url = BeginRequest(result, argc, args);
    if (!url) return;
    result.SetReal(StartWithId([&] { HTTP_Request(url, 0, Http_CompleteText, nullptr, nullptr); }));
}

void F_HttpPostString(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const char* url = BeginRequest(result, argc, args);
    if (!url) return;
    const char* body = argc > 1 ? Arg_GetString(args, 1) : "";
    result.SetReal(StartWithId([&] { HTTP_PostForm(url, body, Http_CompleteText, nullptr, nullptr); }));
}

void F_HttpGetFile(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const char* url = BeginRequest(result, argc, args);
    if (!url) return;
    const char* name = argc > 1 ? Arg_GetString(args, 1) : "";
    char path[kSavePathBytes];
    LoadSave_ResolveSavePath(path, sizeof path, name);
    if (path[0]) File_CreatePathDirectories(path);
    FileTarget* target = static_cast<FileTarget*>(MM_ALLOC(sizeof(FileTarget), true));
    if (target) {
        target->name = CopyText(name);
        target->path = CopyText(path);
    }
    result.SetReal(StartWithId([&] { HTTP_Request(url, 0, Http_CompleteFile, FreeFileTarget, target); }));
}

void F_HttpRequest(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const char* url = BeginRequest(result, argc, args);
    if (!url || argc < 4) return;
    const char* method = args[1].GetStringText();
    if (!IsMethodToken(method)) return;
    const int32_t mapIndex = Arg_GetInt32(args, 2);
    const ScriptValue& bodyArg = args[3];
    const char* bodyText = bodyArg.GetStringText();
    if (bodyText && !*bodyText) bodyText = nullptr;
    // Anything but a string with text is a buffer id when it is a number.
    int32_t bufferId = -1;
    IBuffer* buffer = nullptr;
    const uint32_t kind = bodyArg.Kind();
    if (!bodyText && (kind == kKindReal || kind == kKindInt32 || kind == kKindInt64 || kind == kKindBool)) {
        bufferId = Arg_GetInt32(args, 3);
        buffer = Buffer_Get(bufferId);
    }
    // The body's bytes; the Content-Length line may lower them, never raise them.
    int64_t length = 0;
    if (bodyText) length = static_cast<int64_t>(std::strlen(bodyText));
    else if (buffer) length = buffer->usedSize;
    char* headers = Http_HeadersFromMap(mapIndex, &length);
    if (!headers) return;
    const char* headerText = headers;
    if (bodyText) {
        result.SetReal(StartWithId([&] {
            HTTP_RequestFull(url, method, headerText, bodyText, Http_CompleteText, nullptr, nullptr, length);
        }));
    } else if (buffer && buffer->usedSize != 0) {
        result.SetReal(StartWithId([&] {
            HTTP_RequestFull(url, method, headerText, buffer->data, Http_CompleteText, nullptr, nullptr, length);
        }));
    } else if (buffer) {
        // An empty buffer takes the answer; it stays until the request is done.
        ++buffer->useCount;
        result.SetReal(StartWithId([&] {
            HTTP_RequestFull(url, method, headerText, nullptr, Http_CompleteToBuffer, ReleaseTargetBuffer,
                             BufferIdRecord(bufferId), 0);
        }));
    } else {
        // No body and no buffer to take the answer: the answer comes as text.
        result.SetReal(StartWithId([&] {
            HTTP_RequestFull(url, method, headerText, nullptr, Http_CompleteText, nullptr, nullptr, 0);
        }));
    }
    MM_FREE(headers);
}

void F_HttpGetRequestCrossOrigin(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.SetString("");
}

void F_HttpSetRequestCrossOrigin(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}

void FileRows_Http() {
    static const BuiltinRow kHttpRows[] = {
        {"http_get", F_HttpGet, 1},
        {"http_get_file", F_HttpGetFile, 2},
        {"http_post_string", F_HttpPostString, 2},
        {"http_request", F_HttpRequest, 4},
        {"http_get_request_crossorigin", F_HttpGetRequestCrossOrigin, 0},
        {"http_set_request_crossorigin", F_HttpSetRequestCrossOrigin, 1},
    };
    Function_AddRows(kHttpRows);
}
