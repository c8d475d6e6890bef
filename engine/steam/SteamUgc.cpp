// Steam Workshop items: the subscribed items' folders are whitelisted for the
// file built-ins (at start-up, when an item is installed and when its install
// info is asked); queries, item creation and update, subscriptions and
// content downloads answer as Steam asynchronous events.
#include <cstdio>
#include <cstring>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/ScriptValue.h"
#include "engine/function/DsList.h"
#include "engine/function/DsMap.h"
#include "engine/io/FileSupport.h"
#include "engine/io/LoadSavePaths.h"
#include "engine/io/StringFilterList.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "engine/steam/SteamCallbacks.h"
#include "engine/steam/SteamServices.h"
#include "engine/system/RunnerPaths.h"

namespace {

// Flags of the mask that GetItemState returns. Several can be set at once, so they are tested with
// Bit or & and not compared: a state of 12 is installed (4) and needs an update (8).
constexpr uint32_t kStateLegacy = 2;
constexpr uint32_t kStateInstalled = 4;
constexpr uint32_t kStateNeedsUpdate = 8;
constexpr uint32_t kStateDownloading = 16;
constexpr uint32_t kStateDownloadPending = 32;
constexpr int32_t kResultOk = 1;
// WhitelistFolder compares lengths with this size, so the buffers that callers hand to
// GetItemInstallInfo must have it too.
constexpr size_t kFolderBytes = 1024;
constexpr size_t kPathBytes = 1024;
constexpr size_t kDestinationBytes = 2048;
// More subscribed ids or query results than these are not asked for.
constexpr uint32_t kMaxSubscribedItems = 65536;
constexpr uint32_t kMaxQueryResults = 1000;

// Indexed by the status GetItemUpdateProgress returns, 0 to 5, so the order here is part of the
// meaning. The range test in F_SteamUgcGetItemUpdateProgress must change together with the number
// of names.
const char* const kUpdateStatusNames[] = {"Invalid",          "PreparingConfig",      "PreparingContent",
                                          "UploadingContent", "UploadingPreviewFile", "CommittingChanges"};

double Bit(uint32_t state, uint32_t bit) { return (state & bit) ? 1.0 : 0.0; }
// On an I/O failure the result field holds no answer, so 0 is reported in its place. It differs
// from kResultOk (1), so a script cannot take a lost call for a success.
double ResultOf(int32_t result, bool ioFailure) { return ioFailure ? 0.0 : static_cast<double>(result); }

// A count the library reports, as a count we may walk: a negative one (read
// as signed) is 0, and it is kept below the bound.
uint32_t ClampCount(uint32_t count, uint32_t bound) {
    // A count of 0xFFFFFFFF reads as -1 and gives 0, while 70000 against a bound of 65536 gives
    // 65536. The sign has to be tested first, or the huge value would be cut to the bound and
    // walked.
    if (static_cast<int32_t>(count) < 0) return 0;
    return count > bound ? bound : count;
}

// True for a folder the whitelist may hold: absolute, without a ".." step.
bool FolderIsWhitelistable(const char* folder, size_t length) {
    // The length may be shorter than the string, since a legacy item's file name is cut off by the
    // caller. The search below still runs to the terminator and so looks at the file name as well.
    if (length == 0 || folder[0] != '/') return false;
    // Two dots count only when they fill a whole step: "/a/../b" is refused, "/a/..b" and "/a..b"
    // pass. Moving on by two cannot jump over a real step, because such a step starts right after
    // a slash.
    for (const char* p = folder; (p = std::strstr(p, "..")) != nullptr; p += 2) {
        const bool startsStep = p == folder || p[-1] == '/';
        const bool endsStep = p[2] == '\0' || p[2] == '/';
        if (startsStep && endsStep) return false;
    }
    return true;
}

// Whitelists the folder of an item's install info (a legacy item names a
// file: its folder is taken). Stored with a trailing '/', so one item's folder
// never covers another whose name begins the same way.
void WhitelistFolder(const char* folder, bool legacy) {
    // One byte more than a folder buffer, which leaves room for the added slash and the
    // terminator.
    char prefix[kFolderBytes + 1];
    size_t length = strnlen(folder, kFolderBytes);
    // Callers put a terminator in the last byte, so a full buffer measures 1023 here and is
    // dropped. A folder cut in the middle of a name could cover the wrong directory. The longest
    // one accepted has 1022 characters.
    if (length >= kFolderBytes - 1) return;  // it filled the buffer: it may have been cut
    // The cut keeps the last slash: "/w/12/a.bin" becomes "/w/12/" with length 6. A name without a
    // slash shrinks to length 0, which the next test refuses.
    if (legacy) {
        while (length > 0 && folder[length - 1] != '/') --length;
    }
    if (!FolderIsWhitelistable(folder, length)) return;
    std::memcpy(prefix, folder, length);
    if (prefix[length - 1] != '/') prefix[length++] = '/';
    prefix[length] = '\0';
    // The same item comes through here at start-up, on installation and each time a script asks
    // for its install info, so a folder the list already matches is not added again.
    if (StringFilterList_Match(SaveAllowList, prefix)) return;
    DebugConsole_Output("Adding Workshop Item to whitelist: %s\n", prefix);
    StringFilterList_Add(SaveAllowList, prefix, true);
}

// Up to n subscribed ids in a new memory-manager block (null when none); the
// number the library wrote, never more than asked.
uint64_t* SubscribedIds(ISteamUGC* ugc, uint32_t n, uint32_t* got) {
    *got = 0;
    if (n == 0) return nullptr;
    // The caller owns this block and gives it back with MM_FREE, also when the library wrote no
    // ids into it.
    uint64_t* ids = static_cast<uint64_t*>(MM_ALLOC(sizeof(uint64_t) * n, true));
    if (!ids) return nullptr;
    // The number of subscriptions can change between counting and fetching. Callers walk the block
    // up to the reported number, so a value above n would take them past its end.
    const uint32_t written = ugc->GetSubscribedItems(ids, n);
    *got = written > n ? n : written;
    return ids;
}

// The source is a fixed-size array inside a Steam struct, so its size is passed along and the copy
// does not depend on a terminator being there. The map is given the local copy.
void AddText(int32_t map, const char* key, const char* field, size_t fieldSize) {
    char text[8001];
    Steam_CopyField(text, sizeof text, field, fieldSize);
    AsyncMap_AddString(map, key, text);
}

// Fills one map with the details of one item, both for each entry of a query's result list and for
// the answer to a details request. The key names are what scripts read, so renaming one breaks
// them.
void Ugc_AddDetailsToMap(const SteamUGCDetails_t& d, int32_t map) {
    // Ids and file handles use all 64 bits and go in as int64. As reals they would lose low digits
    // above 2^53.
    AsyncMap_AddInt64(map, "published_file_id", static_cast<int64_t>(d.publishedFileId));
    AsyncMap_AddInt(map, "result", d.result);
    AsyncMap_AddInt(map, "file_type", d.fileType);
    // Unsigned 32-bit values are stored as reals, which hold them exactly. Through int32 a value
    // of 2^31 or more would turn negative.
    AsyncMap_AddReal(map, "creator_app_id", static_cast<double>(d.creatorAppId));
    AsyncMap_AddReal(map, "consumer_app_id", static_cast<double>(d.consumerAppId));
    AddText(map, "title", d.title, sizeof d.title);
    AddText(map, "description", d.description, sizeof d.description);
    AsyncMap_AddInt64(map, "steam_id_owner", static_cast<int64_t>(d.steamIdOwner));
    AsyncMap_AddReal(map, "time_created", static_cast<double>(d.timeCreated));
    AsyncMap_AddReal(map, "time_updated", static_cast<double>(d.timeUpdated));
    AsyncMap_AddReal(map, "time_added_to_user_list", static_cast<double>(d.timeAddedToUserList));
    AsyncMap_AddInt(map, "visibility", d.visibility);
    AsyncMap_AddInt(map, "banned", d.banned ? 1 : 0);
    AsyncMap_AddInt(map, "accepted_for_use", d.acceptedForUse ? 1 : 0);
    AsyncMap_AddInt(map, "tags_truncated", d.tagsTruncated ? 1 : 0);
    AddText(map, "tags", d.tags, sizeof d.tags);
    AsyncMap_AddInt64(map, "handle_file", static_cast<int64_t>(d.handleFile));
    AsyncMap_AddInt64(map, "handle_preview_file", static_cast<int64_t>(d.handlePreviewFile));
    AddText(map, "filename", d.fileName, sizeof d.fileName);
    AsyncMap_AddInt(map, "file_size", d.fileSize);
    AsyncMap_AddInt(map, "preview_file_size", d.previewFileSize);
    AddText(map, "url", d.url, sizeof d.url);
    AsyncMap_AddReal(map, "votes_up", static_cast<double>(d.votesUp));
    AsyncMap_AddReal(map, "votes_down", static_cast<double>(d.votesDown));
    AsyncMap_AddReal(map, "score", static_cast<double>(d.score));
    AsyncMap_AddReal(map, "num_children", static_cast<double>(d.numChildren));
    // The low 32 bits of a Steam id are the account number: 76561197960265729 is
    // 0x0110000100000001 and gives 1. The value is stored signed, so account numbers from 2^31 up
    // show as negative.
    AsyncMap_AddInt(map, "account_id_owner", static_cast<int32_t>(static_cast<uint32_t>(d.steamIdOwner)));
}

// Map entries are passed below as triples of key, number and text. This null in the text place
// marks an entry whose value is the number; an entry with a text carries 0.0 as its number.
const char* const kNone = nullptr;

// A call result that answers the request id it was started with.
template <class T>
class UgcResult : public CCallResult<T> {
public:
    explicit UgcResult(int32_t id) : m_id(id) {}
    // Handlers and their subclasses are taken from the memory manager, and the matching delete
    // below gives them back to it. The two must stay a pair.
    static void* operator new(size_t size) { return MM_ALLOC(size, true); }
    static void operator delete(void* block) { MM_FREE(block); }

protected:
    double Id() const { return static_cast<double>(m_id); }

private:
    // The number the script got back when it started the request. It returns as "id" in the event,
    // which is how a script with several requests open tells the answers apart.
    int32_t m_id;
};

// Turns a finished query into one "ugc_query" event and then gives the query handle back to Steam.
// A script therefore cannot use a query handle again once its answer has arrived.
class CQueryUGCResultHandler final : public UgcResult<SteamUGCQueryCompleted_t> {
public:
    CQueryUGCResultHandler(int32_t id, uint64_t query) : UgcResult(id), m_query(query) {}

private:
    void OnAnswer(const SteamUGCQueryCompleted_t& r, bool io) override {
        const double result = ResultOf(r.result, io);
        // After an I/O failure the struct is not read at all: count, total and cached flag are
        // reported as 0.
        const uint32_t count = io ? 0 : ClampCount(r.numResults, kMaxQueryResults);
        // The first argument is the number of triples that follow, here five, and has to change
        // with them. Numbers are written as doubles (0.0, not 0), and the count is cast for the
        // same reason.
        const int32_t map = DsMap_CreateFromPairs(5, "id", Id(), kNone, "event_type", 0.0, "ugc_query", "result",
                                                  result, kNone, "num_results", static_cast<double>(count), kNone,
                                                  "total_matching", io ? 0.0 : static_cast<double>(r.totalMatching),
                                                  kNone);
        AsyncMap_AddInt64(map, "ugc_query_handle", static_cast<int64_t>(m_query));
        AsyncMap_AddReal(map, "cached_data", !io && r.cachedData ? 1.0 : 0.0);
        ISteamUGC* ugc = Steam_UGC();
        // "results_list" exists only after a successful query with at least one result. In the
        // other cases the key is missing, so scripts should look at "result" and "num_results"
        // first.
        if (result == kResultOk && count > 0 && ugc) {
            const int32_t list = DsList_CreateDirect();
            // One block serves all results in turn. If it cannot be had, the loop does not run and
            // the event carries an empty list.
            SteamUGCDetails_t* details = static_cast<SteamUGCDetails_t*>(MM_ALLOC(sizeof(SteamUGCDetails_t), true));
            for (uint32_t i = 0; details && i < count; ++i) {
                // Cleared before each fetch so that nothing of the previous item remains in fields
                // the library leaves alone.
                std::memset(static_cast<void*>(details), 0, sizeof *details);
                // A result that cannot be fetched is skipped, so the list can be shorter than
                // "num_results": with three reported and one failing, it holds two maps.
                if (!ugc->GetQueryUGCResult(m_query, i, details)) continue;
                const int32_t item = DsMap_Create();
                Ugc_AddDetailsToMap(*details, item);
                DsList_AddMapDirect(list, item);
            }
            if (details) MM_FREE(details);
            AsyncMap_AddList(map, "results_list", list);
        }
        // Has to come after the loop, since the results are read through this handle. It stands
        // outside the success branch so that failed and empty queries are released too.
        if (ugc) ugc->ReleaseQueryUGCRequest(m_query);
        // The map is posted last, once all its keys are in place.
        Steam_PostMap(map);
    }

