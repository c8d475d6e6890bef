// Our own declarations of what the engine asks of the Steam client library:
// the interfaces it calls, the result structs its callbacks and call results
// carry, and the callback object the library calls back. Only the calls the
// engine makes are declared; the library behind them is loaded at run time
// (and in tests is a fake of ours built from these same declarations).
#pragma once

#include <cstdint>

// A call handle: the answer of one asynchronous call; 0 = the call did not start.
using SteamAPICall_t = uint64_t;

// The object the library calls back. Callbacks are registered with their
// struct's id, call results with the call handle they wait for; either way
// the library hands over the struct (and, for call results, the IO-failure
// flag and the handle).
class CCallbackBase {
public:
    // Being virtual, it lets a handler of a derived type be destroyed correctly through a
    // CCallbackBase pointer.
    virtual ~CCallbackBase() = default;
    virtual void Run(void* param) = 0;
    // The form for call results. ioFailure has to be looked at before the struct: the find and
    // download handlers in SteamLeaderboards.cpp test it before they use a handle or a count from
    // param.
    virtual void Run(void* param, bool ioFailure, SteamAPICall_t call) = 0;
    // Tells the caller how many bytes the object expects behind param, since the void pointer says
    // nothing of the struct's type or size.
    virtual int32_t GetCallbackSizeBytes() = 0;

    int32_t callbackId = 0;
    bool registered = false;
};

// ---------------------------------------------------------------------------
// Result structs (callback ids in kCallbackId)

struct UserStatsReceived_t {
    // Being static, the id adds no bytes to the struct; it ties id and type together at compile
    // time, so code that is given only the struct type can find the id to register with.
    static constexpr int32_t kCallbackId = 1101;
    uint64_t gameId;
    // A Steam result code, where 1 means OK. Failures are nonzero too, so it must be compared with
    // a code and not tested as true or false.
    int32_t result;
};
struct UserStatsStored_t {
    static constexpr int32_t kCallbackId = 1102;
    uint64_t gameId;
    int32_t result;
};
struct UserAchievementStored_t {
    static constexpr int32_t kCallbackId = 1103;
    uint64_t gameId;
};
struct LeaderboardFindResult_t {
    static constexpr int32_t kCallbackId = 1104;
    // The handle that later upload and download calls take; it means something only when found is
    // nonzero.
    uint64_t leaderboard;
    uint8_t found;
};
struct LeaderboardScoresDownloaded_t {
    static constexpr int32_t kCallbackId = 1105;
    uint64_t leaderboard;
    // A handle and not a pointer: the rows are fetched one at a time by passing it to
    // GetDownloadedLeaderboardEntry with an index from 0 to entryCount - 1.
    uint64_t entries;
    int32_t entryCount;
};
struct LeaderboardScoreUploaded_t {
    static constexpr int32_t kCallbackId = 1106;
    uint8_t success;
    uint64_t leaderboard;
    int32_t score;
    // Separate from success: an upload that went through but did not beat the stored score has
    // success 1 and scoreChanged 0.
    uint8_t scoreChanged;
};
// Has no callback id because it never arrives by itself; GetDownloadedLeaderboardEntry fills one
// for each index asked for.
struct LeaderboardEntry_t {
    uint64_t userId;
    int32_t globalRank;
    int32_t score;
    // Describes the integers written to the separate details array, so a reader must limit it to
    // the size of that array before looping over it.
    int32_t detailCount;
    uint64_t ugcHandle;  // attached content
};
struct RemoteStorageFileShareResult_t {
    static constexpr int32_t kCallbackId = 1307;
    int32_t result;
};
struct RemoteStoragePublishFileResult_t {
    static constexpr int32_t kCallbackId = 1309;
    int32_t result;
};
struct RemoteStorageSubscribePublishedFileResult_t {
    static constexpr int32_t kCallbackId = 1313;
    int32_t result;
    uint64_t publishedFileId;
};
struct RemoteStorageUnsubscribePublishedFileResult_t {
    static constexpr int32_t kCallbackId = 1315;
    int32_t result;
    uint64_t publishedFileId;
};
struct RemoteStorageDownloadUGCResult_t {
    static constexpr int32_t kCallbackId = 1317;
    int32_t result;
    uint64_t ugcHandle;
    // Reading must stop after 260 characters when no zero comes first; a plain strlen or strcpy
    // could run past the array.
    char fileName[260];  // not always terminated
};
// Has no result field, unlike the answer with id 1313: it reports a subscription that has taken
// place, not the outcome of a call the engine waits for.
struct RemoteStoragePublishedFileSubscribed_t {
    static constexpr int32_t kCallbackId = 1321;
    uint64_t publishedFileId;
    uint32_t appId;
};
struct RemoteStoragePublishedFileUnsubscribed_t {
    static constexpr int32_t kCallbackId = 1322;
    uint64_t publishedFileId;
    uint32_t appId;
};
// Carries no data, as its arrival is the whole message. An empty struct still has size 1 in C++,
// so a size taken from it is not 0.
struct ScreenshotRequested_t {
    static constexpr int32_t kCallbackId = 2302;
};
struct GameOverlayActivated_t {
    static constexpr int32_t kCallbackId = 331;
    uint8_t active;
};

