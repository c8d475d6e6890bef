// The remote debugger end to end: a bytecode game with its debug side file
// runs headless through the real start-up with -debugserver 0 while a tool on
// a thread of the test (the paused loop holds the main one) attaches over
// 127.0.0.1, reads the game's structure, sets breakpoints, steps, evaluates
// watches, edits structures and reads a buffer page. Malformed requests must
// leave the game running; without the switch nothing listens.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/debugger/Debugger.h"
#include "tests/engine/runner/startup/DebugClientSupport.h"
#include "tools/datafile/BytecodeAssembler.h"
#include "tools/datafile/ZnDebugWriter.h"

namespace wiring_debugger {

using debugclient::Bytes;
using debugclient::Client;
using debugclient::Fields;
using debugclient::Reader;

// Command numbers of the tool's requests.
enum : uint32_t {
    kCmdStatus = 1,
    kCmdStructure = 2,
    kCmdStop = 3,
    kCmdResume = 4,
    kCmdStep = 6,
    kCmdBuiltins = 7,
    kCmdBreakpoints = 9,
    kCmdWatches = 10,
    kCmdInstanceData = 11,
    kCmdStructures = 13,
    kCmdBuffers = 16,
    kCmdSetElement = 17,
    kCmdBatch = 19,
    kCmdSideFile = 21,
};

// bump(n) = n + 1.
const char* kBumpSource = "return argument0 + 1;\n";
const char* kBump =
    ".line 1\n"
    "push.v self.argument0\n"
    "push.i 1\n"
    "add.i.v\n"
    "ret.v\n";

// o_main's Create: list 0 = [10, 20, 30], grid 0 of 3 x 2, buffer 0 of
// 2500 bytes of 7 with 171 at 2048 and 99 at 2499.
const char* kCreateSource =
    "list = ds_list_create(); ds_list_add(list, 10); ds_list_add(list, 20); ds_list_add(list, 30);\n"
    "grid = ds_grid_create(3, 2);\n"
    "buffer = buffer_create(2500, buffer_fixed, 1); buffer_fill(buffer, 0, buffer_u8, 7, 2500);\n"
    "buffer_poke(buffer, 2048, buffer_u8, 171); buffer_poke(buffer, 2499, buffer_u8, 99);\n";
const char* kCreate =
    ".line 1\n"
    "call.i ds_list_create(0)\n"
    "popz.v\n"
    "push.i 10\nconv.i.v\npush.i 0\nconv.i.v\ncall.i ds_list_add(2)\npopz.v\n"
    "push.i 20\nconv.i.v\npush.i 0\nconv.i.v\ncall.i ds_list_add(2)\npopz.v\n"
    "push.i 30\nconv.i.v\npush.i 0\nconv.i.v\ncall.i ds_list_add(2)\npopz.v\n"
    ".line 2\n"
    "push.i 2\nconv.i.v\npush.i 3\nconv.i.v\ncall.i ds_grid_create(2)\npopz.v\n"
    ".line 3\n"
    "push.i 1\nconv.i.v\npush.i 0\nconv.i.v\npush.i 2500\nconv.i.v\ncall.i buffer_create(3)\npopz.v\n"
    "push.i 2500\nconv.i.v\npush.i 7\nconv.i.v\npush.i 1\nconv.i.v\npush.i 0\nconv.i.v\npush.i 0\nconv.i.v\n"
    "call.i buffer_fill(5)\npopz.v\n"
    ".line 4\n"
    "push.i 171\nconv.i.v\npush.i 1\nconv.i.v\npush.i 2048\nconv.i.v\npush.i 0\nconv.i.v\ncall.i buffer_poke(4)\npopz.v\n"
    "push.i 99\nconv.i.v\npush.i 1\nconv.i.v\npush.i 2499\nconv.i.v\npush.i 0\nconv.i.v\ncall.i buffer_poke(4)\npopz.v\n";

// o_main's Step: x counts the frames, y = bump(x); while the file "boom"
// lies in the game's folder it logs a debug event and divides by zero; the
// game ends once the tool has left the file "done" there; while the file
// "say" is there it shows a debug message.
const char* kStepSource =
    "x = x + 1;\n"
    "y = bump(x);\n"
    "if (file_exists(\"boom\")) { debug_event(\"boom\"); y = 1 div 0; }\n"
    "if (file_exists(\"done\")) game_end();\n"
    "if (file_exists(\"say\")) show_debug_message(\"said\");\n";
const char* kStep =
    ".line 1\n"
    "push.v self.x\n"
    "push.i 1\n"
    "add.i.v\n"
    "pop.v.v self.x\n"
    ".line 2\n"
    "push.v self.x\n"
    "call.i 100000(1)\n"
    "pop.v.v self.y\n"
    ".line 3\n"
    "push.s \"boom\"\n"
    "conv.s.v\n"
    "call.i file_exists(1)\n"
    "conv.v.b\n"
    "bf safe\n"
    "push.s \"boom\"\n"
    "conv.s.v\n"
    "call.i debug_event(1)\n"
    "popz.v\n"
    "push.i 1\n"
    "push.i 0\n"
    "div.i.i\n"
    "conv.i.v\n"
    "pop.v.v self.y\n"
    "safe:\n"
    ".line 4\n"
    "push.s \"done\"\n"
    "conv.s.v\n"
    "call.i file_exists(1)\n"
    "conv.v.b\n"
    "bf skip\n"
    "call.i game_end(0)\n"
    "popz.v\n"
    "skip:\n"
    ".line 5\n"
    "push.s \"say\"\n"
    "conv.s.v\n"
    "call.i file_exists(1)\n"
    "conv.v.b\n"
    "bf quiet\n"
    "push.s \"said\"\n"
    "conv.s.v\n"
    "call.i show_debug_message(1)\n"
    "popz.v\n"
    "quiet:\n"
    "push.i 0\n"
    "conv.i.v\n"
    "popz.v\n";

// Ports with a listening TCP socket of this process on IPv4, with their
// local address (network order hex, as /proc shows it). Other tests of the
// program may keep servers of their own: compare with a look from before.
std::map<int, std::string> ListeningSocketsOfThisProcess() {
    std::set<std::string> inodes;
    if (DIR* fds = ::opendir("/proc/self/fd")) {
        while (dirent* e = ::readdir(fds)) {
            char target[256];
            const std::string path = std::string("/proc/self/fd/") + e->d_name;
            const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
            if (n <= 0) continue;
            target[n] = '\0';
            if (std::strncmp(target, "socket:[", 8) == 0) inodes.insert(std::string(target + 8, std::strlen(target + 8) - 1));
        }
        ::closedir(fds);
    }
    std::map<int, std::string> out;
    std::ifstream tcp("/proc/self/net/tcp");
    std::string line;
    std::getline(tcp, line);  // the heading
    while (std::getline(tcp, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
        if (state != "0A" || !inodes.count(inode)) continue;
        const size_t colon = local.find(':');
        if (colon == std::string::npos) continue;
        out[std::stoi(local.substr(colon + 1), nullptr, 16)] = local.substr(0, colon);
    }
    return out;
}

// Those listening now that did not before.
std::map<int, std::string> NewListeners(const std::map<int, std::string>& before) {
    std::map<int, std::string> now = ListeningSocketsOfThisProcess();
    for (const auto& [port, address] : before) now.erase(port);
    return now;
}

// A code position: the block address the structure packet gives plus an offset.
struct CodeAt {
    uint64_t code = 0;
    uint32_t pc = 0;
    bool operator==(const CodeAt&) const = default;
};

// Where the game stopped (command 11 while stopped): its running code and pc.
struct Stop {
    bool stopped = false;
    CodeAt at;
    bool ok = false;
};

class DebuggerWiring : public rungame::BytecodeGameTest {
protected:
    // Assembles an entry with its source text; code index = its position.
    // A child function names the script file whose block it lies in.
    AsmResult Entry(const std::string& name, const std::string& text, const std::string& source, uint16_t locals = 4,
                    uint16_t args = 0, const std::string& parent = "") {
        AsmResult r;
        EXPECT_TRUE(Bytecode_Assemble(text, &r)) << name << ": " << r.error;
        Bytecode_AddEntry(&link, name, r, locals, args, source);
        link.entries.back().parent = parent;
        rungame::g_rowNames.push_back(name);
        return r;
    }
    static uint32_t LineOffset(const AsmResult& r, int32_t line) {
        for (const AsmLineMark& m : r.lines)
            if (m.line == line) return m.offset;
        ADD_FAILURE() << "no mark for line " << line;
        return 0;
    }

    void BuildGame() {
        resources.scripts.push_back(ScriptDesc{"bump", false, CodeRef("tsl_Script_bump")});
        const std::string file = AddScriptFile();
        bump = Entry("tsl_Script_bump", kBump, kBumpSource, 4, 1, file);
        Entry("tsl_Object_o_main_Create_0", kCreate, kCreateSource);
        step = Entry("tsl_Object_o_main_Step_0", kStep, kStepSource);
        ObjectDesc& main = AddObject("o_main");
        On(main, kEventCreate, 0, "tsl_Object_o_main_Create_0");
        On(main, kEventStep, 0, "tsl_Object_o_main_Step_0");
        RoomDesc& room = AddRoom("r_start");
        mainId = Place(room, "o_main", 0, 0).id;
        desc.bytecode = link;
        std::string error;
        sidePath = ZnDebug_PathFor(dir_ + "/game.win");
        ASSERT_TRUE(ZnDebug_WriteFile(ZnDebug_FromBytecode(link), sidePath, &error)) << error;
    }

    // Runs the game; the session runs on a thread as the tool once the
    // server listens (the port, or -1 when none came, is in toolPort). The
    // tool leaves the file "done" when the session is over, which ends the game.
    int RunWithTool(const std::function<void(Client&)>& session, std::vector<std::string> extra = {"-debugserver", "0"},
                    bool connect = true) {
        toolPort = -1;
        const std::map<int, std::string> before = ListeningSocketsOfThisProcess();
        std::thread tool([&] {
            int port = -1;
            debugclient::WaitFor([&] {
                port = Debugger_ListeningPort();
                return port >= 0;
            });
            toolPort = port;
            listening = NewListeners(before);
            if (port >= 0 && connect) {
                Client client;
                if (client.Connect(port) && client.Handshake())
                    session(client);
                else
                    ADD_FAILURE() << "no handshake with the debugger server";
            } else if (!connect) {
                Client unused;
                session(unused);
            }
            std::ofstream(dir_ + "/done") << "done";
        });
        const int code = Run(extra);
        tool.join();
        // The tool's failures were printed into the game's captured output.
        if (HasFailure()) std::printf("%s\n", output.substr(output.size() > 6000 ? output.size() - 6000 : 0).c_str());
        return code;
    }

    // Connects and shakes hands, again while the server still refuses (it
    // serves one tool and may not have seen the last one leave yet).
    bool Attach(Client& c) const {
        return debugclient::WaitFor([&] { return c.Connect(toolPort) && c.Handshake(); });
    }

    // For games whose end takes the process with it (a fatal error): the
    // game runs in a child process, the tool in this one; the port comes from
    // the child's console line. The child's exit code, or 128 + its signal.
    int RunInChildWithTool(const std::function<void(Client&)>& session) {
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int code = Run({"-debugserver", "0"}, false);
            std::fflush(nullptr);
            ::_exit(code);
        }
        if (pid < 0) return -1;
        const std::string said = "Debugger listening on 127.0.0.1 port ";
        int port = -1;
        debugclient::WaitFor([&] {
            for (const std::string& path : {OutputPath(), DebugLogPath()}) {
                const std::string text = e2e::ReadFile(path);
                const size_t at = text.find(said);
                if (at != std::string::npos) port = std::atoi(text.c_str() + at + said.size());
            }
            return port > 0;
        });
        toolPort = port;
        Client c;
        if (port > 0 && Attach(c))
            session(c);
        else
            ADD_FAILURE() << "no tool attached to the child's game";
        c.Close();
        std::ofstream(dir_ + "/done") << "done";
        int status = 0;
        const bool ended = debugclient::WaitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; });
        if (!ended) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            ADD_FAILURE() << "the child's game did not end";
        }
        output = e2e::ReadFile(OutputPath());
        debugLog = e2e::ReadFile(DebugLogPath());
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // The game-structure reply's code places: event (object, type) and script name.
    struct StructureInfo {
        bool ok = false;
        std::vector<std::string> codeNames;
        std::map<std::string, uint64_t> eventCode;  // "o_main/3" -> address
        std::map<std::string, uint64_t> scriptCode;  // "bump" -> address
    };
    static StructureInfo ParseStructure(const Bytes& reply) {
        StructureInfo info;
        Reader r(reply);
        if (r.U32() != debugclient::kMarker || r.U32() != reply.size() || r.U32() != kCmdStructure) return info;
        if (r.U32() != 0x5645525Fu || r.U32() != 9) return info;  // VER_, version
        r.U32();                                                   // the system
        if (r.U32() != 0x434F4445u) return info;                   // CODE
        for (uint32_t n = r.U32(), i = 0; i < n && !r.bad; ++i) {
            r.U32();
            info.codeNames.push_back(r.Text());
            const uint32_t size = r.U32();
            r.Skip((size + 3) & ~3u);
        }
        if (r.U32() != 0x4F424A5Fu) return info;  // OBJ_
        for (uint32_t n = r.U32(), i = 0; i < n && !r.bad; ++i) {
            for (int w = 0; w < 6; ++w) r.U32();
            const std::string name = r.Text();
            for (int type = 0; type < 15; ++type) {
                for (uint32_t events = r.U32(), e = 0; e < events && !r.bad; ++e) {
                    r.U32();
                    r.U32();
                    const uint64_t address = r.U64();
                    r.Text();
                    info.eventCode[name + "/" + std::to_string(type)] = address;
                }
            }
        }
        if (r.U32() != 0x53435254u) return info;  // SCRT
        for (uint32_t n = r.U32(), i = 0; i < n && !r.bad; ++i) {
            const int32_t index = r.S32();
            uint64_t address = 0;
            if (index >= 0) {
                address = r.U64();
                r.U64();
            }
            info.scriptCode[r.Text()] = address;
        }
        info.ok = !r.bad;
        return info;
    }

    // The tool's view of the game: addresses of the Step event and of bump.
    bool Learn(Client& c) {
        info = ParseStructure(c.Ask(kCmdStructure));
        stepCode = info.eventCode["o_main/3"];
        bumpCode = info.scriptCode["bump"];
        return info.ok && stepCode != 0 && bumpCode != 0;
    }

    static Stop WhereStopped(Client& c) {
        Stop s;
        const Bytes reply = c.Ask(kCmdInstanceData, Fields().S32(0).bytes);
        Reader r(reply, 12);
        s.stopped = r.U32() == 1;
        if (s.stopped) {
            r.U32();  // memory in use
            r.U64();
            s.at.code = r.U64();
            s.at.pc = r.U32();
        }
        s.ok = !reply.empty() && !r.bad;
        return s;
    }
    static bool IsStopped(Client& c) {
        const Bytes reply = c.Ask(kCmdStatus, Fields().U32(77).S32(0).bytes);
        Reader r(reply, 12);
        const uint32_t stopped = r.U32();
        return !r.bad && r.U32() == 77 && stopped == 1;
    }
    static bool WaitStopped(Client& c) {
        return debugclient::WaitFor([&] { return IsStopped(c); });
    }
    // o_main's x and y through command 7; NaN when the reply is not whole.
    std::pair<float, float> MainXY(Client& c) const {
        const Bytes reply = c.Ask(kCmdBuiltins, Fields().U32(1).U32(static_cast<uint32_t>(mainId)).bytes);
        Reader r(reply, 12);
        const bool whole = r.U32() == 1 && r.U32() == static_cast<uint32_t>(mainId) && r.U32() == 1 &&
                           r.U32() == static_cast<uint32_t>(mainId);
        r.U32();  // object index
        const float x = r.F32(), y = r.F32();
        if (!whole || r.bad) return {std::nanf(""), std::nanf("")};
        return {x, y};
    }
    // Command 9 is no request with a reply: the whole request is the body.
    static bool SendBreakpoint(Client& c, uint64_t position, bool set, const Bytes& condition = {}) {
        Fields f;
        f.U32(1).U64(position).U32(set ? 1 : 0).U32(static_cast<uint32_t>(condition.size())).Raw(condition);
        return c.Send(debugclient::Request(kCmdBreakpoints, f.bytes));
    }
    // A compiled code body as the tool sends it: the words, variable
    // references by name (searched as `kind`), no function references, no
    // texts, no end marks.
    static Bytes CodeBody(const std::string& text, uint32_t kind = 3) {
        AsmResult r;
        EXPECT_TRUE(Bytecode_Assemble(text, &r)) << r.error;
        Fields f;
        f.U32(static_cast<uint32_t>(r.code.size())).Raw(r.code);
        f.U32(static_cast<uint32_t>(r.variables.size()));
        for (const AsmSite& site : r.variables) f.Text(site.name).U32(1).U32(kind).U32(site.offset);
        f.U32(0).U32(0).U32(0);
        return f.bytes;
    }
    // True while the game runs on: x grows by at least `frames` and the game
    // is not stopped.
    bool RunsOn(Client& c, float frames = 3) const {
        const float x0 = MainXY(c).first;
        if (std::isnan(x0)) return false;
        return debugclient::WaitFor([&] { return MainXY(c).first >= x0 + frames; }) && !IsStopped(c);
    }
    bool Said(const std::string& text) const {
        return output.find(text) != std::string::npos || debugLog.find(text) != std::string::npos;
    }

    AsmResult bump, step;
    int32_t mainId = 0;
    std::string sidePath;
    std::atomic<int> toolPort{-1};
    std::map<int, std::string> listening;
    StructureInfo info;
    uint64_t stepCode = 0, bumpCode = 0;
};

