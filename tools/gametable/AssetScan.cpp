// The scan for asset numbers typed by hand in the game's sources: a small
// tokenizer, the places where an asset is meant, and the constants and tables
// (declared in the file or in a header it includes) that reach them.
#include "tools/gametable/AssetScan.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>
#include <sstream>

#include "tools/gametable/GameTableScan.h"

namespace gametable {

// Only these three lower-case words are known. Anything else, the empty string and "-" included,
// gives None, so ReadBuiltinAssets has to test for "-" itself before it calls a word an error.
AssetKind AssetKindOf(const std::string& word) {
    if (word == "sprite") return AssetKind::Sprite;
    if (word == "sound") return AssetKind::Sound;
    if (word == "object") return AssetKind::Object;
    return AssetKind::None;
}

// The way back from AssetKindOf for the three real kinds, used in the report's wording. None falls
// to the default and reads "asset".
const char* AssetWord(AssetKind kind) {
    switch (kind) {
        case AssetKind::Sprite:
            return "sprite";
        case AssetKind::Sound:
            return "sound";
        case AssetKind::Object:
            return "object";
        default:
            return "asset";
    }
}

namespace {

// One lexical unit. The rest of the scan refers to tokens by their index in File::t, so line and
// column (both counted from 1) serve only the report.
struct Token {
    enum class Type { Ident, Number, Punct, Text } type;
    std::string text;
    int line, column;
};

// The cast to unsigned char is needed here and in the two tests below: the <cctype> functions are
// undefined for a negative value, which a plain char holding a byte above 127 can be.
bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentPart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The tokens of a C++ text; comments and preprocessor lines are dropped, a
// text or character literal is one token.
std::vector<Token> Tokenize(const std::string& s) {
    std::vector<Token> out;
    int line = 1;
    size_t lineStart = 0;
    bool lineHasToken = false;
    size_t i = 0;
    // The one place where `i` moves and lines are counted. Every branch below leaves through it,
    // so a block comment or raw text that spans lines still keeps `line` and `lineStart` right for
    // the tokens after it. A target past the end stops at the end of the text.
    auto advanceTo = [&](size_t to) {
        for (; i < to && i < s.size(); ++i)
            if (s[i] == '\n') {
                ++line;
                lineStart = i + 1;
                lineHasToken = false;
            }
    };
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\n' || std::isspace(static_cast<unsigned char>(c))) {
            advanceTo(i + 1);
            continue;
        }
        if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
            size_t end = s.find('\n', i);
            advanceTo(end == std::string::npos ? s.size() : end);
            continue;
        }
        if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            size_t end = s.find("*/", i + 2);
            advanceTo(end == std::string::npos ? s.size() : end + 2);
            continue;
        }
        // A '#' opens a directive only as the first token of its line. The loop steps over a
        // backslash together with the newline after it, so a macro's continued lines are dropped
        // with its first line and their numbers are not scanned.
        if (c == '#' && !lineHasToken) {  // a directive, with its continued lines
            size_t end = i;
            while (end < s.size() && s[end] != '\n') {
                if (s[end] == '\\' && end + 1 < s.size() && s[end + 1] == '\n') ++end;
                ++end;
            }
            advanceTo(end);
            continue;
        }
        // Both positions are taken before advanceTo runs, since a raw text may move `line` and
        // `lineStart` on. The column counts bytes, a tab being one.
        const int column = int(i - lineStart) + 1;
        const int tokenLine = line;
        lineHasToken = true;
        // a raw text: R"delim( ... )delim", with any prefix
        size_t r = i;
        while (r < s.size() && (s[r] == 'u' || s[r] == 'U' || s[r] == 'L' || s[r] == '8')) ++r;
        // The text ends only at its own delimiter. For R"x(a)x" the part between the quote and the
        // bracket is `x`, so the search is for `)x"`, and a quote inside the text does not end it.
        // The token keeps an empty literal in place of the content; a raw text that is not closed
        // takes the rest of the file.
        if (r + 1 < s.size() && s[r] == 'R' && s[r + 1] == '"') {
            const size_t open = s.find('(', r + 2);
            if (open != std::string::npos) {
                const std::string close = ")" + s.substr(r + 2, open - r - 2) + "\"";
                size_t end = s.find(close, open + 1);
                end = end == std::string::npos ? s.size() : end + close.size();
                out.push_back({Token::Type::Text, "\"\"", tokenLine, column});
                advanceTo(end);
                continue;
            }
        }
        // An ordinary text or character literal, with its optional prefix u, U, L or u8. The
        // search for the closing quote steps over two characters at a backslash, so `"a\"b"` is
        // one token, and it gives up at the end of the line, so an unclosed quote costs one line
        // rather than the rest of the file.
        if (c == '"' || c == '\'' ||
            ((c == 'u' || c == 'U' || c == 'L') && i + 1 < s.size() && (s[i + 1] == '"' || s[i + 1] == '\'')) ||
            (c == 'u' && i + 2 < s.size() && s[i + 1] == '8' && (s[i + 2] == '"' || s[i + 2] == '\''))) {
            size_t q = i;
            while (s[q] != '"' && s[q] != '\'') ++q;
            const char quote = s[q];
            size_t end = q + 1;
            while (end < s.size() && s[end] != quote && s[end] != '\n') end += s[end] == '\\' ? 2 : 1;
            out.push_back({Token::Type::Text, s.substr(i, std::min(end + 1, s.size()) - i), tokenLine, column});
            advanceTo(end + 1);
            continue;
        }
        if (IsIdentStart(c)) {
            size_t end = i;
            while (end < s.size() && IsIdentPart(s[end])) ++end;
            out.push_back({Token::Type::Ident, s.substr(i, end - i), tokenLine, column});
            advanceTo(end);
            continue;
        }
        // A number runs through its suffix, its points and its digit separators: `1'000` and
        // `1.5e-3` are one token each. A sign joins only after an exponent's e, and not in a
        // number that begins with 0x, so `0x1e-3` gives `0x1e`, `-` and `3`. A leading sign is a
        // token of its own, which Value relies on to tell -1 from 1.
        if (IsDigit(c) || (c == '.' && i + 1 < s.size() && IsDigit(s[i + 1]))) {
            size_t end = i;
            while (end < s.size()) {
                const char d = s[end];
                if (IsIdentPart(d) || d == '.' || (d == '\'' && end + 1 < s.size() && IsIdentPart(s[end + 1]))) {
                    ++end;
                } else if ((d == '+' || d == '-') && (s[end - 1] == 'e' || s[end - 1] == 'E') &&
                           s.compare(i, 2, "0x") != 0) {
                    ++end;
                } else {
                    break;
                }
            }
            out.push_back({Token::Type::Number, s.substr(i, end - i), tokenLine, column});
            advanceTo(end);
            continue;
        }
        // The two-character operators the scan must not see as halves. With "==" whole, a lone "="
        // means an assignment, and with "::" whole, a lone ":" can be the second half of a choice.
        // ">>" is not in the list, so the two closers of `vector<vector<int>>` come out as two ">"
        // tokens.
        static const char* const kPairs[] = {"::", "->", "==", "!=", "<=", ">=", "&&", "||", "+=", "-=",
                                             "*=", "/=", "++", "--", "<<", "|=", "&="};
        std::string text(1, c);
        for (const char* p : kPairs)
            if (s.compare(i, 2, p) == 0) text = p;
        out.push_back({Token::Type::Punct, text, tokenLine, column});
        advanceTo(i + text.size());
    }
    return out;
}

// A struct's field: its name, the type it was declared with and how many
// array dimensions it has.
struct Field {
    // `type` is the last name TypeNamed finds, without qualifiers. `dims` counts containers as
    // well as brackets, so `std::vector<Case> cases` has type Case and one dimension.
    std::string name, type;
    AssetKind asset = AssetKind::None;
    int dims = 0;
};

// A struct's definition: where its name is, and its fields in order.
struct Struct {
    // The name's token index stands for the place of the definition: InScope and Nearest use it to
    // choose among structs of the same name.
    int name = 0;
    std::vector<Field> fields;
};

