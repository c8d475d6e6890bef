// Steam leaderboards: handles looked up by name once and cached; uploads and
// downloads made while a lookup runs wait in a queue and go out, oldest
// first, when it succeeds. Downloads answer through a request record of the
// asynchronous list; uploads post their answer.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/buffer/Buffer.h"
#include "engine/buffer/BufferTable.h"
#include "engine/code/BuiltinArgs.h"
#include "engine/code/ScriptValue.h"
#include "engine/function/DsMap.h"
#include "engine/io/Base64.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "engine/steam/SteamCallbacks.h"
#include "engine/steam/SteamServices.h"
#include "engine/system/AsyncEvents.h"

namespace {

// Rows, queued requests, find handlers and download blocks share this size, and names are compared
// over this many bytes, so it must stay the same for all of them.
constexpr size_t kNameBytes = 128;
constexpr int32_t kTableGrowth = 64;
// Fixes the size of LeaderboardDownloadData, and with it the memory each download takes; entries
// beyond it are dropped.
constexpr int32_t kMaxEntries = 100;
constexpr int32_t kMaxDetails = 64;
// 64 integers of 4 bytes make 256 bytes. The truncation message in Upload has that number written
// out, so it has to change along with kMaxDetails.
constexpr int32_t kMaxDetailBytes = kMaxDetails * 4;
constexpr int32_t kMethodKeepBest = 1;
constexpr int32_t kMethodForceUpdate = 2;
// A lookup that keeps failing on IO is given up after this many retries.
constexpr int32_t kMaxLookupRetries = 3;

struct LeaderboardInfo {
    uint64_t handle;
    char name[kNameBytes];
    // Until this is true, handle holds nothing usable.
    bool found;
    // Marks only a lookup begun by FindOrCreate. A row made by Find has it false even while its
    // lookup runs, so that a create call can still go out for that name.
    bool inFlight;
};

// One struct serves both kinds. Uploads use score, postId, details, detailCount and method;
// downloads use type, start, end and requestId.
struct QueuedLeaderboardRequest {
    char name[kNameBytes];
    bool isUpload;
    int32_t type;
    int32_t score;
    int32_t start;
    int32_t end;
    int32_t requestId;  // downloads: the id of the record that carries the answer
    QueuedLeaderboardRequest* next;
    int32_t postId;
    // Owned by the request and freed with it in FreeQueued; null when the upload has no details.
    int32_t* details;
    int32_t detailCount;
    int32_t method;
};

struct DetailBlock {
    int32_t count;
    int32_t words[kMaxDetails];
};

// Lives in the memory block of an asynchronous request record. It holds plain data and no
// pointers, so it needs no cleanup when the record frees its block.
struct LeaderboardDownloadData {
    uint64_t handle;
    char name[kNameBytes];
    int32_t count;
    LeaderboardEntry_t entries[kMaxEntries];
    DetailBlock details[kMaxEntries];
};

LeaderboardInfo* g_rows = nullptr;
int32_t g_rowCount = 0;
int32_t g_rowCapacity = 0;
QueuedLeaderboardRequest* g_queue = nullptr;  // oldest first
int32_t g_nextPostId = 1;

// Names are cut to what a row holds, so a long name finds its own row again.
void CutName(char (&out)[kNameBytes], const char* name) { Steam_CopyText(out, kNameBytes, name); }

// The pointer leads into g_rows and does not last: AppendRow can move the whole table and
// RemoveRow moves its last row. Look the row up again after either.
LeaderboardInfo* Row(const char* name) {
    for (int32_t i = 0; i < g_rowCount; ++i)
        if (std::strncmp(g_rows[i].name, name, kNameBytes) == 0) return &g_rows[i];
    return nullptr;
}

// Does not look for a row of the same name, so the caller must have done that with Row. Returns
// null, with the old table still in use, when there is no memory to grow.
LeaderboardInfo* AppendRow(const char* name, bool inFlight) {
    if (g_rowCount >= g_rowCapacity) {
        // Grows by a fixed step, from 64 rows to 128 to 192.
        const int32_t capacity = g_rowCapacity + kTableGrowth;
        void* grown = MM_REALLOC(g_rows, sizeof(LeaderboardInfo) * static_cast<size_t>(capacity));
        if (!grown) return nullptr;
        g_rows = static_cast<LeaderboardInfo*>(grown);
        g_rowCapacity = capacity;
    }
    LeaderboardInfo* row = &g_rows[g_rowCount++];
    *row = LeaderboardInfo{};
    CutName(row->name, name);
    row->inFlight = inFlight;
    return row;
}

// Fills the gap with the last row instead of shifting the others, so the order changes: removing A
// from A, B, C leaves C, B. Removing the last row just copies it onto itself.
void RemoveRow(LeaderboardInfo* row) {
    *row = g_rows[g_rowCount - 1];
    --g_rowCount;
}

void FlushQueue();
void DropQueued(const char* name);

class CLeaderboardFindHandler final : public CCallResult<LeaderboardFindResult_t> {
public:
    CLeaderboardFindHandler(const char* name, bool create, int32_t sort, int32_t display)
        : m_create(create), m_sort(sort), m_display(display) {
        // The handler keeps its own copy because the answer comes later, when the caller's string
        // may be gone.
        CutName(m_name, name);
    }
    static void* operator new(size_t size) { return MM_ALLOC(size, true); }
    static void operator delete(void* block) { MM_FREE(block); }

