// Ini file parsing, lookups, changes and the written text.
#include "engine/io/IniFile.h"


#include <cstdio>
#include <cstring>

#include "engine/code/IntegerHelpers.h"
#include "engine/io/LoadSavePaths.h"
#include "engine/platform/MemoryManager.h"

namespace {

// The source needs no NUL after the range, so names and values can be cut straight out of m_text.
// With n of 0 the source is not read and the result is an empty text.
char* CopyRange(const char* p, size_t n) {
    char* s = static_cast<char*>(MM_ALLOC(n + 1, false));
    if (n) std::memcpy(s, p, n);
    s[n] = 0;
    return s;
}


// By default the plain file as named (a folder reads as no file).
IniFile::TextReader g_reader = LoadSave_ReadWholeFile;

bool IsBlankChar(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '#' || c == ';'; }

// Whether a value reads back whole written without quotes: it starts with
// neither a blank nor a quote, ends with no space or tab, and holds no line
// end and no comment mark.
bool ReadsBackBare(const char* value) {
    const size_t n = std::strlen(value);
    return n > 0 && !IsBlankChar(value[0]) && value[0] != '"' && value[0] != '\'' && value[n - 1] != ' ' &&
           value[n - 1] != '\t' && !std::strpbrk(value, "\r\n#;");
}

// The quote a value is written between, so that it reads back whole where
// any form carries it: double quotes when it holds none, else single quotes
// when it holds none of those, else none at all where it reads back so. A
// value no form carries goes between double quotes and reads back up to its
// first one. 0 for no quote.
char QuoteFor(const char* value) {
    // For example, say "hi" goes between single quotes. The value it's "ok" holds both kinds, but
    // starts with a letter and has no comment mark, so it is written bare. An empty value goes
    // between double quotes.
    if (!std::strchr(value, '"')) return '"';
    if (!std::strchr(value, '\'')) return '\'';
    return ReadsBackBare(value) ? 0 : '"';
}

// The length of a key's line, its line end included.
size_t KeyLineLength(const IniKey* k) {
    // Key a with value 1 takes 1 + 1 + 5 = 7 bytes: a="1" and CR LF. The sum must agree with what
    // Write puts out for the same QuoteFor answer, because Write fills a block of exactly this
    // size without checking.
    return std::strlen(k->name) + std::strlen(k->value) + (QuoteFor(k->value) ? 5 : 3);  // "=", quotes, CR LF
}

void FreeKey(IniKey* k) {
    MM_FREE(k->name);
    MM_FREE(k->value);
    MM_FREE(k);
}

}  // namespace

// The reader is shared by all IniFile objects, so it has to be set before the objects that should
// use it are constructed.
void IniFile::SetTextReader(TextReader reader) { g_reader = reader ? reader : LoadSave_ReadWholeFile; }

IniFile::IniFile() = default;

IniFile::IniFile(const char* fileName, bool readNow) {
    if (fileName) m_fileName = CopyRange(fileName, std::strlen(fileName));
    if (readNow && m_fileName) m_text = g_reader(m_fileName, &m_length);
    Parse();
}

IniFile::~IniFile() {
    FreeAll();
    MM_FREE(m_fileName);
}

void IniFile::FreeAll() {
    for (IniSection* s = m_sections; s;) {
        for (IniKey* k = s->keys; k;) {
            IniKey* next = k->next;
            FreeKey(k);
            k = next;
        }
        IniSection* next = s->next;
        MM_FREE(s->name);
        MM_FREE(s);
        s = next;
    }
    m_sections = nullptr;
    MM_FREE(m_text);
    m_text = nullptr;
    m_length = 0;
}

void IniFile::Clear() {
    FreeAll();
    MM_FREE(m_fileName);
    m_fileName = nullptr;
    m_cursor = 0;
    m_line = 0;
    m_dirty = false;
}

void IniFile::OpenFromString(const char* text) {
    // Clear runs before the text is copied, so the text must not be a value that ReadString
    // returned from this object. It also drops the file name, so a later Write returns the text
    // but saves no file.
    Clear();
    if (!text) text = "";
    m_length = std::strlen(text);
    m_text = CopyRange(text, m_length);
    Parse();
}

bool IniFile::IsBlank() const { return m_cursor < m_length && IsBlankChar(m_text[m_cursor]); }

void IniFile::SkipBlanks() {
    while (IsBlank()) {
        const char c = m_text[m_cursor];
        if (c == '#' || c == ';') {
            while (m_cursor < m_length && m_text[m_cursor] != '\r' && m_text[m_cursor] != '\n') ++m_cursor;
            if (m_cursor < m_length) ++m_cursor;  // the one line end that closes the comment
            // The count can run high: a comment ending in CR LF counts once here and again at its
            // LF. ParseKey only asks whether m_line changed, so the exact number does not matter.
            ++m_line;
        } else {
            if (c == '\n') ++m_line;
            ++m_cursor;
        }
    }
}