    uint64_t m_query;
};

class CRequestUGCDetailsResultHandler final : public UgcResult<SteamUGCRequestUGCDetailsResult_t> {
public:
    using UgcResult::UgcResult;

private:
    void OnAnswer(const SteamUGCRequestUGCDetailsResult_t& r, bool io) override {
        // The result code of this answer sits inside the details struct, not beside it as in the
        // other answers.
        const double result = ResultOf(r.details.result, io);
        const int32_t map = DsMap_CreateFromPairs(4, "id", Id(), kNone, "event_type", 0.0, "ugc_item_details",
                                                  "result", result, kNone, "cached_data",
                                                  !io && r.cachedData ? 1.0 : 0.0, kNone);
        // Item fields are added only on success; otherwise the event has just the four keys above.
        // The details bring a "result" key of their own, which at this point has the same value,
        // 1.
        if (result == kResultOk) Ugc_AddDetailsToMap(r.details, map);
        Steam_PostMap(map);
    }
};

class CCreateItemResultHandler final : public UgcResult<CreateItemResult_t> {
public:
    using UgcResult::UgcResult;

private:
    void OnAnswer(const CreateItemResult_t& r, bool io) override {
        const int32_t map = DsMap_CreateFromPairs(4, "id", Id(), kNone, "event_type", 0.0, "ugc_create_item",
                                                  "result", ResultOf(r.result, io), kNone,
                                                  "legal_agreement_required",
                                                  !io && r.legalAgreementRequired ? 1.0 : 0.0, kNone);
        // The new item's id, which the script passes on to F_SteamUgcStartItemUpdate to fill the
        // item. It is 0 when the call failed to get through.
        AsyncMap_AddInt64(map, "published_file_id", io ? 0 : static_cast<int64_t>(r.publishedFileId));
        Steam_PostMap(map);
    }
};

class CSubmitItemUpdateResultHandler final : public UgcResult<SubmitItemUpdateResult_t> {
public:
    using UgcResult::UgcResult;

private:
    // This event names no item; the script finds out which update it belongs to by the request id.
    void OnAnswer(const SubmitItemUpdateResult_t& r, bool io) override {
        Steam_PostMap(DsMap_CreateFromPairs(4, "id", Id(), kNone, "event_type", 0.0, "ugc_update_item", "result",
                                            ResultOf(r.result, io), kNone, "legal_agreement_required",
                                            !io && r.legalAgreementRequired ? 1.0 : 0.0, kNone));
    }
};

// Subscribing and unsubscribing answer with structs that have the same two fields in use here, so
// one template serves both and the event name is given at construction.
template <class T>
class CSubscriptionResultHandler final : public UgcResult<T> {
public:
    CSubscriptionResultHandler(int32_t id, const char* eventType) : UgcResult<T>(id), m_eventType(eventType) {}

private:
    void OnAnswer(const T& r, bool io) override {
        // The this-> is required: Id belongs to a base class that depends on T, and a plain Id()
        // would not be looked up there.
        const int32_t map = DsMap_CreateFromPairs(3, "id", this->Id(), kNone, "event_type", 0.0, m_eventType,
                                                  "result", ResultOf(r.result, io), kNone);
        AsyncMap_AddInt64(map, "published_file_id", io ? 0 : static_cast<int64_t>(r.publishedFileId));
        Steam_PostMap(map);
    }

