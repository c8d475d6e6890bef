// The check of a save file's bytes, one rule per kind of line. A line is
// whole when its text is complete and a line end closes it: LF, CR LF or a
// CR alone (the file's last byte too), as the reader takes it. A line holding
// a NUL is dropped, and so is one the reader would join to the next (no '='
// in it, a section head without its ']' or with more after it, a key with no
// name), a key line whose quoted value lost its closing quote and one the
// reader drops (nothing but blanks or a comment after its '='). A key's name
// is the one the reader reads. The last line without its line end is whole
// only when it is a key whose quoted value reached its closing quote; any
// other was cut and is dropped. A dropped line that is not a head leaves the
// lines after it in their section; after a dropped head (a line with a ']'
// and no '=' too, which lost its '[') their section is not known. Each key of
// the game's goes to its own section wherever it stood: where its section is not
// known, before any head, under a head that is none of the game's or under
// another of the game's. A key that is not the game's stays under the head
// it stood under, and is left to the copy where that is not known. A section
// or a key given twice is kept once, where it first stood; a key under its
// own head is never replaced by one put there from elsewhere, and of a key's
// lines that stood alike the last whose value the reader takes as it stands
// is kept (the later, as the reader reads it, where it takes each).
#include "game/controller/SaveFileCheck.h"

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "game/common/CollectibleKeys.h"
#include "game/common/SaveFileKeys.h"

namespace controller::savecheck {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimmedFront(std::string_view text) {
    size_t first = 0;
    while (first < text.size() && IsBlank(text[first])) ++first;
    return text.substr(first);
}

bool IsComment(std::string_view body) { return !body.empty() && (body[0] == '#' || body[0] == ';'); }

// What the ini reader drops at the end of a key's name: its blanks, the
// comment marks among them.
bool IsNameEndBlank(char c) { return IsBlank(c) || c == '#' || c == ';'; }

// The name of the key a line holds as the ini reader takes it: the text
// before its '=', blanks before it dropped, and those after it with the
// comment marks among them.
std::string_view KeyOf(std::string_view line) {
    line = TrimmedFront(line);
    size_t end = line.find('=');
    while (end > 0 && IsNameEndBlank(line[end - 1])) --end;
    return line.substr(0, end);
}

// A key line's value, from its first character after the '=' and blanks.
std::string_view ValueOf(std::string_view body) { return TrimmedFront(body.substr(body.find('=') + 1)); }

bool IsQuote(char c) { return c == '"' || c == '\''; }

// Whether the value of a key line is all there: a quoted value ends at its
// closing quote (the reader stops a value at the line end when none comes).
bool ValueComplete(std::string_view body) {
    const std::string_view value = ValueOf(body);
    return value.empty() || !IsQuote(value[0]) || value.find(value[0], 1) != std::string_view::npos;
}

// Whether a key line's value is quoted and reaches its closing quote, so
// that it is whole without the line end after it.
bool ValueClosed(std::string_view body) {
    const std::string_view value = ValueOf(body);
    return !value.empty() && IsQuote(value[0]) && value.find(value[0], 1) != std::string_view::npos;
}

// The sections the game writes: those of its keys.
bool IsGameSection(std::string_view name) {
    bool found = name == collectible_keys::kStatSection;
    save_keys::EachKey([&](const auto& k) { found = found || name == k.section; });
    collectible_keys::EachFamily([&](const collectible_keys::Family& f) { found = found || name == f.section; });
    return found;
}

// Whether a line that holds a NUL or no key was a section head: it starts as
// one, or it holds a ']' and no '=' (its '[' was lost).
bool WasHead(std::string_view body) {
    return (!body.empty() && body[0] == '[') ||
           (body.find(']') != std::string_view::npos && body.find('=') == std::string_view::npos);
}

// The kinds of line the check tells apart, each with a rule of its own.
enum class LineKind {
    kNul,         // holds a NUL
    kBlank,       // empty, blanks only, or a comment
    kHead,        // a section head, a comment after it or not
    kBrokenHead,  // a head without its ']', with no name, or with more after it
    kNoKey,       // no '=', or no name before it
    kNoValue,     // a key with nothing but blanks or a comment after its '=', which the reader drops
    kCutValue,    // a key whose quoted value lost its closing quote
    kKey,         // a key and its value
    kCut,         // the last line, without its line end, and not a key whose quoted value is closed
};

LineKind KindOf(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) return LineKind::kNul;
    const std::string_view body = TrimmedFront(text);
    if (body.empty() || IsComment(body)) return LineKind::kBlank;
    if (body[0] == '[') {
        const size_t close = body.find(']');
        if (close == std::string_view::npos || close == 1) return LineKind::kBrokenHead;
        const std::string_view rest = TrimmedFront(body.substr(close + 1));
        return rest.empty() || IsComment(rest) ? LineKind::kHead : LineKind::kBrokenHead;
    }
    if (body.find('=') == std::string_view::npos || KeyOf(body).empty()) return LineKind::kNoKey;
    const std::string_view value = ValueOf(body);
    if (value.empty() || IsComment(value)) return LineKind::kNoValue;
    return ValueComplete(body) ? LineKind::kKey : LineKind::kCutValue;
}

