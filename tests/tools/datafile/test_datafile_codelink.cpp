// The link record's binding and the bytecode link chunks (CODE, FUNC, VARI).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "engine/datafile/GameHeader.h"
#include "tests/tools/datafile/DataFileTestSupport.h"

namespace datafile_codelink {

using dftest::ChunkData;
using dftest::Get32;
using dftest::LoadTest;

// ---------------------------------------------------------------------------
// Services that record what the binding asks

struct Calls {
    std::vector<std::string> log;
    std::map<std::string, int32_t> ids;  // the variable-id list of globalFind
};
Calls g_calls;

void InitTables(int32_t g, int32_t i, int32_t l) {
    g_calls.log.push_back("init " + std::to_string(g) + " " + std::to_string(i) + " " + std::to_string(l));
}
int32_t Resolve(const char* name, int32_t kind, int32_t index) {
    g_calls.log.push_back("resolve " + std::string(name) + " " + std::to_string(kind) + " " + std::to_string(index));
    if (std::string(name) == "unknown_var") return -1;
    return 100000 + index;
}
void AddGlobal(const char* name) { g_calls.log.push_back("global " + std::string(name)); }
int32_t BuiltinVar(const char* name) { return std::string(name) == "x" ? 7 : -1; }
int32_t GlobalFind(const char* name) {
    if (std::string(name) == "x") return 7;
    auto it = g_calls.ids.find(name);
    if (it != g_calls.ids.end()) return it->second;
    const int32_t id = 100000 + int32_t(g_calls.ids.size());
    g_calls.ids[name] = id;
    return id;
}
int32_t FunctionFind(const char* name) {
    if (std::string(name) == "instance_create_depth") return 12;
    if (std::string(name) == "f") return 77;
    return -1;
}
std::vector<uint64_t> g_localsAt;
void Locals(DataReader&, uint64_t offset, uint64_t length) {
    g_localsAt.push_back(offset);
    g_localsAt.push_back(length);
}
std::vector<std::string> g_loadErrors;
void LoadError(const char* text) { g_loadErrors.emplace_back(text); }

CodeLinkServices RecordingServices() {
    CodeLinkServices s{};
    s.initTables = InitTables;
    s.resolveVariable = Resolve;
    s.addGlobalName = AddGlobal;
    s.builtinVariableFind = BuiltinVar;
    s.globalFind = GlobalFind;
    s.functionFind = FunctionFind;
    s.readCodeLocals = Locals;
    s.loadError = LoadError;
    return s;
}

class CodeLinkTest : public LoadTest {
protected:
    void SetUp() override {
        LoadTest::SetUp();
        g_calls = Calls{};
        g_localsAt.clear();
        g_loadErrors.clear();
        const CodeLinkServices s = RecordingServices();
        CodeLink_SetServices(&s);
    }
};

VariableRefEntry g_va{"a", 0}, g_vb{"b", 1}, g_vc{"c", 2}, g_vx{"x", -1}, g_vy{"y", -1}, g_vx2{"x", 9};
VariableRefEntry* g_vars[] = {&g_va, &g_vb, &g_vc, &g_vx, &g_vy, &g_vx2, nullptr};
BuiltinRefEntry g_f1{"instance_create_depth", 0}, g_f2{"no_such_function", 0};
BuiltinRefEntry* g_builtins[] = {&g_f1, &g_f2, nullptr};
int32_t g_globalCount = 2, g_instanceCount = 3;

void FillTables(CodeLinkRecord* r) {
    g_va.slot = 0;
    g_vb.slot = 1;
    g_vc.slot = 2;
    g_vx.slot = g_vy.slot = -1;
    g_vx2.slot = 9;
    r->globalCount = g_globalCount;
    r->instanceCount = g_instanceCount;
    r->codeCount = 3;
    r->variables = g_vars;
    r->builtins = g_builtins;
    r->functions = dftest::g_rows;
}

struct GlobalSteps {
    static inline std::vector<std::string> log;
    static inline bool exists = false;
    static void Create(int32_t capacity, bool newRuntime) {
        log.push_back("global instance " + std::to_string(capacity) + (newRuntime ? " new" : ""));
        exists = true;
    }
    static bool Exists() { return exists; }
};

bool LoadWithTables(const std::vector<uint8_t>& bytes) {
    CodeLink_Create(FillTables);
    GameData_SetImageCopy(bytes.data(), bytes.size());
    Code_Load(GameData_Image(), GameData_ImageSize());
    return LoadGameData();
}

TEST_F(CodeLinkTest, VariablesAreBoundByNameInTheStartUpOrder) {
    GlobalSteps::log.clear();
    GlobalSteps::exists = false;
    GameDataSteps steps{};
    steps.createGlobalInstance = GlobalSteps::Create;
    steps.globalInstanceExists = GlobalSteps::Exists;
    GameData_SetSteps(&steps);
    ASSERT_TRUE(LoadWithTables(Write(GameDescription{})));
    EXPECT_EQ(g_calls.log, (std::vector<std::string>{"init 2 3 0", "resolve a -1 0", "resolve b -1 1",
                                                     "resolve c -1 2", "global a", "global b"}));
    EXPECT_EQ(GlobalSteps::log, (std::vector<std::string>{"global instance 3"}));
    // After the walk every slot comes from the variable-id list, in table order.
    EXPECT_EQ(g_va.slot, 100000);
    EXPECT_EQ(g_vb.slot, 100001);
    EXPECT_EQ(g_vc.slot, 100002);
    EXPECT_EQ(g_vx.slot, 7);
    EXPECT_EQ(g_vy.slot, 100003);
    EXPECT_EQ(g_vx2.slot, 7);  // named like a built-in: the built-in's index, though its slot was not -1
    EXPECT_EQ(g_f1.index, 12);
    EXPECT_EQ(g_f2.index, -1);  // unknown names are not reported here
}

TEST_F(CodeLinkTest, AnExistingGlobalInstanceKeepsTheGlobalCount) {
    GameDataSteps steps{};
    steps.globalInstanceExists = GlobalSteps::Exists;
    GameData_SetSteps(&steps);
    GlobalSteps::exists = false;
    ASSERT_TRUE(LoadWithTables(Write(GameDescription{})));  // the runner's global count becomes 2
    GlobalSteps::exists = true;
    g_calls.log.clear();
    g_globalCount = 5;
    const bool ok = LoadWithTables(Write(GameDescription{}));
    g_globalCount = 2;
    ASSERT_TRUE(ok);
    EXPECT_EQ(g_calls.log[0], "init 2 3 0");  // not 5: the global instance already holds the globals
}

TEST_F(CodeLinkTest, CountsBeyondTheTableStopAtItsEnd) {
    g_instanceCount = 50;
    g_globalCount = 40;
    const bool ok = LoadWithTables(Write(GameDescription{}));
    g_instanceCount = 3;
    g_globalCount = 2;
    ASSERT_TRUE(ok);
    size_t resolves = 0, globals = 0;
    for (const auto& l : g_calls.log) {
        resolves += l.rfind("resolve", 0) == 0;
        globals += l.rfind("global", 0) == 0;
    }
    EXPECT_EQ(resolves, 6u);
    EXPECT_EQ(globals, 6u);
}

TEST_F(CodeLinkTest, CodeIndicesBindByPosition) {
    dftest::g_rows[2] = ScriptTableEntry{"tsl_Script_Third", nullptr, nullptr};
    CodeLink_Create(FillTables);
    EXPECT_TRUE(CodeLink_HasCompiledCode());
    EXPECT_EQ(CodeLink_CodeCount(), 3);
    ASSERT_NE(CodeLink_Row(2), nullptr);
    EXPECT_STREQ(CodeLink_Row(2)->name, "tsl_Script_Third");
    EXPECT_EQ(CodeLink_Row(3), nullptr);
    EXPECT_EQ(CodeLink_Row(-1), nullptr);
}

TEST_F(CodeLinkTest, CodeListsNameTheirCodeAndResolveToIndices) {
    GameDescription d;
    d.codeNames = {"tsl_Script_A", "tsl_Script_B", "tsl_Object_o_Main_Create_0"};
    d.globalInitCode = std::vector<std::string>{"tsl_Object_o_Main_Create_0", "tsl_Script_A"};
    d.gameEndCode = std::vector<std::string>{};
    ASSERT_TRUE(Load(Write(d), 3));
    ASSERT_EQ(CodeLink_GlobalInitList().count, 2u);
    EXPECT_EQ(CodeLink_GlobalInitList().Get(0), 2);
    EXPECT_EQ(CodeLink_GlobalInitList().Get(1), 0);
    EXPECT_EQ(CodeLink_GameEndList().count, 0u);

    d.globalInitCode = std::vector<std::string>{"tsl_Script_Missing"};
    std::vector<uint8_t> bytes;
    std::string errors;
    EXPECT_FALSE(WriteGameDataBytes(d, &bytes, &errors));
    EXPECT_NE(errors.find("unknown code \"tsl_Script_Missing\""), std::string::npos) << errors;
}

// ---------------------------------------------------------------------------
// Bytecode link chunks

std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> b;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(w >> (8 * i)));
    return b;
}