// ---------------------------------------------------------------------------
// Opt-in and attaching

TEST_F(DebuggerWiring, WithoutTheSwitchNothingListens) {
    BuildGame();
    // Looked at once the game runs its frames: a server would exist by then.
    std::map<int, std::string> during;
    bool running = false;
    const std::map<int, std::string> before = ListeningSocketsOfThisProcess();
    std::thread watcher([&] {
        running = debugclient::WaitFor([&] {
            return e2e::ReadFile(OutputPath()).find("Entering main loop.") != std::string::npos ||
                   e2e::ReadFile(DebugLogPath()).find("Entering main loop.") != std::string::npos;
        });
        during = NewListeners(before);
        std::ofstream(dir_ + "/done") << "done";
    });
    EXPECT_EQ(Run(), 0) << output;
    watcher.join();
    EXPECT_TRUE(running);
    EXPECT_TRUE(during.empty()) << during.size() << " listening sockets";
    EXPECT_EQ(Debugger_ListeningPort(), -1);
    EXPECT_FALSE(Said("Debugger listening")) << output;
}

TEST_F(DebuggerWiring, TheSwitchListensOnLoopbackAndTheToolAttaches) {
    BuildGame();
    std::string greeting;
    bool shook = false;
    EXPECT_EQ(RunWithTool([&](Client&) {}, {"-debugserver", "0"}, false), 0) << output;
    ASSERT_GT(toolPort.load(), 0) << output;
    ASSERT_EQ(listening.size(), 1u);
    EXPECT_EQ(listening.begin()->first, toolPort.load());
    EXPECT_EQ(listening.begin()->second, "0100007F");  // 127.0.0.1
    EXPECT_TRUE(Said("Debugger listening on 127.0.0.1 port " + std::to_string(toolPort.load()))) << output;
    EXPECT_EQ(Debugger_ListeningPort(), -1);  // gone with the game

    StartNewGame();
    BuildGame();
    EXPECT_EQ(RunWithTool(
                  [&](Client&) {
                      {
                          Client c;
                          shook = c.Connect(toolPort) && c.Handshake(&greeting);
                      }
                      // A second tool gets in once the server saw the first leave.
                      Client again;
                      ASSERT_TRUE(Attach(again));
                      EXPECT_FALSE(again.Ask(kCmdStatus, Fields().U32(1).S32(0).bytes).empty());
                  },
                  {"-debugserver", "0"}, false),
              0)
        << output;
    EXPECT_TRUE(shook);
    EXPECT_EQ(greeting, std::string("TK:Tessic-Connect\0", 18));
    EXPECT_TRUE(Said("Debugger connected\n")) << output << debugLog;
    EXPECT_TRUE(Said("Debugger disconnected\n")) << output << debugLog;
}

