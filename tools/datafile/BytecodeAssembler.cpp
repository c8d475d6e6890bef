// Assembles listing mnemonics into bytecode words and the link sites of the
// code chunks.
#include "tools/datafile/BytecodeAssembler.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <set>

#include "engine/code/VariableNames.h"
#include "engine/variable/BuiltinVariablesRegister.h"
#include "engine/vm/Instruction.h"
#include "tools/datafile/ZnDebugWriter.h"

namespace {

// Turns listing text into bytecode in one forward pass, then merges the result into a link
// description. Bytecode_Assemble feeds lines to an Assembler, which appends words to the result
// and notes where strings, functions and variables are named; branches to labels wait until
// Finish, when the label offsets are known. A problem in the text is thrown as a Fail and becomes
// an error carrying the line number. Bytecode_AddEntry then gives the noted names their records
// and slots, and Bytecode_ToOldNumbering can rewrite finished words for the older opcode table.
struct Fail {
    // The reason without a line number; Bytecode_Assemble puts the current m_line in front when it
    // catches the throw.
    std::string text;
};

// Returns a view into the caller's text, not a copy. Dropping '\r' matters for CRLF text, because
// lines are split at '\n' alone.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool IsIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
// Tells names from numbers in branch targets and call operands: a digit cannot start a name, so
// "loop" is a label and "16" an offset. Empty text is no name.
bool IsIdent(std::string_view s) {
    if (s.empty() || !IsIdentStart(s[0])) return false;
    for (char c : s)
        if (!IsIdentChar(c)) return false;
    return true;
}

// Whole-text integer in decimal or 0x hexadecimal, with an optional sign.
std::optional<int64_t> ParseInt(std::string_view s) {
    if (s.empty()) return std::nullopt;
    // strtoull needs a terminated string, which a view does not promise.
    const std::string t(s);
    // strtoull sets errno on overflow but does not clear it on success, so a stale value would
    // look like a failure.
    errno = 0;
    char* end = nullptr;
    const bool neg = t[0] == '-';
    const char* digits = t.c_str() + ((t[0] == '-' || t[0] == '+') ? 1 : 0);
    // strtoull would skip blanks and take a sign of its own, so "- 5" and "--5" are refused before
    // it runs.
    if (*digits == '\0' || *digits == '-' || *digits == '+' || *digits == ' ') return std::nullopt;
    // Decimal unless "0x": a leading zero is no octal mark here.
    const bool hex = digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
    if (hex && (digits[2] == '\0' || digits[2] == '-' || digits[2] == '+' || digits[2] == ' ')) return std::nullopt;
    // The magnitude is read as unsigned, so a value with bit 63 set parses too: 0xFFFFFFFFFFFFFFFF
    // comes back as -1.
    const unsigned long long v = std::strtoull(hex ? digits + 2 : digits, &end, hex ? 16 : 10);
    // errno catches values past 64 bits; a leftover character, such as the "x" in "12x", leaves
    // end short of the terminator.
    if (errno != 0 || *end != '\0') return std::nullopt;
    if (neg) {
        // 2^63 is the largest magnitude a negative number may have. Subtracting in unsigned
        // arithmetic yields INT64_MIN for it without signed overflow.
        if (v > 0x8000000000000000ull) return std::nullopt;
        return static_cast<int64_t>(0 - v);
    }
    return static_cast<int64_t>(v);
}

// Takes whatever strtod takes, exponents included, provided the whole text is used up. An
// overflowing number such as 1e999 yields infinity.
std::optional<double> ParseReal(std::string_view s) {
    if (s.empty()) return std::nullopt;
    const std::string t(s);
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (end == t.c_str() || *end != '\0') return std::nullopt;
    return v;
}

std::string Quote(std::string_view s) { return "\"" + std::string(s) + "\""; }

// A double-quoted text with \" \\ \n \t escapes; the rest of the line after it
// must be empty.
std::string ParseQuoted(std::string_view s) {
    if (s.size() < 2 || s.front() != '"') throw Fail{"expects a quoted text, not " + Quote(s)};
    std::string out;
    size_t i = 1;
    // Stops at the first quote that is not escaped; the escape branch steps over two characters,
    // so \" does not end the text.
    for (; i < s.size() && s[i] != '"'; ++i) {
        char c = s[i];
        // A backslash as the very last character is copied as it stands; the missing closing quote
        // is then reported after the loop.
        if (c == '\\' && i + 1 < s.size()) {
            c = s[++i];
            if (c == 'n') c = '\n';
            else if (c == 't') c = '\t';
            else if (c == 'r') c = '\r';
            else if (c != '"' && c != '\\') throw Fail{std::string("unknown escape \\") + c};
        }
        out.push_back(c);
    }
    if (i >= s.size()) throw Fail{"unterminated text " + std::string(s)};
    if (!Trim(s.substr(i + 1)).empty()) throw Fail{"unexpected " + Quote(Trim(s.substr(i + 1))) + " after the text"};
    return out;
}

// Both bounds are inclusive. Callers that store raw bits pass a signed minimum with an unsigned
// maximum, so -1 and 0xFFFFFFFF both pass and give the same 32-bit word.
int64_t RequireInt(std::string_view s, int64_t lo, int64_t hi, const char* what) {
    const auto v = ParseInt(s);
    if (!v) throw Fail{std::string(what) + " expects an integer, not " + Quote(s)};
    if (*v < lo || *v > hi) throw Fail{std::string(what) + " " + std::string(s) + " is out of range"};
    return *v;
}

// Maps a selector word to the negative number stored in the instruction. "stack" is absent because
// Variable handles it without a number.
struct Selector {
    const char* name;
    int32_t value;
};
constexpr Selector kSelectors[] = {{"self", -1},   {"other", -2},   {"all", -3},  {"noone", -4},
                                   {"global", -5}, {"builtin", -6}, {"local", -7}};

constexpr const char* kCompareKinds[] = {"lt", "le", "eq", "ne", "ge", "gt"};  // kinds 1 to 6

// A branch to a label, queued until Finish. Backward branches wait here too, although their label
// is already known.
struct PendingBranch {
    uint32_t offset;
    std::string label;
    // Put back into m_line by Finish, so an unknown label is reported where it was used and not at
    // the end of the text.
    int line;
};

// Holds the state of one pass over one text. Line must get the lines in order, because label
// offsets come from the code size so far, and Finish must run last, once no more labels can
// appear. Both throw Fail, after which the code may end in a half-built instruction.
class Assembler {
public:
    Assembler(AsmResult* r, const AsmStringIndex& strings) : m_r(r), m_strings(strings) {}