    // Starts the lookup and waits for it.
    void Start() {
        ISteamUserStats* stats = Steam_UserStats();
        if (!stats) return;
        Arm(m_create ? stats->FindOrCreateLeaderboard(m_name, m_sort, m_display) : stats->FindLeaderboard(m_name));
    }

private:
    void OnAnswer(const LeaderboardFindResult_t& result, bool ioFailure) override {
        // Looked up by name on arrival rather than kept as a pointer, since the table may have
        // grown, shrunk or been emptied while the call ran.
        LeaderboardInfo* row = Row(m_name);
        if (!row) {
            DebugConsole_Output("ERROR: failed to find entry for leaderboard: %s\n", m_name);
            return;
        }
        // m_retries is 0, 1 and 2 on the failures that start another lookup. With the first
        // attempt that makes four at most; the fourth failure goes on to the "missing" path.
        if (ioFailure && m_retries < kMaxLookupRetries) {
            DebugConsole_Output("IO Error finding leaderboard \"%s\" - retrying\n", m_name);
            ++m_retries;
            Start();
            // Start leaves no call to wait for when Steam has no stats interface or refuses the
            // call. Then no answer would ever come, so the board is given up at once instead.
            if (Call() != 0) return;  // waits again
        } else if (!ioFailure && result.found) {
            DebugConsole_Output("found leaderboard: %s\n", m_name);
            // The handle and found must be set before FlushQueue runs, because it looks the row up
            // again and sends only for rows marked found.
            row->handle = result.leaderboard;
            row->found = true;
            row->inFlight = false;
            FlushQueue();
            return;
        }
        // Not there, or the lookup cannot be had: the board counts as missing.
        DebugConsole_Output("Failed to find leaderboard \"%s\"\n", m_name);
        // Requests waiting for this name must go now, as no further answer will come to send them.
        DropQueued(m_name);
        // With the row gone, the next request for this name starts a new lookup; a row left behind
        // would block Find from trying again.
        if ((row = Row(m_name)) != nullptr) RemoveRow(row);
    }

    char m_name[kNameBytes];
    bool m_create;
    int32_t m_sort;
    int32_t m_display;
    int32_t m_retries = 0;
};

class CLeaderboardUploadHandler final : public CCallResult<LeaderboardScoreUploaded_t> {
public:
    // The id already returned to the script travels with the handler, so the event can be matched
    // to its upload.
    explicit CLeaderboardUploadHandler(int32_t postId) : m_postId(postId) {}
    static void* operator new(size_t size) { return MM_ALLOC(size, true); }
    static void operator delete(void* block) { MM_FREE(block); }

private:
    void OnAnswer(const LeaderboardScoreUploaded_t& result, bool ioFailure) override {
        ISteamUserStats* stats = Steam_UserStats();
        const char* name = Steam_Text(stats ? stats->GetLeaderboardName(result.leaderboard) : nullptr);
        double success = 0.0, updated = 0.0;
        if (ioFailure) {
            DebugConsole_Output("IO Error uploading score %d to \"%s\"\n", result.score, name);
        } else if (!result.success) {
            DebugConsole_Output("Failed to upload score %d to \"%s\"\n", result.score, name);
        } else {
            success = 1.0;
            // Set only within the success branch, so a failed upload reports 0 for both "success"
            // and "updated".
            updated = result.scoreChanged ? 1.0 : 0.0;
            DebugConsole_Output(result.scoreChanged ? "uploaded score %d to lb %s - score was updated\n"
                                                    : "uploaded score %d to lb %s - score was not updated\n",
                                result.score, name);
        }
        // Fills the text slot of the keys whose value is a number. The leading 6 below must match
        // the number of key, number and text groups.
        const char* none = nullptr;
        Steam_PostMap(DsMap_CreateFromPairs(6, "event_type", 0.0, "leaderboard_upload", "lb_name", 0.0, name,
                                            "success", success, none, "updated", updated, none, "post_id",
                                            static_cast<double>(m_postId), none, "score",
                                            static_cast<double>(result.score), none));
    }

