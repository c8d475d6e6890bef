// alonecheck [-j N] OUTDIR BUILDDIR...: compiles each source that a build
// compiles inside a batch (a unity file that includes several sources) once
// more on its own, in the compiler's syntax-only mode, so a source that
// compiles only through what an earlier source of its batch includes,
// declares or takes from a namespace (a using-directive carries over to the
// files after it) fails here, as does one whose warning only its batch hid
// (clang warns of an unused constant only in the file it compiles).
//
// Reads BUILDDIR/compile_commands.json of each build: an entry whose source
// lies in its build folder and includes sources (.c, .cc, .cpp, .cxx) is a
// batch, and each source it includes is checked with the batch's command
// (the first build that batches a source gives it). Sources a build compiles
// on their own, and the first source of a batch (nothing comes before it),
// are not checked again. Writes OUTDIR/build.ninja, one step a
// source, and runs ninja on it: a later run checks again only a source that,
// or whose headers or command, changed.
//
// Sources of one clang command that begin with the same headers share a
// precompiled form of them (GoogleTest's, say, then the game tests'
// harness: most of a test file's time alone): it stands where the sources'
// own lines include those headers, which their include guards then pass
// over, so each source reads as it does alone, but for the standard
// library's headers among them, which come after the form (their order
// changes nothing a source sees; a header that needs one of them included
// before it fails in every source that reads the form). The templates the
// headers use are instantiated at the form's end, not at the source's. A
// form is made by the first source of a run that reads it and removed after
// the last.
//
// Exits 0 when every such source compiles alone, 1 naming each that does
// not, 2 when a build's commands cannot be read or ninja cannot run.
#include <fcntl.h>
#include <json-c/json.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "alonecheck: %s\n", message.c_str());
    std::exit(2);
}

bool ReadText(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// Rewrites a file only when its text changes, so ninja sees an unchanged
// file as unchanged.
void WriteIfChanged(const fs::path& path, const std::string& text) {
    std::string old;
    if (ReadText(path, old) && old == text) return;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) Fail("cannot write " + path.string());
}

// A command line as the shell splits it (CMake quotes the words that need it).
std::vector<std::string> SplitCommand(const std::string& command) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    for (size_t i = 0; i < command.size(); ++i) {
        const char c = command[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else if (c == '\'') {
            inWord = true;
            for (++i; i < command.size() && command[i] != '\''; ++i) word += command[i];
        } else if (c == '"') {
            inWord = true;
            for (++i; i < command.size() && command[i] != '"'; ++i) {
                if (command[i] == '\\' && i + 1 < command.size() &&
                    std::strchr("\"\\$`\n", command[i + 1]) != nullptr)
                    ++i;
                word += command[i];
            }
        } else if (c == '\\' && i + 1 < command.size()) {
            inWord = true;
            word += command[++i];
        } else {
            inWord = true;
            word += c;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

// A word for the shell that ninja runs a command through.
std::string ShellWord(const std::string& word) {
    if (!word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                                                "_-+=/.,:@%") == std::string::npos)
        return word;
    std::string out = "'";
    for (char c : word) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// Text in a ninja file: a path in a build line, or a variable's value.
std::string NinjaPath(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == '$' || c == ' ' || c == ':') out += '$';
        out += c;
    }
    return out;
}
std::string NinjaValue(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '$') out += '$';
        out += c;
    }
    return out;
}

std::string JoinShell(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words) {
        if (!out.empty()) out += ' ';
        out += ShellWord(w);
    }
    return out;
}

bool IsSource(const std::string& path) {
    for (const char* ext : {".c", ".cc", ".cpp", ".cxx"}) {
        const size_t n = std::strlen(ext);
        if (path.size() > n && path.compare(path.size() - n, n, ext) == 0) return true;
    }
    return false;
}

fs::path Absolute(const std::string& path, const fs::path& base) {
    fs::path p(path);
    if (p.is_relative()) p = base / p;
    return p.lexically_normal();
}

