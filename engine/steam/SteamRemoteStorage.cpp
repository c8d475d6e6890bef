// Steam cloud files, sharing, and publishing a stored file as a Workshop
// item. Sharing and publishing answer on the debug console only; one publish
// runs at a time.
#include <cstdio>
#include <cstring>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/ScriptValue.h"
#include "engine/io/SaveAreaWalk.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "engine/steam/SteamCallbacks.h"
#include "engine/steam/SteamServices.h"

namespace {

// Answers the script built-ins for cloud files by reaching the storage interface afresh in each
// call and turning its replies into script values. Plain file operations finish within the
// built-in, while sharing and publishing return early and end in an OnAnswer handler. A publish is
// a chain: F_SteamPublishWorkshopFile checks its input and starts one or two shares, their answers
// count down in g_publish, and the last one either calls Publish or ends the attempt. The publish
// request is then answered through the one RemoteStorageCallbacks object, which
// Steam_RemoteStorage_Init must have created beforehand.
constexpr int32_t kResultOk = 1;
// Used as a platform bit mask: -1 has all its bits set.
constexpr int32_t kAllPlatforms = -1;
constexpr int32_t kVisibilityPublic = 0;
constexpr int32_t kFileTypeCommunity = 0;
constexpr size_t kPathBytes = 1024;
// Larger cloud files than this are not read into memory.
constexpr int32_t kMaxReadBytes = 100 * 1024 * 1024;

// Receives the final answer of a publish. One object is created at init, kept in g_publish and
// armed again for each publish, unlike the share handlers, which are made per share.
class RemoteStorageCallbacks final : public CCallResult<RemoteStoragePublishFileResult_t> {
public:
    RemoteStorageCallbacks() : CCallResult(true) {}
    static void* operator new(size_t size) { return MM_ALLOC(size, true); }
    static void operator delete(void* block) { MM_FREE(block); }

private:
    void OnAnswer(const RemoteStoragePublishFileResult_t& result, bool ioFailure) override;
};

// State that must outlive the built-in call, because the shares and the publish are answered
// later. The four texts are owned copies, released through FreeText.
struct WorkshopPublishState {
    bool inProgress = false;
    // Set by a failed share and kept until the next publish starts, so a later successful share
    // cannot hide an earlier failure.
    bool shareFailed = false;
    // Shares of the current publish not yet answered: starts at 2 with a preview, 1 without.
    int32_t pendingShares = 0;
    char* file = nullptr;
    char* preview = nullptr;
    char* title = nullptr;
    char* description = nullptr;
    RemoteStorageCallbacks* callbacks = nullptr;
};
WorkshopPublishState g_publish;

// Takes the pointer by reference and nulls it, so freeing the same field again does nothing.
void FreeText(char*& text) {
    if (text) MM_FREE(text);
    text = nullptr;
}

// Success needs both a good result code and no I/O failure. Either way the flag is cleared, which
// lets the next publish begin; the texts stay allocated until that publish or shutdown replaces or
// frees them.
void RemoteStorageCallbacks::OnAnswer(const RemoteStoragePublishFileResult_t& result, bool ioFailure) {
    if (result.result == kResultOk && !ioFailure) DebugConsole_Output("workshop publish success\n");
    else DebugConsole_Output("Error publishing to workshop - error code %d\n", result.result);
    g_publish.inProgress = false;
}

// Second stage, reached only after the shares have all succeeded. It reads the copies in
// g_publish, since the script's own arguments belong to a call that has long returned.
void Publish() {
    ISteamRemoteStorage* storage = Steam_RemoteStorage();
    const SteamAPICall_t call =
        storage ? storage->PublishWorkshopFile(g_publish.file, g_publish.preview, Steam_UtilsAppId(), g_publish.title,
                                               g_publish.description, kVisibilityPublic, nullptr, 0,
                                               kFileTypeCommunity)
                : 0;
    // A call handle of 0 means Steam started no request.
    if (call == 0 || !g_publish.callbacks) {
        // Nothing will answer: the publish is over.
        DebugConsole_Output("Error publishing to workshop - the publish could not start\n");
        g_publish.inProgress = false;
        return;
    }
    g_publish.callbacks->Arm(call);
}

// Handles the answer to one file share. The flag given at construction decides whether the answer
// only gets logged or also drives the publish forward.
class CFileShareResultHandler final : public CCallResult<RemoteStorageFileShareResult_t> {
public:
    explicit CFileShareResultHandler(bool forPublish) : m_forPublish(forPublish) {}
    static void* operator new(size_t size) { return MM_ALLOC(size, true); }
    static void operator delete(void* block) { MM_FREE(block); }

private:
    void OnAnswer(const RemoteStorageFileShareResult_t& result, bool ioFailure) override {
        // A share asked for directly by a script must not touch g_publish: counting it would upset
        // the countdown of a publish running at the same time.
        if (!m_forPublish) {
            if (ioFailure) DebugConsole_Output("File share failed : IO Failure\n");
            else if (result.result != kResultOk) DebugConsole_Output("File share failed with error: %d\n", result.result);
            else DebugConsole_Output("File share success\n");
            return;
        }
        if (ioFailure) {
            DebugConsole_Output("File share failed: IO Failure\n");
            g_publish.shareFailed = true;
        } else if (result.result != kResultOk) {
            DebugConsole_Output("File share failed with error: %d\n", result.result);
            g_publish.shareFailed = true;
        } else {
            DebugConsole_Output("File share success\n");
        }
        // Failures count down too, so the outcome is decided only once no share is outstanding.
        // With two shares, the first answer takes the count from 2 to 1 and returns; the second
        // takes it to 0 and goes on. Ending at the first failure would let the other answer run
        // into a later publish's count.
        if (--g_publish.pendingShares > 0) return;
        if (g_publish.shareFailed) g_publish.inProgress = false;
        else Publish();
    }