    // Just the pointer is kept, so the text must outlive the handler. The callers pass string
    // literals.
    const char* m_eventType;
};
using CSubscribeItemResultHandler = CSubscriptionResultHandler<RemoteStorageSubscribePublishedFileResult_t>;
using CUnsubscribeItemResultHandler = CSubscriptionResultHandler<RemoteStorageUnsubscribePublishedFileResult_t>;

class CUGCDownloadResultHandler final : public UgcResult<RemoteStorageDownloadUGCResult_t> {
public:
    // The name is copied because the answer arrives long after the built-in has returned, when the
    // script's string may no longer exist.
    CUGCDownloadResultHandler(int32_t id, const char* name) : UgcResult(id) {
        Steam_CopyText(m_name, sizeof m_name, name);
    }

private:
    void OnAnswer(const RemoteStorageDownloadUGCResult_t& r, bool io) override {
        // One byte more than the field, so that a file name filling it completely still gets its
        // terminator.
        char original[sizeof r.fileName + 1];
        Steam_CopyField(original, sizeof original, io ? nullptr : r.fileName, sizeof r.fileName);
        // "original_filename" is the name Steam gives for the content, "dest_filename" the name
        // the script passed in, without the save area's prefix.
        const int32_t map = DsMap_CreateFromPairs(5, "id", Id(), kNone, "event_type", 0.0, "ugc_download", "result",
                                                  ResultOf(r.result, io), kNone, "original_filename", 0.0, original,
                                                  "dest_filename", 0.0, m_name);
        AsyncMap_AddInt64(map, "ugc_handle", io ? 0 : static_cast<int64_t>(r.ugcHandle));
        Steam_PostMap(map);
    }