uint32_t CodeWord(int32_t entry, uint32_t byteOffset, bool newFormat) {
    const uint8_t* image = GameData_Image();
    const uint32_t e = CodeLink_CodeEntryOffset(entry);
    uint64_t code = e + 8;
    if (newFormat) code = e + 12 + int32_t(DataReader::LoadU32(image + e + 12));
    return DataReader::LoadU32(image + code + byteOffset);
}

TEST_F(CodeLinkTest, OldFormatBytecodeIsRemappedInPlace) {
    GameDescription d;
    d.header.formatVersion = 14;
    BytecodeLinkDesc b;
    // 0x11: an old comparison (becomes opcode 21, kind 1); 0x41 with a double
    // operand whose bytes look like opcodes and must be skipped; 0x1F stays 31.
    b.entries.push_back({"tsl_Script_a", Words({0x11000000, 0x41000000, 0x11111111, 0x11111111, 0x1F000000}), 0, 0});
    b.entries.push_back({"tsl_Script_b", Words({0x96000000}), 0, 0});  // bits 29-31 kept
    d.bytecode = b;
    d.globalInitCode = std::vector<std::string>{};
    ASSERT_TRUE(Load(Write(d)));  // no compiled code: the CODE entries are the code
    EXPECT_FALSE(CodeLink_HasCompiledCode());
    EXPECT_EQ(CodeLink_CodeCount(), 2);
    EXPECT_TRUE(ConsoleHas("Code_Load()\n"));
    EXPECT_EQ(CodeWord(0, 0, false), 0x15000100u);
    EXPECT_EQ(CodeWord(0, 4, false), 0x45000000u);
    EXPECT_EQ(CodeWord(0, 8, false), 0x11111111u);
    EXPECT_EQ(CodeWord(0, 12, false), 0x11111111u);
    EXPECT_EQ(CodeWord(0, 16, false), 0x1F000000u);
    EXPECT_EQ(CodeWord(1, 0, false), 0x95008600u);  // 0x96: top bits 100, old 22 -> 21, kind 0x96 - 16
}

