// A digest of a run of the generated game, for telling whether two runs of
// it went the same way: every global variable, and every variable of each
// player and each enemy (the enemies, the static enemies and the bosses) with
// their built-in fields, in a fixed order, hashed. It is taken at every level
// start (the end of the frame in which the controller's game state sets
// global level_start to 1) and once at the run's end, as (frame, hash)
// pairs.
//
// Instance ids go in as they are, in the ids and in the variables that hold
// them: every run starts afresh in a child process of the same start-up, so
// the same run makes the same instances under the same ids, and an id that
// differs is a run that made an instance the other did not.
//
// On top, a run recorded with the engine's input recording (-record) and
// played back (-playback) with no input of the test's: RecordAndPlayBack.
// A test drives the recorded run its own way through the harness's real
// input (keys, mouse; the record holds no pads) and may end it early; the
// playbacks run as many frames on the same step clock (the record holds no
// frame times, so a playback on another clock goes another way):
//
//     rundigest::Replay r = rundigest::RecordAndPlayBack(budget, [&](gameharness::GameHarness& h) {
//         h.beforeFrame = [&](int32_t frame) { bot.Tick(frame); };  // bot outlives the call
//     });
//     for (const rundigest::Run& p : r.playbacks) EXPECT_EQ(p.digests, r.recorded.digests);
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <functional>
#include <iterator>
#include <map>
#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/code/ScriptValue.h"
#include "engine/code/VariableNames.h"
#include "engine/draw/LayerDraw.h"
#include "engine/object/Instance.h"
#include "engine/object/ScriptObject.h"
#include "engine/object/SlotMap.h"
#include "game/GameCodeRefs.h"
#include "tests/game/common/GameHarness.h"
#include "tests/game/common/GameTestSupport.h"

namespace rundigest {

// The game takes its language from the environment (LC_ALL, then
// LC_MESSAGES and LANG): every program that writes records plays the
// English game, so no record hangs on the language of the machine it runs
// on. Set before the first test, and so before every start-up it makes.
class PinnedLanguage : public ::testing::Environment {
public:
    void SetUp() override { ::setenv("LC_ALL", "C", 1); }
};
inline ::testing::Environment* const kPinnedLanguage = ::testing::AddGlobalTestEnvironment(new PinnedLanguage);

inline constexpr int32_t kPlayer = game::object::o_Player;
inline constexpr int32_t kEnemy = game::object::o_Enemy;
inline constexpr int32_t kEnemyStatic = game::object::o_EnemyStatic;
inline constexpr int32_t kBoss = game::object::o_Boss;          // the area bosses' parent

// One digest: the frame it was taken at the end of, the hash, where the run
// was (world_number, level_number, level_location) and whether it is the
// run's end rather than a level start.
struct Digest {
    int32_t frame = -1;
    uint64_t hash = 0;
    double world = 0, level = 0, location = 0;
    int32_t players = 0, enemies = 0;  // how many of each it holds
    bool end = false;
    bool operator==(const Digest&) const = default;
};
inline void PrintTo(const Digest& d, std::ostream* os) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "{%s frame %d hash %016" PRIx64 " world %g level %g location %g players %d enemies %d}",
                  d.end ? "end" : "level start", d.frame, d.hash, d.world, d.level, d.location, d.players, d.enemies);
    *os << text;
}

namespace detail {

// FNV-1a over the canonical bytes; with dump lines beside it when asked.
class Hasher {
public:
    explicit Hasher(std::vector<std::string>* lines) : lines_(lines) {}
    void Bytes(const void* data, size_t n) {
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < n; ++i) hash_ = (hash_ ^ p[i]) * 1099511628211ull;
    }
    template <typename T>
    void Plain(T v) {
        Bytes(&v, sizeof v);
    }
    void Text(const std::string& s) {
        Plain(uint64_t(s.size()));
        Bytes(s.data(), s.size());
    }
    void Line(std::string line) {
        if (lines_) lines_->push_back(std::move(line));
    }
    bool Dumping() const { return lines_ != nullptr; }
    uint64_t Hash() const { return hash_; }

private:
    uint64_t hash_ = 14695981039346656037ull;
    std::vector<std::string>* lines_;
};

