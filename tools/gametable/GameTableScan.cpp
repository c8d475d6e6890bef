// The code-table generator's manifest reader, source scan and writers of the
// table and its header.
#include "tools/gametable/GameTableScan.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/variable/BuiltinVariablesRegister.h"
#include "tools/gametable/EventKinds.h"

namespace gametable {

namespace {

// Event rows of spare code indices that no object uses yet.
const char* const kUnusedEventPrefix = "tsl_Object_Unused_";

bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }


bool IsNumber(const std::string& s) {
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}


std::string Quote(const std::string& s) {
    std::string q = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') q += '\\';
        q += c;
    }
    return q + "\"";
}

// Checks a one-column name list: identifiers, strictly rising in byte order.
bool ReadNames(const std::string& text, const char* file, std::vector<std::string>& out,
               std::vector<bool>* console, std::string& error) {
    for (const auto& row : ReadTsv(text)) {
        if (row.empty() || !IsIdentifier(row[0])) {
            error = std::string(file) + ": bad name \"" + (row.empty() ? "" : row[0]) + "\"";
            return false;
        }
        if (!out.empty() && !(out.back() < row[0])) {
            error = std::string(file) + ": \"" + row[0] + "\" is out of order or repeated";
            return false;
        }
        out.push_back(row[0]);
        if (console) console->push_back(row.size() > 1 && row[1] == "1");
    }
    return true;
}

}  // namespace

bool IsIdentifier(const std::string& s) {
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    for (char c : s)
        if (!IsIdentChar(c)) return false;
    return true;
}

bool ReadText(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> cells;
    size_t start = 0;
    while (true) {
        const size_t tab = line.find('\t', start);
        cells.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return cells;
}

std::vector<std::pair<int, std::string>> TableLines(const std::string& text) {
    std::vector<std::pair<int, std::string>> lines;
    size_t pos = 0;
    int number = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        lines.emplace_back(number, std::move(line));
    }
    return lines;
}

std::vector<std::vector<std::string>> ReadTsv(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    const auto lines = TableLines(text);
    for (size_t i = 1; i < lines.size(); ++i) rows.push_back(SplitTabs(lines[i].second));
    return rows;
}

std::string EventRowName(const std::string& object, const std::string& event, const std::string& number) {
    return "tsl_Object_" + object + "_" + event + "_" + number;
}

bool ParseManifest(const std::string& scripts, const std::string& events, const std::string& variables,
                   const std::string& builtins, Manifest& out, std::string& error) {
    out = Manifest{};
    out.rows.resize(kCodeRows);
    int expect = 0;
    for (const auto& row : ReadTsv(scripts)) {
        if (row.size() < 2 || !IsNumber(row[0]) || std::stoi(row[0]) != expect) {
            error = "scripts.tsv: row " + std::to_string(expect) + " missing or out of place";
            return false;
        }
        if (row[1].rfind("tsl_Script_", 0) != 0 || row[1].size() == 11 || !IsIdentifier(row[1])) {
            error = "scripts.tsv: bad name \"" + row[1] + "\" on row " + row[0];
            return false;
        }
        out.rows[expect++] = row[1];
        if (expect > kScriptRows) {
            error = "scripts.tsv: more than " + std::to_string(kScriptRows) + " rows";
            return false;
        }
    }
    if (expect != kScriptRows) {
        error = "scripts.tsv: " + std::to_string(expect) + " rows, " + std::to_string(kScriptRows) + " expected";
        return false;
    }
    for (const auto& row : ReadTsv(events)) {
        const bool known = row.size() >= 4 && EventKindNumber(row[2]) >= 0;
        if (row.size() < 4 || !IsNumber(row[0]) || std::stoi(row[0]) != expect || !IsIdentifier(row[1]) || !known ||
            !IsNumber(row[3])) {
            error = "events.tsv: row " + std::to_string(expect) + " missing, out of place or malformed";
            return false;
        }
        if (expect >= kCodeRows) {
            error = "events.tsv: more than " + std::to_string(kCodeRows) + " code rows";
            return false;
        }
        out.rows[expect++] = EventRowName(row[1], row[2], row[3]);
    }
    if (expect != kCodeRows) {
        error = "events.tsv: ends at row " + std::to_string(expect) + ", " + std::to_string(kCodeRows) + " expected";
        return false;
    }
    std::set<std::string> seen;
    for (const auto& name : out.rows)
        if (!seen.insert(name).second) {
            error = "the name " + name + " is on two rows";
            return false;
        }
    if (!ReadNames(variables, "variables.tsv", out.variables, nullptr, error)) return false;
    if (!ReadNames(builtins, "builtins.tsv", out.builtins, &out.consoleOnly, error)) return false;
    for (const auto& v : EngineVariables())
        if (std::binary_search(out.variables.begin(), out.variables.end(), v)) {
            error = "variables.tsv: \"" + v + "\" is an engine variable";
            return false;
        }
    out.builtinVariables = EngineVariables();
    return true;
}