    void Line(std::string_view line) {
        // Comments end the line, except inside a quoted text.
        bool quoted = false;
        // Skipping the character after a backslash keeps an escaped quote from closing the text.
        // In push.s "a\";b" ; note, the first ';' stays and the second one cuts the line.
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\\' && quoted) {
                ++i;
            } else if (line[i] == '"') {
                quoted = !quoted;
            } else if (line[i] == ';' && !quoted) {
                line = line.substr(0, i);
                break;
            }
        }
        line = Trim(line);
        // Leading labels.
        for (;;) {
            // A label is an identifier with ':' directly behind it. The loop lets several stand
            // before one instruction, and they then share its offset.
            size_t n = 0;
            while (n < line.size() && IsIdentChar(line[n])) ++n;
            if (n == 0 || n >= line.size() || line[n] != ':' || !IsIdentStart(line[0])) break;
            const std::string label(line.substr(0, n));
            // The offset is the current code size, which is where the next word will go. A label
            // after the last instruction therefore gets the length of the code.
            if (!m_labels.emplace(label, Offset()).second) throw Fail{"label " + Quote(label) + " is defined twice"};
            line = Trim(line.substr(n + 1));
        }
        if (line.empty()) return;
        size_t space = 0;
        while (space < line.size() && line[space] != ' ' && line[space] != '\t') ++space;
        const std::string_view head = line.substr(0, space);
        const std::string_view rest = Trim(line.substr(space));
        // The line is trimmed and not empty here, so head has at least one character.
        if (head[0] == '.') {
            Directive(head, rest);
        } else {
            Instruction(head, rest);
        }
    }

    void Finish() {
        for (const PendingBranch& b : m_branches) {
            m_line = b.line;
            auto it = m_labels.find(b.label);
            if (it == m_labels.end()) throw Fail{"unknown label " + Quote(b.label)};
            SetBranch(b.offset, it->second);
        }
    }

    // The line being read, counted from 1 by Bytecode_Assemble; error messages quote it.
    int m_line = 0;

