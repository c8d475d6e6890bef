// A game described in JSON and delivered as bytecode: the datafile_write tool
// writes it, and the real start-up runs it on the interpreter with no
// compiled table. Its instance variables, globals, script locals and
// built-ins are linked through the variable and local-name chunks the tool
// writes, and the values it prints show each kind kept its own storage.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace wiring_bytecode_json {

// Two o_counter instances (x = 10 and 20) and o_main, placed last so it steps
// after them. The global initialisation code sets global.marker = 0,
// global.scale = 3 and global.total = 0. The script file "counting" holds the
// functions add_scaled and bump; its own top-level code prints "counting"
// and its argument count, then sets self.marker = global.marker + 1 and
// other.marker = global.marker + 10 (marker is the first global and the first
// instance variable the file names, so on the global instance self.marker
// and global.marker are one variable). Each counter starts with hits = 0 and
// weight = x / 10; every step it sets weight = add_scaled(weight, 1)
// (weight + 1 * scale) and calls bump(weight), which counts the instance's
// hits and adds the weight to global.total. On its third step o_main prints
// global.total, then hits * 100 + weight of each counter, then
// global.marker, and ends the game.
const char* kGame = R"J({
  "header": {"gameName": "jsongame", "projectName": "jsongame", "gameSpeed": 1000, "infoFlags": INFOFLAGS,
             "roomOrder": ["r_start"]},
  "code": ["tsl_Script_counting", "tsl_Script_add_scaled", "tsl_Script_bump", "init_globals", "counter_create",
           "counter_step", "main_create", "main_step"],
  "globalInitCode": ["init_globals"],
  "scripts": [{"name": "add_scaled", "code": "tsl_Script_add_scaled"},
              {"name": "bump", "code": "tsl_Script_bump"},
              {"name": "counting", "code": "tsl_Script_counting"}],
  "objects": [
    {"name": "o_counter", "events": [{"type": 0, "code": "counter_create"}, {"type": 3, "code": "counter_step"}]},
    {"name": "o_main", "events": [{"type": 0, "code": "main_create"}, {"type": 3, "code": "main_step"}]}
  ],
  "rooms": [{"name": "r_start", "speed": 1000, "instances": [
    {"object": "o_counter", "x": 10, "y": 5, "id": 100001},
    {"object": "o_counter", "x": 20, "y": 5, "id": 100002},
    {"object": "o_main", "id": 100003}]}],
  "bytecode": {"entries": [
    {"name": "tsl_Script_counting", "asm": [
      "push.s \"counting\"", "conv.s.v", "call.i show_debug_message(1)", "popz.v",
      "push.v self.argument_count", "call.i show_debug_message(1)", "popz.v",
      "push.v global.marker", "push.i 1", "add.i.v", "pop.v.v self.marker",
      "push.v global.marker", "push.i 10", "add.i.v", "pop.v.v other.marker",
      "exit.i"]},
    {"name": "tsl_Script_add_scaled", "args": 2, "parent": "tsl_Script_counting", "asm": [
      "push.v self.argument0", "pop.v.v local.sum",
      "push.v local.sum", "push.v self.argument1", "push.v global.scale", "mul.v.v", "add.v.v",
      "pop.v.v local.sum", "push.v local.sum", "ret.v"]},
    {"name": "tsl_Script_bump", "args": 1, "parent": "tsl_Script_counting", "asm": [
      "push.v self.hits", "push.i 1", "add.i.v", "pop.v.v self.hits",
      "push.v global.total", "pop.v.v local.old",
      "push.v local.old", "push.v self.argument0", "add.v.v", "pop.v.v local.sum",
      "push.v local.sum", "pop.v.v global.total",
      "push.v self.hits", "ret.v"]},
    {"name": "init_globals", "asm": [
      "push.i 0", "conv.i.v", "pop.v.v global.marker",
      "push.i 3", "conv.i.v", "pop.v.v global.scale",
      "push.i 0", "conv.i.v", "pop.v.v global.total"]},
    {"name": "counter_create", "asm": [
      "push.i 0", "conv.i.v", "pop.v.v self.hits",
      "push.v self.x", "push.i 10", "div.i.v", "pop.v.v self.weight"]},
    {"name": "counter_step", "asm": [
      "push.i 1", "conv.i.v", "push.v self.weight", "call.i 100000(2)", "pop.v.v self.weight",
      "push.v self.weight", "call.i 100001(1)", "popz.v"]},
    {"name": "main_create", "asm": ["push.i 0", "conv.i.v", "pop.v.v self.frames"]},
    {"name": "main_step", "asm": [
      "push.v self.frames", "push.i 1", "add.i.v", "pop.v.v self.frames",
      "push.v self.frames", "push.i 3", "set.i.v lt", "bt done",
      "push.s \"total\"", "conv.s.v", "call.i show_debug_message(1)", "popz.v",
      "push.v global.total", "call.i show_debug_message(1)", "popz.v",
      "push.i 0", "pushenv wend",
      "wbody:",
      "push.v self.hits", "push.i 100", "mul.i.v", "push.v self.weight", "add.v.v",
      "call.i show_debug_message(1)", "popz.v",
      "wend:", "popenv wbody",
      "push.s \"marker\"", "conv.s.v", "call.i show_debug_message(1)", "popz.v",
      "push.v global.marker", "call.i show_debug_message(1)", "popz.v",
      "call.i game_end(0)", "popz.v",
      "done:", "push.i 0", "conv.i.v", "popz.v"]}
  ]}
})J";

