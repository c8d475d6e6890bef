// JSON game descriptions, read with json-c.
#include "tools/datafile/DescriptionJson.h"
#include "tools/datafile/DescriptionJsonFields.h"

#include <json-c/json.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <set>

#include "tools/datafile/PngImage.h"

namespace {

using descjson::JoinPath;

// The map is a function-local static, built on the first call, so a section can be registered from
// a static initialiser in another source file whatever the initialisation order.
std::map<std::string, DescriptionJsonSection>& Sections() {
    static std::map<std::string, DescriptionJsonSection> sections;
    return sections;
}

// Reads the fields of one JSON object, remembering which keys were used so
// that a misspelt key is reported instead of ignored.
class Fields {
public:
    // The object and the error string are borrowed and must outlive the reader. A value that is
    // not an object, JSON null included, fails here at once; Get then returns null before it
    // touches m_obj, so a parser can go on to call its readers without checking first.
    Fields(json_object* obj, std::string path, std::string* error) : m_obj(obj), m_path(std::move(path)), m_error(error) {
        if (!json_object_is_type(obj, json_type_object)) Fail("", "must be an object");
    }
    bool Ok() const { return m_ok; }

    // Marks the key as used and returns its value. Null means an absent key, an earlier failure,
    // or a JSON null, which json-c represents as a null pointer. A reader that returns on null
    // therefore leaves the caller's default in place.
    json_object* Get(const char* key) {
        json_object* v = nullptr;
        if (!m_ok || !json_object_object_get_ex(m_obj, key, &v)) return nullptr;
        m_used.insert(key);
        return v;
    }
    // The range is checked on the 64-bit value before the cast, so a narrow target cannot wrap:
    // with the range 0 to 255, an input of 256 is refused instead of becoming 0. The caller must
    // pass a range that fits T.
    template <typename T>
    void Int(const char* key, T* out, int64_t min, int64_t max) {
        json_object* v = Get(key);
        if (!v) return;
        if (!json_object_is_type(v, json_type_int)) return Fail(key, "must be an integer");
        // Cleared first, because a value left in errno by some earlier call would otherwise be
        // taken for a failure of this conversion.
        errno = 0;
        const int64_t n = json_object_get_int64(v);
        if (errno != 0 || n < min || n > max) return Fail(key, "is out of range");
        *out = static_cast<T>(n);
    }
    // Strict about the type: 0, 1 and "true" are refused, although json-c could convert them.
    void Bool(const char* key, bool* out) {
        json_object* v = Get(key);
        if (!v) return;
        if (!json_object_is_type(v, json_type_boolean)) return Fail(key, "must be true or false");
        *out = json_object_get_boolean(v);
    }
    void Float(const char* key, float* out) {
        json_object* v = Get(key);
        if (!v) return;
        // Integers are accepted too, so a speed can be written as 60 as well as 60.0.
        if (!json_object_is_type(v, json_type_double) && !json_object_is_type(v, json_type_int))
            return Fail(key, "must be a number");
        *out = static_cast<float>(json_object_get_double(v));
    }
    void String(const char* key, std::string* out) {
        json_object* v = Get(key);
        if (!v) return;
        if (!json_object_is_type(v, json_type_string)) return Fail(key, "must be a string");
        *out = json_object_get_string(v);
    }
    void OptString(const char* key, std::optional<std::string>* out) {
        if (json_object* v = Get(key); v && json_object_is_type(v, json_type_null)) return;
        std::string s;
        if (!Has(key)) return;
        String(key, &s);
        *out = s;
    }
    // Replaces the target's contents, unlike ParseNameList, which appends. When a later element is
    // not a string, the elements before it have already been stored, so the list is meaningful
    // only if Finish succeeds.
    void StringList(const char* key, std::vector<std::string>* out) {
        json_object* v = Get(key);
        if (!v) return;
        if (!json_object_is_type(v, json_type_array)) return Fail(key, "must be an array of strings");
        out->clear();
        for (size_t i = 0; i < json_object_array_length(v); ++i) {
            json_object* e = json_object_array_get_idx(v, i);
            if (!json_object_is_type(e, json_type_string)) return Fail(key, "must be an array of strings");
            out->push_back(json_object_get_string(e));
        }
    }
    // Tests for the key without marking it as used. A key that is only tested here is still
    // reported by Finish as unknown, so a reader has to follow.
    bool Has(const char* key) {
        json_object* v = nullptr;
        return m_ok && json_object_object_get_ex(m_obj, key, &v);
    }
    // Reports keys that no reader asked for.
    bool Finish() {
        // Must come after every read, since a key counts as known only once Get has asked for it.
        // An earlier failure is returned as it is, which keeps its message and avoids iterating a
        // value that may not be an object.
        if (!m_ok) return false;
        json_object_object_foreach(m_obj, key, value) {
            (void)value;
            if (!m_used.count(key)) {
                Fail(key, "is not a known key");
                break;
            }
        }
        return m_ok;
    }
    // Keeps the first failure and drops later ones, so the message names the original cause. With
    // path "header" and key "debugByte" it reads "header.debugByte is out of range"; with an empty
    // key the path stands alone, as in "header must be an object".
    void Fail(const std::string& key, const std::string& what) {
        if (!m_ok) return;
        m_ok = false;
        *m_error = m_path + (key.empty() ? "" : "." + key) + " " + what;
    }
    const std::string& Path() const { return m_path; }
    std::string* ErrorSlot() { return m_error; }

private:
    json_object* m_obj;
    std::string m_path;
    std::string* m_error;
    // Filled by Get alone and compared with the object's real keys in Finish.
    std::set<std::string> m_used;
    // Once false it stays false: Get and Has then find nothing, so the remaining readers do
    // nothing and Finish returns false.
    bool m_ok = true;
};

// Each key is optional, and one that is missing leaves the field as the caller had it. No result
// is checked between the reads, because the reader remembers the first failure for Finish.
bool ParseHeader(json_object* v, HeaderDesc* h, std::string* error) {
    Fields f(v, "header", error);
    f.String("tag", &h->tag);
    f.Int("debugByte", &h->debugByte, 0, 255);
    f.Int("formatVersion", &h->formatVersion, 0, 255);
    f.String("gameName", &h->gameName);
    f.String("configName", &h->configName);
    f.Int("lastInstanceId", &h->lastInstanceId, 0, UINT32_MAX);
    f.Int("lastTileId", &h->lastTileId, 0, UINT32_MAX);
    f.Int("gameId", &h->gameId, 0, UINT32_MAX);
    f.String("projectName", &h->projectName);
    f.Int("majorVersion", &h->majorVersion, 0, UINT32_MAX);
    f.Int("windowWidth", &h->windowWidth, INT32_MIN, INT32_MAX);
    f.Int("windowHeight", &h->windowHeight, INT32_MIN, INT32_MAX);
    f.Int("infoFlags", &h->infoFlags, 0, UINT32_MAX);
    f.OptString("displayName", &h->displayName);
    f.Int("buildFlags", &h->buildFlags, INT64_MIN, INT64_MAX);
    f.Int("featureFlags", &h->featureFlags, INT64_MIN, INT64_MAX);
    f.Int("steamAppId", &h->steamAppId, INT32_MIN, INT32_MAX);
    f.StringList("roomOrder", &h->roomOrder);
    f.Float("gameSpeed", &h->gameSpeed);
    // Fetched with Get because no typed reader handles an array of numbers; this also marks the
    // key as used. Problems go through f.Fail, so the Finish below returns them.
    if (json_object* id = f.Get("gameIdentifier")) {
        if (!json_object_is_type(id, json_type_array) || json_object_array_length(id) != 16) {
            f.Fail("gameIdentifier", "must be an array of 16 bytes");
        } else {
            for (size_t i = 0; i < 16; ++i) {
                const int64_t b = json_object_get_int64(json_object_array_get_idx(id, i));
                if (b < 0 || b > 255) f.Fail("gameIdentifier", "must be an array of 16 bytes");
                h->gameIdentifier[i] = uint8_t(b);
            }
        }
    }
    return f.Finish();
}

bool ParseOptions(json_object* v, OptionsDesc* o, std::string* error) {
    Fields f(v, "options", error);
    f.Bool("oldLayout", &o->oldLayout);
    f.Int("layoutVersion", &o->layoutVersion, 0, UINT32_MAX);
    f.Bool("fullScreen", &o->fullScreen);
    f.Bool("option1", &o->option1);
    f.Bool("newAudio", &o->newAudio);
    f.Bool("option3", &o->option3);
    f.Bool("showCursor", &o->showCursor);
    f.Int("optionNumber1", &o->optionNumber1, INT32_MIN, INT32_MAX);
    f.Bool("option5", &o->option5);
    f.Bool("option6", &o->option6);
    // The range spans both signed and unsigned 32-bit spellings, so -1 and 4294967295 both pass.
    f.Int("windowColour", &o->windowColour, INT32_MIN, UINT32_MAX);
    f.Bool("changeDisplayMode", &o->changeDisplayMode);
    f.Int("colourDepthCode", &o->colourDepthCode, INT32_MIN, INT32_MAX);
    f.Int("resolutionCode", &o->resolutionCode, INT32_MIN, INT32_MAX);
    f.Int("frequencyCode", &o->frequencyCode, INT32_MIN, INT32_MAX);
    f.Bool("option8", &o->option8);
    f.Int("optionNumber2", &o->optionNumber2, INT32_MIN, INT32_MAX);
    f.Bool("altEnter", &o->altEnter);
    f.Bool("option10", &o->option10);
    f.Bool("option11", &o->option11);
    f.Bool("option12", &o->option12);
    f.Bool("option13", &o->option13);
    f.Bool("option14", &o->option14);
    f.Int("optionNumber3", &o->optionNumber3, INT32_MIN, INT32_MAX);
    f.Bool("freezeWhenInactive", &o->freezeWhenInactive);
    f.Bool("option16", &o->option16);
    f.Bool("option17", &o->option17);
    f.String("loadingImage", &o->loadingImage);
    f.Int("optionNumber4", &o->optionNumber4, 0, UINT32_MAX);
    f.Bool("option18", &o->option18);
    f.Bool("option20", &o->option20);
    f.Bool("abortOnAllErrors", &o->abortOnAllErrors);
    f.Bool("option22", &o->option22);
    f.Bool("option23", &o->option23);
    f.Bool("frontTouch", &o->frontTouch);
    f.Bool("rearTouch", &o->rearTouch);
    f.Bool("fastCollision", &o->fastCollision);
    f.Bool("fastCollisionCompat", &o->fastCollisionCompat);
    f.Bool("fileSandboxOff", &o->fileSandboxOff);
    // The field is assigned only when the key is present, so a description without it leaves
    // sleepMargin as it was. Reading into a plain int32_t first gives the range check a concrete
    // integer type.
    if (f.Has("sleepMargin")) {
        int32_t margin = 0;
        f.Int("sleepMargin", &margin, INT32_MIN, INT32_MAX);
        o->sleepMargin = margin;
    }
    f.OptString("drawColour", &o->drawColour);
    if (json_object* c = f.Get("constants")) {
        // An array of [name, value] pairs keeps the order; the loader keeps it too.
        if (!json_object_is_type(c, json_type_array)) {
            f.Fail("constants", "must be an array of [name, value] pairs");
        } else {
            for (size_t i = 0; i < json_object_array_length(c); ++i) {
                json_object* pair = json_object_array_get_idx(c, i);
                // The order of the tests matters: the length may be asked only of an array, and
                // the two elements are looked at only once there are exactly two. ["A", "1"]
                // passes, while ["A", 1] is refused because the value has to be a string as well.
                if (!json_object_is_type(pair, json_type_array) || json_object_array_length(pair) != 2 ||
                    !json_object_is_type(json_object_array_get_idx(pair, 0), json_type_string) ||
                    !json_object_is_type(json_object_array_get_idx(pair, 1), json_type_string)) {
                    f.Fail("constants", "must be an array of [name, value] pairs");
                    break;
                }
                o->constants.emplace_back(json_object_get_string(json_object_array_get_idx(pair, 0)),
                                          json_object_get_string(json_object_array_get_idx(pair, 1)));
            }
        }
    }
    return f.Finish();
}

bool ParseLanguages(json_object* v, LanguagesDesc* l, std::string* error) {
    Fields f(v, "languages", error);
    f.StringList("keys", &l->keys);
    if (json_object* list = f.Get("languages")) {
        if (!json_object_is_type(list, json_type_array)) {
            f.Fail("languages", "must be an array");
        } else {
            for (size_t i = 0; i < json_object_array_length(list) && f.Ok(); ++i) {
                LanguageDesc lang;
                // The nested reader has its own path and its own failure state but shares the
                // error string, so a message can read "languages.languages[1].name must be a
                // string".
                Fields e(json_object_array_get_idx(list, i), "languages.languages[" + std::to_string(i) + "]", error);
                e.String("name", &lang.name);
                e.String("region", &lang.region);
                e.StringList("texts", &lang.texts);
                // Returns directly, because a failure in the nested reader does not mark the outer
                // one as failed and f.Finish could still succeed.
                if (!e.Finish()) return false;
                l->languages.push_back(std::move(lang));
            }
        }
    }
    return f.Finish();
}

// Appends to the pages already present, and on failure the pages read before the bad one stay in
// the list. The array itself has no Fields reader, so its type error is written straight to the
// error string.
bool ParseTexturePages(json_object* v, const std::string& baseDir, std::vector<TexturePageDesc>* pages,
                       std::string* error) {
    if (!json_object_is_type(v, json_type_array)) {
        *error = "texturePages must be an array";
        return false;
    }
    for (size_t i = 0; i < json_object_array_length(v); ++i) {
        TexturePageDesc page;
        std::string file;
        Fields f(json_object_array_get_idx(v, i), "texturePages[" + std::to_string(i) + "]", error);
        f.String("name", &page.name);
        f.Int("flags", &page.flags, 0, UINT32_MAX);
        f.Int("extra", &page.extra, 0, UINT32_MAX);
        f.String("file", &file);
        // Finishing before the image is read means that a misspelt key or a bad number is reported
        // without touching the disk.
        if (!f.Finish()) return false;
        // A page without a file is accepted and its image is left as constructed.
        if (!file.empty()) {
            const std::string path = JoinPath(baseDir, file);
            if (!DataWriter_ReadFile(path, &page.image)) {
                *error = f.Path() + ".file: cannot read " + path;
                return false;
            }
            // Checked while the page and path are still known, so the message can name both.
            if (!Png_LooksValid(page.image)) {
                *error = f.Path() + ".file: " + path + " is not a PNG image";
                return false;
            }
        }
        pages->push_back(std::move(page));
    }
    return true;
}

// The coordinates and sizes are limited to the signed 16-bit range, so 40000 is refused here. The
// page is kept as a name and is not looked up among the texture pages at this point.
bool ParseTextureRegions(json_object* v, std::vector<TextureRegionDesc>* regions, std::string* error) {
    if (!json_object_is_type(v, json_type_array)) {
        *error = "textureRegions must be an array";
        return false;
    }
    for (size_t i = 0; i < json_object_array_length(v); ++i) {
        TextureRegionDesc r;
        Fields f(json_object_array_get_idx(v, i), "textureRegions[" + std::to_string(i) + "]", error);
        f.String("name", &r.name);
        f.String("page", &r.page);
        f.Int("x", &r.x, INT16_MIN, INT16_MAX);
        f.Int("y", &r.y, INT16_MIN, INT16_MAX);
        f.Int("width", &r.width, INT16_MIN, INT16_MAX);
        f.Int("height", &r.height, INT16_MIN, INT16_MAX);
        f.Int("xOffset", &r.xOffset, INT16_MIN, INT16_MAX);
        f.Int("yOffset", &r.yOffset, INT16_MIN, INT16_MAX);
        // These defaults must be set after width and height are read and before the four optional
        // sizes are. A region of 32 by 16 with only fullWidth 64 given ends with a target of 32 by
        // 16 and a full size of 64 by 16.
        r.targetWidth = r.width;
        r.targetHeight = r.height;
        r.fullWidth = r.width;
        r.fullHeight = r.height;
        f.Int("targetWidth", &r.targetWidth, INT16_MIN, INT16_MAX);
        f.Int("targetHeight", &r.targetHeight, INT16_MIN, INT16_MAX);
        f.Int("fullWidth", &r.fullWidth, INT16_MIN, INT16_MAX);
        f.Int("fullHeight", &r.fullHeight, INT16_MIN, INT16_MAX);
        if (!f.Finish()) return false;
        regions->push_back(std::move(r));
    }
    return true;
}

// Shared by the three code sections, with the section's key passed in for the message. Names are
// appended in array order and are not checked for duplicates or for whether they exist.
bool ParseNameList(json_object* v, const char* what, std::vector<std::string>* out, std::string* error) {
    if (!json_object_is_type(v, json_type_array)) {
        *error = std::string(what) + " must be an array of names";
        return false;
    }
    for (size_t i = 0; i < json_object_array_length(v); ++i) {
        json_object* e = json_object_array_get_idx(v, i);
        if (!json_object_is_type(e, json_type_string)) {
            *error = std::string(what) + " must be an array of names";
            return false;
        }
        out->push_back(json_object_get_string(e));
    }
    return true;
}

}  // namespace