private:
    // Code grows by whole 32-bit words, so this is a multiple of 4, as branch distances require.
    uint32_t Offset() const { return static_cast<uint32_t>(m_r->code.size()); }

    // Stores the least significant byte first whatever the host's order: 0x11223344 becomes 44 33
    // 22 11.
    void Emit32(uint32_t v) {
        for (int i = 0; i < 4; ++i) m_r->code.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void Emit64(uint64_t v) {
        Emit32(static_cast<uint32_t>(v));
        Emit32(static_cast<uint32_t>(v >> 32));
    }
    // Overwrites a word that is already in the code; all four bytes from `at` must exist.
    void Patch32(uint32_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) m_r->code[at + size_t(i)] = static_cast<uint8_t>(v >> (8 * i));
    }
    uint32_t Word(uint32_t at) const { return VM_ReadU32(m_r->code.data() + at); }

    // Distance is counted in words from the branch itself, not from the word after it. A branch at
    // 16 to target 8 stores -2, which is 0x7FFFFE in the low 23 bits. The mask keeps the opcode
    // and bit 23, so pushenv's value flag survives the patch.
    void SetBranch(uint32_t at, int64_t target) {
        if (target % 4 != 0) throw Fail{"branch target " + std::to_string(target) + " is not a word offset"};
        const int64_t words = (target - int64_t(at)) / 4;
        if (!VM_BranchFits(words)) throw Fail{"branch target " + std::to_string(target) + " is out of reach"};
        Patch32(at, (Word(at) & 0xFF800000u) | (static_cast<uint32_t>(words) & 0x7FFFFFu));
    }

    void Directive(std::string_view head, std::string_view rest) {
        if (head == ".word") {
            Emit32(static_cast<uint32_t>(RequireInt(rest, INT32_MIN, UINT32_MAX, ".word")));
        } else if (head == ".line") {
            // Marks take no code space; they carry the offset of the next word. Whichever of line
            // and position was not given stays -1.
            m_r->lines.push_back({Offset(), static_cast<int32_t>(RequireInt(rest, 1, INT32_MAX, ".line")), -1});
        } else if (head == ".pos") {
            m_r->lines.push_back({Offset(), -1, static_cast<int32_t>(RequireInt(rest, 0, INT32_MAX, ".pos"))});
        } else {
            throw Fail{"unknown directive " + Quote(head)};
        }
    }

    // Splits "push.i.e" into the opcode byte and its type suffixes.
    void Decode(std::string_view head, uint8_t* opcode, int types[2]) {
        std::vector<std::string> parts;
        size_t start = 0;
        for (;;) {
            const size_t dot = head.find('.', start);
            parts.emplace_back(head.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
            if (dot == std::string_view::npos) break;
            start = dot + 1;
        }
        // A mnemonic that holds a dot ("push.i") is taken when the count of
        // the remaining suffixes fits it; otherwise the plain one is.
        std::string name = parts[0];
        size_t firstSuffix = 1;
        int op = -1;
        if (parts.size() >= 2) {
            const std::string dotted = parts[0] + "." + parts[1];
            const int dop = VM_OpcodeFromName(dotted.c_str());
            // The suffix count settles the reading. "push.i.e" leaves one suffix after "push.i"
            // and is taken as that mnemonic; "push.i" leaves none, so it falls back to "push" with
            // suffix "i".
            if (dop >= 0 && parts.size() - 2 == size_t(VM_SuffixCount(uint8_t(dop)))) {
                op = dop;
                name = dotted;
                firstSuffix = 2;
            }
        }
        if (op < 0) op = VM_OpcodeFromName(name.c_str());
        if (op < 0) throw Fail{"unknown mnemonic " + Quote(head)};
        const size_t want = size_t(VM_SuffixCount(uint8_t(op)));
        const size_t have = parts.size() - firstSuffix;
        // Exact agreement here also bounds the loop below: types has room for two entries, so
        // VM_SuffixCount must not return more than 2.
        if (have != want)
            throw Fail{Quote(name) + " takes " + std::to_string(want) + " type suffix" + (want == 1 ? "" : "es") +
                       ", not " + std::to_string(have) + " (" + Quote(head) + ")"};
        // Mnemonics with fewer than two suffixes leave zero in the unused type fields of the word.
        types[0] = types[1] = 0;
        for (size_t i = 0; i < have; ++i) {
            const std::string suffix = "." + parts[firstSuffix + i];
            const int t = VM_TypeFromSuffix(suffix.c_str());
            if (t < 0) throw Fail{"unknown type suffix " + Quote(suffix) + " in " + Quote(head)};
            types[i] = t;
        }
        // call by value has no operand; the type picks the form.
        if (op == VMOp_Call && types[0] == VMDataType_Variable) op = VMOp_CallV;
        *opcode = static_cast<uint8_t>(op);
    }

    void Instruction(std::string_view head, std::string_view rest) {
        uint8_t op = 0;
        int types[2];
        Decode(head, &op, types);
        const uint32_t at = Offset();
        const uint8_t type1 = uint8_t(types[0]), type2 = uint8_t(types[1]);

        // Branches go first because their low 23 bits hold a distance, leaving no room for type
        // codes or an immediate.
        if (op & kVMOpBranch) {
            Branch(op, rest, at);
            return;
        }
        uint32_t word = VM_MakeWord(op, type1, type2, 0);
        if (op & kVMOpHasOperand) {
            Operand(op, type1, word, rest, at);
            return;
        }
        // Words without an operand: the rest sets the immediate or the mode.
        if (!rest.empty()) {
            if (op == VMOp_Set) {
                // Comparison kind and mode share bits 8 to 15: "set.d.d ge" adds 5 << 8, or 0x500.
                word |= uint32_t(CompareKind(rest)) << 8;
            } else if (op == VMOp_Conv || (op >= VMOp_Mul && op <= VMOp_Shr)) {
                word |= uint32_t(RequireInt(rest, 0, 255, "the mode")) << 8;
            } else {
                // Signed and unsigned spellings meet in 16 bits: -1 and 65535 both store 0xFFFF.
                // The cast keeps a negative number's sign bits out of the types and opcode above.
                word |= static_cast<uint16_t>(RequireInt(rest, INT16_MIN, UINT16_MAX, "the immediate"));
            }
        }
        Emit32(word);
    }

    // Names give 1 to 6 by table position, so "lt" is 1. A number from 0 to 255 is taken as it is,
    // even when no name stands for it.
    int CompareKind(std::string_view s) {
        for (int k = 0; k < 6; ++k)
            if (s == kCompareKinds[k]) return k + 1;
        const auto v = ParseInt(s);
        if (!v || *v < 0 || *v > 255) throw Fail{"unknown comparison kind " + Quote(s)};
        return int(*v);
    }

    void Branch(uint8_t op, std::string_view rest, uint32_t at) {
        if (op == VMOp_Break) {
            if (!rest.empty()) throw Fail{"break takes no operand"};
            Emit32(kVMBreakpointWord);
            return;
        }
        if (op == VMOp_PopEnv && rest == "break") {
            // Bits 16-23 = 0xF0 leave the with-block without looping.
            Emit32((uint32_t{op} << 24) | 0x00F00000u);
            return;
        }
        uint32_t word = uint32_t{op} << 24;
        // "pushenv target value": the instance is a whole value on the stack (bit 23).
        if (op == VMOp_PushEnv && rest.size() > 6 && rest.substr(rest.size() - 6) == " value") {
            // " value" is six characters long, and the size test requires something before it:
            // "end value" leaves the target "end".
            rest = Trim(rest.substr(0, rest.size() - 6));
            word |= 1u << 23;
        }
        // The word goes out with a zero distance first, since SetBranch patches a word that is
        // already in the code.
        Emit32(word);
        if (rest.empty()) throw Fail{Quote(VM_OpcodeName(op)) + " needs a target"};
        if (IsIdent(rest)) {
            m_branches.push_back({at, std::string(rest), m_line});
            return;
        }
        // A number is a byte offset from the start of the block, not a distance from the branch.
        const auto target = ParseInt(rest);
        if (!target) throw Fail{"bad branch target " + Quote(rest)};
        SetBranch(at, *target);
    }

    // The type decides how the text is read and how much follows the instruction word: two words
    // for double and int64, one for float, int32, bool, variables and strings, and none where the
    // value sits in the immediate or the type takes no operand.
    void Operand(uint8_t op, uint8_t type1, uint32_t word, std::string_view rest, uint32_t at) {
        const char* name = VM_OpcodeName(op);
        auto need = [&] {
            if (rest.empty()) throw Fail{Quote(name) + " needs an operand"};
        };
        switch (type1) {
            case VMDataType_Double: {
                need();
                const auto v = ParseReal(rest);
                if (!v) throw Fail{"expects a number, not " + Quote(rest)};
                Emit32(word);
                uint64_t bits;
                // Copies the bit pattern without a numeric conversion: 1.5 becomes
                // 0x3FF8000000000000, whose low half is written first.
                std::memcpy(&bits, &*v, 8);
                Emit64(bits);
                return;
            }
            case VMDataType_Float: {
                need();
                const auto v = ParseReal(rest);
                if (!v) throw Fail{"expects a number, not " + Quote(rest)};
                // Read as a double and then narrowed, so the stored value is rounded to float
                // precision.
                const float f = static_cast<float>(*v);
                uint32_t bits;
                std::memcpy(&bits, &f, 4);
                Emit32(word);
                Emit32(bits);
                return;
            }
            case VMDataType_Int32:
                need();
                // A call packs its argument count into the instruction word, so it must branch off
                // before that word is emitted.
                if (op == VMOp_Call) {
                    Call(word, rest, at);
                    return;
                }
                Emit32(word);
                Emit32(static_cast<uint32_t>(RequireInt(rest, INT32_MIN, UINT32_MAX, "the operand")));
                return;
            case VMDataType_Int64: {
                need();
                const auto v = ParseInt(rest);
                if (!v) throw Fail{"expects an integer, not " + Quote(rest)};
                Emit32(word);
                Emit64(static_cast<uint64_t>(*v));
                return;
            }
            case VMDataType_Bool: {
                need();
                uint32_t v;
                if (rest == "true" || rest == "1") v = 1;
                else if (rest == "false" || rest == "0") v = 0;
                else throw Fail{"expects true or false, not " + Quote(rest)};
                Emit32(word);
                Emit32(v);
                return;
            }
            case VMDataType_Variable:
                need();
                Variable(word, rest, at);
                return;
            case VMDataType_String: {
                need();
                const std::string text = ParseQuoted(rest);
                Emit32(word);
                // Taken after the instruction word is out, so this site holds the offset of the
                // operand itself. Function and variable sites hold the instruction's offset
                // instead.
                m_r->stringSites.push_back({Offset(), text});
                Emit32(m_strings ? m_strings(text) : Position(&m_r->strings, text));
                return;
            }
            case VMDataType_DebugString: {
                need();
                const std::string text = ParseQuoted(rest);
                Emit32(word);
                Emit32(Position(&m_r->debugStrings, text));
                return;
            }
            case VMDataType_Error:
                need();
                // The value fills the low 16 bits of the instruction word, so no operand word
                // follows.
                Emit32(word | static_cast<uint16_t>(RequireInt(rest, INT16_MIN, UINT16_MAX, "the immediate")));
                return;
            default:
                if (!rest.empty()) throw Fail{"type " + Quote(VM_TypeSuffix(type1)) + " takes no operand"};
                Emit32(word);
                return;
        }
    }

    // Returns the position of a text in the list, appending it when new. A repeated text reuses
    // its first position, and positions already written into the code stay valid because nothing
    // is removed.
    static uint32_t Position(std::vector<std::string>* list, const std::string& text) {
        for (size_t i = 0; i < list->size(); ++i)
            if ((*list)[i] == text) return static_cast<uint32_t>(i);
        list->push_back(text);
        return static_cast<uint32_t>(list->size() - 1);
    }

    // "name(argc)" or "index(argc)".
    void Call(uint32_t word, std::string_view rest, uint32_t at) {
        const size_t open = rest.find('(');
        if (open == std::string_view::npos || rest.back() != ')')
            throw Fail{"call expects function(argument count), not " + Quote(rest)};
        const std::string_view fn = Trim(rest.substr(0, open));
        // Cuts out what lies between '(' and the final ')'. For "show_message(2)", 15 characters
        // with '(' at 12, this takes 1 character from position 13.
        const std::string_view argc = Trim(rest.substr(open + 1, rest.size() - open - 2));
        word |= static_cast<uint16_t>(RequireInt(argc, 0, UINT16_MAX, "the argument count"));
        Emit32(word);
        if (IsIdent(fn)) {
            // The site keeps the offset of the instruction word, while the zero emitted next is
            // the operand four bytes further on.
            m_r->functions.push_back({at, std::string(fn)});
            Emit32(0);  // the FUNC chain link, replaced by the index on load
            return;
        }
        Emit32(static_cast<uint32_t>(RequireInt(fn, INT32_MIN, INT32_MAX, "the function index")));
    }

    // "selector.name", "selector.name[]", "selector.#id", '~' before the name.
    void Variable(uint32_t word, std::string_view rest, uint32_t at) {
        // Searches backwards from '[' when there is one, or from the end of the text otherwise, so
        // a dot after the bracket is not mistaken for the separator. A dot in first place leaves
        // no selector and is refused.
        const size_t dot = rest.rfind('.', rest.find('['));
        if (dot == std::string_view::npos || dot == 0)
            throw Fail{"a variable is selector.name, not " + Quote(rest)};
        const std::string_view sel = rest.substr(0, dot);
        std::string_view name = rest.substr(dot + 1);
        uint32_t ref = 0;
        // The suffix comes off before the '~' prefix, so "local.~n[]" reduces to "n" with the
        // clearing flag set and kVarRefNoIndex left out.
        if (name.size() >= 2 && name.substr(name.size() - 2) == "[]") {
            name.remove_suffix(2);
        } else {
            ref |= kVarRefNoIndex;
        }
        if (!name.empty() && name[0] == '~') {
            ref |= kVarRefClearFlag;
            name.remove_prefix(1);
        }
        int64_t selector = -1;  // self's kind for an instance taken from the stack
        if (sel != "stack") {
            int64_t value = 0;
            bool known = false;
            for (const Selector& s : kSelectors)
                if (sel == s.name) {
                    value = s.value;
                    known = true;
                }
            if (!known) {
                const auto v = ParseInt(sel);
                if (!v) throw Fail{"unknown instance selector " + Quote(sel)};
                value = *v;
            }
            // Saved before the base is subtracted below, so the site keeps the selector as written
            // while the word gets the reduced value.
            selector = value;
            ref |= kVarRefSelectorInWord;
            // Instance ids do not fit in 16 bits, so the base moves into a flag. With a base of
            // 100000, 100003 is stored as 3 plus the flag.
            if (value >= kVMCallScriptBase) {
                ref |= kVarRefSelectorPlus100000;
                value -= kVMCallScriptBase;
            }
            if (value < INT16_MIN || value > INT16_MAX)
                throw Fail{"instance selector " + std::string(sel) + " is out of range"};
            // Two's complement in the low 16 bits: self, -1, becomes 0xFFFF. For "stack" these
            // bits stay zero and the selector flag stays unset.
            word |= static_cast<uint16_t>(value);
        }
        Emit32(word);
        // A raw id is written as the final operand and no site is recorded, so Bytecode_AddEntry
        // makes no variable record for it.
        if (!name.empty() && name[0] == '#') {
            const int64_t id = RequireInt(name.substr(1), 0, kVarRefIdMask, "the variable id");
            Emit32(ref | static_cast<uint32_t>(id));
            return;
        }
        if (!IsIdent(name)) throw Fail{"bad variable name " + Quote(name)};
        m_r->variables.push_back({at, std::string(name), static_cast<int32_t>(selector)});
        Emit32(ref);  // the low 28 bits are the VARI chain link, then the id
    }

    // Owned by the caller; code, sites and marks are appended as lines are read.
    AsmResult* m_r;
    // Held by reference, so the function must outlive the assembler. It does, since the assembler
    // is local to Bytecode_Assemble. An empty function selects the result's own string list.
    const AsmStringIndex& m_strings;
    // Label name to byte offset in the code; a name can be entered once.
    std::map<std::string, uint32_t> m_labels;
    std::vector<PendingBranch> m_branches;
};

}  // namespace