// The folders a quoted #include is looked up in, after the including file's
// own: those of -iquote, -I and -isystem, in the command's order.
std::vector<fs::path> QuoteSearch(const std::vector<std::string>& args, const fs::path& directory) {
    std::vector<fs::path> dirs;
    for (size_t i = 0; i < args.size(); ++i) {
        for (const std::string flag : {"-iquote", "-isystem", "-I"}) {
            if (args[i].compare(0, flag.size(), flag) != 0) continue;
            if (args[i].size() > flag.size()) {
                dirs.push_back(Absolute(args[i].substr(flag.size()), directory));
            } else if (i + 1 < args.size()) {
                dirs.push_back(Absolute(args[++i], directory));
            }
            break;
        }
    }
    return dirs;
}

// Where a quoted #include of the file `from` leads, or "" when none of the
// folders holds it.
fs::path FindQuoted(const std::string& name, const fs::path& from, const std::vector<fs::path>& search) {
    std::error_code ec;
    if (fs::path(name).is_absolute()) return fs::exists(name, ec) ? fs::canonical(name, ec) : fs::path();
    std::vector<fs::path> dirs{from.parent_path()};
    dirs.insert(dirs.end(), search.begin(), search.end());
    for (const fs::path& d : dirs) {
        const fs::path candidate = d / name;
        if (fs::is_regular_file(candidate, ec)) return fs::canonical(candidate, ec);
    }
    return {};
}

// Skips blanks and comments from `at`.
size_t SkipBlank(const std::string& text, size_t at) {
    while (at < text.size()) {
        if (std::isspace(static_cast<unsigned char>(text[at]))) {
            ++at;
        } else if (text.compare(at, 2, "//") == 0) {
            at = text.find('\n', at);
            if (at == std::string::npos) return text.size();
        } else if (text.compare(at, 2, "/*") == 0) {
            at = text.find("*/", at + 2);
            if (at == std::string::npos) return text.size();
            at += 2;
        } else {
            break;
        }
    }
    return at;
}

// The #include directives of a batch, in their order: "<name>" or "\"name\"".
std::vector<std::string> Includes(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line[at] != '#') continue;
        at = line.find_first_not_of(" \t", at + 1);
        if (at == std::string::npos || line.compare(at, 7, "include") != 0) continue;
        at = line.find_first_not_of(" \t", at + 7);
        if (at == std::string::npos) continue;
        const char close = line[at] == '<' ? '>' : line[at] == '"' ? '"' : 0;
        const size_t end = close ? line.find(close, at + 1) : std::string::npos;
        if (end != std::string::npos) out.push_back(line.substr(at, end - at + 1));
    }
    return out;
}

// The source's first directive when it is an #include ("<name>" or
// "\"name\""), or "" when anything but blanks and comments comes before it.
std::string FirstInclude(const std::string& text) {
    size_t at = SkipBlank(text, 0);
    if (at >= text.size() || text[at] != '#') return {};
    const size_t lineEnd = text.find('\n', at);
    const std::vector<std::string> first = Includes(text.substr(at, lineEnd == std::string::npos ? lineEnd : lineEnd - at));
    return first.empty() ? std::string() : first.front();
}

struct Check {
    fs::path directory;                // where the command runs
    std::vector<std::string> args;     // the compiler and its flags, without the source
    std::vector<fs::path> search;      // where its quoted #includes are looked up (QuoteSearch)
    std::string batch;                 // the batch it was met in, for the report
};

bool IsLauncher(const std::string& word) {
    const std::string base = fs::path(word).filename().string();
    return base == "ccache" || base == "sccache";
}

