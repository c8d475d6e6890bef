// The extension packages: the EXTN loader over writer-made chunks (fields,
// absent entries, corrupt records), their definition in the external function
// table over a fake library back-end, lookup by name and call by id through
// the engine's call path, and the start and end functions.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/Calls.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/code/ScriptValue.h"
#include "engine/datafile/DataReader.h"
#include "engine/platform/Fatal.h"
#include "engine/system/DllCalls.h"
#include "engine/system/ExtensionPackage.h"
#include "engine/system/Extensions.h"
#include "engine/system/RunnerPaths.h"
#include "tests/engine/code/ConsoleTestSupport.h"
#include "tools/datafile/WriteExtensions.h"

namespace extensions_tests {

using Bytes = std::vector<uint8_t>;

// ---------------------------------------------------------------------------
// The library functions the fake back-end hands out

std::string g_calls;  // what the start and end functions saw, in order

double AddTwo(double a, double b) { return a + b; }
const char* Shout(const char* text) {
    static std::string out;
    out = std::string(text ? text : "") + "!";
    return out.c_str();
}
double StartOne() {
    g_calls += "start1;";
    return 0.0;
}
double StartTwo() {
    g_calls += "start2;";
    return 0.0;
}
double StopOne() {
    g_calls += "stop1;";
    return 0.0;
}

class FakeLibraries final : public IDynamicLibraries {
public:
    void* Open(const char* path) override {
        opened.emplace_back(path);
        return &opened;  // any non-null token
    }
    void* Symbol(void*, const char* name) override {
        static const std::map<std::string, void*> kSymbols = {
            {"ext_add", reinterpret_cast<void*>(&AddTwo)},     {"ext_shout", reinterpret_cast<void*>(&Shout)},
            {"ext_start1", reinterpret_cast<void*>(&StartOne)}, {"ext_start2", reinterpret_cast<void*>(&StartTwo)},
            {"ext_stop1", reinterpret_cast<void*>(&StopOne)},
        };
        auto it = kSymbols.find(name);
        return it == kSymbols.end() ? nullptr : it->second;
    }
    void Close(void*) override { ++closed; }
    const char* LastError() override { return "fake"; }

