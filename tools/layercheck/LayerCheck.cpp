// layercheck LAYERING.txt: checks that every engine and host module stands
// only on the modules it declares, and that the game's folders stand only on
// game/common. The description (written by CMake at configure time) names
// each module's folder, its library, the libraries it links and its sources,
// and which engine modules the host layers may stand on. The rules:
//   - a file of a module includes project headers (in either include form)
//     only of that module and of the modules it stands on (its declared
//     libraries and theirs, down the stack), and never a header of the tests,
//     the tools or the game;
//   - the host is one floor: an engine module neither includes a host header
//     nor links a host layer (the program installs the host's back-ends), and
//     a host layer includes and links, of the engine, only the modules the
//     description names as the host's interfaces;
//   - a module's library leaves undefined no symbol that only modules it
//     does not stand on define (read with nm from the built libraries);
//   - a file in a game folder (game/<folder>/) includes no engine or host
//     header: the game reaches them only through game/common;
//   - a file in a game folder includes of the game only its own folder's
//     headers, game/common's and the tables the build generates beside the
//     folders (game/GameCodeRefs.h, ...); game/common includes of the game
//     only its own and those tables;
//   - no file of the engine, the host layers or the game, nor of the tools
//     (the description's math modules outside those folders: the build-time
//     generators whose output the game's state takes, the data file's
//     generator and writer, ..., among them), calls a math routine that is not correctly
//     rounded (std::pow, std::sin, std::hypot, the complex forms, the Bessel
//     functions, SDL's wrappers, FreeType's fixed-point ones, ...: their
//     last bit differs by processor and by library), but those that only
//     draw or make sound (the list the description names,
//     tools/layercheck/picture-and-sound.txt): the engine's CrMath ones
//     stand in. The text of the files (every C and C++ source and header),
//     each read as the compiler reads it before it reads a name (its lines
//     spliced first), is read for calls in any common spelling, the C++
//     library's special functions by a bare call, or by a bare name where a
//     file (or a project header it includes) takes std's names in, or
//     qualified by a namespace of the project's that takes them in, the
//     reserved names of its internals, and x87 instructions of inline
//     assembly (its literals joined and their escapes read); with
//     --objects, the undefined symbols of the objects of their libraries,
//     loaded libraries and programs too, which no spelling hides (one
//     object a source, or a unity batch's of files that are all on the list
//     or none); but a
//     routine a library header defines inline (the C++ library's
//     polynomials and elliptic integrals) leaves no symbol, so only the
//     text names it. The compiler runtime's complex multiplication and
//     division (__muldc3, __divdc3, ...) count as such routines.
//     A routine the engine's own objects define (the float routines every
//     program that links the physics module defines) is the engine's in
//     every module that stands on the one defining it;
//   - every source of the project (engine/, host/, game/, tools/, tests/,
//     bench/, scripts/, cmake/) names what it includes from the project root:
//     a path with a "." or ".." part, or a quoted header found beside the
//     including file by its bare name, hides whose header it is from the
//     rules above;
//   - no comment of those sources points at the written design documents
//     instead of saying what the code does: the words are listed in
//     DesignWord below.
// Prints every break and exits 1 when there is one, 0 when the layering
// holds, 2 when the description or a library cannot be read. With --objects
// only the math rule is checked, over the text and the objects.
#include <cxxabi.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Module {
    std::string name;
    std::string folder;   // relative to the project root, e.g. "engine/system"
    std::string library;  // the built static library, or "" when it has none
    std::vector<std::string> links;
    std::vector<std::string> sources;  // relative to the project root
    std::vector<std::string> objects;  // the library's objects, as built
    bool mathOnly = false;  // the game's library or a generator's target: read by the math rule alone
};

struct Description {
    std::string root;
    std::string nm;
    std::string pictureAndSound;  // the list of the files the math rule exempts, or "" for none
    std::vector<std::string> hostInterfaces;  // the engine modules a host layer may stand on
    std::vector<Module> modules;
};

// The symbol as the sources spell it, when it demangles.
std::string Readable(const std::string& symbol) {
    int status = 0;
    char* text = abi::__cxa_demangle(symbol.c_str(), nullptr, nullptr, &status);
    std::string readable = status == 0 && text ? text : symbol;
    std::free(text);
    return readable;
}

std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    std::string item;
    std::istringstream in(text);
    while (std::getline(in, item, ';'))
        if (!item.empty()) items.push_back(item);
    return items;
}

// Lines "key value"; a module's lines follow its "module" line.
bool ReadDescription(const char* path, Description& out) {
    std::ifstream in(path);
    if (!in) {
        std::cerr << "layercheck: cannot read the module description " << path << "\n";
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        const size_t space = line.find(' ');
        const std::string key = line.substr(0, space);
        const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
        if (key == "root") {
            out.root = value;
        } else if (key == "nm") {
            out.nm = value;
        } else if (key == "hostinterfaces") {
            out.hostInterfaces = SplitList(value);
        } else if (key == "pictureandsound") {
            out.pictureAndSound = value;
        } else if (key == "module" || key == "mathmodule") {
            out.modules.push_back(Module{value, "", "", {}, {}, {}, key == "mathmodule"});
        } else if (out.modules.empty() || key.empty()) {
            continue;
        } else if (key == "folder") {
            out.modules.back().folder = value;
        } else if (key == "library") {
            out.modules.back().library = value;
        } else if (key == "links") {
            out.modules.back().links = SplitList(value);
        } else if (key == "sources") {
            out.modules.back().sources = SplitList(value);
        } else if (key == "objects") {
            out.modules.back().objects = SplitList(value);
        }
    }
    if (out.root.empty() || out.modules.empty()) {
        std::cerr << "layercheck: " << path << " names no project root or no module\n";
        return false;
    }
    return true;
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The files the math rule passes over, one a line from the project root
// ("#" begins a comment), from the list the description names: each must
// be a file of the project, so a list that a rename left behind stops the
// check instead of passing over nothing.
bool ReadPictureAndSound(const Description& d, std::set<std::string>& out) {
    if (d.pictureAndSound.empty()) return true;
    std::ifstream in(d.pictureAndSound);
    if (!in) {
        std::cerr << "layercheck: cannot read the list of files that only draw or make sound " << d.pictureAndSound
                  << "\n";
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        line = line.substr(0, line.find('#'));
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos) continue;
        const std::string file = line.substr(first, line.find_last_not_of(" \t\r") + 1 - first);
        std::error_code ec;
        if (!fs::is_regular_file(fs::path(d.root) / file, ec)) {
            std::cerr << "layercheck: " << d.pictureAndSound << ":" << number << " names " << file
                      << ", which is no file of the project\n";
            return false;
        }
        out.insert(fs::path(file).lexically_normal().generic_string());
    }
    return true;
}

// The project's own folders: an include that starts with one of them is
// named from the root.
constexpr const char* kProjectFolders[] = {"engine/", "host/", "game/", "tools/", "tests/", "bench/"};
// The folders (and the one file) whose sources the house's rules read.
constexpr const char* kSourceRoots[] = {"engine", "host", "game", "tools", "tests", "bench", "scripts", "cmake"};

enum class CommentStyle { None, Slashes, Hash, HashLines };

// C-like sources have their includes read too; scripts and build files their
// "#" comments; the tables only their whole "#" lines.
CommentStyle StyleOf(const fs::path& p) {
    const std::string ext = p.extension().string();
    if (ext == ".cpp" || ext == ".h" || ext == ".hpp" || ext == ".c" || ext == ".cc" || ext == ".inc" ||
        ext == ".fsh" || ext == ".vsh")
        return CommentStyle::Slashes;
    if (ext == ".sh" || ext == ".py" || ext == ".cmake" || p.filename() == "CMakeLists.txt") return CommentStyle::Hash;
    if (ext == ".tsv") return CommentStyle::HashLines;
    return CommentStyle::None;
}

// The path an #include line names, in either form, and which ('"' or '<').
std::string IncludedPath(const std::string& line, char* form = nullptr) {
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#') return "";
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0) return "";
    // Both forms: an include <engine/...> reaches up as far as a quoted one.
    const size_t open = line.find_first_of("\"<", at + 7);
    if (open == std::string::npos) return "";
    const size_t close = line.find(line[open] == '<' ? '>' : '"', open + 1);
    if (form) *form = line[open];
    return close == std::string::npos ? "" : line.substr(open + 1, close - open - 1);
}

bool WordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// A C or C++ file as the compiler reads it before it reads a name. Its lines
// are spliced first: a backslash that ends a line (blanks may follow it)
// joins the next line to it, in a name, a text or a comment alike, but inside
// a raw string, where the compiler takes the splice back. Then it is split:
// its code (comments and texts blanked, the digraphs %: <% %> read as # { }),
// its texts kept in place, its comments and its includes, each by the line
// of the file it begins on.
struct SourceText {
    std::string code, texts;
    std::vector<size_t> lineStarts{0};  // where each line of the file begins in code (and texts)
    // Each raw string: its opening quote and the first character past its
    // text, where its closing ")delimiter\"" begins, in code.
    std::vector<std::pair<size_t, size_t>> raws;
    std::vector<std::pair<int, std::string>> comments;  // a piece a line of each comment
    struct Include {
        int line;
        std::string target;
        char form;
    };
    std::vector<Include> directives;    // every #include
    std::vector<std::string> includes;  // the project's C and C++ files it includes, from the root
    bool mathH = false;                 // whether it includes <math.h>
    int LineOf(size_t at) const {
        return static_cast<int>(std::upper_bound(lineStarts.begin(), lineStarts.end(), at) - lineStarts.begin());
    }
};

