// The file built-ins never go through a symbolic link below the save area's
// root: with a link "outlink" in the save area to a folder outside it (and
// links in a middle folder and as a path's last part), no built-in reads,
// writes, makes, renames, lists or removes anything there, whatever the
// spelling of the path, and what lies outside is compared after every call;
// plain files and folders of the same area still work, and so does a save
// area whose own data folder is reached through a link. An archive's entries
// stay where they are unpacked, a hard link's other name keeps its bytes, and
// a named pipe holds no built-in.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "engine/buffer/BufferBuiltins.h"
#include "engine/buffer/BufferTable.h"
#include "engine/builtins/FileBuiltins.h"
#include "engine/builtins/FileSystemBuiltins.h"
#include "engine/builtins/FileTextBuiltins.h"
#include "engine/builtins/IniBuiltins.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/Console.h"
#include "engine/io/IniFile.h"
#include "engine/io/LoadSavePaths.h"
#include "engine/platform/MemoryManager.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/code/ConsoleTestSupport.h"
#include "tests/engine/io/FileTestSupport.h"

namespace test_save_area_links {

using builtincall::Real;
using builtincall::Text;
using filetest::Exists;
using filetest::ReadFile;
using filetest::Tree;

std::string g_game, g_save;
const char* GameText() { return g_game.c_str(); }
const char* SaveText() { return g_save.c_str(); }

void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string N(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The answers of several calls, joined by `between`. The calls go in a
// braced list, which runs them in the order written: the operands of a `+`
// run in whichever order the compiler picks.
std::string InTurn(std::initializer_list<std::string> answers, const char* between = "") {
    std::string out;
    for (const std::string& answer : answers) out += (out.empty() ? "" : between) + answer;
    return out;
}

// Every name file_find_first and file_find_next give, in order of name.
std::string FindAll(const char* mask, double attributes) {
    std::set<std::string> names;
    for (std::string name = Text("file_find_first", {mask, attributes}); !name.empty() && names.size() < 20;
         name = Text("file_find_next", {}))
        names.insert(name);
    builtincall::Call("file_find_close", {}).Free();
    std::string out;
    for (const std::string& name : names) out += (out.empty() ? "" : " ") + name;
    return out;
}

// Opens a text file for writing; when it opens, writes the text and closes
// it. The id open gave.
std::string WriteText(const std::string& name, const char* text) {
    const double id = Real("file_text_open_write", {name.c_str()});
    if (id >= 0) {
        builtincall::Call("file_text_write_string", {id, text}).Free();
        builtincall::Call("file_text_close", {id}).Free();
    }
    return N(id);
}

// The first line of a file opened for reading, or "-1" when it does not open.
std::string ReadText(const std::string& name) {
    const double id = Real("file_text_open_read", {name.c_str()});
    if (id < 0) return "-1";
    std::string line = Text("file_text_read_string", {id});
    builtincall::Call("file_text_close", {id}).Free();
    return line;
}

// Opens an ini file, reads s/k (the default "none") and writes it anew; the
// value read.
std::string IniReadThenWrite(const char* name) {
    builtincall::Call("ini_open", {name}).Free();
    std::string value = Text("ini_read_string", {"s", "k", "none"});
    builtincall::Call("ini_write_string", {"s", "k", "planted"}).Free();
    builtincall::Call("ini_close", {}).Free();
    return value;
}

// Saves a buffer of the one byte 'A' under each name.
std::string SaveBuffer(std::initializer_list<const char*> names) {
    const double buffer = Real("buffer_create", {8, 1, 1});
    builtincall::Call("buffer_write", {buffer, 1, 65}).Free();
    for (const char* name : names) builtincall::Call("buffer_save", {buffer, name}).Free();
    builtincall::Call("buffer_delete", {buffer}).Free();
    return "done";
}

// The first line of a legacy file opened for reading (a full path, taken as
// it stands), or "not open".
std::string LegacyRead(const std::string& path) {
    builtincall::Call("file_open_read", {path.c_str()}).Free();
    ScriptValue line = builtincall::Call("file_read_string", {});
    std::string text = line.Kind() == kKindString && line.GetStringText() ? line.GetStringText() : "not open";
    line.Free();
    builtincall::Call("file_close", {}).Free();
    return text;
}

struct Row {
    const char* what;
    std::function<std::string()> call;
    std::string expected;
};

class SaveAreaLinksTest : public consoletest::QuietErrorsTest {
protected:
    void SetUp() override {
        QuietErrorsTest::SetUp();
        MemoryManager::Init();
        Buffer_Manager_Init();
        ASSERT_TRUE(folder_.Made());
        dir_ = folder_.Path();
        outside_ = dir_ + "/outside";
        g_game = dir_ + "/game/";
        ASSERT_EQ(::mkdir(g_game.c_str(), 0755), 0);
        char cwd[4096];
        ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
        oldCwd_ = cwd;
        ASSERT_EQ(::chdir(g_game.c_str()), 0);  // names are taken from the game's folder, as a game runs
        LoadSavePathSources sources;
        sources.gameDirectory = GameText;
        sources.workingDirectory = GameText;
        sources.saveRoot = SaveText;
        oldSources_ = LoadSave_SetPathSources(sources);
        IniFile::SetTextReader(Ini_ReadMappedText);
        oldDebug_ = Console_SetDebug(&debug_);
        Function_FreeTable();
        FileTables_Empty();
        FileRows_TextBinary();
        FileRows_Ini();
        FileRows_System();
        Buffer_RegisterBuiltins();
    }
    void TearDown() override {
        FileSystemBuiltins_CloseSearch();
        Ini_DropUnsaved();
        FileTables_Empty();
        Buffer_FreeAll();
        Function_FreeTable();
        Console_SetDebug(oldDebug_);
        IniFile::SetTextReader(nullptr);
        LoadSave_SetPathSources(oldSources_);
        EXPECT_EQ(::chdir(oldCwd_.c_str()), 0);
        EXPECT_TRUE(folder_.Remove()) << dir_;
        QuietErrorsTest::TearDown();
    }

    // The save area at `root` (made unless `make` is false), with the link
    // outlink to the folder outside.
    void UseSaveArea(const std::string& root, bool make) {
        g_save = root;
        if (!make) return;
        ASSERT_EQ(::mkdir(g_save.c_str(), 0755), 0);
        ASSERT_EQ(::symlink(outside_.c_str(), (g_save + "outlink").c_str()), 0);
    }

    // The folder outside, made anew: canary files and a folder, an ini file,
    // bytes for a buffer and an archive.
    void MakeOutside() {
        std::filesystem::remove_all(outside_);
        ASSERT_EQ(::mkdir(outside_.c_str(), 0755), 0);
        ASSERT_EQ(::mkdir((outside_ + "/sub").c_str(), 0755), 0);
        Write(outside_ + "/f.txt", "canary");
        Write(outside_ + "/f2.txt", "canary two");
        Write(outside_ + "/sub/inner.txt", "inner");
        Write(outside_ + "/x.ini", "[s]\r\nk=\"outside\"\r\n");
        Write(outside_ + "/b.bin", "outside bytes");
        int error = 0;
        zip_t* archive = zip_open((outside_ + "/pack.zip").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        ASSERT_NE(archive, nullptr);
        static const char kData[] = "packed";
        zip_source_t* source = zip_source_buffer(archive, kData, sizeof kData - 1, 0);
        ASSERT_GE(zip_file_add(archive, "p.txt", source, ZIP_FL_ENC_UTF_8), 0);
        ASSERT_EQ(zip_close(archive), 0);
    }

    // Runs each row on a fresh folder outside (after `prepare`, when given)
    // and checks after it that nothing there changed.
    void RunRows(const Row* rows, size_t count, const std::function<void()>& prepare = nullptr) {
        for (size_t i = 0; i < count; ++i) {
            SCOPED_TRACE(rows[i].what);
            MakeOutside();
            if (prepare) prepare();
            const std::map<std::string, std::string> before = Tree(outside_);
            EXPECT_EQ(rows[i].call(), rows[i].expected);
            EXPECT_EQ(Tree(outside_), before);
        }
    }

    filetest::TempFolder folder_{"save_area_links"};
    std::string dir_, outside_, oldCwd_;
    consoletest::CaptureConsole debug_;

private:
    LoadSavePathSources oldSources_;
    tagIConsole* oldDebug_ = nullptr;
};

TEST_F(SaveAreaLinksTest, NoBuiltinReachesThroughAFolderLinkInTheSaveArea) {
    UseSaveArea(dir_ + "/save/", true);
    ASSERT_EQ(::mkdir((g_save + "folder").c_str(), 0755), 0);
    const std::string area = g_save;
    const Row rows[] = {
        {"file_delete, relative", [] { return N(Real("file_delete", {"outlink/f.txt"})); }, "0"},
        {"file_delete, absolute", [&] { return N(Real("file_delete", {(area + "outlink/f2.txt").c_str()})); }, "0"},
        {"directory_destroy",
         [] {
             builtincall::ExpectUndefined("directory_destroy", {"outlink/sub"});
             return std::string("done");
         },
         "done"},
        {"directory_create", [] { return N(Real("directory_create", {"outlink/made/deeper"})); }, "0"},
        {"directory_create in a folder behind the link", [] { return N(Real("directory_create", {"outlink/sub/made"})); },
         "0"},
        // The write opens (the id is the game's) and is refused at close.
        {"file_text_open_write of a nested new path", [] { return WriteText("outlink/new/x.txt", "planted"); }, "1"},
        {"file_text_open_write in a folder behind the link",
         [] { return WriteText("outlink/sub/new/x.txt", "planted"); }, "1"},
        {"file_text_open_append, nothing read through the link",
         [] {
             const double id = Real("file_text_open_append", {"outlink/f.txt"});
             builtincall::Call("file_text_write_string", {id, "planted"}).Free();
             builtincall::Call("file_text_close", {id}).Free();
             return N(id) + " " + ReadText("outlink/f.txt");
         },
         "1 -1"},
        {"file_bin_open to write",
         [] {
             const double id = Real("file_bin_open", {"outlink/new.bin", 1});
             builtincall::Call("file_bin_write_byte", {id, 65}).Free();
             builtincall::Call("file_bin_close", {id}).Free();
             return N(id);
         },
         "1"},
        {"file_bin_open to read", [] { return N(Real("file_bin_open", {"outlink/b.bin", 0})); }, "-1"},
        {"file_rename from behind the link", [] { return N(Real("file_rename", {"outlink/f.txt", "stolen.txt"})); },
         "0"},
        {"file_rename to behind the link",
         [] { return N(Real("file_rename", {"plain.txt", "outlink/planted.txt"})); }, "0"},
        {"file_copy from behind the link", [] { return N(Real("file_copy", {"outlink/f.txt", "copied.txt"})); },
         "-1"},
        {"file_copy to behind the link", [] { return N(Real("file_copy", {"plain.txt", "outlink/planted.txt"})); },
         "-1"},
        {"file_exists, relative", [] { return N(Real("file_exists", {"outlink/f.txt"})); }, "0"},
        {"file_exists, absolute", [&] { return N(Real("file_exists", {(area + "outlink/f.txt").c_str()})); }, "0"},
        {"directory_exists of the link", [] { return N(Real("directory_exists", {"outlink"})); }, "0"},
        {"directory_exists behind the link", [] { return N(Real("directory_exists", {"outlink/sub"})); }, "0"},
        {"file_attributes", [] { return N(Real("file_attributes", {"outlink/f.txt", 0})); }, "0"},
        {"file_text_open_read", [] { return ReadText("outlink/f.txt"); }, "-1"},
        {"file_find_first behind the link", [] { return FindAll("outlink/*", 16); }, ""},
        {"file_find_first lists no link", [] { return FindAll("*", 16); }, "folder plain.txt"},
        {"ini_open reads nothing through the link", [] { return IniReadThenWrite("outlink/x.ini"); }, "none"},
        {"buffer_load", [] { return N(Real("buffer_load", {"outlink/b.bin"})); }, "-1"},
        {"buffer_save", [] { return SaveBuffer({"outlink/new.bin"}); }, "done"},
        {"zip_unzip of an archive behind the link", [] { return N(Real("zip_unzip", {"outlink/pack.zip", "un"})); },
         "0"},
        {"file_open_write of a full path through the link",
         [&] {
             builtincall::Call("file_open_write", {(area + "outlink/legacy.txt").c_str()}).Free();
             builtincall::Call("file_write_string", {"planted"}).Free();
             builtincall::Call("file_close", {}).Free();
             return std::string("done");
         },
         "done"},
    };
    RunRows(rows, std::size(rows), [&] { Write(area + "plain.txt", "plain"); });
    // Nothing of what lies outside was brought in either.
    EXPECT_FALSE(Exists(g_save + "stolen.txt"));
    EXPECT_FALSE(Exists(g_save + "copied.txt"));
    EXPECT_FALSE(Exists(g_save + "un/p.txt"));
    EXPECT_EQ(ReadFile(g_save + "plain.txt"), "plain");
    EXPECT_EQ(Tree(g_save + "outlink/"), Tree(outside_));  // the link itself stays
    EXPECT_NE(debug_.text.find("Error! not allowing file operation through a symbolic link in '" + area +
                               "outlink/f.txt'."),
              std::string::npos)
        << debug_.text;
}

TEST_F(SaveAreaLinksTest, PlainFilesAndFoldersBesideTheLinkStillWork) {
    UseSaveArea(dir_ + "/save/", true);
    const Row rows[] = {
        {"directory_create", [] { return N(Real("directory_create", {"made/deep"})); }, "1"},
        {"directory_exists", [] { return N(Real("directory_exists", {"made/deep"})); }, "1"},
        {"file_text_open_write of a nested new path",
         [] { return InTurn({WriteText("dir/a.txt", "text"), ReadText("dir/a.txt")}, " "); }, "1 text"},
        {"file_exists", [] { return N(Real("file_exists", {"dir/a.txt"})); }, "1"},
        {"file_rename", [] { return N(Real("file_rename", {"dir/a.txt", "dir/b.txt"})); }, "1"},
        {"file_copy", [] { return InTurn({N(Real("file_copy", {"dir/b.txt", "copy/b.txt"})), ReadText("copy/b.txt")}, " "); },
         "0 text"},
        {"file_find_first", [] { return FindAll("dir/*", 0); }, "b.txt"},
        {"ini files",
         [] {
             builtincall::Call("ini_open", {"dir/c.ini"}).Free();
             builtincall::Call("ini_write_string", {"s", "k", "v"}).Free();
             builtincall::Call("ini_close", {}).Free();
             builtincall::Call("ini_open", {"dir/c.ini"}).Free();
             std::string value = Text("ini_read_string", {"s", "k", "none"});
             builtincall::Call("ini_close", {}).Free();
             return value;
         },
         "v"},
        {"buffers",
         [] {
             const double buffer = Real("buffer_create", {8, 1, 1});
             builtincall::Call("buffer_write", {buffer, 1, 65}).Free();
             builtincall::Call("buffer_save", {buffer, "dir/d.bin"}).Free();
             builtincall::Call("buffer_delete", {buffer}).Free();
             const double loaded = Real("buffer_load", {"dir/d.bin"});
             return N(Real("buffer_get_size", {loaded}));
         },
         "1"},
        {"file_delete", [] { return InTurn({N(Real("file_delete", {"dir/b.txt"})), N(Real("file_exists", {"dir/b.txt"}))}); },
         "10"},
        {"file_delete of the link itself", [] { return N(Real("file_delete", {"outlink"})); }, "1"},
        {"directory_destroy",
         [] {
             builtincall::Call("directory_destroy", {"made"}).Free();
             return N(Real("directory_exists", {"made"}));
         },
         "0"},
    };
    RunRows(rows, std::size(rows));
    EXPECT_FALSE(Exists(g_save + "outlink"));
    EXPECT_EQ(ReadFile(g_save + "dir/d.bin"), "A");
}

TEST_F(SaveAreaLinksTest, ASaveAreaWhoseDataFolderIsALinkStillWorks) {
    // The user's data folder is a link, and the game's save area under it
    // has not been made yet.
    ASSERT_EQ(::mkdir((dir_ + "/home").c_str(), 0755), 0);
    ASSERT_EQ(::symlink((dir_ + "/home").c_str(), (dir_ + "/home_link").c_str()), 0);
    UseSaveArea(dir_ + "/home_link/game/", false);
    const Row rows[] = {
        {"directory_create", [] { return N(Real("directory_create", {"mods/maps"})); }, "1"},
        {"file_text_open_write", [] { return WriteText("mods/maps/a.txt", "text"); }, "1"},
        {"file_exists", [] { return N(Real("file_exists", {"mods/maps/a.txt"})); }, "1"},
        {"file_text_open_read", [] { return ReadText("mods/maps/a.txt"); }, "text"},
        {"file_find_first", [] { return FindAll("mods/*", 16); }, "maps"},
        {"file_copy", [] { return N(Real("file_copy", {"mods/maps/a.txt", "mods/b.txt"})); }, "0"},
        {"file_rename", [] { return N(Real("file_rename", {"mods/b.txt", "mods/c.txt"})); }, "1"},
        {"file_delete", [] { return N(Real("file_delete", {"mods/c.txt"})); }, "1"},
        {"directory_destroy",
         [] {
             builtincall::Call("directory_destroy", {"mods"}).Free();
             return N(Real("directory_exists", {"mods"}));
         },
         "0"},
    };
    RunRows(rows, std::size(rows));
    EXPECT_TRUE(Exists(dir_ + "/home/game"));
    EXPECT_FALSE(Exists(dir_ + "/home/game/mods"));
}

// A link in any part of a path below the root: the area's first folder
// (above), a folder in the middle, the last part itself (a file and a
// folder), and the target of a rename, a copy or an archive's unpacking.
// Paths that name the area in another spelling (a doubled separator, "."
// and ".." steps above the root), which the built-ins that take a name as
// it stands get too, are walked as the area's own. Nothing behind a link is
// read, written, made, renamed or removed.
TEST_F(SaveAreaLinksTest, NoBuiltinGoesThroughALinkInAnyPartOfThePath) {
    UseSaveArea(dir_ + "/save/", true);
    const std::string area = g_save;
    ASSERT_EQ(::mkdir((area + "mid").c_str(), 0755), 0);
    ASSERT_EQ(::symlink(outside_.c_str(), (area + "mid/inlink").c_str()), 0);
    ASSERT_EQ(::symlink((outside_ + "/f.txt").c_str(), (area + "flink.txt").c_str()), 0);
    ASSERT_EQ(::symlink((outside_ + "/sub").c_str(), (area + "dlink").c_str()), 0);
    ASSERT_EQ(::symlink((outside_ + "/pack.zip").c_str(), (area + "zlink.zip").c_str()), 0);
    ASSERT_EQ(::symlink((outside_ + "/x.ini").c_str(), (area + "ilink.ini").c_str()), 0);
    ASSERT_EQ(::symlink((outside_ + "/b.bin").c_str(), (area + "blink.bin").c_str()), 0);
    const std::string doubled = "/" + area + "outlink/";                           // //tmp/...
    const std::string dotted = dir_ + "/./save/outlink/";                         // a "." above the root
    const std::string climbed = dir_ + "/game/../save/outlink/";                  // a ".." above the root
    const std::string inside = area + "mid/../outlink/";                          // a ".." below it
    const auto legacyWrite = [](const char* open, const std::string& path) {
        builtincall::Call(open, {path.c_str()}).Free();
        builtincall::Call("file_write_string", {"planted"}).Free();
        builtincall::Call("file_close", {}).Free();
        return std::string("done");
    };
    const Row rows[] = {
        {"a middle folder: file_delete", [] { return N(Real("file_delete", {"mid/inlink/f.txt"})); }, "0"},
        {"a middle folder: file_exists", [] { return N(Real("file_exists", {"mid/inlink/f.txt"})); }, "0"},
        {"a middle folder: file_text_open_read", [] { return ReadText("mid/inlink/f.txt"); }, "-1"},
        {"a middle folder: file_text_open_write", [] { return WriteText("mid/inlink/new/x.txt", "planted"); }, "1"},
        {"a middle folder: directory_create", [] { return N(Real("directory_create", {"mid/inlink/made"})); }, "0"},
        {"a middle folder: directory_destroy",
         [] {
             builtincall::Call("directory_destroy", {"mid/inlink/sub"}).Free();
             return std::string("done");
         },
         "done"},
        {"a middle folder: file_find_first", [] { return FindAll("mid/inlink/*", 16) + "|" + FindAll("mid/*", 16); },
         "|"},
        {"the last part: file_exists", [] { return N(Real("file_exists", {"flink.txt"})); }, "0"},
        {"the last part: file_text_open_read", [] { return ReadText("flink.txt"); }, "-1"},
        {"the last part: file_text_open_write", [] { return WriteText("flink.txt", "planted"); }, "1"},
        {"the last part: file_text_open_append",
         [] {
             const double id = Real("file_text_open_append", {"flink.txt"});
             builtincall::Call("file_text_write_string", {id, "planted"}).Free();
             builtincall::Call("file_text_close", {id}).Free();
             return N(id);
         },
         "1"},
        {"the last part: file_bin_open to read and write",
         [] {
             const double id = Real("file_bin_open", {"blink.bin", 2});
             const double size = Real("file_bin_size", {id});
             builtincall::Call("file_bin_write_byte", {id, 65}).Free();
             builtincall::Call("file_bin_close", {id}).Free();
             return N(id) + " " + N(size);
         },
         "1 0"},
        {"the last part: file_bin_open to read", [] { return N(Real("file_bin_open", {"blink.bin", 0})); }, "-1"},
        {"the last part: ini_open", [] { return IniReadThenWrite("ilink.ini"); }, "none"},
        {"the last part: buffer_load", [] { return N(Real("buffer_load", {"blink.bin"})); }, "-1"},
        {"the last part and a folder link as a target: buffer_save",
         [] { return SaveBuffer({"blink.bin", "dlink/n.bin"}); }, "done"},
        {"the last part: load_csv", [] { return N(Real("load_csv", {"flink.txt"})); }, "-1"},
        {"the last part: file_rename of the link", [] { return N(Real("file_rename", {"flink.txt", "moved.txt"})); },
         "0"},
        {"a rename's target: the link", [] { return N(Real("file_rename", {"plain.txt", "flink.txt"})); }, "0"},
        {"a rename's target: behind a folder link", [] { return N(Real("file_rename", {"plain.txt", "dlink/x.txt"})); },
         "0"},
        {"a copy's target: the link", [] { return N(Real("file_copy", {"plain.txt", "flink.txt"})); }, "-1"},
        {"a copy's target: behind a folder link", [] { return N(Real("file_copy", {"plain.txt", "dlink/c.txt"})); },
         "-1"},
        {"a copy's source: the link", [] { return N(Real("file_copy", {"flink.txt", "c.txt"})); }, "-1"},
        {"zip_unzip of an archive that is a link", [] { return N(Real("zip_unzip", {"zlink.zip", "un"})); }, "0"},
        {"zip_unzip into a folder link",
         [&] {
             Write(area + "pack.zip", ReadFile(outside_ + "/pack.zip"));
             return InTurn({N(Real("zip_unzip", {"pack.zip", "dlink"})), N(Real("zip_unzip", {"pack.zip", "mid/inlink"}))});
         },
         "11"},
        {"directory_destroy of a folder link", [] {
             builtincall::Call("directory_destroy", {"dlink"}).Free();
             return N(Real("directory_exists", {"dlink"}));
         }, "0"},
        {"file_open_read, a doubled separator", [&] { return LegacyRead(doubled + "f.txt"); }, "not open"},
        {"file_open_read, a \".\" above the root", [&] { return LegacyRead(dotted + "f.txt"); }, "not open"},
        {"file_open_read, a \"..\" above the root", [&] { return LegacyRead(climbed + "f.txt"); }, "not open"},
        {"file_open_write, a doubled separator", [&] { return legacyWrite("file_open_write", doubled + "new.txt"); },
         "done"},
        {"file_open_append, a \".\" above the root", [&] { return legacyWrite("file_open_append", dotted + "f.txt"); },
         "done"},
        {"file_open_write, a \"..\" above the root",
         [&] { return legacyWrite("file_open_write", climbed + "new.txt"); }, "done"},
        {"file_open_write, a \"..\" below the root", [&] { return legacyWrite("file_open_write", inside + "new.txt"); },
         "done"},
        {"file_delete, a doubled separator", [&] { return N(Real("file_delete", {(doubled + "f.txt").c_str()})); },
         "0"},
        {"file_exists, a \"..\" below the root", [&] { return N(Real("file_exists", {(inside + "f.txt").c_str()})); },
         "0"},
        // Removing the link itself touches nothing behind it.
        {"file_delete of the link itself", [] { return N(Real("file_delete", {"flink.txt"})); }, "1"},
    };
    RunRows(rows, std::size(rows), [&] {
        Write(area + "plain.txt", "plain");
        std::filesystem::remove_all(area + "un");
    });
    EXPECT_FALSE(Exists(g_save + "moved.txt"));
    EXPECT_FALSE(Exists(g_save + "c.txt"));
    EXPECT_FALSE(Exists(g_save + "un/p.txt"));
    EXPECT_EQ(ReadFile(g_save + "plain.txt"), "plain");
}

// An archive's entries never leave the folder they are unpacked to: a ".."
// step (in either separator), an absolute name, a symbolic link entry and a
// name under a link in the area are passed over; the plain entry lands.
TEST_F(SaveAreaLinksTest, AnArchivesEntriesStayInTheFolderTheyAreUnpackedTo) {
    UseSaveArea(dir_ + "/save/", true);
    const std::string area = g_save;
    ASSERT_EQ(::mkdir((area + "un").c_str(), 0755), 0);
    ASSERT_EQ(::symlink(outside_.c_str(), (area + "un/inlink").c_str()), 0);
    const auto makeArchive = [&] {
        int error = 0;
        zip_t* archive = zip_open((area + "hostile.zip").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        ASSERT_NE(archive, nullptr);
        static const char kData[] = "planted";
        const char* names[] = {"../up.txt",   "../../up2.txt", "a/../../up3.txt", "..\\up4.txt",
                               "/abs.txt",    "outlink/in.txt", "inlink/in2.txt", "sl",
                               "ok/plain.txt"};
        for (const char* name : names) {
            zip_source_t* source = zip_source_buffer(archive, kData, sizeof kData - 1, 0);
            const zip_int64_t index = zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8);
            ASSERT_GE(index, 0) << name;
            if (std::string(name) == "sl") {
                ASSERT_EQ(zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                                           zip_uint32_t(S_IFLNK | 0777) << 16),
                          0);
            }
        }
        ASSERT_EQ(zip_close(archive), 0);
    };
    const std::map<std::string, std::string> above = Tree(dir_ + "/game");
    const Row rows[] = {
        {"into a folder of the area", [] { return N(Real("zip_unzip", {"hostile.zip", "un"})); }, "9"},
        {"into the area itself", [] { return N(Real("zip_unzip", {"hostile.zip", ""})); }, "9"},
    };
    RunRows(rows, std::size(rows), makeArchive);
    EXPECT_EQ(ReadFile(area + "un/ok/plain.txt"), "planted");
    EXPECT_EQ(ReadFile(area + "ok/plain.txt"), "planted");
    for (const std::string& passedOver : {area + "un/sl", area + "sl", area + "up.txt", dir_ + "/up.txt",
                                          dir_ + "/up2.txt", dir_ + "/up3.txt", std::string("/abs.txt")})
        EXPECT_FALSE(Exists(passedOver)) << passedOver;
    EXPECT_EQ(Tree(dir_ + "/game"), above);
}

// A hard link in the area is a name of the file there, not a way elsewhere:
// it reads as the file it is. Every writer that replaces a file whole gives
// the area's name a new file, and the file's other name keeps its bytes; a
// writer that would change the file in place (the legacy streams) does not
// open a file that has another name, and a delete removes the area's name
// alone.
TEST_F(SaveAreaLinksTest, AHardLinkReadsAsItsFileAndNoWriteReachesItsOtherName) {
    UseSaveArea(dir_ + "/save/", true);
    const std::string area = g_save;
    const std::string hard = area + "hard.txt";
    const auto legacyWrite = [&](const char* open) {
        builtincall::Call(open, {hard.c_str()}).Free();
        builtincall::Call("file_write_string", {"planted"}).Free();
        builtincall::Call("file_close", {}).Free();
        return ReadFile(hard);
    };
    const Row rows[] = {
        {"file_text_open_read", [] { return ReadText("hard.txt"); }, "canary"},
        {"file_text_open_append",
         [] {
             const double id = Real("file_text_open_append", {"hard.txt"});
             builtincall::Call("file_text_write_string", {id, " more"}).Free();
             builtincall::Call("file_text_close", {id}).Free();
             return ReadText("hard.txt");
         },
         "canary more"},
        {"file_bin_open to read and write",
         [] {
             const double id = Real("file_bin_open", {"hard.txt", 2});
             builtincall::Call("file_bin_write_byte", {id, 67}).Free();
             builtincall::Call("file_bin_close", {id}).Free();
             return ReadText("hard.txt");
         },
         "Canary"},
        {"buffer_save", [] { return InTurn({SaveBuffer({"hard.txt"}), ReadText("hard.txt")}, " "); }, "done A"},
        {"file_copy onto it", [] { return InTurn({N(Real("file_copy", {"plain.txt", "hard.txt"})), ReadText("hard.txt")}); },
         "0plain"},
        {"file_open_write", [&] { return legacyWrite("file_open_write"); }, "canary"},
        {"file_open_append", [&] { return legacyWrite("file_open_append"); }, "canary"},
        {"file_delete", [] { return InTurn({N(Real("file_delete", {"hard.txt"})), N(Real("file_exists", {"hard.txt"}))}); },
         "10"},
    };
    RunRows(rows, std::size(rows), [&] {
        Write(area + "plain.txt", "plain");
        ::unlink(hard.c_str());
        ASSERT_EQ(::link((outside_ + "/f.txt").c_str(), hard.c_str()), 0);
    });
}

// Runs `call`; a watchdog opens both ends of the pipe when the call has not
// come back after a while, so a call held by the pipe returns; "held" then.
std::string NotHeldBy(const std::string& pipe, const std::function<std::string()>& call) {
    std::mutex lock;
    std::condition_variable returned;
    bool done = false, held = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> guard(lock);
        if (returned.wait_for(guard, std::chrono::seconds(2), [&] { return done; })) return;
        held = true;
        while (!done) {
            guard.unlock();
            const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
            const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) ::close(writer);
            if (reader >= 0) ::close(reader);
            guard.lock();
            returned.wait_for(guard, std::chrono::milliseconds(20), [&] { return done; });
        }
    });
    std::string out = call();
    {
        std::lock_guard<std::mutex> guard(lock);
        done = true;
    }
    returned.notify_all();
    watchdog.join();
    return held ? "held" : out;
}