    std::vector<std::string> opened;
    int closed = 0;
};

std::string g_debug;
void CaptureDebug(const char* text) { g_debug += text; }

// ---------------------------------------------------------------------------
// Chunks

ExtensionFunctionDesc Function(const char* name, int32_t id, const char* external, std::vector<int32_t> args,
                               int32_t returnType = 0) {
    ExtensionFunctionDesc f;
    f.name = name;
    f.id = id;
    f.externalName = external;
    f.argTypes = std::move(args);
    f.returnType = returnType;
    return f;
}

// The bytes of a file holding only this EXTN chunk (and the strings).
Bytes WriteExtn(std::vector<ExtensionPackageDesc> packages) {
    DataWriter w;
    ChunkSource source = ExtensionChunk(std::move(packages));
    ChunkWriter& c = w.AddChunk(source.tag);
    source.write(w, c);
    Bytes bytes;
    EXPECT_TRUE(w.Finish(&bytes)) << w.ErrorText();
    return bytes;
}

uint32_t Get32(const Bytes& b, size_t at) { return DataReader::LoadU32(b.data() + at); }
void Put32(Bytes& b, size_t at, uint32_t v) { DataReader::StoreU32(b.data() + at, v); }

// The EXTN chunk is the file's first: its data starts at 16.
constexpr size_t kChunkData = 16;
size_t PackageOffset(const Bytes& b, uint32_t i) { return Get32(b, kChunkData + 4 + 4 * size_t(i)); }
size_t FileOffset(const Bytes& b, size_t package, uint32_t i) { return Get32(b, package + 16 + 4 * size_t(i)); }
size_t FunctionOffset(const Bytes& b, size_t file, uint32_t i) { return Get32(b, file + 20 + 4 * size_t(i)); }

bool ReadExtn(Bytes& bytes, DataLoadStatus& status) {
    DataChunk chunk;
    std::memcpy(chunk.tag, "EXTN", 4);
    chunk.tagWord = DataFile_TagWord("EXTN");
    chunk.offset = kChunkData;
    chunk.length = Get32(bytes, 12);
    chunk.file = DataReader(bytes.data(), bytes.size(), "EXTN", &status);
    chunk.data = chunk.file.Window(chunk.offset, chunk.length);
    return Extension_ReadChunk(chunk);
}

// Two packages: "Tools" with two files, "More" with one.
std::vector<ExtensionPackageDesc> TwoPackages() {
    ExtensionPackageDesc tools;
    tools.name = "Tools";
    tools.secondName = "second";
    tools.thirdName = "third";
    ExtensionFileDesc one;
    one.fileName = "libone.so";
    one.initFunction = "start_one";
    one.finalFunction = "stop_one";
    one.kind = 1;
    one.functions = {Function("add", 3, "ext_add", {0, 0}), Function("start_one", 4, "ext_start1", {}),
                     Function("stop_one", 5, "ext_stop1", {})};
    ExtensionFileDesc two;
    two.fileName = "libtwo.so";
    two.kind = 2;
    two.functions = {Function("shout", 7, "ext_shout", {1}, 1), Function("add", 8, "ext_add", {0, 0})};
    tools.files = {one, two};

    ExtensionPackageDesc more;
    more.name = "More";
    ExtensionFileDesc three;
    three.fileName = "libone.so";
    three.initFunction = "start_two";
    three.functions = {Function("start_two", 9, "ext_start2", {})};
    more.files = {three};
    return {tools, more};
}

// ---------------------------------------------------------------------------
// Fixture: a scratch game folder holding the library files, the fake back-end,
// the hooks of the extension module, and the consoles captured.

class ExtensionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/extensions_test_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_folder = pattern;
        for (const char* name : {"libone.so", "libtwo.so"}) {
            FILE* f = std::fopen((m_folder + "/" + name).c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fclose(f);
        }
        Runner_SetDataFilePath((m_folder + "/game.win").c_str());
        Runner_ForgetGameDirectory();
        DLL_Reset();
        m_oldLibraries = DLL_GetLibraries();
        DLL_SetLibraries(&m_libraries);
        m_oldLookup = Function_SetExtensionLookup(nullptr);
        m_oldDispatch = Calls_SetExtensionDispatch(nullptr);
        Extension_RegisterChunk();
        Extension_FreeAll();
        g_calls.clear();
        g_debug.clear();
        m_oldDebug = DebugOutput_SetHook(CaptureDebug);
        m_oldOutput = Console_SetOutput(&m_output);
        Error_ResetState();
        g_ExitCode = 0;
        g_Headless = true;
    }
    void TearDown() override {
        Extension_FreeAll();
        DLL_Reset();
        DLL_SetLibraries(m_oldLibraries);
        Function_SetExtensionLookup(m_oldLookup);
        Calls_SetExtensionDispatch(m_oldDispatch);
        DebugOutput_SetHook(m_oldDebug);
        Console_SetOutput(m_oldOutput);
        Error_ResetState();
        PendingRoom = kPendingRoomNone;
        g_ExitCode = 0;
        g_Headless = false;
        Runner_SetDataFilePath(nullptr);
        Runner_ForgetGameDirectory();
        for (const char* name : {"libone.so", "libtwo.so"}) ::unlink((m_folder + "/" + name).c_str());
        ::rmdir(m_folder.c_str());
    }

    void Read(std::vector<ExtensionPackageDesc> packages) {
        m_bytes = WriteExtn(std::move(packages));
        DataLoadStatus status;
        ASSERT_TRUE(ReadExtn(m_bytes, status)) << status.message;
    }

