// A fake Steam client library for the tests: the client entry points and the
// interfaces the engine calls, answered from the control tables of
// FakeSteamControl.h. Asynchronous calls log themselves, get a call handle
// and queue their answer, delivered at the next SteamAPI_RunCallbacks.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "tests/engine/steam/steam_fake/FakeSteamControl.h"

// Stands in for the Steam client: exported C entry points hand out interface objects whose answers
// come from one shared control table, and many of the calls are logged there as text. The engine
// gets the client object, asks it for each interface by version string, then calls methods that
// read or change the table. An asynchronous call queues its answer under a new handle, the caller
// registers an object for that handle, and SteamAPI_RunCallbacks matches the two. Registration
// must therefore happen before the run that reaches the answer, or the answer is dropped. C
// linkage and default visibility let the entry points be looked up by plain name in the loaded
// library.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using fakesteam::Board;
using fakesteam::Control;
using fakesteam::Item;

// Holds all the scripted and recorded state. FakeSteam_Reset replaces the whole object, so
// references to it, and text pointers taken from it, end at a reset.
Control* g_control = new Control;

// Reads the pointer on each call instead of caching it, so the long-lived interface objects below
// see the new table straight after a reset.
Control& C() { return *g_control; }

// Null becomes a visible word instead of undefined behaviour in std::string. The result also
// serves as a map key, so a null name is stored and looked up under "<null>".
std::string Text(const char* s) { return s ? s : "<null>"; }
std::string Num(uint64_t v) { return std::to_string(v); }
std::string Num(int32_t v) { return std::to_string(v); }
std::string Num(uint32_t v) { return std::to_string(v); }

void Log(const std::string& line) { C().log.push_back(line); }

// Lets a test script a null answer: an empty optional gives null, while an optional holding ""
// gives a valid empty string. The pointer refers to the control table's own text and is good only
// until that text changes or the table is reset.
const char* Held(const std::optional<std::string>& text) { return text ? text->c_str() : nullptr; }

// A new call handle with its answer queued; 0 when the call is scripted not to start.
template <class T>
SteamAPICall_t Queue(const T& answer) {
    Control& c = C();
    // Lets callsStartingFirst calls through, then refuses callsThatDoNotStart calls. With 2 and 1,
    // the first two calls start (2 to 1, 1 to 0) and the third is refused. The short circuit
    // leaves callsStartingFirst alone while no refusal is scripted.
    if (c.callsThatDoNotStart > 0 && c.callsStartingFirst-- <= 0) {
        // The post-decrement in the condition has just taken the counter below zero; this puts it
        // back so later refusals follow at once.
        c.callsStartingFirst = 0;
        --c.callsThatDoNotStart;
        return 0;
    }
    const SteamAPICall_t call = c.nextCall++;
    // The answer is kept as raw bytes with its callback id, so answers of different types share
    // one queue. T must be plain data that survives a byte copy.
    fakesteam::PendingResult r{call, T::kCallbackId, std::vector<uint8_t>(sizeof(T)), false};
    std::memcpy(r.bytes.data(), &answer, sizeof(T));
    // Marks the next ioFailures started calls as failed in transit. The answer bytes are still
    // delivered beside the flag, so a handler has to look at the flag before it uses them. A
    // refused call returns earlier and does not use up a failure.
    if (c.ioFailures > 0) {
        --c.ioFailures;
        r.ioFailure = true;
    }
    c.results.push_back(r);
    return call;
}

// Clears the whole object, padding included, because Queue copies every byte of it. Fields that a
// method does not set therefore reach the handler as zero.
template <class T>
T Zero() {
    T t;
    std::memset(static_cast<void*>(&t), 0, sizeof t);
    return t;
}

class User final : public ISteamUser {
public:
    bool BLoggedOn() override { return C().loggedOn; }
    uint64_t GetSteamID() override { return C().steamId; }
};