TEST_F(DebuggerWiring, QuitTakesTheServerAwayOnceTheToolHasLeft) {
    BuildGame();
    bool answersAfterQuit = false, refusedAfterLeaving = false;
    int32_t portAfter = 0;
    EXPECT_EQ(RunWithTool(
                  [&](Client&) {
                      {
                          Client c;
                          ASSERT_TRUE(Attach(c));
                          ASSERT_TRUE(c.Send(debugclient::Request(20)));
                          // Only marked while the tool stays.
                          answersAfterQuit = !c.Ask(kCmdStatus, Fields().U32(1).S32(0).bytes).empty();
                      }
                      refusedAfterLeaving = debugclient::WaitFor([&] {
                          Client probe;
                          return !probe.Connect(toolPort);
                      });
                      portAfter = Debugger_ListeningPort();
                  },
                  {"-debugserver", "0"}, false),
              0)
        << output;
    EXPECT_TRUE(answersAfterQuit);
    EXPECT_TRUE(refusedAfterLeaving);
    EXPECT_EQ(portAfter, -1);
    EXPECT_TRUE(Said("Got Debugger quit command\n")) << output;
    EXPECT_TRUE(Said("Killing debug server\n")) << output;
}

// ---------------------------------------------------------------------------
// What the tool reads