    // Calls function id through the path compiled game code takes.
    static ScriptValue CallById(int32_t id, std::vector<ScriptValue> args) {
        std::vector<ScriptValue*> pointers;
        for (ScriptValue& a : args) pointers.push_back(&a);
        ScriptValue result;
        result.InitUnset();
        result.SetReal(-99.0);
        CallExtensionFunction(nullptr, nullptr, result, static_cast<int>(args.size()), kCallIndexExtensionBase + id,
                              pointers.data());
        for (ScriptValue& a : args) a.Free();
        return result;
    }
    static ScriptValue Real(double v) {
        ScriptValue s;
        s.InitUnset();
        s.SetReal(v);
        return s;
    }
    static ScriptValue Text(const char* text) {
        ScriptValue s;
        s.InitUnset();
        s.SetString(text);
        return s;
    }

    std::string m_folder;
    Bytes m_bytes;
    FakeLibraries m_libraries;
    consoletest::CaptureConsole m_output;

private:
    IDynamicLibraries* m_oldLibraries = nullptr;
    FunctionNameLookup m_oldLookup = nullptr;
    ExtensionDispatchHook m_oldDispatch = nullptr;
    DebugOutputHook m_oldDebug = nullptr;
    tagIConsole* m_oldOutput = nullptr;
};

// ---------------------------------------------------------------------------
// Reading

TEST_F(ExtensionsTest, ReadsEveryPackageFileAndFunctionInChunkOrder) {
    Read(TwoPackages());
    ASSERT_EQ(Extension_PackageCount(), 2);
    const CExtensionPackage* tools = Extension_GetPackage(0);
    EXPECT_STREQ(tools->GetName(), "Tools");
    EXPECT_STREQ(tools->GetSecondName(), "second");
    EXPECT_STREQ(tools->GetThirdName(), "third");
    ASSERT_EQ(tools->GetFileCount(), 2);
    const CExtensionFile* one = tools->GetFile(0);
    EXPECT_STREQ(one->GetFileName(), "libone.so");
    EXPECT_STREQ(one->GetInitFunction(), "start_one");
    EXPECT_STREQ(one->GetFinalFunction(), "stop_one");
    EXPECT_EQ(one->GetKind(), 1);
    ASSERT_EQ(one->GetFunctionCount(), 3);
    const CExtensionFunction* add = one->GetFunction(0);
    EXPECT_STREQ(add->GetName(), "add");
    EXPECT_STREQ(add->GetExternalName(), "ext_add");
    EXPECT_EQ(add->GetId(), 3);
    EXPECT_EQ(add->GetArgCount(), 2);
    EXPECT_EQ(add->GetArgType(0), kExtensionTypeReal);
    EXPECT_EQ(add->GetArgType(2), kExtensionTypeUnset);  // past the count: not read
    EXPECT_EQ(add->GetReturnType(), kExtensionTypeReal);
    EXPECT_EQ(add->GetPackage(), tools);
    const CExtensionFile* two = tools->GetFile(1);
    EXPECT_EQ(two->GetKind(), 2);
    EXPECT_EQ(two->GetInitFunction(), nullptr);  // written as no text
    EXPECT_EQ(two->GetFunction(0)->GetReturnType(), kExtensionTypeString);
    EXPECT_EQ(two->GetFunction(0)->GetArgType(0), kExtensionTypeString);
    EXPECT_STREQ(Extension_GetPackage(1)->GetName(), "More");
    EXPECT_EQ(Extension_GetPackage(2), nullptr);
}

TEST_F(ExtensionsTest, AbsentPackagesAreSkippedAndAbsentFunctionsKeepTheirDefaults) {
    Bytes bytes = WriteExtn(TwoPackages());
    const size_t tools = PackageOffset(bytes, 0);
    const size_t one = FileOffset(bytes, tools, 0);
    Put32(bytes, one + 20 + 4 * 0, 0);        // the file's first function: absent
    Put32(bytes, kChunkData + 4 + 4 * 1, 0);  // the second package: absent
    DataLoadStatus status;
    ASSERT_TRUE(ReadExtn(bytes, status)) << status.message;
    ASSERT_EQ(Extension_PackageCount(), 1);
    const CExtensionFile* file = Extension_GetPackage(0)->GetFile(0);
    ASSERT_EQ(file->GetFunctionCount(), 3);
    EXPECT_EQ(file->GetFunction(0)->GetName(), nullptr);
    EXPECT_EQ(file->GetFunction(0)->GetArgCount(), -1);
    EXPECT_STREQ(file->GetFunction(1)->GetName(), "start_one");

    ASSERT_TRUE(Extension_Load());
    EXPECT_EQ(Extension_FindFunction("start_two"), -1);
    EXPECT_EQ(DLL_Count(), 4);  // the nameless record is not defined
}