inline std::string Number(double d) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", d);
    return text;
}

// A value: its kind, then numbers by their bits, texts whole, arrays element
// by element. References (objects, pointers, methods) only by kind: their
// addresses are the process's, not the run's.
inline void Value(Hasher& h, const ScriptValue& v, std::string* shown, int depth = 0) {
    const uint32_t kind = v.Kind();
    h.Plain(kind);
    switch (kind) {
        case kKindReal:
        case kKindBool: {
            h.Plain(v.real);
            if (shown) *shown += Number(v.real);
            break;
        }
        case kKindInt32:
        case kKindInt64:
            h.Plain(v.i64);
            if (shown) *shown += std::to_string(v.i64) + "i";
            break;
        case kKindString: {
            const std::string text = v.str && v.str->text ? std::string(v.str->text, size_t(v.str->length)) : "";
            h.Text(text);
            if (shown) *shown += "\"" + text + "\"";
            break;
        }
        case kKindArray: {
            const ScriptArray* a = v.arr;
            const int32_t rows = a && depth < 4 ? a->rowCount : 0;
            h.Plain(rows);
            if (shown) *shown += "[";
            for (int32_t i = 0; i < rows; ++i) {
                const ScriptArrayRow& row = a->rows[i];
                h.Plain(row.length);
                if (shown && i > 0) *shown += " | ";
                for (int32_t j = 0; j < row.length; ++j) {
                    if (shown && j > 0) *shown += ",";
                    Value(h, row.values[j], shown, depth + 1);
                }
            }
            if (shown) *shown += "]";
            break;
        }
        default:
            if (shown) *shown += "<kind " + std::to_string(kind) + ">";
            break;
    }
}

inline std::string SlotName(int32_t slot) {
    const char* name = Variable_InstanceName(slot);
    if (!name) name = Variable_GlobalName(slot);
    return name ? name : "#" + std::to_string(slot);
}

// Variables the game fills from the sound device, not from the run: the menu
// track's play position is where the mixer, on its own thread, has got to
// when the level's music takes over, and it only sets where that track
// resumes. The voice handles the game keeps of what it plays itself (the
// music, the menu's and the level's ambience, the artefact bar's fill)
// count every voice started before them, and the game starts some sounds
// only when another has ended (a loop that stopped, a music track over):
// how far the mixer thread has got. No input recording holds these; they
// are left out.
inline constexpr const char* kDeviceReadings[] = {"menu_music_time", "game_music", "menu_ambient", "ambient",
                                                  "artefact_fillup_sound"};
inline bool DeviceReading(int32_t slot) {
    const char* name = Variable_InstanceName(slot);
    if (!name) name = Variable_GlobalName(slot);
    if (!name) return false;
    for (const char* reading : kDeviceReadings)
        if (std::strcmp(name, reading) == 0) return true;
    return false;
}

// Every set slot of an object (array slots and map cells), by slot number,
// without the device readings.
inline void Slots(Hasher& h, const ZNObjectBase& object, const std::string& prefix) {
    std::vector<std::pair<int32_t, const ScriptValue*>> cells;
    for (int32_t i = 0; object.slots && i < object.ArrayLength(); ++i) cells.emplace_back(i, &object.slots[i]);
    if (object.slotMap) {
        int cursor = 0;
        int32_t id = 0;
        while (const ScriptValue* cell = object.slotMap->NextCell(cursor, &id)) cells.emplace_back(id, cell);
    }
    std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [slot, cell] : cells) {
        if (cell->Kind() == kKindUnset || DeviceReading(slot)) continue;
        h.Plain(slot);
        std::string shown;
        Value(h, *cell, h.Dumping() ? &shown : nullptr);
        if (h.Dumping()) h.Line(prefix + SlotName(slot) + " = " + shown);
    }
}