class Friends final : public ISteamFriends {
public:
    const char* GetPersonaName() override { return Held(C().personaName); }
    // Has three outcomes: an id that is not in the table gives "", an entry holding no text gives
    // null, and otherwise the stored name is returned.
    const char* GetFriendPersonaName(uint64_t id) override {
        auto it = C().friendNames.find(id);
        return it == C().friendNames.end() ? "" : Held(it->second);
    }
    // The table value counts how many more requests answer true. With 2 the answers are true,
    // true, then false; an id that is not listed answers false from the start. No callback is
    // queued here, so a test that needs one has to queue it itself.
    bool RequestUserInformation(uint64_t id, bool nameOnly) override {
        Log("RequestUserInformation " + Num(id) + (nameOnly ? " name" : " all"));
        auto it = C().namesToFetch.find(id);
        if (it == C().namesToFetch.end() || it->second <= 0) return false;
        --it->second;
        return true;
    }
    void ActivateGameOverlay(const char* dialog) override { Log("ActivateGameOverlay " + Text(dialog)); }
    void ActivateGameOverlayToWebPage(const char* url) override { Log("ActivateGameOverlayToWebPage " + Text(url)); }
    void ActivateGameOverlayToStore(uint32_t app, int32_t flag) override {
        Log("ActivateGameOverlayToStore " + Num(app) + " " + Num(flag));
    }
    void ActivateGameOverlayToUser(const char* dialog, uint64_t id) override {
        Log("ActivateGameOverlayToUser " + Text(dialog) + " " + Num(id));
    }
};

class Utils final : public ISteamUtils {
public:
    uint32_t GetAppID() override { return C().appId; }
    bool IsOverlayEnabled() override { return C().overlayEnabled; }
};

class Apps final : public ISteamApps {
public:
    const char* GetCurrentGameLanguage() override { return Held(C().language); }
    const char* GetAvailableGameLanguages() override { return Held(C().languages); }
};

class UserStats final : public ISteamUserStats {
public:
    bool RequestCurrentStats() override {
        Log("RequestCurrentStats");
        return true;
    }
    // The achievement changes only when setAnswer is true, so a refused call leaves the earlier
    // state readable. ClearAchievement works the same way.
    bool SetAchievement(const char* name) override {
        Log("SetAchievement " + Text(name));
        if (C().setAnswer) C().achievements[Text(name)] = true;
        return C().setAnswer;
    }
    bool ClearAchievement(const char* name) override {
        Log("ClearAchievement " + Text(name));
        if (C().setAnswer) C().achievements[Text(name)] = false;
        return C().setAnswer;
    }
    // An unknown name returns false and leaves the output untouched. A cleared achievement is
    // still known: it returns true with achieved set to false.
    bool GetAchievement(const char* name, bool* achieved) override {
        auto it = C().achievements.find(Text(name));
        if (it == C().achievements.end()) return false;
        *achieved = it->second;
        return true;
    }
    // Stores the value even when setAnswer makes the call report failure, unlike the achievement
    // calls. Integer and float stats live in separate tables, so one name can hold a value in
    // each.
    bool SetStat(const char* name, int32_t value) override {
        Log("SetStat int " + Text(name) + " " + Num(value));
        C().intStats[Text(name)] = value;
        return C().setAnswer;
    }
    bool SetStat(const char* name, float value) override {
        Log("SetStat float " + Text(name) + " " + std::to_string(value));
        C().floatStats[Text(name)] = value;
        return C().setAnswer;
    }
    // Keeps no running average: each call overwrites the float stat with count divided by period.
    // A count of 10 over a period of 4 stores 2.5, which the float GetStat then returns.
    bool UpdateAvgRateStat(const char* name, float count, double period) override {
        Log("UpdateAvgRateStat " + Text(name) + " " + std::to_string(count) + " " + std::to_string(period));
        C().floatStats[Text(name)] = static_cast<float>(count / period);
        return C().setAnswer;
    }
    bool GetStat(const char* name, int32_t* value) override {
        auto it = C().intStats.find(Text(name));
        if (it == C().intStats.end()) return false;
        *value = it->second;
        return true;
    }
    bool GetStat(const char* name, float* value) override {
        auto it = C().floatStats.find(Text(name));
        if (it == C().floatStats.end()) return false;
        *value = it->second;
        return true;
    }
    bool ResetAllStats(bool achievementsToo) override {
        Log(std::string("ResetAllStats ") + (achievementsToo ? "1" : "0"));
        return true;
    }
    // Uses up one scripted answer per call and answers true once none are left. With false queued
    // once, the first store fails and a retry succeeds.
    bool StoreStats() override {
        Log("StoreStats");
        if (C().storeAnswers.empty()) return true;
        const bool answer = C().storeAnswers.front();
        C().storeAnswers.pop_front();
        return answer;
    }