// A named pipe in the save area (or in the game's folder) holds no built-in:
// opening one never waits for its other end, and no reader takes it for a
// file, nor a writer that would write into it; it stays as it is.
TEST_F(SaveAreaLinksTest, APipeHoldsNoBuiltin) {
    UseSaveArea(dir_ + "/save/", true);
    const std::string pipe = g_save + "pipe.txt";
    const std::string bundlePipe = g_game + "bundle_pipe.txt";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(bundlePipe.c_str(), 0600), 0);
    const auto legacyWrite = [&](const char* open) {
        builtincall::Call(open, {pipe.c_str()}).Free();
        builtincall::Call("file_write_string", {"x"}).Free();
        builtincall::Call("file_close", {}).Free();
        return std::string("done");
    };
    const Row rows[] = {
        {"file_copy", [] { return N(Real("file_copy", {"pipe.txt", "c.txt"})); }, "-1"},
        {"file_copy from the game's folder", [] { return N(Real("file_copy", {"bundle_pipe.txt", "c.txt"})); }, "-1"},
        {"zip_unzip", [] { return N(Real("zip_unzip", {"pipe.txt", "un"})); }, "0"},
        {"file_open_read", [&] { return LegacyRead(pipe); }, "not open"},
        {"file_open_write", [&] { return legacyWrite("file_open_write"); }, "done"},
        {"file_open_append", [&] { return legacyWrite("file_open_append"); }, "done"},
        {"file_text_open_read", [] { return InTurn({ReadText("pipe.txt"), ReadText("bundle_pipe.txt")}); }, "-1-1"},
        {"file_text_open_write", [] { return WriteText("pipe.txt", "x"); }, "1"},
        {"file_text_open_append", [] { return WriteText("pipe.txt", "x"); }, "1"},
        {"file_bin_open to read", [] { return N(Real("file_bin_open", {"pipe.txt", 0})); }, "-1"},
        {"buffer_load", [] { return N(Real("buffer_load", {"pipe.txt"})); }, "-1"},
        {"load_csv", [] { return N(Real("load_csv", {"pipe.txt"})); }, "-1"},
        {"file_exists", [] { return N(Real("file_exists", {"pipe.txt"})); }, "0"},
        {"ini_open", [] { return IniReadThenWrite("pipe.txt"); }, "none"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(NotHeldBy(pipe, [&] { return NotHeldBy(bundlePipe, row.call); }), row.expected);
        EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(pipe)));
        EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(bundlePipe)));
    }
    EXPECT_FALSE(Exists(g_save + "c.txt"));
}

}  // namespace test_save_area_links
