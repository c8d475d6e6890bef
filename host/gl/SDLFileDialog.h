// What the open and save file form does, apart from its drawing: the
// folder's entries (sub-folders first, files through the chosen filter),
// moving between folders, the typed name, and the keys and clicks that end
// it. The form window of SDLDialogForms draws it and feeds it events; tests
// feed it events without a display.
#pragma once

#include <SDL_events.h>

#include <cstddef>
#include <string>
#include <vector>

#include "engine/system/FileDialogs.h"
#include "host/gl/SDLDialogForms.h"

// A filter's patterns ("*.png;*.jpg" as two) against a file name: "*" any
// run, "?" one character, letters A-Z taken as a-z; "*.*" matches every name.
bool FileDialog_PatternMatches(const std::string& pattern, const std::string& name);

class FileDialogBrowser {
public:
    using Rect = DialogFormEdits::Rect;
    using State = DialogFormEdits::State;
    enum class Focus { kName, kList };
    struct Entry {
        std::string name;  // ".." for the folder above
        bool folder = false;
    };
    struct Filter {
        std::string text;
        std::vector<std::string> patterns;
    };

    // The longest answer, in bytes.
    static constexpr size_t kPathMax = 4095;
    // The list's rows in view where the screen has the room; fewer (down
    // to kLeastRows) where the form would be taller than `maxHeight`.
    static constexpr int kRows = 12;
    static constexpr int kLeastRows = 3;

    // Starts in the request's folder when it is one, else in the folder of
    // a default name that has one, else in the current folder; the default
    // name's last part is the typed name.
    explicit FileDialogBrowser(const FileDialogRequest& request, int maxHeight = 1 << 20);

    State HandleEvent(const SDL_Event& event);
    // A left click (clicks: 2 for a double click).
    State Click(int x, int y, int clicks);
    // OK: the typed name (or, with none, the selected entry).
    State Accept();
    // Return on the list, or a double click: into a folder, or the file.
    State Activate();
    void Type(const char* utf8);
    void Backspace();
    // The selection up or down by rows (clamped); a file selected becomes the typed name.
    void Move(int rows);
    void Select(int index);
    void NextFilter();
    // Lists the folder and moves there; false (and a status) when it cannot be read.
    bool Enter(const std::string& folder);
    void Parent();

    const std::string& Folder() const { return m_folder; }
    const std::vector<Entry>& Entries() const { return m_entries; }
    int Selected() const { return m_selected; }
    int Top() const { return m_top; }
    const std::string& Name() const { return m_name; }
    const std::string& Status() const { return m_status; }
    const std::vector<Filter>& Filters() const { return m_filters; }
    size_t FilterIndex() const { return m_filter; }
    // What the filter line shows: the chosen filter's text, or a typed pattern.
    std::string FilterText() const;
    Focus CurrentFocus() const { return m_focus; }
    int Rows() const { return m_rows; }
    bool Saving() const { return m_save; }
    // The chosen full path once the form ended with OK.
    const std::string& Answer() const { return m_answer; }

    // Where things are drawn and clicked (window pixels).
    static constexpr int kWidth = 520;
    static constexpr int kRowHeight = 20;
    Rect folderRect, listRect, nameRect, filterRect, statusRect, okRect, cancelRect;
    int height = 0;

private:
    void Relist();
    void Scroll(int rows);
    void KeepSelectionInView();
    // The typed text as a path: absolute, or under the folder shown; "." and ".." parts taken out.
    std::string Resolve(const std::string& typed) const;

    int m_rows = kRows;
    bool m_save;
    std::string m_extension;
    std::vector<Filter> m_filters;
    size_t m_filter = 0;
    std::string m_typedPattern;  // a name with wildcards typed and accepted
    std::string m_folder;
    std::vector<Entry> m_entries;
    int m_selected = -1;
    int m_top = 0;
    std::string m_name;
    std::string m_status;
    std::string m_confirm;  // the existing file a first OK was warned about
    Focus m_focus = Focus::kName;
    std::string m_answer;
};
