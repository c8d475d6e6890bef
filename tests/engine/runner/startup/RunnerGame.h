// Shared by the in-process end-to-end tests: a game written with the data-file
// writer and run through the real start-up (Runner_Main, headless by default)
// on a function table of the test's own rows, which check what they see while
// the game runs. Output of the run (both consoles) is captured.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "engine/code/BuiltinVariables.h"
#include "engine/code/Calls.h"
#include "engine/code/ScriptValue.h"
#include "engine/code/ValueConvert.h"
#include "engine/datafile/CodeLink.h"
#include "engine/datafile/GameHeader.h"
#include "engine/function/DsMap.h"
#include "engine/graphics/Display.h"
#include "engine/object/VariableAccess.h"
#include "engine/runner/RunLoop.h"
#include "engine/runner/RunnerMain.h"
#include "host/dl/PosixLibraries.h"
#include "host/http/CurlHttpTransport.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/runner/startup/EndToEndSupport.h"
#include "tools/datafile/BytecodeAssembler.h"
#include "tools/datafile/GameDescription.h"
#include "tools/datafile/PngImage.h"
#include "tools/datafile/WriteResources.h"

namespace rungame {

// The table the fill hands over; Runner_Main takes a plain function pointer,
// so the rows of the running test live here.
inline std::vector<ScriptTableEntry> g_rows;
inline std::deque<std::string> g_rowNames;  // the rows' names; a deque keeps them in place
// The built-in reference table the fill hands over (null-terminated), or null.
inline BuiltinRefEntry** g_builtinRefs = nullptr;
// The variable reference table the fill hands over (null-terminated: the
// game's variables first, their names also naming the globals), or null.
inline VariableRefEntry** g_variableRefs = nullptr;
// The number of global and of instance variables the link record gives the
// game (slot capacity of the global instance and of every instance); 0: none.
inline int32_t g_linkVariableCount = 0;

inline void FillLink(CodeLinkRecord* record) {
    record->codeCount = static_cast<int32_t>(g_rows.size());
    record->functions = g_rows.empty() ? nullptr : g_rows.data();
    record->builtins = g_builtinRefs;
    record->variables = g_variableRefs;
    record->globalCount = g_linkVariableCount;
    record->instanceCount = g_linkVariableCount;
}

// The entry of a ds_map under a text key, or null.
inline const DsMapEntry* MapEntry(const CDS_HashMap* map, const char* key) {
    ScriptValue k;
    k.InitUnset();
    k.SetString(key);
    const DsMapEntry* entry = map->Find(k);
    k.Free();
    return entry;
}

// A real under a text key; `missing` when absent or not a real.
inline double MapReal(const CDS_HashMap* map, const char* key, double missing = -99.0) {
    const DsMapEntry* entry = MapEntry(map, key);
    return entry && entry->value.Kind() == kKindReal ? entry->value.real : missing;
}

// Ends the game from a row, as game_end() does.
inline void EndGame(int exitCode = 0) {
    ScriptValue code;
    code.InitUnset();
    code.SetReal(exitCode);
    ScriptValue* args[1] = {&code};
    Game_EndWithExitCode(1, args);
}

// A probe object's step that runs a script with the frame number (from 1):
// true ends the game with code 0, and a game still running after
// g_frameScriptLimit frames ends with code 9.
inline std::function<bool(CInstance*, int)> g_frameScript;
inline int g_frameScriptFrame = 0;
inline int g_frameScriptLimit = 5000;
inline void FrameScriptStep(CInstance* self, CInstance*) {
    ++g_frameScriptFrame;
    if (g_frameScript(self, g_frameScriptFrame))
        EndGame(0);
    else if (g_frameScriptFrame >= g_frameScriptLimit)
        EndGame(9);
}
// Back to frame 0 with a script that ends the game at once.
inline void ResetFrameScript(int limit = 5000) {
    g_frameScriptFrame = 0;
    g_frameScriptLimit = limit;
    g_frameScript = [](CInstance*, int) { return true; };
}

// A built-in variable of the instance, read and written as compiled code does.
inline double ReadBuiltIn(CInstance* self, const char* name, int32_t element = NoArrayIndex) {
    ScriptValue v;
    v.InitUnset();
    EXPECT_TRUE(Variable_GetValue_Direct(self, Variable_BuiltIn_Find(name), element, v)) << name;
    const double d = ScriptValue_ToReal(v);
    v.Free();
    return d;
}

inline void WriteBuiltIn(CInstance* self, const char* name, double value) {
    ScriptValue v;
    v.InitUnset();
    v.SetReal(value);
    EXPECT_TRUE(Variable_SetValue_Direct(self, Variable_BuiltIn_Find(name), NoArrayIndex, v)) << name;
}

// Calls a bound built-in as compiled code does, with the instance as self and
// other; the argument values are freed after. The result is the caller's.
inline ScriptValue CallBoundValues(const BuiltinRefEntry& ref, CInstance* self, std::vector<ScriptValue> values) {
    std::vector<ScriptValue*> pointers;
    for (ScriptValue& v : values) pointers.push_back(&v);
    ScriptValue result;
    result.InitUnset();
    CallBuiltinByIndex(self, self, result, static_cast<int>(values.size()), ref.index, pointers.data());
    for (ScriptValue& v : values) v.Free();
    return result;
}

// The same with numbers or texts as the arguments.
inline ScriptValue CallBound(const BuiltinRefEntry& ref, CInstance* self, const std::vector<builtincall::Arg>& args) {
    std::vector<ScriptValue> values;
    values.reserve(args.size());
    for (const builtincall::Arg& a : args) values.push_back(a.ToValue());
    return CallBoundValues(ref, self, std::move(values));
}

// The bound call's result as a number (-99 for a value of another kind).
inline double CallBoundReal(const BuiltinRefEntry& ref, CInstance* self, const std::vector<builtincall::Arg>& args) {
    ScriptValue r = CallBound(ref, self, args);
    const double d = r.Kind() == kKindReal ? r.real : -99.0;
    r.Free();
    return d;
}

// The bound call's result as a text ("<not a string>" for a value of another kind).
inline std::string CallBoundText(const BuiltinRefEntry& ref, CInstance* self,
                                 const std::vector<builtincall::Arg>& args) {
    ScriptValue r = CallBound(ref, self, args);
    std::string text = r.GetStringText() ? r.GetStringText() : "<not a string>";
    r.Free();
    return text;
}

// The null-terminated table BindBuiltinRefs hands over.
inline std::vector<BuiltinRefEntry*> g_builtinRefTable;

// Hands the test's bound built-ins to the game's link with every index reset
// to -7, a value no link gives, so a name the link left unbound shows.
template <size_t N>
inline void BindBuiltinRefs(BuiltinRefEntry (&refs)[N]) {
    g_builtinRefTable.clear();
    for (BuiltinRefEntry& r : refs) {
        r.index = -7;
        g_builtinRefTable.push_back(&r);
    }
    g_builtinRefTable.push_back(nullptr);
    g_builtinRefs = g_builtinRefTable.data();
}

// Points the save area (XDG_DATA_HOME) at a folder; Restore, or the
// object's end, puts the old setting back.
class DataHomeOverride {
public:
    DataHomeOverride() = default;
    DataHomeOverride(const DataHomeOverride&) = delete;
    DataHomeOverride& operator=(const DataHomeOverride&) = delete;
    ~DataHomeOverride() { Restore(); }