// A game the tool holds at start (nothing in the runner asks for the hold:
// the test sets it as a tool's launch would) waits before its scripts' start
// run and its first room, answering the tool meanwhile; the tool's resume
// lets it start.
TEST_F(DebuggerWiring, AGameHeldAtStartWaitsForTheToolsResume) {
    BuildGame();
    bool heldStopped = false, noRoomYet = false, runsOn = false;
    Debugger_State().waitForDebugger = true;
    Debugger_State().stopped = true;
    EXPECT_EQ(RunWithTool([&](Client& c) {
                  heldStopped = IsStopped(c);
                  noRoomYet = std::isnan(MainXY(c).first);  // o_main is not made yet
                  c.Send(debugclient::Request(kCmdResume));
                  runsOn = debugclient::WaitFor([&] { return !std::isnan(MainXY(c).first); }) && RunsOn(c);
              }),
              0)
        << output;
    EXPECT_TRUE(heldStopped);
    EXPECT_TRUE(noRoomYet);
    EXPECT_TRUE(runsOn);
    EXPECT_FALSE(Debugger_State().waitForDebugger);
}

TEST_F(DebuggerWiring, TheToolReadsTheStructureAndTheSideFile) {
    BuildGame();
    Bytes side;
    EXPECT_EQ(RunWithTool([&](Client& c) {
                  EXPECT_TRUE(Learn(c));
                  side = c.Ask(kCmdSideFile);
              }),
              0)
        << output;
    EXPECT_TRUE(info.ok);
    const std::vector<std::string> names = {"tsl_Script_bump", "tsl_Object_o_main_Create_0", "tsl_Object_o_main_Step_0"};
    for (const std::string& name : names)
        EXPECT_NE(std::find(info.codeNames.begin(), info.codeNames.end(), name), info.codeNames.end()) << name;
    EXPECT_NE(stepCode, 0u);
    EXPECT_NE(bumpCode, 0u);
    EXPECT_NE(stepCode, bumpCode);
    // The side file as it lies on disk, after the marker and the length.
    std::vector<uint8_t> onDisk;
    ASSERT_TRUE(DataWriter_ReadFile(sidePath, &onDisk));
    ASSERT_EQ(side.size(), onDisk.size() + 8);
    Reader r(side);
    EXPECT_EQ(r.U32(), debugclient::kMarker);
    EXPECT_EQ(r.U32(), side.size());
    EXPECT_TRUE(std::equal(onDisk.begin(), onDisk.end(), side.begin() + 8));
}

