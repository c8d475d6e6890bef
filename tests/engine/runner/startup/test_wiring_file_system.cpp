// The file system and archive built-ins through the real start-up, by name:
// a game tests and makes folders of its save area, copies a file of its own
// folder there, finds files of both places once each, loads a CSV file into
// a grid and unpacks an archive of its folder into the save area; and a game
// whose save area holds a link to a folder outside it (and whose data folder
// is itself a link) reaches nothing through that link.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <fstream>
#include <map>
#include <set>
#include <string>

#include "tests/engine/io/FileTestSupport.h"

namespace wiring_file_system {

// Each value is the position of its name in g_refs; a new entry has to go into both at the same
// place.
enum Ref {
    kFileExists,
    kDirectoryExists,
    kDirectoryCreate,
    kFileCopy,
    kFindFirst,
    kFindNext,
    kFindClose,
    kLoadCsv,
    kGridGet,
    kGridWidth,
    kZipUnzip,
    kRefCount
};
// The -7 stands until BindBuiltinRefs fills in the index; the test checks that each one ended at 0
// or above.
BuiltinRefEntry g_refs[kRefCount] = {
    {"file_exists", -7},     {"directory_exists", -7}, {"directory_create", -7}, {"file_copy", -7},
    {"file_find_first", -7}, {"file_find_next", -7},   {"file_find_close", -7},  {"load_csv", -7},
    {"ds_grid_get", -7},     {"ds_grid_width", -7},    {"zip_unzip", -7},
};

// found is a multiset so that a file reported twice shows up as two entries; a plain set would
// hide it.
struct Seen {
    int32_t steps = 0;
    double levelExists = -9, modsBefore = -9, modsMade = -9, modsAfter = -9, copied = -9, copyExists = -9;
    std::multiset<std::string> found;
    double grid = -9, gridWidth = -9;
    std::string cell;
    double unzipped = -9;
};
Seen g_seen;

// Takes over the value: the text is copied out first and the value freed after. A result that is
// no string gives a visible marker, which is not empty and so cannot pass for the end of a file
// search.
std::string Text(ScriptValue r) {
    std::string s = r.Kind() == kKindString && r.GetStringText() ? r.GetStringText() : "<not a string>";
    r.Free();
    return s;
}
double Real(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args = {}) {
    return rungame::CallBoundReal(g_refs[ref], self, args);
}

// The order matters: the folder is tested before and after it is made, and the copy goes into the
// folder made just before it.
void FilesStep(CInstance* self, CInstance*) {
    ++g_seen.steps;
    g_seen.levelExists = Real(kFileExists, self, {"level.txt"});
    g_seen.modsBefore = Real(kDirectoryExists, self, {"mods"});
    g_seen.modsMade = Real(kDirectoryCreate, self, {"mods/maps"});
    g_seen.modsAfter = Real(kDirectoryExists, self, {"mods/maps"});
    g_seen.copied = Real(kFileCopy, self, {"level.txt", "mods/maps/level.txt"});
    g_seen.copyExists = Real(kFileExists, self, {"mods/maps/level.txt"});
    // An empty name ends the search. Each result passes through Text, which frees it before the
    // next call.
    for (std::string name = Text(rungame::CallBound(g_refs[kFindFirst], self, {"*.dat", 0})); !name.empty();
         name = Text(rungame::CallBound(g_refs[kFindNext], self, {}))) {
        g_seen.found.insert(name);
        // Stops a search that does not end: the eleventh name breaks the loop, and the comparison
        // with the three expected names then fails.
        if (g_seen.found.size() > 10) break;
    }
    rungame::CallBound(g_refs[kFindClose], self, {}).Free();
    g_seen.grid = Real(kLoadCsv, self, {"table.csv"});
    g_seen.gridWidth = Real(kGridWidth, self, {g_seen.grid});
    // Column 1, row 0 of the grid loaded from "a,b,c" and "d,e,f", hence "b"; with the two swapped
    // it would be "d".
    g_seen.cell = Text(rungame::CallBound(g_refs[kGridGet], self, {g_seen.grid, 1, 0}));
    g_seen.unzipped = Real(kZipUnzip, self, {"pack.zip", "unpacked"});
    rungame::EndGame(0);
}

class FileSystemWiring : public rungame::SaveAreaGameTest {
protected:
    void SetUp() override {
        SaveAreaGameTest::SetUp();
        g_seen = Seen{};
        rungame::BindBuiltinRefs(g_refs);
        saveArea_ = dir_ + "/wiring/";  // XDG_DATA_HOME and the game's name
    }