TEST_F(CodeLinkTest, NewFormatBytecodeIsLeftAsItIs) {
    GameDescription d;
    d.header.formatVersion = 17;
    BytecodeLinkDesc b;
    b.entries.push_back({"tsl_Script_a", Words({0x11000000, 0xDEADBEEF}), 3, 2});
    d.bytecode = b;
    ASSERT_TRUE(Load(Write(d)));
    EXPECT_EQ(CodeWord(0, 0, true), 0x11000000u);
    EXPECT_EQ(CodeWord(0, 4, true), 0xDEADBEEFu);
    const uint32_t e = CodeLink_CodeEntryOffset(0);
    EXPECT_EQ(DataReader::LoadU16(GameData_Image() + e + 8), 3);
    EXPECT_EQ(DataReader::LoadU16(GameData_Image() + e + 10), 2);
}

TEST_F(CodeLinkTest, FunctionOccurrencesAreReplacedByTheFunctionIndex) {
    for (uint8_t version : {14, 17}) {
        GameDescription d;
        d.header.formatVersion = version;
        BytecodeLinkDesc b;
        b.entries.push_back({"a", Words({0xD9000000, 0, 0x80000000, 0xD9000000, 0, 0xAAAAAAAA}), 0, 0});
        b.entries.push_back({"b", Words({0xD9000000, 0}), 0, 0});
        b.functions.push_back({"f", {{"a", 0}, {"b", 0}, {"a", 12}}});
        b.codeLocals = Words({0, 0});
        d.bytecode = b;
        g_localsAt.clear();
        ASSERT_TRUE(Load(Write(d))) << int(version) << dftest::g_console;
        const bool newFormat = version > 14;
        EXPECT_EQ(CodeWord(0, 4, newFormat), 77u);
        EXPECT_EQ(CodeWord(1, 4, newFormat), 77u);
        EXPECT_EQ(CodeWord(0, 16, newFormat), 77u);
        EXPECT_EQ(CodeWord(0, 20, newFormat), 0xAAAAAAAAu);
        if (newFormat) {
            uint32_t funcLength = 0;
            const size_t func = ChunkData(std::vector<uint8_t>(GameData_Image(), GameData_Image() + GameData_ImageSize()),
                                          "FUNC", &funcLength);
            ASSERT_EQ(g_localsAt.size(), 2u);
            EXPECT_EQ(g_localsAt[0], func + 4 + 12);
            EXPECT_EQ(g_localsAt[1], 8u);
        }
    }
}