TEST_F(DebuggerWiring, StatusEchoesTheTagAndTellsWhetherTheGameIsStopped) {
    BuildGame();
    std::vector<Bytes> replies;
    bool stoppedAfterStop = false, runningAfterResume = false;
    EXPECT_EQ(RunWithTool([&](Client& c) {
                  replies.push_back(c.Ask(kCmdStatus, Fields().U32(0x1234).S32(0).bytes));
                  c.Send(debugclient::Request(kCmdStop));
                  stoppedAfterStop = WaitStopped(c);
                  replies.push_back(c.Ask(kCmdStatus, Fields().U32(0x5678).S32(0).bytes));
                  c.Send(debugclient::Request(kCmdResume));
                  runningAfterResume = RunsOn(c);
              }),
              0)
        << output;
    ASSERT_EQ(replies.size(), 2u);
    const struct {
        uint32_t stopped, tag;
    } expected[] = {{0, 0x1234}, {1, 0x5678}};
    for (size_t i = 0; i < 2; ++i) {
        Reader r(replies[i]);
        EXPECT_EQ(r.U32(), debugclient::kMarker) << i;
        EXPECT_EQ(r.U32(), replies[i].size()) << i;
        EXPECT_EQ(r.U32(), kCmdStatus) << i;
        EXPECT_EQ(r.U32(), expected[i].stopped) << i;
        EXPECT_EQ(r.U32(), expected[i].tag) << i;
        // Frame times: a count and that many samples, then fps.
        const uint32_t samples = r.U32();
        EXPECT_LE(samples, 128u) << i;
        r.Skip(4 * size_t{samples});
        r.S32();
        EXPECT_FALSE(r.bad) << i;
    }
    EXPECT_TRUE(stoppedAfterStop);
    EXPECT_TRUE(runningAfterResume);
}

// The status reply ends in the profile block: with profiling asked for, the
// graphics frame's start and end are sections of the call tree.
TEST_F(DebuggerWiring, TheProfileBlockHoldsTheGraphicsFramesStartAndEnd) {
    desc.header.debugByte = 0;  // the profiler is there for games run for debugging
    BuildGame();
    Bytes reply;
    EXPECT_EQ(RunWithTool([&](Client& c) {
                  c.Ask(kCmdStatus, Fields().U32(1).S32(1).bytes);  // bit 0: profiling on
                  const float x0 = MainXY(c).first;
                  EXPECT_TRUE(debugclient::WaitFor([&] { return MainXY(c).first >= x0 + 5; }));
                  reply = c.Ask(kCmdStatus, Fields().U32(2).S32(1).bytes);
              }),
              0)
        << output;
    Reader r(reply, 12);
    r.U32();  // stopped
    EXPECT_EQ(r.U32(), 2u);
    ASSERT_GT(desc.header.majorVersion, 1u);
    r.Skip(4 * size_t{r.U32()});  // frame times
    r.S32();                      // fps
    r.U32();                      // memory
    r.U64();
    for (uint32_t n = r.U16(), i = 0; i < n && !r.bad; ++i) {  // the event log
        r.U16();
        r.Text();
    }
    r.Text();  // the console's text
    const int32_t frames = r.S32();
    ASSERT_GT(frames, 0);
    r.F32();
    r.F32();
    r.F32();
    const int32_t nodes = r.S32();
    std::map<uint32_t, uint32_t> calls;  // node code -> calls
    for (int32_t i = 0; i < nodes && !r.bad; ++i) {
        const uint32_t code = r.U32();
        calls[code] += r.U32();
        r.U32();
        r.S32();
        r.S32();
    }
    ASSERT_FALSE(r.bad);
    // Group 6 × 100000 + the section: 21 the step, 25 and 26 the frame's ends.
    EXPECT_GT(calls[600021], 0u);
    EXPECT_GT(calls[600025], 0u);
    EXPECT_GT(calls[600026], 0u);
    EXPECT_EQ(calls[600025], calls[600026]);
}

TEST_F(DebuggerWiring, BatchAnswersEachInnerCommandAfterItsNumber) {
    BuildGame();
    Bytes reply;
    EXPECT_EQ(RunWithTool([&](Client& c) {
                  // 15 (picked instance) then 7 for o_main.
                  reply = c.Ask(kCmdBatch, Fields().S32(2).S32(15).S32(kCmdBuiltins).U32(1).U32(mainId).bytes);
              }),
              0)
        << output;
    Reader r(reply);
    EXPECT_EQ(r.U32(), debugclient::kMarker);
    EXPECT_EQ(r.U32(), reply.size());
    EXPECT_EQ(r.U32(), kCmdBatch);
    EXPECT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.U32(), 15u);
    EXPECT_EQ(r.S32(), -1);  // nothing picked
    EXPECT_EQ(r.U32(), kCmdBuiltins);
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.U32(), static_cast<uint32_t>(mainId));
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.U32(), static_cast<uint32_t>(mainId));
    EXPECT_FALSE(r.bad);
}

// ---------------------------------------------------------------------------
// Breakpoints and stepping

TEST_F(DebuggerWiring, ABreakpointStopsEachPassOnceAtItsInstruction) {
    BuildGame();
    const uint32_t line2 = LineOffset(step, 2);
    Stop first, second;
    std::pair<float, float> atFirst, stillFirst, atSecond;
    bool runsAfterClear = false;
    EXPECT_EQ(RunWithTool([&](Client& c) {
                  ASSERT_TRUE(Learn(c));
                  ASSERT_TRUE(SendBreakpoint(c, stepCode + line2, true));
                  ASSERT_TRUE(WaitStopped(c));
                  first = WhereStopped(c);
                  atFirst = MainXY(c);
                  debugclient::WaitFor([] { return false; }, 50);
                  stillFirst = MainXY(c);
                  c.Send(debugclient::Request(kCmdResume));
                  // The next frame meets it again.
                  ASSERT_TRUE(debugclient::WaitFor([&] { return MainXY(c).first > atFirst.first && IsStopped(c); }));
                  second = WhereStopped(c);
                  atSecond = MainXY(c);
                  SendBreakpoint(c, stepCode + line2, false);
                  c.Send(debugclient::Request(kCmdResume));
                  runsAfterClear = RunsOn(c);
              }),
              0)
        << output;
    EXPECT_TRUE(first.ok && first.stopped);
    EXPECT_EQ(first.at, (CodeAt{stepCode, line2}));
    EXPECT_EQ(second.at, (CodeAt{stepCode, line2}));
    // Stopped before line 2: x of this frame counted, y still last frame's.
    EXPECT_EQ(stillFirst, atFirst);
    EXPECT_EQ(atSecond.first, atFirst.first + 1);
    EXPECT_EQ(atSecond.second, atFirst.first + 1);  // bump ran once for the first pass
    EXPECT_TRUE(runsAfterClear);
}