// The batch's command for one of its sources alone: no compiler cache in
// front (the results are kept by the steps' stamps), no object or dependency
// output, no precompiled header of the batch's own (CMake's), syntax only.
std::vector<std::string> AloneArgs(const std::vector<std::string>& command, const fs::path& batch,
                                   const fs::path& directory) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i + 1 < command.size() && IsLauncher(command[i])) ++i;
    auto endsWith = [](const std::string& s, const std::string& tail) {
        return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    };
    for (; i < command.size(); ++i) {
        const std::string& a = command[i];
        const bool hasNext = i + 1 < command.size();
        if ((a == "-o" || a == "-MF" || a == "-MT" || a == "-MQ") && hasNext) {
            ++i;
        } else if (a == "-c" || a == "-MD" || a == "-MMD" || a == "-Winvalid-pch" || a == "-fsyntax-only") {
        } else if (a == "-include" && hasNext && endsWith(command[i + 1], "cmake_pch.hxx")) {
            ++i;
        } else if (a == "-Xclang" && i + 3 < command.size() &&
                   (command[i + 1] == "-include-pch" || command[i + 1] == "-include") && command[i + 2] == "-Xclang" &&
                   (endsWith(command[i + 3], ".pch") || endsWith(command[i + 3], "cmake_pch.hxx"))) {
            i += 3;
        } else if (Absolute(a, directory) == batch) {
        } else {
            out.push_back(a);
        }
    }
    return out;
}

bool IsClang(const std::vector<std::string>& args) {
    return !args.empty() && fs::path(args.front()).filename().string().find("clang") != std::string::npos;
}

std::string Relative(const fs::path& path, const fs::path& root) {
    if (!root.empty()) {
        const fs::path rel = path.lexically_relative(root);
        if (!rel.empty() && rel.native().compare(0, 2, "..") != 0) return rel.string();
    }
    return path.string();
}

// The project's root, from the build's cache (CMake writes it there).
fs::path ProjectRoot(const fs::path& build) {
    std::string cache;
    if (!ReadText(build / "CMakeCache.txt", cache)) return {};
    const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
    const size_t at = cache.find(key);
    if (at == std::string::npos) return {};
    const size_t end = cache.find('\n', at);
    std::error_code ec;
    const fs::path root = fs::canonical(cache.substr(at + key.size(), end - at - key.size()), ec);
    return ec ? fs::path() : root;
}

void ReadBuild(const fs::path& build, std::map<fs::path, Check>& checks, std::vector<fs::path>& order,
               std::set<fs::path>& alone) {
    std::string text;
    const fs::path db = build / "compile_commands.json";
    if (!ReadText(db, text)) Fail("cannot read " + db.string() + " (configure the build with CMAKE_EXPORT_COMPILE_COMMANDS)");
    // One value and nothing after it but spaces: a file cut or run on is no
    // build's list.
    json_tokener* reader = text.size() < size_t(INT_MAX) ? json_tokener_new() : nullptr;
    if (reader == nullptr) Fail(db.string() + ": cannot be read as JSON");
    json_object* all = json_tokener_parse_ex(reader, text.data(), int(text.size()));
    const bool whole = all != nullptr && json_tokener_get_error(reader) == json_tokener_success &&
                       text.find_first_not_of(" \t\r\n", json_tokener_get_parse_end(reader)) == std::string::npos;
    json_tokener_free(reader);
    if (!whole) {
        json_object_put(all);
        Fail(db.string() + ": cannot be read as JSON");
    }
    // Fails with the commands released first: the sanitizer build checks for
    // leaks at the exit.
    const auto stop = [all](const std::string& message) {
        json_object_put(all);
        Fail(message);
    };
    if (!json_object_is_type(all, json_type_array)) stop(db.string() + ": not a list of commands");
    // A string's text; any other value stands for an empty one.
    const auto textOf = [](json_object* value) {
        return json_object_is_type(value, json_type_string)
                   ? std::string(json_object_get_string(value), size_t(json_object_get_string_len(value)))
                   : std::string();
    };
    const std::string inside = build.string() + "/";
    for (size_t i = 0; i < json_object_array_length(all); ++i) {
        json_object* entry = json_object_array_get_idx(all, i);
        json_object *dir = nullptr, *file = nullptr, *command = nullptr, *arguments = nullptr;
        const bool hasDir = json_object_object_get_ex(entry, "directory", &dir);
        const bool hasFile = json_object_object_get_ex(entry, "file", &file);
        const bool hasCommand = json_object_object_get_ex(entry, "command", &command);
        const bool hasArguments = json_object_object_get_ex(entry, "arguments", &arguments);
        if (!hasDir || !hasFile || (!hasCommand && !hasArguments))
            stop(db.string() + ": an entry without its directory, file or command");
        const fs::path directory = fs::path(textOf(dir)).lexically_normal();
        const fs::path batch = Absolute(textOf(file), directory);
        if (batch.string().compare(0, inside.size(), inside) != 0) continue;  // a source of the tree: compiled alone
        std::vector<std::string> words;
        if (hasCommand) {
            words = SplitCommand(textOf(command));
        } else if (json_object_is_type(arguments, json_type_array)) {
            for (size_t a = 0; a < json_object_array_length(arguments); ++a)
                words.push_back(textOf(json_object_array_get_idx(arguments, a)));
        }
        std::string batchText;
        if (!ReadText(batch, batchText)) stop("cannot read the batch " + batch.string());
        const std::vector<std::string> args = AloneArgs(words, batch, directory);
        const std::vector<fs::path> search = QuoteSearch(args, directory);
        // The batch's first source is compiled on its own by the build
        // itself, when nothing but comments comes before it.
        const std::string head = FirstInclude(batchText);
        const bool firstAlone = head.size() > 2 && head[0] == '"' && IsSource(head.substr(1, head.size() - 2));
        bool first = true;
        for (const std::string& include : Includes(batchText)) {
            const std::string name = include.substr(1, include.size() - 2);
            if (include[0] != '"' || !IsSource(name)) continue;
            const fs::path source = FindQuoted(name, batch, search);
            if (source.empty()) stop("the batch " + batch.string() + " includes " + name + ", which is not there");
            if (first && firstAlone) {
                alone.insert(source);
                first = false;
                continue;
            }
            first = false;
            if (checks.count(source)) continue;
            checks[source] = Check{directory, args, search, Relative(batch, build)};
            order.push_back(source);
        }
    }
    json_object_put(all);
}