// A declaration with a value: `type name[...] = value` or `name = value`.
struct Declaration {
    int name = 0;                // token of the name
    std::string type;            // the type's last name ("" for an assignment)
    AssetKind asset = AssetKind::None;
    int dims = 0;
    // A half-open range [begin, end). While FindDeclarations works, an end of 0 means that the
    // value's end is still to be found.
    int begin = 0, end = 0;      // the value's tokens
};

// One source file as the scan sees it. Structs and declarations are kept by bare name, each with a
// list, because one name may be declared in several scopes of the same file; Nearest picks the
// entry that a use sees.
struct File {
    std::string path;
    std::vector<Token> t;
    // Both run parallel to `t`. `match` holds the index of a bracket's partner, and -1 for other
    // tokens and unpaired brackets. `parent` holds the innermost opening bracket around a token,
    // or -1 at file level. A closing bracket has the same parent as its opening one, so tokens of
    // equal parent stand at the same level.
    std::vector<int> match, parent;
    std::map<std::string, std::vector<Struct>> structs;
    std::map<std::string, std::vector<Declaration>> declarations;
    std::vector<std::string> includes;
};

// The type named by the tokens [b, e) of a declaration, and how many
// containers (std::vector, std::array, ...) hold it: `std::vector<Case>` is
// Case one level down, so its initializer's braces are walked as a list.
struct NamedType {
    std::string name;
    int containers = 0;
};

bool IsKeyword(const std::string& s);

// The last name that is not a keyword wins, so `const game::Case` gives Case. A container followed
// by "<" is replaced by its element type and adds one level: `std::vector<std::vector<int>>` gives
// int with two containers. The range must stop before the declared name, or that name would be
// taken for the type.
NamedType TypeNamed(const File& f, int b, int e) {
    NamedType type;
    const auto is = [&](int k, const char* text) { return k < e && f.t[size_t(k)].text == text; };
    for (int k = b; k < e; ++k) {
        const Token& t = f.t[size_t(k)];
        if (!(std::isalpha(static_cast<unsigned char>(t.text[0])) || t.text[0] == '_') || IsKeyword(t.text)) continue;
        const bool container = t.text == "vector" || t.text == "array" || t.text == "initializer_list" || t.text == "span";
        if (!container || !is(k + 1, "<")) {
            type.name = t.text;
            continue;
        }
        // the element type: the template's first argument
        int depth = 1, m = k + 2, comma = -1;
        // Walks to the ">" that closes the template, noting the first comma at its own level. In
        // `std::array<Case, 3>` the element is the range before that comma. Without a comma it
        // ends at m - 1, the closing ">" itself, since m has already stepped past it.
        for (; m < e && depth > 0; ++m) {
            if (is(m, "<")) ++depth;
            if (is(m, ">")) --depth;
            if (is(m, ">>")) depth -= 2;
            if (is(m, ",") && depth == 1 && comma < 0) comma = m;
        }
        const NamedType element = TypeNamed(f, k + 2, comma >= 0 ? comma : m - 1);
        type.name = element.name;
        type.containers = element.containers + 1;
        k = m - 1;
    }
    return type;
}

AssetKind AliasKind(const std::string& name) {
    if (name == "SpriteIndex") return AssetKind::Sprite;
    if (name == "SoundIndex") return AssetKind::Sound;
    if (name == "ObjectIndex") return AssetKind::Object;
    return AssetKind::None;
}

// Words that may stand before a name without being its type. Because `return` and `struct` are
// among them, `return Foo{1}` and `struct Foo {` yield an empty type, and FindDeclarations does
// not take either for a declaration of Foo.
bool IsKeyword(const std::string& s) {
    static const std::set<std::string> k = {"const", "constexpr", "static", "inline", "extern", "volatile",
                                            "return", "case", "else", "typename", "struct", "class",
                                            "mutable", "thread_local", "unsigned", "signed"};
    return k.count(s) > 0;
}

// Holds the tokens and tables of all the sources and gathers the literals found. The constructor
// fills files_ and index_, which stay unchanged after that, so Run and its helpers may keep
// references and pointers into them. The rules are held by reference and must outlive the object.
class Scan {
public:
    Scan(const SourceTexts& sources, const AssetRules& rules) : rules_(rules) {
        for (const auto& [path, text] : sources) {
            File f;
            f.path = path;
            // Structure needs the tokens, and the struct and declaration searches below need the
            // brackets it pairs. FindIncludes gets the raw text because Tokenize has dropped the
            // directives.
            f.t = Tokenize(text);
            Structure(f);
            FindIncludes(f, text);
            // The size before the push_back is the position the file is about to take. The key is
            // the source's path as given, and Visible looks includes up by their quoted text, so a
            // header is found only when the two are spelled alike.
            index_[path] = files_.size();
            files_.push_back(std::move(f));
        }
        for (File& f : files_) {
            FindStructs(f);
            FindDeclarations(f);
        }
    }

    // The order matters. helpers_ must have an entry for each file before ScanFile can reach
    // Parameter, which indexes it. ScanFile fills holders_, which CopiedLocals reads to follow
    // copies of a read. The calls come last, when both have recorded the helpers they met.
    std::vector<AssetLiteral> Run() {
        helpers_.assign(files_.size(), {});
        for (size_t i = 0; i < files_.size(); ++i) ScanFile(i);
        for (size_t i = 0; i < files_.size(); ++i) CopiedLocals(i);
        // Checking a call can itself reveal a helper: if A(s) passes its parameter on to B(s),
        // whose parameter is meant as an asset, the call in A makes A's parameter one too, and A's
        // callers must then be checked. A pass that records no new parameter ends the loop, and
        // six passes are the limit.
        for (int pass = 0; pass < 6 && grew_; ++pass) {
            grew_ = false;
            for (size_t i = 0; i < files_.size(); ++i) HelperCalls(i);
        }
        // Several checks, and repeated passes over the calls, can report the same token. Sorting
        // by position brings such entries together, as std::unique removes only neighbours. Their
        // `where` texts may differ, and which of them is kept is not fixed, because the comparison
        // ignores `where` and std::sort does not keep the order of equals.
        std::sort(found_.begin(), found_.end(), [](const AssetLiteral& a, const AssetLiteral& b) {
            return std::tie(a.file, a.line, a.column) < std::tie(b.file, b.line, b.column);
        });
        found_.erase(std::unique(found_.begin(), found_.end(),
                                 [](const AssetLiteral& a, const AssetLiteral& b) {
                                     return a.file == b.file && a.line == b.line && a.column == b.column;
                                 }),
                     found_.end());
        return found_;
    }

private:
    const AssetRules& rules_;
    std::vector<File> files_;
    std::map<std::string, size_t> index_;
    std::vector<AssetLiteral> found_;
    // The locals that hold an asset, by file and function body.
    std::map<std::pair<size_t, int>, std::map<std::string, AssetKind>> holders_;

    // An index outside the file gives false, so callers may probe tokens before the first and
    // after the last, or pass on a -1, without a check of their own. IsIdent and IsNumber keep the
    // same rule. A literal's token does not match any text.
    static bool Is(const File& f, int i, const char* text) {
        return i >= 0 && i < int(f.t.size()) && f.t[i].text == text && f.t[i].type != Token::Type::Text;
    }
    static bool IsIdent(const File& f, int i) { return i >= 0 && i < int(f.t.size()) && f.t[i].type == Token::Type::Ident; }
    static bool IsNumber(const File& f, int i) {
        return i >= 0 && i < int(f.t.size()) && f.t[i].type == Token::Type::Number;
    }

    // Pairs brackets by nesting with a stack. In `f(a)`, tokens 0 to 3, match[1] is 3, match[3] is
    // 1, parent[2] is 1, and both brackets have parent -1. Angle brackets are left out, since "<"
    // may as well be a comparison; the methods that read types count them for themselves.
    static void Structure(File& f) {
        const int n = int(f.t.size());
        f.match.assign(n, -1);
        f.parent.assign(n, -1);
        std::vector<int> open;
        for (int i = 0; i < n; ++i) {
            f.parent[i] = open.empty() ? -1 : open.back();
            if (f.t[i].type != Token::Type::Punct) continue;
            const std::string& s = f.t[i].text;
            if (s == "(" || s == "[" || s == "{") {
                open.push_back(i);
            } else if ((s == ")" || s == "]" || s == "}") && !open.empty()) {
                f.match[open.back()] = i;
                f.match[i] = open.back();
                open.pop_back();
                // The closing bracket got its own opening one as parent at the top of the loop.
                // After the pop it is put on the level of the bracket around the pair, so a walk
                // along one level can step over a pair and still see equal parents.
                f.parent[i] = open.empty() ? -1 : open.back();
            }
        }
    }