    int32_t m_postId;
};

LeaderboardDownloadData* DownloadData(HttpRequestContext* record) {
    // The size is checked before the cast, so a record with no block, or with one too small for
    // the struct, gives null instead of reads past its end.
    if (!record->block || record->blockSize < static_cast<int32_t>(sizeof(LeaderboardDownloadData))) return nullptr;
    return reinterpret_cast<LeaderboardDownloadData*>(record->block);
}

class CLeaderboardDownloadHandler final : public CCallResult<LeaderboardScoresDownloaded_t> {
public:
    explicit CLeaderboardDownloadHandler(int32_t requestId) : m_requestId(requestId) {}
    static void* operator new(size_t size) { return MM_ALLOC(size, true); }
    static void operator delete(void* block) { MM_FREE(block); }

private:
    void OnAnswer(const LeaderboardScoresDownloaded_t& result, bool ioFailure) override {
        // The handler holds the record's id and not its address, because the record can be gone by
        // the time the answer comes.
        HttpRequestContext* record = Async_FindRequest(m_requestId);
        if (!record) {
            DebugConsole_Output("ERROR: failed to identify context for leaderboard download result\n");
            return;
        }
        LeaderboardDownloadData* data = DownloadData(record);
        ISteamUserStats* stats = Steam_UserStats();
        if (ioFailure || !data || !stats) {
            record->httpStatus = -1;
            DebugConsole_Output("Download leaderboard scores: IO Failure\n");
            // Set last, because it marks the record as ready for its completion: httpStatus must
            // already hold -1 for BuildDownloadMap to report the failure.
            record->status = kAsyncStateFinished;
            return;
        }
        record->httpStatus = 1;
        int32_t count = result.entryCount;
        if (count < 0) count = 0;
        // Keeps the loop within the two arrays: an answer of 250 entries is cut to 100.
        if (count > kMaxEntries) count = kMaxEntries;
        data->handle = result.leaderboard;
        Steam_CopyText(data->name, kNameBytes, stats->GetLeaderboardName(result.leaderboard));
        DebugConsole_Output("got scores for lb:%s %d entries\n", data->name, count);
        // A count larger than what the library can give ends at its first refusal.
        int32_t got = 0;
        for (; got < count; ++got) {
            LeaderboardEntry_t& entry = data->entries[got];
            DetailBlock& details = data->details[got];
            // Cleared first, so that fields and detail words the library leaves unwritten read as
            // 0 and not as what the block held before.
            std::memset(&entry, 0, sizeof entry);
            std::memset(&details, 0, sizeof details);
            if (!stats->GetDownloadedLeaderboardEntry(result.entries, got, &entry, details.words, kMaxDetails)) break;
            const int32_t n = entry.detailCount;
            // The entry may claim more details than there was room for. 70 is stored as 64 and a
            // negative count as 0, so later loops over words stay inside the array.
            details.count = n < 0 ? 0 : (n > kMaxDetails ? kMaxDetails : n);
        }
        // Counts the entries really fetched. If the library refuses index 7, this is 7 and entries
        // 0 to 6 are used.
        data->count = got;
        record->status = kAsyncStateFinished;
    }