// One Workshop item's details; text fields are not always terminated.
struct SteamUGCDetails_t {
    uint64_t publishedFileId;
    // The code for this one item, apart from the code for the whole query in
    // SteamUGCQueryCompleted_t.
    int32_t result;
    int32_t fileType;
    uint32_t creatorAppId;
    uint32_t consumerAppId;
    char title[129];
    // The text arrays lie inside the struct and take 9670 bytes together, 8000 of them here, so
    // copies and local arrays of this type are costly.
    char description[8000];
    uint64_t steamIdOwner;
    uint32_t timeCreated;
    uint32_t timeUpdated;
    uint32_t timeAddedToUserList;
    int32_t visibility;
    bool banned;
    bool acceptedForUse;
    // Set when the item's tags did not fit the tags field, in which case the list there is
    // incomplete.
    bool tagsTruncated;
    char tags[1025];
    // A content handle, which is what UGCDownloadToLocation takes; it is not interchangeable with
    // publishedFileId.
    uint64_t handleFile;
    uint64_t handlePreviewFile;
    char fileName[260];
    int32_t fileSize;
    int32_t previewFileSize;
    char url[256];
    uint32_t votesUp;
    uint32_t votesDown;
    float score;
    uint32_t numChildren;
};
struct SteamUGCQueryCompleted_t {
    static constexpr int32_t kCallbackId = 3401;
    // Results are read through this handle with GetQueryUGCResult, so it must not be released
    // before the reading is done.
    uint64_t queryHandle;
    int32_t result;
    uint32_t numResults;
    // Counts matches over all pages, while numResults counts this page only. With 120 matches and
    // Steam's pages of 50, the third page has numResults 20 and totalMatching 120.
    uint32_t totalMatching;
    bool cachedData;
};
struct SteamUGCRequestUGCDetailsResult_t {
    static constexpr int32_t kCallbackId = 3402;
    SteamUGCDetails_t details;
    bool cachedData;
};
struct CreateItemResult_t {
    static constexpr int32_t kCallbackId = 3403;
    int32_t result;
    // The new item is empty at this point; its title, content and the rest go in through
    // StartItemUpdate and SubmitItemUpdate with this id.
    uint64_t publishedFileId;
    bool legalAgreementRequired;
};
struct SubmitItemUpdateResult_t {
    static constexpr int32_t kCallbackId = 3404;
    int32_t result;
    bool legalAgreementRequired;
};
struct ItemInstalled_t {
    static constexpr int32_t kCallbackId = 3405;
    uint32_t appId;
    uint64_t publishedFileId;
};

// ---------------------------------------------------------------------------
// Interfaces

class ISteamUser {
public:
    virtual bool BLoggedOn() = 0;
    virtual uint64_t GetSteamID() = 0;

protected:
    // Protected and not virtual, so that delete through an ISteamUser pointer does not compile:
    // the library owns the object. The other interfaces below do the same.
    ~ISteamUser() = default;
};

class ISteamFriends {
public:
    virtual const char* GetPersonaName() = 0;
    // Gives the name as far as Steam knows it at this moment, which is why callers ask
    // RequestUserInformation first. The text belongs to the library and is not to be freed.
    virtual const char* GetFriendPersonaName(uint64_t steamId) = 0;
    // True when the name still has to be fetched.
    virtual bool RequestUserInformation(uint64_t steamId, bool nameOnly) = 0;
    virtual void ActivateGameOverlay(const char* dialog) = 0;
    virtual void ActivateGameOverlayToWebPage(const char* url) = 0;
    virtual void ActivateGameOverlayToStore(uint32_t appId, int32_t flag) = 0;
    virtual void ActivateGameOverlayToUser(const char* dialog, uint64_t steamId) = 0;

protected:
    ~ISteamFriends() = default;
};