bool Bytecode_Assemble(std::string_view text, AsmResult* result, const AsmStringIndex& strings) {
    *result = AsmResult{};
    Assembler a(result, strings);
    try {
        size_t start = 0;
        // Using <= gives a text that is empty or ends in a newline one last empty line, which
        // emits nothing. After the final line start lies past the size and the loop ends.
        while (start <= text.size()) {
            ++a.m_line;
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            a.Line(text.substr(start, end - start));
            start = end + 1;
        }
        a.Finish();
    } catch (const Fail& f) {
        result->error = "line " + std::to_string(a.m_line) + ": " + f.text;
        return false;
    }
    return true;
}

namespace {
// Finds the record of that name or appends an empty one. The reference lasts until the list next
// grows, so callers use it at once.
template <typename Ref>
Ref& FindOrAdd(std::vector<Ref>* list, const std::string& name) {
    for (Ref& r : *list)
        if (r.name == name) return r;
    list->emplace_back();
    list->back().name = name;
    return list->back();
}

bool IsBuiltinVariable(const std::string& name) {
    // Built on the first call and kept for the life of the program, merging the three name blocks
    // into one set.
    static const std::set<std::string> names = [] {
        std::set<std::string> all;
        for (const auto block : {Variable_BuiltIn_InstanceNames, Variable_BuiltIn_GlobalNames,
                                 Variable_BuiltIn_PlatformNames}) {
            int32_t count = 0;
            const char* const* list = block(&count);
            for (int32_t i = 0; i < count; ++i) all.insert(list[i]);
        }
        return all;
    }();
    return names.count(name) > 0;
}

// The record of a global or instance variable: the one of that name and kind
// when there is one, else a new one in the kind's next free slot.
VariableRefDesc& SlotRecord(BytecodeLinkDesc* link, const std::string& name, int32_t kind) {
    // Ends up one past the highest index of this kind, not at the first gap: with indices 0 and 2
    // taken, a new name gets 3. Other kinds are numbered apart.
    int32_t next = 0;
    for (VariableRefDesc& v : link->variables) {
        if (v.kind != kind) continue;
        if (v.name == name) return v;
        if (v.index >= next) next = v.index + 1;
    }
    link->variables.push_back({name, kind, next, {}});
    return link->variables.back();
}

// Matches on name, kind and index together. A local "i" in slot 0 of two entries shares one
// record, while "i" in slot 1 of a third gets its own.
VariableRefDesc& ExactRecord(BytecodeLinkDesc* link, const std::string& name, int32_t kind, int32_t index) {
    for (VariableRefDesc& v : link->variables)
        if (v.name == name && v.kind == kind && v.index == index) return v;
    link->variables.push_back({name, kind, index, {}});
    return link->variables.back();
}

// The record a variable site links through, chosen by where its selector
// says the variable lives: locals by their slot in this entry (first use
// first), built-in variables by name, globals and instance variables by a
// slot of their own. The counts grow to hold every slot given.
VariableRefDesc& SiteRecord(BytecodeLinkDesc* link, BytecodeDesc& entry, const AsmSite& site) {
    if (site.selector == kVarKindLocal || site.selector == kVarKindLocalChain) {
        // If the name is not found, slot equals the old list size, which is exactly the position
        // the push below gives it.
        size_t slot = 0;
        while (slot < entry.localNames.size() && entry.localNames[slot] != site.name) ++slot;
        if (slot == entry.localNames.size()) entry.localNames.push_back(site.name);
        // Clamped because localsCount is 16 bits wide. The count is raised but not lowered, so a
        // larger number passed in by the caller stands.
        const size_t named = entry.localNames.size() < UINT16_MAX ? entry.localNames.size() : UINT16_MAX;
        if (named > entry.localsCount) entry.localsCount = static_cast<uint16_t>(named);
        // The description keeps the largest local count seen here, not a sum over entries.
        if (entry.localsCount > link->localCount) link->localCount = entry.localsCount;
        return ExactRecord(link, site.name, kVarKindLocal, static_cast<int32_t>(slot));
    }
    // Tested after locals and before globals, so a local may carry a built-in's name, whereas
    // "global.x" with a built-in x links as the built-in. The fixed index means one record serves
    // all its sites.
    if (IsBuiltinVariable(site.name)) return ExactRecord(link, site.name, kVarKindEither, kVarKindEither);
    const bool global = site.selector == kVarKindGlobal;
    VariableRefDesc& v = SlotRecord(link, site.name, global ? kVarKindGlobal : kVarKindSelf);
    int32_t& count = global ? link->globalCount : link->instanceCount;
    // Indices start at 0, so a slot of 4 needs a count of 5.
    if (v.index >= count) count = v.index + 1;
    return v;
}
}  // namespace