    int32_t m_requestId;
};

// The handle of a found row, else false; an unknown name starts a lookup.
bool Find(const char* name, uint64_t* handle) {
    // A row that exists but is not found yet means a lookup is already on its way, so none is
    // started. The handle is written only when the result is true.
    if (LeaderboardInfo* row = Row(name)) {
        if (row->found) *handle = row->handle;
        return row->found;
    }
    // The row is added before the lookup starts, because the answer is dropped when it finds no
    // row for its name.
    if (!AppendRow(name, false)) return false;
    CLeaderboardFindHandler* handler = new CLeaderboardFindHandler(name, false, 0, 0);
    if (handler) handler->Start();
    // False even though a lookup has just begun: the callers take it as the sign to queue their
    // request.
    return false;
}

void FindOrCreate(const char* name, int32_t sort, int32_t display) {
    LeaderboardInfo* row = Row(name);
    // Nothing is left to do for a board that is known or already being created, so repeated create
    // calls cost nothing.
    if (row && (row->found || row->inFlight)) return;
    // The row came from a plain lookup by Find. It is reused, and the create call goes out as
    // well, since the plain lookup fails for a board that does not exist yet.
    if (row) row->inFlight = true;
    else if (!AppendRow(name, true)) return;
    CLeaderboardFindHandler* handler = new CLeaderboardFindHandler(name, true, sort, display);
    if (handler) handler->Start();
}

void SendUpload(uint64_t handle, int32_t method, int32_t score, const int32_t* details, int32_t count,
                int32_t postId) {
    ISteamUserStats* stats = Steam_UserStats();
    if (!stats) return;
    CLeaderboardUploadHandler* handler = new CLeaderboardUploadHandler(postId);
    const SteamAPICall_t call = stats->UploadLeaderboardScore(handle, method, score, count ? details : nullptr, count);
    // The handler is tied to the call handle, so each upload has its own handler and several can
    // be under way at once.
    if (handler) handler->Arm(call);
}

void SendDownload(uint64_t handle, int32_t type, int32_t start, int32_t end, int32_t requestId) {
    ISteamUserStats* stats = Steam_UserStats();
    if (!stats) return;
    CLeaderboardDownloadHandler* handler = new CLeaderboardDownloadHandler(requestId);
    const SteamAPICall_t call = stats->DownloadLeaderboardEntries(handle, type, start, end);
    if (handler) handler->Arm(call);
}

void FreeQueued(QueuedLeaderboardRequest* request) {
    // Freed before the request, which holds the only pointer to it.
    if (request->details) MM_FREE(request->details);
    MM_FREE(request);
}

void Enqueue(QueuedLeaderboardRequest* request) {
    // link points at the pointer to change, first g_queue and then each next in turn, so an empty
    // queue needs no case of its own.
    QueuedLeaderboardRequest** link = &g_queue;
    while (*link) link = &(*link)->next;
    *link = request;
}

QueuedLeaderboardRequest* NewQueued(const char* name, bool isUpload) {
    // The block must come zeroed: Enqueue never sets next, FreeQueued tests details, and an upload
    // without details relies on detailCount being 0.
    auto* request = static_cast<QueuedLeaderboardRequest*>(MM_ALLOC(sizeof(QueuedLeaderboardRequest), true));
    if (!request) return nullptr;
    CutName(request->name, name);
    request->isUpload = isUpload;
    return request;
}

void SendQueued(const QueuedLeaderboardRequest* request, uint64_t handle) {
    ISteamUserStats* stats = Steam_UserStats();
    const char* name = Steam_Text(stats ? stats->GetLeaderboardName(handle) : nullptr);
    if (request->isUpload) {
        DebugConsole_Output("Sending queued LB post: %s, %d \n", name, request->score);
        SendUpload(handle, request->method, request->score, request->details, request->detailCount,
                   request->postId);
    } else {
        DebugConsole_Output("Sending queued LB get: %s, %d, %d, %d, %d \n", name, request->requestId,
                            request->type, request->start, request->end);
        SendDownload(handle, request->type, request->start, request->end, request->requestId);
    }
}

// Goes through the whole queue and sends what belongs to found boards, oldest first. With A1, B1,
// A2 waiting and only A found, A1 and A2 go out and B1 stays.
void FlushQueue() {
    QueuedLeaderboardRequest** link = &g_queue;
    while (*link) {
        QueuedLeaderboardRequest* request = *link;
        const LeaderboardInfo* row = Row(request->name);
        if (!row || !row->found) {
            // Moves on past a request that stays. After one is taken out link is left alone, as it
            // then already points at the next request.
            link = &request->next;
            continue;
        }
        *link = request->next;
        // The sender copies what it needs into its handler or passes it on in the call, so the
        // request can be freed right after.
        SendQueued(request, row->handle);
        FreeQueued(request);
    }
}

void DropQueued(const char* name) {
    QueuedLeaderboardRequest** link = &g_queue;
    while (*link) {
        QueuedLeaderboardRequest* request = *link;
        if (std::strncmp(request->name, name, kNameBytes) != 0) {
            link = &request->next;
            continue;
        }
        *link = request->next;
        if (!request->isUpload) {
            // The download still answers, with "status" -1.
            if (HttpRequestContext* record = Async_FindRequest(request->requestId)) {
                // A negative httpStatus sends BuildDownloadMap into its failure branch; it has to
                // be in place before the status below marks the record finished.
                record->httpStatus = -1;
                record->status = kAsyncStateFinished;
            }
        }
        FreeQueued(request);
    }
}

// Control characters would break a JSON reader, so they are escaped too.
void AppendEscaped(std::string& out, const char* text) {
    // Read as unsigned so that UTF-8 bytes from 0x80 up are copied unchanged. As signed characters
    // they would be negative and be taken for control characters.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p == '"' || *p == '\\') {
            out += '\\';
            out += static_cast<char>(*p);
        } else if (*p < 0x20) {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04x", *p);
            out += code;
        } else {
            out += static_cast<char>(*p);
        }
    }
}