TEST_F(ExtensionsTest, AnEmptyChunkHoldsNoPackages) {
    Read({});
    EXPECT_EQ(Extension_PackageCount(), 0);
    EXPECT_TRUE(Extension_Load());
    EXPECT_TRUE(Extension_RunInitFunctions());
}

TEST_F(ExtensionsTest, ArgumentTypesPastSixteenAreCheckedButNotKept) {
    ExtensionPackageDesc p;
    p.name = "Wide";
    ExtensionFileDesc f;
    f.fileName = "libone.so";
    std::vector<int32_t> types;
    for (int i = 0; i < 20; ++i) types.push_back(i == 15 || i == 18 ? 1 : 0);
    f.functions = {Function("wide", 1, "ext_add", types)};
    p.files = {f};
    Read({p});
    const CExtensionFunction* wide = Extension_GetPackage(0)->GetFile(0)->GetFunction(0);
    EXPECT_EQ(wide->GetArgCount(), 20);
    EXPECT_EQ(wide->GetArgType(14), kExtensionTypeReal);
    EXPECT_EQ(wide->GetArgType(15), kExtensionTypeString);
    EXPECT_EQ(wide->GetArgType(16), kExtensionTypeUnset);
    EXPECT_EQ(wide->GetArgType(18), kExtensionTypeUnset);

    // The table refuses it with its own line; the id stays without a library function.
    ASSERT_TRUE(Extension_Load());
    EXPECT_NE(g_debug.find("ERROR :: DLL_Define :: function ext_add has too many parameters (limit 16) - has 20"),
              std::string::npos)
        << g_debug;
    EXPECT_EQ(Extension_DefinedIndex(1), -1);
    ScriptValue r = CallById(1, {Real(1), Real(2)});
    EXPECT_EQ(r.Kind(), kKindReal);
    EXPECT_EQ(r.real, 0.0);  // a call that cannot be made
}

// One corruption of a written chunk and the words of the load's message.
struct Corruption {
    const char* what;
    void (*apply)(Bytes& b);
    const char* message;
};

TEST_F(ExtensionsTest, CorruptRecordsFailTheChunkWithALineNamingIt) {
    const Corruption cases[] = {
        {"package outside the file", [](Bytes& b) { Put32(b, kChunkData + 4, uint32_t(b.size()) + 64); },
         "extension package"},
        {"package count past the chunk", [](Bytes& b) { Put32(b, kChunkData, 0x40000000u); },
         "extension package list"},
        {"file count past the file",
         [](Bytes& b) { Put32(b, PackageOffset(b, 0) + 12, 0x3FFFFFFFu); }, "extension file list"},
        {"name text outside the file", [](Bytes& b) { Put32(b, PackageOffset(b, 0), uint32_t(b.size()) + 8); },
         "extension package name"},
        {"function count past the file",
         [](Bytes& b) { Put32(b, FileOffset(b, PackageOffset(b, 0), 0) + 16, 0xFFFFFFFFu); },
         "extension function list"},
        {"argument count past the file",
         [](Bytes& b) {
             Put32(b, FunctionOffset(b, FileOffset(b, PackageOffset(b, 0), 0), 0) + 20, 0x7FFFFFFFu);
         },
         "extension function argument types"},
        {"negative id",
         [](Bytes& b) { Put32(b, FunctionOffset(b, FileOffset(b, PackageOffset(b, 0), 0), 0) + 4, uint32_t(-3)); },
         "extension function add has a negative id (-3)"},
    };
    for (const Corruption& c : cases) {
        Bytes bytes = WriteExtn(TwoPackages());
        c.apply(bytes);
        DataLoadStatus status;
        EXPECT_FALSE(ReadExtn(bytes, status)) << c.what;
        EXPECT_TRUE(status.failed) << c.what;
        const std::string message = status.message;
        EXPECT_NE(message.find("EXTN"), std::string::npos) << c.what << ": " << message;
        EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
        EXPECT_EQ(Extension_PackageCount(), 0) << c.what;  // nothing half-read stays
    }
}