// An instance: its id and object, its built-in fields, then its own variables.
inline void Instance(Hasher& h, const CInstance& i, const char* group) {
    const std::string prefix = std::string(group) + " " + std::to_string(i.id) + " ";
    h.Plain(i.id);
    h.Plain(i.objectIndex);
    const double fields[] = {i.x,           i.y,           i.xprevious,    i.yprevious,   i.direction,
                             i.speed,       i.hspeed,      i.vspeed,       i.friction,    i.gravity,
                             double(i.sprite_index), i.image_index, i.image_speed, i.image_xscale, i.image_yscale,
                             i.image_angle, i.image_alpha, double(i.image_blend), i.depth, double(i.mask_index)};
    static constexpr const char* kFieldNames[] = {
        "x",           "y",           "xprevious",   "yprevious",    "direction",    "speed",      "hspeed",
        "vspeed",      "friction",    "gravity",     "sprite_index", "image_index",  "image_speed",
        "image_xscale", "image_yscale", "image_angle", "image_alpha", "image_blend", "depth", "mask_index"};
    static_assert(std::size(kFieldNames) == std::size(fields));
    for (size_t k = 0; k < std::size(fields); ++k) {
        h.Plain(fields[k]);
        if (h.Dumping()) h.Line(prefix + kFieldNames[k] + " = " + Number(fields[k]));
    }
    for (int32_t a = 0; a < kInstanceAlarmCount; ++a) {
        h.Plain(i.alarms[a]);
        if (h.Dumping() && i.alarms[a] != -1) h.Line(prefix + "alarm[" + std::to_string(a) + "] = " + std::to_string(i.alarms[a]));
    }
    Slots(h, i, prefix);
}