SourceText ReadSource(const std::string& s) {
    SourceText out;
    const size_t n = s.size();
    size_t counted = 0;  // the file's characters whose line ends are counted
    const auto put = [&](char code, char text, size_t at) {
        for (; counted < at; ++counted)
            if (s[counted] == '\n') out.lineStarts.push_back(out.code.size());
        out.code += code;
        out.texts += text;
    };
    // The first character from `at` on that no splice removes.
    const auto next = [&](size_t at) {
        while (at < n && s[at] == '\\') {
            size_t k = at + 1;
            while (k < n && (s[k] == ' ' || s[k] == '\t' || s[k] == '\f' || s[k] == '\v' || s[k] == '\r')) ++k;
            if (k >= n || s[k] != '\n') break;
            at = k + 1;
        }
        return at;
    };
    const auto charAt = [&](size_t at) { return at < n ? s[at] : '\0'; };
    // The word (or number) the code ends in.
    const auto lastWord = [&]() {
        size_t k = out.code.size();
        while (k > 0 && (WordChar(out.code[k - 1]) || out.code[k - 1] == '.' || out.code[k - 1] == '\'')) --k;
        return out.code.substr(k);
    };
    for (size_t i = next(0); i < n;) {
        const char c = s[i];
        const size_t j = next(i + 1);
        const char d = charAt(j);
        if (c == '/' && (d == '/' || d == '*')) {
            put(' ', ' ', i);
            put(' ', ' ', j);
            std::string piece;
            int line = out.LineOf(out.code.size() - 2);
            size_t k = next(j + 1);
            while (k < n && (d == '*' || s[k] != '\n')) {
                if (d == '*' && s[k] == '*' && charAt(next(k + 1)) == '/') {
                    const size_t slash = next(k + 1);
                    put(' ', ' ', k);
                    put(' ', ' ', slash);
                    k = next(slash + 1);
                    break;
                }
                if (s[k] == '\n') {
                    out.comments.emplace_back(line, piece);
                    piece.clear();
                    put('\n', '\n', k);
                    line = out.LineOf(out.code.size() - 1) + 1;
                } else {
                    piece += s[k];
                    put(' ', ' ', k);
                }
                k = next(k + 1);
            }
            out.comments.emplace_back(line, piece);
            i = k;
            continue;
        }
        if (c == 'R' && d == '"') {
            // A raw string (R"x(...)x", u8R"(...)"), whose text no splice
            // or escape changes.
            const std::string prefix = lastWord();
            size_t open = j + 1;
            while (open < n && open - j < 17 && !std::strchr("()\\ \t\v\f\n", s[open])) ++open;
            const bool prefixed = prefix.empty() || prefix == "u8" || prefix == "u" || prefix == "U" || prefix == "L";
            if (prefixed && charAt(open) == '(') {
                put('R', 'R', i);
                const std::string close = ")" + s.substr(j + 1, open - j - 1) + "\"";
                size_t end = s.find(close, open + 1);
                if (end == std::string::npos) end = n;
                const size_t quote = out.code.size();
                for (size_t k = j; k < end; ++k) put(s[k] == '\n' ? '\n' : ' ', s[k], k);
                out.raws.emplace_back(quote, out.code.size());
                for (size_t k = end; k < std::min(n, end + close.size()); ++k) put(' ', s[k], k);
                i = next(end + close.size());
                continue;
            }
        }
        // A ' inside a number (1'000, 0x1'F) separates its digits; any
        // other opens a character literal (u8'a', L'"').
        const std::string word = c == '\'' ? lastWord() : "";
        const bool separator = !word.empty() && (std::isdigit(uint8_t(word[0])) ||
                                                 (word[0] == '.' && word.size() > 1 && std::isdigit(uint8_t(word[1]))));
        if (c == '"' || (c == '\'' && !separator)) {
            // A text or a character literal, to its end or its line's (an
            // escaped character, "\\" too, stays inside it).
            put(' ', c, i);
            size_t k = j;
            while (k < n && s[k] != '\n') {
                const char e = s[k];
                put(' ', e, k);
                k = next(k + 1);
                if (e == c) break;
                if (e == '\\' && k < n && s[k] != '\n') {
                    put(' ', s[k], k);
                    k = next(k + 1);
                }
            }
            i = k;
            continue;
        }
        // The digraphs of a directive's "#" and of braces (%:include, <% %>).
        const char digraph = c == '%' && d == ':' ? '#' : c == '<' && d == '%' ? '{' : c == '%' && d == '>' ? '}' : 0;
        if (digraph) {
            put(digraph, digraph, i);
            put(' ', ' ', j);
            i = next(j + 1);
            continue;
        }
        put(c, c, i);
        i = j;
    }
    for (size_t from = 0; from < out.texts.size();) {
        size_t end = out.texts.find('\n', from);
        if (end == std::string::npos) end = out.texts.size();
        char form = 0;
        const std::string target = IncludedPath(out.texts.substr(from, end - from), &form);
        if (!target.empty()) out.directives.push_back({out.LineOf(out.texts.find('#', from)), target, form});
        from = end + 1;
    }
    return out;
}

// The "#" comments of a script or build file: what follows the first "#"
// outside quotes on each line (tables: only lines that start with one).
std::vector<std::pair<int, std::string>> HashComments(const std::string& text, bool wholeLines) {
    std::vector<std::pair<int, std::string>> out;
    std::istringstream in(text);
    std::string l;
    int line = 0;
    while (std::getline(in, l)) {
        ++line;
        if (wholeLines) {
            if (!l.empty() && l[0] == '#') out.emplace_back(line, l.substr(1));
            continue;
        }
        char quote = 0;
        for (size_t k = 0; k < l.size(); ++k) {
            if (quote) {
                if (l[k] == '\\') ++k;
                else if (l[k] == quote) quote = 0;
            } else if (l[k] == '"' || l[k] == '\'') {
                quote = l[k];
            } else if (l[k] == '#' && (k == 0 || std::isspace(uint8_t(l[k - 1])))) {
                out.emplace_back(line, l.substr(k + 1));
                break;
            }
        }
    }
    return out;
}

// The first words of a comment that point at the design documents instead of
// saying what the code does, or "": the documents' own name, and the name of
// one of their sections, capitalised, after a determiner or before a section
// number. The name in lower case is an ordinary word ("a part of the flight").
std::string DesignWord(const std::string& comment) {
    std::vector<std::string> words;
    std::string word;
    for (size_t k = 0; k <= comment.size(); ++k) {
        const char c = k < comment.size() ? comment[k] : ' ';
        if (std::isalnum(uint8_t(c)) || c == '\'' || (c == '.' && !word.empty())) {
            word += c;
        } else if (!word.empty()) {
            while (!word.empty() && (word.back() == '.' || word.back() == '\'')) word.pop_back();
            if (!word.empty()) words.push_back(word);
            word.clear();
        }
    }
    const auto lower = [](std::string w) {
        for (char& c : w) c = char(std::tolower(uint8_t(c)));
        return w;
    };
    const auto isPart = [](const std::string& w) {
        return w == "Part" || w == "Parts" || w == "Part's" || w == "Parts'";
    };
    static const std::set<std::string> kDeterminers = {"the", "its", "a", "this", "that", "each", "every",
                                                       "these", "those", "their", "whose", "which", "our"};
    for (size_t k = 0; k < words.size(); ++k) {
        std::string w = lower(words[k]);
        if (w.size() > 2 && w.compare(w.size() - 2, 2, "'s") == 0) w.resize(w.size() - 2);
        if (w == "spec" || w == "specs" || w == "specification" || w == "specifications") return words[k];
        if (k + 1 < words.size() && kDeterminers.count(w) && isPart(words[k + 1]))
            return words[k] + " " + words[k + 1];
        if (k + 1 < words.size() && isPart(words[k]) && std::isdigit(uint8_t(words[k + 1][0])) &&
            words[k + 1].find('.') != std::string::npos)
            return words[k] + " " + words[k + 1];
    }
    return "";
}

// A namespace as a file spells it (`m`, `::std::tr1`, `zz::q`) and the
// namespace it is spelt in: which one it names is looked up where a name
// needs it, so that a header's alias of a namespace that another header
// declares names it in a file that includes both.
struct NsRef {
    std::string scope;               // the full name of the namespace it is spelt in ("" the global one)
    std::vector<std::string> chain;  // its words, outermost first
    bool global = false;             // spelt with a leading ::
    auto operator<=>(const NsRef&) const = default;
};

// What a namespace takes in, that a name qualified by it may reach: the
// namespaces its using-directives nominate (an inline or unnamed one within
// it counts as nominated too), the names its using-declarations take and
// from where, its aliases of namespaces, and the namespaces declared in it.
struct Namespace {
    std::set<std::string> children;
    std::map<std::string, NsRef> aliases;
    std::set<NsRef> nominated;
    std::set<std::pair<NsRef, std::string>> declared;
};

// What a file takes in of std's names, as the math rule reads them, where it
// ends: its namespaces by their full names ("" the global one, "zz::q") and
// what each takes in (`using namespace std;`, `using std::hermite;`,
// `namespace m = std;`, in the global namespace or a project's), the macros
// that stand for a namespace (`#define NS std`), and whether <math.h> puts
// the C++ library's special functions in the global namespace.
struct StdNames {
    bool specialsGlobal = false;
    std::map<std::string, Namespace> spaces;
    std::map<std::string, NsRef> macros;  // a macro's chain, its scope taken where it is used
    static constexpr int kDepth = 16;
    mutable std::set<NsRef> m_resolving;  // the namespaces being looked up

    void Add(const StdNames& other) {
        specialsGlobal = specialsGlobal || other.specialsGlobal;
        for (const auto& [name, space] : other.spaces) {
            Namespace& mine = spaces[name];
            mine.children.insert(space.children.begin(), space.children.end());
            mine.aliases.insert(space.aliases.begin(), space.aliases.end());
            mine.nominated.insert(space.nominated.begin(), space.nominated.end());
            mine.declared.insert(space.declared.begin(), space.declared.end());
        }
        macros.insert(other.macros.begin(), other.macros.end());
    }

    static std::string Join(const std::string& space, const std::string& name) {
        return space.empty() ? name : space + "::" + name;
    }

    // Whether a namespace's full name is std's: std, and within it its tr1,
    // inline and other reserved namespaces (__1, __detail, __cxx11).
    static bool IsStd(const std::string& space) {
        if (space != "std" && !StartsWith(space, "std::")) return false;
        for (size_t at = 3; at < space.size();) {
            const size_t end = std::min(space.find("::", at + 2), space.size());
            const std::string word = space.substr(at + 2, end - at - 2);
            if (word != "tr1" && word[0] != '_') return false;
            at = end;
        }
        return true;
    }