    char m_name[1024];
};

// Listens for item changes that no request here has to have started, such as a subscription made
// in the Steam client. The three members are registered with this object's address, so it lives on
// the heap and is not copied or moved.
class CUGCCallbacks {
public:
    CUGCCallbacks()
        : m_subscribed(this, &CUGCCallbacks::OnSubscribed),
          m_unsubscribed(this, &CUGCCallbacks::OnUnsubscribed),
          m_installed(this, &CUGCCallbacks::OnInstalled) {}
    static void* operator new(size_t size) { return MM_ALLOC(size, true); }
    static void operator delete(void* block) { MM_FREE(block); }

private:
    // These notices have no "id" and no "result" key, as there is no request behind them to
    // answer.
    static void PostItem(const char* eventType, uint64_t id) {
        const int32_t map = DsMap_CreateFromPairs(1, "event_type", 0.0, eventType);
        AsyncMap_AddInt64(map, "published_file_id", static_cast<int64_t>(id));
        Steam_PostMap(map);
    }
    void OnSubscribed(const RemoteStoragePublishedFileSubscribed_t& c) {
        // The notice carries the app it concerns. Without this test, items of other games would be
        // reported to the script as its own.
        if (!Steam_IsOurApp(c.appId)) return;
        DebugConsole_Output("Steam UGC - an item was subscribed (%lld)\n", static_cast<long long>(c.publishedFileId));
        PostItem("ugc_item_subscribed", c.publishedFileId);
    }
    void OnUnsubscribed(const RemoteStoragePublishedFileUnsubscribed_t& c) {
        if (!Steam_IsOurApp(c.appId)) return;
        DebugConsole_Output("Steam UGC - an item was unsubscribed (%lld)\n",
                            static_cast<long long>(c.publishedFileId));
        PostItem("ugc_item_unsubscribed", c.publishedFileId);
    }
    void OnInstalled(const ItemInstalled_t& c) {
        if (!Steam_IsOurApp(c.appId)) return;
        // Prints the low 32 bits of the id in hex, unlike the two messages above, which print the
        // whole id in decimal.
        DebugConsole_Output("SteamUGC - an item was installed (%x)\n", static_cast<uint32_t>(c.publishedFileId));
        // Done before the event is posted, so that a script reacting to it can already open the
        // item's files.
        Ugc_WhitelistItemFolder(c.publishedFileId);
        PostItem("ugc_item_installed", c.publishedFileId);
    }

    CCallback<CUGCCallbacks, RemoteStoragePublishedFileSubscribed_t> m_subscribed;
    CCallback<CUGCCallbacks, RemoteStoragePublishedFileUnsubscribed_t> m_unsubscribed;
    CCallback<CUGCCallbacks, ItemInstalled_t> m_installed;
};

// Null before Steam_UGC_Init and after Steam_UGC_Shutdown; those two functions own the object.
CUGCCallbacks* g_callbacks = nullptr;

void Truth(ScriptValue& result, bool value) { result.SetReal(value ? 1.0 : 0.0); }

// Arms a handler with the call; the request id is the answer either way.
template <class Handler>
void Started(ScriptValue& result, Handler* handler, SteamAPICall_t call, int32_t id) {
    // The pointer is not kept here after arming. The call is 0 when the Steam interface was
    // missing, and the script still receives an ordinary request id.
    if (handler) handler->Arm(call);
    result.SetReal(static_cast<double>(id));
}

// One body for the setters that take a handle and a flag; the setter itself comes in as a member
// pointer. The answer is 0 both when Steam is missing and when the setter refuses.
void QueryFlag(ScriptValue& result, ScriptValue* args, bool (ISteamUGC::*set)(uint64_t, bool)) {
    // Handles travel through scripts as signed 64-bit values, and the cast restores the same bits:
    // -1 becomes the handle with all bits set.
    const uint64_t query = static_cast<uint64_t>(Arg_GetInt64(args, 0));
    const bool on = Arg_GetInt32(args, 1) != 0;
    ISteamUGC* ugc = Steam_UGC();
    Truth(result, ugc && (ugc->*set)(query, on));
}

void QueryNumber(ScriptValue& result, ScriptValue* args, bool (ISteamUGC::*set)(uint64_t, uint32_t)) {
    const uint64_t query = static_cast<uint64_t>(Arg_GetInt64(args, 0));
    // A negative number from the script wraps to a large unsigned one: -1 is passed on as
    // 4294967295.
    const uint32_t value = static_cast<uint32_t>(Arg_GetInt32(args, 1));
    ISteamUGC* ugc = Steam_UGC();
    Truth(result, ugc && (ugc->*set)(query, value));
}

// Serves query handles as well as item update handles, since the title and description setters
// have the same signature.
void QueryText(ScriptValue& result, ScriptValue* args, bool (ISteamUGC::*set)(uint64_t, const char*)) {
    const uint64_t handle = static_cast<uint64_t>(Arg_GetInt64(args, 0));
    const char* text = Arg_GetString(args, 1);
    ISteamUGC* ugc = Steam_UGC();
    Truth(result, ugc && (ugc->*set)(handle, text));
}

// A name that stays inside the save area: relative, without a ".." step.
bool StaysInSaveArea(const char* name) {
    // An empty name is refused too, because it would make the save directory itself the
    // destination.
    if (!*name || name[0] == '/' || name[0] == '\\') return false;
    // The same whole-step test as in FolderIsWhitelistable, but a backslash also separates steps
    // here: "mods/../../x" and "..\x" are refused, "a..b/c" passes.
    for (const char* p = name; (p = std::strstr(p, "..")) != nullptr; p += 2) {
        const bool startsStep = p == name || p[-1] == '/' || p[-1] == '\\';
        const bool endsStep = p[2] == '\0' || p[2] == '/' || p[2] == '\\';
        if (startsStep && endsStep) return false;
    }
    return true;
}

}  // namespace