    static void FindIncludes(File& f, const std::string& text) {
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            size_t p = line.find_first_not_of(" \t");
            if (p == std::string::npos || line.compare(p, 8, "#include") != 0) continue;
            const size_t q = line.find('"', p);
            // Only quoted includes are kept: a line without a quote, such as one that names its
            // header in angle brackets, is passed over.
            if (q == std::string::npos) continue;
            const size_t e = line.find('"', q + 1);
            if (e != std::string::npos) f.includes.push_back(line.substr(q + 1, e - q - 1));
        }
    }

    // The argument ranges of the bracket at `open`, split at its own commas.
    static std::vector<std::pair<int, int>> Args(const File& f, int open) {
        // Ranges are half-open token indices. An empty or unpaired bracket gives no range. A comma
        // after the last element gives one more, empty range: `{1, 2,}` yields three, the last
        // with equal ends, so what is done with a range has to allow for an empty one.
        std::vector<std::pair<int, int>> args;
        const int close = f.match[open];
        if (close < 0 || close == open + 1) return args;
        int start = open + 1;
        for (int i = open + 1; i < close; ++i)
            if (f.parent[i] == open && Is(f, i, ",")) {
                args.emplace_back(start, i);
                start = i + 1;
            }
        args.emplace_back(start, close);
        return args;
    }

    // The end of a qualified name starting at i (a::b::c), or i when none starts there.
    static int NameEnd(const File& f, int i) {
        // Counts whole pairs of "::" and name, so `game::sprite::x` starting at i ends at i + 5. A
        // leading "::" is accepted. The result points one past the last name, so the bare name is
        // at the result minus 1.
        int j = i;
        if (Is(f, j, "::")) ++j;
        if (!IsIdent(f, j)) return i;
        ++j;
        while (Is(f, j, "::") && IsIdent(f, j + 1)) j += 2;
        return j;
    }

    void Report(const File& f, int token, AssetKind kind, const std::string& where) {
        AssetLiteral a;
        a.file = f.path;
        a.line = f.t[token].line;
        a.column = f.t[token].column;
        a.number = f.t[token].text;
        a.kind = kind;
        a.where = where;
        found_.push_back(a);
    }

    // The files whose declarations a file sees: itself, then what it includes.
    std::vector<size_t> Visible(size_t file) const {
        // The list grows while it is walked, which makes the includes of includes visible too. A
        // file already listed is not added again, so headers that include each other end the loop.
        // The file itself comes first, and its own declarations are therefore tried before a
        // header's.
        std::vector<size_t> out{file};
        for (size_t k = 0; k < out.size(); ++k)
            for (const std::string& inc : files_[out[k]].includes) {
                const auto it = index_.find(inc);
                if (it != index_.end() && std::find(out.begin(), out.end(), it->second) == out.end())
                    out.push_back(it->second);
            }
        return out;
    }

    // Whether a name declared at `name` is seen from `use`: declared before it
    // in a block that holds it, or in a namespace.
    static bool InScope(const File& f, int name, int use) {
        // A name at file level or directly in a namespace is seen from anywhere, even from above
        // its declaration. Other names need an enclosing bracket that also holds the use.
        const int scope = f.parent[name];
        if (scope < 0 || IsNamespaceBlock(f, scope)) return true;
        // For a use in another file the callers pass the token count of this one. That is past the
        // last token, so of a header only the names at file or namespace level are seen, and not
        // the locals of its inline functions.
        if (name > use || use >= int(f.t.size())) return false;
        for (int o = f.parent[use]; o >= 0; o = f.parent[o])
            if (o == scope) return true;
        return false;
    }
    static bool IsNamespaceBlock(const File& f, int open) {
        // Walks back from the "{" over a qualified name. For `namespace a::b {` it goes from b to
        // a and then to the keyword. An unnamed namespace has the keyword directly before the
        // bracket.
        int k = open - 1;
        while (IsIdent(f, k) && Is(f, k - 1, "::")) k -= 2;
        if (IsIdent(f, k) && !Is(f, k, "namespace")) --k;
        return Is(f, k, "namespace");
    }
    // Of the things named at the given tokens, the one seen from `use` that
    // was named last; -1 when none is.
    template <typename T, typename NameOf>
    static int Nearest(const File& f, const std::vector<T>& all, int use, const NameOf& nameOf) {
        // The greatest token index among the visible names is the latest declared, so an inner
        // local hides an outer one, and a later assignment hides an earlier one. The result is an
        // index into `all`, and not a token.
        int best = -1;
        for (size_t k = 0; k < all.size(); ++k)
            if (InScope(f, nameOf(all[k]), use) && (best < 0 || nameOf(all[k]) > nameOf(all[size_t(best)])))
                best = int(k);
        return best;
    }

    // Strips parentheses and casts around a value: (x), double(x), static_cast<T>(x).
    static void Strip(const File& f, int& b, int& e) {
        // Narrows the caller's range in place, one layer a turn, until nothing more comes off:
        // `int((x))` ends as `x`. A bracket counts only when it closes at the very end of the
        // range, so `(a) + (b)` is left whole.
        while (b < e) {
            if (Is(f, b, "(") && f.match[b] == e - 1) {
                ++b;
                --e;
                continue;
            }
            static const std::set<std::string> casts = {"double", "int", "int32_t", "float", "int64_t", "long"};
            if (IsIdent(f, b) && casts.count(f.t[b].text) && Is(f, b + 1, "(") && f.match[b + 1] == e - 1) {
                b += 2;
                --e;
                continue;
            }
            if (Is(f, b, "static_cast") && Is(f, b + 1, "<")) {
                int g = b + 2;
                while (g < e && !Is(f, g, ">")) ++g;
                if (Is(f, g + 1, "(") && f.match[g + 1] == e - 1) {
                    b = g + 2;
                    --e;
                    continue;
                }
            }
            break;
        }
    }

    // Checks a value where an asset of `kind` is meant.
    void Value(size_t file, int b, int e, AssetKind kind, const std::string& where, int depth = 0,
               const std::vector<std::string>& tail = {}) {
        const File& f = files_[file];
        Strip(f, b, e);
        // Resolve adds one to the depth at each declaration it follows, so the limit ends a chain
        // of names that lead back to each other, such as a = b with b = a. The empty range has to
        // be refused here, before the parent of its first token is read.
        if (b >= e || depth > 6) return;
        // The level on which the value itself stands. Only a "?" or ":" with this parent belongs
        // to it; one inside a call's brackets is part of an argument.
        const int top = f.parent[b];
        // c ? x : y: both branches are meant
        for (int q = b; q < e; ++q) {
            if (f.parent[q] != top || !Is(f, q, "?")) continue;
            // Finds the ":" that belongs to this "?". In `a ? b ? 1 : 2 : 3` the inner "?" raises
            // the count to 1 and the first ":" brings it back to 0. The second ":" meets 0 and
            // splits the value into `b ? 1 : 2` and `3`, and the first half is split again by the
            // recursion.
            int nested = 0;
            for (int c = q + 1; c < e; ++c) {
                if (f.parent[c] != top) continue;
                if (Is(f, c, "?")) ++nested;
                if (Is(f, c, ":") && nested-- == 0) {
                    Value(file, q + 1, c, kind, where, depth, tail);
                    Value(file, c + 1, e, kind, where, depth, tail);
                    return;
                }
            }
            return;
        }
        if (Is(f, b, "-") || Is(f, b, "+")) {
            if (IsNumber(f, b + 1)) return;  // none (-1, -4)
        }
        // Only the first token is looked at, so in `851 + i` the 851 is reported. When a field
        // path is still to be followed, the number cannot be the row that has the field, and
        // nothing is reported.
        if (IsNumber(f, b)) {
            // 0 stands for a missing value far more often than for the first asset
            if (tail.empty() && std::strtod(f.t[b].text.c_str(), nullptr) != 0) Report(f, b, kind, where);
            return;
        }
        const int end = NameEnd(f, b);
        if (end == b) return;
        if (Is(f, end, "(")) {
            if (!tail.empty()) return;
            // a choice among assets: choose(...) or irandom_range(...)
            const auto args = Args(f, end);
            // the game's own Choose(self, other, a, b, ...) helpers
            if (f.t[end - 1].text == "Choose") {
                // The first two arguments are the instances and not choices, so checking begins
                // with the third.
                for (size_t m = 2; m < args.size(); ++m)
                    Value(file, args[m].first, args[m].second, kind, where + " (Choose)", depth);
                return;
            }
            // Looks for the built-in's name among the arguments, where it stands as a value of its
            // own: in `Call(self, builtin::choose, 12, 13)` the name is argument k, and the ones
            // after it, 12 and 13, are the choices. `ne - 3` is the place of `builtin` in
            // `builtin::choose`.
            for (size_t k = 0; k < args.size(); ++k) {
                const int ne = NameEnd(f, args[k].first);
                if (ne != args[k].second || !Is(f, ne - 3, "builtin")) continue;
                const std::string& name = f.t[ne - 1].text;
                if (name != "choose" && name != "irandom_range") continue;
                for (size_t m = k + 1; m < args.size(); ++m)
                    Value(file, args[m].first, args[m].second, kind, where + " (" + name + ")", depth);
            }
            return;
        }
        // a constant, or an entry of a table
        std::vector<std::string> path;
        // Collects the field names that lead to the value and skips the indices:
        // `kTable[i].sprite` becomes the name kTable with the path {sprite}. With the index gone,
        // Resolve checks that column in each row, as any row may be the one read.
        int p = end;
        while (p < e) {
            if (Is(f, p, "[") && f.match[p] > 0) {
                p = f.match[p] + 1;
            } else if ((Is(f, p, ".") || Is(f, p, "->")) && IsIdent(f, p + 1)) {
                path.push_back(f.t[p + 1].text);
                p += 2;
            } else {
                break;
            }
        }
        if (p != e && !(Is(f, p, "+") || Is(f, p, "-"))) return;  // an expression of its own
        // What is left of an earlier path goes behind this one. If `k` was declared as
        // `kTable[i].shot` and the use was `k.sprite`, the path becomes {shot, sprite}. Resolve
        // gets the last token of the qualified name, so a constant is looked up without its
        // namespaces.
        path.insert(path.end(), tail.begin(), tail.end());
        Resolve(file, end - 1, path, kind, where, depth);
    }

    // Checks the values a name declared in the file (or a header it includes)
    // holds under `path`, where an asset is meant.
    void Resolve(size_t file, int use, const std::vector<std::string>& path, AssetKind kind,
                 const std::string& where, int depth) {
        const std::string& name = files_[file].t[use].text;
        for (size_t v : Visible(file)) {
            const File& f = files_[v];
            const auto it = f.declarations.find(name);
            if (it == f.declarations.end()) continue;
            // In the file itself the use's own place decides what is in scope. For a header, the
            // token count stands for a place after everything in it.
            const int from = v == file ? use : int(f.t.size());
            const int k = Nearest(f, it->second, from, [](const Declaration& d) { return d.name; });
            if (k < 0) continue;
            if (f.parent[it->second[size_t(k)].name] >= 0 && Is(f, f.parent[it->second[size_t(k)].name], "("))
                break;  // a parameter's default: what the callers pass is meant
            for (const Declaration& d : {it->second[size_t(k)]}) {
                // ScanFile walks each declaration with its own asset kind, so the values of one
                // typed for an asset are reported there, under the declaration's name.
                if (d.asset != AssetKind::None) continue;  // checked where declared
                const std::string via = where + " through " + name;
                // Checks one column of a table. With `struct Row { int hp; int look; }` and `Row
                // kRows[] = {{3, 851}, {4, 852}}`, a use of `kRows[i].look` where a sprite is
                // meant comes here with the path {look}. Walk offers 3, 851, 4 and 852 with their
                // paths, and 851 and 852 match. The tokens belong to the declaring file, so the
                // recursion gets `v` and not `file`.
                if (Is(f, d.begin, "{") && f.match[d.begin] == d.end - 1) {
                    Walk(v, d.begin, d.end, d.type, d.dims, {}, [&](int b, int e, const std::vector<std::string>& at,
                                                                   AssetKind column) {
                        if (column == AssetKind::None && at == path) Value(v, b, e, kind, via, depth + 1);
                    });
                } else {  // a constant, or a reference to a table's row: `const Kind& k = kTable[i]`
                    Value(v, d.begin, d.end, kind, via, depth + 1, path);
                }
            }
            return;
        }
        // No visible declaration gives the name a value, so it may be a parameter, whose value is
        // at the callers. With a field path left the parameter would be a struct, and that is not
        // followed.
        if (path.empty()) Parameter(file, use, kind);
    }

    // A helper's parameter that reaches a place where an asset is meant: its
    // callers' argument is meant too. Found as the scan goes; the calls are
    // checked once no more are found.
    struct Helper {
        // A call with fewer arguments than `required` or more than `arity` is not taken for a call
        // of this helper. For `f(int a, int b = 2)` these are 1 and 2.
        size_t arity = 0, required = 0;  // its parameters, and those without a default
        std::vector<std::string> space;  // the namespaces it is defined in
        // Keyed by the parameter's position, counted from 0. The first kind recorded for a
        // position stays, because it is entered with emplace.
        std::map<size_t, AssetKind> assets;
    };

    // The names of the namespaces around a token, outermost first.
    static std::vector<std::string> Namespaces(const File& f, int at) {
        // Climbs from the token outward and puts each block's names in front of those found
        // before. Inside `namespace a::b { namespace { ... } }` the result is {a, b}: the unnamed
        // namespace adds nothing, and blocks of functions and structs are passed over.
        std::vector<std::string> out;
        for (int o = f.parent[at]; o >= 0; o = f.parent[o]) {
            if (!IsNamespaceBlock(f, o)) continue;
            std::vector<std::string> names;
            for (int k = o - 1; IsIdent(f, k) && !Is(f, k, "namespace"); k -= 2) {
                names.insert(names.begin(), f.t[k].text);
                if (!Is(f, k - 1, "::")) break;
            }
            out.insert(out.begin(), names.begin(), names.end());
        }
        return out;
    }
    std::vector<std::map<std::string, Helper>> helpers_;
    // The `using namespace` names of the file that usingsOf_ gives, kept so that they are gathered
    // once and not for each call in that file. The start value size_t(-1) is no file's index.
    std::vector<std::string> usings_;
    size_t usingsOf_ = size_t(-1);
    bool grew_ = false;

    void Parameter(size_t file, int use, AssetKind kind) {
        const File& f = files_[file];
        static const std::set<std::string> statements = {"if", "for", "while", "switch", "catch", "return", "sizeof"};
        // Climbs through the blocks around the use to the nearest one that looks like a function's
        // body: a "{" after a parameter list that has a name in front. An `if` or `for` has a
        // statement word there and is passed over. A lambda has "]" there and is passed over too,
        // so a parameter of the function around it is still found.
        for (int o = f.parent[use]; o >= 0; o = f.parent[o]) {
            if (!Is(f, o, "{")) continue;
            int c = o - 1;
            while (Is(f, c, "const") || Is(f, c, "override") || Is(f, c, "noexcept")) --c;
            if (!Is(f, c, ")") || f.match[c] < 1) continue;
            const int open = f.match[c];
            if (!IsIdent(f, open - 1) || statements.count(f.t[open - 1].text)) continue;
            const auto params = Args(f, open);
            for (size_t k = 0; k < params.size(); ++k) {
                // The parameter's name is the last identifier before its default: in `const int s
                // = 3` that is s.
                int last = -1;
                for (int i = params[k].first; i < params[k].second && !Is(f, i, "="); ++i)
                    if (IsIdent(f, i)) last = i;
                if (last < 0 || f.t[last].text != f.t[use].text) continue;
                Helper& h = helpers_[file][f.t[open - 1].text];
                h.arity = params.size();
                h.required = 0;
                for (const auto& [pb, pe] : params) {
                    bool defaulted = false;
                    for (int i = pb; i < pe; ++i) defaulted = defaulted || (f.parent[i] == f.parent[pb] && Is(f, i, "="));
                    if (!defaulted) ++h.required;
                }
                h.space = Namespaces(f, open - 1);
                // Only a position that was not known yet sets grew_. Setting it for a known one as
                // well would keep Run's loop going to its limit.
                if (h.assets.emplace(k, kind).second) grew_ = true;
                return;
            }
            return;  // the nearest function's body: a local, not a parameter
        }
    }

    // The calls of helpers whose parameters are meant as assets.
    void HelperCalls(size_t file) {
        const File& f = files_[file];
        const std::vector<size_t> visible = Visible(file);
        for (int i = 0; i + 1 < int(f.t.size()); ++i) {
            // Calls through an object are left out, as helpers are known by their namespace and
            // bare name and not by a class.
            if (!IsIdent(f, i) || !Is(f, i + 1, "(") || Is(f, i - 1, ".") || Is(f, i - 1, "->")) continue;
            const int close = f.match[i + 1];
            if (close < 0 || Is(f, close + 1, "{") || Is(f, close + 1, "const")) continue;  // its definition
            // the call's qualifier, and the namespaces it is made in
            std::vector<std::string> qualifier;
            for (int k = i - 1; Is(f, k, "::") && IsIdent(f, k - 1); k -= 2) qualifier.insert(qualifier.begin(), f.t[k - 1].text);
            const std::vector<std::string> here = Namespaces(f, i);
            // The names are joined with "::", so `using namespace a::b;` is kept as `a::b` and can
            // be compared with a helper's joined namespaces below.
            if (usingsOf_ != file) {  // `using namespace a::b;` anywhere in the file
                usings_.clear();
                for (int k = 0; k + 2 < int(f.t.size()); ++k) {
                    if (!Is(f, k, "using") || !Is(f, k + 1, "namespace")) continue;
                    std::string n;
                    for (int m = k + 2; IsIdent(f, m); m += 2) {
                        n += (n.empty() ? "" : "::") + f.t[m].text;
                        if (!Is(f, m + 1, "::")) break;
                    }
                    usings_.push_back(n);
                }
                usingsOf_ = file;
            }
            for (size_t v : visible) {
                const auto it = helpers_[v].find(f.t[i].text);
                if (it == helpers_[v].end()) continue;
                const auto args = Args(f, i + 1);
                if (args.size() > it->second.arity || args.size() < it->second.required) continue;
                const std::vector<std::string>& space = it->second.space;
                // An unqualified call sees helpers in its own namespaces and those around them: a
                // helper in {game} is seen from {game, ui}, but not the other way round. A
                // qualified call needs its qualifier to be the end of the helper's namespaces, so
                // `ui::F` fits a helper F in {game, ui}.
                bool named = qualifier.empty()
                                       ? space.size() <= here.size() && std::equal(space.begin(), space.end(), here.begin())
                                       : qualifier.size() <= space.size() &&
                                             std::equal(qualifier.begin(), qualifier.end(), space.end() - long(qualifier.size()));
                std::string joined;
                // A `using namespace` can also make an unqualified call fit. It is compared with
                // the end of the joined name, so both `ui` and `game::ui` open a helper in
                // game::ui.
                for (const std::string& n : space) joined += (joined.empty() ? "" : "::") + n;
                for (const std::string& u : usings_)
                    named = named || (qualifier.empty() && !u.empty() && joined.size() >= u.size() &&
                                      joined.compare(joined.size() - u.size(), u.size(), u) == 0);
                if (!named) continue;
                for (const auto& [k, kind] : it->second.assets)
                    if (k < args.size())  // a defaulted parameter the call leaves out
                        Value(file, args[k].first, args[k].second, kind, f.t[i].text + " argument " + std::to_string(k + 1));
                break;
            }
        }
    }

    // The fields of the struct a type names, as seen from `use`.
    const std::vector<Field>* StructOf(size_t file, const std::string& type, int use) const {
        // The file itself is searched before its headers, and the first struct in scope wins. The
        // pointer leads into files_, which does not change after the constructor. A type with no
        // definition in the visible sources, such as int, gives nullptr, and Walk then treats its
        // value as a scalar.
        for (size_t v : Visible(file)) {
            const File& f = files_[v];
            const auto it = f.structs.find(type);
            if (it == f.structs.end()) continue;
            const int k = Nearest(f, it->second, v == file ? use : int(f.t.size()), [](const Struct& s) { return s.name; });
            if (k >= 0) return &it->second[size_t(k)].fields;
        }
        return nullptr;
    }

    // Calls each(begin, end, path, asset) for each scalar of an initializer,
    // with the field names that lead to it and the asset its column holds.
    template <typename Each>
    void Walk(size_t file, int b, int e, const std::string& type, int dims, const std::vector<std::string>& path,
              const Each& each, AssetKind asset = AssetKind::None, int depth = 0) {
        const File& f = files_[file];
        // An empty range comes from a comma after the last element. The depth limit ends the
        // descent into types nested too far.
        if (b >= e || depth > 12) return;
        const bool braced = Is(f, b, "{") && f.match[b] == e - 1;
        // A kind handed down from the declaration or the field is kept; only when there is none
        // does the type's own name decide.
        if (asset == AssetKind::None) asset = AliasKind(type);
        // One brace level is taken off for each dimension, with the path unchanged, so all rows of
        // a table share the same paths. An unbraced value for an array, such as another table's
        // name, is offered whole.
        if (dims > 0) {
            if (!braced) return each(b, e, path, asset);
            for (const auto& [eb, ee] : Args(f, b)) Walk(file, eb, ee, type, dims - 1, path, each, asset, depth + 1);
            return;
        }
        const std::vector<Field>* fields = StructOf(file, type, b);
        if (!fields) {
            if (braced) {  // a scalar in braces, or an aggregate this scan does not know
                const auto args = Args(f, b);
                if (args.size() == 1) Walk(file, args[0].first, args[0].second, type, 0, path, each, asset, depth + 1);
                return;
            }
            return each(b, e, path, asset);
        }
        // A struct's value without braces, such as a copy or a call's result, has no columns that
        // could be read here.
        if (!braced) return;
        // The field that the next value without a name fills. A designated value moves it: after
        // `.look = 5` in a struct of hp and look, `next` is 2.
        size_t next = 0;
        for (const auto& [eb, ee] : Args(f, b)) {
            size_t k = next;
            int vb = eb;
            if (Is(f, eb, ".") && IsIdent(f, eb + 1) && Is(f, eb + 2, "=")) {
                k = fields->size();
                for (size_t m = 0; m < fields->size(); ++m)
                    if ((*fields)[m].name == f.t[eb + 1].text) k = m;
                vb = eb + 3;
            }
            // For a value without a name this means more values than known fields, and the rest
            // cannot be assigned to any.
            if (k >= fields->size()) {
                if (vb != eb) continue;  // a designated field this scan does not know: the others still count
                return;
            }
            const Field& field = (*fields)[k];
            std::vector<std::string> at = path;
            at.push_back(field.name);
            Walk(file, vb, ee, field.type, field.dims, at, each, field.asset, depth + 1);
            next = k + 1;
        }
    }

    void FindStructs(File& f) {
        const int n = int(f.t.size());
        for (int i = 0; i + 2 < n; ++i) {
            if (!(Is(f, i, "struct") || Is(f, i, "class")) || !IsIdent(f, i + 1)) continue;
            // Steps over what may stand between the name and the body, such as base classes. A ";"
            // or "(" first means a forward declaration or a use of the type, which has no fields.
            // The outer loop goes on from the next token and not from the end of the body, so
            // nested structs are found as well.
            int open = i + 2;
            while (open < n && !Is(f, open, "{") && !Is(f, open, ";") && !Is(f, open, "(")) ++open;
            if (!Is(f, open, "{") || f.match[open] < 0) continue;
            std::vector<Field> fields;
            int start = open + 1;
            const int close = f.match[open];
            // Cuts the body into statements by its own semicolons. `start` is the first token of
            // the current statement, so each branch that finishes something which is no field must
            // move it on, or those tokens would be read as part of the next field.
            for (int j = open + 1; j <= close; ++j) {
                if (f.parent[j] != open) continue;
                if (Is(f, j, ":") && j == start + 1) {  // public:, private:
                    start = j + 1;
                    continue;
                }
                if (Is(f, j, "}")) {  // a member function's or a nested type's body ends a statement too
                    const int o = f.match[j];
                    const bool body = o > 0 && (Is(f, o - 1, ")") || Is(f, o - 1, "const") || Is(f, o - 1, "override") ||
                                                Is(f, o - 1, "noexcept") || Is(f, o - 1, "final"));
                    const bool type = Is(f, start, "struct") || Is(f, start, "class") || Is(f, start, "enum") ||
                                      Is(f, start, "union");
                    if (body || type) start = j + 1;  // else a field's brace initializer: `Effect wall{};`
                    continue;
                }
                if (!Is(f, j, ";")) continue;
                FieldStatement(f, start, j, fields);
                start = j + 1;
            }
            f.structs[f.t[i + 1].text].push_back({i + 1, fields});
        }
    }

    static void FieldStatement(const File& f, int b, int e, std::vector<Field>& fields) {
        // Statements that declare no field an initializer could fill. Walk gives values to fields
        // by position, so an entry too many in `fields` would shift every field after it to the
        // wrong value.
        if (b >= e || Is(f, b, "using") || Is(f, b, "static") || Is(f, b, "friend") || Is(f, b, "enum") ||
            Is(f, b, "typedef") || Is(f, b, "template"))
            return;
        for (int i = b, angles = 0; i < e; ++i) {  // a member function; std::function<void(T)> is a field
            if (f.parent[i] != f.parent[b]) continue;
            if (Is(f, i, "<")) ++angles;
            if (Is(f, i, ">")) --angles;
            if (Is(f, i, ">>")) angles -= 2;
            if (Is(f, i, "(") && angles <= 0) return;
        }
        // the declarators, apart by the statement's own commas
        std::vector<std::pair<int, int>> parts;
        int start = b;
        for (int i = b; i < e; ++i)
            if (f.parent[i] == f.parent[b] && Is(f, i, ",")) {
                parts.emplace_back(start, i);
                start = i + 1;
            }
        parts.emplace_back(start, e);
        // Set from the first declarator and used for the others of the statement: in `int a,
        // b[2];` both fields are int, a with no dimension and b with one.
        std::string type;
        int containers = 0;
        AssetKind asset = AssetKind::None;
        for (size_t k = 0; k < parts.size(); ++k) {
            int nameAt = -1;
            for (int i = parts[k].first; i < parts[k].second; ++i) {
                if (f.parent[i] != f.parent[b]) continue;
                if (Is(f, i, "[") || Is(f, i, "=") || Is(f, i, "{")) break;
                if (IsIdent(f, i)) nameAt = i;
            }
            if (nameAt < 0) return;
            if (k == 0) {
                const NamedType named = TypeNamed(f, parts[0].first, nameAt);
                type = named.name;
                containers = named.containers;
                if (AliasKind(type) != AssetKind::None) asset = AliasKind(type);
            }
            Field field;
            field.name = f.t[nameAt].text;
            field.type = type;
            // a field whose name says what it holds is checked like one typed for it
            field.asset = asset != AssetKind::None ? asset : FieldKind(field.name);
            // The containers around the type and the brackets after the name are both levels of
            // braces in the initializer, and Walk takes them off in the same way.
            field.dims = containers;
            for (int i = nameAt + 1; Is(f, i, "[") && f.match[i] > 0; i = f.match[i] + 1) ++field.dims;
            fields.push_back(field);
        }
    }

    void FindDeclarations(File& f) {
        const int n = int(f.t.size());
        for (int i = 0; i < n; ++i) {
            // Each identifier is tried as a declared name. One that follows a ".", "->" or "::" is
            // a member or part of a qualified name and cannot be found by a bare name.
            if (!IsIdent(f, i) || Is(f, i - 1, ".") || Is(f, i - 1, "->") || Is(f, i - 1, "::")) continue;
            int j = i + 1;
            int dims = 0;
            while (Is(f, j, "[") && f.match[j] > 0) {
                j = f.match[j] + 1;
                ++dims;
            }
            Declaration d;
            d.name = i;
            // the type: the names before this one in its statement
            int s = i - 1;
            while (s >= 0 && f.parent[s] == f.parent[i] && !Is(f, s, ";") && !Is(f, s, "}") && !Is(f, s, "{") &&
                   !Is(f, s, "(") && !Is(f, s, ")") && !Is(f, s, ":"))
                --s;
            // the first declarator's name ends the type: `const T a = 1, b = 2` types b as T
            int first = -1;
            for (int k = s + 1; k <= i; ++k) {
                if (f.parent[k] != f.parent[i]) continue;
                if (Is(f, k, "=") || Is(f, k, "[") || Is(f, k, "{") || Is(f, k, ",")) break;
                if (IsIdent(f, k)) first = k;
            }
            if (first < 0) first = i;
            const NamedType named = TypeNamed(f, s + 1, first);
            // A plain `x = 5` has no type and still counts, so a local's later assignment is what
            // Resolve finds for the uses after it. Braces are accepted only after a type or
            // brackets, since `Foo{...}` alone makes a value and declares nothing.
            const bool typed = !named.name.empty();
            d.type = named.name;
            if (AliasKind(d.type) != AssetKind::None) d.asset = AliasKind(d.type);
            d.dims = dims + named.containers;
            if (Is(f, j, "=") && !Is(f, j + 1, "=")) {
                d.begin = j + 1;
            } else if (Is(f, j, "{") && (typed || dims > 0) && f.match[j] > 0) {
                d.begin = j;
                d.end = f.match[j] + 1;
            } else {
                continue;
            }
            if (d.end == 0) {
                // The value ends at the first comma, semicolon or closing bracket on its own
                // level. Opening brackets are stepped over to their partners, so `a = f(1, 2), b =
                // 3` gives a the value `f(1, 2)`.
                int k = d.begin;
                while (k < n && f.parent[k] == f.parent[i] && !Is(f, k, ",") && !Is(f, k, ";") && !Is(f, k, ")") &&
                       !Is(f, k, "}"))
                    k = f.match[k] > k ? f.match[k] + 1 : k + 1;
                d.end = k;
            }
            if (d.begin < d.end) f.declarations[f.t[i].text].push_back(d);
        }
    }

    void ScanFile(size_t file) {
        // One walk over the tokens with a row of separate checks at each. Several of them leave
        // with `continue`, which ends the checks for that token, so a new check must not stand
        // behind one that would skip its tokens.
        const File& f = files_[file];
        const int n = int(f.t.size());
        // The calls in the list below it compare their first two arguments. Compared looks at
        // those two only, so the tolerance of EXPECT_NEAR is not taken for an asset.
        const std::map<std::string, AssetKind>& vars = rules_.variables;
        static const std::set<std::string> compare = {"Eq",        "Ne",           "EXPECT_EQ",       "ASSERT_EQ",
                                                      "EXPECT_NE", "ASSERT_NE",    "EXPECT_DOUBLE_EQ", "ASSERT_DOUBLE_EQ",
                                                      "EXPECT_NEAR", "ASSERT_NEAR", "Near"};
        for (int i = 0; i < n; ++i) {
            // what a declaration's type says it holds
            if (IsIdent(f, i)) {
                const auto it = f.declarations.find(f.t[i].text);
                if (it != f.declarations.end())
                    for (const Declaration& d : it->second) {
                        if (d.name != i) continue;
                        const std::string where = f.t[i].text;
                        // Offers every scalar of the declaration's value together with its
                        // column's kind. Columns without a kind are dropped here; they are checked
                        // only when a use leads to them through Resolve. The path goes into the
                        // message, as in `kRows.sprite`.
                        Walk(file, d.begin, d.end, d.type, d.dims, {},
                             [&](int b, int e, const std::vector<std::string>& at, AssetKind column) {
                                 if (column == AssetKind::None) return;
                                 std::string w = where;
                                 for (const std::string& s : at) w += "." + s;
                                 Value(file, b, e, column, w);
                             },
                             d.asset);
                    }
            }
            // a built-in's asset arguments
            if (Is(f, i, "builtin") && Is(f, i + 1, "::") && IsIdent(f, i + 2)) {
                const auto it = rules_.builtinArguments.find(f.t[i + 2].text);
                const int p = f.parent[i];
                // The built-in is passed by name as an argument and its own arguments follow it.
                // In `Call(a, builtin::f, 12, 5)` with the kinds {Sprite, None}, 12 is checked and
                // 5 is not. The argument must be the name alone, which ends at i + 3. The loop
                // stops at the shorter of the rule and the call.
                if (it != rules_.builtinArguments.end() && p >= 0 && Is(f, p, "(")) {
                    const auto args = Args(f, p);
                    for (size_t k = 0; k < args.size(); ++k) {
                        if (args[k].second != i + 3 || NameEnd(f, args[k].first) != i + 3) continue;
                        for (size_t a = 0; a < it->second.size() && k + 1 + a < args.size(); ++a)
                            if (it->second[a] != AssetKind::None)
                                Value(file, args[k + 1 + a].first, args[k + 1 + a].second, it->second[a],
                                      it->first + " argument " + std::to_string(a + 1));
                    }
                }
            }
            // sprite_index, mask_index, object_index
            if (IsIdent(f, i) && vars.count(f.t[i].text) && Is(f, i - 1, "::") && Is(f, i - 2, "var")) {
                const AssetKind kind = vars.at(f.t[i].text);
                const int p = f.parent[i];
                if (p < 1 || !Is(f, p, "(") || !IsIdent(f, p - 1)) continue;
                const std::string& call = f.t[p - 1].text;
                const auto args = Args(f, p);
                // Finds the argument that the variable's name is in, and then requires the name to
                // be its last token, so that the variable itself is passed and not an expression
                // made from it.
                size_t k = 0;
                while (k < args.size() && args[k].second <= i) ++k;
                if (k >= args.size() || args[k].second != i + 1) continue;
                // A call whose name begins with Set has the new value in the argument after the
                // variable. One that begins with Get is a read, and what it is compared with is
                // checked.
                if (call.rfind("Set", 0) == 0 && k + 1 < args.size()) {
                    Value(file, args[k + 1].first, args[k + 1].second, kind, f.t[i].text);
                } else if (call.rfind("Get", 0) == 0) {
                    // Goes back over the call's qualifiers so that the range covers the whole
                    // expression, as in `game::GetX(self, var::sprite_index)`. Compared looks at
                    // the tokens directly before and after that range.
                    int start = p - 1;
                    while (Is(f, start - 1, "::") && IsIdent(f, start - 2)) start -= 2;
                    Compared(file, start, f.match[p] + 1, kind, f.t[i].text, compare);
                    // a local that holds the read: each later use in its block is one
                    const int end = f.match[p] + 1;
                    // The read must be the whole value, with ";" or "," right behind it: in `x =
                    // Get(...) + 1` the local would hold something other than the asset.
                    if (Is(f, start - 1, "=") && IsIdent(f, start - 2) && (Is(f, end, ";") || Is(f, end, ","))) {
                        const int block = f.parent[start - 2];
                        const int last = block >= 0 && f.match[block] > block ? f.match[block] : n;
                        const std::string& local = f.t[start - 2].text;
                        // Recorded under the whole function although only the rest of the block is
                        // checked here, because CopiedLocals looks for copies of this local by
                        // function.
                        holders_[{file, FunctionBody(f, start - 2)}][local] = kind;
                        for (int k = end; k < last; ++k)
                            if (IsIdent(f, k) && f.t[k].text == local && !Is(f, k - 1, ".") && !Is(f, k - 1, "->") &&
                                !Is(f, k - 1, "::"))
                                Compared(file, k, k + 1, kind, local + " (" + f.t[i].text + ")", compare);
                    }
                }
            }
            // a variable or field named for what it holds (sprite, sound, hitSprite, ...) compared with a value
            if (IsIdent(f, i) && !Is(f, i + 1, "(") && !Is(f, i + 1, "[") && !Is(f, i - 1, "::")) {
                const AssetKind named = NamedKind(f.t[i].text);
                if (named != AssetKind::None) {
                    // Widens the range to the start of a member chain, so that in `5 ==
                    // shot.def->sprite` the operator before `shot` is the one that is looked at.
                    int start = i;
                    while ((Is(f, start - 1, ".") || Is(f, start - 1, "->")) && IsIdent(f, start - 2)) start -= 2;
                    Compared(file, start, i + 1, named, f.t[i].text, compare);
                    // a loop that runs over assets: for (int sprite = 851; sprite <= 905; ++sprite)
                    if (start == i && Is(f, i + 1, "=") && IsIdent(f, i - 1) && Is(f, i - 2, "(") &&
                        Is(f, i - 3, "for"))
                        Value(file, i + 2, i + 3, named, f.t[i].text + " from");
                }
            }
            // a typed script entry's asset parameters
            if (IsIdent(f, i) && Is(f, i + 1, "(") && !Is(f, i - 1, ".") && !Is(f, i - 1, "->")) {
                const auto it = rules_.scriptParameters.find(f.t[i].text);
                if (it == rules_.scriptParameters.end()) continue;
                // A script entry takes its parameters as a braced struct. Each braced argument of
                // the call is read, by position or by `.name =`, in the order in which the rules
                // list the fields.
                for (const auto& [ab, ae] : Args(f, i + 1)) {
                    if (!Is(f, ab, "{") || f.match[ab] != ae - 1) continue;
                    size_t next = 0;
                    for (const auto& [eb, ee] : Args(f, ab)) {
                        size_t k = next;
                        int vb = eb;
                        if (Is(f, eb, ".") && IsIdent(f, eb + 1) && Is(f, eb + 2, "=")) {
                            k = it->second.size();
                            for (size_t m = 0; m < it->second.size(); ++m)
                                if (it->second[m].first == f.t[eb + 1].text) k = m;
                            vb = eb + 3;
                        }
                        // Reached when there are more values than listed parameters, and for a
                        // field name that the rules do not list, since k starts at the list's
                        // size. Either ends the reading of this brace.
                        if (k >= it->second.size()) break;
                        if (it->second[k].second != AssetKind::None)
                            Value(file, vb, ee, it->second[k].second, it->first + " ." + it->second[k].first);
                        next = k + 1;
                    }
                }
            }
        }
    }

    // The outermost function body (or lambda's) around token i, or -1 outside any.
    static int FunctionBody(const File& f, int i) {
        // The walk goes outward and each match replaces the last, so the outermost one stays.
        // Blocks of `if` and `for` match as well but lie inside the function, and a lambda's
        // locals fall under the function around it. A class's own "{" does not follow a ")", so a
        // member function counts for itself.
        int body = -1;
        for (int p = f.parent[i]; p >= 0; p = f.parent[p])
            if (Is(f, p, "{") && (Is(f, p - 1, ")") || Is(f, p - 1, "const") || Is(f, p - 1, "override") ||
                                  Is(f, p - 1, "noexcept") || Is(f, p - 1, "mutable")))
                body = p;
        return body;
    }

    // A local given a sprite or sound (a manifest name, a local that holds a
    // read, or a variable named for one) holds it: its comparisons with
    // numbers anywhere in its function are refused too.
    void CopiedLocals(size_t file) {
        const File& f = files_[file];
        const int n = int(f.t.size());
        static const std::set<std::string> compare = {"Eq", "Ne", "EXPECT_EQ", "ASSERT_EQ", "EXPECT_NE", "ASSERT_NE"};
        std::set<std::pair<int, std::string>> done;
        // Each pass can use the holders found before it, so copies in the order of the text are
        // followed within one pass. The repeats serve a copy that stands above the assignment it
        // depends on.
        for (int pass = 0; pass < 3; ++pass)
            for (int i = 0; i + 3 < n; ++i) {
                if (!IsIdent(f, i) || !Is(f, i + 1, "=") || Is(f, i - 1, ".") || Is(f, i - 1, "->") ||
                    Is(f, i - 1, "::") || NamedKind(f.t[i].text) != AssetKind::None)
                    continue;
                // Only a bare name as the whole value counts as a copy; after anything else the
                // local no longer holds the same asset. Names that NamedKind knows are skipped
                // above, because ScanFile compares those itself.
                const int end = NameEnd(f, i + 2);
                if (end == i + 2 || !(Is(f, end, ";") || Is(f, end, ","))) continue;
                const int body = FunctionBody(f, i);
                if (body < 0) continue;
                AssetKind kind = AssetKind::None;
                // Five tokens make a manifest name: game, "::", sprite, "::" and the name. The
                // word at i + 4 tells the kind.
                if (end - (i + 2) == 5 && Is(f, i + 2, "game") && Is(f, i + 4, "sprite")) kind = AssetKind::Sprite;
                if (end - (i + 2) == 5 && Is(f, i + 2, "game") && Is(f, i + 4, "sound")) kind = AssetKind::Sound;
                // A single name, judged by its own wording first and then by what is known to hold
                // an asset in the same function.
                if (end == i + 3) {
                    kind = NamedKind(f.t[i + 2].text);
                    const auto scope = holders_.find({file, body});
                    if (kind == AssetKind::None && scope != holders_.end()) {
                        const auto it = scope->second.find(f.t[i + 2].text);
                        if (it != scope->second.end()) kind = it->second;
                    }
                }
                if (kind == AssetKind::None) continue;
                const std::string& local = f.t[i].text;
                holders_[{file, body}][local] = kind;
                // A later pass meets the same assignment again. The holder may be set anew, but
                // its uses are compared only once for each function and name.
                if (!done.insert({body, local}).second) continue;
                for (int k = body + 1; k < f.match[body]; ++k)
                    if (IsIdent(f, k) && f.t[k].text == local && !Is(f, k - 1, ".") && !Is(f, k - 1, "->") &&
                        !Is(f, k - 1, "::"))
                        Compared(file, k, k + 1, kind, local + " (holds a " + AssetWord(kind) + ")", compare);
            }
    }

    // What a field's name says it holds: as a variable's, or `object` or a name ending in `Object`.
    static AssetKind FieldKind(const std::string& name) {
        // Wider than NamedKind: `object` and names such as `spawnObject` count for a struct's
        // field, but not for a plain variable that is compared.
        const AssetKind named = NamedKind(name);
        if (named != AssetKind::None) return named;
        const bool object = name == "object" || (name.size() > 6 && name.compare(name.size() - 6, 6, "Object") == 0);
        return object ? AssetKind::Object : AssetKind::None;
    }

    // What a name says its variable holds: `sprite` or a name ending in `Sprite`, `sound` or one ending in `Sound`.
    static AssetKind NamedKind(const std::string& name) {
        // The name must be longer than the word and match its capital: `hitSprite` counts, while
        // `Sprite` alone, `hitsprite` and `sprites` do not.
        const auto ends = [&](const char* word) {
            const size_t n = std::char_traits<char>::length(word);
            return name.size() > n && name.compare(name.size() - n, n, word) == 0;
        };
        if (name == "sprite" || ends("Sprite")) return AssetKind::Sprite;
        if (name == "sound" || ends("Sound")) return AssetKind::Sound;
        return AssetKind::None;
    }

    // A read of an asset variable compared with a value: Eq(read, x), read == x, x != read.
    void Compared(size_t file, int b, int e, AssetKind kind, const std::string& where,
                  const std::set<std::string>& compare) {
        // The range [b, e) is the read itself. The forms are tried one after another, so a read
        // can be checked on both of its sides.
        const File& f = files_[file];
        const int p = f.parent[b];
        if (p >= 1 && Is(f, p, "(") && IsIdent(f, p - 1) && compare.count(f.t[p - 1].text)) {
            const auto args = Args(f, p);
            // One of the first two arguments must be exactly the read. In `Eq(sprite + 1, 5)` the
            // argument is longer than the read, and the 5 is left alone.
            if (args.size() >= 2 && ((args[0].first == b && args[0].second == e) || (args[1].first == b && args[1].second == e))) {
                const auto& other = args[0].first == b ? args[1] : args[0];
                Value(file, other.first, other.second, kind, where + " compared");
            }
        }
        // To the right of the operator a number or a qualified name is passed on, and Value
        // follows the name to its constant. To the left only a plain number is taken.
        if ((Is(f, e, "==") || Is(f, e, "!=")) && (IsNumber(f, e + 1) || NameEnd(f, e + 1) > e + 1)) {
            int end = NameEnd(f, e + 1);
            Value(file, e + 1, end > e + 1 ? end : e + 2, kind, where + " compared");
        }
        if ((Is(f, b - 1, "==") || Is(f, b - 1, "!=")) && IsNumber(f, b - 2)) Value(file, b - 2, b - 1, kind, where + " compared");
        // a range of assets: sprite >= 3600 && sprite <= 3603
        const auto relational = [&](int at) {
            return Is(f, at, "<") || Is(f, at, ">") || Is(f, at, "<=") || Is(f, at, ">=");
        };
        // A number that is a factor, as in `sprite < 3 * n`, is part of a calculation and no asset
        // by itself.
        const auto scaled = [&](int at) { return Is(f, at, "*") || Is(f, at, "/"); };
        if (relational(e) && IsNumber(f, e + 1) && !scaled(e + 2)) Value(file, e + 1, e + 2, kind, where + " compared");
        // (not a template's last argument: array<double, 3> sprite)
        if (relational(b - 1) && IsNumber(f, b - 2) && !scaled(b - 3) &&
            (Is(f, b - 3, "(") || Is(f, b - 3, "&&") || Is(f, b - 3, "||") || Is(f, b - 3, "!") || Is(f, b - 3, "return")))
            Value(file, b - 2, b - 1, kind, where + " compared");
    }
};

}  // namespace