// The kind of the file's last line when no line end closes it: only a key
// whose quoted value reached its closing quote is whole (the reader ends
// the value there); any other such line was cut.
LineKind KindOfUnended(std::string_view text) {
    const LineKind kind = KindOf(text);
    return kind == LineKind::kKey && ValueClosed(TrimmedFront(text)) ? kind : LineKind::kCut;
}

// A line of the file: where its text lies in the bytes (its line end apart)
// and the line end it had, "\r\n" or "\n" (a CR alone, and none at the
// file's end, is written "\r\n").
struct Line {
    size_t at = 0;
    size_t length = 0;
    bool crlf = true;
    bool ended = true;
};

// Where a key's line is among its section's lines, and whether it stood
// under the section's own head (else it was put there by its key).
struct KeyPlace {
    size_t line = 0;
    bool own = true;
};

// A section as the text gives it: its head line (none when its lines were
// put there by their keys and no head of its own came), its lines in order,
// and where each key's line is among them. A head that is none of the
// game's is foreign; it may have given keys of the game's to their own
// sections.
struct Section {
    std::string_view name;
    bool hasHead = false;
    bool foreign = false;
    bool gaveKeys = false;
    Line head;
    std::vector<Line> lines;
    std::unordered_map<std::string_view, KeyPlace> keys;
};

constexpr size_t kNoSection = ~size_t(0);

class ByteCheck {
public:
    ByteCheck(const std::string& bytes, KeyRules& rules) : bytes_(bytes), rules_(rules) {}

    Checked Run() {
        checked_.damaged = bytes_.empty();
        // The reader skips a byte-order mark at the start.
        if (bytes_.compare(0, 3, "\xEF\xBB\xBF") == 0) at_ = 3;
        Line line;
        while (NextLine(line)) {
            const std::string_view text = TextOf(line);
            const LineKind kind = line.ended ? KindOf(text) : KindOfUnended(text);
            (this->*kRules[static_cast<size_t>(kind)])(line, TrimmedFront(text));
        }
        Write();
        return checked_;
    }

private:
    // The next line and its line end; false at the end of the bytes. The
    // game ends every line it writes, the last too, so a last line without
    // its line end is damage, whole or cut. A CR alone ends a line, as the
    // reader takes it, but the game never writes one.
    bool NextLine(Line& line) {
        if (at_ >= bytes_.size()) return false;
        const size_t end = bytes_.find_first_of("\r\n", at_);
        if (end == std::string::npos) {
            Damage();
            line = Line{at_, bytes_.size() - at_, true, false};
            at_ = bytes_.size();
            return true;
        }
        line = Line{at_, end - at_, bytes_[end] == '\r', true};
        const bool crAlone = line.crlf && (end + 1 == bytes_.size() || bytes_[end + 1] != '\n');
        if (crAlone) Damage();
        at_ = end + (line.crlf && !crAlone ? 2 : 1);
        return true;
    }

