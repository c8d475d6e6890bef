// One ini file held in memory: sections of keys with text values, parsed from
// a file or a string and looked up by exact name, changed and written back
// whole. New sections and keys go to the head of their lists, so a file read
// and written again comes out in reverse order.
#pragma once

#include <cstddef>

struct IniKey {
    IniKey* next;
    char* name;   // owned
    char* value;  // owned, never null
};

struct IniSection {
    IniSection* next;
    IniKey* keys;  // newest first
    char* name;    // owned
};

class IniFile {
public:
    // Copies the name and reads and parses the file; a missing file gives an
    // empty ini file. readNow only decides who reads the text (here or Parse).
    IniFile(const char* fileName, bool readNow);
    IniFile();  // empty, unnamed
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // Replaces the contents by the parse of a copy of the text; no file name.
    void OpenFromString(const char* text);
    // Reads the named file (when no text is held) and parses it. False when there is no text.
    bool Parse();
    void Clear();

    IniSection* FindSection(const char* name) const;
    IniKey* FindKey(const char* section, const char* key) const;
    const char* ReadString(const char* section, const char* key, const char* defaultValue) const;
    int ReadInt(const char* section, const char* key, int defaultValue) const;

    // Sets the key's value (a copy; null counts as empty), making the section
    // and key when missing. Always marks the file dirty. False for a null
    // section or key. Section "SYSTEM_COMMAND" holds no keys: its key
    // "INI_FILE_FLUSH" with value "NOW" writes the file at once.
    bool SetValue(const char* section, const char* key, const char* value);
    // Remove the first match and mark the file dirty; false when absent.
    bool DeleteKey(const char* section, const char* key);
    bool DeleteSection(const char* section);

    // Length of the text Write builds (without its terminating zero).
    size_t GetTextLength() const;
    // Builds the whole text; when dirty and named, writes it into the save
    // area. Clears dirty either way. Returns a new memory-manager block the
    // caller frees.
    char* Write();
    bool Dirty() const { return m_dirty; }

    const char* FileName() const { return m_fileName; }
    IniSection* Sections() const { return m_sections; }

    // Where named files are read from. Default: the plain file. The reader
    // returns a new memory-manager block and its length, or null.
    using TextReader = char* (*)(const char* fileName, size_t* length);
    static void SetTextReader(TextReader reader);

private:
    bool IsBlank() const;
    void SkipBlanks();
    IniSection* ParseSection();
    IniKey* ParseKey();
    void FreeAll();

    char* m_fileName = nullptr;
    IniSection* m_sections = nullptr;
    char* m_text = nullptr;  // only while parsing
    size_t m_length = 0;
    size_t m_cursor = 0;
    int m_line = 0;
    bool m_dirty = false;
};
