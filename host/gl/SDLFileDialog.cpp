// The file form's entries, names and keys.
#include "host/gl/SDLFileDialog.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "engine/code/Utf8Cut.h"

namespace {

// Turns keys and clicks into folder listings and, in the end, one full path. The constructor lays
// the form out, types the default name and lists the start folder; after that HandleEvent passes
// input on, and Click, Activate and Accept decide whether the form stays open. Enter does the
// listing: on success it replaces the entries as a whole, on failure it leaves them and the folder
// alone. The helpers treat paths as text and ask stat what is really there. Accept is where the
// answer is set, just before kOk is returned.
constexpr int kPad = 12;
constexpr int kLabelWidth = 68;
constexpr int kLineHeight = 26;
constexpr int kButtonWidth = 84;
constexpr int kButtonHeight = 28;

// Changes A-Z alone, whatever the locale, so the bytes of a UTF-8 character pass through
// untouched.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Past the UTF-8 character that starts at s.
const char* NextChar(const char* s) {
    // The caller must not stand on the terminating NUL; from any other byte the walk stops there
    // at the latest, as NUL is no continuation byte.
    ++s;
    while ((static_cast<unsigned char>(*s) & 0xC0) == 0x80) ++s;
    return s;
}

// stat follows links, so a link to a folder counts as a folder; a path that cannot be looked up
// counts as none.
bool IsFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// True for a folder as well as a file. A link whose target is gone reads as absent.
bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Folder and name joined without doubling the root's slash.
std::string Join(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// An absolute path with "." and ".." parts and repeated slashes taken out.
std::string Normal(const std::string& path) {
    // Works on the text alone, without asking the disk: "/a/./b//../c" collects a and b, drops b
    // at the ".." and gives "/a/c".
    std::vector<std::string> parts;
    size_t at = 0;
    while (at <= path.size()) {
        // With no slash left, min turns npos into the size, so the step past the end below ends
        // the loop instead of wrapping round to 0.
        const size_t end = std::min(path.find('/', at), path.size());
        const std::string part = path.substr(at, end - at);
        if (part == "..") {
            // A ".." at the root has nothing to drop and stays at the root.
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    std::string out;
    for (const std::string& part : parts) out += "/" + part;
    return out.empty() ? "/" : out;
}

std::string CurrentFolder() {
    char buffer[4096];
    // A current folder that is gone or too long for the buffer falls back on the root, so callers
    // get an absolute path either way.
    return ::getcwd(buffer, sizeof buffer) ? Normal(buffer) : "/";
}

std::string LastPart(const std::string& path) {
    const size_t slash = path.rfind('/');
    // A trailing slash leaves an empty last part: "sub/" gives "".
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ParentOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    // A slash at 0 is the root's own: "/a" gives "/", where the substr would give an empty path.
    return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

bool HasWildcard(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

std::string Trimmed(const std::string& text) {
    const size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) return "";
    return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

// "text|patterns|text|patterns": a text left without patterns is dropped.
std::vector<FileDialogBrowser::Filter> ParseFilters(const char* filter) {
    std::vector<std::string> parts;
    const std::string text = filter ? filter : "";
    if (!text.empty()) {
        size_t at = 0;
        // The piece after the last bar is kept even when empty, so "Images|" still makes a pair,
        // with an empty pattern list.
        for (;;) {
            const size_t bar = text.find('|', at);
            parts.push_back(text.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
            if (bar == std::string::npos) break;
            at = bar + 1;
        }
    }
    std::vector<FileDialogBrowser::Filter> filters;
    // "Images|*.png; *.jpg|All" has three parts: the pair at 0 makes a filter with two patterns,
    // and the loop ends at 2, leaving "All" out.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        FileDialogBrowser::Filter f;
        f.text = parts[i];
        size_t at = 0;
        const std::string& list = parts[i + 1];
        for (;;) {
            const size_t semi = list.find(';', at);
            const std::string one = Trimmed(list.substr(at, semi == std::string::npos ? std::string::npos : semi - at));
            if (!one.empty()) f.patterns.push_back(one);
            if (semi == std::string::npos) break;
            at = semi + 1;
        }
        // Enter shows a file only when some pattern matches it, so an empty list would hide them
        // all.
        if (f.patterns.empty()) f.patterns.push_back("*");
        filters.push_back(f);
    }
    return filters;
}

// Sorting order for the list: folders first, then names with A-Z taken as a-z, a shorter name
// before a longer one it begins. Names equal but for case fall back on their bytes, so "A" comes
// before "a" and the order does not depend on how readdir gave them.
bool EntryBefore(const FileDialogBrowser::Entry& a, const FileDialogBrowser::Entry& b) {
    if (a.folder != b.folder) return a.folder;
    const size_t n = std::min(a.name.size(), b.name.size());
    for (size_t i = 0; i < n; ++i) {
        const char x = Lower(a.name[i]), y = Lower(b.name[i]);
        // Compared unsigned, so bytes of 0x80 and up sort after ASCII rather than before it.
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    if (a.name.size() != b.name.size()) return a.name.size() < b.name.size();
    return a.name < b.name;
}

}  // namespace

// Walks the name once and goes back only to the last star. For "*.png" against "a.b.png" the star
// first takes nothing, then "a"; the dot matches but "p" fails on "b", so the star grows again
// until the second dot fits. Remembering one star is enough, as an earlier one could gain nothing
// by taking more.
bool FileDialog_PatternMatches(const std::string& pattern, const std::string& name) {
    if (pattern == "*.*") return true;
    const char* p = pattern.c_str();
    const char* s = name.c_str();
    const char* starP = nullptr;
    const char* starS = nullptr;
    while (*s) {
        if (*p == '*') {
            starP = ++p;
            starS = s;
        } else if (*p == '?') {
            ++p;
            s = NextChar(s);
        } else if (*p && Lower(*p) == Lower(*s)) {
            ++p;
            ++s;
        } else if (starP) {
            // The last star takes one more character and the rest tries again.
            p = starP;
            // Grows by a whole UTF-8 character, so a "?" after the star never starts in the middle
            // of one.
            starS = NextChar(starS);
            s = starS;
        } else {
            return false;
        }
    }
    while (*p == '*') ++p;
    // The name is used up: the pattern matches if nothing but stars was left of it.
    return *p == '\0';
}

FileDialogBrowser::FileDialogBrowser(const FileDialogRequest& request, int maxHeight)
    : m_save(request.save),
      m_extension(request.save && request.defaultExtension ? request.defaultExtension : ""),
      m_filters(ParseFilters(request.filter)) {
    // Everything but the list's rows: the folder line, the name, type and
    // status lines, the buttons and the gaps between them.
    constexpr int kAround = kPad + 24 + 4 + 10 + kLineHeight + 8 + kLineHeight + 6 + 26 + kButtonHeight + kPad;
    // kAround comes to 182, so maxHeight 400 leaves 218 pixels, which is 10 rows and a form 382
    // high. With kLeastRows the form is 242 high even where maxHeight is less. Keep the sum in
    // step with the y steps below.
    m_rows = std::clamp((maxHeight - kAround) / kRowHeight, kLeastRows, kRows);
    int y = kPad;
    folderRect = {kPad, y, kWidth - 2 * kPad, 20};
    y += 24;
    // The 4 extra pixels are a border of 2 above and below the rows; Click takes the upper 2 off
    // again.
    listRect = {kPad, y, kWidth - 2 * kPad, m_rows * kRowHeight + 4};
    y += listRect.h + 10;
    nameRect = {kPad + kLabelWidth, y, kWidth - 2 * kPad - kLabelWidth, kLineHeight};
    y += kLineHeight + 8;
    filterRect = {kPad + kLabelWidth, y, kWidth - 2 * kPad - kLabelWidth, kLineHeight};
    y += kLineHeight + 6;
    statusRect = {kPad, y, kWidth - 2 * kPad, 20};
    y += 26;
    cancelRect = {kWidth - kPad - kButtonWidth, y, kButtonWidth, kButtonHeight};
    okRect = {kWidth - 2 * kPad - 2 * kButtonWidth, y, kButtonWidth, kButtonHeight};
    height = y + kButtonHeight + kPad;

    const std::string cwd = CurrentFolder();
    std::string start = cwd;
    if (request.folder && *request.folder) {
        const std::string folder = request.folder[0] == '/' ? Normal(request.folder) : Normal(Join(cwd, request.folder));
        // A requested folder that is not there is passed over without a word, and the current
        // folder stands.
        if (IsFolder(folder)) start = folder;
    }
    std::string name = request.defaultName ? request.defaultName : "";
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos) {
        // A default name with a folder in it opens in that folder.
        const std::string part = name.substr(0, slash + 1);
        const std::string folder = part[0] == '/' ? Normal(part) : Normal(Join(start, part));
        if (IsFolder(folder)) {
            start = folder;
            name = name.substr(slash + 1);
        }
    }
    // Typed before the folder is listed, because Type clears the status and would wipe out what a
    // failed Enter has to say.
    Type(name.c_str());
    // A folder can exist and still refuse to be read, hence the second try. If that fails too, the
    // list is empty and the status tells why.
    if (!Enter(start) && start != cwd) Enter(cwd);
}

std::string FileDialogBrowser::FilterText() const {
    // A typed pattern goes before the chosen filter, in the same order as in Enter.
    if (!m_typedPattern.empty()) return m_typedPattern;
    return m_filters.empty() ? "" : m_filters[m_filter].text;
}

bool FileDialogBrowser::Enter(const std::string& folder) {
    // Opened before any member changes, so on failure the old folder, list and selection stay
    // usable and only the status is new.
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        m_status = "The folder " + folder + " cannot be opened.";
        return false;
    }
    std::vector<std::string> patterns;
    if (!m_typedPattern.empty()) {
        patterns.push_back(m_typedPattern);
    } else if (!m_filters.empty()) {
        patterns = m_filters[m_filter].patterns;
    } else {
        patterns.push_back("*");
    }
    std::vector<Entry> entries;
    while (const dirent* d = ::readdir(dir)) {
        const std::string name = d->d_name;
        // Hidden entries stay out of the list; a typed name still reaches them.
        if (name.empty() || name[0] == '.') continue;
        // The type comes from stat on the joined path, so a link to a folder is listed, and can be
        // entered, as a folder.
        Entry e{name, IsFolder(Join(folder, name))};
        if (!e.folder) {
            bool matched = false;
            for (const std::string& p : patterns) matched = matched || FileDialog_PatternMatches(p, name);
            if (!matched) continue;
        }
        entries.push_back(e);
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(), EntryBefore);
    // Put in after the sort to stay on top; the root has no folder above it.
    if (folder != "/") entries.insert(entries.begin(), Entry{"..", true});
    m_entries = std::move(entries);
    // Has to be compared before m_folder is set below.
    if (m_folder != folder) {
        m_selected = -1;
        m_top = 0;
    } else {
        // Listed again (another filter): the selection stays where it was, within the list.
        m_selected = std::min(m_selected, static_cast<int>(m_entries.size()) - 1);
        Scroll(0);
    }
    m_folder = folder;
    m_status.clear();
    // A listing voids an earlier replace warning, so the next OK on an existing file warns again.
    m_confirm.clear();
    return true;
}

void FileDialogBrowser::Parent() {
    if (m_folder != "/") Enter(ParentOf(m_folder));
}

void FileDialogBrowser::NextFilter() {
    if (m_filters.empty() && m_typedPattern.empty()) return;
    // With a typed pattern in force the first step just returns to the chosen filter; otherwise
    // the index goes round, from 2 back to 0 with three filters. The check above keeps the modulus
    // from being 0.
    if (m_typedPattern.empty()) m_filter = (m_filter + 1) % m_filters.size();
    m_typedPattern.clear();
    Enter(m_folder);
}

void FileDialogBrowser::Type(const char* utf8) {
    if (!utf8) return;
    std::string clean;
    for (const char* p = utf8; *p; ++p)
        if (static_cast<unsigned char>(*p) >= 0x20 && *p != 0x7F) clean.push_back(*p);
    // The test keeps the unsigned subtraction from wrapping to a huge room.
    const size_t room = kPathMax > m_name.size() ? kPathMax - m_name.size() : 0;
    m_name.append(clean, 0, UTF8_FitBytes(clean.c_str(), clean.size(), room));
    m_focus = Focus::kName;
    m_status.clear();
}

void FileDialogBrowser::Backspace() {
    while (!m_name.empty()) {
        const unsigned char last = static_cast<unsigned char>(m_name.back());
        m_name.pop_back();
        // Continuation bytes are removed until the lead byte has gone too: for C3 A9 both bytes go
        // in one press.
        if ((last & 0xC0) != 0x80) break;
    }
    m_status.clear();
}

void FileDialogBrowser::Select(int index) {
    if (index < 0 || index >= static_cast<int>(m_entries.size())) return;
    m_selected = index;
    m_focus = Focus::kList;
    // A selected folder leaves the typed name alone, so a name typed for saving survives a walk
    // through the folders.
    if (!m_entries[size_t(index)].folder) m_name = m_entries[size_t(index)].name;
    KeepSelectionInView();
}

void FileDialogBrowser::Move(int rows) {
    const int n = static_cast<int>(m_entries.size());
    if (n == 0) return;
    // With nothing selected, moving down counts from just above the list: one row gives row 0, and
    // a page of 12 gives row 11.
    const int from = m_selected < 0 ? (rows > 0 ? -1 : 0) : m_selected;
    Select(std::clamp(from + rows, 0, n - 1));
}

void FileDialogBrowser::Scroll(int rows) {
    // The last page stays full: 30 entries with 12 rows in view stop at top 18.
    const int most = std::max(0, static_cast<int>(m_entries.size()) - m_rows);
    m_top = std::clamp(m_top + rows, 0, most);
}

void FileDialogBrowser::KeepSelectionInView() {
    if (m_selected < 0) return;
    if (m_selected < m_top) m_top = m_selected;
    // Scrolls by as little as needed: with 12 rows from top 0, selecting row 12 makes the top 1.
    if (m_selected >= m_top + m_rows) m_top = m_selected - m_rows + 1;
}

std::string FileDialogBrowser::Resolve(const std::string& typed) const {
    // Expects text that is not empty, which Accept sees to before it calls.
    return typed[0] == '/' ? Normal(typed) : Normal(Join(m_folder, typed));
}

FileDialogBrowser::State FileDialogBrowser::Activate() {
    // Accept and Activate call each other but cannot loop: Accept comes here only with an empty
    // name and a selection, and a file chosen here fills the name first.
    if (m_selected < 0 || m_selected >= static_cast<int>(m_entries.size())) return Accept();
    // A copy, since Enter replaces the list this entry lives in.
    const Entry entry = m_entries[size_t(m_selected)];
    // Goes through Parent, as Enter stores the path as given and would keep the ".." in the folder
    // shown.
    if (entry.name == "..") {
        Parent();
        return State::kOpen;
    }
    if (entry.folder) {
        Enter(Join(m_folder, entry.name));
        return State::kOpen;
    }
    m_name = entry.name;
    return Accept();
}

FileDialogBrowser::State FileDialogBrowser::Accept() {
    if (m_name.empty()) return m_selected >= 0 ? Activate() : State::kOpen;
    std::string base = LastPart(m_name);
    if (HasWildcard(base)) {
        // A typed pattern lists what it matches, in the folder typed before it.
        const std::string folder = m_name.size() > base.size() ? Resolve(m_name.substr(0, m_name.size() - base.size()))
                                                              : m_folder;
        const std::string old = m_typedPattern;
        // Set before Enter, which reads it while listing, and put back if the folder cannot be
        // opened.
        m_typedPattern = base;
        if (Enter(folder)) {
            m_name.clear();
        } else {
            m_typedPattern = old;
        }
        return State::kOpen;
    }
    std::string path = Resolve(m_name);
    // Tested before anything about files, so typing ".." or a folder's name moves there, when
    // saving as well.
    if (IsFolder(path)) {
        if (Enter(path)) m_name.clear();
        return State::kOpen;
    }
    // Asked of the typed text, because Resolve has taken the slash off; otherwise "new/" would
    // pass for a file called "new".
    if (m_name.back() == '/') {
        m_status = "The folder " + path + " does not exist.";
        return State::kOpen;
    }
    base = LastPart(path);
    // Any dot in the name counts as an extension: with "png", "photo" becomes "photo.png" and
    // "photo.v2" stays. Done before the checks below, so they see the final path.
    if (m_save && !m_extension.empty() && base.find('.') == std::string::npos) {
        path += "." + m_extension;
        base += "." + m_extension;
    }
    if (path.size() > kPathMax) {
        m_status = "The name is too long.";
        return State::kOpen;
    }
    const std::string parent = ParentOf(path);
    // Holds for saving too: the form makes no folders.
    if (!IsFolder(parent)) {
        m_status = "The folder " + parent + " does not exist.";
        return State::kOpen;
    }
    if (!m_save && !Exists(path)) {
        m_status = "The file " + base + " was not found.";
        return State::kOpen;
    }
    // The warning belongs to one path: OK on another existing file asks afresh, and only a second
    // OK on the same path goes through.
    if (m_save && Exists(path) && m_confirm != path) {
        m_confirm = path;
        m_status = base + " already exists. Press OK again to replace it.";
        return State::kOpen;
    }
    m_answer = path;
    return State::kOk;
}

FileDialogBrowser::State FileDialogBrowser::Click(int x, int y, int clicks) {
    if (okRect.Contains(x, y)) return Accept();
    if (cancelRect.Contains(x, y)) return State::kCancel;
    if (filterRect.Contains(x, y)) {
        NextFilter();
    } else if (nameRect.Contains(x, y)) {
        m_focus = Focus::kName;
    } else if (listRect.Contains(x, y)) {
        m_focus = Focus::kList;
        // With the list at y 36 and top 0, a click at y 79 is 41 pixels into the rows, which is
        // row 2.
        const int row = m_top + (y - listRect.y - 2) / kRowHeight;
        // The border needs its own test: -2 / 20 rounds to 0 and would select the first row.
        if (y - listRect.y >= 2 && row < static_cast<int>(m_entries.size())) {
            Select(row);
            if (clicks >= 2) return Activate();
        }
    }
    return State::kOpen;
}

FileDialogBrowser::State FileDialogBrowser::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_TEXTINPUT: Type(event.text.text); break;
        case SDL_KEYDOWN:
            switch (event.key.keysym.sym) {
                case SDLK_RETURN:
                // With the list in focus the selected entry wins over the typed name; the OK
                // button goes by the typed name first.
                case SDLK_KP_ENTER: return m_focus == Focus::kList && m_selected >= 0 ? Activate() : Accept();
                case SDLK_ESCAPE: return State::kCancel;
                case SDLK_BACKSPACE:
                    if (m_focus == Focus::kName) {
                        Backspace();
                    } else {
                        Parent();
                    }
                    break;
                // Moving works from the name field too, and Select then hands the focus to the
                // list.
                case SDLK_UP: Move(-1); break;
                case SDLK_DOWN: Move(1); break;
                case SDLK_PAGEUP: Move(-m_rows); break;
                case SDLK_PAGEDOWN: Move(m_rows); break;
                case SDLK_HOME:
                    if (m_focus == Focus::kList) Select(0);
                    break;
                case SDLK_END:
                    // In an empty list this asks for -1, which Select ignores.
                    if (m_focus == Focus::kList) Select(static_cast<int>(m_entries.size()) - 1);
                    break;
                case SDLK_TAB: m_focus = m_focus == Focus::kName ? Focus::kList : Focus::kName; break;
                case SDLK_F4: NextFilter(); break;
                default: break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT) return Click(event.button.x, event.button.y, event.button.clicks);
            break;
        case SDL_MOUSEWHEEL: {
            // Three rows a notch, down when the wheel turns towards the player.
            const int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
            // Scrolls the view alone; the selection may go out of sight until it next moves.
            Scroll(-notches * 3);
            break;
        }
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) return State::kCancel;
            break;
        default: break;
    }
    return State::kOpen;
}
