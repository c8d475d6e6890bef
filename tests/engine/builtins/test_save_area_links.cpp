// The file built-ins never go through a symbolic link below the save area's
// root: with a link "outlink" in the save area to a folder outside it, no
// built-in reads, writes, makes, renames, lists or removes anything there,
// and what lies outside is compared after every call; plain files and
// folders of the same area still work, and so does a save area whose own
// data folder is reached through a link.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>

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
        {"ini_open reads nothing through the link",
         [] {
             builtincall::Call("ini_open", {"outlink/x.ini"}).Free();
             std::string value = Text("ini_read_string", {"s", "k", "none"});
             builtincall::Call("ini_write_string", {"s", "k", "planted"}).Free();
             builtincall::Call("ini_close", {}).Free();
             return value;
         },
         "none"},
        {"buffer_load", [] { return N(Real("buffer_load", {"outlink/b.bin"})); }, "-1"},
        {"buffer_save",
         [] {
             const double buffer = Real("buffer_create", {8, 1, 1});
             builtincall::Call("buffer_write", {buffer, 1, 65}).Free();
             builtincall::Call("buffer_save", {buffer, "outlink/new.bin"}).Free();
             builtincall::Call("buffer_delete", {buffer}).Free();
             return std::string("done");
         },
         "done"},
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
         [] { return WriteText("dir/a.txt", "text") + " " + ReadText("dir/a.txt"); }, "1 text"},
        {"file_exists", [] { return N(Real("file_exists", {"dir/a.txt"})); }, "1"},
        {"file_rename", [] { return N(Real("file_rename", {"dir/a.txt", "dir/b.txt"})); }, "1"},
        {"file_copy", [] { return N(Real("file_copy", {"dir/b.txt", "copy/b.txt"})) + " " + ReadText("copy/b.txt"); },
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
        {"file_delete", [] { return N(Real("file_delete", {"dir/b.txt"})) + N(Real("file_exists", {"dir/b.txt"})); },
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

}  // namespace test_save_area_links
