// libFuzzer target: any bytes as one bytecode block, through the block
// checker and the listing, and as a source text through the line lookups.
// Nothing here runs the block. The listing must stop at the block's end and
// the checker must never read past it; the sanitizers catch any stray read.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/platform/MemoryManager.h"
#include "engine/vm/Disassembly.h"
#include "engine/vm/Validate.h"

namespace {

const char* SomeString(uint32_t index) { return index % 2 ? "s" : nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    VM_SetDisassemblyStrings(SomeString, SomeString);
    // An exact-size copy, so a read one byte past the block is caught.
    std::vector<uint8_t> block(data, data + size);
    const auto n = static_cast<int32_t>(size);
    char message[256];
    const bool sound = VM_ValidateBlock("fuzz", block.data(), n, message, sizeof message);
    (void)sound;

    int32_t offset = 0;
    while (offset < n) {
        DisasmText line;
        const int32_t length = VM_DisassembleInstruction("fuzz", block.data(), n, offset, &line);
        DisasmText_Free(&line);
        if (length <= 0) __builtin_trap();  // the walk must always move on
        offset += length;
    }

    std::vector<char> source(data, data + size);
    source.push_back('\0');
    int32_t pos = 0;
    if (size >= 4) std::memcpy(&pos, data, sizeof pos);
    const DebugLineRecord record{0, pos};
    (void)DebugInfo_SourceLine(&record, source.data());
    char* name = nullptr;
    (void)DebugInfo_LineNumber(&record, source.data(), &name);
    if (name) MM_FREE(name);
    return 0;
}
