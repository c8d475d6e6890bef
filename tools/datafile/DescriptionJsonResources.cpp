// JSON readers for the resource sections. Each section is turned into a
// ResourceSections holding that one kind and added with AddResourceSections,
// so names are declared before any chunk is written and sections may refer
// to each other in any order.
#include "tools/datafile/DescriptionJsonResources.h"

#include <json-c/json.h>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tools/datafile/DescriptionJson.h"
#include "tools/datafile/DescriptionJsonFields.h"
#include "tools/datafile/WriteResources.h"

namespace {

using descjson::Fail;
using descjson::Item;

// T is taken from the target field, so the field's own type sets the accepted range: a uint8_t
// takes 0 to 255 and an int16_t takes -32768 to 32767.
template <typename T>
bool ReadInt(json_object* v, const std::string& path, T* out, std::string* error) {
    return descjson::ToInt(v, path, out, error);
}

// Both kinds are needed because JSON written as 2 is an integer and 2.0 a double to json-c. Text
// is refused, though json_object_get_double could convert it.
bool IsNumber(json_object* v) { return json_object_is_type(v, json_type_int) || json_object_is_type(v, json_type_double); }

// The fields of one JSON object. Keys that no reader asks for are reported,
// so that a misspelt field is not silently dropped. The first problem wins.
class Reader {
public:
    // The object and the error text are borrowed and must outlive the reader. If obj is not an
    // object, which includes a JSON null, the reader starts out failed and the field calls that
    // follow do nothing. Callers can thus list their fields without testing after each one.
    Reader(json_object* obj, std::string path, std::string* error)
        : m_obj(obj), m_path(std::move(path)), m_error(error) {
        if (!json_object_is_type(obj, json_type_object)) Fail(m_error, m_path, "must be an object"), m_ok = false;
    }
    bool Ok() const { return m_ok; }
    std::string PathOf(const char* key) const { return m_path + "." + key; }

