// What the tests of the controller's alarms share: a run of the generated
// game through the real start-up in a save area of the test's own, with the
// controller's variables reached between frames, the game's sound call
// watched, and the requests the run makes finished before the game ends.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "engine/system/HttpClient.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/common/GameHarness.h"
#include "tests/game/common/GameTestSupport.h"

namespace alarmtest {

using gameharness::GameHarness;
namespace var = game::var;

inline constexpr int32_t kController = game::object::o_MainController;
inline constexpr double kTitleChime = 174;

inline std::string Num(double d) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", d);
    return text;
}

using gametest::EnvSetting;

inline CInstance* Controller() {
    const std::vector<int32_t> ids = gameharness::LiveInstances(kController);
    return ids.size() == 1 ? InstanceHash::Find(ids[0]) : nullptr;
}

inline double Ctl(const VariableRefEntry& v, int32_t element = NoArrayIndex) {
    CInstance* c = Controller();
    return c ? script::Get(c, v, element) : -999;
}
inline void SetCtl(const VariableRefEntry& v, double d, int32_t element = NoArrayIndex) {
    if (CInstance* c = Controller()) script::Set(c, v, d, element);
}
inline void SetCtlText(const VariableRefEntry& v, const char* text, int32_t element = NoArrayIndex) {
    script::Value value(text);
    if (CInstance* c = Controller()) script::Write(c, v.slot, value.Get(), element);
}

// A text value of an instance (by id), "<not a text>" when it holds none.
inline std::string TextOf(int32_t id, const VariableRefEntry& v) {
    script::Value value;
    if (!script::ReadOf(id, v.slot, *value)) return "<none>";
    const char* text = value->GetStringText();
    return text ? std::string(text, size_t(value->str->length)) : "<not a text>";
}

// The global list end_unlocked emptied, then holding `entries`.
inline void SetUnlocked(const std::vector<std::string>& entries) {
    CInstance* c = Controller();
    if (!c) return;
    script::Value list, r;
    script::ReadGlobal(var::end_unlocked.slot, *list);
    script::Builtin(c, c, r, game::builtin::ds_list_clear, list);
    for (const std::string& e : entries) script::Builtin(c, c, r, game::builtin::ds_list_add, list, e.c_str());
}
inline double UnlockedCount() {
    CInstance* c = Controller();
    if (!c) return -1;
    script::Value list;
    script::ReadGlobal(var::end_unlocked.slot, *list);
    return script::BuiltinReal(c, c, game::builtin::ds_list_size, list);
}

// How far the process's peak memory (its resident set) has risen above a
// mark: Mark() lowers the peak to what is held now, where the system lets it,
// and keeps that as the mark.
class PeakMemory {
public:
    void Mark() {
        std::ofstream("/proc/self/clear_refs") << "5";
        mark_ = StatusKb("VmHWM:");
    }
    // "under N MB" while the peak stayed within `mostMb` above the mark, else
    // how far it rose: a line that is the same in every passing run.
    std::string Grown(int64_t mostMb) const {
        const int64_t grown = (StatusKb("VmHWM:") - mark_) / 1024;
        return grown < mostMb ? "under " + std::to_string(mostMb) + " MB" : std::to_string(grown) + " MB";
    }

private:
    static int64_t StatusKb(const char* key) {
        std::ifstream in("/proc/self/status");
        std::string line;
        while (std::getline(in, line))
            if (line.rfind(key, 0) == 0) return std::atoll(line.c_str() + std::strlen(key));
        return 0;
    }
    int64_t mark_ = 0;
};

// A run of the generated game in a child, in an empty save area of its own.
struct AlarmRun {
    std::string folder = gameharness::NewScratchFolder("controller_alarms");
    bool made = !folder.empty();
    EnvSetting dataHome{"XDG_DATA_HOME", folder};
    GameHarness harness;

    AlarmRun() {
        EXPECT_TRUE(made);
        gametest::UseGameTable(harness);
    }
    ~AlarmRun() {
        // The game may have made its folder below the save area.
        const std::string command = std::string("rm -rf '") + folder + "'";
        if (made && std::system(command.c_str()) != 0) ADD_FAILURE() << "could not remove " << folder;
    }
    AlarmRun(const AlarmRun&) = delete;
    AlarmRun& operator=(const AlarmRun&) = delete;

    // Runs in the child once the last frame's requests have ended.
    std::function<void()> afterRequests;

    int32_t FrameNow() const { return harness.FramesStarted() - 1; }

    // Every call of the game's sound call, as "f: sound s, p, l, pitch", but
    // the title chime the first state plays in frame 1 of every start.
    void WatchSounds() {
        harness.WatchScript(game::row::PlaySound, [this](CInstance*, CInstance*, int argc, ScriptValue** args) {
            if (FrameNow() == 1 && argc > 0 && ScriptValue_ToReal(*args[0]) == kTitleChime) return;
            std::string line = std::to_string(FrameNow()) + ": sound";
            for (int i = 0; i < argc; ++i) line += (i ? ", " : " ") + Num(ScriptValue_ToReal(*args[i]));
            harness.Report(line);
        });
    }
    // A line for each run of the row, with the frame it ran in.
    void WatchRow(int32_t row, const std::string& name) {
        harness.WatchScript(row, [this, name](CInstance*, CInstance*, int, ScriptValue**) {
            harness.Report(std::to_string(FrameNow()) + ": " + name);
        });
    }

    // Runs `frames` frames in a child; after the last, the requests the game
    // started are seen to their end, so a server has them all.
    std::string Run(int32_t frames) {
        harness.At(frames, [this] {
            for (int32_t wait = 0; wait < 500 && HTTP_RunningCount() + HTTP_WaitingCount() > 0; ++wait) {
                HTTP_Tick();
                ::usleep(10000);
            }
            if (afterRequests) afterRequests();
        });
        const int code = harness.RunInChild(gametest::GeneratedDataFile(), frames);
        EXPECT_EQ(code, 0) << harness.output;
        return harness.report;
    }
};

}  // namespace alarmtest