class ISteamUtils {
public:
    virtual uint32_t GetAppID() = 0;
    virtual bool IsOverlayEnabled() = 0;

protected:
    ~ISteamUtils() = default;
};

class ISteamUserStats {
public:
    // Returns only whether the request started; the answer comes as a UserStatsReceived_t
    // callback, not through a call handle.
    virtual bool RequestCurrentStats() = 0;
    virtual bool SetAchievement(const char* name) = 0;
    virtual bool ClearAchievement(const char* name) = 0;
    // The return value says whether the lookup worked and the state comes through achieved, so
    // false does not mean "not achieved yet".
    virtual bool GetAchievement(const char* name, bool* achieved) = 0;
    // The argument's type picks the integer or the float form. A double such as 1.0 fits both
    // equally and does not compile without a cast.
    virtual bool SetStat(const char* name, int32_t value) = 0;
    virtual bool SetStat(const char* name, float value) = 0;
    virtual bool UpdateAvgRateStat(const char* name, float count, double period) = 0;
    virtual bool GetStat(const char* name, int32_t* value) = 0;
    virtual bool GetStat(const char* name, float* value) = 0;
    virtual bool ResetAllStats(bool achievementsToo) = 0;
    // The setters above change the local copy; this sends the changes to Steam, which answers with
    // UserStatsStored_t.
    virtual bool StoreStats() = 0;

    virtual SteamAPICall_t FindLeaderboard(const char* name) = 0;
    virtual SteamAPICall_t FindOrCreateLeaderboard(const char* name, int32_t sort, int32_t display) = 0;
    // details may be null when detailCount is 0, and SendUpload in SteamLeaderboards.cpp calls it
    // that way.
    virtual SteamAPICall_t UploadLeaderboardScore(uint64_t leaderboard, int32_t method, int32_t score,
                                                  const int32_t* details, int32_t detailCount) = 0;
    virtual SteamAPICall_t DownloadLeaderboardEntries(uint64_t leaderboard, int32_t type, int32_t start,
                                                      int32_t end) = 0;
    // Writes at most detailsMax integers to details. A false return means there is no such entry,
    // and the download handler ends its loop on it.
    virtual bool GetDownloadedLeaderboardEntry(uint64_t entries, int32_t index, LeaderboardEntry_t* entry,
                                               int32_t* details, int32_t detailsMax) = 0;
    virtual const char* GetLeaderboardName(uint64_t leaderboard) = 0;

protected:
    ~ISteamUserStats() = default;
};

class ISteamApps {
public:
    virtual const char* GetCurrentGameLanguage() = 0;
    virtual const char* GetAvailableGameLanguages() = 0;

protected:
    ~ISteamApps() = default;
};

class ISteamRemoteStorage {
public:
    virtual bool IsCloudEnabledForAccount() = 0;
    virtual bool IsCloudEnabledForApp() = 0;
    virtual bool GetQuota(int32_t* total, int32_t* available) = 0;
    virtual bool FileExists(const char* name) = 0;
    virtual bool FilePersisted(const char* name) = 0;
    virtual int32_t GetFileSize(const char* name) = 0;
    virtual bool FileDelete(const char* name) = 0;
    // Takes the file out of the cloud but leaves the local copy, whereas FileDelete removes the
    // local copy as well.
    virtual bool FileForget(const char* name) = 0;
    virtual bool FileWrite(const char* name, const void* data, int32_t length) = 0;
    virtual bool SetSyncPlatforms(const char* name, int32_t platforms) = 0;
    // Returns the number of bytes read, which can be less than capacity.
    virtual int32_t FileRead(const char* name, void* data, int32_t capacity) = 0;
    virtual SteamAPICall_t FileShare(const char* name) = 0;
    virtual SteamAPICall_t PublishWorkshopFile(const char* file, const char* preview, uint32_t appId,
                                               const char* title, const char* description, int32_t visibility,
                                               const char* const* tags, int32_t tagCount, int32_t fileType) = 0;
    virtual SteamAPICall_t UGCDownloadToLocation(uint64_t content, const char* location, uint32_t priority) = 0;

protected:
    ~ISteamRemoteStorage() = default;
};

class ISteamScreenshots {
public:
    // With true, Steam stops taking the picture itself and sends ScreenshotRequested_t instead,
    // leaving the picture to the game.
    virtual void HookScreenshots(bool hook) = 0;
    virtual uint32_t AddScreenshotToLibrary(const char* path, const char* thumbnail, int32_t width,
                                            int32_t height) = 0;

protected:
    ~ISteamScreenshots() = default;
};