    bool m_forPublish;
};

// A share of the publish; null (nothing left waiting) when it could not start.
CFileShareResultHandler* SharePublished(ISteamRemoteStorage* storage, const char* name) {
    CFileShareResultHandler* handler = new CFileShareResultHandler(true);
    if (!handler) return nullptr;
    handler->Arm(storage->FileShare(name));
    // The handle is read back after arming: nonzero means an answer is due, and 0 means the
    // handler would wait for nothing, so it is deleted here.
    if (handler->Call() != 0) return handler;
    delete handler;
    return nullptr;
}

// The write steps shared by both writers.
bool WriteFile(ISteamRemoteStorage* storage, const char* name, const void* data, int32_t length) {
    storage->FileForget(name);
    if (!storage->FileWrite(name, data, length)) return false;
    storage->SetSyncPlatforms(name, kAllPlatforms);
    return true;
}

void Truth(ScriptValue& result, bool value) { result.SetReal(value ? 1.0 : 0.0); }

}  // namespace

// May be run again: the old handler is deleted first, and deleting null on the first run is
// harmless.
void Steam_RemoteStorage_Init() {
    delete g_publish.callbacks;
    g_publish.callbacks = new RemoteStorageCallbacks;
    g_publish.inProgress = false;
}

void Steam_RemoteStorage_Shutdown() {
    delete g_publish.callbacks;  // unregisters a publish still waiting
    // Nulled so that a later init does not delete the same object twice.
    g_publish.callbacks = nullptr;
    FreeText(g_publish.file);
    FreeText(g_publish.preview);
    FreeText(g_publish.title);
    FreeText(g_publish.description);
    g_publish.inProgress = false;
    g_publish.pendingShares = 0;
}

// True from the moment the shares have started until a share failure, a publish that cannot start,
// the publish answer, or init or shutdown clears it.
bool Steam_PublishInProgress() { return g_publish.inProgress; }

void F_SteamIsCloudEnabledForAccount(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    ISteamRemoteStorage* storage = Steam_RemoteStorage();
    Truth(result, storage && storage->IsCloudEnabledForAccount());
}

void F_SteamIsCloudEnabledForApp(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    ISteamRemoteStorage* storage = Steam_RemoteStorage();
    Truth(result, storage && storage->IsCloudEnabledForApp());
}

// Both quota figures come from one query, of which this keeps the total. They start at 0, so the
// script gets 0 when storage is unavailable.
void F_SteamGetQuotaTotal(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    int32_t total = 0, available = 0;
    if (ISteamRemoteStorage* storage = Steam_RemoteStorage()) storage->GetQuota(&total, &available);
    result.SetReal(static_cast<double>(total));
}