// The third column lists the kinds of a built-in's arguments in order, apart by spaces, with "-"
// to keep the place of one that is no asset: `- sprite` means that the second argument is a
// sprite. Rows without that column are skipped, and a later row replaces an earlier one of the
// same name. On an error the rows read so far stay in `rules`.
bool ReadBuiltinAssets(const std::string& builtinsTsv, AssetRules& rules, std::string& error) {
    for (const auto& row : ReadTsv(builtinsTsv)) {
        if (row.size() < 3 || row[2].empty()) continue;
        std::istringstream words(row[2]);
        std::vector<AssetKind> kinds;
        std::string word;
        while (words >> word) {
            const AssetKind kind = AssetKindOf(word);
            if (kind == AssetKind::None && word != "-") {
                error = "builtins.tsv: " + row[0] + ": \"" + word + "\" is none of sprite, sound, object and -";
                return false;
            }
            kinds.push_back(kind);
        }
        rules.builtinArguments[row[0]] = kinds;
    }
    return true;
}

// The second column holds a single kind. A variable that is no asset leaves it empty; "-" is an
// error here, unlike in the built-ins' table.
bool ReadVariableAssets(const std::string& variablesTsv, AssetRules& rules, std::string& error) {
    for (const auto& row : ReadTsv(variablesTsv)) {
        if (row.size() < 2 || row[1].empty()) continue;
        const AssetKind kind = AssetKindOf(row[1]);
        if (kind == AssetKind::None) {
            error = "variables.tsv: " + row[0] + ": \"" + row[1] + "\" is none of sprite, sound and object";
            return false;
        }
        rules.variables[row[0]] = kind;
    }
    return true;
}

std::vector<AssetLiteral> FindAssetLiterals(const SourceTexts& sources, const AssetRules& rules) {
    // The Scan lives for this one expression, so its reference to `rules` does not outlast the
    // call, and the result is returned by value.
    return Scan(sources, rules).Run();
}

// One line for each literal, beginning with file, line and column. The number appears as it was
// typed, since Report keeps the token's text and not its value. Nothing found gives an empty
// string.
std::string DescribeAssetLiterals(const std::vector<AssetLiteral>& found) {
    std::string out;
    for (const AssetLiteral& a : found)
        out += a.file + ":" + std::to_string(a.line) + ":" + std::to_string(a.column) + ": the " + AssetWord(a.kind) +
               " " + a.number + " is typed by hand (" + a.where + "): name it by its manifest name (game::" +
               AssetWord(a.kind) + "::...)\n";
    return out;
}

}  // namespace gametable