TEST_F(DebuggerWiring, StepOverACallStopsOnTheNextLineStepIntoInTheCallee) {
    BuildGame();
    const uint32_t line2 = LineOffset(step, 2), line3 = LineOffset(step, 3);
    Stop over, into;
    std::pair<float, float> atBreak, afterOver;
    EXPECT_EQ(RunWithTool([&](Client& c) {
                  ASSERT_TRUE(Learn(c));
                  ASSERT_TRUE(SendBreakpoint(c, stepCode + line2, true));
                  ASSERT_TRUE(WaitStopped(c));
                  atBreak = MainXY(c);
                  SendBreakpoint(c, stepCode + line2, false);
                  c.Send(debugclient::Request(kCmdStep, Fields().U32(1).bytes));
                  ASSERT_TRUE(WaitStopped(c));
                  over = WhereStopped(c);
                  afterOver = MainXY(c);
                  // Into: from line 2 of the next frame into bump.
                  ASSERT_TRUE(SendBreakpoint(c, stepCode + line2, true));
                  c.Send(debugclient::Request(kCmdResume));
                  ASSERT_TRUE(debugclient::WaitFor([&] { return MainXY(c).first > afterOver.first && IsStopped(c); }));
                  SendBreakpoint(c, stepCode + line2, false);
                  c.Send(debugclient::Request(kCmdStep, Fields().U32(0).bytes));
                  ASSERT_TRUE(WaitStopped(c));
                  into = WhereStopped(c);
                  c.Send(debugclient::Request(kCmdResume));
              }),
              0)
        << output;
    EXPECT_EQ(over.at, (CodeAt{stepCode, line3}));
    EXPECT_EQ(afterOver.first, atBreak.first);       // the same frame
    EXPECT_EQ(afterOver.second, atBreak.first + 1);  // bump ran without a stop
    EXPECT_EQ(into.at, (CodeAt{bumpCode, 0}));
}

TEST_F(DebuggerWiring, DisconnectingWhileStoppedResumesWithoutBreakpoints) {
    BuildGame();
    const uint32_t line2 = LineOffset(step, 2);
    bool stopped = false, runsOn = false;
    EXPECT_EQ(RunWithTool(
                  [&](Client&) {
                      {
                          Client c;
                          ASSERT_TRUE(Attach(c));
                          ASSERT_TRUE(Learn(c));
                          ASSERT_TRUE(SendBreakpoint(c, stepCode + line2, true));
                          stopped = WaitStopped(c);
                      }  // leaves while the game is stopped
                      Client again;
                      ASSERT_TRUE(Attach(again));
                      runsOn = RunsOn(again, 5);
                  },
                  {"-debugserver", "0"}, false),
              0)
        << output;
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(runsOn);  // the breakpoint went with the first tool
}

TEST_F(DebuggerWiring, ConditionsAboveOneHalfOrFailingStopTheGame) {
    BuildGame();
    const uint32_t line2 = LineOffset(step, 2);
    const struct {
        const char* what;
        const char* code;
        bool stops;
    } cases[] = {
        {"0.5", "push.d 0.5\nconv.d.v\nret.v\n", false},
        {"0.51", "push.d 0.51\nconv.d.v\nret.v\n", true},
        {"a division by zero", "push.i 1\npush.i 0\ndiv.i.i\nconv.i.v\nret.v\n", true},
    };
    std::vector<bool> stopped;
    EXPECT_EQ(RunWithTool([&](Client& c) {
                  ASSERT_TRUE(Learn(c));
                  for (const auto& k : cases) {
                      ASSERT_TRUE(SendBreakpoint(c, stepCode + line2, true, CodeBody(k.code)));
                      // A condition that holds stops within a frame; one that
                      // does not lets the frames go by.
                      const bool stops = k.stops ? WaitStopped(c) : !RunsOn(c, 5);
                      stopped.push_back(stops);
                      SendBreakpoint(c, stepCode + line2, false);
                      c.Send(debugclient::Request(kCmdResume));
                  }
              }),
              0)
        << output;
    ASSERT_EQ(stopped.size(), std::size(cases));
    for (size_t i = 0; i < stopped.size(); ++i) EXPECT_EQ(stopped[i], cases[i].stops) << cases[i].what;
}

TEST_F(DebuggerWiring, AWatchReadsTheStoppedInstanceAndAFailingOneIsUnableToEvaluate) {
    BuildGame();
    const uint32_t line2 = LineOffset(step, 2);
    Bytes reply;
    float x = -1;
    EXPECT_EQ(RunWithTool([&](Client& c) {
                  ASSERT_TRUE(Learn(c));
                  ASSERT_TRUE(SendBreakpoint(c, stepCode + line2, true));
                  ASSERT_TRUE(WaitStopped(c));
                  x = MainXY(c).first;
                  Fields watches;
                  watches.U32(2);
                  watches.U32(7).Text("x * 2").Raw(CodeBody("push.v self.x\npush.i 2\nmul.i.v\nret.v\n", 1));
                  watches.U32(8).Text("1 / 0").Raw(CodeBody("push.i 1\npush.i 0\ndiv.i.i\nconv.i.v\nret.v\n"));
                  reply = c.Ask(kCmdWatches, watches.bytes);
                  SendBreakpoint(c, stepCode + line2, false);
                  c.Send(debugclient::Request(kCmdResume));
              }),
              0)
        << output;
    Reader r(reply, 8);
    EXPECT_EQ(r.U32(), kCmdWatches);
    EXPECT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.U32(), 7u);
    EXPECT_EQ(r.U32(), 0u);  // a number
    EXPECT_EQ(r.F64(), 2.0 * x);
    EXPECT_EQ(r.U32(), 8u);
    EXPECT_EQ(r.U32(), 1u);  // a string
    EXPECT_EQ(r.Text(), "Unable to evaluate");
    EXPECT_EQ(r.Left(), 0u);
    EXPECT_GT(x, 0);
}