bool ParseAssetNames(const std::string& text, const std::string& file, std::vector<std::pair<std::string, int>>& out,
                     std::string& error) {
    out.clear();
    std::set<std::string> seen;
    for (const auto& row : ReadTsv(text)) {
        char* end = nullptr;
        const long index = row.empty() ? -1 : std::strtol(row[0].c_str(), &end, 10);
        if (row.size() < 2 || row[0].empty() || *end != 0 || index < 0) {
            error = file + ": a row without an index and a name";
            return false;
        }
        if (!IsIdentifier(row[1]) || !seen.insert(row[1]).second) {
            error = file + ": \"" + row[1] + "\" is no name of its own";
            return false;
        }
        out.emplace_back(row[1], int(index));
    }
    return true;
}

bool LoadManifest(const std::string& dir, Manifest& out, std::string& error) {
    const char* files[] = {"scripts.tsv", "events.tsv", "variables.tsv", "builtins.tsv",
                           "objects.tsv", "sprites.tsv", "sounds.tsv"};
    std::string text[7];
    for (int i = 0; i < 7; ++i)
        if (!ReadText(dir + "/" + files[i], text[i])) {
            error = "cannot read " + dir + "/" + files[i];
            return false;
        }
    return ParseManifest(text[0], text[1], text[2], text[3], out, error) &&
           ParseAssetNames(text[4], files[4], out.objects, error) &&
           ParseAssetNames(text[5], files[5], out.sprites, error) &&
           ParseAssetNames(text[6], files[6], out.sounds, error);
}

namespace {

// The source with its comments and texts blanked out, so names inside them are not seen.
std::string Blanked(const std::string& src) {
    std::string s = src;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '/' && i + 1 < s.size() && s[i + 1] == '/') {
            while (i < s.size() && s[i] != '\n') s[i++] = ' ';
        } else if (s[i] == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            s[i] = s[i + 1] = ' ';
            i += 2;
            while (i < s.size() && !(s[i] == '*' && i + 1 < s.size() && s[i + 1] == '/')) {
                if (s[i] != '\n') s[i] = ' ';
                ++i;
            }
            if (i < s.size()) s[i] = s[i + 1] = ' ', ++i;
        } else if (s[i] == '"' || s[i] == '\'') {
            const char q = s[i++];
            while (i < s.size() && s[i] != q && s[i] != '\n') {
                if (s[i] == '\\' && i + 1 < s.size()) s[i++] = ' ';
                s[i++] = ' ';
            }
        }
    }
    return s;
}

