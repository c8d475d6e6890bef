// A game delivered as bytecode, written with the data-file writer and run
// headless through the real start-up: its events and scripts run on the
// interpreter (deep recursion, with over 0 to 3 instances, a throw caught
// across a script call), -trace names what runs, and a corrupt block stops
// the load naming its entry.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "engine/datafile/GameHeader.h"
#include "tools/datafile/BytecodeAssembler.h"
#include "tools/datafile/WriteExtensions.h"

namespace wiring_bytecode {

// The object runtime's intrinsics are no identifiers for the assembler: the
// listings call them by these names and the sites are renamed before linking.
const std::map<std::string, std::string> kIntrinsics = {
    {"TRYHOOK", "@@try_hook@@"},      {"THROW", "@@throw@@"},        {"FINISHCATCH", "@@finish_catch@@"},
    {"SCRIPTREF", "@@script_ref@@"}, {"NEWPROP", "@@NewProperty@@"}, {"NEWOBJ", "@@NewObject@@"}};

// Script 0: depth(n) = n == 0 ? 0 : depth(n - 1) + 1, one bytecode call a level.
const char* kDepth =
    "push.v -13.#0\n"
    "push.i 0\n"
    "set.i.v eq\n"
    "bf recurse\n"
    "push.i 0\n"
    "conv.i.v\n"
    "ret.v\n"
    "recurse:\n"
    "push.v -13.#0\n"
    "push.i 1\n"
    "sub.i.v\n"
    "call.i 100000(1)\n"
    "push.i 1\n"
    "add.i.v\n"
    "ret.v\n";

// Script 1: throws its argument.
const char* kThrower =
    "push.v -13.#0\n"
    "call.i THROW(1)\n"
    "popz.v\n"
    "push.i 0\n"
    "conv.i.v\n"
    "ret.v\n";

// o_main's Create: the recursion, the with block over o_thing (object 1)
// counting its instances and summing their x, script 0 run again through the
// script_execute built-in (a nested activation that gets its argument), then
// a try whose catch gets the value script 1 throws. Line 900 marks the try,
// 901 its catch.
const char* kCreate =
    "push.i 5000\n"
    "conv.i.v\n"
    "call.i 100000(1)\n"
    "call.i show_debug_message(1)\n"
    "popz.v\n"
    "push.i 0\n"
    "conv.i.v\n"
    "pop.v.v local.#100001\n"
    "push.i 0\n"
    "conv.i.v\n"
    "pop.v.v local.#100002\n"
    "push.i 1\n"
    "pushenv wend\n"
    "wbody:\n"
    "push.v local.#100001\n"
    "push.i 1\n"
    "add.i.v\n"
    "pop.v.v local.#100001\n"
    "push.v local.#100002\n"
    "push.v self.x\n"
    "add.v.v\n"
    "pop.v.v local.#100002\n"
    "wend:\n"
    "popenv wbody\n"
    "push.s \"with\"\n"
    "conv.s.v\n"
    "call.i show_debug_message(1)\n"
    "popz.v\n"
    "push.v local.#100001\n"
    "push.i 1000\n"
    "mul.i.v\n"
    "push.v local.#100002\n"
    "add.v.v\n"
    "call.i show_debug_message(1)\n"
    "popz.v\n"
    "push.s \"execute\"\n"
    "conv.s.v\n"
    "call.i show_debug_message(1)\n"
    "popz.v\n"
    "push.i 12\n"
    "conv.i.v\n"
    "push.i 0\n"
    "conv.i.v\n"
    "call.i script_execute(2)\n"
    "call.i show_debug_message(1)\n"
    "popz.v\n"
    ".line 900\n"
    "push.i -1\n"
    "conv.i.v\n"
    "push.i 0\n"
    "conv.i.v\n"
    "call.i TRYHOOK(2)\n"
    "popz.v\n"
    "push.i 5\n"
    "conv.i.v\n"
    "call.i 100001(1)\n"
    "popz.v\n"
    "push.s \"not caught\"\n"
    "conv.s.v\n"
    "call.i show_debug_message(1)\n"
    "popz.v\n"
    "b tend\n"
    ".line 901\n"
    "call.i FINISHCATCH(0)\n"
    "popz.v\n"
    "push.i 2\n"
    "conv.i.v\n"
    "add.v.v\n"
    "call.i show_debug_message(1)\n"
    "popz.v\n"
    "tend:\n"
    "push.s \"created\"\n"
    "conv.s.v\n"
    "call.i show_debug_message(1)\n"
    "popz.v\n";

// o_main's Step: says so and ends the game.
const char* kStep =
    "push.s \"step\"\n"
    "conv.s.v\n"
    "call.i show_debug_message(1)\n"
    "popz.v\n"
    "call.i game_end(0)\n"
    "popz.v\n";

class BytecodeWiring : public rungame::BytecodeGameTest {
protected:
    // Assembles an entry; code index = its position. A child function names
    // the script file whose block it lies in.
    void Entry(const std::string& name, const std::string& text, uint16_t locals = 4, uint16_t args = 0,
               const std::string& parent = "") {
        AsmResult r;
        ASSERT_TRUE(Bytecode_Assemble(text, &r)) << name << ": " << r.error;
        for (AsmSite& site : r.functions) {
            auto it = kIntrinsics.find(site.name);
            if (it != kIntrinsics.end()) site.name = it->second;
        }
        // The try statement's catch offset goes into its second push.
        int32_t tryAt = -1, catchAt = -1;
        for (const AsmLineMark& mark : r.lines) {
            if (mark.line == 900) tryAt = static_cast<int32_t>(mark.offset);
            if (mark.line == 901) catchAt = static_cast<int32_t>(mark.offset);
        }
        if (tryAt >= 0) std::memcpy(r.code.data() + tryAt + 16, &catchAt, 4);
        r.lines.clear();
        Bytecode_AddEntry(&link, name, r, locals, args);
        link.entries.back().parent = parent;
        rungame::g_rowNames.push_back(name);
    }

