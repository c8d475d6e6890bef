// gametable: writes the game's compiled code table from the manifest.
//
//   gametable <manifest dir> <out .cpp> <out .h> <source list file> <out media .h> [<out calls dir>
//             [<checked source list file>]]
//
// Reads scripts.tsv, events.tsv, variables.tsv, builtins.tsv and the names of
// objects.tsv, sprites.tsv and sounds.tsv, scans the
// game's source files (one path a line in the list file) for the tsl_
// functions they define, and writes:
//   - the .cpp: declarations of the defined functions, the function table
//     (a shared placeholder on every row without code), the variable and
//     built-in reference entries and Game_FillLink;
//   - the .h: the entries by name, and the script and event rows and the
//     objects' indices as constants, for the game's code;
//   - the media .h: the sprites' and sounds' indices as constants;
//   - in the calls folder, when given: the typed entries of the scripts
//     script_calls.tsv declares, a header per folder that defines them.
// With the checked list (the game's and its tests' sources and headers), it
// refuses a number typed where a sprite, sound or object is meant: the
// sources name every asset by its manifest name.
// An event function that only runs its parent's event is refused: the engine
// already runs the parent's handler for an object without the event.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools/gametable/AssetScan.h"
#include "tools/gametable/FixedIndices.h"
#include "tools/gametable/GameTableScan.h"
#include "tools/gametable/ScriptCalls.h"

namespace {

// Each line of the text is a fault of its own.
[[noreturn]] void Fail(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) std::fprintf(stderr, "gametable: %s\n", line.c_str());
    std::exit(1);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes only when the text changed, so an unchanged table does not rebuild the game.
void WriteIfChanged(const std::string& path, const std::string& text) {
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::ostringstream s;
            s << in.rdbuf();
            if (s.str() == text) return;
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) Fail("cannot write " + path);
    out << text;
    if (!out) Fail("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6 || argc > 8)
        Fail("usage: gametable <manifest dir> <out .cpp> <out .h> <source list file> <out media .h> [<out calls dir> "
             "[<checked source list file>]]");
    const std::string dir = argv[1];
    std::string error;
    gametable::Manifest m;
    if (!gametable::LoadManifest(dir, m, error)) Fail(error);
    if (!gametable::CheckFixedIndexFiles(dir, m, error)) Fail(error);  // the fixed indices

    gametable::Definitions found;
    std::string forwarders;
    {
        std::istringstream list(ReadFile(argv[4]));
        std::string path;
        while (std::getline(list, path)) {
            if (path.empty()) continue;
            const std::string source = ReadFile(path);
            gametable::FindDefinitions(source, path, found);
            for (const std::string& name : gametable::FindParentForwarders(source))
                forwarders += path + ": " + name +
                              " only runs its parent's event, which the engine runs for an object without the "
                              "event: make its row Unused in events.tsv\n";
        }
    }
    if (!forwarders.empty()) Fail(forwarders);
    std::set<std::string> defined;
    if (!gametable::BindDefinitions(m, found, defined, error)) Fail(error);
    // Every named row must have the game's own code: a placeholder would
    // quietly give 0 or do nothing where the game expects its rule.
    {
        std::string missing;
        for (const std::string& row : gametable::RowsWithoutCode(m, defined))
            missing += row + " has no code: write it, or name the row Unused\n";
        if (!missing.empty()) Fail(missing);
    }
    std::vector<gametable::ScriptCall> calls;
    if (argc >= 7) {
        const std::string file = dir + "/script_calls.tsv";
        if (!gametable::ParseScriptCalls(ReadFile(file), file, calls, error)) Fail(error);
        if (!gametable::CheckScriptCalls(m, found, calls, error)) Fail(error);
    }
    if (argc == 8) {
        gametable::AssetRules rules;
        if (!gametable::ReadBuiltinAssets(ReadFile(dir + "/builtins.tsv"), rules, error) ||
            !gametable::ReadVariableAssets(ReadFile(dir + "/variables.tsv"), rules, error))
            Fail(error);
        gametable::AddScriptAssetParameters(calls, rules);
        // paths from the project root (the manifest's folder is <root>/game/manifest), as the includes name them
        std::string root = dir;
        while (!root.empty() && root.back() == '/') root.pop_back();
        for (int up = 0; up < 2; ++up) {
            const size_t slash = root.find_last_of('/');
            root.resize(slash == std::string::npos ? 0 : slash);
        }
        gametable::SourceTexts sources;
        std::istringstream list(ReadFile(argv[7]));
        std::string path;
        while (std::getline(list, path)) {
            if (path.empty()) continue;
            const std::string key = !root.empty() && path.rfind(root + "/", 0) == 0 ? path.substr(root.size() + 1) : path;
            sources[key] = ReadFile(path);
        }
        const auto found = gametable::FindAssetLiterals(sources, rules);
        if (!found.empty()) Fail(gametable::DescribeAssetLiterals(found));
    }
    const std::string table = gametable::WriteTableSource(m, defined);
    const std::string header = gametable::WriteRefsHeader(m);
    WriteIfChanged(argv[2], table);
    WriteIfChanged(argv[3], header);
    WriteIfChanged(argv[5], gametable::WriteMediaHeader(m));
    if (argc >= 7)
        for (const auto& [name, text] : gametable::WriteScriptCallHeaders(calls))
            WriteIfChanged(std::string(argv[6]) + "/" + name, text);
    return 0;
}