void F_SteamGetQuotaFree(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    int32_t total = 0, available = 0;
    if (ISteamRemoteStorage* storage = Steam_RemoteStorage()) storage->GetQuota(&total, &available);
    result.SetReal(static_cast<double>(available));
}

void F_SteamFileExists(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* name = Arg_GetString(args, 0);
    ISteamRemoteStorage* storage = Steam_RemoteStorage();
    Truth(result, storage && storage->FileExists(name));
}

void F_SteamFilePersisted(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* name = Arg_GetString(args, 0);
    ISteamRemoteStorage* storage = Steam_RemoteStorage();
    Truth(result, storage && storage->FilePersisted(name));
}

// A size of 0 does not tell an empty file from a missing one or from unavailable storage;
// F_SteamFileExists helps to separate these.
void F_SteamFileSize(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* name = Arg_GetString(args, 0);
    ISteamRemoteStorage* storage = Steam_RemoteStorage();
    result.SetReal(storage ? static_cast<double>(storage->GetFileSize(name)) : 0.0);
}

void F_SteamFileDelete(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* name = Arg_GetString(args, 0);
    ISteamRemoteStorage* storage = Steam_RemoteStorage();
    Truth(result, storage && storage->FileDelete(name));
}

void F_SteamFileWrite(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* name = Arg_GetString(args, 0);
    const char* data = Arg_GetString(args, 1);
    int32_t length = Arg_GetInt32(args, 2);
    // The length never reaches past the text given.
    const size_t available = std::strlen(data);
    // Clamps the length into the range 0 to the text's length. For "hello", a length of 10 becomes
    // 5 and -3 becomes 0. The narrowing cast below cannot overflow, as it runs only when the text
    // is shorter than an int32_t value.
    if (length < 0) length = 0;
    if (static_cast<size_t>(length) > available) length = static_cast<int32_t>(available);
    ISteamRemoteStorage* storage = Steam_RemoteStorage();
    Truth(result, storage && WriteFile(storage, name, data, length));
}

// Copies a local file to the cloud by loading it whole into memory first. The result is set to 0
// early, so the failure returns below need only log.
void F_SteamFileWriteFile(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* cloudName = Arg_GetString(args, 0);
    const char* localName = Arg_GetString(args, 1);
    result.SetReal(0.0);
    char path[kPathBytes];
    if (!Steam_ResolveLocalFile(path, sizeof path, localName)) {
        DebugConsole_Output("Failed to find local file %s\n", localName);
        return;
    }
    FILE* f = SaveArea_FOpen(path, "rb");
    if (!f) {
        DebugConsole_Output("ERROR!!! :: Failed to open file: %s\n", path);
        return;
    }
    // Stays -1 if the seek fails, which fails the range check below and leaves the buffer null.
    long length = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
    std::rewind(f);
    char* contents = nullptr;
    // The limit itself is excluded: a file of exactly 104857600 bytes is refused. The extra byte
    // holds the terminator and also gives an empty file a nonzero allocation.
    if (length >= 0 && length < kMaxReadBytes)
        contents = static_cast<char*>(MM_ALLOC(static_cast<size_t>(length) + 1, false));
    // The null test must come first, since the length may be negative when there is no buffer. A
    // short read counts as failure, while an empty file passes with 0 equal to 0 and is written
    // with length 0.
    if (!contents || std::fread(contents, 1, static_cast<size_t>(length), f) != static_cast<size_t>(length)) {
        std::fclose(f);
        if (contents) MM_FREE(contents);
        DebugConsole_Output("ERROR!!! :: Failed to open file: %s\n", path);
        return;
    }
    std::fclose(f);
    contents[length] = '\0';
    ISteamRemoteStorage* storage = Steam_RemoteStorage();
    Truth(result, storage && WriteFile(storage, cloudName, contents, static_cast<int32_t>(length)));
    MM_FREE(contents);
}