// The live instances of the objects (and their descendants), each once, by id.
inline std::vector<int32_t> Live(std::initializer_list<int32_t> objects) {
    std::vector<int32_t> ids;
    for (int32_t object : objects) {
        const std::vector<int32_t> some = gameharness::LiveInstances(object);
        ids.insert(ids.end(), some.begin(), some.end());
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// A global read without making its slot (a global read by the game's road
// makes it): a number, or 0 when it is not set or not a number.
inline double GlobalNumber(const VariableRefEntry& v) {
    auto* global = const_cast<ZNObjectBase*>(Variable_GlobalInstance());
    if (!global || v.slot < kVariableIdBase) return 0;
    const int32_t slot = v.slot - kVariableIdBase;
    const ScriptValue* cell = global->slots && slot < global->ArrayLength() ? &global->slots[slot]
                                                                             : global->FindSlot(slot);
    if (!cell) return 0;
    switch (cell->Kind()) {
        case kKindReal:
        case kKindBool:
            return cell->real;
        case kKindInt32:
        case kKindInt64:
            return double(cell->i64);
        default:
            return 0;
    }
}

}  // namespace detail

// The digest of the run's state now; with lines (one a variable) when asked,
// and the players and enemies counted.
inline uint64_t Take(std::vector<std::string>* lines = nullptr, int32_t* playerCount = nullptr,
                     int32_t* enemyCount = nullptr) {
    detail::Hasher h(lines);
    if (const ZNObjectBase* global = Variable_GlobalInstance()) detail::Slots(h, *global, "global ");
    const std::vector<int32_t> players = detail::Live({kPlayer});
    const std::vector<int32_t> enemies = detail::Live({kEnemy, kEnemyStatic, kBoss});
    h.Plain(uint64_t(players.size()));
    for (int32_t id : players)
        if (const CInstance* i = InstanceHash::Find(id)) detail::Instance(h, *i, "player");
    h.Plain(uint64_t(enemies.size()));
    for (int32_t id : enemies)
        if (const CInstance* i = InstanceHash::Find(id)) detail::Instance(h, *i, "enemy");
    if (lines) lines->push_back("players " + std::to_string(players.size()) + " enemies " + std::to_string(enemies.size()));
    if (playerCount) *playerCount = int32_t(players.size());
    if (enemyCount) *enemyCount = int32_t(enemies.size());
    return h.Hash();
}

// Watches a harness run: a digest at every level start and at the end, each
// reported as a line ("digest ...") so a child run hands them back, and,
// when a folder is given, each digest's lines written there to find where
// two runs part.
class Watcher {
public:
    // Chains behind the harness's beforeFrame (set that first): what it
    // does between frames changes no state, and an early end it asks for
    // makes this frame the run's end.
    void Attach(gameharness::GameHarness& h, std::string dumpFolder = "") {
        harness_ = &h;
        dumps_ = std::move(dumpFolder);
        std::function<void(int32_t)> inner = std::move(h.beforeFrame);
        h.beforeFrame = [this, inner](int32_t frame) {
            if (inner) inner(frame);
            Tick(frame);
        };
    }
    std::vector<Digest> digests;

private:
    void Tick(int32_t frame) {
        const bool started = detail::GlobalNumber(game::var::level_start) == 1;
        const bool end = frame >= harness_->Frames();
        if ((started && !levelStarted_) || end) Add(frame - 1, end);
        levelStarted_ = started;
    }
    void Add(int32_t frame, bool end) {
        std::vector<std::string> lines;
        Digest d;
        d.frame = frame;
        d.end = end;
        d.hash = Take(dumps_.empty() ? nullptr : &lines, &d.players, &d.enemies);
        d.world = detail::GlobalNumber(game::var::world_number);
        d.level = detail::GlobalNumber(game::var::level_number);
        d.location = detail::GlobalNumber(game::var::level_location);
        digests.push_back(d);
        char text[160];
        std::snprintf(text, sizeof text, "digest %d %016" PRIx64 " %.17g %.17g %.17g %d %d %d", d.frame, d.hash,
                      d.world, d.level, d.location, d.players, d.enemies, d.end ? 1 : 0);
        harness_->Report(text);
        if (dumps_.empty()) return;
        std::ofstream out(dumps_ + "/digest_" + std::to_string(digests.size() - 1) + ".txt");
        for (const std::string& line : lines) out << line << "\n";
    }
    gameharness::GameHarness* harness_ = nullptr;
    std::string dumps_;
    bool levelStarted_ = false;
};

// The digests a run's report holds.
inline std::vector<Digest> FromReport(const std::string& report) {
    std::vector<Digest> out;
    std::istringstream in(report);
    std::string line;
    while (std::getline(in, line)) {
        Digest d;
        int end = 0;
        char hash[32] = {};
        if (std::sscanf(line.c_str(), "digest %d %31s %lf %lf %lf %d %d %d", &d.frame, hash, &d.world, &d.level,
                        &d.location, &d.players, &d.enemies, &end) != 8)
            continue;
        d.hash = std::strtoull(hash, nullptr, 16);
        d.end = end != 0;
        out.push_back(d);
    }
    return out;
}

// --- Record and play back ---------------------------------------------------

// The owner of scratch folders: it removes them, with all they hold, when it
// goes, so a test that an assertion ends early leaves none behind. A move
// hands them over.
class ScratchOwner {
public:
    ScratchOwner() = default;
    ScratchOwner(ScratchOwner&& other) noexcept : folders_(std::exchange(other.folders_, {})) {}
    ScratchOwner& operator=(ScratchOwner&& other) noexcept {
        if (this != &other) {
            RemoveAll();
            folders_ = std::exchange(other.folders_, {});
        }
        return *this;
    }
    ~ScratchOwner() { RemoveAll(); }
    void Own(const std::string& folder) {
        if (!folder.empty()) folders_.push_back(folder);
    }

private:
    void RemoveAll() {
        std::error_code ignored;
        for (const std::string& folder : folders_) std::filesystem::remove_all(folder, ignored);
        folders_.clear();
    }
    std::vector<std::string> folders_;
};

// What a run in a child gave back. Its folders go with it.
struct Run {
    int code = -1;
    int32_t frames = 0;  // frames the run went through
    std::vector<Digest> digests;
    std::string report, output;
    std::string dumps;  // the folder its digests' lines went to
    std::string saves;  // its save area, empty at its start
    ScratchOwner scratch;  // owns dumps and saves
};

// The files a run left in its save area, by their path inside it, with their bytes.
inline std::map<std::string, std::string> SavedFiles(const Run& run) {
    std::map<std::string, std::string> files;
    std::error_code ignored;
    if (run.saves.empty()) return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(run.saves, ignored)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[std::filesystem::relative(entry.path(), run.saves).string()] =
            std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return files;
}

// A recording and its runs; its folder and theirs go with it.
struct Replay {
    Run recorded;
    std::vector<Run> playbacks;
    std::string recording;  // the input file
    // The scratch folder the replay made for it. Only that one is removed:
    // a recording named by hand may lie anywhere, and a folder taken from
    // its path could be the root.
    std::string folder;
    size_t recordingBytes = 0;
    ScratchOwner scratch;  // owns folder
};

namespace detail {
inline std::string ScratchFolder(const char* tag) { return gameharness::NewScratchFolder(std::string("game_replay_") + tag); }
}  // namespace detail

// With RUN_DIGEST_OUT naming a folder, a record of what a run showed, in a
// file named after the test, its place in it and `tag`, so two builds' runs
// (the test command's clang and gcc builds) can be compared. The stream to
// write it to; none without the folder.
inline std::unique_ptr<std::ofstream> RecordFile(const char* tag) {
    const char* folder = std::getenv("RUN_DIGEST_OUT");
    if (!folder || !*folder) return nullptr;
    const testing::UnitTest* unit = testing::UnitTest::GetInstance();
    std::string name = unit->current_test_suite() ? unit->current_test_suite()->name() : "none";
    name += ".";
    name += unit->current_test_info() ? unit->current_test_info()->name() : "SetUpTestSuite";
    for (char& c : name)
        if (c == '/') c = '.';
    static std::map<std::string, int> counts;
    const int n = counts[name]++;
    return std::make_unique<std::ofstream>(std::string(folder) + "/" + name + "." + std::to_string(n) + "." + tag +
                                           ".txt");
}

namespace detail {
// Each run's record: its digests and its save files' sizes and hashes.
inline void WriteRunRecord(const Run& run, const char* tag) {
    const std::unique_ptr<std::ofstream> file = RecordFile(tag);
    if (!file) return;
    std::ofstream& out = *file;
    out << "code " << run.code << " frames " << run.frames << "\n";
    for (const Digest& d : run.digests) out << testing::PrintToString(d) << "\n";
    for (const auto& [path, bytes] : SavedFiles(run)) {
        Hasher h(nullptr);
        h.Bytes(bytes.data(), bytes.size());
        char text[40];
        std::snprintf(text, sizeof text, "%016" PRIx64, h.Hash());
        out << "save " << path << " " << bytes.size() << " bytes fnv1a " << text << "\n";
    }
}

inline Run RunOnce(int32_t frames, const std::vector<std::string>& options,
                   const std::function<void(gameharness::GameHarness&)>& both,
                   const std::function<void(gameharness::GameHarness&)>& drive, const char* tag, bool playback) {
    Run run;
    run.dumps = ScratchFolder(tag);
    run.saves = ScratchFolder("saves");
    run.scratch.Own(run.dumps);
    run.scratch.Own(run.saves);
    if (run.dumps.empty() || run.saves.empty()) {
        // Without its own save area the run would write into the user's.
        ADD_FAILURE() << "no scratch folder for the run";
        run.scratch = ScratchOwner();
        run.dumps.clear();
        run.saves.clear();
        return run;
    }
    gameharness::GameHarness h;
    gametest::UseGameTable(h);
    if (both) both(h);
    if (drive) drive(h);
    Watcher watcher;
    watcher.Attach(h, run.dumps);
    // The frames gone through, for a run that ends itself early. No draw
    // records: nothing here reads them, and over a run of thousands of
    // frames they take much of its time (the engine's own draws are not
    // recorded at all, the rest dropped each frame) and, kept, hundreds of
    // megabytes. A playback records no built-in calls at all: its test
    // gives no input and reads only the digests.
    std::function<void(int32_t)> inner = std::move(h.beforeFrame);
    h.beforeFrame = [&h, inner, playback, quiet = false](int32_t frame) mutable {
        if (!quiet) {
            quiet = true;
            Instance_SetDefaultDrawObserver(nullptr);
            if (playback) gameharness::detail::g_recorder = nullptr;
        }
        h.draws.clear();
        h.gpuCalls.clear();
        h.shaderCalls.clear();
        if (inner) inner(frame);
        if (h.Stopped() || frame >= h.Frames()) h.Report("frames " + std::to_string(frame));
    };
    {
        const gametest::EnvSetting saveArea("XDG_DATA_HOME", run.saves);
        run.code = h.RunInChild(gametest::GeneratedDataFile(), frames, options);
    }
    run.report = h.report;
    run.output = h.output;
    run.digests = FromReport(run.report);
    std::istringstream in(run.report);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("frames ", 0) == 0) run.frames = std::atoi(line.c_str() + 7);
    WriteRunRecord(run, tag);
    return run;
}
}  // namespace detail