TEST_F(DebuggerWiring, ARestartKeepsTheBreakpointsArmed) {
    BuildGame();
    const uint32_t line2 = LineOffset(step, 2);
    float xBefore = 0, xAfter = 0;
    Stop afterRestart;
    EXPECT_EQ(RunWithTool([&](Client& c) {
                  ASSERT_TRUE(Learn(c));
                  ASSERT_TRUE(SendBreakpoint(c, stepCode + line2, true));
                  ASSERT_TRUE(WaitStopped(c));
                  // Let a few frames pass first, so a fresh instance shows.
                  for (int i = 0; i < 3; ++i) {
                      const float x = MainXY(c).first;
                      c.Send(debugclient::Request(kCmdResume));
                      ASSERT_TRUE(debugclient::WaitFor([&] { return MainXY(c).first > x && IsStopped(c); }));
                  }
                  xBefore = MainXY(c).first;
                  c.Send(debugclient::Request(14));  // restart; it resumes the stopped game
                  ASSERT_TRUE(debugclient::WaitFor([&] { return MainXY(c).first < xBefore && IsStopped(c); }));
                  afterRestart = WhereStopped(c);
                  xAfter = MainXY(c).first;
                  SendBreakpoint(c, stepCode + line2, false);
                  c.Send(debugclient::Request(kCmdResume));
              }),
              0)
        << output;
    EXPECT_GE(xBefore, 4);
    EXPECT_EQ(xAfter, 1);  // the first frame of the restarted game
    EXPECT_EQ(afterRestart.at, (CodeAt{stepCode, line2}));
}

// A debug message the game shows while a tool is attached also reaches the
// tool's debug-event log.
TEST_F(DebuggerWiring, DebugMessagesReachTheToolsLog) {
    BuildGame();
    bool logged = false, whole = true;
    EXPECT_EQ(RunWithTool([&](Client& c) {
                  std::ofstream(dir_ + "/say") << "say";
                  logged = debugclient::WaitFor([&] {
                      std::vector<debugclient::LogLine> lines;
                      whole &= debugclient::ReadStatusLog(c.Ask(kCmdStatus, Fields().U32(6).S32(0).bytes), &lines);
                      for (const auto& [kind, text] : lines)
                          if (text == "said" && kind == 1) return true;
                      return false;
                  });
                  std::remove((dir_ + "/say").c_str());
              }),
              0)
        << output;
    EXPECT_TRUE(logged);
    EXPECT_TRUE(whole);
    EXPECT_NE(output.find("said\n"), std::string::npos) << output;  // and the console as before
}

// A fatal runtime error while a tool is attached waits in the paused loop
// with its message for the tool; once resumed, the error ends the game (an
// interpreter error: with exit code -1).
TEST_F(DebuggerWiring, AFatalErrorWaitsForTheToolThenEndsTheGame) {
    BuildGame();
    bool stopped = false;
    Stop atError;
    Bytes status, instance;
    // Errors go to the tool in place of the error dialog: a windowed run.
    EXPECT_EQ(RunInChildWithTool([&](Client& c) {
                  ASSERT_TRUE(Learn(c));
                  std::ofstream(dir_ + "/boom") << "boom";
                  // Watched through instance data: a status would drain the
                  // event log, and the first instance reply after the stop
                  // takes the error's message.
                  stopped = debugclient::WaitFor([&] {
                      instance = c.Ask(kCmdInstanceData, Fields().S32(0).bytes);
                      Reader r(instance, 12);
                      return r.U32() == 1;
                  });
                  Reader r(instance, 16);
                  r.U32();  // memory in use
                  r.U64();
                  atError.at.code = r.U64();
                  status = c.Ask(kCmdStatus, Fields().U32(5).S32(0).bytes);
                  c.Send(debugclient::Request(kCmdResume));
                  c.WaitClosed();
              }),
              255)  // an interpreter error ends the process with -1
        << output;
    EXPECT_TRUE(stopped);
    EXPECT_EQ(atError.at.code, stepCode);
    // The status reply's event log holds the game's debug event.
    Reader r(status, 12);
    EXPECT_EQ(r.U32(), 1u);  // stopped
    std::vector<debugclient::LogLine> lines;
    uint32_t tag = 0;
    EXPECT_TRUE(debugclient::ReadStatusLog(status, &lines, &tag));
    EXPECT_EQ(tag, 5u);
    bool logged = false;
    for (const auto& [kind, text] : lines) logged |= text == "boom";
    EXPECT_TRUE(logged);
    // The instance reply carries the error's report.
    const std::string text(instance.begin(), instance.end());
    EXPECT_NE(text.find("DoDiv :: Divide by zero"), std::string::npos) << text;
    EXPECT_NE(output.find("DoDiv :: Divide by zero"), std::string::npos) << output;
}

// ---------------------------------------------------------------------------
// Structures and buffers

TEST_F(DebuggerWiring, ListAndGridStoresShowInTheirSections) {
    BuildGame();
    Bytes stores[3], list, grid;
    EXPECT_EQ(RunWithTool([&](Client& c) {
                  stores[0] = c.Ask(kCmdSetElement, Fields().U32(0).U32(0).U32(1).U32(0).U32(0).F64(42.5).bytes);
                  stores[1] = c.Ask(kCmdSetElement, Fields().U32(5).U32(0).U32(2).U32(1).U32(1).Text("hi").bytes);
                  stores[2] = c.Ask(kCmdSetElement, Fields().U32(0).U32(9).U32(0).U32(0).U32(0).F64(1).bytes);
                  list = c.Ask(kCmdStructures, Fields().U32(1).U32(0).U32(0).U32(0).bytes);
                  grid = c.Ask(kCmdStructures, Fields().U32(2).U32(5).U32(0).S32(-1).U32(5).U32(0).U32(2).bytes);
              }),
              0)
        << output;
    const uint32_t written[] = {1, 1, 0};  // list 9 does not exist
    for (size_t i = 0; i < 3; ++i) {
        Reader r(stores[i], 8);
        EXPECT_EQ(r.U32(), kCmdSetElement) << i;
        EXPECT_EQ(r.U32(), written[i]) << i;
        EXPECT_EQ(stores[i].size(), 16u) << i;
    }
    {
        Reader r(list, 12);
        EXPECT_EQ(r.U32(), 1u);
        EXPECT_EQ(r.U32(), 0u);  // kind
        EXPECT_EQ(r.U32(), 0u);  // index
        EXPECT_EQ(r.U32(), 0u);  // start
        EXPECT_EQ(r.U32(), 3u);  // size
        EXPECT_EQ(r.U32(), 3u);  // entries
        const double values[] = {10, 42.5, 30};
        for (double v : values) {
            EXPECT_EQ(r.U32(), 0u);  // a number
            EXPECT_EQ(r.F64(), v);
        }
        EXPECT_EQ(r.Left(), 0u);
    }
    {
        // The whole grid (start -1, sent back as 0), then column 2 alone.
        Reader r(grid, 12);
        EXPECT_EQ(r.U32(), 2u);
        for (const uint32_t start : {0u, 2u}) {
            SCOPED_TRACE(start);
            EXPECT_EQ(r.U32(), 5u);
            EXPECT_EQ(r.U32(), 0u);
            EXPECT_EQ(r.U32(), start);
            EXPECT_EQ(r.U32(), 3u);  // width
            EXPECT_EQ(r.U32(), 2u);  // height
            const uint32_t columns = r.U32();
            ASSERT_EQ(columns, start == 0 ? 3u : 1u);
            for (uint32_t col = start; col < start + columns; ++col) {
                for (uint32_t row = 0; row < 2; ++row) {
                    const uint32_t kind = r.U32();
                    if (col == 2 && row == 1) {
                        EXPECT_EQ(kind, 1u);  // a string
                        EXPECT_EQ(r.Text(), "hi");
                    } else {
                        EXPECT_EQ(kind, 0u) << col << "," << row;
                        EXPECT_EQ(r.F64(), 0.0) << col << "," << row;
                    }
                }
            }
        }
        EXPECT_EQ(r.Left(), 0u);
    }
}

