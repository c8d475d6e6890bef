// Writes the seed inputs of the debugger request fuzzer into a folder: one
// well-formed request of each command (the first byte the command, then its
// fields), so mutation starts from requests the handler reads to the end.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/datafile/BytecodeAssembler.h"

namespace {

// Builds byte strings by appending fields to a growing buffer and saves each one as a file of its
// own. Every append method returns the seed itself, so a request reads as one chain that starts
// with its command byte. Integers go out lowest byte first, and the wider types are all broken
// down into 32-bit words. The order of the calls is therefore the layout of the request.
struct Seed {
    std::vector<uint8_t> bytes;
    Seed& U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    Seed& S32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
    Seed& U64(uint64_t v) {
        U32(static_cast<uint32_t>(v));
        return U32(static_cast<uint32_t>(v >> 32));
    }
    // Sends the bit pattern of the double, not a converted number: 4.5 is 0x4012000000000000, so
    // the bytes are six zeros, then 0x12, 0x40.
    Seed& F64(double v) {
        uint64_t bits;
        static_assert(sizeof bits == sizeof v);
        __builtin_memcpy(&bits, &v, sizeof v);
        return U64(bits);
    }
    Seed& Text(const std::string& text) {
        // The length counts the closing zero byte: "cell" is sent as 5, its four letters and a 0.
        U32(static_cast<uint32_t>(text.size() + 1));
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
        return *this;
    }
    Seed& Raw(const std::vector<uint8_t>& more) {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
};

Seed Command(uint8_t command) {
    Seed s;
    s.bytes.push_back(command);
    return s;
}

// A watch body: the words, one variable reference (x, any kind), no
// function references, no texts, no end marks.
std::vector<uint8_t> WatchBody() {
    AsmResult r;
    // If the text does not assemble, the body is empty and Raw adds nothing to the request.
    if (!Bytecode_Assemble("push.v self.x\npush.i 2\nmul.i.v\nret.v\n", &r)) return {};
    Seed s;
    s.U32(static_cast<uint32_t>(r.code.size())).Raw(r.code);
    s.U32(static_cast<uint32_t>(r.variables.size()));
    for (const AsmSite& site : r.variables) s.Text(site.name).U32(1).U32(3).U32(site.offset);
    s.U32(0).U32(0).U32(0);
    return s.bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    // Command 17 appears twice because its payload varies: a double after a last word of 0, a text
    // after a 1. The long command 13 is a count of 6 followed by six groups of three words, whose
    // first words run from 0 to 5.
    const std::vector<Seed> seeds = {
        Command(1).U32(7).S32(3),
        Command(2),
        Command(3),
        Command(4),
        Command(6).U32(1),
        Command(7).U32(2).U32(100001).U32(5),
        Command(8).U32(1).U64(0x1000),
        Command(9).U32(2).U64(0).U32(1).U32(0).U64(8).U32(1).U32(8).U32(0).U32(0),
        Command(10).U32(1).U32(3).Text("x * 2").Raw(WatchBody()),
        Command(11).S32(0x7F),
        Command(12).U32(1).U64(0x1000).S32(-1),
        Command(13).U32(6).U32(0).U32(0).S32(-1).U32(1).U32(0).U32(0).U32(2).U32(0).U32(0).U32(3).U32(0).U32(0)
            .U32(4).U32(0).U32(0).U32(5).U32(0).U32(2),
        Command(15),
        Command(16).S32(2).S32(0).U32(2).S32(0).U32(9),
        Command(17).U32(0).U32(0).U32(1).U32(0).U32(0).F64(4.5),
        Command(17).U32(5).U32(0).U32(3).U32(2).U32(1).Text("cell"),
        Command(18).S32(1).U32(0).U32(1),
        Command(19).S32(3).S32(15).S32(1).U32(9).S32(0).S32(13).U32(1).U32(0).U32(0).U32(0),
        Command(21),
    };
    int n = 0;
    for (const Seed& seed : seeds) {
        const std::string path = std::string(argv[1]) + "/seed" + std::to_string(n++);
        // The folder must already exist, since fopen creates only the file.
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(seed.bytes.data(), 1, seed.bytes.size(), f) != seed.bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            if (f) std::fclose(f);
            return 1;
        }
        std::fclose(f);
    }
    return 0;
}
