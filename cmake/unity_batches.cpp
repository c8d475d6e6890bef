// Groups a library's sources into unity batches whose files do not clash.
//
//   unity_batches ROOT OUTDIR NAME SIZE SOURCE...
//
// Writes OUTDIR/NAME_unity_<n>.cpp (rewritten only when its text changes) and
// prints, one a line, the sources to compile: the batch files, and the
// sources that stay on their own. A batch names its sources by their path
// below ROOT, so it reads the same in every clone.
//
// Each source is read for what it keeps to itself: the names it declares in
// an anonymous namespace, with static, or as const or constexpr variables at
// namespace scope; the types, aliases and unscoped enumerators it defines
// there (but not a namespace alias a = x::a, which any file may repeat); and
// its macros. Two sources share a batch only when neither
// mentions (itself or through a project header it includes) a name the
// other keeps to itself, so no batch sees two file-scope helpers of one name
// or a helper that hides a name another file means. A source with a
// using-directive at namespace scope comes last in its batch; a source that
// defines a macro before an #include (a header may read it, and an earlier
// file of the batch would already have taken that header in) stays on its
// own, as does one this reader cannot follow. After each source the batch
// undefines its macros. A name met only in a header that a header includes
// is not looked at: should it clash, the batch fails to compile, and the
// source's SKIP_UNITY_BUILD_INCLUSION property keeps it out of the batches.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Token {
    std::string text;
    bool ident = false;
};

struct Source {
    std::string path;       // as given
    std::string relative;   // below ROOT
    std::set<std::string> locals;
    std::set<std::string> tokens;  // every identifier it names, and its project headers
    std::vector<std::string> macros;
    bool usingDirective = false;
    bool alone = false;
};

bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

bool IsIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }

// Splits code into identifiers and punctuation, leaving out comments and
// literals; preprocessor lines go to the directives.
struct Lexed {
    std::vector<Token> tokens;
    std::vector<std::string> defines;       // macro names, in order
    std::vector<std::string> includes;      // "quoted" includes
    bool defineBeforeInclude = false;
};

Lexed Lex(const std::string& s) {
    Lexed out;
    bool sawDefine = false;
    size_t i = 0;
    const size_t n = s.size();
    bool lineStart = true;
    while (i < n) {
        const char c = s[i];
        if (c == '\n') {
            lineStart = true;
            ++i;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
            continue;
        }
        if (c == '\\' && i + 1 < n && s[i + 1] == '\n') {
            i += 2;
            continue;
        }
        if (c == '/' && i + 1 < n && s[i + 1] == '/') {
            while (i < n && s[i] != '\n') ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            const size_t end = s.find("*/", i + 2);
            i = end == std::string::npos ? n : end + 2;
            continue;
        }
        if (c == '#' && lineStart) {
            // The whole directive, with its continuation lines.
            size_t j = i + 1;
            std::string line;
            while (j < n && s[j] != '\n') {
                if (s[j] == '\\' && j + 1 < n && s[j + 1] == '\n') {
                    j += 2;
                    continue;
                }
                line += s[j++];
            }
            i = j;
            size_t k = 0;
            while (k < line.size() && (line[k] == ' ' || line[k] == '\t')) ++k;
            size_t w = k;
            while (w < line.size() && IsIdentChar(line[w])) ++w;
            const std::string directive = line.substr(k, w - k);
            while (w < line.size() && (line[w] == ' ' || line[w] == '\t')) ++w;
            if (directive == "define") {
                size_t e = w;
                while (e < line.size() && IsIdentChar(line[e])) ++e;
                if (e > w) out.defines.push_back(line.substr(w, e - w));
                sawDefine = true;
            } else if (directive == "include") {
                if (sawDefine) out.defineBeforeInclude = true;
                if (w < line.size() && line[w] == '"') {
                    const size_t e = line.find('"', w + 1);
                    if (e != std::string::npos) out.includes.push_back(line.substr(w + 1, e - w - 1));
                }
            }
            continue;
        }
        lineStart = false;
        if (IsIdentStart(c)) {
            size_t j = i;
            while (j < n && IsIdentChar(s[j])) ++j;
            std::string word = s.substr(i, j - i);
            // Raw and prefixed string literals.
            if (j < n && s[j] == '"' &&
                (word == "R" || word == "u8R" || word == "uR" || word == "UR" || word == "LR")) {
                const size_t open = s.find('(', j);
                if (open == std::string::npos) return out;
                const std::string close = ")" + s.substr(j + 1, open - j - 1) + "\"";
                const size_t end = s.find(close, open);
                i = end == std::string::npos ? n : end + close.size();
                out.tokens.push_back({"\"\"", false});
                continue;
            }
            if (j < n && (s[j] == '"' || s[j] == '\'') && (word == "u8" || word == "u" || word == "U" || word == "L")) {
                i = j;
                continue;
            }
            out.tokens.push_back({word, true});
            i = j;
            continue;
        }
        if (c >= '0' && c <= '9') {
            // A number, with its digit separators and exponent signs.
            size_t j = i + 1;
            while (j < n) {
                const char d = s[j];
                if (IsIdentChar(d) || d == '.' || (d == '\'' && j + 1 < n && IsIdentChar(s[j + 1]))) {
                    ++j;
                } else if ((d == '+' || d == '-') && (s[j - 1] == 'e' || s[j - 1] == 'E' || s[j - 1] == 'p' || s[j - 1] == 'P')) {
                    ++j;
                } else {
                    break;
                }
            }
            out.tokens.push_back({"0", false});
            i = j;
            continue;
        }
        if (c == '"' || c == '\'') {
            size_t j = i + 1;
            while (j < n && s[j] != c && s[j] != '\n') j += s[j] == '\\' ? 2 : 1;
            i = j + 1;
            out.tokens.push_back({"\"\"", false});
            continue;
        }
        if (c == ':' && i + 1 < n && s[i + 1] == ':') {
            out.tokens.push_back({"::", false});
            i += 2;
            continue;
        }
        out.tokens.push_back({std::string(1, c), false});
        ++i;
    }
    return out;
}

