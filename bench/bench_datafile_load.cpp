// Loading a game data file of about 100 MB (texture pages, page rectangles,
// strings, sprites, objects, scripts). The load maps the file and reads its
// tables; the texture pages' compressed images, nearly all of the file, stay
// unread until the graphics layer makes their textures. So the like-for-like
// baseline maps the file the same way and reads every byte outside those
// images once; the load's time against it is the figure. For scale, the
// load is also set against reading the whole file into a malloc block and
// into a memory-manager block, figures named for what they compare: they
// copy all the bytes the load never touches.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/code/CodeEntry.h"
#include "engine/code/ScriptTable.h"
#include "engine/datafile/GameData.h"
#include "engine/datafile/ResourceTables.h"
#include "engine/datafile/TextureChunk.h"
#include "engine/object/ObjectDef.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "engine/sprite/SpriteTable.h"
#include "engine/system/RunnerPaths.h"
#include "tools/datafile/GameDescription.h"
#include "tools/datafile/PngImage.h"
#include "tools/datafile/WriteResources.h"

namespace {

constexpr int kPages = 24;          // about 4 MB each
constexpr int kPageSize = 1024;
constexpr int kRegions = 60000;
constexpr int kSprites = 6000;      // 10 frames each
constexpr int kObjects = 3000;
constexpr int kScripts = 2000;
constexpr int kLanguageKeys = 30000;

std::vector<std::string> g_codeNames;
std::vector<ScriptTableEntry> g_rows;

void FillLink(CodeLinkRecord* r) {
    r->codeCount = static_cast<int32_t>(g_rows.size());
    r->functions = g_rows.data();
}

void Quiet(const char*) {}

// The file, written once to a temporary path.
struct BenchFile {
    std::string path;
    size_t size = 0;
    // The texture images' byte ranges (begin, end) in file order, and the bytes outside them.
    std::vector<std::pair<size_t, size_t>> images;
    size_t tableBytes = 0;
    BenchFile() {
        // Noise compresses badly, so each page is about as large as its pixels.
        std::vector<uint8_t> pixels(size_t(kPageSize) * kPageSize * 4);
        uint32_t x = 12345;
        for (auto& p : pixels) p = uint8_t((x = x * 1664525u + 1013904223u) >> 24);
        std::vector<uint8_t> png;
        if (!Png_EncodeRGBA(pixels.data(), kPageSize, kPageSize, &png)) std::abort();

        GameDescription d;
        d.header.gameName = "bench";
        for (int i = 0; i < kScripts + kObjects; ++i) g_codeNames.push_back("code_" + std::to_string(i));
        d.codeNames = g_codeNames;
        for (int i = 0; i < kPages; ++i) d.texturePages.push_back({"page" + std::to_string(i), 0, 0, png});
        for (int i = 0; i < kRegions; ++i) {
            TextureRegionDesc r;
            r.name = "region" + std::to_string(i);
            r.x = int16_t(i % 1000);
            r.width = r.targetWidth = r.fullWidth = 16;
            r.height = r.targetHeight = r.fullHeight = 16;
            r.page = "page" + std::to_string(i % kPages);
            d.textureRegions.push_back(r);
        }
        LanguagesDesc lang;
        LanguageDesc english{"English", "GB", {}}, german{"Deutsch", "DE", {}};
        for (int i = 0; i < kLanguageKeys; ++i) {
            lang.keys.push_back("text_key_" + std::to_string(i));
            english.texts.push_back("English text number " + std::to_string(i));
            german.texts.push_back("Deutscher Text Nummer " + std::to_string(i));
        }
        lang.languages = {english, german};
        d.languages = lang;

        ResourceSections s;
        for (int i = 0; i < kScripts; ++i) s.scripts.push_back({"script_" + std::to_string(i), false, {}});
        for (int i = 0; i < kSprites; ++i) {
            SpriteDesc sp;
            sp.name = "s_" + std::to_string(i);
            sp.width = sp.height = 16;
            for (int f = 0; f < 10; ++f) sp.frames.push_back("region" + std::to_string((i * 10 + f) % kRegions));
            s.sprites.push_back(std::move(sp));
        }
        for (int i = 0; i < kObjects; ++i) {
            ObjectDesc o;
            o.name = "o_" + std::to_string(i);
            o.sprite = "s_" + std::to_string(i % kSprites);
            if (i > 0) o.parent = "o_" + std::to_string(i / 2);
            ObjectEventDesc create;
            create.type = 0;
            create.code = g_codeNames[size_t(kScripts + i)];
            ObjectEventDesc step;
            step.type = 3;
            step.code = g_codeNames[size_t(kScripts + i)];
            o.events = {create, step};
            s.objects.push_back(std::move(o));
        }
        AddResourceSections(d, s);

        std::string tmpl = std::string(Platform_FindTempFolder()) + "/bench_datafile_XXXXXX";
        const int fd = mkstemp(tmpl.data());
        if (fd < 0) std::abort();
        close(fd);
        path = tmpl;
        std::string errors;
        if (!WriteGameDataFile(d, path, &errors)) {
            std::fprintf(stderr, "%s", errors.c_str());
            std::abort();
        }
        std::vector<uint8_t> bytes;
        DataWriter_ReadFile(path, &bytes);
        size = bytes.size();
        // Each page holds the same image; it is found by its bytes.
        for (size_t at = 0; at + png.size() <= size;) {
            const void* hit = memmem(bytes.data() + at, size - at, png.data(), png.size());
            if (!hit) break;
            const size_t begin = size_t(static_cast<const uint8_t*>(hit) - bytes.data());
            images.emplace_back(begin, begin + png.size());
            at = begin + png.size();
        }
        if (images.size() != size_t(kPages)) std::abort();
        tableBytes = size - size_t(kPages) * png.size();
        for (const auto& name : g_codeNames) g_rows.push_back({name.c_str(), nullptr, nullptr});
    }
    ~BenchFile() { std::remove(path.c_str()); }
};

BenchFile& File() {
    static BenchFile file;
    return file;
}

void BM_PlainRead(benchmark::State& state) {
    BenchFile& f = File();
    for (auto _ : state) {
        FILE* in = std::fopen(f.path.c_str(), "rb");
        uint8_t* buffer = static_cast<uint8_t*>(std::malloc(f.size));
        if (!in || std::fread(buffer, 1, f.size, in) != f.size) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(buffer);
        std::fclose(in);
        // Freeing is left out of both measurements (the load frees its tables untimed too).
        state.PauseTiming();
        std::free(buffer);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.size));
}