void Ugc_WhitelistItemFolder(uint64_t id) {
    ISteamUGC* ugc = Steam_UGC();
    if (!ugc) return;
    const uint32_t state = ugc->GetItemState(id);
    uint64_t size = 0;
    uint32_t stamp = 0;
    // Zeroed beforehand and terminated by hand after the call. The cut-off test in WhitelistFolder
    // relies on that terminator in the last byte.
    char folder[kFolderBytes] = {};
    // Fails for an item that is subscribed but not on disk yet. Nothing is whitelisted then;
    // OnInstalled comes back here when the item has arrived.
    if (!ugc->GetItemInstallInfo(id, &size, folder, kFolderBytes, &stamp)) return;
    folder[kFolderBytes - 1] = '\0';
    WhitelistFolder(folder, (state & kStateLegacy) != 0);
}

void Steam_UGC_Init() {
    // Deleting a set left from an earlier call keeps a second start-up from registering twice and
    // posting each notice double. On the first call the pointer is null and the delete does
    // nothing.
    delete g_callbacks;
    // Created ahead of the interface test below, so the callbacks are registered even when the
    // start-up scan is given up.
    g_callbacks = new CUGCCallbacks;
    if (Steam_LoggedOn())
        DebugConsole_Output("Logged in steam user id %lld\n", static_cast<long long>(Steam_User()->GetSteamID()));
    ISteamUGC* ugc = Steam_UGC();
    if (!ugc) {
        DebugConsole_Output("SteamUGC is NULL, stopping init\n");
        return;
    }
    const uint32_t n = ClampCount(ugc->GetNumSubscribedItems(), kMaxSubscribedItems);
    DebugConsole_Output("Found %d subscribed items\n", static_cast<int32_t>(n));
    uint32_t got = 0;
    uint64_t* ids = SubscribedIds(ugc, n, &got);
    // Items already on disk raise no install notice, so their folders have to be whitelisted here
    // for scripts to reach them.
    for (uint32_t i = 0; i < got; ++i) Ugc_WhitelistItemFolder(ids[i]);
    if (ids) MM_FREE(ids);
}

void Steam_UGC_Shutdown() {
    // Destroys the callback members along with the object. The pointer is cleared so that a second
    // shutdown, or a later start-up, does not delete it again.
    delete g_callbacks;
    g_callbacks = nullptr;
}

void F_SteamUgcNumSubscribedItems(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    ISteamUGC* ugc = Steam_UGC();
    result.SetReal(ugc ? static_cast<double>(ClampCount(ugc->GetNumSubscribedItems(), kMaxSubscribedItems)) : 0.0);
}

void F_SteamUgcGetSubscribedItems(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const int32_t list = Arg_GetInt32(args, 0);
    // Set first, so that each early return below answers 0.
    result.SetReal(0.0);
    ISteamUGC* ugc = Steam_UGC();
    if (!ugc) return;
    const uint32_t n = ClampCount(ugc->GetNumSubscribedItems(), kMaxSubscribedItems);
    if (list < 0) return;
    // Without Steam the function has already returned and the list keeps its old content. With
    // Steam but no subscriptions the list ends up empty.
    DsList_ClearDirect(list);
    if (n == 0) return;
    uint32_t got = 0;
    uint64_t* ids = SubscribedIds(ugc, n, &got);
    for (uint32_t i = 0; i < got; ++i) DsList_AddInt64Direct(list, static_cast<int64_t>(ids[i]));
    if (ids) MM_FREE(ids);
    // Reports the ids actually fetched, which can be fewer than the count asked for just before.
    result.SetReal(static_cast<double>(got));
}