// ---------------------------------------------------------------------------
// Definition, lookup and calls

TEST_F(ExtensionsTest, LoadDefinesEveryFunctionAndOpensEachLibraryOnce) {
    Read(TwoPackages());
    ASSERT_TRUE(Extension_Load());
    EXPECT_EQ(DLL_Count(), 6);
    ASSERT_EQ(m_libraries.opened.size(), 2u);  // libone.so shared by two packages
    EXPECT_EQ(m_libraries.opened[0], m_folder + "/libone.so");
    EXPECT_EQ(m_libraries.opened[1], m_folder + "/libtwo.so");
    for (int32_t id : {3, 4, 5, 7, 8, 9}) EXPECT_GE(Extension_DefinedIndex(id), 0) << id;
    for (int32_t id : {0, 1, 2, 6, 10, -1}) EXPECT_EQ(Extension_DefinedIndex(id), -1) << id;
}

TEST_F(ExtensionsTest, NamesBindToTheFirstPackagesFunctionAtItsCallIndex) {
    Read(TwoPackages());
    EXPECT_EQ(Extension_FindFunction("add"), 3);  // the earlier file's
    EXPECT_EQ(Extension_FindFunction("shout"), 7);
    EXPECT_EQ(Extension_FindFunction("start_two"), 9);
    EXPECT_EQ(Extension_FindFunction("Add"), -1);
    EXPECT_EQ(Extension_FindFunction(nullptr), -1);
    int index = -1;
    ASSERT_TRUE(Function_FindIndex("shout", &index));
    EXPECT_EQ(index, kCallIndexExtensionBase + 7);
}

TEST_F(ExtensionsTest, CallsReachTheLibraryWithRealsAndTexts) {
    Read(TwoPackages());
    ASSERT_TRUE(Extension_Load());
    ScriptValue sum = CallById(3, {Real(2.5), Real(4)});
    ASSERT_EQ(sum.Kind(), kKindReal);
    EXPECT_DOUBLE_EQ(sum.real, 6.5);
    ScriptValue shout = CallById(7, {Text("hey")});
    ASSERT_EQ(shout.Kind(), kKindString);
    EXPECT_STREQ(shout.GetStringText(), "hey!");
    shout.Free();
    // A wrong argument count gives real 0; an id with no function leaves the result.
    ScriptValue wrong = CallById(3, {Real(1)});
    EXPECT_EQ(wrong.real, 0.0);
    ScriptValue none = CallById(6, {});
    EXPECT_EQ(none.real, -99.0);
    ScriptValue unused;
    unused.InitUnset();
    EXPECT_FALSE(Extension_CallFunction(1000, 0, nullptr, unused));
    EXPECT_TRUE(Extension_CallFunction(3, 0, nullptr, unused));
}

TEST_F(ExtensionsTest, AFailedDefinitionStillOwnsItsIdAndCallsGiveZero) {
    ExtensionPackageDesc p;
    p.name = "Missing";
    ExtensionFileDesc f;
    f.fileName = "libmissing.so";  // not in the game's folder
    f.functions = {Function("gone", 2, "ext_add", {0, 0})};
    p.files = {f};
    Read({p});
    ASSERT_TRUE(Extension_Load());
    EXPECT_NE(g_debug.find("LoadLibraryA failed with error code"), std::string::npos) << g_debug;
    EXPECT_EQ(Extension_DefinedIndex(2), -1);
    ScriptValue r = CallById(2, {Real(1), Real(2)});
    EXPECT_EQ(r.Kind(), kKindReal);
    EXPECT_EQ(r.real, 0.0);
}