TEST_F(CodeLinkTest, AnUnknownFunctionStopsTheGame) {
    GameDescription d;
    d.header.formatVersion = 17;
    BytecodeLinkDesc b;
    b.entries.push_back({"a", Words({0xD9000000, 0}), 0, 0});
    b.functions.push_back({"nope", {{"a", 0}}});
    d.bytecode = b;
    EXPECT_FALSE(Load(Write(d)));
    EXPECT_EQ(g_loadErrors, (std::vector<std::string>{"Error on load\nUnable to find function nope\n"}));
}

TEST_F(CodeLinkTest, NewFormatVariablesSizeTheTablesAndPatchTheirChains) {
    GameDescription d;
    d.header.formatVersion = 17;
    BytecodeLinkDesc b;
    b.entries.push_back({"a", Words({0xC0000000, 0xA0000000, 0xC0000000, 0x50000000}), 0, 0});
    b.variables.push_back({"hp", -1, 4, {{"a", 0}, {"a", 8}}});
    b.variables.push_back({"score", -5, -6, {}});  // index -6: found by name
    b.globalCount = 3;
    b.instanceCount = 0;  // means 2
    b.localCount = 1;
    d.bytecode = b;
    ASSERT_TRUE(Load(Write(d)));
    EXPECT_TRUE(ConsoleHas("VARI_Load()\ngot 3 global variables\ngot 2 instance variables\ngot 1 local variables\n"));
    EXPECT_EQ(g_calls.log[0], "init 3 2 1");
    EXPECT_NE(std::find(g_calls.log.begin(), g_calls.log.end(), "resolve hp -1 4"), g_calls.log.end());
    EXPECT_NE(std::find(g_calls.log.begin(), g_calls.log.end(), "resolve score -6 -6"), g_calls.log.end());
    // Top four bits kept, the id in the low 28.
    EXPECT_EQ(CodeWord(0, 4, true), 0xA0000000u | 100004u);
    EXPECT_EQ(CodeWord(0, 12, true), 0x50000000u | 100004u);
    EXPECT_GT(GameData_VariWords(), 0u);
}

TEST_F(CodeLinkTest, NewRuntimeRegistersArgumentsFirst) {
    GameDescription d;
    d.header.formatVersion = 17;
    d.header.infoFlags = kInfoNewRuntime;
    BytecodeLinkDesc b;
    b.entries.push_back({"a", Words({0xC0000000, 0}), 0, 0});
    b.variables.push_back({"arguments", -6, -6, {{"a", 0}}});
    b.variables.push_back({"filler", -1, 1, {}});
    d.bytecode = b;
    ASSERT_TRUE(Load(Write(d)));
    const auto first = std::find(g_calls.log.begin(), g_calls.log.end(), "resolve arguments -1 10000000");
    ASSERT_NE(first, g_calls.log.end());
    EXPECT_NE(std::find(first + 1, g_calls.log.end(), "resolve arguments -1 10000000"), g_calls.log.end());
}

TEST_F(CodeLinkTest, OldFormatVariableChainsUseTwentyNineBitSignedDistances) {
    GameDescription d;
    d.header.formatVersion = 14;
    BytecodeLinkDesc b;
    // push.v with a 4-byte variable operand (type 5): opcode 0xC0 is the same in both numberings.
    b.entries.push_back({"a", Words({0xC0050000, 0xE0000000, 0xC0050000, 0x20000000, 0xC0050000, 0}), 0, 0});
    // Visited backwards: the distances are negative, and their sign reaches bit 28.
    b.variables.push_back({"lives", -6, -6, {{"a", 16}, {"a", 8}, {"a", 0}}});
    b.variables.push_back({"pad1", -6, -6, {}});
    b.variables.push_back({"pad2", -6, -6, {}});  // three records: at least 32 bytes
    d.bytecode = b;
    ASSERT_TRUE(Load(Write(d)));
    const uint32_t id = uint32_t(g_calls.ids.at("lives"));
    EXPECT_EQ(CodeWord(0, 20, false), 0x10000000u | id);
    EXPECT_EQ(CodeWord(0, 12, false), 0x30000000u | id);
    EXPECT_EQ(CodeWord(0, 4, false), 0xE0000000u | id);
}