void F_SteamUgcGetItemInstallInfo(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const uint64_t id = static_cast<uint64_t>(Arg_GetInt64(args, 0));
    const int32_t map = Arg_GetInt32(args, 1);
    result.SetReal(0.0);
    ISteamUGC* ugc = Steam_UGC();
    if (!ugc) return;
    const uint32_t state = ugc->GetItemState(id);
    uint64_t size = 0;
    uint32_t stamp = 0;
    char folder[kFolderBytes] = {};
    const bool installed = ugc->GetItemInstallInfo(id, &size, folder, kFolderBytes, &stamp);
    folder[kFolderBytes - 1] = '\0';
    // A negative map index means the script wants no details; the install test and the
    // whitelisting still take place.
    if (map >= 0) {
        // Cleared before the install test, so that a map used for an earlier item does not keep
        // that item's values when this one is not installed.
        AsyncMap_Clear(map);
        if (!installed) return;
        AsyncMap_AddReal(map, "size_on_disk", static_cast<double>(size));
        AsyncMap_AddReal(map, "legacy_item", Bit(state, kStateLegacy));
        // The script gets the path as Steam gave it. For a legacy item that is the file, while the
        // whitelist entry made below is for the folder around it.
        AsyncMap_AddString(map, "folder", folder);
    }
    if (!installed) return;
    WhitelistFolder(folder, (state & kStateLegacy) != 0);
    result.SetReal(1.0);
}

void F_SteamUgcGetItemUpdateInfo(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const uint64_t id = static_cast<uint64_t>(Arg_GetInt64(args, 0));
    const int32_t map = Arg_GetInt32(args, 1);
    result.SetReal(0.0);
    ISteamUGC* ugc = Steam_UGC();
    if (!ugc) return;
    uint64_t downloaded = 0, total = 0;
    const bool known = ugc->GetItemDownloadInfo(id, &downloaded, &total);
    const uint32_t state = ugc->GetItemState(id);
    if (map >= 0) {
        AsyncMap_Clear(map);
        // When Steam has no download information the map stays empty and the answer is 0, even
        // though a state mask was read.
        if (known) {
            AsyncMap_AddReal(map, "needs_update", Bit(state, kStateNeedsUpdate));
            AsyncMap_AddReal(map, "is_downloading", Bit(state, kStateDownloading));
            AsyncMap_AddReal(map, "bytes_downloaded", static_cast<double>(downloaded));
            AsyncMap_AddReal(map, "bytes_total", static_cast<double>(total));
            AsyncMap_AddReal(map, "is_legacy", Bit(state, kStateLegacy));
            AsyncMap_AddReal(map, "is_download_pending", Bit(state, kStateDownloadPending));
            AsyncMap_AddReal(map, "is_installed", Bit(state, kStateInstalled));
        }
    }
    result.SetReal(known ? 1.0 : 0.0);
}

void F_SteamUgcGetItemUpdateProgress(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const uint64_t update = static_cast<uint64_t>(Arg_GetInt64(args, 0));
    const int32_t map = Arg_GetInt32(args, 1);
    // The answer is 1 in every case, also without Steam. A script has to read "status_code", which
    // is then 0 with the text "Invalid".
    result.SetReal(1.0);
    ISteamUGC* ugc = Steam_UGC();
    uint64_t processed = 0, total = 0;
    const int32_t status = ugc ? ugc->GetItemUpdateProgress(update, &processed, &total) : 0;
    if (map < 0) return;
    AsyncMap_Clear(map);
    AsyncMap_AddReal(map, "status_code", static_cast<double>(status));
    // The range test guards the table: 3 gives "UploadingContent", while 6 or -1 gives "unknown".
    AsyncMap_AddString(map, "status_string", status >= 0 && status <= 5 ? kUpdateStatusNames[status] : "unknown");
    AsyncMap_AddReal(map, "bytes_processed", static_cast<double>(processed));
    AsyncMap_AddReal(map, "bytes_total", static_cast<double>(total));
}

void F_SteamUgcCreateQueryUser(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const int32_t listType = Arg_GetInt32(args, 0);
    const int32_t matching = Arg_GetInt32(args, 1);
    const int32_t sort = Arg_GetInt32(args, 2);
    const uint32_t page = static_cast<uint32_t>(Arg_GetInt32(args, 3));
    ISteamUGC* ugc = Steam_UGC();
    ISteamUser* user = Steam_User();
    // The query wants the 32-bit account number, which is the low half of the 64-bit Steam id.
    // Without a user interface it is 0.
    const uint32_t account = user ? static_cast<uint32_t>(user->GetSteamID()) : 0;
    // The creator app is passed as 0 and the consumer app is the running one; the Ex variant lets
    // the script choose both, and the account. The handle is returned as int64 to keep all its
    // bits, and 0 stands for a missing interface.
    result.SetInt64(ugc ? static_cast<int64_t>(ugc->CreateQueryUserUGCRequest(account, listType, matching, sort, 0,
                                                                               Steam_UtilsAppId(), page))
                        : 0);
}

void F_SteamUgcCreateQueryUserEx(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const int32_t listType = Arg_GetInt32(args, 0);
    const int32_t matching = Arg_GetInt32(args, 1);
    const int32_t sort = Arg_GetInt32(args, 2);
    const uint32_t page = static_cast<uint32_t>(Arg_GetInt32(args, 3));
    // The script gives the 32-bit account number here, not a full Steam id, whose upper half would
    // be lost.
    const uint32_t account = static_cast<uint32_t>(Arg_GetInt32(args, 4));
    const uint32_t creator = static_cast<uint32_t>(Arg_GetInt32(args, 5));
    const uint32_t consumer = static_cast<uint32_t>(Arg_GetInt32(args, 6));
    ISteamUGC* ugc = Steam_UGC();
    result.SetInt64(ugc ? static_cast<int64_t>(ugc->CreateQueryUserUGCRequest(account, listType, matching, sort,
                                                                               creator, consumer, page))
                        : 0);
}