    SteamAPICall_t FindLeaderboard(const char* name) override {
        Log("FindLeaderboard " + Text(name));
        return Found(name, false);
    }
    SteamAPICall_t FindOrCreateLeaderboard(const char* name, int32_t sort, int32_t display) override {
        Log("FindOrCreateLeaderboard " + Text(name) + " " + Num(sort) + " " + Num(display));
        return Found(name, true);
    }
    // Logs the details as a bracketed list, "[]" when count is 0, and always queues a successful
    // answer. The score is not added to the board's entries, so a later download does not show it.
    SteamAPICall_t UploadLeaderboardScore(uint64_t board, int32_t method, int32_t score, const int32_t* details,
                                          int32_t count) override {
        std::string line = "UploadLeaderboardScore " + Num(board) + " " + Num(method) + " " + Num(score) + " [";
        for (int32_t i = 0; i < count; ++i) line += (i ? "," : "") + Num(details[i]);
        Log(line + "]");
        auto answer = Zero<LeaderboardScoreUploaded_t>();
        answer.success = 1;
        answer.leaderboard = board;
        answer.score = score;
        answer.scoreChanged = 1;
        return Queue(answer);
    }
    // The range is logged but not applied: the count covers all entries of the board. An unknown
    // board still gets an answer, with a count of zero.
    SteamAPICall_t DownloadLeaderboardEntries(uint64_t board, int32_t type, int32_t start, int32_t end) override {
        Log("DownloadLeaderboardEntries " + Num(board) + " " + Num(type) + " " + Num(start) + " " + Num(end));
        auto answer = Zero<LeaderboardScoresDownloaded_t>();
        answer.leaderboard = board;
        // Derives the entries handle from the board handle, so no table of downloads is needed.
        // Board 5 gives 0x10005, and GetDownloadedLeaderboardEntry adds the same offset to find
        // the board again; the two must change together.
        answer.entries = board + 0x10000;
        for (const Board& b : C().boards) {
            if (b.handle != board) continue;
            // reportedCount lets the answer claim more entries than exist. Reading past the real
            // ones then returns false, because that check uses the real size.
            answer.entryCount = b.reportedCount ? *b.reportedCount : static_cast<int32_t>(b.entries.size());
        }
        return Queue(answer);
    }
    bool GetDownloadedLeaderboardEntry(uint64_t entries, int32_t index, LeaderboardEntry_t* entry, int32_t* details,
                                       int32_t max) override {
        for (const Board& b : C().boards) {
            if (b.handle + 0x10000 != entries) continue;
            if (index < 0 || index >= static_cast<int32_t>(b.entries.size())) return false;
            const fakesteam::Entry& e = b.entries[static_cast<size_t>(index)];
            entry->userId = e.user;
            entry->globalRank = e.rank;
            entry->score = e.score;
            // The reported number can be larger than what is copied below. Three details with a
            // max of 2 report 3 but fill only two slots, so the caller has to limit its own
            // reading to max.
            entry->detailCount =
                e.reportedDetailCount ? *e.reportedDetailCount : static_cast<int32_t>(e.details.size());
            entry->ugcHandle = 0;
            for (int32_t i = 0; i < max && i < static_cast<int32_t>(e.details.size()); ++i) details[i] = e.details[i];
            return true;
        }
        return false;
    }
    // An override wins over the board's own name and may yield null. A handle that matches nothing
    // gives "".
    const char* GetLeaderboardName(uint64_t board) override {
        auto over = C().boardNameOverride.find(board);
        if (over != C().boardNameOverride.end()) return Held(over->second);
        for (const Board& b : C().boards)
            if (b.handle == board) return b.name.c_str();
        return "";
    }

private:
    // Both find calls end here. A board that is not found is still a started call: its answer
    // carries handle 0 and found 0. With create set, the board is added at once, before the answer
    // is delivered and even if Queue then refuses the call.
    SteamAPICall_t Found(const char* name, bool create) {
        auto answer = Zero<LeaderboardFindResult_t>();
        Board* board = C().BoardNamed(Text(name));
        if (!board && create) {
            C().boards.push_back(Board{Text(name), C().nextBoardHandle++, {}, std::nullopt});
            board = &C().boards.back();
        }
        answer.leaderboard = board ? board->handle : 0;
        answer.found = board ? 1 : 0;
        return Queue(answer);
    }
};