// Calls `each(name, open)` for every tsl_Script_ / tsl_Object_ function the
// blanked text defines, `open` being the position of its body's brace.
template <typename Each>
void ForEachDefinition(const std::string& s, Each each) {
    for (size_t pos = s.find("tsl_"); pos != std::string::npos; pos = s.find("tsl_", pos + 1)) {
        if (pos > 0 && IsIdentChar(s[pos - 1])) continue;
        size_t end = pos;
        while (end < s.size() && IsIdentChar(s[end])) ++end;
        const std::string name = s.substr(pos, end - pos);
        if (name.rfind("tsl_Script_", 0) != 0 && name.rfind("tsl_Object_", 0) != 0) continue;
        size_t i = end;
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        if (i >= s.size() || s[i] != '(') continue;
        int depth = 0;
        for (; i < s.size(); ++i) {
            if (s[i] == '(') ++depth;
            if (s[i] == ')' && --depth == 0) break;
        }
        if (i >= s.size()) continue;
        ++i;
        // A body follows the parameter list (possibly after noexcept or an attribute-free qualifier).
        while (i < s.size() && (std::isspace(static_cast<unsigned char>(s[i])) || IsIdentChar(s[i]))) ++i;
        if (i < s.size() && s[i] == '{') each(name, i);
    }
}