void F_SteamUgcCreateQueryAll(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const int32_t queryType = Arg_GetInt32(args, 0);
    const int32_t matching = Arg_GetInt32(args, 1);
    const uint32_t page = static_cast<uint32_t>(Arg_GetInt32(args, 2));
    ISteamUGC* ugc = Steam_UGC();
    // Unlike the user query, this one has no account and no sort order; the query type takes their
    // place.
    result.SetInt64(
        ugc ? static_cast<int64_t>(ugc->CreateQueryAllUGCRequest(queryType, matching, 0, Steam_UtilsAppId(), page))
            : 0);
}

void F_SteamUgcCreateQueryAllEx(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const int32_t queryType = Arg_GetInt32(args, 0);
    const int32_t matching = Arg_GetInt32(args, 1);
    const uint32_t page = static_cast<uint32_t>(Arg_GetInt32(args, 2));
    const uint32_t creator = static_cast<uint32_t>(Arg_GetInt32(args, 3));
    const uint32_t consumer = static_cast<uint32_t>(Arg_GetInt32(args, 4));
    ISteamUGC* ugc = Steam_UGC();
    result.SetInt64(
        ugc ? static_cast<int64_t>(ugc->CreateQueryAllUGCRequest(queryType, matching, creator, consumer, page)) : 0);
}

void F_SteamUgcQueryAddRequiredTag(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // This and the setters below work on a handle from one of the create functions and have to be
    // called before F_SteamUgcSendQuery. Each answers 1 when Steam accepted the setting.
    QueryText(result, args, &ISteamUGC::AddRequiredTag);
}
void F_SteamUgcQueryAddExcludedTag(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    QueryText(result, args, &ISteamUGC::AddExcludedTag);
}
void F_SteamUgcQuerySetReturnLongDescription(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    QueryFlag(result, args, &ISteamUGC::SetReturnLongDescription);
}
void F_SteamUgcQuerySetReturnTotalOnly(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    QueryFlag(result, args, &ISteamUGC::SetReturnTotalOnly);
}
void F_SteamUgcQuerySetAllowCachedResponse(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // Goes through QueryNumber although the name sounds like a switch: the argument is the
    // greatest age, in seconds, of a cached answer.
    QueryNumber(result, args, &ISteamUGC::SetAllowCachedResponse);
}
void F_SteamUgcQuerySetCloudFilenameFilter(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    QueryText(result, args, &ISteamUGC::SetCloudFileNameFilter);
}
void F_SteamUgcQuerySetMatchAnyTag(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    QueryFlag(result, args, &ISteamUGC::SetMatchAnyTag);
}
void F_SteamUgcQuerySetSearchText(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    QueryText(result, args, &ISteamUGC::SetSearchText);
}
void F_SteamUgcQuerySetRankedByTrendDays(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    QueryNumber(result, args, &ISteamUGC::SetRankedByTrendDays);
}

void F_SteamUgcSendQuery(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const uint64_t query = static_cast<uint64_t>(Arg_GetInt64(args, 0));
    ISteamUGC* ugc = Steam_UGC();
    // Taken before the handler is built, because the same number goes into the handler and back to
    // the script.
    const int32_t id = Steam_TakeRequestId();
    // The handler gets the query handle as well, since it reads the results through it and
    // releases it afterwards.
    Started(result, new CQueryUGCResultHandler(id, query), ugc ? ugc->SendQueryUGCRequest(query) : 0, id);
}

void F_SteamUgcRequestItemDetails(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const uint64_t item = static_cast<uint64_t>(Arg_GetInt64(args, 0));
    const uint32_t maxAge = static_cast<uint32_t>(Arg_GetInt32(args, 1));
    ISteamUGC* ugc = Steam_UGC();
    const int32_t id = Steam_TakeRequestId();
    Started(result, new CRequestUGCDetailsResultHandler(id), ugc ? ugc->RequestUGCDetails(item, maxAge) : 0, id);
}

void F_SteamUgcCreateItem(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const uint32_t app = static_cast<uint32_t>(Arg_GetInt32(args, 0));
    const int32_t fileType = Arg_GetInt32(args, 1);
    ISteamUGC* ugc = Steam_UGC();
    const int32_t id = Steam_TakeRequestId();
    Started(result, new CCreateItemResultHandler(id), ugc ? ugc->CreateItem(app, fileType) : 0, id);
}

void F_SteamUgcStartItemUpdate(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const uint32_t app = static_cast<uint32_t>(Arg_GetInt32(args, 0));
    const uint64_t item = static_cast<uint64_t>(Arg_GetInt64(args, 1));
    ISteamUGC* ugc = Steam_UGC();
    // Answers at once with an update handle and raises no event. The item setters below take this
    // handle, and F_SteamUgcSubmitItemUpdate ends the series.
    result.SetInt64(ugc ? static_cast<int64_t>(ugc->StartItemUpdate(app, item)) : 0);
}

void F_SteamUgcSetItemTitle(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    QueryText(result, args, &ISteamUGC::SetItemTitle);
}
void F_SteamUgcSetItemDescription(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    QueryText(result, args, &ISteamUGC::SetItemDescription);
}

void F_SteamUgcSetItemVisibility(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const uint64_t update = static_cast<uint64_t>(Arg_GetInt64(args, 0));
    const int32_t visibility = Arg_GetInt32(args, 1);
    ISteamUGC* ugc = Steam_UGC();
    // Visibility is a signed value, so the setter does not fit QueryNumber and is called directly.
    Truth(result, ugc && ugc->SetItemVisibility(update, visibility));
}

