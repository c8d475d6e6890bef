// libFuzzer target: any request a debugging tool could send, handed to the
// debugger's packet handler while a small bytecode game (written with the
// data-file writer, with its debug side file) is loaded and in its first
// room with a list, map, stack, queue, priority queue, grid and buffer. The
// input's first byte is the command, the rest its fields; the handler gets
// the whole packet behind a correct header, as the stream cutter delivers
// it. Replies go to a socket pair whose far end is drained after each input.
// Whatever the bytes, the handler must answer or drop the request without a
// read outside the packet or a touch of memory the peer named.
//
// Two commands are bent towards what matters in them. Breakpoint positions
// are taken as offsets into the Step event's live block, so instruction
// starts, middles and ends are all met. A watch body is read, linked and
// checked, but not run: code that passes the checker may still loop for
// ever, which is the tool's own business, not the handler's.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/buffer/Buffer.h"
#include "engine/code/CodeEntry.h"
#include "engine/code/RunState.h"
#include "engine/debugger/DebugCode.h"
#include "engine/debugger/Debugger.h"
#include "engine/net/Socket.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Mutex.h"
#include "engine/runner/CollisionServices.h"
#include "engine/runner/CommandLine.h"
#include "engine/runner/EngineDefaults.h"
#include "engine/runner/GraphicsDevice.h"
#include "engine/runner/Restart.h"
#include "engine/runner/RunnerConsoles.h"
#include "engine/runner/RunnerMain.h"
#include "engine/runner/RunnerServices.h"
#include "engine/runner/StartUp.h"
#include "engine/system/RunnerFiles.h"
#include "engine/system/RunnerPaths.h"
#include "engine/vm/VMDebug.h"
#include "tools/datafile/BytecodeAssembler.h"
#include "tools/datafile/GameDescription.h"
#include "tools/datafile/WriteResources.h"
#include "tools/datafile/ZnDebugWriter.h"