const std::set<std::string>& Keywords() {
    static const std::set<std::string> k = {
        "alignas", "alignof", "auto", "bool", "char", "char8_t", "char16_t", "char32_t", "const", "consteval",
        "constexpr", "constinit", "decltype", "double", "enum", "explicit", "extern", "float", "friend",
        "inline", "int", "long", "mutable", "noexcept", "operator", "register", "short", "signed", "sizeof",
        "static", "static_assert", "struct", "class", "union", "template", "thread_local", "typename",
        "unsigned", "void", "volatile", "wchar_t", "__attribute__", "typedef", "using", "namespace"};
    return k;
}

bool IsMacroLike(const std::string& w) {
    bool upper = false;
    for (char c : w) {
        if (c >= 'a' && c <= 'z') return false;
        if (c >= 'A' && c <= 'Z') upper = true;
    }
    return upper;
}

// The declaration tokens t[begin, end) at namespace scope; body tells whether a
// brace block followed them (a definition). Adds what it keeps to itself.
void Declaration(const std::vector<Token>& t, size_t begin, size_t end, bool anonymous, bool body,
                 const std::set<std::string>& macros, Source& src) {
    // Leading template headers and attributes.
    size_t b = begin;
    for (;;) {
        if (b < end && t[b].text == "template" && b + 1 < end && t[b + 1].text == "<") {
            int angle = 0, paren = 0;
            size_t j = b + 1;
            for (; j < end; ++j) {
                const std::string& x = t[j].text;
                if (x == "(") ++paren;
                else if (x == ")") --paren;
                else if (paren == 0 && x == "<") ++angle;
                else if (paren == 0 && x == ">" && --angle == 0) break;
            }
            b = j + 1;
            continue;
        }
        if (b + 1 < end && t[b].text == "[" && t[b + 1].text == "[") {
            size_t j = b + 2;
            while (j + 1 < end && !(t[j].text == "]" && t[j + 1].text == "]")) ++j;
            b = j + 2;
            continue;
        }
        break;
    }
    if (b >= end) return;
    if (t[b].text == "namespace" && b + 2 < end && t[b + 1].ident && t[b + 2].text == "=") {
        // namespace a = x::a; names in every file what a::... means anyway, and
        // a batch may repeat it (an alias can be redeclared to the same
        // namespace). Any other alias is the file's own.
        const std::string& alias = t[b + 1].text;
        size_t last = end;
        for (size_t j = b + 3; j < end; ++j)
            if (t[j].ident) last = j;
        if (last == end || t[last].text != alias || last + 1 >= end || t[last + 1].text != ";")
            src.locals.insert(alias);
        return;
    }
    if (t[b].text == "using") {
        if (b + 1 < end && t[b + 1].text == "namespace") {
            src.usingDirective = true;
        } else if (b + 2 < end && t[b + 1].ident && t[b + 2].text == "=") {
            src.locals.insert(t[b + 1].text);
        } else {
            // using x::Name; brings Name into this scope for every later file.
            for (size_t j = end; j-- > b + 1;)
                if (t[j].ident) {
                    src.locals.insert(t[j].text);
                    break;
                }
        }
        return;
    }
    if (t[b].text == "static_assert") return;
    bool isStatic = false, isConst = false, isExtern = false, isTypedef = false;
    size_t k = b;
    for (; k < end; ++k) {
        const std::string& x = t[k].text;
        if (x == "static") isStatic = true;
        else if (x == "const" || x == "constexpr") isConst = true;
        else if (x == "extern") isExtern = true;
        else if (x == "typedef") isTypedef = true;
        else if (x == "inline" || x == "thread_local" || x == "volatile" || x == "mutable" || x == "constinit" ||
                 x == "consteval")
            ;
        else break;
    }
    // Class, union and enumeration definitions.
    if (k < end && (t[k].text == "struct" || t[k].text == "class" || t[k].text == "union" || t[k].text == "enum")) {
        size_t j = k + 1;
        if (t[k].text == "enum" && j < end && (t[j].text == "class" || t[j].text == "struct")) ++j;
        while (j + 1 < end && t[j].text == "[" && t[j + 1].text == "[") {
            while (j + 1 < end && !(t[j].text == "]" && t[j + 1].text == "]")) ++j;
            j += 2;
        }
        if (body) {
            if (j < end && t[j].ident && !Keywords().count(t[j].text)) src.locals.insert(t[j].text);
            return;
        }
    }
    // Functions and variables: the last name before the first (, =, [, { or ;
    // (or the name in (*name) of a pointer to function); more after commas.
    std::vector<std::string> names;
    int paren = 0, angle = 0;
    std::string last;
    bool lastQualified = false;
    bool done = false;
    for (size_t j = k; j < end && !done; ++j) {
        const std::string& x = t[j].text;
        if (paren == 0 && angle == 0) {
            if (t[j].ident) {
                if (!Keywords().count(x)) {
                    last = x;
                    lastQualified = j > k && t[j - 1].text == "::";
                }
                continue;
            }
            if (x == "<") {
                ++angle;
                continue;
            }
            if (x == "(") {
                if (!last.empty() && j == k + 1 && (macros.count(last) || IsMacroLike(last))) {
                    // A macro that defines something: its first argument may name it.
                    if (j + 1 < end && t[j + 1].ident) names.push_back(t[j + 1].text);
                    src.locals.insert(names.begin(), names.end());
                    return;
                }
                if (last.empty() || (j > k && t[j - 1].text != last)) {
                    // (*name)(...) or a parenthesised declarator.
                    size_t m = j + 1;
                    while (m < end && (t[m].text == "*" || t[m].text == "&")) ++m;
                    if (m < end && t[m].ident) names.push_back(t[m].text);
                } else if (!lastQualified) {
                    names.push_back(last);
                }
                done = true;
                continue;
            }
            if (x == "=" || x == "[" || x == ";" || x == "{" || x == ",") {
                if (!last.empty() && !lastQualified) names.push_back(last);
                if (x != ",") done = true;
                last.clear();
                // Later declarators of the same declaration.
                if (x == "=" || x == "[") {
                    int depth = x == "[" ? 1 : 0;
                    for (++j; j < end; ++j) {
                        const std::string& y = t[j].text;
                        if (y == "(" || y == "[" || y == "{") ++depth;
                        else if (y == ")" || y == "]" || y == "}") --depth;
                        else if (depth == 0 && y == ",") break;
                    }
                    if (j < end) done = false;
                }
                continue;
            }
        } else {
            if (x == "(") ++paren;
            else if (x == ")") --paren;
            else if (paren == 0 && x == "<") ++angle;
            else if (paren == 0 && x == ">") --angle;
        }
    }
    if (!done && !last.empty() && !lastQualified) names.push_back(last);
    if (anonymous || isStatic || isTypedef || (isConst && !isExtern)) {
        for (const std::string& name : names)
            if (!Keywords().count(name)) src.locals.insert(name);
    }
}

