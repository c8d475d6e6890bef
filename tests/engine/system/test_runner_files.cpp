// The running game's file source: names in the save area first, absolute
// names as given, and nothing found once the source is taken away; and the
// walk that finds a file only when no symbolic link leads to it.
#include "engine/system/RunnerFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/io/ByteStream.h"
#include "engine/platform/MemoryManager.h"
#include "engine/variable/VariableServices.h"
#include "tests/engine/io/FileTestSupport.h"

namespace test_runner_files {

class RunnerFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.Made());
        prefix_ = folder_.Path() + "/";
        runner_.savePrefix = prefix_.c_str();
        previous_ = VariableServices_SetRunner(&runner_);
        Runner_InstallFileSource(true);
    }
    void TearDown() override {
        Runner_InstallFileSource(false);
        VariableServices_SetRunner(previous_);
    }
    void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    static std::string Load(const char* name) {
        ByteStream stream;
        if (!stream.LoadFile(name, 0)) return "<none>";
        return std::string(reinterpret_cast<const char*>(stream.GetBuffer()), static_cast<size_t>(stream.GetSize()));
    }

    filetest::TempFolder folder_{"runner_files"};
    std::string prefix_;
    VariableRunnerServices runner_;
    VariableRunnerServices* previous_ = nullptr;
};

// A load bounded by its caller refuses a larger file before reading any of
// it (a sparse file of 1.3 GB here, which takes no disk), and reads one
// within the bound once, into a block of its own.
TEST_F(RunnerFilesTest, ABoundedLoadRefusesALargerFileUnreadAndReadsOneWithinItOnce) {
    const std::string big = prefix_ + "big.png";
    Write(big, "\x89PNG\r\n\x1a\n");
    std::filesystem::resize_file(big, 1300000000);
    Write(prefix_ + "small.bin", std::string(5000, 's'));
    struct Case {
        const char* name;
        int64_t maxBytes;
        ByteStream::FileLoad result;
        int64_t size, read;
    };
    const Case cases[] = {
        {"big.png", int64_t{65} << 20, ByteStream::FileLoad::kTooLarge, 1300000000, 0},
        {"small.bin", 4999, ByteStream::FileLoad::kTooLarge, 5000, 0},
        {"small.bin", 5000, ByteStream::FileLoad::kLoaded, 5000, 5000},
        {"absent.bin", 5000, ByteStream::FileLoad::kMissing, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " within " + std::to_string(c.maxBytes));
        ByteStream stream;
        int64_t size = -1;
        const int64_t before = Runner_FileBytesRead();
        EXPECT_EQ(stream.LoadFileWithin(c.name, c.maxBytes, &size), c.result);
        EXPECT_EQ(Runner_FileBytesRead() - before, c.read);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(stream.GetSize(), c.result == ByteStream::FileLoad::kLoaded ? c.size : 0);
    }
    // A block that cannot be had fails the load: no memory, nothing ended.
    MemoryManager::SetTestFailureSize(4096);
    ByteStream stream;
    int64_t size = -1;
    EXPECT_EQ(stream.LoadFileWithin("small.bin", 5000, &size), ByteStream::FileLoad::kNoMemory);
    MemoryManager::SetTestFailureSize(0);
    EXPECT_EQ(size, 5000);
}

TEST_F(RunnerFilesTest, NamesAreReadFromTheSaveAreaOrAsGiven) {
    Write(prefix_ + "level.txt", "saved");
    EXPECT_EQ(Load("level.txt"), "saved");
    EXPECT_EQ(Load((prefix_ + "level.txt").c_str()), "saved");  // already inside the save area
    EXPECT_EQ(Load("absent.txt"), "<none>");
    EXPECT_EQ(Load(folder_.Path().c_str()), "<none>");  // a folder is no file
    Runner_InstallFileSource(false);
    EXPECT_EQ(Load("level.txt"), "<none>");
}

// Below the save area every step is taken without following a link: a linked
// file or a linked folder on the way is no file, while the area itself may be
// reached through one. Paths outside the area are walked from the root.
TEST_F(RunnerFilesTest, TheWalkFindsOnlyFilesNoLinkLeadsTo) {
    namespace fs = std::filesystem;
    fs::create_directories(prefix_ + "mods/real");
    Write(prefix_ + "mods/real/config.ini", "x");
    Write(prefix_ + "outside.ini", "x");
    ASSERT_EQ(::symlink((prefix_ + "outside.ini").c_str(), (prefix_ + "mods/real/linked.ini").c_str()), 0);
    ASSERT_EQ(::symlink((prefix_ + "mods/real").c_str(), (prefix_ + "mods/folder_link").c_str()), 0);
    ASSERT_EQ(::symlink((prefix_ + "nowhere").c_str(), (prefix_ + "mods/dangling.ini").c_str()), 0);
    const std::string areaLink = folder_.Path() + "_area";
    ASSERT_EQ(::symlink(folder_.Path().c_str(), areaLink.c_str()), 0);
    struct Case {
        std::string path;
        bool file;
    };
    const Case cases[] = {
        {prefix_ + "mods/real/config.ini", true},
        {prefix_ + "mods//real///config.ini", true},  // doubled separators
        {prefix_ + "mods/real/linked.ini", false},
        {prefix_ + "mods/folder_link/config.ini", false},
        {prefix_ + "mods/dangling.ini", false},
        {prefix_ + "mods/real", false},  // a folder
        {prefix_ + "mods/real/config.ini/", false},
        {prefix_ + "mods/real/absent.ini", false},
        {prefix_ + "mods/real/../real/config.ini", false},
        {prefix_ + "mods/./real/config.ini", false},
        {"mods/real/config.ini", false},  // not a mapped (full) path
        {"", false},
        // Outside the area, from the root: the linked area is a link on the way.
        {areaLink + "/mods/real/config.ini", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Runner_IsFileWithoutLinks(c.path.c_str()), c.file) << c.path;
    EXPECT_FALSE(Runner_IsFileWithoutLinks(nullptr));

    // The same area reached through a link is the engine's own choice.
    const std::string linkedPrefix = areaLink + "/";
    runner_.savePrefix = linkedPrefix.c_str();
    EXPECT_TRUE(Runner_IsFileWithoutLinks((linkedPrefix + "mods/real/config.ini").c_str()));
    EXPECT_FALSE(Runner_IsFileWithoutLinks((linkedPrefix + "mods/folder_link/config.ini").c_str()));
    runner_.savePrefix = prefix_.c_str();
    ::unlink(areaLink.c_str());
}

}  // namespace test_runner_files