// The standard library's headers, C++'s and C's: their order among the
// headers a source begins with changes nothing the source can see, so the
// shared precompiled headers leave them out and the source includes them
// after those (a header that needs one of them included before it then
// fails, as it would in any source that does not).
bool IsStandardHeader(const std::string& include) {
    static const std::set<std::string> names = {
        "algorithm", "any", "array", "atomic", "barrier", "bit", "bitset", "cassert", "cctype", "cerrno", "cfenv",
        "cfloat", "charconv", "chrono", "cinttypes", "climits", "clocale", "cmath", "codecvt", "compare", "complex",
        "concepts", "condition_variable", "coroutine", "csetjmp", "csignal", "cstdarg", "cstddef", "cstdint",
        "cstdio", "cstdlib", "cstring", "ctime", "cuchar", "cwchar", "cwctype", "deque", "exception", "execution",
        "filesystem", "format", "forward_list", "fstream", "functional", "future", "initializer_list", "iomanip",
        "ios", "iosfwd", "iostream", "istream", "iterator", "latch", "limits", "list", "locale", "map", "memory",
        "memory_resource", "mutex", "new", "numbers", "numeric", "optional", "ostream", "queue", "random",
        "ranges", "ratio", "regex", "scoped_allocator", "semaphore", "set", "shared_mutex", "source_location",
        "span", "sstream", "stack", "stdexcept", "stop_token", "streambuf", "string", "string_view", "syncstream",
        "system_error", "thread", "tuple", "type_traits", "typeindex", "typeinfo", "unordered_map",
        "unordered_set", "utility", "valarray", "variant", "vector", "version", "assert.h", "ctype.h", "errno.h",
        "fenv.h", "float.h", "inttypes.h", "limits.h", "locale.h", "math.h", "setjmp.h", "signal.h", "stdarg.h",
        "stddef.h", "stdint.h", "stdio.h", "stdlib.h", "string.h", "time.h", "uchar.h", "wchar.h", "wctype.h"};
    return include.size() > 2 && include[0] == '<' && names.count(include.substr(1, include.size() - 2)) > 0;
}