// Makes the replay's scratch folder, owned by it, and names its recording
// there; false (with a failure added) when no folder could be made.
inline bool MakeReplayFolder(Replay& replay, const char* tag) {
    replay.folder = detail::ScratchFolder(tag);
    if (replay.folder.empty()) {
        ADD_FAILURE() << "no scratch folder for the recording";
        return false;
    }
    replay.scratch.Own(replay.folder);
    replay.recording = replay.folder + "/run.rec";
    return true;
}

// A run of `frames` frames recorded into `recording`, driven by `drive`
// (its input and any early end: it is set on the harness before the run);
// `both` (settings, step time: what every run of the same game gets) first.
// A child process with its own empty save area; the harness keeps no draw,
// shader or GPU records in it (its sound plays and changes it keeps).
inline Run Record(int32_t frames, const std::string& recording,
                  const std::function<void(gameharness::GameHarness&)>& drive,
                  const std::function<void(gameharness::GameHarness&)>& both = {}) {
    return detail::RunOnce(frames, {"-record", recording}, both, drive, "recorded", false);
}
// The recording played back for `frames` frames with no input of the
// test's, `both` set as for the recorded run; the harness records no
// built-in calls in it (no draws, sound changes, shader or GPU calls).
inline Run PlayBack(int32_t frames, const std::string& recording,
                    const std::function<void(gameharness::GameHarness&)>& both = {}) {
    return detail::RunOnce(frames, {"-playback", recording}, both, {}, "playback", true);
}