// Registering a key again replaces its parser. The built-in section names are compared before this
// map is searched, so a parser registered as "options", for example, is not reached.
void DescriptionJson_RegisterSection(const char* key, DescriptionJsonSection parse) { Sections()[key] = parse; }
void DescriptionJson_UnregisterSection(const char* key) { Sections().erase(key); }

// Sections other than the header are read in the order the JSON object yields them, so a section
// parser can count on the header but not on any other section. On failure the description keeps
// whatever was read up to that point.
bool DescriptionJson_Parse(const std::string& text, const std::string& baseDir, GameDescription* desc,
                           std::string* error) {
    json_tokener* tok = json_tokener_new();
    json_object* root = json_tokener_parse_ex(tok, text.c_str(), static_cast<int>(text.size()));
    // The error code and, below, the parse position belong to the tokener, so both have to be read
    // before it is freed.
    const json_tokener_error jerr = json_tokener_get_error(tok);
    if (!root || jerr != json_tokener_success) {
        *error = std::string("the description is not valid JSON: ") + json_tokener_error_desc(jerr) +
                 " near byte " + std::to_string(json_tokener_get_parse_end(tok));
        json_tokener_free(tok);
        if (root) json_object_put(root);
        return false;
    }
    json_tokener_free(tok);

    bool ok = true;
    if (!json_object_is_type(root, json_type_object)) {
        *error = "the description must be a JSON object";
        ok = false;
    }
    // The header goes first wherever it stands: sections lay out their chunks
    // by its format and major versions.
    if (ok) {
        json_object* header = nullptr;
        // Without a header the description keeps the header values it came with. A header that is
        // JSON null still counts as present and fails as not being an object.
        if (json_object_object_get_ex(root, "header", &header)) ok = ParseHeader(header, &desc->header, error);
    }
    if (ok) {
        json_object_object_foreach(root, key, value) {
            const std::string k = key;
            // Already parsed above, but it has to be matched here or it would be reported as an
            // unknown section.
            if (k == "header") {
                continue;
            } else if (k == "options") {
                // Engaged before parsing, so even an empty {} records that the section is present,
                // and values from an earlier parse are dropped.
                desc->options.emplace();
                ok = ParseOptions(value, &*desc->options, error);
            } else if (k == "languages") {
                desc->languages.emplace();
                ok = ParseLanguages(value, &*desc->languages, error);
            } else if (k == "texturePages") {
                ok = ParseTexturePages(value, baseDir, &desc->texturePages, error);
            } else if (k == "textureRegions") {
                ok = ParseTextureRegions(value, &desc->textureRegions, error);
            } else if (k == "code") {
                ok = ParseNameList(value, "code", &desc->codeNames, error);
            } else if (k == "globalInitCode") {
                // An empty array leaves an engaged but empty list, which differs from a
                // description without the key.
                desc->globalInitCode.emplace();
                ok = ParseNameList(value, "globalInitCode", &*desc->globalInitCode, error);
            } else if (k == "gameEndCode") {
                desc->gameEndCode.emplace();
                ok = ParseNameList(value, "gameEndCode", &*desc->gameEndCode, error);
            } else if (auto it = Sections().find(k); it != Sections().end()) {
                ok = it->second(value, baseDir, desc, error);
            } else {
                *error = "\"" + k + "\" is not a known section";
                ok = false;
            }
            if (!ok) break;
        }
    }
    // Drops the single reference held on the whole tree, on success and failure alike. Section
    // parsers receive borrowed values, so one that keeps a JSON pointer beyond its call needs a
    // reference of its own.
    json_object_put(root);
    return ok;
}

// Files named in the description are looked up relative to its own directory: "games/demo.json"
// gives the base "games", and a bare "demo.json" gives an empty base.
bool DescriptionJson_ParseFile(const std::string& path, GameDescription* desc, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!DataWriter_ReadFile(path, &bytes)) {
        *error = "cannot read " + path;
        return false;
    }
    const size_t slash = path.find_last_of('/');
    const std::string baseDir = slash == std::string::npos ? std::string() : path.substr(0, slash);
    const std::string text(bytes.begin(), bytes.end());
    // The path is put in front of the parser's message, as in "games/demo.json: header.debugByte
    // is out of range".
    if (!DescriptionJson_Parse(text, baseDir, desc, error)) {
        *error = path + ": " + *error;
        return false;
    }
    return true;
}
