// The control side of the fake Steam client library: the tests script its
// answers in these tables, queue callbacks and hold, edit and release call
// results. Shared by the library and the tests, which reach it through the
// library's one extra entry point, FakeSteam_Control.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/steam/SteamClient.h"

namespace fakesteam {

struct Entry {
    uint64_t user;
    int32_t rank;
    int32_t score;
    std::vector<int32_t> details;
    std::optional<int32_t> reportedDetailCount;  // what the entry says, when not the true count
};

struct Board {
    std::string name;
    uint64_t handle;
    std::vector<Entry> entries;
    std::optional<int32_t> reportedCount;  // the download's entry count, when not the true one
};

struct Item {
    uint64_t id;
    uint32_t state;
    bool installed;
    std::string folder;
    uint64_t size;
    bool downloadKnown;
    uint64_t downloaded;
    uint64_t total;
};

struct PendingResult {
    SteamAPICall_t call;
    int32_t callbackId;
    std::vector<uint8_t> bytes;
    bool ioFailure;
};

struct PendingCallback {
    int32_t callbackId;
    std::vector<uint8_t> bytes;
};

struct Control {
    // Start-up
    bool initSafe = true;
    bool clientPresent = true;
    std::set<std::string> missingVersions;  // interfaces answered with null
    int32_t runCallbacks = 0;
    int32_t shutdowns = 0;
    void (*warningHook)(int32_t, const char*) = nullptr;

    // User and friends
    bool loggedOn = true;
    uint64_t steamId = 0x0110000100ABCDEFull;
    uint32_t appId = 480;
    bool overlayEnabled = true;
    std::optional<std::string> personaName = std::string("Player One");  // nullopt: a null text
    std::map<uint64_t, std::optional<std::string>> friendNames;
    std::map<uint64_t, int32_t> namesToFetch;  // steps before a name is known
    std::optional<std::string> language = std::string("english");
    std::optional<std::string> languages = std::string("english,german");

    // Stats
    bool setAnswer = true;
    std::deque<bool> storeAnswers;  // empty: accepted
    std::map<std::string, bool> achievements;
    std::map<std::string, int32_t> intStats;
    std::map<std::string, float> floatStats;

    // Leaderboards
    std::vector<Board> boards;
    uint64_t nextBoardHandle = 0x500;
    std::map<uint64_t, std::optional<std::string>> boardNameOverride;  // nullopt: a null name

    // Remote storage
    std::map<std::string, std::string> files;
    int32_t quotaTotal = 1000000;
    int32_t quotaFree = 600000;
    std::optional<int32_t> fileSizeOverride;
    int32_t shareResult = 1;
    int32_t publishResult = 1;

    // Workshop
    std::vector<Item> items;
    std::optional<uint32_t> numSubscribedOverride;
    uint32_t extraIdsWritten = 0;  // written past what was asked (the buffer's bound is kept)
    std::vector<SteamUGCDetails_t> queryResults;
    int32_t queryResultCode = 1;
    std::optional<uint32_t> queryCountOverride;
    std::vector<uint64_t> releasedQueries;
    uint64_t nextQuery = 0x900;
    int32_t updateStatus = 3;
    std::string downloadFileName = "remote.dat";

    // Screenshots
    uint32_t nextScreenshot = 77;

    // Calls
    SteamAPICall_t nextCall = 0x1000;
    int32_t callsThatDoNotStart = 0;  // the next ones answer 0 ...
    int32_t callsStartingFirst = 0;   // ... after this many more have started
    int32_t ioFailures = 0;           // the next results carry the IO-failure flag
    bool holdResults = false;         // results wait for Release
    std::vector<std::string> log;     // every interface call, in order
    std::deque<PendingResult> results;
    std::deque<PendingCallback> callbacks;
    std::multimap<int32_t, CCallbackBase*> registeredCallbacks;
    std::map<SteamAPICall_t, CCallbackBase*> registeredResults;

    template <class T>
    void Broadcast(const T& data) {
        PendingCallback c{T::kCallbackId, std::vector<uint8_t>(sizeof(T))};
        std::memcpy(c.bytes.data(), &data, sizeof(T));
        callbacks.push_back(c);
    }
    template <class T>
    T* Result(SteamAPICall_t call) {
        for (PendingResult& r : results)
            if (r.call == call && r.bytes.size() == sizeof(T)) return reinterpret_cast<T*>(r.bytes.data());
        return nullptr;
    }
    // Lines of the log that begin with the text.
    std::vector<std::string> Calls(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& line : log)
            if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
        return out;
    }
    Board* BoardNamed(const std::string& name) {
        for (Board& b : boards)
            if (b.name == name) return &b;
        return nullptr;
    }
};

}  // namespace fakesteam

extern "C" {
using FakeSteamControlEntry = fakesteam::Control* (*)();
using FakeSteamResetEntry = void (*)();
}