TEST_F(ExtensionsTest, ThePackageNamedZarnicGamesIsNeverLoadedNorFound) {
    std::vector<ExtensionPackageDesc> packages = TwoPackages();
    packages[0].name = "ZarnicGames";
    Read(packages);
    ASSERT_EQ(Extension_PackageCount(), 2);
    // Code binds before the packages are defined: the name is not found then either.
    EXPECT_EQ(Extension_FindFunction("add"), -1);
    int index = -1;
    EXPECT_FALSE(Function_FindIndex("shout", &index));
    ASSERT_TRUE(Extension_Load());
    EXPECT_EQ(Extension_PackageCount(), 1);
    EXPECT_STREQ(Extension_GetPackage(0)->GetName(), "More");
    EXPECT_EQ(DLL_Count(), 1);
    EXPECT_EQ(Extension_DefinedIndex(3), -1);
    EXPECT_EQ(Extension_FindFunction("start_two"), 9);
}

TEST_F(ExtensionsTest, ALaterFunctionWithTheSameIdTakesItsPlace) {
    ExtensionPackageDesc p;
    p.name = "Twice";
    ExtensionFileDesc f;
    f.fileName = "libtwo.so";
    f.functions = {Function("add", 4, "ext_add", {0, 0}), Function("shout", 4, "ext_shout", {1}, 1)};
    p.files = {f};
    Read({p});
    ASSERT_TRUE(Extension_Load());
    ScriptValue r = CallById(4, {Text("a")});
    ASSERT_EQ(r.Kind(), kKindString);
    EXPECT_STREQ(r.GetStringText(), "a!");
    r.Free();
}

// ---------------------------------------------------------------------------
// Start and end functions

TEST_F(ExtensionsTest, StartFunctionsRunInPackageOrderAndEndFunctionsAfterThem) {
    Read(TwoPackages());
    ASSERT_TRUE(Extension_Load());
    EXPECT_TRUE(Extension_RunFinalFunctions());  // no game started yet: nothing runs
    EXPECT_EQ(g_calls, "");
    EXPECT_TRUE(Extension_RunInitFunctions());
    EXPECT_EQ(g_calls, "start1;start2;");
    EXPECT_TRUE(Extension_RunFinalFunctions());
    EXPECT_EQ(g_calls, "start1;start2;stop1;");
    EXPECT_TRUE(Extension_RunFinalFunctions());  // once per game
    EXPECT_EQ(g_calls, "start1;start2;stop1;");
    EXPECT_EQ(PendingRoom, kPendingRoomNone);
    EXPECT_EQ(g_ExitCode, 0);
}

TEST_F(ExtensionsTest, AMissingStartOrEndFunctionStopsTheRun) {
    struct Case {
        bool start;
        const char* text;
    };
    for (const Case& c : {Case{true, "Could not locate initialization function nowhere"},
                          Case{false, "Could not locate finalization function nowhere"}}) {
        std::vector<ExtensionPackageDesc> packages = TwoPackages();
        if (c.start)
            packages[0].files[0].initFunction = "nowhere";
        else
            packages[0].files[0].finalFunction = "nowhere";
        Read(packages);
        ASSERT_TRUE(Extension_Load());
        g_calls.clear();
        m_output.text.clear();
        g_ExitCode = 0;
        if (c.start) {
            EXPECT_FALSE(Extension_RunInitFunctions());
            EXPECT_EQ(g_calls, "");  // the later packages' functions do not run
        } else {
            ASSERT_TRUE(Extension_RunInitFunctions());
            EXPECT_FALSE(Extension_RunFinalFunctions());
        }
        EXPECT_NE(m_output.text.find(std::string("ERROR!!! :: ") + c.text), std::string::npos) << m_output.text;
        EXPECT_EQ(PendingRoom, kPendingRoomCloseRunner) << c.text;
        EXPECT_EQ(g_ExitCode, 1) << c.text;
        g_ExitCode = 0;
        Error_ResetState();
        PendingRoom = kPendingRoomNone;
        Extension_FreeAll();
        DLL_Reset();
    }
}

}  // namespace extensions_tests