// The same read into a memory-manager block, as the loader reads: the block's
// offset inside its page changes how fast the kernel copies, so this is the
// stricter baseline.
void BM_PlainReadEngineBlock(benchmark::State& state) {
    BenchFile& f = File();
    for (auto _ : state) {
        FILE* in = std::fopen(f.path.c_str(), "rb");
        uint8_t* buffer = static_cast<uint8_t*>(MM_ALLOC(f.size, false));
        if (!in || std::fread(buffer, 1, f.size, in) != f.size) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(buffer);
        std::fclose(in);
        state.PauseTiming();
        MM_FREE(buffer);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.size));
}

// The least a load that reads the tables does: the file mapped as the loader
// maps it, and every byte outside the texture images read once.
uint64_t ReadOutside(const uint8_t* image, size_t from, size_t to) {
    uint64_t sum = 0;
    size_t k = from;
    for (; k + 8 <= to; k += 8) {
        uint64_t word;
        std::memcpy(&word, image + k, 8);
        sum += word;
    }
    for (; k < to; ++k) sum += image[k];
    return sum;
}

void BM_MappedTableRead(benchmark::State& state) {
    BenchFile& f = File();
    for (auto _ : state) {
        const int fd = ::open(f.path.c_str(), O_RDONLY | O_CLOEXEC);
        void* block = fd < 0 ? MAP_FAILED : ::mmap(nullptr, f.size, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
        if (fd >= 0) ::close(fd);
        if (block == MAP_FAILED) {
            state.SkipWithError("map failed");
            return;
        }
        const auto* image = static_cast<const uint8_t*>(block);
        uint64_t sum = 0;
        size_t at = 0;
        for (const auto& [begin, end] : f.images) {
            sum += ReadOutside(image, at, begin);
            at = end;
        }
        sum += ReadOutside(image, at, f.size);
        benchmark::DoNotOptimize(sum);
        // Unmapping is left out, as the load's release is.
        state.PauseTiming();
        ::munmap(block, f.size);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.tableBytes));
}

void BM_Load(benchmark::State& state) {
    BenchFile& f = File();
    DebugOutputHook previous = DebugOutput_SetHook(Quiet);
    GameData_Config().gamePath = f.path.c_str();
    GameData_Config().linkFill = FillLink;
    Code_SetSource({CodeMode::kCompiled, g_rows.data(), int32_t(g_rows.size()), int32_t(g_rows.size()), nullptr});
    Resources_RegisterChunks();
    for (auto _ : state) {
        RunnerLoadGame();
        Code_Load(GameData_Image(), GameData_ImageSize());
        if (!LoadGameData() || Texture_PageCount() != kPages || Sprite_Count() != kSprites ||
            Object_Count() != kObjects)
            state.SkipWithError("the load failed");
        state.PauseTiming();
        Object_FreeAll();
        Script_FreeAll();
        Sprite_FreeAll();
        GameData_Release();
        state.ResumeTiming();
    }
    // The bytes it reads: the images stay unread.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.tableBytes));
    DebugOutput_SetHook(previous);
}

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainReadEngineBlock)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MappedTableRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Prints the load's time against each baseline's after the table.
int main(int argc, char** argv) {
    std::printf("file: %.1f MB, of it %.1f MB outside the texture images\n", double(File().size) / 1e6,
                double(File().tableBytes) / 1e6);
    return RunBenchmarks(argc, argv, [](const RatioReporter& r) {
        const double load = r.FamilyTime("BM_Load");
        if (load <= 0) return;
        const auto line = [&](const char* label, const char* baseline) {
            const double t = r.FamilyTime(baseline);
            if (t > 0) std::printf("ratio %s = %.3f\n", label, load / t);
        };
        line("load time / reading every byte outside the texture images through the same mapping",
             "BM_MappedTableRead");
        line("load time / reading the whole file into a malloc block", "BM_PlainRead");
        line("load time / reading the whole file into a memory-manager block", "BM_PlainReadEngineBlock");
    });
}