    // The full name of the namespace `ref` spells, or "?" for one the file
    // does not declare (another's, which takes nothing of std's in). A
    // using-directive's or an alias's own namespace is looked up without
    // what it takes in; depth bounds aliases of each other.
    std::string Resolve(const NsRef& ref, int depth = 0) const {
        if (ref.chain.empty()) return ref.global ? "" : "?";
        if (depth > kDepth || !m_resolving.insert(ref).second) return "?";
        const std::string space = Resolving(ref, depth);
        m_resolving.erase(ref);
        return space;
    }
    std::string Resolving(const NsRef& ref, int depth) const {
        const std::string& first = ref.chain[0];
        auto macro = macros.find(first);
        std::string space;
        if (!ref.global && macro != macros.end()) {
            NsRef expanded = macro->second;
            expanded.scope = ref.scope;
            space = Resolve(expanded, depth + 1);
        } else {
            // The innermost of the namespaces around the use that has it.
            for (std::string around = ref.global ? "" : ref.scope;;) {
                space = Member(around, first, depth + 1);
                if (space != "?" || around.empty()) break;
                const size_t colons = around.rfind("::");
                around = colons == std::string::npos ? "" : around.substr(0, colons);
            }
        }
        for (size_t k = 1; k < ref.chain.size() && space != "?"; ++k) space = Member(space, ref.chain[k], depth + 1);
        return space;
    }

    // The namespace `name` names as a member of `space` (one declared in it,
    // an alias of its, or one that a namespace it nominates has), or "?".
    std::string Member(const std::string& space, const std::string& name, int depth) const {
        std::set<std::string> seen;
        return Member(space, name, depth, seen);
    }
    std::string Member(const std::string& space, const std::string& name, int depth,
                       std::set<std::string>& seen) const {
        if (space == "?" || depth > kDepth || !seen.insert(space).second) return "?";
        if (IsStd(space)) return IsStd(Join(space, name)) ? Join(space, name) : "?";
        auto found = spaces.find(space);
        if (found != spaces.end()) {
            auto alias = found->second.aliases.find(name);
            if (alias != found->second.aliases.end()) return Resolve(alias->second, depth + 1);
            if (found->second.children.count(name)) return Join(space, name);
            for (const NsRef& nominated : found->second.nominated) {
                const std::string member = Member(Resolve(nominated, depth + 1), name, depth + 1, seen);
                if (member != "?") return member;
            }
        }
        return space.empty() && name == "std" ? "std" : "?";
    }

    // Whether `name` qualified by the namespace `space` may be std's: std is
    // it or among what it takes in, nominated or declared, and theirs. (A
    // name the namespace declares itself would stop the lookup first; the
    // project gives its own functions other names.)
    bool Reaches(const std::string& space, const std::string& name, int depth = 0) const {
        std::set<std::string> seen;
        return Reaches(space, name, depth, seen);
    }
    bool Reaches(const std::string& space, const std::string& name, int depth, std::set<std::string>& seen) const {
        if (IsStd(space)) return true;
        auto found = spaces.find(space);
        if (found == spaces.end() || depth > kDepth || !seen.insert(space).second) return false;
        for (const auto& [from, declared] : found->second.declared)
            if (declared == name && Reaches(Resolve(from, depth + 1), name, depth + 1, seen)) return true;
        for (const NsRef& nominated : found->second.nominated)
            if (Reaches(Resolve(nominated, depth + 1), name, depth + 1, seen)) return true;
        return false;
    }

    // Whether a bare `name` may be std's: a using-directive or -declaration
    // anywhere in the file (or a header it includes) takes it in.
    bool TakesIn(const std::string& name) const {
        for (const auto& [space, taken] : spaces) {
            for (const auto& [from, declared] : taken.declared)
                if (declared == name && Reaches(Resolve(from), name)) return true;
            for (const NsRef& nominated : taken.nominated)
                if (Reaches(Resolve(nominated), name)) return true;
        }
        return false;
    }
};

class Checker {
public:
    Checker(const Description& d, std::set<std::string> pictureAndSound)
        : m_d(d),
          m_hostInterfaces(d.hostInterfaces.begin(), d.hostInterfaces.end()),
          m_pictureAndSound(std::move(pictureAndSound)) {
        for (size_t i = 0; i < d.modules.size(); ++i) m_index[d.modules[i].name] = i;
        for (size_t i = 0; i < d.modules.size(); ++i) m_below.push_back(StandsOn(i));
        AssignFiles();
    }

    // Include rule; every break is printed.
    int CheckIncludes() {
        int breaks = 0;
        for (const auto& [file, owners] : m_files)
            for (const SourceText::Include& include : TextOf(file).directives)
                for (size_t owner : owners) breaks += CheckInclude(file, include.line, owner, include.target);
        return breaks;
    }

    // The host's floor in the declared links: no engine module links a host
    // layer, and a host layer links of the engine only the host's interfaces.
    int CheckHostLinks() const {
        int breaks = 0;
        for (const Module& m : m_d.modules) {
            for (const std::string& link : m.links) {
                auto it = m_index.find(link);
                if (it == m_index.end()) continue;
                const Module& to = m_d.modules[it->second];
                if (IsEngine(m) && IsHost(to)) {
                    std::cout << m.name << " links the host layer " << to.name << "; the engine stands on no host layer\n";
                    ++breaks;
                } else if (IsHost(m) && IsEngine(to) && !m_hostInterfaces.count(to.name)) {
                    std::cout << m.name << " links " << to.name << ", which is not among the host's engine interfaces\n";
                    ++breaks;
                }
            }
        }
        return breaks;
    }

    // The game's rules: a game folder reaches the engine and the host layers
    // only through game/common, and of the game only its own folder,
    // game/common and the generated tables (the program's own files beside
    // the folders are the runner, which stands on everything).
    int CheckGameIncludes() {
        const fs::path game = fs::path(m_d.root) / "game";
        if (!fs::is_directory(game)) return 0;
        int breaks = 0;
        for (const auto& entry : fs::recursive_directory_iterator(game)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            const fs::path relative = fs::relative(entry.path(), m_d.root);
            auto part = relative.begin();
            if (std::distance(relative.begin(), relative.end()) < 3) continue;
            const std::string folder = (++part)->string();
            for (const SourceText::Include& include : TextOf(relative.generic_string()).directives) {
                const std::string& target = include.target;
                std::string why;
                if (folder != "common" && (StartsWith(target, "engine/") || StartsWith(target, "host/")))
                    why = "which the game reaches only through game/common";
                else if (StartsWith(target, "game/") && !GameIncludeHolds(game, folder, target))
                    why = folder == "common" ? "which game/common, under every game folder, does not stand on"
                                             : "which is not of game/" + folder +
                                                   ", game/common or the generated tables: what game folders "
                                                   "share lives in game/common";
                if (why.empty()) continue;
                std::cout << relative.generic_string() << ":" << include.line << ": game/" << folder << " includes "
                          << target << ", " << why << "\n";
                ++breaks;
            }
            ++m_gameFiles;
        }
        return breaks;
    }
    size_t GameFileCount() const { return m_gameFiles; }

    // The math rule over the engine's, the host layers' and the game's files
    // and those of the tools the description names (the build-time
    // generators whose output the game's state takes among them: their
    // sources, the headers below their folders and the project's headers
    // their sources include): a use of a
    // math routine that is not correctly rounded, outside the files that
    // only draw or make sound. A file is read as one text, so a name, its
    // "::" and its "(" may stand on lines of their own; what the project's
    // headers it includes (and theirs) take of std's names it takes too.
    int CheckMathCalls() {
        int calls = 0;
        for (const std::string& relative : MathFiles()) {
            if (PictureOrSound(relative)) continue;
            const SourceText& text = TextOf(relative);
            StdNames taken = IncludedStdNames(relative);
            for (const MathUse& use : UnroundedMathUses(text, taken)) {
                std::cout << relative << ":" << use.line << ": " << use.what << ", " << kNotRounded << "; "
                          << StandIn(use.routine) << "\n";
                ++calls;
            }
        }
        return calls;
    }

    // The math rule over the objects of the engine's modules, the host
    // layers, the game's libraries and the generators: a C library routine
    // that is not correctly rounded left undefined by an object of files
    // that do not only draw or make sound, unless an engine object of the
    // module or of one it stands on defines it (every program holding this
    // object then holds that one, whose definition the dynamic linker binds
    // first). An
    // object is one source's, or a batch's (a unity build) whose sources are
    // either all such files or none: a batch that mixes them cannot say
    // whose symbol it leaves, and stops the check. -1 when an object cannot
    // be read, is no source's or mixes them.
    int CheckMathObjects() {
        struct Read {
            size_t module;
            std::string object, source;       // the object, and its source (or batch) from the root
            std::vector<std::string> sources;  // the sources it was compiled from
            std::set<std::string> undefined;
        };
        std::vector<Read> reads;
        std::map<std::string, std::set<size_t>> definers;
        for (size_t i = 0; i < m_d.modules.size(); ++i) {
            const Module& m = m_d.modules[i];
            if (!IsEngine(m) && !IsHost(m) && !m.mathOnly) continue;
            for (const std::string& object : m.objects) {
                const std::string source = SourceOf(m, object);
                if (source.empty()) {
                    std::cerr << "layercheck: " << object << " of " << m.name << " is no source's object\n";
                    return -1;
                }
                const fs::path normal = fs::path(object).lexically_normal();
                const fs::path inRoot = normal.lexically_relative(m_d.root);
                const bool below = !inRoot.empty() && *inRoot.begin() != "..";
                const bool own = std::find(m.sources.begin(), m.sources.end(), source) != m.sources.end();
                Read read{i, (below ? inRoot : normal).generic_string(), source,
                          own ? std::vector<std::string>{source} : BatchSources(source), {}};
                size_t exempt = 0;
                for (const std::string& file : read.sources) exempt += PictureOrSound(file);
                if (exempt > 0 && exempt < read.sources.size()) {
                    std::cerr << "layercheck: the batch " << source << " of " << m.name
                              << " compiles files the math rule passes over ("
                              << PictureAndSoundOf(read.sources, true) << ") with others ("
                              << PictureAndSoundOf(read.sources, false)
                              << "): its object cannot say whose call it holds; the unity build keeps the files of "
                              << m_d.pictureAndSound << " in batches of their own\n";
                    return -1;
                }
                std::set<std::string> defined;
                if (!ReadSymbolTable(normal.string(), defined, read.undefined)) return -1;
                for (const std::string& name : defined)
                    if (IsEngine(m) && UnroundedMath(name)) definers[name].insert(i);
                if (exempt == 0) reads.push_back(std::move(read));
                ++m_objectFiles;
            }
        }
        int breaks = 0;
        for (const Read& read : reads) {
            for (const std::string& name : read.undefined) {
                if (!UnroundedMath(name)) continue;
                auto found = definers.find(name);
                bool own = false;
                if (found != definers.end())
                    for (size_t definer : found->second)
                        own = own || definer == read.module || m_below[read.module].count(definer);
                if (own) continue;
                std::cout << read.source;
                if (read.sources.size() > 1 || read.sources.front() != read.source)
                    std::cout << " (a batch of " << PictureAndSoundOf(read.sources, false) << ")";
                std::cout << ": its object " << read.object << " calls " << LibraryOf(name) << " " << name << ", "
                          << kNotRounded << "; " << StandIn(name) << "\n";
                ++breaks;
            }
        }
        return breaks;
    }
    size_t ObjectFileCount() const { return m_objectFiles; }

