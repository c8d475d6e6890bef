// The runner's own messages and a few settings through the real start-up: which
// console each loader text goes to, a fatal runtime error reported once and
// ending the process at once, the older options layout's fourth number, and a
// global named like a script read as a method that calls it.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/code/RuntimeError.h"
#include "engine/datafile/DataReader.h"
#include "engine/datafile/Options.h"
#include "engine/object/ScriptObject.h"
#include "engine/object/VariableAccess.h"

namespace wiring_messages {

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

void EndNow(CInstance*, CInstance*) { rungame::EndGame(0); }

class MessageWiring : public rungame::RunnerGameTest {
protected:
    // Runs with the normal console also writing to a file of its own, so that
    // it can be told apart from the debug console (whose lines go to debugLog).
    int RunWithOutputFile() {
        const std::string path = dir_ + "/normal.txt";
        std::remove(path.c_str());
        const int code = Run({"-output", path});
        normal = e2e::ReadFile(path);
        return code;
    }
    std::string normal;
};

// ---------------------------------------------------------------------------
// Consoles

TEST_F(MessageWiring, LoaderTextsGoToTheirOwnConsoles) {
    AddObject("o_probe", {{kEventStep, 0, EndNow}});
    Place(AddRoom("r_probe"), "o_probe", 0, 0);
    AddSprite("s_probe", 4, 4);
    desc.textureRegions[0].pageIndex = 1;  // the page count: "what!!!!", the region keeps its number

    ASSERT_EQ(RunWithOutputFile(), 0) << output;
    for (const char* text : {"what!!!!\n", "Collision Event time(microsecs)="}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Count(normal, text), 1) << normal;
        EXPECT_EQ(Count(debugLog, text), 0);
    }
    EXPECT_EQ(Count(normal, "unknown Chunk"), 0);
}

TEST_F(MessageWiring, AnUnknownChunkIsNamedOnTheErrorConsoleAndTheGameDoesNotStart) {
    AddObject("o_probe", {{kEventStep, 0, EndNow}});
    Place(AddRoom("r_probe"), "o_probe", 0, 0);
    desc.rawChunks.push_back({"ZZZZ", {1, 2, 3, 4}});

    EXPECT_EQ(RunWithOutputFile(), 1) << output;
    const std::string line = "unknown Chunk ZZZZ:" + std::to_string(int32_t(DataFile_TagWord("ZZZZ"))) + "\n";
    EXPECT_EQ(Count(normal, line), 1) << normal;
    EXPECT_EQ(Count(debugLog, "unknown Chunk"), 0);
    EXPECT_EQ(Count(normal, "Failed to load the game\n"), 1);
    EXPECT_EQ(Count(debugLog, "Run_Start"), 0);
}

// ---------------------------------------------------------------------------
// A fatal runtime error

void ExitHandlerRan() { std::fputs("the exit handlers ran\n", stdout); }

void FailInStep(CInstance*, CInstance*) {
    std::atexit(ExitHandlerRan);  // in the child only: the process must not reach it
    Error_Runtime("boom %d", 7);
    std::fputs("the game went on\n", stdout);
    rungame::EndGame(0);
}

TEST_F(MessageWiring, AFatalRuntimeErrorIsReportedOnceAndEndsTheProcessAtOnceWithCodeOne) {
    AddObject("o_failing", {{kEventStep, 0, FailInStep}});
    Place(AddRoom("r_failing"), "o_failing", 0, 0);

    EXPECT_EQ(RunInChild(), 1) << output;
    EXPECT_EQ(Count(output, "ERROR!!! :: "), 1) << output;
    EXPECT_EQ(Count(output, "boom 7"), 1) << output;
    EXPECT_EQ(Count(output, "for object o_failing"), 1) << output;
    EXPECT_EQ(Count(output, "the game went on"), 0);
    EXPECT_EQ(Count(output, "the exit handlers ran"), 0);
}

// ---------------------------------------------------------------------------
// Options

int32_t g_optionNumber4 = -1;
void ReadOptionNumber(CInstance*, CInstance*) {
    g_optionNumber4 = Option_Get().optionNumber4;
    rungame::EndGame(0);
}

TEST_F(MessageWiring, BothOptionsLayoutsKeepTheFourthNumberAsZeroOrOne) {
    AddObject("o_probe", {{kEventStep, 0, ReadOptionNumber}});
    Place(AddRoom("r_probe"), "o_probe", 0, 0);
    const struct {
        bool oldLayout;
        uint32_t stored;
        int32_t kept;
    } cases[] = {{true, 0, 0}, {true, 1, 1}, {true, 5, 1}, {true, 256, 1}, {false, 0, 0}, {false, 256, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.oldLayout ? "older" : "newer") + " layout, " + std::to_string(c.stored));
        OptionsDesc options;
        options.oldLayout = c.oldLayout;
        options.optionNumber4 = c.stored;
        desc.options = options;
        g_optionNumber4 = -1;
        ASSERT_EQ(Run(), 0) << output;
        EXPECT_EQ(g_optionNumber4, c.kept);
    }
}

// ---------------------------------------------------------------------------
// A global named like a script

VariableRefEntry g_helperRef = {"Helper", -1};
VariableRefEntry* g_variableTable[] = {&g_helperRef, nullptr};
int g_helperCalls = 0;
double g_methodResult = -1.0;
bool g_wasMethod = false;

ScriptValue* Helper(CInstance*, CInstance*, ScriptValue* result, int argc, ScriptValue** args) {
    ++g_helperCalls;
    result->SetReal(100.0 + (argc > 0 ? args[0]->real : 0.0));
    return result;
}
ScriptValue* OtherScript(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(900.0);
    return result;
}

void CallTheGlobal(CInstance* self, CInstance* other) {
    ScriptValue method;
    method.InitUnset();
    Variable_Global_Get(g_helperRef.slot, NoArrayIndex, method);
    g_wasMethod = method.Kind() == kKindObject && method.obj && method.obj->objectKind == kObjectKindFunction;
    if (g_wasMethod) {
        ScriptValue argument;
        argument.InitUnset();
        argument.SetReal(5.0);
        ScriptValue* args[1] = {&argument};
        ScriptValue result;
        result.InitUnset();
        ScriptRef_Call(static_cast<CScriptRef*>(method.obj), self, other, result, 1, args);
        if (result.Kind() == kKindReal) g_methodResult = result.real;
        result.Free();
    }
    method.Free();
    rungame::EndGame(0);
}

TEST_F(MessageWiring, AnUnsetGlobalNamedLikeAScriptReadsAsAMethodThatCallsTheScript) {
    g_helperCalls = 0;
    g_methodResult = -1.0;
    g_wasMethod = false;
    g_helperRef.slot = -1;
    rungame::g_variableRefs = g_variableTable;
    rungame::g_linkVariableCount = 1;  // one global: Helper
    Script("Other", OtherScript);
    Script("Helper", Helper);
    AddObject("o_caller", {{kEventStep, 0, CallTheGlobal}});
    Place(AddRoom("r_caller"), "o_caller", 0, 0);

    ASSERT_EQ(Run(), 0) << output;
    EXPECT_GE(g_helperRef.slot, kVariableIdBase);  // bound as a global
    EXPECT_TRUE(g_wasMethod);
    EXPECT_EQ(g_helperCalls, 1);
    EXPECT_EQ(g_methodResult, 105.0);
}

}  // namespace wiring_messages
