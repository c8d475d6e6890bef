// Steam over the fake client library (steam_fake/): a fixture that starts
// Steam through the engine's own library path with the real subsystems,
// calls the steam_* built-ins by name, runs Steam steps and the asynchronous
// walk, and keeps every Steam event's map as text.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/ScriptValue.h"
#include "engine/datafile/GameHeader.h"
#include "engine/function/DsList.h"
#include "engine/function/DsMap.h"
#include "engine/platform/MemoryManager.h"
#include "engine/steam/Steam.h"
#include "engine/steam/SteamCallbacks.h"
#include "engine/steam/SteamServices.h"
#include "engine/system/AsyncEvents.h"
#include "host/dl/PosixLibraries.h"
#include "tests/engine/runner/RunnerTestSupport.h"
#include "tests/engine/steam/SteamIdFileSupport.h"
#include "tests/engine/steam/steam_fake/FakeSteamControl.h"
#include "tests/engine/system/AsyncTestSupport.h"

namespace steamfake {

// The fake library beside the test program (tests/engine/steam/steam_fake/),
// from a program in `fromFolder` relative to tests/engine/steam.
inline std::string LibraryPath(const char* fromFolder = ".") {
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    exe[n > 0 ? n : 0] = '\0';
    return (std::filesystem::path(exe).parent_path() / fromFolder / "steam_fake" / "libfakesteam.so")
        .lexically_normal()
        .string();
}

// The library held open by the tests, so its tables outlive the engine's own
// load and unload of it.
class Library {
public:
    static Library& Get(const char* fromFolder = ".") {
        static Library library(fromFolder);
        return library;
    }
    fakesteam::Control& Control() { return *control_(); }
    void Reset() { reset_(); }
    const std::string& Path() const { return path_; }
    PosixLibraries& Back() { return back_; }

private:
    explicit Library(const char* fromFolder) : path_(LibraryPath(fromFolder)) {
        handle_ = back_.Open(path_.c_str());
        if (!handle_) ADD_FAILURE() << "cannot open " << path_ << ": " << back_.LastError();
        control_ = reinterpret_cast<FakeSteamControlEntry>(back_.Symbol(handle_, "FakeSteam_Control"));
        reset_ = reinterpret_cast<FakeSteamResetEntry>(back_.Symbol(handle_, "FakeSteam_Reset"));
    }
    std::string path_;
    PosixLibraries back_;
    void* handle_ = nullptr;
    FakeSteamControlEntry control_ = nullptr;
    FakeSteamResetEntry reset_ = nullptr;
};

// One Steam event's map: each key with its value as text (reals as numbers,
// strings in double quotes, int64 values as "i64:N"; a list of maps as
// "[{k=v;...},...]").
using Event = std::map<std::string, std::string>;

inline std::string Render(const ScriptValue& v);

inline std::string RenderMap(int32_t handle) {
    CDS_HashMap* map = DsMap_Get(handle);
    if (!map) return "<no map>";
    std::map<std::string, std::string> sorted;
    for (const DsMapNode* node = map->FirstNode(); node; node = map->NextNode(node)) {
        const char* key = node->entry.key.GetStringText();
        sorted[key ? key : "?"] = Render(node->entry.value);
    }
    std::string out = "{";
    for (const auto& [k, v] : sorted) out += k + "=" + v + ";";
    return out + "}";
}

inline std::string Render(const ScriptValue& v) {
    char text[64];
    switch (v.Kind()) {
        case kKindReal: std::snprintf(text, sizeof text, "%.17g", v.real); return text;
        case kKindInt64: return "i64:" + std::to_string(v.i64);
        case kKindString: return std::string("\"") + (v.GetStringText() ? v.GetStringText() : "") + "\"";
        default: return "<kind " + std::to_string(v.Kind()) + ">";
    }
}

inline Event ReadEvent(int32_t handle) {
    Event event;
    CDS_HashMap* map = DsMap_Get(handle);
    if (!map) return event;
    for (const DsMapNode* node = map->FirstNode(); node; node = map->NextNode(node)) {
        const char* key = node->entry.key.GetStringText();
        const std::string name = key ? key : "?";
        std::string value = Render(node->entry.value);
        if (name == "results_list" && node->entry.value.Kind() == kKindReal) {
            value = "[";
            if (CDS_List* list = DsList_Find(static_cast<int32_t>(node->entry.value.real))) {
                for (int32_t i = 0; i < list->Size(); ++i)
                    value += (i ? "," : "") + RenderMap(static_cast<int32_t>(list->GetItem(i)->real));
            }
            value += "]";
        }
        event[name] = value;
    }
    return event;
}

inline std::vector<Event> g_events;

// The first event of the type, or an empty one.
inline Event EventOf(const std::string& type) {
    for (const Event& e : g_events) {
        auto it = e.find("event_type");
        if (it != e.end() && it->second == "\"" + type + "\"") return e;
    }
    return {};
}

// True when the pieces appear in the text in this order.
inline bool InOrder(const std::string& text, std::initializer_list<std::string> pieces) {
    size_t at = 0;
    for (const std::string& piece : pieces) {
        at = text.find(piece, at);
        if (at == std::string::npos) return false;
        at += piece.size();
    }
    return true;
}
inline void OnSteamEvent(CInstance*, CInstance*) { g_events.push_back(ReadEvent(Async_LoadMap())); }
inline const ScriptTableEntry kEventRows[] = {{"steam event", nullptr, OnSteamEvent}};

class SteamFakeTest : public ::testing::Test {
protected:
    void SetUp() override {
        listener_.Begin(kEventRows, 1, {kSteamAsyncEvent});
        GameHeader_Reset();
        Steam_Reset();
        Library::Get().Reset();
        Leaderboard_ResetPostIds();
        steamtest::UseOwnIdFile();
        g_events.clear();
        oldHooks_ = Steam_SetSubsystemHooks(SteamSubsystemHooks{});
        Steam_InstallSubsystems();
        Steam_SetLibrary(&Library::Get().Back(), Library::Get().Path().c_str());
        Function_FreeTable();
    }
    void TearDown() override {
        if (Steam_Initialised()) {
            runnertest::UseFakeClock(1000);  // the shut-down's one-second sleep passes at once
            Steam_Shutdown();
            runnertest::UseSystemClock();
        }
        Async_FreeRequests();
        Steam_Reset();
        Steam_SetLibrary(nullptr, nullptr);
        Steam_SetSubsystemHooks(oldHooks_);
        steamtest::DropOwnIdFile();
        Function_FreeTable();
        listener_.End();
    }

