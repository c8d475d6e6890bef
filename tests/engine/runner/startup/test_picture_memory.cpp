// Pictures a game loads, run through the real start-up in the optimised
// build, where an address-space limit and resident memory mean what they
// say (the sanitizer build skips them): forty pictures at the bound asked
// in one frame from a server the test starts, under a 2.5 GB address space
// as a small machine has it, and a 1.3 GB file that starts as a PNG. Each
// game runs in a child process that sets the limit on itself. The frame
// gaps the forty pictures leave are printed as figures; nothing is timed.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/graphics/ImageLoad.h"
#include "engine/system/HttpClient.h"
#include "tests/engine/graphics/PngTestSupport.h"
#include "tests/host/http/LocalHttpServer.h"

namespace picture_memory {

constexpr int32_t kOtherImageLoaded = 60;
// ulimit -v 2500000 (KiB).
constexpr rlim_t kAddressSpace = rlim_t{2500000} * 1024;

enum Ref { kSpriteAdd, kSpriteNumber, kSpriteWidth, kSpriteDelete, kRefCount };
BuiltinRefEntry g_refs[kRefCount] = {
    {"sprite_add", -7}, {"sprite_get_number", -7}, {"sprite_get_width", -7}, {"sprite_delete", -7}};

double Call(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args) {
    return rungame::CallBoundReal(g_refs[ref], self, args);
}

// Resident memory: the high-water mark, reset to what is resident now.
int64_t StatusBytes(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::atoll(line.c_str() + std::strlen(key)) * 1024;
    return 0;
}
bool ResetPeak() {
    std::ofstream reset("/proc/self/clear_refs");
    reset << "5";
    return reset.good();
}

// The game: the loads in the Create event; each image-loaded event looks at
// its sprite and deletes it (the game keeps one picture at a time); once
// every event came the game ends.
struct Game {
    std::vector<std::string> loads;  // addresses or file names
    std::vector<double> answers;     // what each sprite_add gave
    size_t expected = 0;             // events to wait for
    int events = 0, filled = 0, emptyWithStatus0 = 0;
    bool marked = false;
    int64_t mark = 0, peak = 0;
    std::vector<double> frameMs;  // each Step's time since the first
    std::chrono::steady_clock::time_point first;
};
Game g_game;

void Create(CInstance* self, CInstance*) {
    g_game.marked = ResetPeak();
    g_game.mark = StatusBytes("VmHWM:");
    g_game.first = std::chrono::steady_clock::now();
    for (const std::string& load : g_game.loads) g_game.answers.push_back(Call(kSpriteAdd, self, {load, 1, 0, 0, 0, 0}));
}

void Step(CInstance*, CInstance*) {
    g_game.frameMs.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g_game.first).count());
    if (size_t(g_game.events) >= g_game.expected) {
        g_game.peak = StatusBytes("VmHWM:");
        rungame::EndGame(0);
    } else if (g_game.frameMs.size() >= 200000) {
        rungame::EndGame(9);  // the events never came
    }
}

void OnImageLoaded(CInstance* self, CInstance*) {
    const int32_t map = Async_LoadMap();
    const double id = rungame::MapReal(DsMap_Get(map), "id");
    const double status = rungame::MapReal(DsMap_Get(map), "status");
    const double frames = Call(kSpriteNumber, self, {id});
    if (frames == 1 && Call(kSpriteWidth, self, {id}) == 4096) ++g_game.filled;
    if (frames == 0 && status == 0) ++g_game.emptyWithStatus0;
    Call(kSpriteDelete, self, {id});
    ++g_game.events;
}

class PictureMemory : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
#if defined(ENGINE_MM_MALLOC)
        GTEST_SKIP() << "the sanitizer's shadow memory takes more address space than the limit";