IniSection* IniFile::ParseSection() {
    // Skipping comments first keeps a '[' inside a leading comment from being taken for a header.
    // Any other text before the first '[' is passed over.
    SkipBlanks();
    while (m_cursor < m_length && m_text[m_cursor] != '[') ++m_cursor;
    if (m_cursor >= m_length) return nullptr;
    const size_t start = m_cursor + 1;
    size_t end = start;
    while (end < m_length && m_text[end] != ']') ++end;
    if (end >= m_length) {
        m_cursor = m_length;
        return nullptr;
    }
    auto* s = static_cast<IniSection*>(MM_ALLOC(sizeof(IniSection), true));
    s->name = CopyRange(m_text + start, end - start);
    m_cursor = end + 1;
    return s;
}

IniKey* IniFile::ParseKey() {
    SkipBlanks();
    // The cursor stays on the '[', which is how Parse knows that the next section starts.
    if (m_cursor >= m_length || m_text[m_cursor] == '[') return nullptr;
    const size_t nameStart = m_cursor;
    size_t eq = nameStart;
    while (eq < m_length && m_text[eq] != '=') ++eq;
    if (eq >= m_length) {
        m_cursor = m_length;
        return nullptr;
    }
    size_t nameEnd = eq;
    while (nameEnd > nameStart && IsBlankChar(m_text[nameEnd - 1])) --nameEnd;
    m_cursor = eq + 1;
    const int lineBefore = m_line;
    SkipBlanks();
    // In "a=" LF "b=2" the skip crosses the line end and stops at b, so a is not kept and the next
    // call reads b. An "a=" at the very end of the text crosses no line and becomes a key with an
    // empty value.
    if (m_line != lineBefore) return nullptr;  // nothing but blanks or a comment after "="

    const char* value = m_text + m_cursor;
    size_t valueLength = 0;
    if (m_cursor < m_length && (m_text[m_cursor] == '"' || m_text[m_cursor] == '\'')) {
        const char quote = m_text[m_cursor++];
        const size_t start = m_cursor;
        // An unclosed quote ends with its line, so it cannot swallow the keys below. Comment marks
        // between quotes belong to the value, and whatever follows the closing quote on the line
        // is dropped.
        while (m_cursor < m_length && m_text[m_cursor] != quote && m_text[m_cursor] != '\r' && m_text[m_cursor] != '\n')
            ++m_cursor;
        value = m_text + start;
        valueLength = m_cursor - start;
        while (m_cursor < m_length && m_text[m_cursor] != '\r' && m_text[m_cursor] != '\n') ++m_cursor;
    } else {
        const size_t start = m_cursor;
        while (m_cursor < m_length) {
            const char c = m_text[m_cursor];
            if (c == '\r' || c == '\n' || c == '#' || c == ';') break;
            ++m_cursor;
        }
        // In "a = 5 ; x" the scan stops at the ';' with "5 " behind it, which is cut to "5". The
        // comment is left for the next SkipBlanks.
        size_t end = m_cursor;
        while (end > start && (m_text[end - 1] == ' ' || m_text[end - 1] == '\t')) --end;
        value = m_text + start;
        valueLength = end - start;
    }
    auto* k = static_cast<IniKey*>(MM_ALLOC(sizeof(IniKey), true));
    k->name = CopyRange(m_text + nameStart, nameEnd - nameStart);
    k->value = CopyRange(value, valueLength);
    return k;
}

bool IniFile::Parse() {
    if (!m_text && m_fileName) m_text = g_reader(m_fileName, &m_length);
    if (!m_text) return false;
    m_cursor = 0;
    m_line = 0;
    // A UTF-8 byte order mark is stepped over. Otherwise SkipBlanks would stop at it, and a '[' in
    // a comment on the first line would be taken for a section header.
    if (m_length >= 3 && static_cast<unsigned char>(m_text[0]) == 0xEF &&
        static_cast<unsigned char>(m_text[1]) == 0xBB && static_cast<unsigned char>(m_text[2]) == 0xBF)
        m_cursor = 3;
    IniSection* current = ParseSection();
    if (current) {
        current->next = m_sections;
        m_sections = current;
    }
    // Each pass moves the cursor on or leaves the loop: a null from ParseKey means the end of the
    // text, a '[' for ParseSection to consume, or a key without a value that has already been
    // passed.
    while (current && m_cursor < m_length) {
        if (IniKey* k = ParseKey()) {
            // Keys and sections go in at the front, so the lists run against the order of the
            // text, and a lookup finds the later of two equal names.
            k->next = current->keys;
            current->keys = k;
        } else if (m_cursor < m_length && m_text[m_cursor] == '[') {
            IniSection* s = ParseSection();
            if (!s) break;
            s->next = m_sections;
            m_sections = s;
            current = s;
        }
    }
    MM_FREE(m_text);
    m_text = nullptr;
    return true;
}

IniSection* IniFile::FindSection(const char* name) const {
    if (!name) return nullptr;
    for (IniSection* s = m_sections; s; s = s->next)
        if (std::strcmp(s->name, name) == 0) return s;
    return nullptr;
}