    void Set(const std::string& folder) {
        Restore();
        const char* old = std::getenv("XDG_DATA_HOME");
        hadOld_ = old != nullptr;
        if (old) old_ = old;
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
        set_ = true;
    }
    void Restore() {
        if (!set_) return;
        if (hadOld_)
            setenv("XDG_DATA_HOME", old_.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        set_ = false;
    }

private:
    bool set_ = false;
    bool hadOld_ = false;
    std::string old_;
};

class RunnerGameTest : public e2e::ScratchFolderTest {
public:
    // Event types and subtypes as the data file numbers them. The tests keep
    // their own numbers rather than the engine's, so a wrong number there shows.
    static constexpr int32_t kEventCreate = 0;
    static constexpr int32_t kEventDestroy = 1;
    static constexpr int32_t kEventStep = 3;
    static constexpr int32_t kEventOther = 7;
    static constexpr int32_t kOtherGameStart = 2;

protected:
    void SetUp() override {
        e2e::ScratchFolderTest::SetUp();
        // Native libraries load as in the real program (from the game's folder only).
        static PosixLibraries libraries;
        DLL_SetLibraries(&libraries);
        // HTTP requests go over libcurl as in the real program.
        static CurlHttpTransport http;
        HTTP_SetTransport(&http);
        g_rows.clear();
        g_rowNames.clear();
        g_builtinRefs = nullptr;
        g_variableRefs = nullptr;
        g_linkVariableCount = 0;
        patchFile = nullptr;
        leadingArgs.clear();
        desc.header.gameName = "wiring";
        desc.header.projectName = "wiring";
        // Frames as fast as the pacer allows: 1 ms each.
        desc.header.gameSpeed = 1000.0f;
    }
    void TearDown() override {
        g_rows.clear();
        g_rowNames.clear();
        g_builtinRefs = nullptr;
        g_builtinRefTable.clear();
        g_variableRefs = nullptr;
        // A display reset the run left to come (a window_set_size a few
        // frames before its end) must not reach the next game in this
        // process, headless or not: it would free every surface of that game.
        Display_SetResetCountdown(0);
        Display_SetPendingWindowSize(-1, -1);
        e2e::ScratchFolderTest::TearDown();
    }