    // The house's rules over every source: includes named from the root, and
    // comments in the code's own words.
    int CheckSources() {
        int breaks = 0;
        for (const char* top : kSourceRoots) {
            const fs::path folder = fs::path(m_d.root) / top;
            std::error_code ec;
            if (!fs::is_directory(folder, ec)) continue;
            for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
                 it.increment(ec)) {
                const CommentStyle style = StyleOf(it->path());
                if (!it->is_regular_file() || style == CommentStyle::None) continue;
                breaks += CheckSource(it->path(), style);
                ++m_sourceFiles;
            }
        }
        const fs::path top = fs::path(m_d.root) / "CMakeLists.txt";
        if (fs::is_regular_file(top)) {
            breaks += CheckSource(top, CommentStyle::Hash);
            ++m_sourceFiles;
        }
        return breaks;
    }
    size_t SourceFileCount() const { return m_sourceFiles; }

    // Symbol rule; -1 when a library cannot be read.
    int CheckSymbols() {
        std::map<std::string, std::set<size_t>> definedBy;
        std::vector<std::set<std::string>> undefined(m_d.modules.size());
        for (size_t i = 0; i < m_d.modules.size(); ++i) {
            const Module& m = m_d.modules[i];
            if (m.library.empty() || m.mathOnly) continue;
            if (!ReadSymbols(m.library, i, definedBy, undefined[i])) return -1;
        }
        int breaks = 0;
        for (size_t i = 0; i < m_d.modules.size(); ++i) {
            for (const std::string& symbol : undefined[i]) {
                auto found = definedBy.find(symbol);
                if (found == definedBy.end() || found->second.count(i)) continue;
                // The C library defines it as well (the engine's own float
                // routines): the math rule judges it.
                if (UnroundedMath(symbol)) continue;
                bool below = false;
                for (size_t definer : found->second) below = below || m_below[i].count(definer);
                if (below) continue;
                ++breaks;
                std::cout << m_d.modules[i].name << " leaves " << Readable(symbol) << " undefined; only "
                          << Names(found->second) << " define" << (found->second.size() == 1 ? "s" : "")
                          << " it, and " << m_d.modules[i].name << " does not stand on "
                          << (found->second.size() == 1 ? "it" : "them") << "\n";
            }
        }
        return breaks;
    }

    size_t FileCount() const { return m_files.size(); }