class ISteamUGC {
public:
    virtual uint32_t GetNumSubscribedItems() = 0;
    // Ids written (at most max).
    virtual uint32_t GetSubscribedItems(uint64_t* ids, uint32_t max) = 0;
    // A set of bit flags and not a single value, so states are tested with a mask.
    virtual uint32_t GetItemState(uint64_t id) = 0;
    virtual bool GetItemInstallInfo(uint64_t id, uint64_t* sizeOnDisk, char* folder, uint32_t capacity,
                                    uint32_t* timeStamp) = 0;
    virtual bool GetItemDownloadInfo(uint64_t id, uint64_t* downloaded, uint64_t* total) = 0;
    virtual int32_t GetItemUpdateProgress(uint64_t update, uint64_t* processed, uint64_t* total) = 0;

    // Takes the 32-bit account id, not the full 64-bit Steam id. The handle returned is set up
    // with the calls below, then sent, read and released, in that order.
    virtual uint64_t CreateQueryUserUGCRequest(uint32_t accountId, int32_t listType, int32_t matchingType,
                                               int32_t sortOrder, uint32_t creatorApp, uint32_t consumerApp,
                                               uint32_t page) = 0;
    virtual uint64_t CreateQueryAllUGCRequest(int32_t queryType, int32_t matchingType, uint32_t creatorApp,
                                              uint32_t consumerApp, uint32_t page) = 0;
    virtual bool AddRequiredTag(uint64_t query, const char* tag) = 0;
    virtual bool AddExcludedTag(uint64_t query, const char* tag) = 0;
    virtual bool SetReturnLongDescription(uint64_t query, bool on) = 0;
    virtual bool SetReturnTotalOnly(uint64_t query, bool on) = 0;
    virtual bool SetAllowCachedResponse(uint64_t query, uint32_t maxAgeSeconds) = 0;
    virtual bool SetCloudFileNameFilter(uint64_t query, const char* name) = 0;
    virtual bool SetMatchAnyTag(uint64_t query, bool on) = 0;
    virtual bool SetSearchText(uint64_t query, const char* text) = 0;
    virtual bool SetRankedByTrendDays(uint64_t query, uint32_t days) = 0;
    virtual SteamAPICall_t SendQueryUGCRequest(uint64_t query) = 0;
    virtual bool GetQueryUGCResult(uint64_t query, uint32_t index, SteamUGCDetails_t* details) = 0;
    // Frees the query and its results. Each handle created needs this once, even when the query
    // was never sent or failed.
    virtual bool ReleaseQueryUGCRequest(uint64_t query) = 0;
    virtual SteamAPICall_t RequestUGCDetails(uint64_t id, uint32_t maxAgeSeconds) = 0;

    virtual SteamAPICall_t CreateItem(uint32_t appId, int32_t fileType) = 0;
    // The handle gathers the SetItem calls that follow, and nothing reaches Steam until
    // SubmitItemUpdate; fields not set keep their present values.
    virtual uint64_t StartItemUpdate(uint32_t appId, uint64_t id) = 0;
    virtual bool SetItemTitle(uint64_t update, const char* title) = 0;
    virtual bool SetItemDescription(uint64_t update, const char* description) = 0;
    virtual bool SetItemVisibility(uint64_t update, int32_t visibility) = 0;
    virtual bool SetItemTags(uint64_t update, const char* const* tags, int32_t count) = 0;
    virtual bool SetItemContent(uint64_t update, const char* folder) = 0;
    virtual bool SetItemPreview(uint64_t update, const char* file) = 0;
    virtual SteamAPICall_t SubmitItemUpdate(uint64_t update, const char* note) = 0;
    virtual SteamAPICall_t SubscribeItem(uint64_t id) = 0;
    virtual SteamAPICall_t UnsubscribeItem(uint64_t id) = 0;

protected:
    ~ISteamUGC() = default;
};

class ISteamClient {
public:
    // The interface of the version asked for, or null; the utilities take the pipe only (user 0).
    virtual void* GetInterface(int32_t user, int32_t pipe, const char* version) = 0;
    // Takes a plain function pointer, so the hook cannot carry state of its own; a lambda fits
    // only if it captures nothing.
    virtual void SetWarningMessageHook(void (*hook)(int32_t severity, const char* text)) = 0;

protected:
    ~ISteamClient() = default;
};