    std::string saveArea_;
};

TEST_F(FileSystemWiring, AGameWorksWithTheFilesOfItsFolderAndItsSaveArea) {
    WriteGameFile("level.txt", "level one");
    WriteGameFile("table.csv", "a,b,c\nd,e,f\n");
    WriteGameFile("both.dat", "bundled");
    WriteGameFile("game.dat", "bundled");
    // The folder is made here because files have to lie in it before the game starts.
    ASSERT_EQ(::mkdir(saveArea_.c_str(), 0700), 0);
    std::ofstream(saveArea_ + "notes.dat") << "saved";
    // both.dat lies in both places and must be found once, while game.dat and notes.dat lie in one
    // place each.
    std::ofstream(saveArea_ + "both.dat") << "saved";
    // The text differs from the game folder's level.txt, so the copy's content shows which of the
    // two was read.
    std::ofstream(saveArea_ + "level.txt") << "saved level";
    {
        int error = 0;
        zip_t* archive = zip_open((dir_ + "/pack.zip").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        ASSERT_NE(archive, nullptr);
        static const char kData[] = "inside";
        ASSERT_GE(zip_dir_add(archive, "sub/", ZIP_FL_ENC_UTF_8), 0);
        // libzip does not copy this buffer and reads it at zip_close, so the data must last until
        // then. The size less one leaves out the terminator.
        zip_source_t* source = zip_source_buffer(archive, kData, sizeof kData - 1, 0);
        ASSERT_GE(zip_file_add(archive, "sub/file.txt", source, ZIP_FL_ENC_UTF_8), 0);
        // The archive is written to disk here, so the close has to come before the run.
        ASSERT_EQ(zip_close(archive), 0);
    }

    AddObject("o_files", {{kEventStep, 0, FilesStep}});
    Place(AddRoom("r_files"), "o_files", 0, 0);
    desc.header.lastInstanceId += 1;
    ASSERT_EQ(Run(), 0) << output;
    ASSERT_EQ(g_seen.steps, 1);
    for (const BuiltinRefEntry& ref : g_refs) EXPECT_GE(ref.index, 0) << ref.name;

    EXPECT_EQ(g_seen.levelExists, 1);
    EXPECT_EQ(g_seen.modsBefore, 0);
    EXPECT_EQ(g_seen.modsMade, 1);
    EXPECT_EQ(g_seen.modsAfter, 1);
    // The expected result is 0 even though the copy is made; the two checks after this one show
    // that it exists and what it holds.
    EXPECT_EQ(g_seen.copied, 0);
    EXPECT_EQ(g_seen.copyExists, 1);
    // The save area's copy is the one read first.
    EXPECT_EQ(e2e::ReadFile(saveArea_ + "mods/maps/level.txt"), "saved level");
    EXPECT_EQ(g_seen.found, (std::multiset<std::string>{"both.dat", "game.dat", "notes.dat"}));
    EXPECT_GE(g_seen.grid, 0);
    EXPECT_EQ(g_seen.gridWidth, 3);
    EXPECT_EQ(g_seen.cell, "b");
    // Two entries: the folder "sub/" and the file in it.
    EXPECT_EQ(g_seen.unzipped, 2);
    EXPECT_EQ(e2e::ReadFile(saveArea_ + "unpacked/sub/file.txt"), "inside");
}

// ---------------------------------------------------------------------------
// A link in the save area

enum LinkRef {
    kLinkFileDelete,
    kLinkDirectoryDestroy,
    kLinkDirectoryCreate,
    kLinkFileExists,
    kLinkTextOpenWrite,
    kLinkTextWriteString,
    kLinkTextClose,
    kLinkRefCount
};
BuiltinRefEntry g_linkRefs[kLinkRefCount] = {
    {"file_delete", -7},          {"directory_destroy", -7},       {"directory_create", -7}, {"file_exists", -7},
    {"file_text_open_write", -7}, {"file_text_write_string", -7}, {"file_text_close", -7},
};

// before stays as taken at the start, while last moves on after each call.
struct LinkSeen {
    std::string area, outside;
    std::map<std::string, std::string> before, last;
    std::vector<std::string> results, touched;  // each call's result; the calls that changed the outside
};
LinkSeen g_link;

// Makes one call, notes it as "name=result" and compares the outside folder with its state after
// the previous call. As last is then replaced, a change is charged to the call that made it and
// not to those after it.
double LinkCall(LinkRef ref, CInstance* self, const std::vector<builtincall::Arg>& args) {
    const double result = rungame::CallBoundReal(g_linkRefs[ref], self, args);
    const std::string name = g_linkRefs[ref].name;
    g_link.results.push_back(name + "=" + std::to_string(static_cast<int>(result)));
    std::map<std::string, std::string> now = filetest::Tree(g_link.outside);
    if (now != g_link.last) g_link.touched.push_back(name);
    g_link.last = std::move(now);
    return result;
}

void LinkStep(CInstance* self, CInstance*) {
    LinkCall(kLinkFileExists, self, {"outlink/f.txt"});
    LinkCall(kLinkDirectoryCreate, self, {"outlink/sub/made"});
    // The test expects an id of 1 here, not a refusal, so the write and the close below do run;
    // the folder outside must still stay unchanged.
    const double id = LinkCall(kLinkTextOpenWrite, self, {"outlink/sub/new/x.txt"});
    if (id >= 0) {
        LinkCall(kLinkTextWriteString, self, {id, "planted"});
        LinkCall(kLinkTextClose, self, {id});
    }
    LinkCall(kLinkFileDelete, self, {"outlink/f.txt"});
    // The same link by full path, to a second file, so that relative and full names are both
    // tried.
    LinkCall(kLinkFileDelete, self, {g_link.area + "outlink/f2.txt"});
    LinkCall(kLinkDirectoryDestroy, self, {"outlink/sub"});
    // Beside the link the area works.
    LinkCall(kLinkDirectoryCreate, self, {"mods/maps"});
    // The same kinds of call on a plain folder. They must succeed, which shows that the refusals
    // above come from the link and not from built-ins that fail everywhere.
    const double plain = LinkCall(kLinkTextOpenWrite, self, {"mods/maps/a.txt"});
    LinkCall(kLinkTextWriteString, self, {plain, "saved"});
    LinkCall(kLinkTextClose, self, {plain});
    LinkCall(kLinkFileExists, self, {"mods/maps/a.txt"});
    rungame::EndGame(0);
}

TEST_F(FileSystemWiring, NoBuiltinReachesThroughALinkInTheSaveArea) {
    // The user's data folder is a link; the game's save area under it holds
    // a link to a folder outside. Both lie outside the game's folder, so a
    // full path names the save area itself.
    filetest::TempFolder user("wiring_links");
    ASSERT_TRUE(user.Made());
    const std::string home = user.Path() + "/home";
    const std::string outside = user.Path() + "/outside";
    ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
    ASSERT_EQ(::symlink(home.c_str(), (user.Path() + "/home_link").c_str()), 0);
    rungame::DataHomeOverride dataHome;
    dataHome.Set(user.Path() + "/home_link");
    // SetUp resets g_seen but not g_link, so the test does it here.
    g_link = LinkSeen{};
    // The path goes through home_link, not home: a link above the save area is accepted, while
    // outlink inside it is refused.
    g_link.area = user.Path() + "/home_link/wiring/";
    g_link.outside = outside;
    ASSERT_EQ(::mkdir((home + "/wiring").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(outside.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((outside + "/sub").c_str(), 0700), 0);
    std::ofstream(outside + "/f.txt") << "canary";
    std::ofstream(outside + "/f2.txt") << "canary two";
    std::ofstream(outside + "/sub/inner.txt") << "inner";
    ASSERT_EQ(::symlink(outside.c_str(), (home + "/wiring/outlink").c_str()), 0);
    // Taken once all the outside files exist and before the run; an earlier snapshot would count
    // the test's own files as changes.
    g_link.before = g_link.last = filetest::Tree(outside);
    rungame::BindBuiltinRefs(g_linkRefs);

    AddObject("o_links", {{kEventStep, 0, LinkStep}});
    Place(AddRoom("r_links"), "o_links", 0, 0);
    desc.header.lastInstanceId += 1;
    ASSERT_EQ(Run(), 0) << output;
    for (const BuiltinRefEntry& ref : g_linkRefs) EXPECT_GE(ref.index, 0) << ref.name;

    // The write and close give -99 through the link and on the plain file alike, so their results
    // do not tell success from refusal; the folder comparison and the file's text do.
    EXPECT_EQ(g_link.results,
              (std::vector<std::string>{"file_exists=0", "directory_create=0", "file_text_open_write=1",
                                        "file_text_write_string=-99", "file_text_close=-99", "file_delete=0",
                                        "file_delete=0", "directory_destroy=-99", "directory_create=1",
                                        "file_text_open_write=1", "file_text_write_string=-99", "file_text_close=-99",
                                        "file_exists=1"}));
    EXPECT_EQ(g_link.touched, std::vector<std::string>{});
    // Compares the whole folder again after the run, which also covers changes made after the last
    // recorded call.
    EXPECT_EQ(filetest::Tree(outside), g_link.before);
    EXPECT_EQ(e2e::ReadFile(home + "/wiring/mods/maps/a.txt"), "saved");
    EXPECT_NE(output.find("Error! not allowing file operation through a symbolic link in '" + g_link.area +
                          "outlink/f.txt'."),
              std::string::npos)
        << output;
}

}  // namespace wiring_file_system
