// Binary buffers against plain memory: 1 MB of mixed typed values written
// into a grow buffer that starts at one byte and read back, against the same
// values converted and copied with memcpy into (and out of) a
// std::vector<uint8_t> that grows the same way. Then runs of bytes: 1 MB of
// buffer_u8 values, 1 MB of 32-byte buffer_string texts, and buffer_copy of
// 64 KB, each against memcpy doing the same.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/buffer/Buffer.h"
#include "engine/code/ScriptValue.h"
#include "engine/platform/MemoryManager.h"

namespace {

// Each workload exists as a pair of benchmark functions, one driving Buffer_Standard and one doing
// the same work by hand, both fed the same generated input. That input is made before the timed
// loop starts, so an iteration covers creating the destination, growing it, writing and reading
// back; the copy pair times the copy alone. Every read loop feeds a sum to DoNotOptimize so that
// its work can't be dropped. main then finds each pair by name and prints one time over the other,
// so the strings there must match the function names.
constexpr int64_t kTotalBytes = int64_t{1} << 20;

// One cycle of types: 33 bytes.
const int32_t kTypes[] = {kBufferU8, kBufferU16, kBufferS32, kBufferF32, kBufferF64, kBufferU32, kBufferS16, kBufferU64};

// The types and values run in parallel: value i is written and read as type i. The loop ends
// exactly on kTotalBytes: 31775 cycles of 33 bytes make 1048575, and the one-byte type that opens
// the next cycle adds the last, 254201 values in all.
struct Data {
    std::vector<int32_t> types;
    std::vector<ScriptValue> values;  // numbers, as scripts pass them