class RemoteStorage final : public ISteamRemoteStorage {
public:
    // The account and app answers differ, so a caller that asks the wrong one gets a visibly
    // different value.
    bool IsCloudEnabledForAccount() override { return true; }
    bool IsCloudEnabledForApp() override { return false; }
    bool GetQuota(int32_t* total, int32_t* available) override {
        *total = C().quotaTotal;
        *available = C().quotaFree;
        return true;
    }
    bool FileExists(const char* name) override { return C().files.count(Text(name)) > 0; }
    bool FilePersisted(const char* name) override { return FileExists(name); }
    // The override applies to any name, even one with no file. FileRead ignores it and goes by the
    // real contents, so the announced size and the bytes read can be made to disagree.
    int32_t GetFileSize(const char* name) override {
        if (C().fileSizeOverride) return *C().fileSizeOverride;
        auto it = C().files.find(Text(name));
        return it == C().files.end() ? 0 : static_cast<int32_t>(it->second.size());
    }
    bool FileDelete(const char* name) override { return C().files.erase(Text(name)) > 0; }
    // Only logs: the file stays in the table, and FileExists and FileRead still find it.
    bool FileForget(const char* name) override {
        Log("FileForget " + Text(name));
        return true;
    }
    // The call is logged before the length check, so refused writes show up too. A negative length
    // must stop here, since the cast to size_t below would turn it into a huge size.
    bool FileWrite(const char* name, const void* data, int32_t length) override {
        Log("FileWrite " + Text(name) + " " + Num(length));
        if (length < 0) return false;
        C().files[Text(name)] = std::string(static_cast<const char*>(data), static_cast<size_t>(length));
        return true;
    }
    bool SetSyncPlatforms(const char* name, int32_t platforms) override {
        Log("SetSyncPlatforms " + Text(name) + " " + Num(platforms));
        return true;
    }
    int32_t FileRead(const char* name, void* data, int32_t capacity) override {
        auto it = C().files.find(Text(name));
        if (it == C().files.end()) return 0;
        // Reads from the start and stops at the smaller of the two sizes: a 10-byte file with a
        // capacity of 4 returns 4. No terminator is added, so the return value is the only sign of
        // where the data ends.
        const int32_t n = std::min(capacity, static_cast<int32_t>(it->second.size()));
        std::memcpy(data, it->second.data(), static_cast<size_t>(n));
        return n;
    }
    // Does not check that the file exists; success or failure comes from shareResult alone.
    SteamAPICall_t FileShare(const char* name) override {
        Log("FileShare " + Text(name));
        auto answer = Zero<RemoteStorageFileShareResult_t>();
        answer.result = C().shareResult;
        return Queue(answer);
    }
    // Logs how many tags came in but not their text, as the tag array is left unread.
    SteamAPICall_t PublishWorkshopFile(const char* file, const char* preview, uint32_t app, const char* title,
                                       const char* description, int32_t visibility, const char* const*,
                                       int32_t tagCount, int32_t fileType) override {
        Log("PublishWorkshopFile " + Text(file) + " " + Text(preview) + " " + Num(app) + " " + Text(title) + " " +
            Text(description) + " " + Num(visibility) + " " + Num(tagCount) + " " + Num(fileType));
        auto answer = Zero<RemoteStoragePublishFileResult_t>();
        answer.result = C().publishResult;
        return Queue(answer);
    }
    // The answer starts zeroed, so a file name shorter than its field ends with a zero byte
    // without one being written.
    SteamAPICall_t UGCDownloadToLocation(uint64_t content, const char* location, uint32_t priority) override {
        Log("UGCDownloadToLocation " + Num(content) + " " + Text(location) + " " + Num(priority));
        auto answer = Zero<RemoteStorageDownloadUGCResult_t>();
        answer.result = 1;
        answer.ugcHandle = content;
        // Filled to the last byte, no terminator, when the name is that long.
        std::memcpy(answer.fileName, C().downloadFileName.data(),
                    std::min(sizeof answer.fileName, C().downloadFileName.size()));
        return Queue(answer);
    }
};