bool EndsWith(const std::string& s, const char* tail) {
    const size_t n = std::char_traits<char>::length(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// A statement that only sets up the frame, marks its line, declares a value
// or names a namespace.
bool IsFrameWork(const std::string& compact) {
    const auto starts = [&](const char* head) { return compact.rfind(head, 0) == 0; };
    return compact.empty() || starts("script::Frame") || starts("Frame") || starts("using") ||
           compact.find(".Line(") != std::string::npos ||
           ((starts("script::Value") || starts("Value")) && compact.find('(') == std::string::npos);
}

// A statement that runs the parent's event: it names event_inherited or a
// helper named for it.
bool RunsParentsEvent(const std::string& statement) {
    for (size_t i = 0; i < statement.size();) {
        if (!IsIdentChar(statement[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < statement.size() && IsIdentChar(statement[end])) ++end;
        const std::string word = statement.substr(i, end - i);
        if (word == "event_inherited" || word == "Inherit" || EndsWith(word, "Inherited") ||
            EndsWith(word, "InheritedDirect"))
            return true;
        i = end;
    }
    return false;
}

}  // namespace

void FindDefinitions(const std::string& src, const std::string& file, Definitions& found) {
    ForEachDefinition(Blanked(src), [&](const std::string& name, size_t) { found[name].push_back(file); });
}

std::vector<std::string> FindParentForwarders(const std::string& src) {
    std::vector<std::string> forwarders;
    const std::string s = Blanked(src);
    ForEachDefinition(s, [&](const std::string& name, size_t open) {
        if (name.rfind("tsl_Object_", 0) != 0) return;
        const size_t close = s.find('}', open);
        if (close == std::string::npos) return;
        const std::string body = s.substr(open + 1, close - open - 1);
        if (body.find('{') != std::string::npos) return;  // a block holds more than one call
        int calls = 0;
        bool parents = false;
        std::istringstream statements(body);
        for (std::string statement; std::getline(statements, statement, ';');) {
            std::string compact;
            for (char c : statement)
                if (!std::isspace(static_cast<unsigned char>(c))) compact += c;
            if (IsFrameWork(compact)) continue;
            ++calls;
            parents = RunsParentsEvent(statement);
        }
        if (calls == 1 && parents) forwarders.push_back(name);
    });
    return forwarders;
}

bool BindDefinitions(const Manifest& m, const Definitions& found, std::set<std::string>& defined,
                     std::string& error) {
    const std::set<std::string> rows(m.rows.begin(), m.rows.end());
    std::string faults;
    for (const auto& [name, files] : found) {
        if (!rows.count(name)) {
            for (const auto& file : files)
                faults += file + ": " + name + " names no row of scripts.tsv or events.tsv\n";
            continue;
        }
        if (files.size() > 1) {
            std::string where;
            for (size_t i = 0; i < files.size(); ++i) {
                if (i > 0) where += i + 1 == files.size() ? " and " : ", ";
                where += files[i];
            }
            faults += name + " is defined " + std::to_string(files.size()) + " times, in " + where +
                      "; its row takes one function\n";
            continue;
        }
        defined.insert(name);
    }
    if (faults.empty()) return true;
    faults.pop_back();
    error = faults;
    return false;
}

bool IsSpareRow(const std::string& name) {
    return name.rfind("tsl_Script_Unused", 0) == 0 || name.rfind("tsl_Object_Unused_", 0) == 0;
}

std::vector<std::string> RowsWithoutCode(const Manifest& m, const std::set<std::string>& defined) {
    std::vector<std::string> missing;
    for (size_t r = 0; r < m.rows.size(); ++r)
        if (!IsSpareRow(m.rows[r]) && !defined.count(m.rows[r]))
            missing.push_back("row " + std::to_string(r) + " " + m.rows[r]);
    return missing;
}

std::string Ident(const std::string& name) {
    static const std::set<std::string> kReserved = {
        "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case", "catch",
        "char", "class", "compl", "concept", "const", "consteval", "constexpr", "constinit", "const_cast",
        "continue", "co_await", "co_return", "co_yield", "decltype", "default", "delete", "do", "double",
        "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "float", "for", "friend", "goto",
        "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq", "nullptr",
        "operator", "or", "or_eq", "private", "protected", "public", "register", "reinterpret_cast", "requires",
        "return", "short", "signed", "sizeof", "static", "static_assert", "static_cast", "struct", "switch",
        "template", "this", "thread_local", "throw", "true", "try", "typedef", "typeid", "typename", "union",
        "unsigned", "using", "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq", "errno",
        "assert", "stdin", "stdout", "stderr", "NULL", "EOF", "unix", "linux", "major", "minor"};
    return kReserved.count(name) ? name + "_" : name;
}

const std::vector<std::string>& EngineVariables() {
    static const std::vector<std::string> kNames = [] {
        std::vector<std::string> names;
        const auto blocks = {Variable_BuiltIn_InstanceNames, Variable_BuiltIn_GlobalNames,
                             Variable_BuiltIn_PlatformNames};
        for (auto list : blocks) {
            int32_t count = 0;
            const char* const* block = list(&count);
            names.insert(names.end(), block, block + count);
        }
        std::sort(names.begin(), names.end());
        return names;
    }();
    return kNames;
}

std::string WriteTableSource(const Manifest& m, const std::set<std::string>& defined) {
    std::ostringstream o;
    o << "// Generated by gametable from game/manifest and the game's sources; do not edit.\n"
         "#include \"game/GameCodeRefs.h\"\n\n"
         "#include \"engine/code/Calls.h\"\n"
         "#include \"engine/code/ScriptValue.h\"\n"
         "#include \"engine/datafile/CodeLink.h\"\n\n"
         "class CInstance;\n\n";
    for (int r = 0; r < kCodeRows; ++r) {
        if (!defined.count(m.rows[r])) continue;
        if (r < kScriptRows)
            o << "ScriptValue* " << m.rows[r] << "(CInstance*, CInstance*, ScriptValue*, int, ScriptValue**);\n";
        else
            o << "void " << m.rows[r] << "(CInstance*, CInstance*);\n";
    }
    o << "\nnamespace {\n\n"
         "// Rows whose code is not written yet: a script gives 0, an event does nothing.\n"
         "ScriptValue* PlaceholderScript(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {\n"
         "    if (result) result->SetReal(0.0);\n"
         "    return result;\n"
         "}\n"
         "void PlaceholderEvent(CInstance*, CInstance*) {}\n\n"
         "StackTraceRecord* g_traceHead = nullptr;\n\n"
         "}  // namespace\n\n";
    o << "const ScriptTableEntry g_GameCodeTable[" << kCodeRows << "] = {\n";
    for (int r = 0; r < kCodeRows; ++r) {
        const bool has = defined.count(m.rows[r]) != 0;
        const std::string fn = has ? m.rows[r] : (r < kScriptRows ? "PlaceholderScript" : "PlaceholderEvent");
        if (r < kScriptRows)
            o << "    {" << Quote(m.rows[r]) << ", " << fn << ", nullptr},\n";
        else
            o << "    {" << Quote(m.rows[r]) << ", nullptr, " << fn << "},\n";
    }
    o << "};\n\n";
    o << "const bool g_GameCodeRowDefined[" << kCodeRows << "] = {";
    for (int r = 0; r < kCodeRows; ++r) o << (r % 40 == 0 ? "\n    " : " ") << (defined.count(m.rows[r]) ? 1 : 0) << ",";
    o << "\n};\n\n";

    o << "namespace game::var {\n";
    for (size_t i = 0; i < m.variables.size(); ++i)
        o << "VariableRefEntry " << Ident(m.variables[i]) << "{" << Quote(m.variables[i]) << ", " << i << "};\n";
    for (const auto& v : m.builtinVariables) o << "VariableRefEntry " << Ident(v) << "{" << Quote(v) << ", -1};\n";
    o << "}  // namespace game::var\n\n";
    o << "namespace game::builtin {\n";
    for (const auto& b : m.builtins) o << "BuiltinRefEntry " << Ident(b) << "{" << Quote(b) << ", -1};\n";
    o << "}  // namespace game::builtin\n\n";

    o << "VariableRefEntry* g_GameVariableRefs[" << m.variables.size() + m.builtinVariables.size() + 1 << "] = {\n";
    for (const auto& v : m.variables) o << "    &game::var::" << Ident(v) << ",\n";
    for (const auto& v : m.builtinVariables) o << "    &game::var::" << Ident(v) << ",\n";
    o << "    nullptr};\n\n";
    o << "BuiltinRefEntry* g_GameBuiltinRefs[" << m.builtins.size() + 1 << "] = {\n";
    for (const auto& b : m.builtins) o << "    &game::builtin::" << Ident(b) << ",\n";
    o << "    nullptr};\n\n";
    o << "const bool g_GameBuiltinConsoleOnly[" << m.builtins.size() + 1 << "] = {";
    for (size_t i = 0; i < m.builtins.size(); ++i) o << (i % 40 == 0 ? "\n    " : " ") << (m.consoleOnly[i] ? 1 : 0) << ",";
    o << "\n    false};\n\n";

    o << "void Game_FillLink(CodeLinkRecord* record) {\n"
         "    record->embeddedImage = nullptr;\n"
         "    record->embeddedLength = 0;\n"
         "    record->globalCount = kGameVariableCount;\n"
         "    record->instanceCount = kGameVariableCount;\n"
         "    record->codeCount = kGameCodeRows;\n"
         "    record->variables = g_GameVariableRefs;\n"
         "    record->builtins = g_GameBuiltinRefs;\n"
         "    record->functions = g_GameCodeTable;\n"
         "    record->traceHead = &g_traceHead;\n"
         "}\n";
    return o.str();
}

// One kind of asset's indices as constants in game::<kind>, so no index is typed by hand.
void WriteAssetNames(std::ostringstream& o, const char* kind, const std::vector<std::pair<std::string, int>>& names) {
    o << "// The " << kind << "s' indices by their manifest names.\n";
    o << "namespace game::" << kind << " {\n";
    for (const auto& [name, index] : names) o << "inline constexpr int32_t " << Ident(name) << " = " << index << ";\n";
    o << "}  // namespace game::" << kind << "\n";
}

std::string WriteRefsHeader(const Manifest& m) {
    std::ostringstream o;
    o << "// Generated by gametable from game/manifest; do not edit.\n"
         "// The game's code table: its rows, the variable and built-in reference\n"
         "// entries by name (bound at load: a variable's slot becomes its id, a\n"
         "// built-in's index its call index) and the script rows by name.\n"
         "#pragma once\n\n"
         "#include <cstdint>\n\n"
         "#include \"engine/code/Calls.h\"\n"
         "#include \"engine/datafile/CodeLink.h\"\n\n";
    o << "inline constexpr int32_t kGameCodeRows = " << kCodeRows << ";\n";
    o << "inline constexpr int32_t kGameScriptRows = " << kScriptRows << ";\n";
    o << "inline constexpr int32_t kGameVariableCount = " << m.variables.size() << ";\n";
    o << "inline constexpr int32_t kGameBuiltinVariableCount = " << m.builtinVariables.size() << ";\n";
    o << "inline constexpr int32_t kGameBuiltinCount = " << m.builtins.size() << ";\n\n";
    o << "// Rows by code index; g_GameCodeRowDefined tells the rows with code from the placeholders.\n"
         "extern const ScriptTableEntry g_GameCodeTable[kGameCodeRows];\n"
         "extern const bool g_GameCodeRowDefined[kGameCodeRows];\n"
         "// Null-terminated, as the link record hands them over.\n"
         "extern VariableRefEntry* g_GameVariableRefs[];\n"
         "extern BuiltinRefEntry* g_GameBuiltinRefs[];\n"
         "// Parallel to g_GameBuiltinRefs: the built-in is called only on consoles.\n"
         "extern const bool g_GameBuiltinConsoleOnly[];\n\n"
         "// Writes the link record for the runner.\n"
         "void Game_FillLink(CodeLinkRecord* record);\n\n";
    o << "namespace game::var {\n";
    for (const auto& v : m.variables) o << "extern VariableRefEntry " << Ident(v) << ";\n";
    for (const auto& v : m.builtinVariables) o << "extern VariableRefEntry " << Ident(v) << ";\n";
    o << "}  // namespace game::var\n\n";
    o << "namespace game::builtin {\n";
    for (const auto& b : m.builtins) o << "extern BuiltinRefEntry " << Ident(b) << ";\n";
    o << "}  // namespace game::builtin\n\n";
    o << "// Script indices (rows) by name, without the tsl_Script_ prefix.\n";
    o << "namespace game::row {\n";
    for (int r = 0; r < kScriptRows; ++r) o << "inline constexpr int32_t " << Ident(m.rows[r].substr(11)) << " = " << r << ";\n";
    o << "}  // namespace game::row\n\n";
    o << "// Event rows by name, without the tsl_Object_ prefix (<object>_<event>_<number>);\n"
         "// spare rows (object Unused) have none.\n";
    o << "namespace game::event {\n";
    for (int r = kScriptRows; r < kCodeRows; ++r) {
        if (m.rows[r].rfind(kUnusedEventPrefix, 0) == 0) continue;
        o << "inline constexpr int32_t " << Ident(m.rows[r].substr(11)) << " = " << r << ";\n";
    }
    o << "}  // namespace game::event\n\n";
    WriteAssetNames(o, "object", m.objects);
    return o.str();
}

std::string WriteMediaHeader(const Manifest& m) {
    std::ostringstream o;
    o << "// Generated by gametable from game/manifest; do not edit.\n"
         "// The sprites' and sounds' indices by their manifest names, apart from the\n"
         "// code table's header: few files name them, and every file reads that one.\n"
         "#pragma once\n\n"
         "#include <cstdint>\n\n";
    WriteAssetNames(o, "sprite", m.sprites);
    o << "\n";
    WriteAssetNames(o, "sound", m.sounds);
    o << "\n// The types of the constants, arrays and table columns that hold sprites',\n"
         "// sounds' or objects' indices: the build refuses a number typed in one.\n"
         "namespace game {\n"
         "using SpriteIndex = double;\n"
         "using SoundIndex = double;\n"
         "using ObjectIndex = double;\n"
         "}  // namespace game\n";
    return o.str();
}

}  // namespace gametable
