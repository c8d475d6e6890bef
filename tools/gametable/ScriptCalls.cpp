// The typed script entries: reads and checks the declarations of the scripts
// the game's code calls and writes each folder's header of entries.
#include "tools/gametable/ScriptCalls.h"

#include <cctype>
#include <set>
#include <sstream>

namespace gametable {

namespace {

const char* KindWord(ScriptParameter::Kind kind) {
    switch (kind) {
        case ScriptParameter::Kind::Text:
            return "text";
        case ScriptParameter::Kind::Value:
            return "value";
        default:
            return "number";
    }
}

bool ParseParameter(const std::string& word, ScriptParameter& p, std::string& why) {
    std::string name = word;
    if (!name.empty() && name.back() == '?') {
        p.optional = true;
        name.pop_back();
    }
    const size_t at = name.find('@');
    if (at != std::string::npos) {
        p.asset = AssetKindOf(name.substr(at + 1));
        if (p.asset == AssetKind::None) {
            why = "asset \"" + name.substr(at + 1) + "\" is none of sprite, sound and object";
            return false;
        }
        name = name.substr(0, at);
    }
    const size_t colon = name.find(':');
    if (colon != std::string::npos) {
        const std::string kind = name.substr(colon + 1);
        name = name.substr(0, colon);
        if (kind == "text") p.kind = ScriptParameter::Kind::Text;
        else if (kind == "value") p.kind = ScriptParameter::Kind::Value;
        else {
            why = "kind \"" + kind + "\" is none of text and value (a number says no kind)";
            return false;
        }
    }
    if (!IsIdentifier(name) || Ident(name) != name) {
        why = "\"" + name + "\" is no name a parameter can have";
        return false;
    }
    p.name = name;
    return true;
}

}  // namespace

bool ParseScriptCalls(const std::string& text, const std::string& file, std::vector<ScriptCall>& out,
                      std::string& error) {
    std::string faults;
    bool header = true;
    for (const auto& [number, line] : TableLines(text)) {
        if (header) {
            header = false;
            continue;
        }
        const std::string where = file + ":" + std::to_string(number) + ": ";
        const std::vector<std::string> fields = SplitTabs(line);
        if (fields.size() < 2 || fields.size() > 3) {
            faults += where + "a declaration is a folder, a script and its parameters, apart by tabs\n";
            continue;
        }
        ScriptCall c;
        c.folder = fields[0];
        c.script = fields[1];
        c.line = number;
        if (!IsIdentifier(c.folder)) faults += where + "\"" + c.folder + "\" is no game folder\n";
        if (!IsIdentifier(c.script)) faults += where + "\"" + c.script + "\" is no script name\n";
        std::istringstream words(fields.size() == 3 ? fields[2] : "");
        std::string word;
        std::set<std::string> names;
        bool leftOut = false;
        while (words >> word) {
            ScriptParameter p;
            std::string why;
            if (!ParseParameter(word, p, why)) {
                faults += where + c.script + ": " + why + "\n";
                continue;
            }
            if (!names.insert(p.name).second) faults += where + c.script + ": parameter " + p.name + " named twice\n";
            if (leftOut && !p.optional)
                faults += where + c.script + ": parameter " + p.name +
                          " must be given, but one before it may be left out: only the last ones may\n";
            leftOut = leftOut || p.optional;
            c.parameters.push_back(p);
        }
        out.push_back(std::move(c));
    }
    if (!faults.empty()) {
        error = faults;
        return false;
    }
    return true;
}

bool CheckScriptCalls(const Manifest& m, const Definitions& found, const std::vector<ScriptCall>& calls,
                      std::string& error) {
    std::set<std::string> rows;
    for (int r = 0; r < kScriptRows && r < int(m.rows.size()); ++r) rows.insert(m.rows[r]);
    std::string faults;
    std::set<std::string> declared;
    for (const ScriptCall& c : calls) {
        const std::string where = "script_calls.tsv:" + std::to_string(c.line) + ": ";
        const std::string function = "tsl_Script_" + c.script;
        if (!declared.insert(c.script).second) faults += where + c.script + " is declared twice\n";
        if (!rows.count(function)) {
            faults += where + c.script + " is no script row of scripts.tsv\n";
            continue;
        }
        const auto defined = found.find(function);
        if (defined == found.end()) continue;  // a row without code is refused on its own
        const std::string folder = "game/" + c.folder + "/";
        for (const std::string& path : defined->second)
            if (path.find(folder) == std::string::npos)
                faults += where + c.script + " is defined in " + path + ", not in " + folder +
                          ": its entry goes in the namespace of the folder that defines it\n";
    }
    if (!faults.empty()) {
        error = faults;
        return false;
    }
    return true;
}

std::string ScriptCallsHeaderName(const std::string& folder) {
    std::string name;
    bool up = true;
    for (const char ch : folder) {
        if (ch == '_') {
            up = true;
            continue;
        }
        name += up ? char(std::toupper(static_cast<unsigned char>(ch))) : ch;
        up = false;
    }
    return name + "Calls.h";
}

namespace {

const char* ArgType(const ScriptParameter& p) {
    switch (p.kind) {
        case ScriptParameter::Kind::Text:
            return "script::TextArg";
        case ScriptParameter::Kind::Value:
            return "script::ValueArg";
        default:
            return "script::RealArg";
    }
}

void WriteEntry(std::ostringstream& o, const ScriptCall& c) {
    const std::string& s = c.script;
    o << "// tsl_Script_" << s << "(";
    for (size_t i = 0; i < c.parameters.size(); ++i) {
        const ScriptParameter& p = c.parameters[i];
        o << (i ? ", " : "") << p.name;
        if (p.kind != ScriptParameter::Kind::Real) o << ": " << KindWord(p.kind);
        if (p.asset != AssetKind::None) o << ", a " << AssetWord(p.asset);
        if (p.optional) o << " (may be left out)";
    }
    o << ")\n";
    std::string passed;
    for (const ScriptParameter& p : c.parameters) passed += ", a." + p.name;
    std::string args;
    if (!c.parameters.empty()) {
        bool allOptional = true;
        for (const ScriptParameter& p : c.parameters) allOptional = allOptional && p.optional;
        o << "struct " << s << "Args {\n";
        for (const ScriptParameter& p : c.parameters) {
            if (p.optional) o << "    script::Optional<" << ArgType(p) << "> " << p.name << ";\n";
            else o << "    " << ArgType(p) << " " << p.name << ";\n";
        }
        o << "};\n";
        args = std::string(", const ") + s + "Args& a" + (allOptional ? " = {}" : "");
    }
    o << "inline ScriptValue& " << s << "(CInstance* self, CInstance* other, script::Value& result" << args
      << ") {\n    return script::CallRow(self, other, result, game::row::" << s << passed << ");\n}\n";
    o << "inline double " << s << "(CInstance* self, CInstance* other" << args
      << ") {\n    return script::CallRowReal(self, other, game::row::" << s << passed << ");\n}\n";
    if (c.parameters.empty()) return;
    o << "class " << s << "Params : public script::Params {\npublic:\n    using Params::Params;\n";
    for (size_t i = 0; i < c.parameters.size(); ++i) {
        const ScriptParameter& p = c.parameters[i];
        switch (p.kind) {
            case ScriptParameter::Kind::Text:
                o << "    const char* " << p.name << "() const { return Text(" << i << "); }\n";
                break;
            case ScriptParameter::Kind::Value:
                o << "    const ScriptValue* " << p.name << "() const { return At(" << i << "); }\n";
                o << "    double " << p.name << "_real(double missing = 0) const { return Real(" << i
                  << ", missing); }\n";
                break;
            default:
                o << "    double " << p.name << "(double missing = 0) const { return Real(" << i << ", missing); }\n";
                break;
        }
        if (p.kind != ScriptParameter::Kind::Value)
            o << "    const ScriptValue* " << p.name << "_value() const { return At(" << i << "); }\n";
    }
    o << "};\n";
}

}  // namespace

std::map<std::string, std::string> WriteScriptCallHeaders(const std::vector<ScriptCall>& calls) {
    std::map<std::string, std::vector<const ScriptCall*>> byFolder;
    for (const ScriptCall& c : calls) byFolder[c.folder].push_back(&c);
    std::map<std::string, std::string> out;
    for (const auto& [folder, list] : byFolder) {
        std::ostringstream o;
        o << "// Generated by gametable from game/manifest/script_calls.tsv; do not edit.\n"
             "// The typed entries of the scripts game/"
          << folder
          << "/ defines: a call names its arguments\n"
             "// (combat::HitEnemy(self, other, r, {.enemy = e, .damage = d, ...})), each of\n"
             "// its parameter's kind, in the declared order; it runs the script through\n"
             "// the runtime's call by index. A definition reads them through its Params.\n"
             "#pragma once\n\n"
             "#include \"game/GameCodeRefs.h\"\n"
             "#include \"game/common/ScriptCalls.h\"\n\n"
             "namespace "
          << folder << " {\n\n";
        for (const ScriptCall* c : list) {
            WriteEntry(o, *c);
            o << "\n";
        }
        o << "}  // namespace " << folder << "\n";
        out[ScriptCallsHeaderName(folder)] = o.str();
    }
    return out;
}

void AddScriptAssetParameters(const std::vector<ScriptCall>& calls, AssetRules& rules) {
    for (const ScriptCall& c : calls) {
        bool any = false;
        for (const ScriptParameter& p : c.parameters) any = any || p.asset != AssetKind::None;
        if (!any) continue;
        auto& params = rules.scriptParameters[c.script];
        for (const ScriptParameter& p : c.parameters) params.emplace_back(p.name, p.asset);
    }
}

}  // namespace gametable