class Screenshots final : public ISteamScreenshots {
public:
    void HookScreenshots(bool hook) override { Log(std::string("HookScreenshots ") + (hook ? "1" : "0")); }
    uint32_t AddScreenshotToLibrary(const char* path, const char* thumbnail, int32_t width, int32_t height) override {
        Log("AddScreenshotToLibrary " + Text(path) + " " + Text(thumbnail) + " " + Num(width) + " " + Num(height));
        return C().nextScreenshot++;
    }
};

// Returns the first item with the id, or null. The pointer leads into the control table and lasts
// only while the items are unchanged.
const Item* FindItem(uint64_t id) {
    for (const Item& item : C().items)
        if (item.id == id) return &item;
    return nullptr;
}

class Ugc final : public ISteamUGC {
public:
    // The override lets the announced count differ from the number of items that
    // GetSubscribedItems can write.
    uint32_t GetNumSubscribedItems() override {
        return C().numSubscribedOverride ? *C().numSubscribedOverride : static_cast<uint32_t>(C().items.size());
    }
    uint32_t GetSubscribedItems(uint64_t* ids, uint32_t max) override {
        Log("GetSubscribedItems " + Num(max));
        uint32_t n = 0;
        for (const Item& item : C().items) {
            if (n >= max) break;
            ids[n++] = item.id;
        }
        // Adds to the returned count without writing more ids. With three items, a max of 2 and an
        // extra of 1, two ids are written and 3 is returned, so a caller that trusts the count
        // would read past what was filled.
        return n + C().extraIdsWritten;
    }
    uint32_t GetItemState(uint64_t id) override {
        const Item* item = FindItem(id);
        return item ? item->state : 0;
    }
    // An unknown item and one that is not installed both return false and leave the outputs as
    // they were. A five-character folder needs a capacity of 6 for its terminator to fit.
    bool GetItemInstallInfo(uint64_t id, uint64_t* size, char* folder, uint32_t capacity, uint32_t* stamp) override {
        Log("GetItemInstallInfo " + Num(id) + " " + Num(capacity));
        const Item* item = FindItem(id);
        if (!item || !item->installed) return false;
        *size = item->size;
        *stamp = 1234;
        // Copies without a terminator when the folder fills the buffer.
        std::memcpy(folder, item->folder.data(), std::min<size_t>(capacity, item->folder.size() + 1));
        return true;
    }
    bool GetItemDownloadInfo(uint64_t id, uint64_t* downloaded, uint64_t* total) override {
        const Item* item = FindItem(id);
        if (!item || !item->downloadKnown) return false;
        *downloaded = item->downloaded;
        *total = item->total;
        return true;
    }
    // Progress is 40 of 100 for any handle; only the status can be scripted.
    int32_t GetItemUpdateProgress(uint64_t update, uint64_t* processed, uint64_t* total) override {
        Log("GetItemUpdateProgress " + Num(update));
        *processed = 40;
        *total = 100;
        return C().updateStatus;
    }
    // Both create calls draw handles from the same counter, so no two queries share one. The
    // parameters are only logged and do not filter the results.
    uint64_t CreateQueryUserUGCRequest(uint32_t account, int32_t list, int32_t matching, int32_t sort,
                                       uint32_t creator, uint32_t consumer, uint32_t page) override {
        Log("CreateQueryUserUGCRequest " + Num(account) + " " + Num(list) + " " + Num(matching) + " " + Num(sort) +
            " " + Num(creator) + " " + Num(consumer) + " " + Num(page));
        return C().nextQuery++;
    }
    uint64_t CreateQueryAllUGCRequest(int32_t type, int32_t matching, uint32_t creator, uint32_t consumer,
                                      uint32_t page) override {
        Log("CreateQueryAllUGCRequest " + Num(type) + " " + Num(matching) + " " + Num(creator) + " " + Num(consumer) +
            " " + Num(page));
        return C().nextQuery++;
    }
    bool AddRequiredTag(uint64_t q, const char* tag) override { return Setter("AddRequiredTag", q, Text(tag)); }
    bool AddExcludedTag(uint64_t q, const char* tag) override { return Setter("AddExcludedTag", q, Text(tag)); }
    bool SetReturnLongDescription(uint64_t q, bool on) override {
        return Setter("SetReturnLongDescription", q, on ? "1" : "0");
    }
    bool SetReturnTotalOnly(uint64_t q, bool on) override { return Setter("SetReturnTotalOnly", q, on ? "1" : "0"); }
    bool SetAllowCachedResponse(uint64_t q, uint32_t age) override { return Setter("SetAllowCachedResponse", q, Num(age)); }
    bool SetCloudFileNameFilter(uint64_t q, const char* name) override {
        return Setter("SetCloudFileNameFilter", q, Text(name));
    }
    bool SetMatchAnyTag(uint64_t q, bool on) override { return Setter("SetMatchAnyTag", q, on ? "1" : "0"); }
    bool SetSearchText(uint64_t q, const char* text) override { return Setter("SetSearchText", q, Text(text)); }
    bool SetRankedByTrendDays(uint64_t q, uint32_t days) override { return Setter("SetRankedByTrendDays", q, Num(days)); }
    SteamAPICall_t SendQueryUGCRequest(uint64_t q) override {
        Log("SendQueryUGCRequest " + Num(q));
        auto answer = Zero<SteamUGCQueryCompleted_t>();
        answer.queryHandle = q;
        answer.result = C().queryResultCode;
        // The override makes the announced count differ from the stored results; GetQueryUGCResult
        // then returns false for indexes past the real ones.
        answer.numResults =
            C().queryCountOverride ? *C().queryCountOverride : static_cast<uint32_t>(C().queryResults.size());
        // Kept 10 above the stored results, so three results give 13 and the total cannot be
        // mistaken for numResults.
        answer.totalMatching = static_cast<uint32_t>(C().queryResults.size()) + 10;
        answer.cachedData = true;
        return Queue(answer);
    }
    // Ignores the query handle: every query reads the same scripted results, even after its
    // release.
    bool GetQueryUGCResult(uint64_t, uint32_t index, SteamUGCDetails_t* details) override {
        if (index >= C().queryResults.size()) return false;
        *details = C().queryResults[index];
        return true;
    }
    // Records each release in order, repeats included, so a test can see whether a query was
    // released once, twice or not at all.
    bool ReleaseQueryUGCRequest(uint64_t q) override {
        C().releasedQueries.push_back(q);
        return true;
    }
    // Takes the first scripted result as a template, then overwrites its id with the requested one
    // and its result code. With no scripted results, the other detail fields stay zero.
    SteamAPICall_t RequestUGCDetails(uint64_t id, uint32_t age) override {
        Log("RequestUGCDetails " + Num(id) + " " + Num(age));
        auto answer = Zero<SteamUGCRequestUGCDetailsResult_t>();
        if (!C().queryResults.empty()) answer.details = C().queryResults.front();
        answer.details.publishedFileId = id;
        answer.details.result = C().queryResultCode;
        return Queue(answer);
    }
    // Always answers with the same id and does not add an item to the subscribed list.
    SteamAPICall_t CreateItem(uint32_t app, int32_t type) override {
        Log("CreateItem " + Num(app) + " " + Num(type));
        auto answer = Zero<CreateItemResult_t>();
        answer.result = 1;
        answer.publishedFileId = 4242;
        answer.legalAgreementRequired = true;
        return Queue(answer);
    }
    uint64_t StartItemUpdate(uint32_t app, uint64_t id) override {
        Log("StartItemUpdate " + Num(app) + " " + Num(id));
        // The update handle follows from the item id, so a test can compute it: item 4242 gives
        // 32914, the number seen in the logged setter calls.
        return 0x7000 + id;
    }
    bool SetItemTitle(uint64_t u, const char* t) override { return Setter("SetItemTitle", u, Text(t)); }
    bool SetItemDescription(uint64_t u, const char* t) override { return Setter("SetItemDescription", u, Text(t)); }
    bool SetItemVisibility(uint64_t u, int32_t v) override { return Setter("SetItemVisibility", u, Num(v)); }
    bool SetItemTags(uint64_t u, const char* const* tags, int32_t count) override {
        std::string list;
        for (int32_t i = 0; i < count; ++i) list += (i ? "," : "") + Text(tags[i]);
        return Setter("SetItemTags", u, list);
    }
    bool SetItemContent(uint64_t u, const char* folder) override { return Setter("SetItemContent", u, Text(folder)); }
    bool SetItemPreview(uint64_t u, const char* file) override { return Setter("SetItemPreview", u, Text(file)); }
    SteamAPICall_t SubmitItemUpdate(uint64_t u, const char* note) override {
        Log("SubmitItemUpdate " + Num(u) + " " + Text(note));
        auto answer = Zero<SubmitItemUpdateResult_t>();
        // Differs from the 1 that CreateItem, SubscribeItem and UnsubscribeItem answer, so a
        // handler that passes on a fixed 1 is noticed.
        answer.result = 2;
        return Queue(answer);
    }
    // Queues an answer but leaves the item list as it is; UnsubscribeItem does the same. A test
    // that expects the list to change has to edit it.
    SteamAPICall_t SubscribeItem(uint64_t id) override {
        Log("SubscribeItem " + Num(id));
        auto answer = Zero<RemoteStorageSubscribePublishedFileResult_t>();
        answer.result = 1;
        answer.publishedFileId = id;
        return Queue(answer);
    }
    SteamAPICall_t UnsubscribeItem(uint64_t id) override {
        Log("UnsubscribeItem " + Num(id));
        auto answer = Zero<RemoteStorageUnsubscribePublishedFileResult_t>();
        answer.result = 1;
        answer.publishedFileId = id;
        return Queue(answer);
    }

private:
    // Gives the query and update setters one log form, "name handle value", and always reports
    // success.
    static bool Setter(const char* name, uint64_t handle, const std::string& value) {
        Log(std::string(name) + " " + Num(handle) + " " + value);
        return true;
    }
};

