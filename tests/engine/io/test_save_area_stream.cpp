// Streamed save-area writes: the bytes come from a source block by block and
// land whole, or (when the source fails) not at all, the old file kept and no
// temporary file left behind. The mapped form writes where the name maps.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/io/LoadSavePaths.h"
#include "engine/io/SaveAreaFile.h"
#include "tests/engine/io/FileTestSupport.h"

namespace save_area_stream {

using filetest::Exists;
using filetest::ReadFile;

// Hands out the text in pieces of at most `step` bytes; fails with -1 once
// `failAt` bytes have gone out (never when failAt is npos).
struct Pieces {
    std::string text;
    size_t step = 1;
    size_t failAt = std::string::npos;
    size_t at = 0;
    int calls = 0;
};

long long NextPiece(void* context, void* data, size_t size) {
    Pieces* p = static_cast<Pieces*>(context);
    ++p->calls;
    if (p->at >= p->failAt) return -1;
    size_t n = std::min({size, p->step, p->text.size() - p->at});
    if (p->failAt != std::string::npos) n = std::min(n, p->failAt - p->at);
    std::memcpy(data, p->text.data() + p->at, n);
    p->at += n;
    return static_cast<long long>(n);
}

// Names in the folder other than "." and "..".
int Entries(const std::string& folder) {
    int n = 0;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) ++n;
        ::closedir(d);
    }
    return n;
}

class SaveAreaStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.Made());
        area_ = folder_.Path() + "/save";
    }
    void TearDown() override { EXPECT_TRUE(folder_.Remove()); }

    filetest::TempFolder folder_{"save_area_stream"};
    std::string area_;
};

TEST_F(SaveAreaStreamTest, PiecesOfAnySizeLandWhole) {
    std::string big(200000, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i % 251);
    const struct {
        const char* title;
        std::string text;
        size_t step;
    } cases[] = {
        {"empty", "", 1},
        {"one byte at a time", "hello", 1},
        {"large in odd pieces", big, 7777},
        {"large in the writer's own blocks", big, 1 << 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Pieces source{c.text, c.step};
        ASSERT_TRUE(LoadSave_WriteSaveFileStream((area_ + "/").c_str(), "sub/out.bin", NextPiece, &source));
        EXPECT_TRUE(ReadFile(area_ + "/sub/out.bin") == c.text);
        EXPECT_EQ(Entries(area_ + "/sub"), 1);
    }
}

TEST_F(SaveAreaStreamTest, ASourceThatFailsKeepsTheOldFile) {
    Pieces first{"the old bytes", 4};
    ASSERT_TRUE(LoadSave_WriteSaveFileStream(area_.c_str(), "file.txt", NextPiece, &first));
    for (size_t failAt : {size_t(0), size_t(3), size_t(100000)}) {
        SCOPED_TRACE(failAt);
        Pieces broken{std::string(200000, 'n'), 5000, failAt};
        EXPECT_FALSE(LoadSave_WriteSaveFileStream(area_.c_str(), "file.txt", NextPiece, &broken));
        EXPECT_EQ(ReadFile(area_ + "/file.txt"), "the old bytes");
        EXPECT_EQ(Entries(area_), 1) << "a temporary file was left behind";
    }
    EXPECT_FALSE(LoadSave_WriteSaveFileStream(area_.c_str(), "file.txt", nullptr, nullptr));
    EXPECT_FALSE(LoadSave_WriteSaveFileStream(area_.c_str(), nullptr, NextPiece, &first));
}

std::string g_root;
const char* Root() { return g_root.c_str(); }

TEST_F(SaveAreaStreamTest, TheMappedFormWritesWhereTheNameMapsAndRefusesTheRest) {
    g_root = area_ + "/";
    LoadSavePathSources sources;
    sources.saveRoot = Root;
    const LoadSavePathSources old = LoadSave_SetPathSources(sources);
    Pieces source{"mapped", 2};
    EXPECT_TRUE(LoadSave_StreamSaveFile("slot/one.dat", NextPiece, &source));
    EXPECT_EQ(ReadFile(area_ + "/slot/one.dat"), "mapped");
    Pieces refused{"nope", 2};
    EXPECT_FALSE(LoadSave_StreamSaveFile("/proc/nowhere/x.dat", NextPiece, &refused));
    EXPECT_EQ(refused.calls, 0);
    LoadSave_SetPathSources(old);
}

}  // namespace save_area_stream
