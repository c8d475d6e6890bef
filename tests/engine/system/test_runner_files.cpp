// The running game's file source: names in the save area first, absolute
// names as given, and nothing found once the source is taken away.
#include "engine/system/RunnerFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/io/ByteStream.h"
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

TEST_F(RunnerFilesTest, NamesAreReadFromTheSaveAreaOrAsGiven) {
    Write(prefix_ + "level.txt", "saved");
    EXPECT_EQ(Load("level.txt"), "saved");
    EXPECT_EQ(Load((prefix_ + "level.txt").c_str()), "saved");  // already inside the save area
    EXPECT_EQ(Load("absent.txt"), "<none>");
    EXPECT_EQ(Load(folder_.Path().c_str()), "<none>");  // a folder is no file
    Runner_InstallFileSource(false);
    EXPECT_EQ(Load("level.txt"), "<none>");
}

}  // namespace test_runner_files