    // Returns null for a missing key, for a JSON null, and after an earlier failure; the typed
    // readers then leave their target unchanged, so the struct's default stays. A null still marks
    // its key as used, so Finish does not report it. Checking m_ok here is what lets the first
    // problem win.
    json_object* Get(const char* key) {
        json_object* v = nullptr;
        if (!m_ok || !json_object_object_get_ex(m_obj, key, &v)) return nullptr;
        m_used.insert(key);
        return v;
    }
    // Tests only that the key is present: a null passes. It does not mark the key as used, so a
    // typed read of the same key must go with it, or Finish will report the field as unknown.
    void Require(const char* key) {
        json_object* v = nullptr;
        if (m_ok && !json_object_object_get_ex(m_obj, key, &v)) Stop(Fail(m_error, PathOf(key), "is missing"));
    }
    // The range follows the type of *out. A failed read leaves *out as it was and puts the reader
    // into its failed state.
    template <typename T>
    void Int(const char* key, T* out) {
        if (json_object* v = Get(key)) Stop(ReadInt(v, PathOf(key), out, m_error));
    }
    // Numbers are not taken as flags: 1 or 0 gives an error.
    void Bool(const char* key, bool* out) {
        json_object* v = Get(key);
        if (!v) return;
        if (!json_object_is_type(v, json_type_boolean)) return Stop(Fail(m_error, PathOf(key), "must be true or false"));
        *out = json_object_get_boolean(v);
    }
    // Takes integers as well as decimals. The value is narrowed from double to float, so 0.1 is
    // stored as the nearest float.
    void Float(const char* key, float* out) {
        json_object* v = Get(key);
        if (!v) return;
        if (!IsNumber(v)) return Stop(Fail(m_error, PathOf(key), "must be a number"));
        *out = static_cast<float>(json_object_get_double(v));
    }
    void String(const char* key, std::string* out) {
        json_object* v = Get(key);
        if (!v) return;
        if (!json_object_is_type(v, json_type_string)) return Stop(Fail(m_error, PathOf(key), "must be a string"));
        *out = json_object_get_string(v);
    }
    // A name, a raw index, or null for none.
    void Ref(const char* key, ResourceRef* out) {
        // A name is stored as text and not looked up here, so it may refer to an entry that is
        // read later. A number becomes an index after the 32-bit range check; a decimal such as
        // 1.5 is neither and is refused.
        json_object* v = Get(key);
        if (!v) return;
        if (json_object_is_type(v, json_type_null)) {
            *out = ResourceRef();
        } else if (json_object_is_type(v, json_type_string)) {
            *out = ResourceRef(std::string(json_object_get_string(v)));
        } else if (json_object_is_type(v, json_type_int)) {
            int32_t index = -1;
            if (!ReadInt(v, PathOf(key), &index, m_error)) return Stop(false);
            *out = ResourceRef::Index(index);
        } else {
            Stop(Fail(m_error, PathOf(key), "must be a name, an index or null"));
        }
    }
    // Calls each(element, path) for the elements of an array; each reports its own errors.
    template <typename Each>
    void Array(const char* key, Each each) {
        // A missing array is accepted and makes no calls to each.
        json_object* v = Get(key);
        if (!v) return;
        if (!json_object_is_type(v, json_type_array)) return Stop(Fail(m_error, PathOf(key), "must be an array"));
        // The loop ends at the first element that fails. For that, each must set the error text
        // itself and return false; Stop records only the failure.
        for (size_t i = 0; i < json_object_array_length(v) && m_ok; ++i)
            Stop(each(json_object_array_get_idx(v, i), Item(PathOf(key), i)));
    }
    // Call this last, after the reads of the object's fields: a key that has not been asked for by
    // then counts as unknown. After an earlier failure it returns false at once and leaves that
    // first message in place.
    bool Finish() {
        if (!m_ok) return false;
        json_object_object_foreach(m_obj, key, value) {
            (void)value;
            if (!m_used.count(key)) return Fail(m_error, PathOf(key), "is not a known field");
        }
        return true;
    }

private:
    // Can only turn the state to failed. Passing true after a failure does not reset it, so
    // callers may hand over the result of each read directly.
    void Stop(bool ok) {
        if (!ok) m_ok = false;
    }
    json_object* m_obj;
    std::string m_path;
    // Shared with the readers of nested objects, so a problem deep in an array reaches the caller
    // with its own full path.
    std::string* m_error;
    // The keys that Get has found in the object; Finish compares the object's keys with this set.
    std::set<std::string> m_used;
    bool m_ok = true;
};

// Element readers for arrays of plain values.
template <typename T>
auto IntInto(std::vector<T>* out, std::string* error) {
    // The lambda keeps plain pointers, so the vector and the error text must outlive it. Here it
    // is used up within the Array call it is passed to.
    return [out, error](json_object* v, const std::string& path) {
        T n{};
        if (!ReadInt(v, path, &n, error)) return false;
        out->push_back(n);
        return true;
    };
}

auto StringInto(std::vector<std::string>* out, std::string* error) {
    return [out, error](json_object* v, const std::string& path) {
        if (!json_object_is_type(v, json_type_string)) return Fail(error, path, "must be a string");
        out->push_back(json_object_get_string(v));
        return true;
    };
}

// [x, y] number pairs.
auto PointInto(std::vector<std::pair<float, float>>* out, std::string* error) {
    return [out, error](json_object* v, const std::string& path) {
        // The length is tested before the elements are fetched. [1, 2.5] gives the point (1, 2.5);
        // [1], [1, 2, 3] and [1, null] are refused.
        if (!json_object_is_type(v, json_type_array) || json_object_array_length(v) != 2 ||
            !IsNumber(json_object_array_get_idx(v, 0)) || !IsNumber(json_object_array_get_idx(v, 1)))
            return Fail(error, path, "must be an [x, y] pair of numbers");
        out->emplace_back(float(json_object_get_double(json_object_array_get_idx(v, 0))),
                          float(json_object_get_double(json_object_array_get_idx(v, 1))));
        return true;
    };
}

// ---------------------------------------------------------------------------
// Entries. Each reads the fields after "name" and "absent".

bool ReadScript(Reader& r, ScriptDesc* s, std::string*) {
    // Like the other entry readers that are given a Reader, this returns Ok and leaves Finish to
    // ReadList, which has keys of its own to read from the same object.
    r.Ref("code", &s->code);
    return r.Ok();
}

// Fields that are left out keep the defaults of SpriteDesc. The calls need no tests in between,
// because after a failure the remaining ones do nothing and the final Ok reports it.
bool ReadSprite(Reader& r, SpriteDesc* s, std::string* error) {
    r.Int("width", &s->width);
    r.Int("height", &s->height);
    r.Int("bboxLeft", &s->bboxLeft);
    r.Int("bboxRight", &s->bboxRight);
    r.Int("bboxBottom", &s->bboxBottom);
    r.Int("bboxTop", &s->bboxTop);
    r.Bool("transparent", &s->transparent);
    r.Bool("smooth", &s->smooth);
    r.Bool("preload", &s->preload);
    r.Int("bboxMode", &s->bboxMode);
    r.Int("collisionShape", &s->collisionShape);
    r.Int("xOrigin", &s->xOrigin);
    r.Int("yOrigin", &s->yOrigin);
    r.Bool("extended", &s->extended);
    r.Float("playbackSpeed", &s->playbackSpeed);
    r.Int("playbackSpeedType", &s->playbackSpeedType);
    r.Array("frames", StringInto(&s->frames, error));
    // Each mask is an array of integers from 0 to 255. Its length is not compared with the width
    // and height here. A value of 256 as the fourth byte of the second mask of the first sprite is
    // reported at "sprites[0].masks[1][3]".
    r.Array("masks", [s, error](json_object* v, const std::string& path) {
        std::vector<uint8_t> mask;
        if (!json_object_is_type(v, json_type_array)) return Fail(error, path, "must be an array of bytes");
        for (size_t i = 0; i < json_object_array_length(v); ++i) {
            uint8_t b = 0;
            if (!ReadInt(json_object_array_get_idx(v, i), Item(path, i), &b, error)) return false;
            mask.push_back(b);
        }
        // Added only when complete, so a bad byte leaves no shortened mask in the list.
        s->masks.push_back(std::move(mask));
        return true;
    });
    return r.Ok();
}

// The counts, such as tileCount and columns, are stored as given. They are neither worked out from
// the length of tileIds nor compared with it here.
bool ReadBackground(Reader& r, BackgroundDesc* b, std::string* error) {
    r.Bool("transparent", &b->transparent);
    r.Bool("smooth", &b->smooth);
    r.Bool("preload", &b->preload);
    r.String("region", &b->region);
    r.Int("entryVersion", &b->entryVersion);
    r.Int("tileWidth", &b->tileWidth);
    r.Int("tileHeight", &b->tileHeight);
    r.Int("borderX", &b->borderX);
    r.Int("borderY", &b->borderY);
    r.Int("columns", &b->columns);
    r.Int("framesPerTile", &b->framesPerTile);
    r.Int("tileCount", &b->tileCount);
    r.Int("frameTime", &b->frameTime);
    r.Array("tileIds", IntInto(&b->tileIds, error));
    return r.Ok();
}

bool ReadPath(Reader& r, PathDesc* p, std::string* error) {
    r.Int("kind", &p->kind);
    r.Bool("closed", &p->closed);
    r.Int("precision", &p->precision);
    r.Array("points", [p, error](json_object* v, const std::string& path) {
        PathPointDesc point;
        // A nested reader has its own used keys and its own failed state. Returning false from the
        // lambda is what passes its failure on to r, through Array.
        Reader e(v, path, error);
        e.Float("x", &point.x);
        e.Float("y", &point.y);
        e.Float("speed", &point.speed);
        if (!e.Finish()) return false;
        p->points.push_back(point);
        return true;
    });
    return r.Ok();
}

// Reads the font's own fields, then its glyphs, each glyph with its own list of kerning pairs. The
// glyphs keep their array order; first and last are not compared with the characters present.
bool ReadFont(Reader& r, FontDesc* f, std::string* error) {
    r.String("faceName", &f->faceName);
    r.Float("size", &f->size);
    r.Bool("bold", &f->bold);
    r.Bool("italic", &f->italic);
    r.Int("first", &f->first);
    r.Int("last", &f->last);
    r.Int("charset", &f->charset);
    r.Int("antialias", &f->antialias);
    r.String("region", &f->region);
    r.Float("scaleX", &f->scaleX);
    r.Float("scaleY", &f->scaleY);
    r.Int("ascenderOffset", &f->ascenderOffset);
    r.Array("glyphs", [f, error](json_object* v, const std::string& path) {
        FontGlyphDesc g;
        Reader e(v, path, error);
        // Must stand beside the read of the same key: Require reports the missing key, Int fetches
        // the value and marks the key as used.
        e.Require("character");
        e.Int("character", &g.character);
        e.Int("x", &g.x);
        e.Int("y", &g.y);
        e.Int("width", &g.width);
        e.Int("height", &g.height);
        e.Int("shift", &g.shift);
        e.Int("offset", &g.offset);
        // Capturing g by reference is sound because Array runs the lambda before it returns, while
        // g is still in scope.
        e.Array("kerning", [&g, error](json_object* k, const std::string& kpath) {
            // Both numbers must fit 16 bits. [65, -2] is stored as the pair (65, -2), and an
            // amount of 40000 fails at "[1]" of that pair.
            int16_t other = 0, amount = 0;
            if (!json_object_is_type(k, json_type_array) || json_object_array_length(k) != 2)
                return Fail(error, kpath, "must be an [other character, amount] pair");
            if (!ReadInt(json_object_array_get_idx(k, 0), Item(kpath, 0), &other, error) ||
                !ReadInt(json_object_array_get_idx(k, 1), Item(kpath, 1), &amount, error))
                return false;
            g.kerning.emplace_back(other, amount);
            return true;
        });
        if (!e.Finish()) return false;
        // Finish comes before the move, so a glyph with a misspelt key is not added.
        f->glyphs.push_back(std::move(g));
        return true;
    });
    return r.Ok();
}

bool ReadTimeLine(Reader& r, TimeLineDesc* t, std::string* error) {
    // The moments keep the order of the array; they are neither sorted by time nor checked for
    // equal times here.
    r.Array("moments", [t, error](json_object* v, const std::string& path) {
        TimeLineMomentDesc m;
        Reader e(v, path, error);
        e.Require("time");
        e.Int("time", &m.time);
        e.Ref("code", &m.code);
        if (!e.Finish()) return false;
        t->moments.push_back(std::move(m));
        return true;
    });
    return r.Ok();
}

bool ReadObject(Reader& r, ObjectDesc* o, std::string* error) {
    r.Ref("sprite", &o->sprite);
    r.Bool("spriteMark", &o->spriteMark);
    r.Bool("visible", &o->visible);
    r.Bool("solid", &o->solid);
    r.Bool("persistent", &o->persistent);
    r.Int("depth", &o->depth);
    r.Ref("parent", &o->parent);
    r.Ref("mask", &o->mask);
    r.Bool("usesPhysics", &o->usesPhysics);
    r.Bool("isSensor", &o->isSensor);
    r.Int("shapeKind", &o->shapeKind);
    r.Float("density", &o->density);
    r.Float("restitution", &o->restitution);
    r.Int("collisionGroup", &o->collisionGroup);
    r.Float("linearDamping", &o->linearDamping);
    r.Float("angularDamping", &o->angularDamping);
    r.Float("friction", &o->friction);
    r.Bool("awake", &o->awake);
    r.Bool("kinematic", &o->kinematic);
    r.Array("shapePoints", PointInto(&o->shapePoints, error));
    // Events go into one flat list in array order, with the type and subtype as plain numbers.
    // "other" is read as text and not as a reference, so an index is refused there.
    r.Array("events", [o, error](json_object* v, const std::string& path) {
        ObjectEventDesc ev;
        Reader e(v, path, error);
        e.Require("type");
        e.Int("type", &ev.type);
        e.Int("subtype", &ev.subtype);
        e.String("other", &ev.other);
        e.Ref("code", &ev.code);
        // The Ok test keeps an earlier message from being replaced by this one. The subtype has no
        // such check of its sign here.
        if (e.Ok() && ev.type < 0) return Fail(error, path + ".type", "must not be negative");
        if (!e.Finish()) return false;
        o->events.push_back(std::move(ev));
        return true;
    });
    return r.Ok();
}

// Has the signature that the adapter in ReadRoom expects, as the other room element readers do.
// The instance is built locally and moved into the room once Finish has passed.
bool ReadRoomInstance(json_object* v, const std::string& path, RoomDesc* room, std::string* error) {
    RoomInstanceDesc i;
    Reader e(v, path, error);
    e.Require("object");
    e.Int("x", &i.x);
    e.Int("y", &i.y);
    e.Ref("object", &i.object);
    e.Int("id", &i.id);
    e.Ref("creationCode", &i.creationCode);
    e.Float("xscale", &i.xscale);
    e.Float("yscale", &i.yscale);
    e.Float("imageSpeed", &i.imageSpeed);
    e.Int("imageIndex", &i.imageIndex);
    e.Int("colour", &i.colour);
    e.Float("angle", &i.angle);
    e.Ref("preCreateCode", &i.preCreateCode);
    if (!e.Finish()) return false;
    room->instances.push_back(std::move(i));
    return true;
}

// No field is required, so an empty object {} adds an entry made of defaults. It still takes a
// place in the list, and the entries after it keep their positions.
bool ReadRoomBackground(json_object* v, const std::string& path, RoomDesc* room, std::string* error) {
    RoomBackgroundDesc b;
    Reader e(v, path, error);
    e.Bool("visible", &b.visible);
    e.Bool("foreground", &b.foreground);
    e.Ref("background", &b.background);
    e.Int("x", &b.x);
    e.Int("y", &b.y);
    e.Bool("htiled", &b.htiled);
    e.Bool("vtiled", &b.vtiled);
    e.Int("hspeed", &b.hspeed);
    e.Int("vspeed", &b.vspeed);
    e.Bool("stretch", &b.stretch);
    if (!e.Finish()) return false;
    room->backgrounds.push_back(std::move(b));
    return true;
}

// The fields are stored as given: sizes are not checked for zero or for a sign beyond what the
// field types allow.
bool ReadRoomView(json_object* v, const std::string& path, RoomDesc* room, std::string* error) {
    RoomViewDesc view;
    Reader e(v, path, error);
    e.Bool("visible", &view.visible);
    e.Int("x", &view.x);
    e.Int("y", &view.y);
    e.Int("width", &view.width);
    e.Int("height", &view.height);
    e.Int("portX", &view.portX);
    e.Int("portY", &view.portY);
    e.Int("portWidth", &view.portWidth);
    e.Int("portHeight", &view.portHeight);
    e.Int("hborder", &view.hborder);
    e.Int("vborder", &view.vborder);
    e.Int("hspeed", &view.hspeed);
    e.Int("vspeed", &view.vspeed);
    e.Ref("object", &view.object);
    if (!e.Finish()) return false;
    room->views.push_back(std::move(view));
    return true;
}

// Names its source with "background", where the tiles of a layer in ReadLayerTile use "sprite".
// The two forms are not interchangeable, as the other key would be reported as unknown.
bool ReadRoomTile(json_object* v, const std::string& path, RoomDesc* room, std::string* error) {
    RoomTileDesc t;
    Reader e(v, path, error);
    e.Int("x", &t.x);
    e.Int("y", &t.y);
    e.Ref("background", &t.background);
    e.Int("left", &t.left);
    e.Int("top", &t.top);
    e.Int("width", &t.width);
    e.Int("height", &t.height);
    e.Int("depth", &t.depth);
    e.Int("id", &t.id);
    e.Float("xscale", &t.xscale);
    e.Float("yscale", &t.yscale);
    e.Int("colour", &t.colour);
    if (!e.Finish()) return false;
    room->tiles.push_back(std::move(t));
    return true;
}

// A name given as a string, or null / left out for none.
bool ReadOptionalName(Reader& e, const char* key, std::optional<std::string>* out, std::string* error) {
    // Returns its result instead of recording it in the reader, so the caller must leave on false.
    // If the reader has failed already, Get gives null and this returns true; the caller's Finish
    // then reports the failure. An empty text counts as a name that is set, unlike null.
    json_object* v = e.Get(key);
    if (!v || json_object_is_type(v, json_type_null)) return true;
    if (!json_object_is_type(v, json_type_string)) return Fail(error, e.PathOf(key), "must be a string or null");
    *out = json_object_get_string(v);
    return true;
}

template <typename T>
void ReadIntArray(Reader& e, const char* key, std::vector<T>* out, std::string* error) {
    // Elements are appended one by one, so on failure the vector may hold the first part of the
    // list. The caller discards the layer in that case.
    e.Array(key, [out, error](json_object* v, const std::string& path) {
        T n{};
        if (!ReadInt(v, path, &n, error)) return false;
        out->push_back(n);
        return true;
    });
}

// Writes straight into the layer's background, which may be left half filled on failure. That does
// no harm, as ReadRoomLayer then drops its local layer.
bool ReadLayerBackground(json_object* v, const std::string& path, RoomLayerBackgroundDesc* b, std::string* error) {
    Reader e(v, path, error);
    e.Bool("visible", &b->visible);
    e.Bool("foreground", &b->foreground);
    e.Ref("sprite", &b->sprite);
    e.Bool("htiled", &b->htiled);
    e.Bool("vtiled", &b->vtiled);
    e.Bool("stretch", &b->stretch);
    e.Int("blend", &b->blend);
    e.Float("imageIndex", &b->imageIndex);
    e.Float("imageSpeed", &b->imageSpeed);
    e.Int("speedType", &b->speedType);
    return e.Finish();
}

// Appends to the layer it is given and not to the room, and does so only after Finish has passed.
bool ReadLayerTile(json_object* v, const std::string& path, RoomLayerDesc* layer, std::string* error) {
    RoomLayerTileDesc t;
    Reader e(v, path, error);
    e.Int("x", &t.x);
    e.Int("y", &t.y);
    e.Ref("sprite", &t.sprite);
    e.Int("left", &t.left);
    e.Int("top", &t.top);
    e.Int("width", &t.width);
    e.Int("height", &t.height);
    e.Float("xscale", &t.xscale);
    e.Float("yscale", &t.yscale);
    e.Int("blend", &t.blend);
    if (!e.Finish()) return false;
    layer->tiles.push_back(std::move(t));
    return true;
}

bool ReadLayerSprite(json_object* v, const std::string& path, RoomLayerDesc* layer, std::string* error) {
    RoomLayerSpriteDesc s;
    Reader e(v, path, error);
    // Leaves at once on a bad name, because that failure is not recorded in e and Finish would not
    // see it.
    if (!ReadOptionalName(e, "name", &s.name, error)) return false;
    e.Ref("sprite", &s.sprite);
    e.Int("x", &s.x);
    e.Int("y", &s.y);
    e.Float("xscale", &s.xscale);
    e.Float("yscale", &s.yscale);
    e.Int("blend", &s.blend);
    e.Float("imageSpeed", &s.imageSpeed);
    e.Int("speedType", &s.speedType);
    e.Float("imageIndex", &s.imageIndex);
    e.Float("angle", &s.angle);
    if (!e.Finish()) return false;
    layer->sprites.push_back(std::move(s));
    return true;
}

bool ReadRoomLayer(json_object* v, const std::string& path, RoomDesc* room, std::string* error) {
    RoomLayerDesc l;
    Reader e(v, path, error);
    // Only the type is required. The fields for backgrounds, instances, tiles, sprites and cells
    // are read whatever the type is, with no check here that they suit it.
    e.Require("type");
    if (!ReadOptionalName(e, "name", &l.name, error)) return false;
    e.Int("id", &l.id);
    e.Int("type", &l.type);
    e.Int("depth", &l.depth);
    e.Float("x", &l.x);
    e.Float("y", &l.y);
    e.Float("hspeed", &l.hspeed);
    e.Float("vspeed", &l.vspeed);
    e.Bool("visible", &l.visible);
    // An object of its own, read by a nested reader. A null is the same as leaving it out, and the
    // layer keeps its default background.
    if (json_object* b = e.Get("background"))
        if (!ReadLayerBackground(b, e.PathOf("background"), &l.background, error)) return false;
    ReadIntArray(e, "instanceIds", &l.instanceIds, error);
    e.Bool("tileList", &l.tileList);
    e.Bool("spriteList", &l.spriteList);
    // The lambdas copy this pointer, so they add to l itself. They have to run before l is moved
    // into the room below, which holds because Array calls them straight away.
    RoomLayerDesc* layer = &l;
    e.Array("tiles", [layer, error](json_object* t, const std::string& p) { return ReadLayerTile(t, p, layer, error); });
    e.Array("sprites",
            [layer, error](json_object* t, const std::string& p) { return ReadLayerSprite(t, p, layer, error); });
    e.Ref("tileSet", &l.tileSet);
    e.Int("width", &l.width);
    e.Int("height", &l.height);
    ReadIntArray(e, "cells", &l.cells, error);
    if (!e.Finish()) return false;
    room->layers.push_back(std::move(l));
    return true;
}

bool ReadRoom(Reader& r, RoomDesc* room, std::string* error) {
    r.String("caption", &room->caption);
    r.Int("width", &room->width);
    r.Int("height", &room->height);
    r.Int("speed", &room->speed);
    r.Bool("persistent", &room->persistent);
    r.Int("colour", &room->colour);
    r.Bool("showColour", &room->showColour);
    r.Ref("creationCode", &room->creationCode);
    r.Int("flags", &room->flags);
    r.Int("roomFormat", &room->roomFormat);
    r.Bool("physicsWorld", &room->physicsWorld);
    r.Float("gravityX", &room->gravityX);
    r.Float("gravityY", &room->gravityY);
    r.Float("pixelsToMetres", &room->pixelsToMetres);
    // Turns a room element reader into the (element, path) form that Array calls, by binding the
    // room and the error text. The inner lambda copies the pointers, so it stays valid after with
    // has returned.
    auto with = [room, error](bool (*read)(json_object*, const std::string&, RoomDesc*, std::string*)) {
        return [room, error, read](json_object* v, const std::string& path) { return read(v, path, room, error); };
    };
    r.Array("instances", with(ReadRoomInstance));
    r.Array("backgrounds", with(ReadRoomBackground));
    r.Array("views", with(ReadRoomView));
    r.Array("tiles", with(ReadRoomTile));
    r.Array("layers", with(ReadRoomLayer));
    return r.Ok();
}

// ---------------------------------------------------------------------------
// Sections

// Reads one section's array into `list`: null entries and "absent": true are
// empty slots; other entries need a name.
template <typename Desc>
bool ReadList(json_object* value, const std::string& key, std::vector<Desc>* list,
              bool (*read)(Reader&, Desc*, std::string*), std::string* error) {
    // Key is also the start of the error paths, so an entry is named by its place, such as
    // "sprites[2]".
    if (!json_object_is_type(value, json_type_array)) return Fail(error, key, "must be an array");
    for (size_t i = 0; i < json_object_array_length(value); ++i) {
        json_object* entry = json_object_array_get_idx(value, i);
        Desc d;
        // An empty slot is added and not skipped, so list positions match array positions: in [a,
        // null, b], b stays at index 2, where a raw index expects it.
        if (entry == nullptr) {  // json-c keeps a JSON null as no object
            d.absent = true;
            list->push_back(std::move(d));
            continue;
        }
        Reader r(entry, Item(key, i), error);
        // Read first, because it decides whether a name is required.
        r.Bool("absent", &d.absent);
        if (!d.absent) r.Require("name");
        r.String("name", &d.name);
        // Catches "name": "" and also a null name, which passes Require but leaves the text empty.
        // The Ok test keeps an earlier message from being overwritten.
        if (!d.absent && r.Ok() && d.name.empty()) return Fail(error, r.PathOf("name"), "must not be empty");
        // The entry's reader must run before Finish, or its fields would be reported as unknown.
        // An absent entry goes through the same steps, so wrong types and misspelt keys in it are
        // errors too.
        if (!read(r, &d, error) || !r.Finish()) return false;
        list->push_back(std::move(d));
    }
    return true;
}

// The list and the entry reader are template arguments, fixed at compile time. That leaves nothing
// to capture, so the section's callback can be a plain function pointer.
template <auto Member, auto Read>
bool ParseSection(const char* key, json_object* value, GameDescription* desc, std::string* error) {
    // A fresh set holds just this one kind, the rest being left at their defaults. It is handed to
    // desc only after the whole list has been read, so a bad entry adds nothing from its section.
    ResourceSections sections;
    if (!ReadList(value, key, &(sections.*Member), Read, error)) return false;
    AddResourceSections(*desc, sections);
    return true;
}

// Pairs a top-level key with its parser. The keys are string literals, so the pointers stay valid
// for the whole run.
struct SectionEntry {
    const char* key;
    DescriptionJsonSection parse;
};

// The lambda must not capture, or it would not convert to the DescriptionJsonSection pointer. The
// key is therefore pasted into its body as a literal, which also keeps the registered key and the
// one in error paths the same.
#define ENGINE_RESOURCE_SECTION(key, member, read)                                                   \
    SectionEntry {                                                                                   \
        key, [](json_object* value, const std::string&, GameDescription* desc, std::string* error) { \
            return ParseSection<&ResourceSections::member, read>(key, value, desc, error);            \
        }                                                                                            \
    }

// A new resource kind needs a line here, an entry reader and a matching member of
// ResourceSections. Registering and unregistering both walk this table, so they cover the same
// keys.
const SectionEntry kSections[] = {
    ENGINE_RESOURCE_SECTION("scripts", scripts, ReadScript),
    ENGINE_RESOURCE_SECTION("sprites", sprites, ReadSprite),
    ENGINE_RESOURCE_SECTION("backgrounds", backgrounds, ReadBackground),
    ENGINE_RESOURCE_SECTION("paths", paths, ReadPath),
    ENGINE_RESOURCE_SECTION("fonts", fonts, ReadFont),
    ENGINE_RESOURCE_SECTION("timeLines", timeLines, ReadTimeLine),
    ENGINE_RESOURCE_SECTION("objects", objects, ReadObject),
    ENGINE_RESOURCE_SECTION("rooms", rooms, ReadRoom),
};

#undef ENGINE_RESOURCE_SECTION

}  // namespace

void DescriptionJsonResources_Register() {
    for (const SectionEntry& s : kSections) DescriptionJson_RegisterSection(s.key, s.parse);
}

// Takes out by key what the function above put in; entries under other keys, such as "bytecode",
// are not named here.
void DescriptionJsonResources_Unregister() {
    for (const SectionEntry& s : kSections) DescriptionJson_UnregisterSection(s.key);
}