TEST_F(DebuggerWiring, ABufferPageComesWithItsBytes) {
    BuildGame();
    Bytes reply;
    EXPECT_EQ(RunWithTool([&](Client& c) {
                  reply = c.Ask(kCmdBuffers, Fields().S32(3).S32(0).U32(2).S32(0).U32(5).S32(4).U32(0).bytes);
              }),
              0)
        << output;
    Reader r(reply, 8);
    EXPECT_EQ(r.U32(), kCmdBuffers);
    EXPECT_EQ(r.U32(), 3u);
    for (int i = 0; i < 2; ++i) {  // page 2, and page 5 which is the last page too
        SCOPED_TRACE(i);
        EXPECT_EQ(r.U32(), 0u);     // buffer
        EXPECT_EQ(r.U32(), 2500u);  // size
        EXPECT_EQ(r.U32(), 0u);     // fixed
        EXPECT_EQ(r.U32(), 1u);     // alignment
        r.U32();                    // position
        EXPECT_EQ(r.U32(), 2048u);  // offset
        EXPECT_EQ(r.U32(), 452u);   // length
        const Bytes page = r.Block(452);
        ASSERT_EQ(page.size(), 452u);
        Bytes expected(452, 7);
        expected.front() = 171;
        expected.back() = 99;
        EXPECT_EQ(page, expected);
    }
    EXPECT_EQ(r.U32(), 4u);  // no buffer 4
    EXPECT_EQ(r.U32(), 0xFFFFFFFFu);
    EXPECT_EQ(r.Left(), 0u);
}

// ---------------------------------------------------------------------------
// Malformed requests

TEST_F(DebuggerWiring, MalformedRequestsLeaveTheGameRunning) {
    BuildGame();
    const uint32_t line2 = LineOffset(step, 2);
    struct Case {
        const char* what;
        Bytes bytes;
        bool closes;  // the connection goes; a new tool attaches
    };
    std::vector<std::pair<std::string, bool>> results;
    EXPECT_EQ(RunWithTool(
                  [&](Client&) {
                      auto tool = std::make_unique<Client>();
                      ASSERT_TRUE(Attach(*tool));
                      ASSERT_TRUE(Learn(*tool));
                      Fields shortLength;
                      shortLength.U32(debugclient::kMarker).U32(44).U32(12).U32(kCmdStatus);
                      Fields hugeLength;
                      hugeLength.U32(debugclient::kMarker).U32(44).U32(0x7FFFFFF0u).U32(kCmdStatus);
                      const Case cases[] = {
                          {"length under 16", shortLength.bytes, true},
                          {"length over the cap", hugeLength.bytes, true},
                          {"status without its fields", debugclient::Request(kCmdStatus), false},
                          {"count past the end", debugclient::Request(kCmdBuiltins, Fields().U32(1000).U32(mainId).bytes), false},
                          {"text past the end",
                           debugclient::Request(kCmdSetElement, Fields().U32(0).U32(0).U32(0).U32(0).U32(1).U32(500).bytes),
                           false},
                          {"stale object reference",
                           debugclient::Request(8, Fields().U32(1).U64(0x7FFF12345670ull).bytes), false},
                          {"stale array reference",
                           debugclient::Request(12, Fields().U32(1).U64(0x7FFF12345670ull).S32(0).bytes), false},
                          {"breakpoint inside an instruction",
                           debugclient::Request(kCmdBreakpoints, Fields().U32(1).U64(stepCode + line2 + 2).U32(1).U32(0).bytes),
                           false},
                          {"breakpoint outside the code",
                           debugclient::Request(kCmdBreakpoints, Fields().U32(1).U64(0x1000).U32(1).U32(0).bytes), false},
                          {"nested batch", debugclient::Request(kCmdBatch, Fields().S32(1).S32(kCmdBatch).S32(1).S32(15).bytes),
                           false},
                          {"unknown command", debugclient::Request(99), false},
                      };
                      for (const Case& k : cases) {
                          tool->Send(k.bytes);
                          bool ok;
                          if (k.closes) {
                              ok = tool->WaitClosed();
                              tool = std::make_unique<Client>();
                              ok = Attach(*tool) && ok;
                          } else {
                              // Whatever the reply, the stream stays in step:
                              // drain it, then a status still answers.
                              while (!tool->Quiet(100) && tool->IsOpen() && !tool->ReadReply(500).empty()) {
                              }
                              ok = tool->IsOpen();
                          }
                          ok = ok && RunsOn(*tool);
                          results.emplace_back(k.what, ok);
                      }
                  },
                  {"-debugserver", "0"}, false),
              0)
        << output;
    ASSERT_FALSE(results.empty());
    for (const auto& [what, ok] : results) EXPECT_TRUE(ok) << what;
}

}  // namespace wiring_debugger