TEST_F(CodeLinkTest, AShortVariableChunkIsIgnored) {
    GameDescription d;
    d.header.formatVersion = 17;
    BytecodeLinkDesc b;
    b.entries.push_back({"a", Words({0, 0}), 0, 0});
    d.bytecode = b;
    d.rawChunks.push_back({"VARI", Words({1, 2, 3, 0, 0, 0, 0})});  // 28 bytes
    ASSERT_TRUE(Load(Write(d)));
    for (const auto& l : g_calls.log) EXPECT_NE(l.rfind("init", 0), 0u) << l;
}

TEST_F(CodeLinkTest, AnOccurrenceCountThatCannotFitIsCorrupt) {
    GameDescription d;
    d.header.formatVersion = 17;
    BytecodeLinkDesc b;
    b.entries.push_back({"a", Words({0xC0000000, 0}), 0, 0});
    b.variables.push_back({"v", -1, 0, {{"a", 0}}});
    b.variables.push_back({"w", -1, 1, {}});
    d.bytecode = b;
    auto bytes = Write(d);
    const size_t vari = ChunkData(bytes, "VARI");
    dftest::Put32(bytes, vari + 12 + 12, 0x7FFFFFFF);
    EXPECT_FALSE(Load(bytes));
    EXPECT_TRUE(ConsoleHas("Data file chunk VARI: v: 2147483647 occurrences cannot fit in the file"));
}

TEST_F(CodeLinkTest, VariableCountsNoFileCouldHoldAreCorrupt) {
    for (uint32_t bad : {0x7FFFFFFFu, 0xFFFFFFFFu}) {
        GameDescription d;
        d.header.formatVersion = 17;
        BytecodeLinkDesc b;
        b.entries.push_back({"a", Words({0xC0000000, 0}), 0, 0});
        b.variables.push_back({"v", -1, 0, {}});
        b.variables.push_back({"w", -1, 1, {}});
        b.globalCount = 1;
        b.instanceCount = 1;
        d.bytecode = b;
        auto bytes = Write(d);
        dftest::Put32(bytes, ChunkData(bytes, "VARI") + 4, bad);
        dftest::g_console.clear();
        EXPECT_FALSE(Load(bytes));
        EXPECT_TRUE(ConsoleHas("Data file chunk VARI: variable counts 1, " + std::to_string(int32_t(bad)) +
                               ", 0 are not possible"))
            << dftest::g_console;
        for (const auto& l : g_calls.log) EXPECT_NE(l.rfind("init", 0), 0u) << l;
    }
}

TEST_F(CodeLinkTest, AnOccurrenceOutsideTheFileIsCorrupt) {
    GameDescription d;
    d.header.formatVersion = 17;
    BytecodeLinkDesc b;
    b.entries.push_back({"a", Words({0xD9000000, 0}), 0, 0});
    b.functions.push_back({"f", {{"a", 0}}});
    d.bytecode = b;
    auto bytes = Write(d);
    const size_t func = ChunkData(bytes, "FUNC");
    dftest::Put32(bytes, func + 4 + 8, uint32_t(bytes.size()) - 6);
    EXPECT_FALSE(Load(bytes));
    EXPECT_TRUE(ConsoleHas("Data file chunk FUNC: function occurrence"));
}

TEST_F(CodeLinkTest, BytecodeCodeIndicesAreCheckedAgainstTheCodeChunk) {
    GameDescription d;
    d.header.formatVersion = 17;
    BytecodeLinkDesc b;
    b.entries.push_back({"a", Words({0, 0}), 0, 0});
    b.entries.push_back({"b", Words({0, 0}), 0, 0});
    d.bytecode = b;
    d.codeNames = {"a", "b", "c"};
    d.globalInitCode = std::vector<std::string>{"b"};
    ASSERT_TRUE(Load(Write(d)));
    d.globalInitCode = std::vector<std::string>{"c"};
    EXPECT_FALSE(Load(Write(d)));
    EXPECT_TRUE(ConsoleHas("code index 2 is not below the code count 2"));
}

}  // namespace datafile_codelink