void Bytecode_AddEntry(BytecodeLinkDesc* link, const std::string& name, const AsmResult& code, uint16_t localsCount,
                       uint16_t argCount, const std::optional<std::string>& source) {
    BytecodeDesc e;
    e.name = name;
    e.code = code.code;
    e.localsCount = localsCount;
    e.argCount = argCount;
    e.strings = code.stringSites;
    if (source) {
        // Line marks are converted against the source text, so without a source they are dropped.
        e.source = source;
        for (const ZnDebugLine& l : ZnDebug_LinesFromMarks(code.lines, *source))
            e.debugLines.push_back({l.codeOffset, l.sourcePos});
    }
    link->entries.push_back(std::move(e));
    // SiteRecord adds local names and raises the local count, so it must work on the stored entry
    // and not on the moved-from `e`. The reference stays valid because no entry is added below.
    BytecodeDesc& entry = link->entries.back();
    for (const AsmSite& s : code.functions) FindOrAdd(&link->functions, s.name).sites.push_back({name, s.offset});
    // Sites come in code order, which is what numbers locals by first use.
    for (const AsmSite& s : code.variables) SiteRecord(link, entry, s).sites.push_back({name, s.offset});
}

bool Bytecode_AssembleEntry(BytecodeLinkDesc* link, const std::string& name, std::string_view text,
                            std::string* error, uint16_t localsCount, uint16_t argCount,
                            const std::optional<std::string>& source) {
    AsmResult r;
    // The link description is touched only after the text has assembled, so a failure leaves no
    // partial entry behind.
    if (!Bytecode_Assemble(text, &r)) {
        *error = name + ": " + r.error;
        return false;
    }
    Bytecode_AddEntry(link, name, r, localsCount, argCount, source);
    return true;
}