IniKey* IniFile::FindKey(const char* section, const char* key) const {
    IniSection* s = FindSection(section);
    if (!s || !key) return nullptr;
    for (IniKey* k = s->keys; k; k = k->next)
        if (std::strcmp(k->name, key) == 0) return k;
    return nullptr;
}

const char* IniFile::ReadString(const char* section, const char* key, const char* defaultValue) const {
    const IniKey* k = FindKey(section, key);
    // The text returned still belongs to the key: it lasts until that key is set again or deleted,
    // or the object is cleared or destroyed.
    return k ? k->value : defaultValue;
}

int IniFile::ReadInt(const char* section, const char* key, int defaultValue) const {
    const IniKey* k = FindKey(section, key);
    // The default stands in only for a missing key; a value that is no number still goes through
    // String_ToLong32.
    return k ? String_ToLong32(k->value, nullptr, 10) : defaultValue;
}

bool IniFile::SetValue(const char* section, const char* key, const char* value) {
    m_dirty = true;
    if (!section || !key) return false;
    if (std::strcmp(section, "SYSTEM_COMMAND") == 0) {
        // The flush is wanted only for its saving, so the returned text is freed at once. m_dirty
        // was set above, so Write does go to the file. Nothing is stored under this section name,
        // and any other key or value in it just returns true.
        if (std::strcmp(key, "INI_FILE_FLUSH") == 0 && value && std::strcmp(value, "NOW") == 0) MM_FREE(Write());
        return true;
    }
    if (!value) value = "";
    IniKey* k = FindKey(section, key);
    if (!k) {
        IniSection* s = FindSection(section);
        if (!s) {
            s = static_cast<IniSection*>(MM_ALLOC(sizeof(IniSection), true));
            s->name = CopyRange(section, std::strlen(section));
            s->next = m_sections;
            m_sections = s;
        }
        k = static_cast<IniKey*>(MM_ALLOC(sizeof(IniKey), true));
        k->name = CopyRange(key, std::strlen(key));
        k->value = nullptr;
        k->next = s->keys;
        s->keys = k;
    }
    // Copy before freeing: the new value may be the old one's own text.
    char* copy = CopyRange(value, std::strlen(value));
    MM_FREE(k->value);
    k->value = copy;
    return true;
}

bool IniFile::DeleteKey(const char* section, const char* key) {
    IniSection* s = FindSection(section);
    if (!s || !key) return false;
    // `link` is the pointer that leads to the key, so the first key unlinks like any other. Only
    // one match is removed; an earlier key of the same name in the file is then found again.
    for (IniKey** link = &s->keys; *link; link = &(*link)->next) {
        IniKey* k = *link;
        if (std::strcmp(k->name, key) != 0) continue;
        *link = k->next;
        FreeKey(k);
        m_dirty = true;
        return true;
    }
    return false;
}

bool IniFile::DeleteSection(const char* section) {
    if (!section) return false;
    for (IniSection** link = &m_sections; *link; link = &(*link)->next) {
        IniSection* s = *link;
        if (std::strcmp(s->name, section) != 0) continue;
        *link = s->next;
        for (IniKey* k = s->keys; k;) {
            IniKey* next = k->next;
            FreeKey(k);
            k = next;
        }
        MM_FREE(s->name);
        MM_FREE(s);
        m_dirty = true;
        return true;
    }
    return false;
}

size_t IniFile::GetTextLength() const {
    size_t length = 0;
    for (const IniSection* s = m_sections; s; s = s->next) {
        length += std::strlen(s->name) + 4;  // "[" "]" CR LF
        for (const IniKey* k = s->keys; k; k = k->next) length += KeyLineLength(k);
    }
    return length;
}

char* IniFile::Write() {
    const size_t length = GetTextLength();
    char* text = static_cast<char*>(MM_ALLOC(length + 1, false));
    char* at = text;
    const auto put = [&at](const char* p, size_t n) {
        std::memcpy(at, p, n);
        at += n;
    };
    for (const IniSection* s = m_sections; s; s = s->next) {
        *at++ = '[';
        put(s->name, std::strlen(s->name));
        put("]\r\n", 3);
        for (const IniKey* k = s->keys; k; k = k->next) {
            const char quote = QuoteFor(k->value);
            put(k->name, std::strlen(k->name));
            *at++ = '=';
            if (quote) *at++ = quote;
            put(k->value, std::strlen(k->value));
            if (quote) *at++ = quote;
            put("\r\n", 2);
        }
    }
    *at = 0;
    // Without a change since the last Write, the text is only built and returned, and no file is
    // touched.
    if (m_dirty) {
        // Named files go where the game may write (the save area). A failed
        // write is not the caller's to handle: the mapped writer keeps the old
        // file and says so itself.
        if (m_fileName) LoadSave_WriteSaveFile(m_fileName, text, length);
        // The mark is cleared even when there is no file name or the write failed, so nothing is
        // tried again until SetValue, DeleteKey or DeleteSection sets it.
        m_dirty = false;
    }
    return text;
}