// The headers a source begins with (its #include lines before anything but
// blanks and comments), but the standard library's; a quoted one named by
// where it is, which a header in another folder would not find by its name.
// Empty when one cannot be found.
std::vector<std::string> LeadingHeaders(const std::string& text, const fs::path& source, const Check& c) {
    std::vector<std::string> out;
    size_t at = SkipBlank(text, 0);
    while (at < text.size() && text[at] == '#') {
        const size_t lineEnd = std::min(text.find('\n', at), text.size());
        const std::vector<std::string> one = Includes(text.substr(at, lineEnd - at));
        if (one.empty()) break;
        std::string h = one.front();
        if (!IsStandardHeader(h)) {
            if (h[0] == '"') {
                const fs::path found = FindQuoted(h.substr(1, h.size() - 2), source, c.search);
                if (found.empty()) return {};
                h = "\"" + found.string() + "\"";
            }
            out.push_back(h);
        }
        at = SkipBlank(text, lineEnd);
    }
    return out;
}

constexpr size_t kNoNode = size_t(-1);

// A node of a command's tree of leading headers: the sources that begin with
// the headers on the way to it.
struct Node {
    size_t parent = kNoNode;
    std::string header;                     // the header that leads here from the parent
    std::map<std::string, size_t> children;
    size_t ends = 0;                        // the sources whose leading headers end here
    std::string language;
    fs::path source;                        // one of them, whose command builds its form
    std::string pch;                        // its precompiled form below OUTDIR, or "" for none
};

int Run(const std::vector<std::string>& argv) {
    std::vector<char*> cargs;
    for (const std::string& a : argv) cargs.push_back(const_cast<char*>(a.c_str()));
    cargs.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, cargs[0], nullptr, nullptr, cargs.data(), environ) != 0) Fail("cannot run " + argv[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) Fail("lost " + argv[0]);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

// Removes the precompiled forms and their locks and counts from `folder`.
void RemoveForms(const fs::path& folder) {
    std::error_code ec;
    std::vector<fs::path> gone;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().filename().string().find(".pch") != std::string::npos) gone.push_back(entry.path());
    for (const fs::path& p : gone) fs::remove(p, ec);
}