void AppendEntry(std::string& out, const LeaderboardEntry_t& entry, const DetailBlock& details) {
    ISteamFriends* friends = Steam_Friends();
    const char* name = Steam_Text(friends ? friends->GetFriendPersonaName(entry.userId) : nullptr);
    char number[64];
    out += "{ \"name\":\"";
    AppendEscaped(out, name);
    // The text starts with the quote that closes the name. With two integers of 11 characters each
    // it comes to 44 characters, which fits the 64 bytes.
    std::snprintf(number, sizeof number, "\" , \"score\":%d , \"rank\":%d", entry.score, entry.globalRank);
    out += number;
    int32_t count = details.count;
    // An entry without details is closed here and has no "data" key at all, so readers must not
    // expect one.
    if (count <= 0 || count > kMaxDetails) {
        out += " }";
        return;
    }
    uint8_t bytes[kMaxDetailBytes];
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t w = static_cast<uint32_t>(details.words[i]);
        // Writes the lowest byte first whatever the machine's own order: 0x04030201 gives 01 02 03
        // 04. This undoes the packing in Upload, so a script gets its bytes back as it sent them.
        for (int32_t b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<uint8_t>(w >> (8 * b));
    }
    char encoded[Base64_EncodedSize(kMaxDetailBytes)];
    // Whole words are encoded, so data whose length was not a multiple of 4 comes back with zeros
    // at the end: 5 bytes sent return as 8.
    Base64_Encode(bytes, static_cast<size_t>(count) * 4, encoded);
    out += ", \"data\":\"";
    out += encoded;
    out += "\" }";
}

// The completion of a download record: the "leaderboard_download" map.
int32_t BuildDownloadMap(HttpRequestContext* record, void*, int32_t* mapOut) {
    const LeaderboardDownloadData* data = DownloadData(record);
    const char* none = nullptr;
    const double id = static_cast<double>(record->id);
    // Covers failed calls, dropped requests and records without a usable block. The event keeps
    // the same six keys, with "status" -1 and 0 for the board's values.
    if (record->httpStatus < 0 || !data) {
        *mapOut = DsMap_CreateFromPairs(6, "event_type", 0.0, "leaderboard_download", "id", id, none, "status",
                                        -1.0, none, "lb_name", 0.0, none, "num_entries", 0.0, none, "entries",
                                        0.0, none);
        return kSteamAsyncEvent;
    }
    int32_t count = data->count;
    if (count < 0 || count > kMaxEntries) count = count < 0 ? 0 : kMaxEntries;
    std::string text = "{\n\"entries\": [\n";
    for (int32_t i = 0; i < count; ++i) {
        AppendEntry(text, data->entries[i], data->details[i]);
        // JSON allows no comma after the last element, so the last entry gets only the line break.
        // With no entries the array is simply empty.
        text += i + 1 < count ? ",\n" : "\n";
    }
    text += "]}";
    char name[kNameBytes];
    Steam_CopyField(name, sizeof name, data->name, kNameBytes);
    *mapOut = DsMap_CreateFromPairs(6, "event_type", 0.0, "leaderboard_download", "id", id, none, "status", 0.0,
                                    none, "lb_name", 0.0, name, "num_entries", static_cast<double>(count), none,
                                    "entries", 0.0, text.c_str());
    return kSteamAsyncEvent;
}