// One object per interface, holding no state of its own. The pointers the engine keeps thus remain
// valid across FakeSteam_Reset for as long as the library stays loaded.
User g_user;
Friends g_friends;
Utils g_utils;
Apps g_apps;
UserStats g_stats;
RemoteStorage g_storage;
Screenshots g_screenshots;
Ugc g_ugc;
int g_other = 0;  // the interfaces the engine keeps but never calls

class Client final : public ISteamClient {
public:
    // Logs the request before checking missingVersions, so refused versions are visible too. Each
    // object is cast to its interface type before becoming void*, because the caller can only cast
    // back to that type. An unrecognised version gets a non-null pointer that must not be called
    // through.
    void* GetInterface(int32_t user, int32_t pipe, const char* version) override {
        const std::string v = Text(version);
        Log("GetInterface " + Num(user) + " " + Num(pipe) + " " + v);
        if (C().missingVersions.count(v)) return nullptr;
        if (v == "SteamUser018") return static_cast<ISteamUser*>(&g_user);
        if (v == "SteamFriends015") return static_cast<ISteamFriends*>(&g_friends);
        if (v == "SteamUtils007") return static_cast<ISteamUtils*>(&g_utils);
        if (v == "STEAMUSERSTATS_INTERFACE_VERSION011") return static_cast<ISteamUserStats*>(&g_stats);
        if (v == "STEAMAPPS_INTERFACE_VERSION007") return static_cast<ISteamApps*>(&g_apps);
        if (v == "STEAMREMOTESTORAGE_INTERFACE_VERSION013") return static_cast<ISteamRemoteStorage*>(&g_storage);
        if (v == "STEAMSCREENSHOTS_INTERFACE_VERSION002") return static_cast<ISteamScreenshots*>(&g_screenshots);
        if (v == "STEAMUGC_INTERFACE_VERSION007") return static_cast<ISteamUGC*>(&g_ugc);
        return &g_other;
    }
    void SetWarningMessageHook(void (*hook)(int32_t, const char*)) override { C().warningHook = hook; }
};
Client g_client;

}  // namespace

