// Filling a script vertex buffer with 10,000 vertices (position, colour,
// texture coordinate: three element writes each, as a script makes them) and
// submitting it as a triangle list on the recording device (its log switched
// off): the fast writers of release mode against the checked writers, in the
// same run.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchDeviceLayer.h"
#include "bench/RatioReporter.h"
#include "engine/graphics/VertexBufferBuiltins.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/ScriptValue.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/graphics/VertexFormats.h"
#include "engine/platform/MemoryManager.h"
#include "host/gpu/RecordingGPUDevice.h"

namespace {

constexpr int32_t kVertices = 10000;
// Argument blocks of this many vertices are reused, as a script's calls
// reuse the interpreter's argument area: they stay in the cache.
constexpr int32_t kArgumentVertices = 64;

// The routines a script's calls reach, for one writer set.
struct Writers {
    BuiltinRoutine position = nullptr;
    BuiltinRoutine colour = nullptr;
    BuiltinRoutine texcoord = nullptr;
    BuiltinRoutine submit = nullptr;
};

BuiltinRoutine Routine(const char* name) {
    int index = -1;
    BuiltinRoutine routine = nullptr;
    if (Function_FindIndex(name, &index)) Function_GetEntry(index, nullptr, &routine, nullptr);
    return routine;
}

Writers CurrentWriters() {
    return {Routine("vertex_position"), Routine("vertex_colour"), Routine("vertex_texcoord"), Routine("vertex_submit")};
}

ScriptValue Real(double d) {
    ScriptValue v{};
    v.SetReal(d);
    return v;
}

// The device layer, the vertex built-ins and a buffer in a format of
// position, colour and texture coordinate; the argument blocks are made
// once.
class Scene {
public:
    explicit Scene(IGPUDevice* device) : layer_(device, 4, 4, std::vector<uint32_t>(16, 0xFFFFFFFFu)) {
        Function_VertexBuffer_Init();
        checked_ = CurrentWriters();
        VertexBuffer_SelectWriters(false);
        fast_ = CurrentWriters();
        VertexBuffer_SelectWriters(true);
        VertexFormat_Begin();
        VertexFormat_AddElement(kVertexType_Float2, kVertexUsage_Position);
        VertexFormat_AddElement(kVertexType_Colour, kVertexUsage_Colour);
        VertexFormat_AddElement(kVertexType_Float2, kVertexUsage_TexCoord);
        format_ = VertexFormat_End();
        buffer_ = VertexBuffer_Create(kVertexBufferDefaultSize);
        args_.resize(size_t(kArgumentVertices) * 9);
        for (int32_t i = 0; i < kArgumentVertices; ++i) {
            ScriptValue* a = &args_[size_t(i) * 9];
            a[0] = Real(buffer_);
            a[1] = Real(i % 640);
            a[2] = Real(i % 480);
            a[3] = Real(buffer_);
            a[4] = Real(0x80FF40 + i % 16);
            a[5] = Real(1.0);
            a[6] = Real(buffer_);
            a[7] = Real((i % 8) / 8.0);
            a[8] = Real((i % 5) / 5.0);
        }
        submitArgs_[0] = Real(buffer_);
        submitArgs_[1] = Real(kPrim_TriangleList);
        submitArgs_[2] = Real(-1);
    }
    ~Scene() {
        VertexBuffer_FreeAll();
        VertexFormat_FreeAll();
        Function_FreeTable();
    }
    bool Ok() const {
        return layer_.Ok() && format_ >= 0 && checked_.position && fast_.position &&
               checked_.position != fast_.position && checked_.submit != fast_.submit;
    }

    void FastFrame() { Frame(fast_); }
    void CheckedFrame() { Frame(checked_); }

private:
    void Frame(const Writers& w) {
        VertexBuffer* vb = VertexBuffer_Get(buffer_);
        VertexBuffer_Begin(vb, VertexFormat_Find(format_));
        ScriptValue result{};
        for (int32_t i = 0; i < kVertices; ++i) {
            ScriptValue* a = &args_[size_t(i % kArgumentVertices) * 9];
            w.position(result, nullptr, nullptr, 3, a);
            w.colour(result, nullptr, nullptr, 3, a + 3);
            w.texcoord(result, nullptr, nullptr, 3, a + 6);
        }
        VertexBuffer_End(vb);
        w.submit(result, nullptr, nullptr, 3, submitArgs_);
        Batch_Flush();
        Batch_EndFrame();
    }

    benchgpu::BenchDeviceLayer layer_;
    Writers checked_;
    Writers fast_;
    int32_t format_ = -1;
    int32_t buffer_ = -1;
    std::vector<ScriptValue> args_;
    ScriptValue submitArgs_[3] = {};
};

void BM_VertexBufferFast(benchmark::State& state) { benchgpu::RunSceneFrames<Scene, &Scene::FastFrame>(state); }
BENCHMARK(BM_VertexBufferFast)->Unit(benchmark::kMicrosecond);

void BM_VertexBufferChecked(benchmark::State& state) {
    benchgpu::RunSceneFrames<Scene, &Scene::CheckedFrame>(state);
}
BENCHMARK(BM_VertexBufferChecked)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    MemoryManager::Init();
    return RunBenchmarks(argc, argv, [](const RatioReporter& r) {
        r.PrintRatio("fill and submit 10,000 vertices (position, colour, texcoord): fast writers / checked writers",
                     "BM_VertexBufferFast", "BM_VertexBufferChecked", 0.5);
    });
}