// Reads a source: its namespace-scope declarations, macros and includes.
bool Scan(const Lexed& lx, Source& src) {
    if (lx.defineBeforeInclude) src.alone = true;
    const std::set<std::string> macros(lx.defines.begin(), lx.defines.end());
    for (const std::string& d : lx.defines) {
        src.locals.insert(d);
        bool seen = false;
        for (const std::string& m : src.macros) seen |= m == d;
        if (!seen) src.macros.push_back(d);
    }
    for (const Token& tk : lx.tokens)
        if (tk.ident) src.tokens.insert(tk.text);

    const std::vector<Token>& t = lx.tokens;
    // Scopes: 'a' anonymous namespace, 'n' named namespace or linkage block,
    // 'o' anything else (bodies, classes, initialisers).
    std::vector<char> scopes;
    size_t start = 0;  // first token of the current declaration
    auto atNamespaceScope = [&] {
        for (char c : scopes)
            if (c == 'o') return false;
        return true;
    };
    auto inAnonymous = [&] {
        for (char c : scopes)
            if (c == 'a') return true;
        return false;
    };
    for (size_t i = 0; i < t.size(); ++i) {
        const std::string& x = t[i].text;
        if (x == "{") {
            const bool nsScope = atNamespaceScope();
            char kind = 'o';
            if (nsScope && i >= 1 && t[i - 1].text == "namespace") kind = 'a';
            else if (nsScope && i >= 2 && t[i - 2].text == "namespace" && t[i - 1].ident) kind = 'n';
            else if (nsScope && i >= 2 && t[i - 2].text == "extern" && t[i - 1].text == "\"\"") kind = 'n';
            else if (nsScope && i >= 2 && t[i - 1].ident) {
                // namespace a::b {
                size_t j = i - 1;
                while (j >= 2 && t[j - 1].text == "::" && t[j - 2].ident) j -= 2;
                if (j >= 1 && t[j - 1].text == "namespace") kind = 'n';
            }
            if (kind != 'o') {
                scopes.push_back(kind);
                start = i + 1;
                continue;
            }
            if (nsScope) {
                // A definition: find its end, read the head.
                int depth = 0;
                size_t j = i;
                for (; j < t.size(); ++j) {
                    if (t[j].text == "{") ++depth;
                    else if (t[j].text == "}" && --depth == 0) break;
                }
                if (j >= t.size()) return false;
                // Unscoped enumerators reach the enclosing scope.
                size_t h = start;
                while (h < i && (t[h].text == "typedef" || t[h].text == "static" || t[h].text == "constexpr"))
                    ++h;
                if (h < i && t[h].text == "enum" && !(h + 1 < i && (t[h + 1].text == "class" || t[h + 1].text == "struct"))) {
                    int d = 0;
                    bool expect = true;
                    for (size_t m = i + 1; m < j; ++m) {
                        const std::string& y = t[m].text;
                        if (y == "(" || y == "{" || y == "[") ++d;
                        else if (y == ")" || y == "}" || y == "]") --d;
                        else if (d == 0 && y == ",") expect = true;
                        else if (d == 0 && expect && t[m].ident) {
                            src.locals.insert(y);
                            expect = false;
                        } else {
                            expect = false;
                        }
                    }
                }
                // An initialiser or class body continues the declaration
                // to its ';'; a function body ends it.
                bool hasAssign = false, classKey = false;
                int paren = 0;
                for (size_t m = start; m < i; ++m) {
                    const std::string& y = t[m].text;
                    if (y == "(") ++paren;
                    else if (y == ")") --paren;
                    else if (paren == 0 && y == "=") hasAssign = true;
                    else if (paren == 0 && (y == "struct" || y == "class" || y == "union" || y == "enum")) classKey = true;
                }
                Declaration(t, start, i, inAnonymous(), true, macros, src);
                if (classKey || hasAssign) {
                    // struct X {...} x; or T x = {...};
                    size_t m = j + 1;
                    while (m < t.size() && t[m].text != ";" && t[m].text != "{" && t[m].text != "}") ++m;
                    if (m > j + 1 && m < t.size() && t[m].text == ";" && !hasAssign)
                        Declaration(t, j + 1, m + 1, inAnonymous(), false, macros, src);
                    i = (m < t.size() && t[m].text == ";") ? m : j;
                } else {
                    i = j;
                }
                start = i + 1;
                continue;
            }
            scopes.push_back('o');
            continue;
        }
        if (x == "}") {
            if (scopes.empty()) return false;
            scopes.pop_back();
            start = i + 1;
            continue;
        }
        if (x == ";" && atNamespaceScope()) {
            Declaration(t, start, i + 1, inAnonymous(), false, macros, src);
            start = i + 1;
        }
    }
    return scopes.empty();
}