// Always fails, so Steam starts only through SteamAPI_InitSafe, whose answer is scripted.
EXPORT bool SteamAPI_Init() { return false; }
EXPORT bool SteamAPI_InitSafe() { return C().initSafe; }
EXPORT void* SteamClient() { return C().clientPresent ? static_cast<ISteamClient*>(&g_client) : nullptr; }
// Only counts. Registrations and queued answers survive a shut-down until FakeSteam_Reset.
EXPORT void SteamAPI_Shutdown() { ++C().shutdowns; }
// User and pipe have different values, so the GetInterface log shows whether they were passed in
// the right order: "GetInterface 7 9 ...".
EXPORT int32_t SteamAPI_GetHSteamUser() { return 7; }
EXPORT int32_t SteamAPI_GetHSteamPipe() { return 9; }

// The pointer arrives as void* and is cast straight to CCallbackBase*, so the caller must pass the
// address of that base.
EXPORT void SteamAPI_RegisterCallback(void* callback, int32_t id) {
    C().registeredCallbacks.insert({id, static_cast<CCallbackBase*>(callback)});
}
// Removes every entry of the object, whatever id it was registered under. The loop continues from
// the iterator erase returns, since the erased one is no longer valid.
EXPORT void SteamAPI_UnregisterCallback(void* callback) {
    auto& all = C().registeredCallbacks;
    for (auto it = all.begin(); it != all.end();) it = it->second == callback ? all.erase(it) : std::next(it);
}
EXPORT void SteamAPI_RegisterCallResult(void* callback, SteamAPICall_t call) {
    // A call has one receiver: registering again for the same handle replaces the earlier one.
    C().registeredResults[call] = static_cast<CCallbackBase*>(callback);
}
EXPORT void SteamAPI_UnregisterCallResult(void* callback, SteamAPICall_t call) {
    auto it = C().registeredResults.find(call);
    // Erases only when the call still belongs to this object, so a late unregister cannot remove
    // another object's registration.
    if (it != C().registeredResults.end() && it->second == callback) C().registeredResults.erase(it);
}

