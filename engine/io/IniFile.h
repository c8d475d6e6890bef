// One ini file held in memory: sections of keys with text values, parsed from
// a file or a string and looked up by exact name. This is the read side that
// start-up needs for options.ini; writing comes with the ini built-ins.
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
};