// alonecheck --header FORM -- COMMAND...: makes the precompiled form FORM
// with COMMAND (given its output's name last) unless it is there, once
// however many sources ask for it at the same time.
int MakeHeader(const std::string& form, const std::vector<std::string>& command) {
    const std::string lock = form + ".lock";
    const int fd = open(lock.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
    if (fd < 0 || flock(fd, LOCK_EX) != 0) Fail("cannot lock " + lock);
    std::error_code ec;
    if (fs::exists(form, ec)) return 0;
    if (fs::exists(form + ".failed", ec)) {
        std::fprintf(stderr, "alonecheck: the precompiled headers %s failed (above)\n", form.c_str());
        return 1;
    }
    std::vector<std::string> run = command;
    run.push_back(form + ".part");
    const int status = Run(run);
    if (status == 0) {
        fs::rename(form + ".part", form, ec);
        if (ec) Fail("cannot write " + form);
    } else {
        std::ofstream(form + ".failed") << status << "\n";
    }
    return status;
}

// alonecheck --done FORM N: counts a reader of FORM done, and removes the
// form after the N-th.
int ReadHeader(const std::string& form, const std::string& readers) {
    const std::string lock = form + ".lock";
    const int fd = open(lock.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
    if (fd < 0 || flock(fd, LOCK_EX) != 0) Fail("cannot lock " + lock);
    std::string text;
    ReadText(form + ".read", text);
    const long read = std::atol(text.c_str()) + 1;
    std::error_code ec;
    if (read >= std::atol(readers.c_str())) {
        fs::remove(form, ec);
        fs::remove(form + ".read", ec);
    } else {
        std::ofstream(form + ".read") << read << "\n";
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc > 3 && std::strcmp(argv[1], "--header") == 0 && std::strcmp(argv[3], "--") == 0)
        return MakeHeader(argv[2], std::vector<std::string>(argv + 4, argv + argc));
    if (argc == 4 && std::strcmp(argv[1], "--done") == 0) return ReadHeader(argv[2], argv[3]);
    std::vector<std::string> positional;
    std::string jobs;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-j" && i + 1 < argc) {
            jobs = argv[++i];
        } else if (a.compare(0, 2, "-j") == 0 && a.size() > 2) {
            jobs = a.substr(2);
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() < 2) {
        std::fprintf(stderr, "usage: alonecheck [-j N] OUTDIR BUILDDIR...\n");
        return 2;
    }
    std::error_code ec;
    const fs::path out = fs::absolute(positional[0]).lexically_normal();
    fs::create_directories(out / "pch", ec);
    if (ec) Fail("cannot make " + (out / "pch").string());

    std::map<fs::path, Check> checks;
    std::vector<fs::path> order;
    std::set<fs::path> alone;
    fs::path root;
    for (size_t i = 1; i < positional.size(); ++i) {
        const fs::path build = fs::canonical(positional[i], ec);
        if (ec) Fail("no build folder " + positional[i]);
        if (root.empty()) root = ProjectRoot(build);
        ReadBuild(build, checks, order, alone);
    }
    // A source some batch compiles first needs no check of its own.
    std::vector<fs::path> kept;
    for (const fs::path& source : order) {
        if (alone.count(source))
            checks.erase(source);
        else
            kept.push_back(source);
    }
    order.swap(kept);

    // The sources of one clang command that begin with the same headers
    // share a precompiled form of them: a tree of their leading headers, a
    // node precompiled where three sources or more end, or go on to nodes
    // not precompiled. (A form built on another's crashes clang 14 now and
    // then, so each holds all the headers on its way.)
    std::vector<Node> nodes;
    std::map<std::string, size_t> roots;  // a command's tree
    std::map<fs::path, size_t> deepest;   // a source's node
    for (const fs::path& source : order) {
        Check& c = checks[source];
        if (!IsClang(c.args)) continue;
        std::string text;
        if (!ReadText(source, text)) Fail("cannot read " + source.string());
        const std::vector<std::string> heads = LeadingHeaders(text, source, c);
        if (heads.empty()) continue;
        const std::string language = source.extension() == ".c" ? "c-header" : "c++-header";
        const std::string key = language + " " + ShellWord(c.directory.string()) + " " + JoinShell(c.args);
        if (!roots.count(key)) {
            roots[key] = nodes.size();
            nodes.push_back(Node{});
        }
        size_t at = roots[key];
        for (const std::string& h : heads) {
            const auto found = nodes[at].children.find(h);
            if (found != nodes[at].children.end()) {
                at = found->second;
                continue;
            }
            const size_t next = nodes.size();
            nodes[at].children[h] = next;
            Node n;
            n.parent = at;
            n.header = h;
            n.language = language;
            n.source = source;
            nodes.push_back(n);
            at = next;
        }
        ++nodes[at].ends;
        deepest[source] = at;
    }
    // A child comes after its parent, so from the last node back every
    // node has heard from its children.
    constexpr size_t kShared = 3;
    std::vector<size_t> pending(nodes.size(), 0);
    size_t headers = 0;
    for (size_t n = nodes.size(); n-- > 0;) {
        pending[n] += nodes[n].ends;
        if (nodes[n].parent == kNoNode) continue;
        if (pending[n] >= kShared) {
            nodes[n].pch = "pch/" + std::to_string(headers++) + ".h.pch";
        } else {
            pending[nodes[n].parent] += pending[n];
        }
    }

    const fs::path self = fs::canonical("/proc/self/exe", ec);
    if (ec) Fail("cannot find this program's own file");
    std::string ninja =
        "# Written by alonecheck: each source its build compiles in a batch, on its own.\n"
        "ninja_required_version = 1.7\n"
        "root = " + NinjaValue(ShellWord(out.string())) + "\n"
        "rule alone\n"
        "  command = rm -f $out && $header(cd $dir && $cmd -MD -MF $root/$out.d -MT $out) && $done touch $out\n"
        "  depfile = $out.d\n"
        "  deps = gcc\n"
        "  description = alone $name\n";
    // The precompiled forms are made by the first source that needs one in
    // this run (none when no source that reads it changed), and removed
    // once every source that reads it has (or at the run's end): together
    // they would be gigabytes.
    std::map<size_t, std::string> makeHeader;  // node: the command line part that makes its form
    std::map<size_t, size_t> readers;
    std::map<fs::path, size_t> formOf;         // a source's precompiled node: the first on its way up
    for (const auto& [source, at] : deepest) {
        size_t n = at;
        while (n != kNoNode && nodes[n].pch.empty()) n = nodes[n].parent;
        if (n == kNoNode) continue;
        formOf[source] = n;
        ++readers[n];
    }
    for (size_t n = 0; n < nodes.size(); ++n) {
        if (nodes[n].pch.empty()) continue;
        std::vector<std::string> chain;
        for (size_t up = n; nodes[up].parent != kNoNode; up = nodes[up].parent) chain.insert(chain.begin(), nodes[up].header);
        const std::string wrapper = nodes[n].pch.substr(0, nodes[n].pch.size() - 4);
        std::string text = "// Written by alonecheck: the headers the sources of one command begin with.\n";
        for (const std::string& h : chain) text += "#include " + h + "\n";
        WriteIfChanged(out / wrapper, text);
        const Check& any = checks[nodes[n].source];
        std::vector<std::string> cmd{self.string(), "--header", (out / nodes[n].pch).string(), "--",
                                     "sh", "-c", "cd " + ShellWord(any.directory.string()) + " && exec \"$@\"", "sh"};
        cmd.insert(cmd.end(), any.args.begin(), any.args.end());
        // The templates the headers use are instantiated once, in their
        // form, not again in every source that reads it.
        cmd.insert(cmd.end(), {"-fpch-instantiate-templates", "-x", nodes[n].language,
                               (out / wrapper).string(), "-o"});
        makeHeader[n] = JoinShell(cmd) + " && ";
    }
    RemoveForms(out / "pch");  // those a run left behind when it was stopped
    std::vector<std::pair<fs::path, std::string>> stamps;
    for (const fs::path& source : order) {
        const Check& c = checks[source];
        const std::string rel = Relative(source, root);
        const std::string stamp = "ok/" + (fs::path(rel).is_absolute() ? rel.substr(1) : rel) + ".ok";
        stamps.emplace_back(source, stamp);
        const auto form = formOf.find(source);
        const std::string pch = form == formOf.end() ? "" : (out / nodes[form->second].pch).string();
        std::vector<std::string> cmd = c.args;
        if (!pch.empty()) cmd.insert(cmd.end(), {"-include-pch", pch});
        cmd.insert(cmd.end(), {"-fsyntax-only", source.string()});
        ninja += "build " + NinjaPath(stamp) + ": alone " + NinjaPath(source.string());
        ninja += "\n  dir = " + NinjaValue(ShellWord(c.directory.string())) + "\n";
        ninja += "  cmd = " + NinjaValue(JoinShell(cmd)) + "\n";
        ninja += "  name = " + NinjaValue(rel) + "\n";
        if (!pch.empty()) {
            const std::string done = JoinShell({self.string(), "--done", pch, std::to_string(readers[form->second])});
            ninja += "  header = " + NinjaValue(makeHeader[form->second]) + "\n";
            ninja += "  done = " + NinjaValue(done + " && ") + "\n";
        }
        fs::create_directories((out / stamp).parent_path(), ec);
    }
    WriteIfChanged(out / "build.ninja", ninja);

    std::vector<std::string> run{"ninja", "-C", out.string(), "-k", "0", "--quiet"};
    if (!jobs.empty()) run.insert(run.end(), {"-j", jobs});
    const int status = Run(run);
    RemoveForms(out / "pch");
    std::vector<std::string> failed;
    for (const auto& [source, stamp] : stamps)
        if (!fs::exists(out / stamp, ec)) failed.push_back(Relative(source, root) + " (in " + checks[source].batch + ")");
    if (status != 0 && failed.empty()) Fail("ninja failed on " + (out / "build.ninja").string());
    if (!failed.empty()) {
        std::printf("%zu of the %zu sources compiled in batches do not compile on their own:\n", failed.size(),
                    stamps.size());
        for (const std::string& f : failed) std::printf("  %s\n", f.c_str());
        return 1;
    }
    std::printf("each of the %zu sources compiled in batches compiles on its own (%zu shared precompiled headers)\n",
                stamps.size(), headers);
    return 0;
}