// Delivers the callbacks and the results queued before this step began; what
// the handlers queue now waits for the next step.
EXPORT void SteamAPI_RunCallbacks() {
    // This reference is used through the whole step, so a handler must not call FakeSteam_Reset.
    Control& c = C();
    ++c.runCallbacks;
    // Taking the count first limits the step to what was queued already. With two queued and a
    // handler adding a third, two are delivered now. The empty check in the loop covers a handler
    // that shortens the queue.
    size_t callbacks = c.callbacks.size();
    while (callbacks-- > 0 && !c.callbacks.empty()) {
        fakesteam::PendingCallback pending = c.callbacks.front();
        c.callbacks.pop_front();
        // Receivers are copied out before any of them runs, because a handler may register or
        // unregister and upset the iterators. One unregistered by an earlier receiver of the same
        // callback is still called, so it must stay alive until the delivery ends.
        std::vector<CCallbackBase*> targets;
        auto range = c.registeredCallbacks.equal_range(pending.callbackId);
        for (auto it = range.first; it != range.second; ++it) targets.push_back(it->second);
        for (CCallbackBase* target : targets) target->Run(pending.bytes.data());
    }
    // Held results stay queued in order for a later step, while the callbacks above have already
    // gone out.
    if (c.holdResults) return;
    size_t results = c.results.size();
    while (results-- > 0 && !c.results.empty()) {
        fakesteam::PendingResult pending = c.results.front();
        c.results.pop_front();
        auto it = c.registeredResults.find(pending.call);
        if (it == c.registeredResults.end()) continue;  // nobody waits for it
        CCallbackBase* target = it->second;
        // Erasing before Run also leaves the handler free to register itself for a new call or to
        // unregister.
        c.registeredResults.erase(it);  // a result is delivered once
        target->Run(pending.bytes.data(), pending.ioFailure, pending.call);
    }
}

EXPORT fakesteam::Control* FakeSteam_Control() { return g_control; }
EXPORT void FakeSteam_Reset() {
    // Drops everything at once: scripts, log, queues and registrations. A pointer from an earlier
    // FakeSteam_Control call is dead afterwards and has to be fetched again.
    delete g_control;
    g_control = new Control;
}