    // The standard game: the two scripts (functions of one script file), o_main
    // with Create and Step, and `things` instances of o_thing at x = 10, 20, 30.
    void BuildGame(int things, const std::string& createFirst = "") {
        resources.scripts.push_back(ScriptDesc{"depth", false, CodeRef("tsl_Script_depth")});
        resources.scripts.push_back(ScriptDesc{"thrower", false, CodeRef("tsl_Script_thrower")});
        const std::string file = AddScriptFile();
        Entry("tsl_Script_depth", kDepth, 4, 1, file);
        Entry("tsl_Script_thrower", kThrower, 4, 1, file);
        Entry("tsl_Object_o_main_Create_0", createFirst + kCreate);
        Entry("tsl_Object_o_main_Step_0", kStep);
        ObjectDesc& main = AddObject("o_main");
        On(main, kEventCreate, 0, "tsl_Object_o_main_Create_0");
        On(main, kEventStep, 0, "tsl_Object_o_main_Step_0");
        AddObject("o_thing");
        RoomDesc& room = AddRoom("r_start");
        Place(room, "o_main", 0, 0);
        for (int i = 0; i < things; ++i) Place(room, "o_thing", 10 * (i + 1), 5);
        desc.bytecode = link;
    }

    // The lines the game printed, in order.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        size_t start = 0;
        const std::string all = output;
        while (start < all.size()) {
            size_t end = all.find('\n', start);
            if (end == std::string::npos) end = all.size();
            lines.push_back(all.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }
    // The line after the first line equal to `label`, or "<none>".
    std::string After(const std::string& label) const {
        const std::vector<std::string> lines = Lines();
        for (size_t i = 0; i + 1 < lines.size(); ++i)
            if (lines[i] == label) return lines[i + 1];
        return "<none>";
    }
    bool Has(const std::string& line) const {
        for (const std::string& l : Lines())
            if (l == line) return true;
        return false;
    }

};

TEST_F(BytecodeWiring, EventsAndScriptsRunOnTheInterpreter) {
    BuildGame(3);
    EXPECT_EQ(Run(), 0) << output;
    EXPECT_TRUE(Has("5000")) << output;        // 5000 nested bytecode calls
    EXPECT_EQ(After("with"), "3060") << output;  // three instances, x summing to 60
    EXPECT_EQ(After("execute"), "12") << output;  // through a built-in and back into bytecode
    EXPECT_TRUE(Has("7")) << output;           // the thrown 5 caught, plus 2
    EXPECT_FALSE(Has("not caught")) << output;
    EXPECT_TRUE(Has("created")) << output;
    EXPECT_TRUE(Has("step")) << output;
    EXPECT_EQ(output.find("Failed to load the game"), std::string::npos) << output;
}

// argument0.., argument_count read the running bytecode script's arguments,
// also after a nested call returned into it.
// A getter that throws reaches the script's catch whether its property is
// read as an object's member or as a variable of the scope chain (the global
// object holds it): the thrown text is what the catch gets, and nothing
// after the read runs. A getter that returns gives its value either way.
TEST_F(BytecodeWiring, AGetterThatThrowsReachesTheCatchThroughAMemberAndTheScopeChain) {
    resources.scripts.push_back(ScriptDesc{"thrower", false, CodeRef("tsl_Script_thrower")});
    resources.scripts.push_back(ScriptDesc{"giver", false, CodeRef("tsl_Script_giver")});
    const std::string file = AddScriptFile();
    // Script 0 throws a text; script 1 returns one.
    Entry("tsl_Script_thrower", "push.s \"boom\"\nconv.s.v\ncall.i THROW(1)\npopz.v\npush.i 0\nconv.i.v\nret.v\n", 4,
          0, file);
    Entry("tsl_Script_giver", "push.s \"given\"\nconv.s.v\nret.v\n", 4, 0, file);
    // An accessor pair on the stack: the getter is script `index`, no setter.
    const auto pair = [](int index) {
        return "push.i " + std::to_string(100000 + index) +
               "\nconv.i.v\ncall.i SCRIPTREF(1)\npush.i 0\nconv.i.v\ncall.i NEWPROP(2)\n";
    };
    // An object whose "wiring_guarded" is the accessor of script `index`.
    const auto holder = [&pair](int index) {
        return pair(index) + "push.s \"wiring_guarded\"\nconv.s.v\ncall.i NEWOBJ(2)\n";
    };
    const std::string say = "call.i show_debug_message(1)\npopz.v\n";
    const auto text = [&say](const std::string& t) { return "push.s \"" + t + "\"\nconv.s.v\n" + say; };
    // A try around `read`, whose catch says what it caught.
    const auto guarded = [&](const std::string& label, const std::string& read) {
        return ".line 900\npush.i -1\nconv.i.v\npush.i 0\nconv.i.v\ncall.i TRYHOOK(2)\npopz.v\n" + read + say +
               text(label + " not caught") + "b " + label + "_end\n.line 901\ncall.i FINISHCATCH(0)\npopz.v\n" +
               text(label + " caught") + say + label + "_end:\n";
    };
    // The members, in Create.
    Entry("tsl_Object_o_main_Create_0", text("member given") + holder(1) + "push.v -9.wiring_guarded\n" + say +
                                            guarded("member", holder(0) + "push.v -9.wiring_guarded\n"));
    // The scope chain's, in Step: each accessor stored in the global
    // object's variable, then read.
    Entry("tsl_Object_o_main_Step_0",
          text("scope given") + pair(1) + "pop.v.v -11.wiring_given\npush.v -11.wiring_given\n" + say +
              pair(0) + "pop.v.v -11.wiring_thrown\n" + guarded("scope", "push.v -11.wiring_thrown\n") +
              "call.i game_end(0)\npopz.v\n");
    ObjectDesc& main = AddObject("o_main");
    On(main, kEventCreate, 0, "tsl_Object_o_main_Create_0");
    On(main, kEventStep, 0, "tsl_Object_o_main_Step_0");
    Place(AddRoom("r_start"), "o_main", 0, 0);
    desc.bytecode = link;
    EXPECT_EQ(RunInChild(), 0) << output;
    EXPECT_EQ(After("member given"), "given") << output;
    EXPECT_EQ(After("member caught"), "boom") << output;
    EXPECT_FALSE(Has("member not caught")) << output;
    EXPECT_EQ(After("scope given"), "given") << output;
    EXPECT_EQ(After("scope caught"), "boom") << output;
    EXPECT_FALSE(Has("scope not caught")) << output;
}

TEST_F(BytecodeWiring, ArgumentVariablesReadTheRunningScriptsArguments) {
    resources.scripts.push_back(ScriptDesc{"args", false, CodeRef("tsl_Script_args")});
    resources.scripts.push_back(ScriptDesc{"inner", false, CodeRef("tsl_Script_inner")});
    const std::string file = AddScriptFile();
    // args(a, b): inner(9) first, then argument_count * 100 + argument1.
    Entry("tsl_Script_args",
          "push.i 9\nconv.i.v\ncall.i 100001(1)\npopz.v\n"
          "push.v self.argument_count\npush.i 100\nmul.i.v\npush.v self.argument1\nadd.v.v\nret.v\n",
          4, 2, file);
    // inner(x): says argument_count * 100 + argument0.
    Entry("tsl_Script_inner",
          "push.v self.argument_count\npush.i 100\nmul.i.v\npush.v self.argument0\nadd.v.v\n"
          "call.i show_debug_message(1)\npopz.v\npush.i 0\nconv.i.v\nret.v\n",
          4, 1, file);
    Entry("tsl_Object_o_main_Create_0",
          "push.i 7\nconv.i.v\npush.i 3\nconv.i.v\ncall.i 100000(2)\ncall.i show_debug_message(1)\npopz.v\n"
          "call.i game_end(0)\npopz.v\n");
    ObjectDesc& main = AddObject("o_main");
    On(main, kEventCreate, 0, "tsl_Object_o_main_Create_0");
    RoomDesc& room = AddRoom("r_start");
    Place(room, "o_main", 0, 0);
    desc.bytecode = link;
    EXPECT_EQ(Run(), 0) << output;
    EXPECT_TRUE(Has("109")) << output;  // inner: one argument, 9
    EXPECT_TRUE(Has("207")) << output;  // args after inner returned: two arguments, the second 7
}

TEST_F(BytecodeWiring, WithVisitsEachInstanceOnceFromNoneToThree) {
    for (int things = 0; things <= 3; ++things) {
        SCOPED_TRACE(things);
        if (things > 0) StartNewGame();
        BuildGame(things);
        EXPECT_EQ(Run(), 0) << output;
        int sum = 0;
        for (int i = 1; i <= things; ++i) sum += 10 * i;
        EXPECT_EQ(After("with"), std::to_string(things * 1000 + sum)) << output;
    }
}

TEST_F(BytecodeWiring, TraceNamesEveryCodeAndScriptCall) {
    BuildGame(1);
    EXPECT_EQ(Run({"-trace"}), 0) << output;
    const std::string all = output + debugLog;
    EXPECT_NE(all.find("script = tsl_Object_o_main_Create_0\n"), std::string::npos) << all;
    // The called script by its name or its code entry's.
    EXPECT_TRUE(all.find("script call = depth\n") != std::string::npos ||
                all.find("script call = tsl_Script_depth\n") != std::string::npos)
        << all;
    EXPECT_NE(all.find("script = tsl_Object_o_main_Step_0\n"), std::string::npos) << all;
}

TEST_F(BytecodeWiring, TheOptionsFilesTraceKeyTracesToo) {
    for (const char* value : {"0", "1"}) {
        SCOPED_TRACE(value);
        if (value[0] == '1') StartNewGame();
        BuildGame(0);
        const std::string ini = std::string("[DEFAULT]\nTrace=") + value + "\n";
        FILE* f = std::fopen((dir_ + "/options.ini").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(ini.c_str(), f);
        std::fclose(f);
        EXPECT_EQ(Run(), 0) << output;
        const std::string all = output + debugLog;
        EXPECT_EQ(all.find("script = tsl_Object_o_main_Create_0\n") != std::string::npos, value[0] == '1') << all;
    }
}

TEST_F(BytecodeWiring, ExtensionFunctionsAreCalledFromBytecode) {
    // The test library beside the game, offering add2 as ext_add.
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    exe[n] = '\0';
    namespace fs = std::filesystem;
    std::error_code error;
    fs::copy_file(fs::path(exe).parent_path() / "../../system/ext_fixture/libdll_fixture.so",
                  dir_ + "/libfixture.so", error);
    ASSERT_FALSE(error) << error.message();
    ExtensionFunctionDesc add;
    add.name = "ext_add";
    add.id = 5;
    add.externalName = "add2";
    add.argTypes = {0, 0};
    ExtensionFileDesc file;
    file.fileName = "libfixture.so";
    file.functions = {add};
    ExtensionPackageDesc package;
    package.name = "Helpers";
    package.files = {file};
    desc.extraChunks.push_back(ExtensionChunk({package}));
    // ext_add(2, 3.5): the first argument is on top.
    BuildGame(0,
              "push.s \"ext\"\nconv.s.v\ncall.i show_debug_message(1)\npopz.v\n"
              "push.d 3.5\nconv.d.v\npush.d 2\nconv.d.v\ncall.i ext_add(2)\n"
              "call.i show_debug_message(1)\npopz.v\n");
    EXPECT_EQ(Run(), 0) << output;
    EXPECT_EQ(After("ext"), "5.50") << output;  // numbers print with two decimals
}

TEST_F(BytecodeWiring, EndlessNativeRecursionEndsWithTheStackOverflowReport) {
    // Script 0 runs itself through script_execute: every level is a native
    // call into a new activation, so the native stack runs out.
    resources.scripts.push_back(ScriptDesc{"forever", false, CodeRef("tsl_Script_forever")});
    const std::string file = AddScriptFile();
    Entry("tsl_Script_forever", "push.i 0\nconv.i.v\ncall.i script_execute(1)\nret.v\n", 4, 0, file);
    Entry("tsl_Object_o_main_Create_0", "push.i 0\nconv.i.v\ncall.i script_execute(1)\npopz.v\n");
    On(AddObject("o_main"), kEventCreate, 0, "tsl_Object_o_main_Create_0");
    Place(AddRoom("r_start"), "o_main", 0, 0);
    desc.bytecode = link;
    // In a process of its own with a small native stack, so the guard is
    // reached after a few hundred levels rather than thousands.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        rlimit limit{};
        ::getrlimit(RLIMIT_STACK, &limit);
        limit.rlim_cur = 2 * 1024 * 1024;
        ::setrlimit(RLIMIT_STACK, &limit);
        ::_exit(RunInChild());
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    output = e2e::ReadFile(OutputPath());
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 1) << output;
    EXPECT_NE(output.find("Stack overflow detected - tsl_Script_forever"), std::string::npos) << output;
}

// An error of the interpreter itself ends the process with -1 (status 255);
// an error a built-in reports keeps the runtime's exit code 1.
TEST_F(BytecodeWiring, InterpreterErrorsEndTheProcessWithMinusOne) {
    struct Case {
        const char* what;
        const char* create;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"interpreter", "call.i 100007(0)\npopz.v\n", 255, "call to non-existent script"},
        {"built-in", "push.s \"no list\"\nconv.s.v\ncall.i ds_list_size(1)\npopz.v\n", 1,
         "ds_list_size argument 1 incorrect type (string) expecting a Number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartNewGame();
        Entry("tsl_Object_o_main_Create_0", c.create);
        On(AddObject("o_main"), kEventCreate, 0, "tsl_Object_o_main_Create_0");
        Place(AddRoom("r_start"), "o_main", 0, 0);
        desc.bytecode = link;
        EXPECT_EQ(RunInChild(), c.status) << output;
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
    }
}

// `or` takes an int64 on its right of a double, not on its left: that pair
// ends the run with the operator's error. A store of a number into
// error_last keeps the last error text and the run goes on.
TEST_F(BytecodeWiring, OrRefusesAnInt64LeftOfADoubleAndErrorLastKeepsItsTextForANumber) {
    const std::string say = "call.i show_debug_message(1)\npopz.v\n";
    Entry("tsl_Object_o_main_Create_0",
          "push.d 8\npush.l 1\nor.l.d\nconv.d.v\n" + say +
              "push.s \"kept\"\nconv.s.v\npop.v.v self.error_last\n"
              "push.i 5\nconv.i.v\npop.v.v self.error_last\n"
              "push.v self.error_last\n" + say +
              "push.s \"went on\"\nconv.s.v\n" + say +
              "push.l 8\npush.d 1\nor.d.l\nconv.d.v\n" + say +
              "push.s \"after or\"\nconv.s.v\n" + say);
    On(AddObject("o_main"), kEventCreate, 0, "tsl_Object_o_main_Create_0");
    Place(AddRoom("r_start"), "o_main", 0, 0);
    desc.bytecode = link;
    EXPECT_EQ(RunInChild(), 255) << output;
    EXPECT_TRUE(Has("9")) << output;  // double 8 or int64 1
    EXPECT_EQ(After("9"), "kept") << output;
    EXPECT_TRUE(Has("went on")) << output;
    EXPECT_EQ(output.find("Variable set failed"), std::string::npos) << output;
    EXPECT_NE(output.find("DoOr :: Execution Error"), std::string::npos) << output;
    EXPECT_FALSE(Has("after or")) << output;
}

// A child function's locals are named in its script file's entry: an error in
// the child names its local through the script whose top-level code shares
// the child's block (the file), not through the child's own name.
TEST_F(BytecodeWiring, AChildFunctionsLocalIsNamedThroughItsScriptFile) {
    // Script 0: the child, named as its code entry is; script 1: the file.
    resources.scripts.push_back(ScriptDesc{"tsl_Script_method", false, CodeRef("tsl_Script_method")});
    const std::string file = AddScriptFile();
    link.entries.back().localNames = {"counter"};
    // The child reads its local array past its end.
    Entry("tsl_Script_method",
          "push.i 9\nconv.i.v\npush.i 0\npop.v.v local.#100000[]\n"
          "push.i 5\npush.v local.#100000[]\npopz.v\npush.i 0\nconv.i.v\nret.v\n",
          4, 0, file);
    Entry("tsl_Object_o_main_Create_0", "call.i 100000(0)\npopz.v\n");
    On(AddObject("o_main"), kEventCreate, 0, "tsl_Object_o_main_Create_0");
    Place(AddRoom("r_start"), "o_main", 0, 0);
    desc.bytecode = link;
    EXPECT_NE(RunInChild(), 0) << output;
    EXPECT_NE(output.find("out of range [1,1] - -7.counter(100000"), std::string::npos) << output;
    EXPECT_EQ(output.find("<unknown variable>"), std::string::npos) << output;
}

TEST_F(BytecodeWiring, ACorruptBlockStopsTheLoadNamingItsEntry) {
    BuildGame(1);
    // The step event's block branches into the operand of its first push.
    auto found = std::find_if(desc.bytecode->entries.begin(), desc.bytecode->entries.end(),
                              [](const BytecodeDesc& e) { return e.name == "tsl_Object_o_main_Step_0"; });
    ASSERT_NE(found, desc.bytecode->entries.end());
    BytecodeDesc& step = *found;
    const uint32_t branch = 0xB6000000u | 0x7FFFFFu;  // b to the word before: the push's operand
    step.code.insert(step.code.begin() + 8, reinterpret_cast<const uint8_t*>(&branch),
                     reinterpret_cast<const uint8_t*>(&branch) + 4);
    for (auto& [offset, text] : step.strings)
        if (offset >= 8) offset += 4;
    for (VariableRefDesc& v : desc.bytecode->variables)
        for (CodeSite& s : v.sites)
            if (s.code == step.name && s.offset >= 8) s.offset += 4;
    for (FunctionRefDesc& f : desc.bytecode->functions)
        for (CodeSite& s : f.sites)
            if (s.code == step.name && s.offset >= 8) s.offset += 4;
    EXPECT_NE(Run(), 0) << output;
    EXPECT_NE(output.find("Failed to load the game"), std::string::npos) << output;
    EXPECT_NE(output.find("tsl_Object_o_main_Step_0"), std::string::npos) << output;
    EXPECT_FALSE(Has("created")) << output;  // nothing ran
}

}  // namespace wiring_bytecode
