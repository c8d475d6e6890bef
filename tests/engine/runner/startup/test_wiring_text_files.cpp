// Text and binary files through the real start-up: a game writes its mods
// list with file_text_* (the file reaches the save area only when closed),
// reads it back line by line, reads the game folder's default configuration
// (with a byte-order mark) and leaves a binary file and a text file open: the
// shut-down writes the binary one and drops the text one.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <string>
#include <vector>

#include "tests/engine/io/FileTestSupport.h"

namespace wiring_text_files {

enum Ref {
    kOpenWrite,
    kWriteString,
    kWriteln,
    kClose,
    kOpenRead,
    kEof,
    kReadString,
    kReadln,
    kBinOpen,
    kBinWriteByte,
    kRefCount
};
BuiltinRefEntry g_refs[kRefCount] = {
    {"file_text_open_write", -7}, {"file_text_write_string", -7}, {"file_text_writeln", -7},
    {"file_text_close", -7},      {"file_text_open_read", -7},    {"file_text_eof", -7},
    {"file_text_read_string", -7}, {"file_text_readln", -7},      {"file_bin_open", -7},
    {"file_bin_write_byte", -7},
};

struct Seen {
    int32_t steps = 0;
    double writeId = -9;
    bool existedBeforeClose = true;
    bool existedAfterClose = false;
    std::vector<std::string> mods;
    std::vector<std::string> config;
    double binId = -9, unclosedId = -9;
};
Seen g_seen;
std::string g_saveArea;

double Call(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args) {
    return rungame::CallBoundReal(g_refs[ref], self, args);
}
std::string CallText(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args) {
    ScriptValue r = rungame::CallBound(g_refs[ref], self, args);
    std::string s = r.GetStringText() ? r.GetStringText() : "<not a string>";
    r.Free();
    return s;
}
void CallVoid(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args) {
    rungame::CallBound(g_refs[ref], self, args).Free();
}

// The lines of a text file, the way a game reads them.
std::vector<std::string> ReadLines(CInstance* self, const char* name) {
    std::vector<std::string> lines;
    const double f = Call(kOpenRead, self, {name});
    if (f < 0) return {"<not opened>"};
    while (Call(kEof, self, {f}) == 0 && lines.size() < 100) {
        lines.push_back(CallText(kReadString, self, {f}));
        CallText(kReadln, self, {f});
    }
    CallVoid(kClose, self, {f});
    return lines;
}

void Probe(CInstance* self, CInstance*) {
    ++g_seen.steps;
    const double f = g_seen.writeId = Call(kOpenWrite, self, {"mods/modlist.txt"});
    for (const char* mod : {"alpha", "beta", "gamma"}) {
        CallVoid(kWriteString, self, {f, mod});
        CallVoid(kWriteln, self, {f});
    }
    g_seen.existedBeforeClose = filetest::Exists(g_saveArea + "mods/modlist.txt");
    CallVoid(kClose, self, {f});
    g_seen.existedAfterClose = filetest::Exists(g_saveArea + "mods/modlist.txt");
    g_seen.mods = ReadLines(self, "mods/modlist.txt");
    g_seen.config = ReadLines(self, "default_config.txt");

    // Left open for the shut-down.
    g_seen.binId = Call(kBinOpen, self, {"progress.bin", 1});
    CallVoid(kBinWriteByte, self, {g_seen.binId, 300});
    g_seen.unclosedId = Call(kOpenWrite, self, {"unclosed.txt"});
    CallVoid(kWriteString, self, {g_seen.unclosedId, "never written"});
    rungame::EndGame(0);
}

class TextFileWiring : public rungame::SaveAreaGameTest {
protected:
    void SetUp() override {
        SaveAreaGameTest::SetUp();
        g_seen = Seen{};
        g_saveArea = dir_ + "/wiring/";
        rungame::BindBuiltinRefs(g_refs);
    }
};

TEST_F(TextFileWiring, AGamesTextFilesReachTheSaveAreaAtCloseAndReadBackLineByLine) {
    WriteGameFile("default_config.txt", "\xEF\xBB\xBFvolume=5\r\nlanguage=en\r\n");
    AddObject("o_probe", {{kEventStep, 0, Probe}});
    Place(AddRoom("r_main"), "o_probe", 0, 0);
    desc.header.lastInstanceId += 1;

    ASSERT_EQ(Run(), 0) << output;
    for (const BuiltinRefEntry& r : g_refs) EXPECT_GE(r.index, 0) << r.name;
    ASSERT_EQ(g_seen.steps, 1);
    EXPECT_EQ(g_seen.writeId, 1);
    EXPECT_FALSE(g_seen.existedBeforeClose);
    EXPECT_TRUE(g_seen.existedAfterClose);
    EXPECT_EQ(e2e::ReadFile(g_saveArea + "mods/modlist.txt"), "alpha\r\nbeta\r\ngamma\r\n");
    EXPECT_EQ(g_seen.mods, (std::vector<std::string>{"alpha", "beta", "gamma"}));
    EXPECT_EQ(g_seen.config, (std::vector<std::string>{"volume=5", "language=en"}));
    EXPECT_FALSE(filetest::Exists(dir_ + "/mods")) << "the game's folder is never written";

    // The run has shut down: the binary file was written, the unclosed text file was not.
    EXPECT_EQ(g_seen.binId, 1);
    EXPECT_EQ(e2e::ReadFile(g_saveArea + "progress.bin"), "\x2C");
    EXPECT_GE(g_seen.unclosedId, 1);
    EXPECT_FALSE(filetest::Exists(g_saveArea + "unclosed.txt"));
}

}  // namespace wiring_text_files