    // Rows of the compiled function table, in code order. Scripts come first
    // (script i is row i), so add every script before the first event row.
    std::string Script(const std::string& name, ScriptFunction fn) {
        ScriptDesc script;
        script.name = name;
        resources.scripts.push_back(script);
        return AddRow("tsl_Script_" + name, fn, nullptr);
    }
    std::string Event(const std::string& name, EventFunction fn) { return AddRow(name, nullptr, fn); }

    // Starts another game within the test: the fixture as fresh as a new test's.
    void StartNewGame() {
        TearDown();
        desc = GameDescription{};
        resources = ResourceSections{};
        SetUp();
    }

    // The index of an added resource, by its position in its section.
    template <typename T>
    static int32_t IndexOf(const std::vector<T>& section, const std::string& name) {
        for (size_t i = 0; i < section.size(); ++i)
            if (section[i].name == name) return static_cast<int32_t>(i);
        return -1;
    }

    // The Add* helpers return a reference that holds until the next Add of
    // the same kind.
    // A room of the given speed (room speed rules only games of major version 1).
    RoomDesc& AddRoom(const std::string& name, int32_t width = 320, int32_t height = 240) {
        RoomDesc room;
        room.name = name;
        room.width = width;
        room.height = height;
        room.speed = 1000;
        resources.rooms.push_back(room);
        desc.header.roomOrder.push_back(name);
        return resources.rooms.back();
    }
    // An instance placed in a room; ids follow the header's last instance id in order.
    RoomInstanceDesc& Place(RoomDesc& room, const std::string& object, int32_t x, int32_t y) {
        RoomInstanceDesc instance;
        instance.object = ResourceRef(object);
        instance.x = x;
        instance.y = y;
        instance.id = static_cast<int32_t>(desc.header.lastInstanceId) + ++placed_;
        room.instances.push_back(instance);
        return room.instances.back();
    }
    ObjectDesc& AddObject(const std::string& name) {
        ObjectDesc object;
        object.name = name;
        resources.objects.push_back(object);
        return resources.objects.back();
    }
    static void On(ObjectDesc& object, int32_t type, int32_t subtype, const std::string& row) {
        ObjectEventDesc event;
        event.type = type;
        event.subtype = subtype;
        event.code = CodeRef(row);
        object.events.push_back(event);
    }
    // One event of an object and the function its row runs.
    struct Handler {
        int32_t type;
        int32_t subtype;
        EventFunction fn;
    };
    // An object with a row for each of its events, added in the order given
    // and named as the compiled events are (tsl_Object_o_name_Step_0, ...).
    // Collision rows are named after the other object: add those with Event.
    ObjectDesc& AddObject(const std::string& name, std::initializer_list<Handler> events) {
        ObjectDesc& object = AddObject(name);
        for (const Handler& h : events)
            On(object, h.type, h.subtype, Event(EventRowName(name, h.type, h.subtype), h.fn));
        return object;
    }
    // A sprite of solid frames with its own texture page (one region per
    // frame, side by side), a full bounding box and solid masks.
    SpriteDesc& AddSprite(const std::string& name, int32_t width, int32_t height, int32_t frames = 1) {
        TexturePageDesc page;
        page.name = "page_" + name;
        const std::vector<uint8_t> pixels(size_t(width) * frames * height * 4, 0xff);
        EXPECT_TRUE(Png_EncodeRGBA(pixels.data(), uint32_t(width * frames), uint32_t(height), &page.image));
        desc.texturePages.push_back(page);
        SpriteDesc sprite;
        sprite.name = name;
        sprite.width = width;
        sprite.height = height;
        sprite.bboxRight = width - 1;
        sprite.bboxBottom = height - 1;
        for (int32_t f = 0; f < frames; ++f) {
            TextureRegionDesc region;
            region.name = name + "_" + std::to_string(f);
            region.x = int16_t(f * width);
            region.width = region.targetWidth = region.fullWidth = int16_t(width);
            region.height = region.targetHeight = region.fullHeight = int16_t(height);
            region.page = page.name;
            desc.textureRegions.push_back(region);
            sprite.frames.push_back(region.name);
            sprite.masks.emplace_back(size_t((width + 7) / 8) * height, 0xff);
        }
        resources.sprites.push_back(sprite);
        return resources.sprites.back();
    }