    // A NUL: the line is dropped. Where it was a head, what section the
    // lines after it belong to is not known; else they stay in theirs.
    void Nul(const Line&, std::string_view body) {
        Damage();
        if (WasHead(body)) LoseSection();
    }
    // Kept with its section, where that is known.
    void Blank(const Line& line, std::string_view) {
        if (current_ != kNoSection) sections_[current_].lines.push_back(line);
    }
    // Opens its section; a section's second head is damage, and its lines
    // join the first's.
    void Head(const Line& line, std::string_view body) {
        current_ = Named(body.substr(1, body.find(']') - 1));
        Section& s = sections_[current_];
        if (s.hasHead) {
            Damage();
        } else {
            s.head = line;
            s.foreign = !IsGameSection(s.name);
        }
        s.hasHead = true;
    }
    // The reader would take the lines after it into its name or a key's.
    void BrokenHead(const Line&, std::string_view) {
        Damage();
        LoseSection();
    }
    // The reader would join it to the next line. The section goes on, but
    // after what was a head that lost its '[' it is not known.
    void NoKey(const Line&, std::string_view body) {
        Damage();
        if (WasHead(body)) LoseSection();
    }
    // The reader drops the key (the game never writes one so); the section
    // goes on.
    void NoValue(const Line&, std::string_view) { Damage(); }
    // Its line was cut or joined; the section goes on.
    void CutValue(const Line&, std::string_view) { Damage(); }
    // The cut last line (its damage is told where its line end was missed).
    void Cut(const Line&, std::string_view) {}
    // A key of the game's goes to its own section; any other key stays in
    // its section, and is left to the copy where that is not known.
    void Key(const Line& line, std::string_view body) {
        const std::string_view key = KeyOf(body);
        const char* home = rules_.SectionOf(key);
        if (!home && current_ == kNoSection) {
            Damage();
            return;
        }
        size_t section = current_;
        bool own = true;
        if (home && (section == kNoSection || sections_[section].name != home)) {
            Damage();
            if (section != kNoSection) sections_[section].gaveKeys = true;
            section = Named(home);
            own = false;
        }
        checked_.holdsGameKey = checked_.holdsGameKey || home != nullptr;
        Place(sections_[section], key, line, own);
    }

    using Rule = void (ByteCheck::*)(const Line& line, std::string_view body);
    // One rule per kind of line, in the order of LineKind.
    static constexpr Rule kRules[] = {&ByteCheck::Nul,     &ByteCheck::Blank,    &ByteCheck::Head,
                                      &ByteCheck::BrokenHead, &ByteCheck::NoKey,   &ByteCheck::NoValue,
                                      &ByteCheck::CutValue, &ByteCheck::Key,      &ByteCheck::Cut};

    // A key given twice in a section is damage and is kept once, where it
    // first stood. A line under the section's own head is never replaced by
    // one from elsewhere; of two that stood alike the later is kept, as the
    // reader reads it, unless its value is one the reader would not take
    // and the earlier's is.
    void Place(Section& s, std::string_view key, const Line& line, bool own) {
        const auto [place, fresh] = s.keys.emplace(key, KeyPlace{s.lines.size(), own});
        if (fresh) {
            s.lines.push_back(line);
            return;
        }
        Damage();
        KeyPlace& kept = place->second;
        const bool later = own != kept.own ? own
                                           : rules_.Usable(key, TextOf(line)) ||
                                                 !rules_.Usable(key, TextOf(s.lines[kept.line]));
        if (later) {
            s.lines[kept.line] = line;
            kept.own = own;
        }
    }

    std::string_view TextOf(const Line& line) const { return std::string_view(bytes_.data() + line.at, line.length); }

    // The sections as they are to be read, each once. A head that is none of
    // the game's but held only the game's keys (one of the game's heads
    // misspelt, whose keys went home) is left out.
    void Write() {
        const auto put = [&](const Line& l) {
            checked_.text.append(bytes_, l.at, l.length).append(l.crlf ? "\r\n" : "\n");
        };
        for (const Section& s : sections_) {
            if (s.foreign && s.gaveKeys && s.keys.empty()) continue;
            if (s.hasHead)
                put(s.head);
            else
                checked_.text.append("[").append(s.name).append("]\r\n");
            for (const Line& l : s.lines) put(l);
        }
    }

    size_t Named(std::string_view name) {
        const auto [place, fresh] = byName_.emplace(name, sections_.size());
        if (fresh) sections_.push_back(Section{name, false, false, false, {}, {}, {}});
        return place->second;
    }
    void Damage() { checked_.damaged = true; }
    void LoseSection() { current_ = kNoSection; }

    const std::string& bytes_;
    KeyRules& rules_;
    Checked checked_;
    std::vector<Section> sections_;
    std::unordered_map<std::string_view, size_t> byName_;
    size_t current_ = kNoSection;  // the section of the next lines; not known
    size_t at_ = 0;
};

}  // namespace

Checked CheckBytes(const std::string& bytes, KeyRules& rules) { return ByteCheck(bytes, rules).Run(); }

}  // namespace controller::savecheck