// The empty string set first is the answer on failure, so a script cannot tell an empty file from
// one that could not be read.
void F_SteamFileRead(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* name = Arg_GetString(args, 0);
    result.SetString("");
    ISteamRemoteStorage* storage = Steam_RemoteStorage();
    if (!storage || !storage->FileExists(name)) {
        DebugConsole_Output("File read failed: file does not exist\n");
        return;
    }
    const int32_t size = storage->GetFileSize(name);
    if (size <= 0 || size > kMaxReadBytes) return;
    char* text = static_cast<char*>(MM_ALLOC(static_cast<size_t>(size) + 1, true));
    if (!text) return;
    // Only a complete read is handed over; a partial one leaves the result empty. The terminator
    // goes in the extra byte allocated above.
    if (storage->FileRead(name, text, size) == size) {
        text[size] = '\0';
        result.SetString(text);
    }
    MM_FREE(text);
}

// A result of 1 means the share was requested, not that it succeeded; the outcome appears later on
// the console.
void F_SteamFileShare(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* name = Arg_GetString(args, 0);
    result.SetReal(0.0);
    ISteamRemoteStorage* storage = Steam_RemoteStorage();
    if (!Steam_LoggedOn()) {
        DebugConsole_Output("File share failed: must be logged on\n");
        return;
    }
    if (!storage || !storage->FileExists(name)) {
        DebugConsole_Output("File share failed: \"%s\" does not exist, must write first\n", name);
        return;
    }
    DebugConsole_Output("Uploading %s to cloud...\n", name);
    CFileShareResultHandler* handler = new CFileShareResultHandler(false);
    const SteamAPICall_t call = storage->FileShare(name);
    if (handler) handler->Arm(call);
    result.SetReal(1.0);
}

void F_SteamPublishWorkshopFile(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* file = Arg_GetString(args, 0);
    const char* preview = Arg_GetString(args, 1);
    const char* title = Arg_GetString(args, 2);
    const char* description = Arg_GetString(args, 3);
    result.SetReal(0.0);
    // Tested before anything is changed, because a running publish still needs the texts and the
    // share count that would be replaced below.
    if (g_publish.inProgress) {
        DebugConsole_Output("Workshop publish already in progress...\n");
        return;
    }
    ISteamRemoteStorage* storage = Steam_RemoteStorage();
    if (!storage) return;
    // The main file is checked first, then the preview, but only if a preview name was given. With
    // "a.zip" stored and "b.png" not, the message names "b.png".
    const char* missing = !storage->FileExists(file) ? file : (*preview && !storage->FileExists(preview)) ? preview
                                                                                                          : nullptr;
    if (missing) {
        DebugConsole_Output("Write file \"%s\" to remote storage first\n", missing);
        return;
    }
    if (!Steam_LoggedOn()) {
        DebugConsole_Output("Workshop publish error - user must be logged on\n");
        return;
    }
    DebugConsole_Output("workshop publish - uploading to cloud...\n");
    // A share that cannot start would never answer and hold the publish for
    // the rest of the run: the publish fails at once instead.
    CFileShareResultHandler* fileShare = SharePublished(storage, file);
    // The preview share is tried only when the file share has started, so a failed first step
    // leaves nothing else to undo.
    CFileShareResultHandler* previewShare = fileShare && *preview ? SharePublished(storage, preview) : nullptr;
    if (!fileShare || (*preview && !previewShare)) {
        // If the preview share could not start, the file share is already waiting. Deleting its
        // handler keeps that answer from reaching the countdown; when the file share itself
        // failed, this deletes null.
        delete fileShare;
        DebugConsole_Output("Workshop publish error - the file share could not start\n");
        return;
    }
    // Set after both shares are armed. This works because Steam delivers call results from a later
    // callback dispatch, not from inside FileShare.
    g_publish.pendingShares = *preview ? 2 : 1;
    g_publish.inProgress = true;
    g_publish.shareFailed = false;
    // The texts of the previous publish are released here, before their pointers are overwritten.
    FreeText(g_publish.file);
    FreeText(g_publish.preview);
    FreeText(g_publish.title);
    FreeText(g_publish.description);
    g_publish.file = String_Duplicate(file);
    g_publish.preview = String_Duplicate(preview);
    g_publish.title = String_Duplicate(title);
    g_publish.description = String_Duplicate(description);
    // Reports that the publish has begun; use Steam_PublishInProgress to see when it has ended.
    result.SetReal(1.0);
}