// Records a run (as Record, into a scratch file), then plays it back
// `playbacks` times for as many frames as the recorded run went.
inline Replay RecordAndPlayBack(int32_t frames, const std::function<void(gameharness::GameHarness&)>& drive,
                                const std::function<void(gameharness::GameHarness&)>& both = {}, int playbacks = 2) {
    Replay replay;
    if (!MakeReplayFolder(replay, "input")) return replay;
    replay.recorded = Record(frames, replay.recording, drive, both);
    {
        std::ifstream in(replay.recording, std::ios::binary | std::ios::ate);
        replay.recordingBytes = in ? size_t(in.tellg()) : 0;
    }
    const int32_t played = replay.recorded.frames > 0 ? replay.recorded.frames : frames;
    for (int i = 0; i < playbacks; ++i) replay.playbacks.push_back(PlayBack(played, replay.recording, both));
    return replay;
}

// Where two runs' digests part: the first differing lines of each digest
// that differs, for a failure's message.
inline std::string Differences(const Run& a, const Run& b) {
    std::string out;
    const size_t n = std::min(a.digests.size(), b.digests.size());
    for (size_t k = 0; k < n; ++k) {
        if (a.digests[k] == b.digests[k]) continue;
        const std::string name = "/digest_" + std::to_string(k) + ".txt";
        std::ifstream fa(a.dumps + name), fb(b.dumps + name);
        std::string la, lb;
        out += "digest " + std::to_string(k) + " differs:\n";
        for (int shown = 0; shown < 12;) {
            const bool ga = bool(std::getline(fa, la)), gb = bool(std::getline(fb, lb));
            if (!ga && !gb) break;
            if (ga && gb && la == lb) continue;
            out += "  - " + (ga ? la : "(none)") + "\n  + " + (gb ? lb : "(none)") + "\n";
            ++shown;
        }
    }
    if (a.digests.size() != b.digests.size()) out += "the runs took a different number of digests\n";
    return out;
}

}  // namespace rundigest