    fakesteam::Control& Fake() { return Library::Get().Control(); }

    // Registers the built-ins, starting Steam over the fake with the app id.
    void Start(int32_t appId = 480) {
        Steam_SetAppIdOverride(appId);
        Function_Steam_Init();
    }

    // One Steam step and one walk of the asynchronous list, as a frame runs them.
    void Frame() {
        Steam_Process();
        Async_ProcessRequests();
    }

    // Calls a built-in by name with reals (double), int64 values (int64_t) or texts.
    struct Arg {
        Arg(double r) : kind(0), real(r) {}
        Arg(int r) : kind(0), real(r) {}
        Arg(int64_t v) : kind(1), i64(v) {}
        Arg(const char* t) : kind(2), text(t) {}
        int kind;
        double real = 0;
        int64_t i64 = 0;
        const char* text = nullptr;
    };
    ScriptValue CallValue(const char* name, std::initializer_list<Arg> args) {
        int index = -1;
        EXPECT_TRUE(Function_FindIndex(name, &index)) << name;
        const char* found = nullptr;
        BuiltinRoutine routine = nullptr;
        int count = 0;
        Function_GetEntry(index, &found, &routine, &count);
        std::vector<ScriptValue> values(args.size());
        size_t i = 0;
        for (const Arg& a : args) {
            ScriptValue& v = values[i++];
            v.InitUnset();
            if (a.kind == 0) v.SetReal(a.real);
            else if (a.kind == 1) v.SetInt64(a.i64);
            else v.SetString(a.text);
        }
        ScriptValue result;
        result.InitUnset();
        result.SetUndefined();
        if (routine) routine(result, nullptr, nullptr, static_cast<int>(values.size()), values.data());
        for (ScriptValue& v : values) v.Free();
        return result;
    }
    double Call(const char* name, std::initializer_list<Arg> args = {}) {
        ScriptValue r = CallValue(name, args);
        const double value = r.Kind() == kKindReal ? r.real : -999.0;
        r.Free();
        return value;
    }
    std::string CallText(const char* name, std::initializer_list<Arg> args = {}) {
        ScriptValue r = CallValue(name, args);
        const std::string value = Render(r);
        r.Free();
        return value;
    }

    asynctest::AsyncListener listener_;
    SteamSubsystemHooks oldHooks_;
};

}  // namespace steamfake