    Data() {
        uint32_t x = 26u;
        int64_t bytes = 0;
        for (size_t i = 0; bytes < kTotalBytes; ++i) {
            const int32_t type = kTypes[i % (sizeof kTypes / sizeof kTypes[0])];
            x = x * 1664525u + 1013904223u;
            ScriptValue v{};
            // Integer types get whole numbers from 0 to 29999, which fit even a signed 16-bit
            // slot; only the 8-bit type loses high bits. The float types get sevenths, so most of
            // them have a fraction to round.
            v.SetReal(type == kBufferF32 || type == kBufferF64 ? (x % 100000) / 7.0 : static_cast<double>(x % 30000));
            types.push_back(type);
            values.push_back(v);
            bytes += Buffer_TypeSize(type);
        }
    }
};

const Data& GetData() {
    // Built on the first call, which the benchmarks make ahead of their timed loop, then shared by
    // both sides and kept until the process ends.
    static Data* data = new Data();
    return *data;
}

void BM_MixedWriteRead_Buffer(benchmark::State& state) {
    const Data& d = GetData();
    ScriptValue out{};
    for (auto _ : state) {
        // Made anew in every iteration, so that growth from one byte is part of the measured time.
        Buffer_Standard b(1, kBufferGrow, 1);
        for (size_t i = 0; i < d.values.size(); ++i) b.Write(d.types[i], d.values[i]);
        b.Seek(kBufferSeekStart, 0);
        double sum = 0;
        for (size_t i = 0; i < d.types.size(); ++i) {
            b.Read(d.types[i], out);
            // Real results are taken from the real field and the rest from the 64-bit integer
            // field, so the kind has to be tested first.
            sum += out.Kind() == kKindReal ? out.real : static_cast<double>(out.i64);
        }
        benchmark::DoNotOptimize(sum);
    }
    // Doubled because each byte is written once and read once: 2 MB per iteration.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTotalBytes * 2);
}

// The same conversions as the buffer's table, written with memcpy.
template <typename T>
void Put(std::vector<uint8_t>& bytes, T v) {
    // The old size is the write offset and must be taken before the resize. data() is called after
    // it, because growing may move the block. memcpy allows any offset, such as a 16-bit value at
    // offset 1.
    const size_t at = bytes.size();
    bytes.resize(at + sizeof v);
    std::memcpy(bytes.data() + at, &v, sizeof v);
}
// Moves `at` past the value it reads. It checks no bounds, so callers must take the same types in
// the same order as they were put.
template <typename T>
T Take(const std::vector<uint8_t>& bytes, size_t& at) {
    T v;
    std::memcpy(&v, bytes.data() + at, sizeof v);
    at += sizeof v;
    return v;
}

void BM_MixedWriteRead_Memcpy(benchmark::State& state) {
    const Data& d = GetData();
    for (auto _ : state) {
        std::vector<uint8_t> bytes(1);
        // Clearing leaves the capacity in place, so the vector starts empty with room for at least
        // one byte, like the grow buffer.
        bytes.clear();
        for (size_t i = 0; i < d.values.size(); ++i) {
            // The real field can be read without a test because Data stores every value with
            // SetReal.
            const double v = d.values[i].real;
            switch (d.types[i]) {
                // Going through int32_t keeps the low 8 bits, 29999 becoming 47; converting an
                // out-of-range double straight to uint8_t would be undefined.
                case kBufferU8: Put(bytes, static_cast<uint8_t>(static_cast<int32_t>(v))); break;
                case kBufferU16: Put(bytes, static_cast<uint16_t>(static_cast<uint32_t>(v))); break;
                case kBufferS16: Put(bytes, static_cast<int16_t>(static_cast<int32_t>(v))); break;
                case kBufferS32: Put(bytes, static_cast<int32_t>(v)); break;
                case kBufferU32: Put(bytes, static_cast<uint32_t>(v)); break;
                case kBufferF32: Put(bytes, static_cast<float>(v)); break;
                case kBufferF64: Put(bytes, v); break;
                // Only kBufferU64 gets here, the one type of the cycle without a case of its own.
                default: Put(bytes, static_cast<int64_t>(v)); break;
            }
        }
        size_t at = 0;
        double sum = 0;
        for (size_t i = 0; i < d.types.size(); ++i) {
            // The widths must match those of the write switch; one wrong width would shift every
            // later read.
            switch (d.types[i]) {
                case kBufferU8: sum += Take<uint8_t>(bytes, at); break;
                case kBufferU16: sum += Take<uint16_t>(bytes, at); break;
                case kBufferS16: sum += Take<int16_t>(bytes, at); break;
                case kBufferS32: sum += Take<int32_t>(bytes, at); break;
                case kBufferU32: sum += Take<uint32_t>(bytes, at); break;
                case kBufferF32: sum += Take<float>(bytes, at); break;
                case kBufferF64: sum += Take<double>(bytes, at); break;
                default: sum += static_cast<double>(Take<int64_t>(bytes, at)); break;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTotalBytes * 2);
}

// Both sides of a pair need the same unit: the reporter compares times already scaled to it, so
// microseconds against nanoseconds would put the ratio off by a factor of 1000.
BENCHMARK(BM_MixedWriteRead_Memcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MixedWriteRead_Buffer)->Unit(benchmark::kMicrosecond);

// A run of bytes as buffer_u8 values, one call each way per byte.
struct ByteData {
    std::vector<ScriptValue> values;
    ByteData() {
        uint32_t x = 26u;
        for (int64_t i = 0; i < kTotalBytes; ++i) {
            x = x * 1664525u + 1013904223u;
            ScriptValue v{};
            // The top byte gives 0 to 255, so nothing is cut off on writing. The low bits of such
            // a generator repeat quickly; the lowest one merely alternates.
            v.SetReal(static_cast<double>(x >> 24));
            values.push_back(v);
        }
    }
};
const ByteData& GetBytes() {
    static ByteData* data = new ByteData();
    return *data;
}

void BM_ByteRun_Buffer(benchmark::State& state) {
    const ByteData& d = GetBytes();
    ScriptValue out{};
    for (auto _ : state) {
        Buffer_Standard b(1, kBufferGrow, 1);
        for (const ScriptValue& v : d.values) b.Write(kBufferU8, v);
        b.Seek(kBufferSeekStart, 0);
        double sum = 0;
        for (size_t i = 0, n = d.values.size(); i < n; ++i) {
            b.Read(kBufferU8, out);
            // Takes the integer field with no test of the kind, as every value here is read as
            // kBufferU8.
            sum += static_cast<double>(out.i64);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTotalBytes * 2);
}
void BM_ByteRun_Memcpy(benchmark::State& state) {
    const ByteData& d = GetBytes();
    for (auto _ : state) {
        std::vector<uint8_t> bytes(1);
        bytes.clear();
        for (const ScriptValue& v : d.values) Put(bytes, static_cast<uint8_t>(static_cast<int32_t>(v.real)));
        size_t at = 0;
        double sum = 0;
        for (size_t i = 0, n = d.values.size(); i < n; ++i) sum += Take<uint8_t>(bytes, at);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTotalBytes * 2);
}
BENCHMARK(BM_ByteRun_Memcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ByteRun_Buffer)->Unit(benchmark::kMicrosecond);

// Texts of 31 characters and a terminator, as buffer_string writes them:
// each read back makes a new string, as a script's read does.
constexpr int kTextBytes = 32;
// 1048576 / 32 = 32768 texts.
constexpr int64_t kTextCount = kTotalBytes / kTextBytes;
// The dots make every text long enough to cut: the words take 24 characters for entry 0 and 28 for
// entry 32767, so 7 to 3 dots remain in the 31 kept.
std::string TextOf(int64_t i) {
    std::string s = "entry " + std::to_string(i) + " of the save file.........................";
    return s.substr(0, kTextBytes - 1);
}
void BM_TextRun_Buffer(benchmark::State& state) {
    std::vector<ScriptValue> texts(static_cast<size_t>(kTextCount));
    for (int64_t i = 0; i < kTextCount; ++i) texts[static_cast<size_t>(i)].SetString(TextOf(i).c_str());
    ScriptValue out{};
    for (auto _ : state) {
        Buffer_Standard b(1, kBufferGrow, 1);
        for (const ScriptValue& t : texts) b.Write(kBufferString, t);
        b.Seek(kBufferSeekStart, 0);
        size_t sum = 0;
        for (int64_t i = 0; i < kTextCount; ++i) {
            b.Read(kBufferString, out);
            sum += static_cast<size_t>(out.str->length);
        }
        benchmark::DoNotOptimize(sum);
    }
    // After the loop `out` still holds the last string read; it and the input texts are freed
    // outside the timed part.
    out.Free();
    for (ScriptValue& t : texts) t.Free();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTotalBytes * 2);
}
void BM_TextRun_Memcpy(benchmark::State& state) {
    std::vector<std::string> texts;
    for (int64_t i = 0; i < kTextCount; ++i) texts.push_back(TextOf(i));
    for (auto _ : state) {
        std::vector<uint8_t> bytes(1);
        bytes.clear();
        for (const std::string& t : texts) {
            const size_t at = bytes.size();
            // The extra byte is for the terminator, which the read loop needs to find where each
            // text ends.
            bytes.resize(at + t.size() + 1);
            std::memcpy(bytes.data() + at, t.c_str(), t.size() + 1);
        }
        size_t at = 0, sum = 0;
        for (int64_t i = 0; i < kTextCount; ++i) {
            // A new text of the bytes up to the terminator.
            const char* start = reinterpret_cast<const char*>(bytes.data() + at);
            std::string read(start, std::strlen(start));
            at += read.size() + 1;
            sum += read.size();
            // Makes the new string's characters count as used; otherwise the compiler could drop
            // the copy and keep only its length.
            benchmark::DoNotOptimize(read.data());
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTotalBytes * 2);
}
BENCHMARK(BM_TextRun_Memcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextRun_Buffer)->Unit(benchmark::kMicrosecond);

// buffer_copy of 64 KB between two fixed buffers.
constexpr int32_t kCopyBytes = 65536;
void BM_Copy64K_Buffer(benchmark::State& state) {
    // Both buffers are made once, before timing, so no allocation is counted. Bytes are counted
    // once here, not doubled as in the write and read runs.
    Buffer_Standard from(kCopyBytes, kBufferFixed, 1), to(kCopyBytes, kBufferFixed, 1);
    std::memset(from.data, 7, kCopyBytes);
    for (auto _ : state) {
        from.Copy(0, kCopyBytes, &to, 0);
        benchmark::DoNotOptimize(to.data[kCopyBytes - 1]);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kCopyBytes);
}
// memcpy between the blocks of two such buffers: the same bytes at the same
// addresses (two separate vectors can land a multiple of 4 KB apart, which
// slows any copy between them several times over).
void BM_Copy64K_Memcpy(benchmark::State& state) {
    Buffer_Standard from(kCopyBytes, kBufferFixed, 1), to(kCopyBytes, kBufferFixed, 1);
    std::memset(from.data, 7, kCopyBytes);
    for (auto _ : state) {
        std::memcpy(to.data, from.data, kCopyBytes);
        benchmark::DoNotOptimize(to.data[kCopyBytes - 1]);
        // Makes the compiler treat all of memory as read, so the whole memcpy must be carried out
        // each time although only the last byte is looked at.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kCopyBytes);
}
BENCHMARK(BM_Copy64K_Memcpy);
BENCHMARK(BM_Copy64K_Buffer);

}  // namespace

// Prints the buffer's time over the memcpy baseline's.
int main(int argc, char** argv) {
    // Comes before RunBenchmarks because the benchmark functions create the buffers and string
    // values.
    MemoryManager::Init();
    // A pair prints nothing if either side did not run, for instance when filtered out. Times of
    // 300 and 200 print 1.500, within the goal of 2.0; a missed goal is only marked in the output
    // and leaves the exit code alone.
    return RunBenchmarks(argc, argv, [](const RatioReporter& r) {
        r.PrintRatio("mixed typed write+read 1 MB, buffer/memcpy", "BM_MixedWriteRead_Buffer",
                     "BM_MixedWriteRead_Memcpy", 2.0);
        // Runs of bytes: at most 2x memcpy.
        r.PrintRatio("buffer_u8 run write+read 1 MB, buffer/memcpy", "BM_ByteRun_Buffer", "BM_ByteRun_Memcpy", 2.0);
        r.PrintRatio("buffer_string run write+read 1 MB, buffer/memcpy", "BM_TextRun_Buffer", "BM_TextRun_Memcpy",
                     2.0);
        r.PrintRatio("buffer_copy 64 KB, buffer/memcpy", "BM_Copy64K_Buffer", "BM_Copy64K_Memcpy", 2.0);
    });
}