private:
    // The file's text, read once.
    const SourceText& TextOf(const std::string& relative) {
        auto found = m_texts.find(relative);
        if (found != m_texts.end()) return found->second;
        std::ifstream in(fs::path(m_d.root) / relative, std::ios::binary);
        SourceText& text = m_texts[relative] =
            ReadSource(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        text.comments = {};  // the house's words are read by CheckSource
        for (const SourceText::Include& include : text.directives) {
            std::error_code ec;
            if (include.form == '<' && include.target == "math.h") text.mathH = true;
            else if (CodeFile(include.target) && fs::is_regular_file(fs::path(m_d.root) / include.target, ec))
                text.includes.push_back(fs::path(include.target).lexically_normal().generic_string());
        }
        return text;
    }

    // What a file takes in of std's names by itself, where it ends.
    const StdNames& OwnStdNames(const std::string& relative) {
        auto found = m_ownStdNames.find(relative);
        if (found != m_ownStdNames.end()) return found->second;
        const SourceText& text = TextOf(relative);
        StdNames names;
        names.specialsGlobal = text.mathH;
        UnroundedMathUses(text, names);
        return m_ownStdNames[relative] = names;
    }

    // What a file takes in of std's names through what it includes: its
    // <math.h>, and what the project's headers it includes, and theirs, take
    // in (from its first line on).
    StdNames IncludedStdNames(const std::string& relative) {
        StdNames names;
        names.specialsGlobal = TextOf(relative).mathH;
        std::set<std::string> seen{relative};
        std::vector<std::string> todo = TextOf(relative).includes;
        while (!todo.empty()) {
            const std::string header = todo.back();
            todo.pop_back();
            if (!seen.insert(header).second) continue;
            names.Add(OwnStdNames(header));
            const std::vector<std::string>& more = TextOf(header).includes;
            todo.insert(todo.end(), more.begin(), more.end());
        }
        return names;
    }

    // The files whose text the math rule reads, from the root: every C or
    // C++ source and header below engine/, host/ and game/, and of a
    // generator outside them (a module only the math rule reads,
    // tools/gamedata's say) its sources, the headers below its folder and
    // the project's headers its sources include, and theirs.
    std::set<std::string> MathFiles() {
        std::set<std::string> files;
        const auto add = [&](const fs::path& path) {
            if (CodeFile(path)) files.insert(fs::relative(path, m_d.root).generic_string());
        };
        for (const char* top : kMathTops) {
            std::error_code ec;
            const fs::path folder = fs::path(m_d.root) / top;
            if (!fs::is_directory(folder, ec)) continue;
            for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
                 it.increment(ec))
                if (it->is_regular_file()) add(it->path());
        }
        std::vector<std::string> todo;
        for (const Module& m : m_d.modules) {
            if (!m.mathOnly || InMathTops(m.folder)) continue;
            std::error_code ec;
            for (const std::string& source : m.sources)
                if (fs::is_regular_file(fs::path(m_d.root) / source, ec)) todo.push_back(source);
            const fs::path folder = fs::path(m_d.root) / m.folder;
            for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
                 it.increment(ec))
                if (it->is_regular_file() && CodeFile(it->path()) && !SourceFile(it->path()))
                    todo.push_back(fs::relative(it->path(), m_d.root).generic_string());
        }
        // What they include of the project, followed down (the files below
        // the tops are in already).
        while (!todo.empty()) {
            const std::string file = todo.back();
            todo.pop_back();
            if (!files.insert(file).second) continue;
            for (const std::string& target : TextOf(file).includes)
                if (!InMathTops(fs::path(target).parent_path().generic_string())) todo.push_back(target);
        }
        return files;
    }

    // A C or C++ source or header, by its name; a source is one a build
    // compiles, a header one a source includes.
    static bool CodeFile(const fs::path& path) { return SourceFile(path) || HeaderFile(path); }
    static bool SourceFile(const fs::path& path) {
        static const std::set<std::string> kSources = {".cpp", ".cc", ".cxx", ".c++", ".c"};
        return kSources.count(path.extension().string()) > 0;
    }
    static bool HeaderFile(const fs::path& path) {
        static const std::set<std::string> kHeaders = {".h", ".hpp", ".hh", ".hxx", ".h++", ".inc", ".inl", ".ipp",
                                                       ".tcc"};
        return kHeaders.count(path.extension().string()) > 0;
    }

    static constexpr const char* kMathTops[] = {"engine", "host", "game"};
    static bool InMathTops(const std::string& folder) {
        for (const char* top : kMathTops)
            if (folder == top || StartsWith(folder, (std::string(top) + "/").c_str())) return true;
        return false;
    }

    // The modules below module i: its linked modules and theirs.
    std::set<size_t> StandsOn(size_t i) const {
        std::set<size_t> seen;
        std::vector<size_t> todo{i};
        while (!todo.empty()) {
            const size_t at = todo.back();
            todo.pop_back();
            for (const std::string& link : m_d.modules[at].links) {
                auto it = m_index.find(link);
                if (it == m_index.end() || it->second == i || !seen.insert(it->second).second) continue;
                todo.push_back(it->second);
            }
        }
        return seen;
    }

    // Each module's sources, and the headers of its folder: a header belongs
    // to the module that builds the source of its name, else to every module
    // of its folder.
    void AssignFiles() {
        std::map<std::string, std::vector<size_t>> byFolder;
        std::map<std::string, size_t> byStem;  // "folder/Stem"
        for (size_t i = 0; i < m_d.modules.size(); ++i) {
            const Module& m = m_d.modules[i];
            if (m.mathOnly) continue;  // the game's rules are its own (CheckGameIncludes)
            byFolder[m.folder].push_back(i);
            for (const std::string& source : m.sources) {
                m_files[source].insert(i);
                const fs::path p(source);
                byStem[(p.parent_path() / p.stem()).generic_string()] = i;
            }
        }
        for (const auto& [folder, modules] : byFolder) {
            std::error_code ec;
            for (const auto& entry : fs::directory_iterator(fs::path(m_d.root) / folder, ec)) {
                const fs::path p = entry.path();
                if (p.extension() != ".h") continue;
                const std::string relative = folder + "/" + p.filename().string();
                auto own = byStem.find(folder + "/" + p.stem().string());
                if (own != byStem.end()) {
                    m_files[relative].insert(own->second);
                    m_headerOwners[relative] = {own->second};
                } else {
                    for (size_t i : modules) m_files[relative].insert(i);
                    m_headerOwners[relative] = std::set<size_t>(modules.begin(), modules.end());
                }
            }
        }
        m_folders = byFolder;
    }

    int CheckSource(const fs::path& path, CommentStyle style) const {
        std::ifstream in(path, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string relative = fs::relative(path, m_d.root).generic_string();
        int breaks = 0;
        std::vector<std::pair<int, std::string>> comments;
        if (style == CommentStyle::Slashes) {
            SourceText source = ReadSource(text);
            for (const SourceText::Include& include : source.directives) {
                if (!RelativeInclude(path, include.target, include.form)) continue;
                std::cout << relative << ":" << include.line << ": includes " << include.target
                          << " by a path relative to the including file; name it from the project root\n";
                ++breaks;
            }
            comments = std::move(source.comments);
        } else {
            comments = HashComments(text, style == CommentStyle::HashLines);
        }
        for (const auto& [number, comment] : comments) {
            const std::string word = DesignWord(comment);
            if (word.empty()) continue;
            std::cout << relative << ":" << number << ": a comment says \"" << word
                      << "\"; say what the code does in its own words\n";
            ++breaks;
        }
        return breaks;
    }

    // A path with a "." or ".." part, or a quoted name that is no project
    // path but a file beside the includer.
    static bool RelativeInclude(const fs::path& includer, const std::string& target, char form) {
        for (const auto& part : fs::path(target))
            if (part == "." || part == "..") return true;
        if (form != '"') return false;
        for (const char* folder : kProjectFolders)
            if (StartsWith(target, folder)) return false;
        std::error_code ec;
        return fs::exists(includer.parent_path() / target, ec);
    }

    // The routine a name spells, without the forms the libraries give it:
    // the compiler's builtin (__builtin_sin, __builtin_elementwise_sin),
    // SDL's wrapper (SDL_sin, SDL_powf), glibc's vector forms (_ZGVbN2v_sin,
    // _ZGVdN8v_sinf: a lane count and the arguments' kinds before the name)
    // and its entries for finite arguments (__sin_finite, __clog10), and the
    // reentrant form (lgamma_r, lgammaf_r).
    static std::string RoutineOf(std::string name) {
        for (const char* prefix : {"__builtin_elementwise_", "__builtin_", "SDL_"})
            if (StartsWith(name, prefix)) {
                name = name.substr(std::strlen(prefix));
                break;
            }
        // A guard variable's name (_ZGVZ..., _ZGVN...) has no lower-case ISA letter after _ZGV.
        if (StartsWith(name, "_ZGV") && name.size() > 7 && std::islower(uint8_t(name[4])) &&
            (name[5] == 'M' || name[5] == 'N') && std::isdigit(uint8_t(name[6]))) {
            const size_t end = name.find('_', 4);
            if (end != std::string::npos) name = name.substr(end + 1);
        }
        const auto endsWith = [&](const char* tail) {
            const size_t n = std::strlen(tail);
            return name.size() > n && name.compare(name.size() - n, n, tail) == 0;
        };
        if (StartsWith(name, "__") && name.size() > 2) {
            name = name.substr(2);
            if (endsWith("_finite")) name.resize(name.size() - 7);
        }
        if (endsWith("_r")) name.resize(name.size() - 2);
        return name;
    }

    // The routines that are not correctly rounded, of the C library (glibc
    // picks some by processor, and those for processors with FMA round some
    // results otherwise; another library rounds any of them its own way) and
    // of the libraries the engine links: the real ones, the complex ones,
    // the Bessel functions, and those a later C library adds (sinpi, rootn,
    // ...), each also in its float, long double and _FloatN forms (sinf,
    // sinl, sinf128, sinf32x). Those that are exact (sqrt, fabs, floor,
    // fmod, fma, ldexp, remainder, nextafter, ...) hold.
    static bool UnroundedRoutine(const std::string& routine) {
        const std::set<std::string>& kNames = CLibraryRoutines();
        if (kNames.count(routine)) return true;
        for (const char* type : {"f", "l", "f16", "f32", "f64", "f128", "f32x", "f64x", "f128x"}) {
            const size_t n = std::strlen(type);
            if (routine.size() > n && routine.compare(routine.size() - n, n, type) == 0 &&
                kNames.count(routine.substr(0, routine.size() - n)))
                return true;
        }
        return false;
    }

public:
    // The C library's routines of the rule, by their double forms' names.
    static const std::set<std::string>& CLibraryRoutines() {
        static const std::set<std::string> kNames = {
            // real
            "sin", "cos", "tan", "asin", "acos", "atan", "atan2", "sincos", "sinh", "cosh", "tanh", "asinh", "acosh",
            "atanh", "exp", "exp2", "exp10", "pow10", "expm1", "log", "log2", "log10", "log1p", "pow", "hypot", "cbrt",
            "erf", "erfc", "tgamma", "lgamma", "gamma", "j0", "j1", "jn", "y0", "y1", "yn",
            // a later C library's
            "sinpi", "cospi", "tanpi", "asinpi", "acospi", "atanpi", "atan2pi", "exp2m1", "exp10m1", "logp1",
            "log2p1", "log10p1", "compoundn", "pown", "powr", "rootn", "rsqrt",
            // complex (std::abs, std::arg, std::exp, ... of a std::complex leave these)
            "cabs", "carg", "cexp", "clog", "clog10", "cpow", "csqrt", "csin", "ccos", "ctan", "csinh", "ccosh",
            "ctanh", "casin", "cacos", "catan", "casinh", "cacosh", "catanh"};
        return kNames;
    }

private:

    // A name, as the sources spell it or as an object leaves it undefined,
    // of such a routine: the C library's (and SDL's wrappers of them),
    // FreeType's and Xlib's own fixed-point and series ones, which round by
    // their library, and the compiler runtime's complex multiplication and
    // division (a / b of two std::complex<double> calls __divdc3), whose
    // results differ between its libraries.
    static bool UnroundedMath(const std::string& name) {
        static const std::set<std::string> kLibraryOwn = {
            "FT_Sin", "FT_Cos", "FT_Tan", "FT_Atan2", "FT_Vector_Unit", "FT_Vector_Rotate", "FT_Vector_Length",
            "FT_Vector_Polarize", "FT_Vector_From_Polar", "_XcmsSine", "_XcmsCosine", "_XcmsArcTangent",
            "_XcmsSquareRoot", "_XcmsCubeRoot"};
        return kLibraryOwn.count(name) || ComplexRuntime(name) || UnroundedRoutine(RoutineOf(name));
    }

    // The compiler runtime's complex multiplication and division, of every
    // floating type (__mulsc3, __divdc3, __divxc3, __multc3, ...).
    static bool ComplexRuntime(const std::string& name) {
        return name.size() == 8 && (StartsWith(name, "__mul") || StartsWith(name, "__div")) &&
               std::strchr("hsdxt", name[5]) && name.compare(6, 2, "c3") == 0;
    }

    // The C++ library's own that are not correctly rounded, which it keeps in
    // std alone (its special functions, and the complex numbers' arg and
    // polar): named only through std or an alias of it.
    static bool UnroundedStdMath(const std::string& name) {
        return name == "arg" || name == "polar" || SpecialFunction(name);
    }

    // The C++ library's special functions, in their double, float and long
    // double forms.
    static bool SpecialFunction(const std::string& name) {
        static const std::set<std::string> kNames = {
            "beta", "expint", "riemann_zeta", "cyl_bessel_i", "cyl_bessel_j", "cyl_bessel_k", "cyl_neumann",
            "sph_bessel", "sph_neumann", "sph_legendre", "assoc_laguerre", "assoc_legendre", "laguerre", "legendre",
            "hermite", "ellint_1", "ellint_2", "ellint_3", "comp_ellint_1", "comp_ellint_2", "comp_ellint_3"};
        if (kNames.count(name)) return true;
        const char last = name.empty() ? 0 : name.back();
        return (last == 'f' || last == 'l') && kNames.count(name.substr(0, name.size() - 1));
    }

    // A reserved name of the C++ library's internals that computes such a
    // routine, by its words (std::__detail::__poly_hermite, __comp_ellint_1,
    // __cyl_bessel_jn_asymp, __riemann_zeta_sum, std::__complex_exp): a word
    // of the special functions' names or of the series they are built from,
    // or a routine of the C library's.
    static bool StdInternalMath(const std::string& name) {
        static const std::set<std::string> kWords = {
            "arg",    "polar",  "beta",   "expint", "zeta",  "bessel",    "neumann", "legendre",
            "laguerre", "hermite", "ellint", "hyperg", "airy", "psi", "bernoulli", "bincoef"};
        std::string word;
        for (size_t k = 0; k <= name.size(); ++k) {
            if (k < name.size() && name[k] != '_') {
                word += name[k];
                continue;
            }
            if (!word.empty() && (kWords.count(word) || UnroundedRoutine(word))) return true;
            word.clear();
        }
        return false;
    }

    // Whose routine a name is, for a message.
    static std::string LibraryOf(const std::string& spelt) {
        const size_t colons = spelt.rfind("::");
        const std::string name = colons == std::string::npos ? spelt : spelt.substr(colons + 2);
        if (StartsWith(name, "FT_")) return "FreeType's";
        if (StartsWith(name, "_Xcms")) return "Xlib's";
        if (StartsWith(name, "SDL_")) return "SDL's";
        if (ComplexRuntime(name)) return "the compiler runtime's";
        if (!UnroundedMath(name) && UnroundedStdMath(name)) return "the C++ library's";
        return "the C library's";
    }

    // The files the math rule passes over: those whose every result that
    // such a routine reaches is a vertex, a texture's pixels or a mixed
    // sample (tools/layercheck/picture-and-sound.txt).
    bool PictureOrSound(const std::string& relative) const { return m_pictureAndSound.count(relative) > 0; }

    static constexpr const char* kNotRounded =
        "which is not correctly rounded (its last bit differs by processor and by library)";

    struct MathUse {
        int line;
        std::string routine;  // as spelt: std::pow, ::sin, m::sin, __builtin_sin, pow
        std::string what;     // what the code does with it: "calls the C library's std::pow"
    };

    static bool Blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

    // The x87 instructions that compute a transcendental function (as the
    // processor rounds it, which differs between makers), and the routine
    // each stands for.
    static const std::map<std::string, std::string>& X87Routines() {
        static const std::map<std::string, std::string> kRoutines = {
            {"fsin", "sin"},     {"fcos", "cos"},     {"fsincos", "sincos"}, {"fptan", "tan"},
            {"fpatan", "atan2"}, {"f2xm1", "exp2"},   {"fyl2x", "log2"},     {"fyl2xp1", "log2p1"}};
        return kRoutines;
    }

    // Every use a file's code makes of such a routine, read as one text
    // (comments and texts blanked, lines spliced): a call (std::pow(,
    // ::pow(, pow( on its own, an alias of std's, __builtin_pow(, a name
    // whose "(" opens a later line, "std :: pow", "std::" at a line's end), a
    // qualified name that is not called (a pointer to it, a macro's body), a
    // bare call of one of the C++ library's special functions (which the
    // lookup by an argument of a std type finds without any using), a bare
    // name of the C++ library's own where the file takes std's names in
    // (`taken`, from what it includes, and its own `using namespace std;`,
    // `using std::name;`, ...), a name qualified by a namespace that takes
    // std's in (`namespace zz { using namespace std; }` then zz::hermite,
    // an alias declared in it, zz::q::hermite, an inline namespace of it),
    // a reserved name of the C++ library's internals that computes such a
    // routine (std::__detail::__poly_hermite) however it is reached, an x87
    // instruction of inline assembly, and an assembler name given to a
    // declaration. A keyword before "::" (return ::sin(x)) leaves the name
    // the global namespace's. Not a member, another namespace's or a
    // declaration (a type word before the name). `taken` ends as what the
    // file has taken in where it ends.
    static std::vector<MathUse> UnroundedMathUses(const SourceText& text, StdNames& taken) {
        const std::string& code = text.code;
        std::vector<MathUse> uses;
        const auto lineOf = [&](size_t at) { return text.LineOf(at); };
        // The last character before `at` that is no blank (npos: none), and
        // the first from `at` on (code.size(): none).
        const auto before = [&](size_t at) {
            while (at > 0 && Blank(code[at - 1])) --at;
            return at == 0 ? std::string::npos : at - 1;
        };
        const auto from = [&](size_t at) {
            while (at < code.size() && Blank(code[at])) ++at;
            return at;
        };
        struct Word {
            size_t at;
            std::string text;
            size_t End() const { return at + text.size(); }
        };
        std::vector<Word> words;
        for (size_t i = 0; i < code.size();) {
            if (!WordChar(code[i])) {
                ++i;
                continue;
            }
            size_t end = i;
            while (end < code.size() && WordChar(code[end])) ++end;
            words.push_back({i, code.substr(i, end - i)});
            i = end;
        }
        const auto wordAt = [&](size_t at) {
            auto it = std::lower_bound(words.begin(), words.end(), at, [](const Word& w, size_t a) { return w.at < a; });
            return it != words.end() && it->at == at ? static_cast<size_t>(it - words.begin()) : std::string::npos;
        };
        const auto hasColons = [&](size_t at) { return code.compare(at, 2, "::") == 0; };
        // The namespace the code stands in, as it goes, by its full name: a
        // namespace's "{" opens one, any other "{" (a block's, a class's, a
        // language linkage's) stands in the one around it, where what a block
        // takes in counts too.
        std::vector<std::string> braces;
        // A namespace's "{": the words of its name, and whether each is
        // inline or unnamed (its names the namespace around it takes in).
        std::map<size_t, std::vector<std::pair<std::string, bool>>> opening;
        size_t scanned = 0;
        const auto scope = [&]() { return braces.empty() ? std::string() : braces.back(); };
        const auto scanTo = [&](size_t at) {
            for (; scanned < at && scanned < code.size(); ++scanned) {
                if (code[scanned] == '}') {
                    if (!braces.empty()) braces.pop_back();
                } else if (code[scanned] == '{') {
                    auto names = opening.find(scanned);
                    std::string name = scope();
                    if (names != opening.end()) {
                        for (const auto& [word, nominated] : names->second) {
                            const std::string parent = name;
                            name = StdNames::Join(parent, word);
                            Namespace& space = taken.spaces[parent];
                            space.children.insert(word);
                            if (nominated) {
                                NsRef ref{"", {}, true};
                                for (size_t k = 0; k <= name.size();) {
                                    const size_t colons = std::min(name.find("::", k), name.size());
                                    ref.chain.push_back(name.substr(k, colons - k));
                                    k = colons + 2;
                                }
                                space.nominated.insert(ref);
                            }
                        }
                    }
                    braces.push_back(name);
                }
            }
        };
        // The namespace spelt from `at` on (::std::tr1, m, zz::q), where the
        // code stands; `end` past it. False when no word begins it.
        const auto readChain = [&](size_t at, NsRef& ref, size_t& end) {
            ref = {scope(), {}, false};
            at = from(at);
            if (hasColons(at)) ref.global = true, at = from(at + 2);
            for (size_t w = wordAt(at); w != std::string::npos; w = wordAt(at)) {
                ref.chain.push_back(words[w].text);
                end = words[w].End();
                at = from(end);
                if (!hasColons(at)) break;
                at = from(at + 2);
            }
            return !ref.chain.empty();
        };
        // Past the attributes at `at` ([[deprecated]], __attribute__((...))).
        const auto pastAttributes = [&](size_t at) {
            for (;;) {
                at = from(at);
                size_t close = at;
                if (code.compare(at, 2, "[[") == 0) {
                    close = code.find("]]", at + 2);
                    close = close == std::string::npos ? code.size() : close + 2;
                } else if (const size_t w = wordAt(at); w != std::string::npos && words[w].text == "__attribute__") {
                    close = from(words[w].End());
                    for (int depth = 0; close < code.size(); ++close) {
                        depth += code[close] == '(' ? 1 : code[close] == ')' ? -1 : 0;
                        if (depth == 0) break;
                    }
                    ++close;
                }
                if (close == at) return at;
                at = close;
            }
        };
        static const std::set<std::string> kTypeWords = {"void", "float",    "double", "int",  "long",
                                                         "short", "unsigned", "signed", "bool", "char", "auto"};
        static const std::set<std::string> kAsmWords = {"asm", "__asm", "__asm__"};
        static const std::set<std::string> kAsmQualifiers = {"volatile", "__volatile", "__volatile__", "goto",
                                                             "inline"};
        for (size_t w = 0; w < words.size(); ++w) {
            const std::string& name = words[w].text;
            const size_t at = words[w].at, end = words[w].End();
            scanTo(at);
            if (name == "namespace" && w + 1 < words.size()) {
                NsRef ref;
                size_t past = end;
                if (w > 0 && words[w - 1].text == "using") {
                    // using namespace X;
                    if (readChain(end, ref, past)) taken.spaces[scope()].nominated.insert(ref);
                    continue;
                }
                // namespace q = X; or a namespace's definition: namespace a,
                // namespace a::b, inline namespace a, namespace a::inline b,
                // namespace { (unnamed, whose names its namespace takes in).
                std::vector<std::pair<std::string, bool>> names;
                bool nextInline = w > 0 && words[w - 1].text == "inline" && words[w - 1].End() == before(at) + 1;
                size_t k = pastAttributes(end);
                for (size_t q = wordAt(k); q != std::string::npos; q = wordAt(k)) {
                    if (words[q].text == "inline") {
                        nextInline = true;
                        k = from(words[q].End());
                        continue;
                    }
                    names.emplace_back(words[q].text, nextInline);
                    nextInline = false;
                    k = pastAttributes(words[q].End());
                    if (!hasColons(k)) break;
                    k = from(k + 2);
                }
                if (k < code.size() && code[k] == '{') {
                    if (names.empty()) names.emplace_back("{}", true);
                    opening[k] = names;
                } else if (names.size() == 1 && k < code.size() && code[k] == '=' && code.compare(k, 2, "==") != 0 &&
                           readChain(k + 1, ref, past)) {
                    taken.spaces[scope()].aliases[names[0].first] = ref;
                }
                continue;
            }
            if (name == "define" && w + 2 < words.size() && before(at) != std::string::npos && code[before(at)] == '#' &&
                code[words[w + 1].End()] != '(') {
                // #define NS std: NS:: is std:: (nothing else on its line)
                NsRef ref;
                size_t past = 0;
                const size_t body = words[w + 1].End();
                if (code.find('\n', body) >= from(body) && readChain(body, ref, past)) {
                    const size_t rest = code.find_first_not_of(" \t\r", past);
                    if (rest == std::string::npos || code[rest] == '\n') {
                        ref.scope.clear();
                        taken.macros[words[w + 1].text] = ref;
                    }
                }
                continue;
            }
            if (kAsmWords.count(name)) {
                size_t open = from(end);
                for (size_t q = wordAt(open); q != std::string::npos && kAsmQualifiers.count(words[q].text);
                     q = wordAt(open))
                    open = from(words[q].End());
                if (open < code.size() && code[open] == '(') AsmUses(text, open, uses);
                continue;
            }
            const bool builtin = StartsWith(name, "__builtin_");
            const bool unrounded = UnroundedMath(name);
            const bool stdOnly = !unrounded && UnroundedStdMath(name);
            // A reserved name is the implementation's, whoever's namespace
            // spells it: the C++ library's internals, glibc's entries.
            const bool reserved = StartsWith(name, "__") && !builtin;
            const bool internal = reserved && !unrounded && StdInternalMath(name);
            if (!stdOnly && !internal && !unrounded) continue;
            const size_t last = before(at);
            if (last != std::string::npos &&
                (code[last] == '.' || (code[last] == '>' && last > 0 && code[last - 1] == '-')))
                continue;  // a member
            // The namespaces before it, outermost first ("" for a leading
            // ::, which a keyword before it leaves: return ::sin(x)).
            std::vector<std::string> chain;
            size_t first = w, start = at;
            for (size_t q = last; q != std::string::npos && q > 0 && code[q] == ':' && code[q - 1] == ':';) {
                const size_t r = before(q - 1);
                if (r != std::string::npos && first > 0 && words[first - 1].End() == r + 1 &&
                    !Keyword(words[first - 1].text)) {
                    --first;
                    chain.insert(chain.begin(), words[first].text);
                    start = words[first].at;
                    q = before(start);
                } else {
                    chain.insert(chain.begin(), "");
                    start = q - 1;
                    break;
                }
            }
            const bool qualified = !chain.empty();
            const bool global = chain.size() == 1 && chain[0].empty();
            NsRef spelt{scope(), {}, qualified && chain[0].empty()};
            for (const std::string& space : chain)
                if (!space.empty()) spelt.chain.push_back(space);
            const bool inStd = qualified && !global && taken.Reaches(taken.Resolve(spelt), name);
            const bool declaration = qualified && first > 0 && words[first - 1].text == "using" &&
                                     words[first - 1].End() == before(start) + 1;
            if (declaration) taken.spaces[scope()].declared.insert({spelt, name});  // using std::hermite;
            if (qualified && !global && !inStd && !reserved) continue;
            size_t next = from(end);
            if (next < code.size() && code[next] == '<') {  // its template's arguments: f<double>(x)
                for (int depth = 0; next < code.size(); ++next) {
                    depth += code[next] == '<' ? 1 : code[next] == '>' ? -1 : 0;
                    if (depth == 0 || code[next] == ';') break;
                }
                next = from(next + 1);
            }
            const bool called = next < code.size() && code[next] == '(';
            // A bare name (or ::name) of the C++ library's alone is another's
            // but where the file takes std's names in, or where it calls a
            // special function: the lookup by its arguments' namespaces finds
            // std's for an argument of a std type (a std::integral_constant),
            // as <math.h> puts them in the global namespace, and no reader of
            // the text can tell; the project gives its own functions other
            // names.
            const bool special = stdOnly && SpecialFunction(name);
            const bool asStd = stdOnly && (inStd || (called && special) || (taken.specialsGlobal && special) ||
                                           (!qualified || global ? taken.TakesIn(name) : false));
            if (stdOnly && !asStd) continue;
            if (!qualified && !builtin && w > 0 && kTypeWords.count(words[w - 1].text) && words[w - 1].End() == last + 1)
                continue;  // a declaration: float sinf(float)
            std::string written;
            for (const std::string& space : chain) written += space + "::";
            written += name;
            const std::string library = (internal || (reserved && inStd)) ? "the C++ library's" : LibraryOf(written);
            if (called)
                uses.push_back({lineOf(at), written, "calls " + library + " " + written});
            else if (qualified || asStd || internal)
                uses.push_back({lineOf(at), written, "takes " + library + " " + written});
        }
        return uses;
    }

    // The words of the language (C++'s, C's and the compilers' own
    // spellings), which name no namespace: one before "::" leaves the name
    // after it the global namespace's (return ::sin(x), case ::k, new ::T).
    static bool Keyword(const std::string& word) {
        static const std::set<std::string> kWords = {
            "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case", "catch",
            "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept", "const", "consteval",
            "constexpr", "constinit", "const_cast", "continue", "co_await", "co_return", "co_yield", "decltype",
            "default", "delete", "do", "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern",
            "false", "float", "for", "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new",
            "noexcept", "not", "not_eq", "nullptr", "operator", "or", "or_eq", "private", "protected", "public",
            "register", "reinterpret_cast", "requires", "return", "short", "signed", "sizeof", "static",
            "static_assert", "static_cast", "struct", "switch", "template", "this", "thread_local", "throw", "true",
            "try", "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual", "void", "volatile",
            "wchar_t", "while", "xor", "xor_eq", "restrict", "_Alignas", "_Alignof", "_Atomic", "_Bool", "_Complex",
            "_Generic", "_Imaginary", "_Noreturn", "_Static_assert", "_Thread_local", "typeof", "__typeof",
            "__typeof__", "__asm", "__asm__", "__attribute__", "__extension__", "__inline", "__inline__",
            "__restrict", "__restrict__", "__volatile", "__volatile__", "__const", "__signed", "__signed__",
            "__thread", "__alignof", "__alignof__", "__decltype", "__label__", "__real", "__real__", "__imag",
            "__imag__", "__auto_type", "__int128"};
        return kWords.count(word) > 0;
    }

    // The uses inside an asm( ... ) that opens at `open`: each x87
    // instruction of such a routine in its texts, and an assembler name
    // that is such a routine's (double f(double) __asm__("sin")).
    static void AsmUses(const SourceText& text, size_t open, std::vector<MathUse>& uses) {
        const std::string &code = text.code, &texts = text.texts;
        const auto lineOf = [&](size_t at) { return text.LineOf(at); };
        size_t close = open;
        for (int depth = 0; close < code.size(); ++close) {
            if (code[close] == '(') ++depth;
            if (code[close] == ')' && --depth == 0) break;
        }
        // The assembler's text, as the compiler hands it on: its literals
        // (where texts and code differ) one after another, adjacent ones
        // joined ("fs" "in" is "fsin"), each escape the character it stands
        // for ("\x73", "\163"; "\n" and "\t" part words); what stands
        // between literals but blanks parts them too; a raw string's text
        // is as it stands. Each character keeps its place in the code, for
        // its line.
        std::string joined;
        std::vector<size_t> places;
        const auto put = [&](char c, size_t at) {
            joined += c;
            places.push_back(at);
        };
        char quote = 0;
        for (size_t k = open; k <= close && k < code.size(); ++k) {
            const char c = texts[k];
            if (!quote) {
                auto raw = std::lower_bound(text.raws.begin(), text.raws.end(), std::make_pair(k, size_t(0)));
                if (raw != text.raws.end() && raw->first == k) {
                    for (size_t r = texts.find('(', k) + 1; r < raw->second; ++r) put(texts[r], r);
                    k = texts.find('"', raw->second);  // its closing quote
                    if (k == std::string::npos) break;
                } else if (c != code[k]) {
                    quote = c;  // a literal opens
                } else if (!Blank(c)) {
                    put(' ', k);
                }
                continue;
            }
            if (c == quote) {
                quote = 0;
                continue;
            }
            if (c != '\\' || k + 1 >= code.size()) {
                put(c, k);
                continue;
            }
            // An escape: \n, an octal one (\163, \o{163}), a hexadecimal
            // one of any length (\x73, \x0073, \x{73}), a universal
            // character's name (\u0073, \U00000073, \u{73}).
            const size_t at = k++;
            const auto digits = [&](int base, size_t most) {
                unsigned value = 0;
                const bool braced = texts[k] == '{';
                if (braced) ++k, most = std::string::npos;
                for (size_t n = 0; n < most && k < code.size(); ++n, ++k) {
                    const char d = texts[k];
                    const int v = std::isdigit(uint8_t(d)) ? d - '0'
                                  : std::isxdigit(uint8_t(d)) ? std::tolower(uint8_t(d)) - 'a' + 10
                                                              : 99;
                    if (v >= base) break;
                    value = std::min(value * unsigned(base) + unsigned(v), 0x110000u);
                }
                if (!braced || texts[k] != '}') --k;
                return value < 0x80 ? char(value) : ' ';
            };
            const char e = texts[k];
            if (e == 'x') {
                ++k;
                put(digits(16, std::string::npos), at);
            } else if (e == 'u' || e == 'U') {
                ++k;
                put(digits(16, e == 'u' ? 4 : 8), at);
            } else if (e == 'o') {
                ++k;
                put(digits(8, std::string::npos), at);
            } else if (e >= '0' && e <= '7') {
                put(digits(8, 3), at);
            } else {
                put(std::strchr("ntrvfab", e) ? ' ' : e, at);
            }
        }
        std::vector<std::pair<size_t, std::string>> tokens;
        std::string token;
        size_t tokenAt = 0;
        for (size_t k = 0; k <= joined.size(); ++k) {
            if (k < joined.size() && WordChar(joined[k])) {
                if (token.empty()) tokenAt = places[k];
                token += joined[k];
                continue;
            }
            if (!token.empty()) tokens.emplace_back(tokenAt, token);
            token.clear();
        }
        if (tokens.size() == 1 && UnroundedMath(tokens[0].second)) {
            uses.push_back({lineOf(tokens[0].first), tokens[0].second,
                            "takes " + LibraryOf(tokens[0].second) + " " + tokens[0].second + " by its assembler name"});
            return;
        }
        for (const auto& [at, word] : tokens) {
            std::string lower = word;
            for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            auto it = X87Routines().find(lower);
            if (it == X87Routines().end()) continue;
            uses.push_back({lineOf(at), it->second,
                            "runs the x87 instruction " + word + " in inline assembly, the processor's own " +
                                it->second});
        }
    }

    static std::string StandIn(const std::string& routine) {
        static const std::map<std::string, std::string> kStandIns = {
            {"sin", "CrMath_Sin"},   {"cos", "CrMath_Cos"},     {"tan", "CrMath_Tan"},   {"asin", "CrMath_Asin"},
            {"acos", "CrMath_Acos"}, {"atan", "CrMath_Atan"},   {"atan2", "CrMath_Atan2"}, {"exp", "CrMath_Exp"},
            {"log", "CrMath_Log"},   {"log10", "CrMath_Log10"}, {"pow", "CrMath_Pow"},   {"sinf", "CrMath_SinF"},
            {"cosf", "CrMath_CosF"}, {"atan2f", "CrMath_Atan2F"}, {"expf", "CrMath_ExpF"}, {"hypot", "CrMath_Hypot"}};
        if (ComplexRuntime(routine))
            return "multiply or divide the real and imaginary parts in plain arithmetic, each step once rounded";
        // The name without its namespace or the forms the libraries give it.
        const size_t colons = routine.rfind("::");
        auto it = kStandIns.find(RoutineOf(colons == std::string::npos ? routine : routine.substr(colons + 2)));
        return it != kStandIns.end() ? "call " + it->second + " (engine/code/CrMath.h)"
                                     : "build it from the engine's CrMath routines (engine/code/CrMath.h)";
    }

    static bool IsEngine(const Module& m) { return StartsWith(m.folder, "engine/"); }
    static bool IsHost(const Module& m) { return StartsWith(m.folder, "host/"); }

    // A game header a file of `folder` may include: one of its own folder or
    // of game/common, or a table the build writes beside the folders (a
    // game/<name>.h the sources do not hold).
    static bool GameIncludeHolds(const fs::path& game, const std::string& folder, const std::string& target) {
        const fs::path path = fs::path(target).lexically_normal();
        if (std::distance(path.begin(), path.end()) == 2) return !fs::exists(game / path.filename());
        const std::string into = std::next(path.begin())->string();
        return into == folder || into == "common";
    }

    int CheckInclude(const std::string& file, int line, size_t owner, const std::string& target) {
        const Module& m = m_d.modules[owner];
        if (StartsWith(target, "tests/") || StartsWith(target, "tools/") || StartsWith(target, "game/")) {
            std::cout << file << ":" << line << ": " << m.name << " includes " << target
                      << ", which is not part of the engine\n";
            return 1;
        }
        if (!StartsWith(target, "engine/") && !StartsWith(target, "host/")) return 0;
        if (IsEngine(m) && StartsWith(target, "host/")) {
            std::cout << file << ":" << line << ": " << m.name << " includes " << target
                      << ", a host header; the engine never includes one\n";
            return 1;
        }
        std::set<size_t> owners;
        auto header = m_headerOwners.find(target);
        if (header != m_headerOwners.end()) {
            owners = header->second;
        } else {
            auto folder = m_folders.find(fs::path(target).parent_path().generic_string());
            if (folder == m_folders.end()) return 0;  // a folder that holds no module
            owners.insert(folder->second.begin(), folder->second.end());
        }
        if (IsHost(m) && StartsWith(target, "engine/")) {
            bool interface = false;
            for (size_t o : owners) interface = interface || m_hostInterfaces.count(m_d.modules[o].name);
            if (!interface) {
                std::cout << file << ":" << line << ": " << m.name << " includes " << target << " of " << Names(owners)
                          << ", which is not among the host's engine interfaces\n";
                return 1;
            }
        }
        for (size_t o : owners)
            if (o == owner || m_below[owner].count(o)) return 0;
        std::cout << file << ":" << line << ": " << m.name << " includes " << target << " of " << Names(owners)
                  << ", which " << m.name << " does not stand on\n";
        return 1;
    }

    std::string Names(const std::set<size_t>& modules) const {
        std::string text;
        for (size_t i : modules) text += (text.empty() ? "" : " and ") + m_d.modules[i].name;
        return text;
    }

    // `nm -P` prints "name type value size" per symbol, and a header line
    // ending in ':' before each member of an archive.
    bool ReadSymbols(const std::string& library, size_t module, std::map<std::string, std::set<size_t>>& definedBy,
                     std::set<std::string>& undefined) const {
        std::set<std::string> defined;
        bool any = false;
        if (!ReadSymbolTable(library, defined, undefined, &any)) return false;
        if (!any) {
            std::cerr << "layercheck: cannot read the symbols of " << library << "\n";
            return false;
        }
        for (const std::string& name : defined) {
            definedBy[name].insert(module);
            undefined.erase(name);
        }
        return true;
    }

    // The symbols an object or a library defines and leaves undefined, by
    // `nm -P` ("name type value size" per symbol, and a header line ending
    // in ':' before each member of an archive); whether it holds any.
    bool ReadSymbolTable(const std::string& file, std::set<std::string>& defined, std::set<std::string>& undefined,
                         bool* any = nullptr) const {
        const std::string command = "'" + m_d.nm + "' -P '" + file + "' 2>/dev/null";
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) {
            std::cerr << "layercheck: cannot run " << m_d.nm << "\n";
            return false;
        }
        char buffer[8192];
        while (std::fgets(buffer, sizeof buffer, pipe)) {
            std::istringstream fields(buffer);
            std::string name, type;
            if (!(fields >> name >> type) || type.size() != 1) continue;
            if (any) *any = true;
            const char t = type[0];
            if (t == 'U') {
                undefined.insert(name);
            } else if (t == 'T' || t == 'D' || t == 'B' || t == 'R' || t == 'S' || t == 'G') {
                defined.insert(name);
            }
        }
        if (::pclose(pipe) != 0) {
            std::cerr << "layercheck: cannot read the symbols of " << file << "\n";
            return false;
        }
        return true;
    }

    // The source an object of module m was built from: the build names it
    // <the folder's build folder>/CMakeFiles/<module>.dir/<the source's path
    // in the folder>.o, for a source of the module or one the build writes
    // into that build folder (a table of data); "" when it is neither.
    std::string SourceOf(const Module& m, const std::string& object) const {
        const std::string marker = "/CMakeFiles/" + m.name + ".dir/";
        const size_t at = object.rfind(marker);
        if (at == std::string::npos || object.size() < 2 || object.compare(object.size() - 2, 2, ".o") != 0) return "";
        const std::string inFolder = object.substr(at + marker.size(), object.size() - 2 - at - marker.size());
        const std::string source = (fs::path(m.folder) / inFolder).lexically_normal().generic_string();
        if (std::find(m.sources.begin(), m.sources.end(), source) != m.sources.end()) return source;
        // A source outside the build folder (a table another folder's build
        // writes) is named with "__" for each "..".
        fs::path up;
        for (const fs::path& part : fs::path(inFolder)) up /= part == "__" ? fs::path("..") : part;
        const fs::path written = (fs::path(object.substr(0, at)) / up).lexically_normal();
        std::error_code ec;
        if (!fs::is_regular_file(written, ec)) return "";
        const fs::path relative = written.lexically_relative(m_d.root);
        const bool below = !relative.empty() && *relative.begin() != "..";
        return (below ? relative : written).generic_string();
    }

    // The sources a source the build writes was compiled from: a unity
    // batch's, the project's .cpp files it includes (named from the root);
    // any other (a generated table), itself.
    std::vector<std::string> BatchSources(const std::string& source) const {
        std::vector<std::string> sources;
        std::ifstream in(fs::path(source).is_absolute() ? fs::path(source) : fs::path(m_d.root) / source);
        std::string line;
        while (std::getline(in, line)) {
            char form = 0;
            const std::string target = IncludedPath(line, &form);
            std::error_code ec;
            if (form == '"' && fs::path(target).extension() == ".cpp" && fs::is_regular_file(fs::path(m_d.root) / target, ec))
                sources.push_back(fs::path(target).lexically_normal().generic_string());
        }
        if (sources.empty()) sources.push_back(source);
        return sources;
    }

    // The sources of a batch that the math rule passes over (exempt) or
    // those it reads, for a message.
    std::string PictureAndSoundOf(const std::vector<std::string>& sources, bool exempt) const {
        std::string text;
        for (const std::string& file : sources)
            if (PictureOrSound(file) == exempt) text += (text.empty() ? "" : ", ") + file;
        return text;
    }

    const Description& m_d;
    const std::set<std::string> m_hostInterfaces;
    const std::set<std::string> m_pictureAndSound;  // the files the math rule passes over
    std::map<std::string, size_t> m_index;
    std::vector<std::set<size_t>> m_below;
    std::map<std::string, std::set<size_t>> m_files;         // file -> modules it belongs to
    std::map<std::string, std::set<size_t>> m_headerOwners;  // header -> modules it belongs to
    std::map<std::string, std::vector<size_t>> m_folders;
    std::map<std::string, SourceText> m_texts;          // file -> its text, as the math rule reads it
    std::map<std::string, StdNames> m_ownStdNames;      // file -> what it takes in of std's names
    size_t m_gameFiles = 0;
    size_t m_sourceFiles = 0;
    size_t m_objectFiles = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--c-library-routines") == 0) {
        // What the preloaded library that moves them must move (tests/game/libm_shift).
        for (const std::string& name : Checker::CLibraryRoutines()) std::cout << name << "\n";
        return 0;
    }
    const bool objects = argc == 3 && std::strcmp(argv[1], "--objects") == 0;
    if (argc != 2 && !objects) {
        std::cerr << "usage: layercheck [--objects] LAYERING.txt | --c-library-routines\n";
        return 2;
    }
    Description description;
    if (!ReadDescription(argv[argc - 1], description)) return 2;
    std::set<std::string> pictureAndSound;
    if (!ReadPictureAndSound(description, pictureAndSound)) return 2;
    Checker checker(description, std::move(pictureAndSound));
    if (objects) {
        // The math rule alone, over the text and the objects of a build (the
        // other rules hold in every build).
        const int calls = checker.CheckMathCalls();
        const int objectCalls = checker.CheckMathObjects();
        if (objectCalls < 0) return 2;
        if (calls + objectCalls > 0) {
            std::cout << calls + objectCalls << " call" << (calls + objectCalls == 1 ? "" : "s")
                      << " of the engine's, the host layers', the game's and the tools' code take math "
                         "routines that are not correctly rounded\n";
            return 1;
        }
        std::cout << "The math rule holds over the engine's, the host layers', the game's and the tools' "
                     "files and the "
                  << checker.ObjectFileCount() << " objects of their libraries and programs\n";
        return 0;
    }
    const int includeBreaks = checker.CheckIncludes() + checker.CheckGameIncludes();
    const int sourceBreaks = checker.CheckSources();
    const int linkBreaks = checker.CheckHostLinks();
    const int symbolBreaks = checker.CheckSymbols();
    if (symbolBreaks < 0) return 2;
    if (includeBreaks + linkBreaks + symbolBreaks > 0)
        std::cout << includeBreaks << " include" << (includeBreaks == 1 ? "" : "s") << ", " << linkBreaks << " link"
                  << (linkBreaks == 1 ? "" : "s") << " and " << symbolBreaks << " symbol"
                  << (symbolBreaks == 1 ? "" : "s") << " break the layering\n";
    if (sourceBreaks > 0)
        std::cout << sourceBreaks << " line" << (sourceBreaks == 1 ? "" : "s")
                  << " of the sources break the house's rules: includes named from the project root, comments "
                     "in the code's own words\n";
    const int mathCalls = checker.CheckMathCalls();
    if (mathCalls > 0)
        std::cout << mathCalls << " call" << (mathCalls == 1 ? "" : "s")
                  << " of the engine's, the host layers', the game's and the tools' code take math "
                     "routines that are not correctly rounded\n";
    if (includeBreaks + linkBreaks + symbolBreaks + sourceBreaks + mathCalls > 0) return 1;
    const auto modules = std::count_if(description.modules.begin(), description.modules.end(),
                                       [](const Module& m) { return !m.mathOnly; });
    std::cout << "The layering holds: " << modules << " modules, " << checker.FileCount()
              << " files, " << checker.GameFileCount() << " files of the game's folders, and "
              << checker.SourceFileCount() << " sources named and worded as the house has them\n";
    return 0;
}