    // Writes the game, runs Runner_Main on it with the arguments after
    // "-game FILE" (-headless unless told otherwise) and returns its exit
    // code. What the run printed is in output, the debug console's lines
    // (start-up steps and the like) in debugLog.
    int Run(std::vector<std::string> extra = {}, bool headless = true) {
        desc.codeNames.clear();
        for (const std::string& name : g_rowNames) desc.codeNames.push_back(name);
        GameDescription full = desc;
        AddResourceSections(full, resources);
        gamePath = dir_ + "/game.win";
        std::string errors;
        EXPECT_TRUE(WriteGameDataFile(full, gamePath, &errors)) << errors;
        if (patchFile) PatchWrittenFile();
        return RunFile(gamePath, std::move(extra), headless);
    }

    // Runs Runner_Main on a game file written elsewhere (by the command-line
    // tool, say), as Run does.
    int RunFile(const std::string& path, std::vector<std::string> extra = {}, bool headless = true) {
        std::vector<std::string> args = {"runner"};
        args.insert(args.end(), leadingArgs.begin(), leadingArgs.end());
        args.push_back("-game");
        args.push_back(path);
        if (headless) args.push_back("-headless");
        const std::string debugPath = DebugLogPath();
        args.push_back("-debugoutput");
        args.push_back(debugPath);
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);

        const std::string capture = OutputPath();
        std::fflush(nullptr);
        const int savedOut = ::dup(1), savedErr = ::dup(2);
        const int fd = ::open(capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::close(fd);
        const int code = Runner_Main(static_cast<int>(args.size()), argv.data(), FillLink);
        std::fflush(nullptr);
        ::dup2(savedOut, 1);
        ::dup2(savedErr, 2);
        ::close(savedOut);
        ::close(savedErr);
        output = e2e::ReadFile(capture);
        debugLog = e2e::ReadFile(debugPath);
        return code;
    }