namespace {

// Script 0 and o_main's events. Create makes one structure of each kind
// (index 0 each) and a 3000-byte buffer; Step calls the script.
const char* kBump = ".line 1\npush.v self.argument0\npush.i 1\nadd.i.v\nret.v\n";
const char* kCreate =
    ".line 1\n"
    "call.i ds_list_create(0)\npopz.v\n"
    "push.s \"one\"\nconv.s.v\npush.i 0\nconv.i.v\ncall.i ds_list_add(2)\npopz.v\n"
    "push.i 2\nconv.i.v\npush.i 0\nconv.i.v\ncall.i ds_list_add(2)\npopz.v\n"
    ".line 2\n"
    "call.i ds_map_create(0)\npopz.v\n"
    "push.i 5\nconv.i.v\npush.s \"key\"\nconv.s.v\npush.i 0\nconv.i.v\ncall.i ds_map_add(3)\npopz.v\n"
    ".line 3\n"
    "call.i ds_stack_create(0)\npopz.v\n"
    "push.i 1\nconv.i.v\npush.i 0\nconv.i.v\ncall.i ds_stack_push(2)\npopz.v\n"
    "call.i ds_queue_create(0)\npopz.v\n"
    "push.i 1\nconv.i.v\npush.i 0\nconv.i.v\ncall.i ds_queue_enqueue(2)\npopz.v\n"
    "call.i ds_priority_create(0)\npopz.v\n"
    "push.i 3\nconv.i.v\npush.i 1\nconv.i.v\npush.i 0\nconv.i.v\ncall.i ds_priority_add(3)\npopz.v\n"
    ".line 4\n"
    "push.i 4\nconv.i.v\npush.i 5\nconv.i.v\ncall.i ds_grid_create(2)\npopz.v\n"
    "push.i 1\nconv.i.v\npush.i 0\nconv.i.v\npush.i 3000\nconv.i.v\ncall.i buffer_create(3)\npopz.v\n";
const char* kStep =
    ".line 1\npush.v self.x\npush.i 1\nadd.i.v\npop.v.v self.x\n"
    ".line 2\npush.v self.x\ncall.i 100000(1)\npop.v.v self.y\n";

void FillLink(CodeLinkRecord*) {}
void Quiet(const char*) {}

bool AddEntry(BytecodeLinkDesc* link, std::vector<std::string>* names, const char* name, const char* text,
              uint16_t args) {
    std::string error;
    if (!Bytecode_AssembleEntry(link, name, text, &error, 4, args, std::string(text))) return false;
    names->push_back(name);
    return true;
}

// Writes the game and its side file into a new folder; the game's path.
std::string WriteGame() {
    char folder[] = "/tmp/fuzz_debug_XXXXXX";
    if (!::mkdtemp(folder)) std::abort();
    GameDescription desc;
    desc.header.gameName = "debugfuzz";
    desc.header.projectName = "debugfuzz";
    desc.header.infoFlags |= 1u << 15;  // the newer runtime
    ResourceSections resources;
    BytecodeLinkDesc link;
    link.codeLocals = std::vector<uint8_t>(8, 0);
    std::vector<std::string> names;
    // The newer runtime runs each script file once at start: bump lies in
    // a file of its own as a child function, so it runs only when called
    // (it needs its argument). The file's entry comes last, so the seeds'
    // code indices name the same code.
    resources.scripts.push_back(ScriptDesc{"bump", false, {}});
    resources.scripts.push_back(ScriptDesc{"library", false, CodeRef("tsl_Script_library")});
    if (!AddEntry(&link, &names, "tsl_Script_bump", kBump, 1)) std::abort();
    link.entries.back().parent = "tsl_Script_library";
    if (!AddEntry(&link, &names, "tsl_Object_o_main_Create_0", kCreate, 0) ||
        !AddEntry(&link, &names, "tsl_Object_o_main_Step_0", kStep, 0) ||
        !AddEntry(&link, &names, "tsl_Script_library", "exit.i\n", 0))
        std::abort();
    ObjectDesc main;
    main.name = "o_main";
    for (int32_t type : {0, 3}) {
        ObjectEventDesc event;
        event.type = type;
        event.code = CodeRef(type == 0 ? "tsl_Object_o_main_Create_0" : "tsl_Object_o_main_Step_0");
        main.events.push_back(event);
    }
    resources.objects.push_back(main);
    RoomDesc room;
    room.name = "r_start";
    room.width = 64;
    room.height = 64;
    RoomInstanceDesc instance;
    instance.object = ResourceRef("o_main");
    instance.id = static_cast<int32_t>(desc.header.lastInstanceId) + 1;
    room.instances.push_back(instance);
    resources.rooms.push_back(room);
    desc.header.roomOrder.push_back("r_start");
    desc.codeNames = names;
    desc.bytecode = link;
    AddResourceSections(desc, resources);
    const std::string path = std::string(folder) + "/game.win";
    std::string error;
    if (!WriteGameDataFile(desc, path, &error)) std::abort();
    if (!ZnDebug_WriteFile(ZnDebug_FromBytecode(link), ZnDebug_PathFor(path), &error)) std::abort();
    return path;
}

// The start-up as the runner's entry does it, without the main loop: the
// game is loaded and its first room entered.
void StartGame(const std::string& path) {
    Runner_InstallProcessServices();
    std::string game = path;
    char runner[] = "runner", gameSwitch[] = "-game", headless[] = "-headless", server[] = "-debugserver", port[] = "0";
    char* argv[] = {runner, gameSwitch, game.data(), headless, server, port};
    char* commandLine = nullptr;
    const char* bad = nullptr;
    if (!Runner_JoinArguments(6, argv, &commandLine, &bad)) std::abort();
    Runner_SetCommandLine(commandLine);
    MM_FREE(commandLine);
    Runner_SetLinkFill(FillLink);
    RestartRequested = 0;
    FirstPass = 1;
    Runner_FindDefaultDataFile();
    Runner_ParseCommandLine(Runner_CommandLine());
    RunnerConsoles_Apply();
    Runner_ApplyDisplayPlatform(g_Headless);
    Runner_MakeDataFilePathFull();
    if (!Runner_EarlyInit()) std::abort();
    Runner_StartUp();
    if (RunState != 1) std::abort();
}

struct Peer {
    znSocket* client = nullptr;
    int far = -1;
    uint64_t stepBlock = 0;  // the Step event's bytecode
};

uint64_t StepBlock() {
    for (const CCode* code = Code_LiveHead(); code; code = code->next) {
        if (code->name && std::strcmp(code->name, "tsl_Object_o_main_Step_0") == 0 && code->bytecode)
            return reinterpret_cast<uintptr_t>(code->bytecode->code);
    }
    std::abort();
}

Peer Setup() {
    StartGame(WriteGame());
    DebugOutput_SetHook(Quiet);
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) != 0) std::abort();
    Peer peer;
    peer.client = new znSocket(pair[0], kSocketTcp, false);
    peer.client->isDebugger = true;
    peer.client->debugBuffer = new Buffer_Standard(kDebugBufferSize, kBufferGrow, 1);
    peer.far = pair[1];
    peer.stepBlock = StepBlock();
    return peer;
}