#endif
        g_game = Game{};
        rungame::BindBuiltinRefs(g_refs);
        ASSERT_TRUE(server_.Start());
    }
    void TearDown() override {
        server_.Stop();
        RunnerGameTest::TearDown();
    }

    // The game in a child process under the address-space limit: its exit
    // code; what the game saw comes back through a file.
    int RunLimited() {
        AddSprite("spr_loader", 2, 2);
        ObjectDesc& object = AddObject(
            "o_loader",
            {{kEventCreate, 0, Create}, {kEventStep, 0, Step}, {kEventOther, kOtherImageLoaded, OnImageLoaded}});
        object.sprite = ResourceRef("spr_loader");
        Place(AddRoom("r_loader"), "o_loader", 0, 0);
        desc.header.lastInstanceId += 1;
        const std::string results = dir_ + "/results.txt";
        const int code = InChild([&] {
            const rlimit limit{kAddressSpace, kAddressSpace};
            if (setrlimit(RLIMIT_AS, &limit) != 0) return 97;
            const int ran = Run();
            std::ofstream out(results);
            out << g_game.events << ' ' << g_game.filled << ' ' << g_game.emptyWithStatus0 << ' ' << g_game.marked
                << ' ' << g_game.mark << ' ' << g_game.peak << ' ' << g_game.answers.size();
            for (double a : g_game.answers) out << ' ' << a;
            out << ' ' << g_game.frameMs.size();
            for (double t : g_game.frameMs) out << ' ' << t;
            out << '\n';
            return ran;
        });
        std::ifstream in(results);
        size_t answers = 0, frames = 0;
        in >> g_game.events >> g_game.filled >> g_game.emptyWithStatus0 >> g_game.marked >> g_game.mark >>
            g_game.peak >> answers;
        g_game.answers.assign(answers, -9);
        for (double& a : g_game.answers) in >> a;
        in >> frames;
        g_game.frameMs.assign(frames, 0);
        for (double& t : g_game.frameMs) in >> t;
        return code;
    }

    static size_t Count(const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
        return n;
    }

    httptest::LocalHttpServer server_;
};

// Forty pictures of 4096 x 4096 (a few KB each) asked in one frame: the game
// goes on, every load fills its slot (a download waits for room in the
// budget, so none fails for it), and resident memory rises by no more than
// the budget, the body caps of the transfers that can be under way, and the
// one picture the game holds.
TEST_F(PictureMemory, FortyPicturesAtTheBoundUnderAnAddressSpaceLimit) {
    httptest::ScriptedResponse picture;
    const std::vector<uint8_t> png = pngtest::GreyBitPng(4096, 4096);
    picture.body.assign(png.begin(), png.end());
    server_.Respond("/big.png", picture);
    for (int i = 0; i < 40; ++i) g_game.loads.push_back(server_.Url("/big.png?n=" + std::to_string(i)));
    g_game.expected = g_game.loads.size();

    ASSERT_EQ(RunLimited(), 0) << output;
    ASSERT_TRUE(g_game.marked);
    EXPECT_EQ(g_game.events, 40) << output;
    EXPECT_EQ(g_game.filled, 40);
    EXPECT_EQ(g_game.emptyWithStatus0, 0);
    EXPECT_EQ(Count(output, "Failed to decode data in Sprite_Add "), 0u) << output;
    EXPECT_EQ(output.find("Out of Memory"), std::string::npos) << output;
    const int64_t bound = kImageLoadSharedBytes + int64_t{kHttpMaxThreads} * HTTP_Settings().maxResponseBytes +
                          2 * kImageLoadPictureBytes;
    const int64_t rise = g_game.peak - g_game.mark;
    EXPECT_GT(g_game.peak, 0);
    EXPECT_LE(rise, bound) << "resident memory rose by " << rise / (1 << 20) << " MiB";

    // The frame gaps, as figures.
    std::vector<double> gaps;
    for (size_t i = 1; i < g_game.frameMs.size(); ++i) gaps.push_back(g_game.frameMs[i] - g_game.frameMs[i - 1]);
    if (!gaps.empty()) {
        std::sort(gaps.begin(), gaps.end());
        const auto over = [&](double ms) { return gaps.end() - std::upper_bound(gaps.begin(), gaps.end(), ms); };
        std::printf("forty pictures in flight: %zu frames in %.2f s, frame gap worst %.1f ms, median %.2f ms, "
                    "%td over 50 ms, %td over 250 ms; %d filled; resident memory rose by %lld MiB\n",
                    g_game.frameMs.size(), g_game.frameMs.back() / 1000, gaps.back(), gaps[gaps.size() / 2],
                    over(50), over(250), g_game.filled, static_cast<long long>(rise >> 20));
    }
}

// A 1.3 GB file that starts as a PNG is refused unread: the add gives -1
// and the game goes on under the limit.
TEST_F(PictureMemory, AFileOf1300MillionBytesUnderAnAddressSpaceLimit) {
    WriteGameFile("big.png", "\x89PNG\r\n\x1a\n");
    std::filesystem::resize_file(dir_ + "/big.png", 1300000000);
    g_game.loads = {"big.png"};
    g_game.expected = 0;
    ASSERT_EQ(RunLimited(), 0) << output;
    ASSERT_EQ(g_game.answers.size(), 1u);
    EXPECT_EQ(g_game.answers[0], -1);
    EXPECT_EQ(output.find("Out of Memory"), std::string::npos) << output;
    EXPECT_NE(debugLog.find("Image file big.png of 1300000000 bytes is too large to load"), std::string::npos)
        << debugLog;
}

}  // namespace picture_memory