// Returns -1 when not logged on. Otherwise it returns the post id, whether the score goes out now
// or waits in the queue for the board's lookup.
int32_t Upload(const char* name, int32_t score, int32_t bufferId, bool force) {
    if (!Steam_LoggedOn()) {
        DebugConsole_Output("Upload score failed: must be logged on\n");
        return -1;
    }
    int32_t words[kMaxDetails] = {};
    int32_t count = 0;
    if (bufferId >= 0) {
        IBuffer* buffer = Buffer_Get(bufferId);
        if (!buffer) {
            DebugConsole_Output("buffer index %d does not exist - no data will be uploaded\n", bufferId);
        } else {
            // The buffer's position, not its size, says how much to send: the bytes from the start
            // up to where the script stopped writing.
            int32_t n = buffer->position;
            if (n > kMaxDetailBytes) {
                DebugConsole_Output(
                    "steam_upload_score_buffer: requested upload of %d bytes was truncated to max of 256 bytes\n", n);
                n = kMaxDetailBytes;
            }
            // A position can lie beyond the end of the data, so the copy is limited to what the
            // buffer holds.
            if (n > buffer->size) n = buffer->size;
            if (n > 0 && buffer->data) {
                // Zeroed so that the unused bytes of a last, partly filled word are sent as 0.
                uint8_t bytes[kMaxDetailBytes] = {};
                std::memcpy(bytes, buffer->data, static_cast<size_t>(n));
                // Rounds up to whole words: 5 bytes need 2, and the full 256 bytes need 64,
                // exactly the size of words.
                count = (n + 3) / 4;
                for (int32_t i = 0; i < count; ++i)
                    words[i] = static_cast<int32_t>(static_cast<uint32_t>(bytes[i * 4]) |
                                                    static_cast<uint32_t>(bytes[i * 4 + 1]) << 8 |
                                                    static_cast<uint32_t>(bytes[i * 4 + 2]) << 16 |
                                                    static_cast<uint32_t>(bytes[i * 4 + 3]) << 24);
            }
        }
    }
    const int32_t method = force ? kMethodForceUpdate : kMethodKeepBest;
    // Taken before it is known whether the upload goes out now or waits, so both ways answer with
    // the id returned here.
    const int32_t postId = g_nextPostId++;
    uint64_t handle = 0;
    if (Find(name, &handle)) {
        SendUpload(handle, method, score, words, count, postId);
    } else if (QueuedLeaderboardRequest* request = NewQueued(name, true)) {
        request->score = score;
        request->postId = postId;
        request->method = method;
        if (count > 0) {
            // words is on this function's stack and is gone when the queue is sent, so the request
            // gets its own copy.
            request->details = static_cast<int32_t*>(MM_ALLOC(sizeof(int32_t) * static_cast<size_t>(count), false));
            if (request->details) {
                std::memcpy(request->details, words, sizeof(int32_t) * static_cast<size_t>(count));
                // Set only after the copy has worked. If memory ran out the count stays 0 and the
                // score is sent without its details.
                request->detailCount = count;
            }
        }
        Enqueue(request);
    }
    return postId;
}

int32_t Download(const char* name, int32_t type, int32_t start, int32_t end) {
    if (!Steam_LoggedOn()) {
        DebugConsole_Output("Download scores failed: must be logged on\n");
        return -1;
    }
    const int32_t id = Async_NextRequestId();
    // The size given here is the one DownloadData checks the block against, and BuildDownloadMap
    // is the completion that turns the block into the script's event.
    HttpRequestContext* record = new HttpRequestContext(nullptr, static_cast<int32_t>(sizeof(LeaderboardDownloadData)),
                                                        BuildDownloadMap, nullptr, nullptr, false);
    if (!record) return -1;
    uint64_t handle = 0;
    if (Find(name, &handle)) {
        SendDownload(handle, type, start, end, record->id);
    } else if (QueuedLeaderboardRequest* request = NewQueued(name, false)) {
        request->type = type;
        request->start = start;
        request->end = end;
        request->requestId = record->id;
        Enqueue(request);
    } else {
        // With no memory to queue the request no answer could ever arrive, so the record is
        // finished as failed and the script still gets an event.
        record->httpStatus = -1;
        record->status = kAsyncStateFinished;
    }
    return id;
}