// An included file: beside the includer, else below the project root.
std::string Resolve(const std::string& root, const std::string& includer, const std::string& name) {
    const size_t slash = includer.rfind('/');
    if (slash != std::string::npos) {
        const std::string beside = includer.substr(0, slash + 1) + name;
        if (std::ifstream(beside)) return beside;
    }
    return root + name;
}

// The identifiers of the project headers (read once each).
class Headers {
public:
    const std::set<std::string>& Tokens(const std::string& path) {
        auto it = m_tokens.find(path);
        if (it != m_tokens.end()) return it->second;
        std::set<std::string>& words = m_tokens[path];
        std::string text;
        if (ReadFile(path, text))
            for (const Token& tk : Lex(text).tokens)
                if (tk.ident) words.insert(tk.text);
        return words;
    }

private:
    std::map<std::string, std::set<std::string>> m_tokens;
};

bool WriteIfChanged(const std::string& path, const std::string& text) {
    std::string old;
    if (ReadFile(path, old) && old == text) return true;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s ROOT OUTDIR NAME SIZE SOURCE...\n", argv[0]);
        return 2;
    }
    std::string root = argv[1];
    if (!root.empty() && root.back() != '/') root += '/';
    const std::string outDir = argv[2];
    const std::string name = argv[3];
    const size_t size = std::strtoul(argv[4], nullptr, 10);

    std::vector<Source> sources;
    std::vector<std::string> passed;  // compiled on their own
    Headers headers;
    for (int a = 5; a < argc; ++a) {
        Source src;
        src.path = argv[a];
        if (src.path.compare(0, root.size(), root) != 0) {
            passed.push_back(src.path);
            continue;
        }
        src.relative = src.path.substr(root.size());
        std::string text;
        if (!ReadFile(src.path, text)) {
            passed.push_back(src.path);
            continue;
        }
        const Lexed lx = Lex(text);
        if (!Scan(lx, src) || src.alone) {
            passed.push_back(src.path);
            continue;
        }
        // Names its project headers use count as named by it.
        for (const std::string& inc : lx.includes) {
            const std::set<std::string>& words = headers.Tokens(Resolve(root, src.path, inc));
            src.tokens.insert(words.begin(), words.end());
        }
        if (std::getenv("UNITY_BATCHES_VERBOSE")) {
            std::fprintf(stderr, "%s:", src.relative.c_str());
            for (const std::string& l : src.locals) std::fprintf(stderr, " %s", l.c_str());
            std::fprintf(stderr, "\n");
        }
        sources.push_back(std::move(src));
    }

    struct Batch {
        std::vector<size_t> files;
        long usingFile = -1;
        std::set<std::string> locals, tokens;
    };
    std::vector<Batch> batches;
    for (size_t i = 0; i < sources.size(); ++i) {
        const Source& s = sources[i];
        Batch* into = nullptr;
        for (Batch& b : batches) {
            if (b.files.size() + (b.usingFile >= 0) >= size) continue;
            if (s.usingDirective && b.usingFile >= 0) continue;
            bool clash = false;
            for (const std::string& l : s.locals)
                if (b.tokens.count(l)) {
                    clash = true;
                    break;
                }
            if (!clash)
                for (const std::string& l : b.locals)
                    if (s.tokens.count(l)) {
                        clash = true;
                        break;
                    }
            if (!clash) {
                into = &b;
                break;
            }
        }
        if (!into) {
            batches.emplace_back();
            into = &batches.back();
        }
        if (s.usingDirective) into->usingFile = long(i);
        else into->files.push_back(i);
        into->locals.insert(s.locals.begin(), s.locals.end());
        into->tokens.insert(s.tokens.begin(), s.tokens.end());
    }

    size_t index = 0;
    for (const Batch& b : batches) {
        std::vector<size_t> members = b.files;
        if (b.usingFile >= 0) members.push_back(size_t(b.usingFile));
        if (members.size() == 1) {
            std::printf("%s\n", sources[members[0]].path.c_str());
            continue;
        }
        std::string text = "// Generated at configure time: a unity batch of " + name + ".\n";
        for (size_t m : members) {
            text += "#include \"" + sources[m].relative + "\"\n";
            for (const std::string& macro : sources[m].macros) text += "#undef " + macro + "\n";
        }
        const std::string path = outDir + "/" + name + "_unity_" + std::to_string(index++) + ".cpp";
        if (!WriteIfChanged(path, text)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    for (const std::string& p : passed) std::printf("%s\n", p.c_str());
    return 0;
}