    // Run in a child process, for games that end the process themselves (a
    // fatal error, a crash): the child's exit code, or 128 + the signal that
    // ended it. output and debugLog are read back from the child's files.
    int RunInChild(std::vector<std::string> extra = {}, bool headless = true) {
        return InChild([&] { return Run(std::move(extra), headless); });
    }
    // RunFile in a child process likewise.
    int RunFileInChild(const std::string& path, std::vector<std::string> extra = {}, bool headless = true) {
        return InChild([&] { return RunFile(path, std::move(extra), headless); });
    }
    int InChild(const std::function<int()>& run) {
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int code = run();
            std::fflush(nullptr);
            ::_exit(code);
        }
        int status = 0;
        if (pid < 0 || ::waitpid(pid, &status, 0) != pid) {
            ADD_FAILURE() << "the child process could not be run";
            return -1;
        }
        output = e2e::ReadFile(OutputPath());
        debugLog = e2e::ReadFile(DebugLogPath());
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // A step that ends the game with a fatal error, and the message the run prints.
    struct FatalStep {
        EventFunction step;
        const char* message;
    };
    // One game per case, each built by `build` around its step with the
    // test's bound built-ins, run in a child process: it exits with 1 and
    // its output holds the case's message.
    template <size_t N>
    void ExpectEachStepEndsTheGame(std::span<const FatalStep> cases, BuiltinRefEntry (&refs)[N],
                                   const std::function<void(EventFunction)>& build) {
        bool first = true;
        for (const FatalStep& c : cases) {
            if (!first) {
                StartNewGame();
                BindBuiltinRefs(refs);
            }
            first = false;
            build(c.step);
            EXPECT_EQ(RunInChild(), 1) << output;
            EXPECT_NE(output.find(c.message), std::string::npos) << c.message << "\n" << output;
        }
    }

    std::string OutputPath() const { return dir_ + "/output.txt"; }
    // Writes a file of these bytes beside the game.
    void WriteGameFile(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
    }
    std::string DebugLogPath() const { return dir_ + "/debug.log"; }

    GameDescription desc;
    ResourceSections resources;
    // Changes the written file's bytes before the run (corrupt files); none: as written.
    std::function<void(std::vector<uint8_t>& bytes)> patchFile;
    // Options before "-game FILE" (-debug counts only there).
    std::vector<std::string> leadingArgs;
    std::string gamePath;
    std::string output;
    std::string debugLog;

private:
    void PatchWrittenFile() {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(DataWriter_ReadFile(gamePath, &bytes));
        patchFile(bytes);
        std::FILE* f = std::fopen(gamePath.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        std::fclose(f);
    }
    static std::string EventRowName(const std::string& object, int32_t type, int32_t subtype) {
        const char* kind = type == kEventCreate    ? "Create"
                           : type == kEventDestroy ? "Destroy"
                           : type == kEventStep    ? "Step"
                           : type == kEventOther   ? "Other"
                                                   : nullptr;
        EXPECT_NE(kind, nullptr) << "no row name for event type " << type;
        return "tsl_Object_" + object + "_" + (kind ? std::string(kind) : std::to_string(type)) + "_" +
               std::to_string(subtype);
    }
    std::string AddRow(const std::string& name, ScriptFunction script, EventFunction event) {
        g_rowNames.push_back(name);
        g_rows.push_back({g_rowNames.back().c_str(), script, event});
        return name;
    }
    int32_t placed_ = 0;
};

// A game whose save area lies in the test's own folder (XDG_DATA_HOME points
// there for the test's length).
class SaveAreaGameTest : public RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        dataHome_.Set(dir_);
    }
    void TearDown() override {
        dataHome_.Restore();
        RunnerGameTest::TearDown();
    }

private:
    DataHomeOverride dataHome_;
};

// A game delivered as bytecode: the new runtime's flag and an empty link
// record, which the test fills.
class BytecodeGameTest : public RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        desc.header.infoFlags |= kInfoNewRuntime;
        link = BytecodeLinkDesc{};
    }

    // The new runtime runs every top-level script once at start, so the
    // functions a game calls by index are child functions of a script file.
    // This adds the file: a script resource after those already added (their
    // indices hold) whose top-level code does nothing, as the next code
    // entry, so the children added after it follow it. Its entry's name.
    std::string AddScriptFile(const std::string& name = "library") {
        const std::string entry = "tsl_Script_" + name;
        resources.scripts.push_back(ScriptDesc{name, false, CodeRef(entry)});
        AsmResult r;
        EXPECT_TRUE(Bytecode_Assemble("exit.i\n", &r)) << r.error;
        Bytecode_AddEntry(&link, entry, r);
        g_rowNames.push_back(entry);
        return entry;
    }

    BytecodeLinkDesc link;
};

}  // namespace rungame