void Drain(const Peer& peer) {
    uint8_t sink[65536];
    do {
        while (::recv(peer.far, sink, sizeof sink, MSG_DONTWAIT) > 0) {
        }
    } while (peer.client->sendQueue.length > 0 && peer.client->FlushSends());
}

void PutWord(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t GetWord(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// Command 9's entries (u64 position, u32 set, u32 size, size bytes) after
// the count at `at`: each position gets the block's address added, as far as
// the entries are whole.
void RelocateBreakpoints(std::vector<uint8_t>& packet, size_t at, uint64_t block) {
    if (packet.size() - at < 4) return;
    const uint32_t count = GetWord(packet.data() + at);
    at += 4;
    for (uint32_t i = 0; i < count && packet.size() - at >= 16; ++i) {
        uint64_t position = GetWord(packet.data() + at) | (uint64_t{GetWord(packet.data() + at + 4)} << 32);
        position += block;
        for (int b = 0; b < 8; ++b) packet[at + static_cast<size_t>(b)] = static_cast<uint8_t>(position >> (8 * b));
        const uint32_t size = GetWord(packet.data() + at + 12);
        at += 16;
        if (size > packet.size() - at) return;
        at += size;
    }
}

// A watch request's entries: id, name, body; each body read and linked.
void ReadWatches(std::vector<uint8_t>& packet) {
    IBuffer request(packet.data(), static_cast<int32_t>(packet.size()), kBufferFixed, 1, false);
    request.usedSize = static_cast<int32_t>(packet.size());
    request.position = 16;
    if (request.size - request.position < 4) return;
    const uint32_t count = GetWord(packet.data() + request.position);
    request.position += 4;
    for (uint32_t i = 0; i < count && request.size - request.position >= 8; ++i) {
        request.position += 4;  // the watch id
        const uint32_t name = GetWord(packet.data() + request.position);
        if (name > static_cast<uint32_t>(request.size - request.position - 4)) return;
        request.position += 4 + static_cast<int32_t>(name);
        const int32_t before = request.position;
        DebugCode code;
        const bool linked = Debug_ReadCode(&request, &code);
        Debug_FreeCode(&code);
        if (!linked && request.position == before) return;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Peer peer = Setup();
    if (size < 1 || size > (1u << 20)) return 0;
    std::vector<uint8_t> packet;
    PutWord(packet, kDebugPacketMarker);
    PutWord(packet, kDebugPacketWord);
    PutWord(packet, static_cast<uint32_t>(16 + size - 1));
    PutWord(packet, data[0]);
    packet.insert(packet.end(), data + 1, data + size);
    if (data[0] == 10) {
        ReadWatches(packet);
        return 0;
    }
    if (data[0] == 9) RelocateBreakpoints(packet, 16, peer.stepBlock);
    peer.client->debugBuffer->Seek(kBufferSeekStart, 0);
    Debug_ProcessPacket(peer.client, peer.client->debugBuffer, packet.data(), static_cast<int32_t>(packet.size()));
    Drain(peer);
    // Every input starts from the same game: no breakpoints, not stopped, no step.
    VM_Breakpoints_RestoreCode();
    Debug_ClearBreakpoints();
    g_VMBreakpointsDisabled = false;
    VM_ClearStep();
    DebuggerState& state = Debugger_State();
    state.stopped = false;
    state.quitRequested = false;
    return 0;
}