class BytecodeJsonGame : public rungame::RunnerGameTest {
protected:
    // Writes the description with the header's info flags, runs the tool on
    // it and returns the tool's exit code; what it printed is in toolOutput.
    int WriteWithTool(uint32_t infoFlags) {
        std::string text = kGame;
        const std::string mark = "INFOFLAGS";
        text.replace(text.find(mark), mark.size(), std::to_string(infoFlags));
        const std::string json = dir_ + "/game.json";
        std::ofstream(json) << text;
        gamePath = dir_ + "/game.win";
        const std::string log = dir_ + "/tool.txt";
        const int code = e2e::RunProgram(e2e::BuildProgram("tools/datafile/datafile_write"), {json, gamePath}, log);
        toolOutput = e2e::ReadFile(log);
        return code;
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < output.size()) {
            size_t end = output.find('\n', start);
            if (end == std::string::npos) end = output.size();
            lines.push_back(output.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }
    std::string toolOutput;
};

// With the new runtime the script file's top-level code runs once at start,
// after the global initialisation, with the global instance as self and
// other and no arguments; without it, it never runs. Its functions run only
// when called.
TEST_F(BytecodeJsonGame, ToolWrittenGameKeepsInstanceVariablesGlobalsAndLocals) {
    for (const uint32_t flags : {0u, uint32_t(kInfoNewRuntime)}) {
        SCOPED_TRACE(flags);
        const bool newRuntime = flags != 0;
        if (newRuntime) StartNewGame();
        ASSERT_EQ(WriteWithTool(flags), 0) << toolOutput;
        EXPECT_EQ(RunFileInChild(gamePath), 0) << output;
        EXPECT_EQ(output.find("Failed to load the game"), std::string::npos) << output;
        // Three steps of each counter: weights 1 -> 4 -> 7 -> 10 and 2 -> 5 -> 8 -> 11,
        // summed into the global: 4 + 5 + 7 + 8 + 10 + 11.
        EXPECT_TRUE(e2e::InOrder(output, {"total\n45\n", "310\n", "311\n"})) << output;
        const std::vector<std::string> lines = Lines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "total"), 1) << output;
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "counting"), newRuntime ? 1 : 0) << output;
        if (newRuntime) {
            // No arguments; after the global initialisation (marker 0), self
            // and other both the global instance (1 + 10).
            EXPECT_TRUE(e2e::InOrder(output, {"counting\n0\n", "total\n45\n", "marker\n11\n"})) << output;
        } else {
            EXPECT_TRUE(e2e::InOrder(output, {"total\n45\n", "marker\n0\n"})) << output;
        }
    }
}

}  // namespace wiring_bytecode_json
