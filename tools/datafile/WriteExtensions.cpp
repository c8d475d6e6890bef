// The extension package chunk of the writer.
#include "tools/datafile/WriteExtensions.h"

#include <memory>
#include <utility>

namespace {

// Produces the EXTN chunk as nested lists of packages, files and functions. At each level
// BeginList gives the place of the offset slots, and a slot is patched with the current position
// just before its record is written, so records may vary in length.
void Text(ChunkWriter& c, const std::string& text) { c.StringOrNone(text); }

void WriteFunction(ChunkWriter& c, const ExtensionFunctionDesc& f) {
    Text(c, f.name);
    c.I32(f.id);
    c.I32(f.callType);
    c.I32(f.returnType);
    Text(c, f.externalName);
    // A given count replaces only this word; the loop below still writes every entry of argTypes.
    c.I32(f.argCount ? *f.argCount : static_cast<int32_t>(f.argTypes.size()));
    for (int32_t type : f.argTypes) c.I32(type);
}

void WriteFile(ChunkWriter& c, const ExtensionFileDesc& file) {
    Text(c, file.fileName);
    Text(c, file.finalFunction);
    Text(c, file.initFunction);
    c.I32(file.kind);
    const uint32_t first = c.BeginList(static_cast<uint32_t>(file.functions.size()));
    // Slots are 4 bytes apart, so function 2 patches first + 8.
    for (size_t i = 0; i < file.functions.size(); ++i) {
        c.PatchOffset(first + 4 * static_cast<uint32_t>(i), c.Here());
        WriteFunction(c, file.functions[i]);
    }
}

}  // namespace

ChunkSource ExtensionChunk(std::vector<ExtensionPackageDesc> packages) {
    // The write step runs after this function has returned, so the lambda shares ownership of the
    // packages; copies of the ChunkSource refer to the same list.
    auto held = std::make_shared<std::vector<ExtensionPackageDesc>>(std::move(packages));
    return {"EXTN", nullptr, [held](DataWriter&, ChunkWriter& c) {
                const uint32_t first = c.BeginList(static_cast<uint32_t>(held->size()));
                for (size_t p = 0; p < held->size(); ++p) {
                    const ExtensionPackageDesc& package = (*held)[p];
                    c.PatchOffset(first + 4 * static_cast<uint32_t>(p), c.Here());
                    Text(c, package.name);
                    Text(c, package.secondName);
                    Text(c, package.thirdName);
                    const uint32_t files = c.BeginList(static_cast<uint32_t>(package.files.size()));
                    for (size_t f = 0; f < package.files.size(); ++f) {
                        c.PatchOffset(files + 4 * static_cast<uint32_t>(f), c.Here());
                        WriteFile(c, package.files[f]);
                    }
                }
            }};
}