bool Bytecode_ToOldNumbering(std::vector<uint8_t>* code, std::string* error) {
    // Old slot for each current slot; -1 where the old numbering has none.
    static constexpr int8_t kOldSlot[32] = {0,  -1, -1, -1, -1, 1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                            12, 13, 14, 15, 16, -1, 23, 24, 25, 26, 27, 28, 29, 30, -1, 31};
    // Edits go into a copy that replaces the block after the loop, so an early return leaves the
    // input as it was.
    std::vector<uint8_t> out = *code;
    size_t at = 0;
    // Needs a full word; fewer than four bytes left at the end are copied unchanged.
    while (at + 4 <= out.size()) {
        const uint32_t word = VM_ReadU32(out.data() + at);
        const uint8_t op = VM_Opcode(word);
        int slot = kOldSlot[op & kVMOpSlotMask];
        if ((op & kVMOpSlotMask) == VMOp_Set) {
            const int kind = VM_Mode(word);
            // Current code has one comparison opcode with the kind in the mode byte; the old
            // numbering has an opcode per kind, in slots 17 to 22. "ge", kind 5, becomes slot 21.
            slot = kind >= 1 && kind <= 6 ? 16 + kind : -1;
        }
        if (slot < 0) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%08x", word);
            *error = std::string("the word ") + hex + " at " + std::to_string(at) + " has no form in the older numbering";
            return false;
        }
        // Keeps the top three opcode bits and the low 24 bits, so types, immediates and branch
        // distances carry over and the slot alone changes.
        const uint32_t old = (word & 0x00FFFFFFu) | (uint32_t{static_cast<uint8_t>((op & 0xE0) | slot)} << 24);
        for (int i = 0; i < 4; ++i) out[at + size_t(i)] = static_cast<uint8_t>(old >> (8 * i));
        // Steps by the length of the original word, read before the rewrite, so operand bytes are
        // skipped and not taken for opcodes.
        at += size_t(VM_InstructionLength(word));
    }
    *code = std::move(out);
    return true;
}