// The string elements of the array's first row; anything but an array sets no tags.
void F_SteamUgcSetItemTags(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const uint64_t update = static_cast<uint64_t>(Arg_GetInt64(args, 0));
    result.SetReal(0.0);
    const ScriptValue& tags = args[1];
    if (tags.Kind() != kKindArray || !tags.arr || tags.arr->rowCount < 1 || !tags.arr->rows) return;
    const ScriptArrayRow& row = tags.arr->rows[0];
    if (row.length <= 0 || !row.values) return;
    // Sized for the whole row, the most that can be needed. Elements that are not strings are
    // skipped and leave the end unused: "Maps", 3, "Co-op" gives a count of 2.
    const char** texts = static_cast<const char**>(MM_ALLOC(sizeof(const char*) * static_cast<size_t>(row.length), true));
    if (!texts) return;
    int32_t count = 0;
    for (int32_t i = 0; i < row.length; ++i)
        if (row.values[i].Kind() == kKindString && row.values[i].GetStringText())
            texts[count++] = row.values[i].GetStringText();
    ISteamUGC* ugc = Steam_UGC();
    // With no usable string Steam is not called and the answer stays 0, so an empty array does not
    // remove the tags an item has.
    if (count > 0 && ugc) Truth(result, ugc->SetItemTags(update, texts, count));
    // Frees the pointer array alone; the strings still belong to the script's values.
    MM_FREE(texts);
}

void F_SteamUgcSetItemContent(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const uint64_t update = static_cast<uint64_t>(Arg_GetInt64(args, 0));
    const char* name = Arg_GetString(args, 1);
    result.SetReal(0.0);
    char path[kPathBytes];
    LoadSave_ResolveSavePath(path, sizeof path, name);
    // The save area comes first and the bundle is the fallback, so a directory present in both is
    // taken from the save area. An empty path counts as not found.
    if (!path[0] || !File_DirectoryExists(path)) {
        LoadSave_ResolveBundlePath(path, sizeof path, name);
        if (!path[0] || !File_DirectoryExists(path)) {
            DebugConsole_Output("ERROR:failed to find content directory %s\n", name);
            return;
        }
    }
    DebugConsole_Output("Found content directory: %s\n", path);
    ISteamUGC* ugc = Steam_UGC();
    const bool ok = ugc && ugc->SetItemContent(update, path);
    DebugConsole_Output("SetItemContent result=%d\n", ok ? 1 : 0);
    Truth(result, ok);
}

void F_SteamUgcSetItemPreview(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const uint64_t update = static_cast<uint64_t>(Arg_GetInt64(args, 0));
    const char* name = Arg_GetString(args, 1);
    result.SetReal(0.0);
    char path[kPathBytes];
    // The preview has to be an existing local file. If it cannot be resolved, Steam is not called
    // and the answer stays 0.
    if (!Steam_ResolveLocalFile(path, sizeof path, name)) {
        DebugConsole_Output("ERROR:failed to find preview file %s\n", name);
        return;
    }
    DebugConsole_Output("found preview file: %s\n", path);
    ISteamUGC* ugc = Steam_UGC();
    const bool ok = ugc && ugc->SetItemPreview(update, path);
    DebugConsole_Output("SetItemPreview result=%d\n", ok ? 1 : 0);
    Truth(result, ok);
}

void F_SteamUgcSubmitItemUpdate(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const uint64_t update = static_cast<uint64_t>(Arg_GetInt64(args, 0));
    const char* note = Arg_GetString(args, 1);
    ISteamUGC* ugc = Steam_UGC();
    const int32_t id = Steam_TakeRequestId();
    // While the upload runs, the script can follow it by passing the same update handle to
    // F_SteamUgcGetItemUpdateProgress. The end is reported by the "ugc_update_item" event.
    Started(result, new CSubmitItemUpdateResultHandler(id), ugc ? ugc->SubmitItemUpdate(update, note) : 0, id);
}

void F_SteamUgcSubscribeItem(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const uint64_t item = static_cast<uint64_t>(Arg_GetInt64(args, 0));
    ISteamUGC* ugc = Steam_UGC();
    const int32_t id = Steam_TakeRequestId();
    // "ugc_subscribe_item" answers this request and carries its id. The similar
    // "ugc_item_subscribed" is the separate notice from CUGCCallbacks, so scripts may see both for
    // one subscription.
    Started(result, new CSubscribeItemResultHandler(id, "ugc_subscribe_item"), ugc ? ugc->SubscribeItem(item) : 0,
            id);
}

void F_SteamUgcUnsubscribeItem(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const uint64_t item = static_cast<uint64_t>(Arg_GetInt64(args, 0));
    ISteamUGC* ugc = Steam_UGC();
    const int32_t id = Steam_TakeRequestId();
    Started(result, new CUnsubscribeItemResultHandler(id, "ugc_unsubscribe_item"),
            ugc ? ugc->UnsubscribeItem(item) : 0, id);
}

// The destination lies in the save area: names that would leave it are refused.
void F_SteamUgcDownload(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const uint64_t content = static_cast<uint64_t>(Arg_GetInt64(args, 0));
    const char* name = Arg_GetString(args, 1);
    // Stands for a refused name. It is set before a request id is taken, so a refusal uses up no
    // id and no event follows.
    result.SetReal(-1.0);
    if (!StaysInSaveArea(name)) return;
    char destination[kDestinationBytes];
    // The two parts are joined without a separator, so the prefix has to end where the name can
    // follow directly.
    std::snprintf(destination, sizeof destination, "%s%s", GetSavePrePend(), name);
    ISteamRemoteStorage* storage = Steam_RemoteStorage();
    const int32_t id = Steam_TakeRequestId();
    // The handler is given the script's own name, not the full destination, and repeats it as
    // "dest_filename" in the event.
    Started(result, new CUGCDownloadResultHandler(id, name),
            storage ? storage->UGCDownloadToLocation(content, destination, 0) : 0, id);
}