void UploadBuiltin(ScriptValue& result, ScriptValue* args, bool withBuffer, bool withFlag) {
    const char* name = Arg_GetString(args, 0);
    const int32_t score = Arg_GetInt32(args, 1);
    // -1 stands for "no buffer", because Upload looks up a buffer only for ids from 0 up.
    const int32_t buffer = withBuffer ? Arg_GetInt32(args, 2) : -1;
    // The flag is the last argument, so its place depends on the buffer: index 3 after one, index
    // 2 without.
    const bool force = withFlag && Arg_GetBool(args, withBuffer ? 3 : 2);
    result.SetReal(static_cast<double>(Upload(name, score, buffer, force)));
}

void DownloadBuiltin(ScriptValue& result, ScriptValue* args, int32_t type) {
    const char* name = Arg_GetString(args, 0);
    // The friends download takes only a name, so arguments 1 and 2 must not be read; the script
    // did not pass them.
    const int32_t start = type == 2 ? 0 : Arg_GetInt32(args, 1);
    const int32_t end = type == 2 ? 0 : Arg_GetInt32(args, 2);
    result.SetReal(static_cast<double>(Download(name, type, start, end)));
}

}  // namespace

void Leaderboard_TableCreate() {
    Leaderboard_TableFree();
    g_rows = static_cast<LeaderboardInfo*>(MM_ALLOC(sizeof(LeaderboardInfo) * kTableGrowth, true));
    // Capacity stays 0 when the allocation fails, so AppendRow tries to get memory again instead
    // of writing through a null table.
    g_rowCapacity = g_rows ? kTableGrowth : 0;
    g_rowCount = 0;
}

void Leaderboard_TableFree() {
    if (g_rows) MM_FREE(g_rows);
    g_rows = nullptr;
    // A lookup still running after this finds no row for its name; its handler then logs an error
    // and does nothing else.
    g_rowCount = g_rowCapacity = 0;
    while (g_queue) {
        QueuedLeaderboardRequest* request = g_queue;
        // Moved on before the request is freed, since next lies inside it.
        g_queue = request->next;
        FreeQueued(request);
    }
}

int32_t Leaderboard_RowCount() { return g_rowCount; }
void Leaderboard_ResetPostIds() { g_nextPostId = 1; }

int32_t Leaderboard_QueuedCount() {
    int32_t n = 0;
    for (const QueuedLeaderboardRequest* r = g_queue; r; r = r->next) ++n;
    return n;
}

void F_SteamCreateLeaderboard(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* name = Arg_GetString(args, 0);
    const int32_t sort = Arg_GetInt32(args, 1);
    const int32_t display = Arg_GetInt32(args, 2);
    if (!Steam_LoggedOn()) {
        DebugConsole_Output("Create leaderboard failed: must be logged on\n");
        result.SetReal(0.0);
        return;
    }
    FindOrCreate(name, sort, display);
    // Means the request was accepted, not that the board exists: the lookup's answer comes later,
    // and its failure is only logged.
    result.SetReal(1.0);
}

void F_SteamUploadScore(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    UploadBuiltin(result, args, false, false);
}
void F_SteamUploadScoreExt(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    UploadBuiltin(result, args, false, true);
}
void F_SteamUploadScoreBuffer(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    UploadBuiltin(result, args, true, false);
}
void F_SteamUploadScoreBufferExt(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    UploadBuiltin(result, args, true, true);
}
void F_SteamDownloadScores(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    DownloadBuiltin(result, args, 0);
}
void F_SteamDownloadScoresAroundUser(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // For this type Steam counts the range from the player's own row: start -4 and end 5 ask for
    // four rows above, the player, and five below.
    DownloadBuiltin(result, args, 1);
}
void F_SteamDownloadFriendsScores(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    DownloadBuiltin(result, args, 2);
}
