// Maps: key hashing and identity, bucket-order iteration, the ds_map_*
// built-ins (adding, setting, replacing, deleting, marks and owned
// structures, copies), bucket counts, the builders of event maps, the
// compiled accessor entry and the secure form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/code/ScriptValue.h"
#include "engine/function/DsList.h"
#include "engine/function/DsMap.h"
#include "engine/function/DsTables.h"
#include "engine/io/Base64.h"
#include "engine/io/Checksums.h"
#include "engine/platform/MemoryManager.h"
#include "tests/engine/function/DsTestSupport.h"

// Helpers defined in test_ds_tables.cpp.

using namespace dstest;

namespace ds_map {

// Checks the ds_map_* built-ins, the CDS_HashMap beneath them and the entries that other code
// calls directly. A key's hash picks its bucket, and walks go bucket by bucket, inside one in the
// order the keys arrived; several tests rebuild that order themselves and compare. The fixture
// clears the secure services after each test, so fakes installed by one don't reach the next.
// Those fakes keep the save file and the machine name in g_store, where a test can change either
// between a save and a load. The last two tests use a CDS_HashMap directly, with no handle or
// fixture.
ScriptValue Int32(int32_t i) {
    ScriptValue v{};
    v.SetInt32(i);
    return v;
}
ScriptValue Int64(int64_t i) {
    ScriptValue v{};
    v.SetInt64(i);
    return v;
}
ScriptValue Bool(bool b) {
    ScriptValue v{};
    v.SetBool(b);
    return v;
}
ScriptValue Undefined() {
    ScriptValue v{};
    v.SetUndefined();
    return v;
}

// The key (or value) a built-in handed back, as text for comparisons:
// numbers as "n:<value>", strings as "s:<text>", undefined as "undefined".
std::string Describe(ScriptValue v) {
    std::string s;
    // Switches on the raw kind, so a value that still carries a mark bit comes out as "kind N" and
    // fails a comparison with a plain number.
    switch (v.kind) {
        case kKindReal:
            // to_string prints six decimals, so 1.000000001 and 1 both become n:1.000000 and can't
            // be told apart here.
            s = "n:" + std::to_string(v.real);
            break;
        case kKindString:
            s = std::string("s:") + (v.GetStringText() ? v.GetStringText() : "");
            break;
        case kKindUndefined:
            s = "undefined";
            break;
        default:
            s = "kind " + std::to_string(v.kind);
            break;
    }
    // Consumes its argument: a caller that still needs the value passes a copy.
    v.Free();
    return s;
}

class DsMap : public ::testing::Test {
protected:
    void SetUp() override { Begin(); }
    void TearDown() override {
        DsMap_SetSecureServices(nullptr);
        End();
    }
    double NewMap() { return CallReal("ds_map_create", {}); }
    std::string Value(double m, ScriptValue key) { return Describe(Call("ds_map_find_value", {Real(m), key})); }
    // Keys in iteration order, through find_first / find_next.
    std::vector<std::string> Keys(double m) {
        std::vector<std::string> keys;
        ScriptValue k = Call("ds_map_find_first", {Real(m)});
        // An undefined key ends the loop, so this suits maps without such a key. The limit of 1000
        // stops a walk that leads back to an earlier key.
        while (k.Kind() != kKindUndefined && keys.size() < 1000) {
            // Describe frees what it gets, and k is still needed as the argument of the next call.
            ScriptValue copy{};
            copy.CopyFrom(k);
            keys.push_back(Describe(copy));
            ScriptValue next = Call("ds_map_find_next", {Real(m), k});
            k = next;
        }
        return keys;
    }
};

// ---------------------------------------------------------------------------
// Hash and identity

TEST_F(DsMap, KeyHashIsTheUninvertedCrcRegister) {
    ScriptValue a = Text("a");
    ScriptValue b = Text("b");
    // The low eight bits are the bucket numbers in a map with the default 256 buckets: b in 6, the
    // number 1 in 22, a in 188. The iteration test depends on this order.
    EXPECT_EQ(DsMap_HashValue(a) & 255u, 188u);
    EXPECT_EQ(DsMap_HashValue(b) & 255u, 6u);
    EXPECT_EQ(DsMap_HashValue(Real(1)) & 255u, 22u);
    EXPECT_EQ(DsMap_HashValue(a), CRC32_Text("a"));
    // A number's hash runs over the eight bytes of its double, so even a tiny difference in value
    // feeds it other bytes.
    const double one = 1.0;
    EXPECT_EQ(DsMap_HashValue(Real(1)), CRC32_Bytes(&one, sizeof one));
    ScriptValue empty = Text("");
    EXPECT_EQ(DsMap_HashValue(empty), 0xFFFFFFFFu);
    EXPECT_EQ(DsMap_HashValue(Undefined()), 0u);
    // Texts of every length from 1 to 40 through the word steps and the tails.
    const std::string source = "The quick brown fox jumps over the lazy dog";
    for (size_t n = 1; n <= 40; ++n) {
        const std::string t = source.substr(0, n);
        ScriptValue v = Text(t.c_str());
        EXPECT_EQ(DsMap_HashValue(v), CRC32_Text(t.c_str())) << n;
        EXPECT_EQ(DsMap_HashBytes(t.data(), n), CRC32_Bytes(t.data(), n)) << n;
        v.Free();
    }
    a.Free();
    b.Free();
    empty.Free();
}

TEST_F(DsMap, NumberKindsShareAKey) {
    const double m = NewMap();
    // The key goes in as a real; the int32 and int64 lookups below reach the same entry, and
    // adding with Int64(3) gives 0 because the key is already there. Likewise true is found again
    // as the number 1.
    Call("ds_map_add", {Real(m), Real(3), Text("three")}).Free();
    EXPECT_EQ(Value(m, Int32(3)), "s:three");
    EXPECT_EQ(Value(m, Int64(3)), "s:three");
    EXPECT_EQ(CallReal("ds_map_add", {Real(m), Int64(3), Real(0)}), 0);
    Call("ds_map_add", {Real(m), Bool(true), Text("yes")}).Free();
    EXPECT_EQ(Value(m, Real(1)), "s:yes");
    Call("ds_map_add", {Real(m), Undefined(), Text("u")}).Free();
    EXPECT_EQ(Value(m, Undefined()), "s:u");
    EXPECT_TRUE(TakeFatals().empty());
}

TEST_F(DsMap, NullKeyRaisesTheConversionError) {
    const double m = NewMap();
    ScriptValue null{};
    null.kind = kKindNull;
    // Undefined passes as a key, but null can't be turned into a number. The error is recorded and
    // the call still returns, so the test reads it afterwards.
    Call("ds_map_add", {Real(m), null, Real(1)}).Free();
    std::vector<std::string> fatals = TakeFatals();
    ASSERT_EQ(fatals.size(), 1u);
    EXPECT_EQ(fatals[0], "REAL argument incorrect type 12");
}

// The number 1, the text 1 and 1.000000001 make three entries. The last lies within the comparison
// precision of the number 1, but its bytes hash differently, so the add does not find the existing
// key.
TEST_F(DsMap, RealAndTextKeysDiffer) {
    const double m = NewMap();
    Call("ds_map_add", {Real(m), Real(1), Text("real")}).Free();
    EXPECT_EQ(CallReal("ds_map_add", {Real(m), Text("1"), Text("text")}), 1);
    EXPECT_EQ(CallReal("ds_map_add", {Real(m), Real(1.000000001), Text("near")}), 1);
    EXPECT_EQ(CallReal("ds_map_size", {Real(m)}), 3);
    EXPECT_EQ(Value(m, Real(1)), "s:real");
    EXPECT_EQ(Value(m, Text("1")), "s:text");
    EXPECT_EQ(Value(m, Real(1.000000001)), "s:near");
}

TEST_F(DsMap, IterationFollowsBucketThenChainOrder) {
    const double m = NewMap();
    // Added as a, 1, b, but walked as b, 1, a, following buckets 6, 22 and 188.
    Call("ds_map_add", {Real(m), Text("a"), Real(1)}).Free();
    Call("ds_map_add", {Real(m), Real(1), Real(2)}).Free();
    Call("ds_map_add", {Real(m), Text("b"), Real(3)}).Free();
    EXPECT_EQ(Keys(m), (std::vector<std::string>{"s:b", "n:1.000000", "s:a"}));
    EXPECT_EQ(Describe(Call("ds_map_find_first", {Real(m)})), "s:b");
    EXPECT_EQ(Describe(Call("ds_map_find_last", {Real(m)})), "s:a");
    EXPECT_EQ(Describe(Call("ds_map_find_previous", {Real(m), Text("a")})), "n:1.000000");
    EXPECT_EQ(Describe(Call("ds_map_find_previous", {Real(m), Text("b")})), "undefined");
    // The end of the walk and a key that isn't there give the same answer, undefined, so a caller
    // can't tell them apart from the result alone.
    EXPECT_EQ(Describe(Call("ds_map_find_next", {Real(m), Text("a")})), "undefined");
    EXPECT_EQ(Describe(Call("ds_map_find_next", {Real(m), Text("zz")})), "undefined");
    // The walk compares within the precision: 1.000000001 finds the key 1.
    EXPECT_EQ(Describe(Call("ds_map_find_next", {Real(m), Real(1.000000001)})), "s:a");
}

// Walking by key gives every entry once, in node order, whatever its key:
// a text that reads as a number still finds the number it equals first.
TEST_F(DsMap, WalksByKeyFollowTheNodeOrderForEveryKindOfKey) {
    const double m = NewMap();
    // 300 keys in 256 buckets force some buckets to hold more than one, so the walk also has to
    // step along chains.
    for (int i = 0; i < 300; ++i) Call("ds_map_add", {Real(m), Text(("key_" + std::to_string(i)).c_str()), Real(i)}).Free();
    for (int i = 0; i < 5; ++i) Call("ds_map_add", {Real(m), Real(i), Real(i)}).Free();
    for (const char* t : {"7", "true", "1e3"}) Call("ds_map_add", {Real(m), Text(t), Real(0)}).Free();
    const CDS_HashMap* map = DsMap_Get(int32_t(m));
    ASSERT_NE(map, nullptr);
    std::vector<std::string> nodes;
    // Collects the order straight from the nodes, independent of the lookup by key that the
    // built-in walk needs at each step.
    for (const DsMapNode* n = map->FirstNode(); n; n = map->NextNode(n)) {
        ScriptValue copy{};
        copy.CopyFrom(n->entry.key);
        nodes.push_back(Describe(copy));
    }
    EXPECT_EQ(Keys(m), nodes);
    // Backwards from the last entry, each key's previous one.
    std::vector<std::string> back{nodes.back()};
    ScriptValue k = Call("ds_map_find_last", {Real(m)});
    while (true) {
        ScriptValue previous = Call("ds_map_find_previous", {Real(m), k});
        if (previous.Kind() == kKindUndefined || back.size() > 1000) break;
        ScriptValue copy{};
        copy.CopyFrom(previous);
        back.insert(back.begin(), Describe(copy));
        k = previous;
    }
    EXPECT_EQ(back, nodes);
    // The text "1" equals the number 1, which the walk may meet first.
    const ScriptValue one = Call("ds_map_find_next", {Real(m), Text("1")});
    // No text 1 was added, only the number; both calls must therefore continue from the same
    // entry.
    const ScriptValue afterOne = Call("ds_map_find_next", {Real(m), Real(1)});
    EXPECT_EQ(Describe(one), Describe(afterOne));
    EXPECT_EQ(Describe(Call("ds_map_find_next", {Real(m), Text("key_missing")})), "undefined");
}

TEST_F(DsMap, SameBucketKeepsInsertionOrder) {
    CDS_HashMap* map = DsMap_Get(DsMap_Create(1));  // one bucket: one chain
    for (const char* k : {"x", "y", "z"}) {
        ScriptValue key = Text(k);
        map->Add(key, Real(0));
        key.Free();
    }
    std::string order;
    for (const DsMapNode* n = map->FirstNode(); n; n = map->NextNode(n)) order += n->entry.key.GetStringText();
    EXPECT_EQ(order, "xyz");
    EXPECT_STREQ(map->FindLast()->key.GetStringText(), "z");
}

// A crowded map (long chains) finds through its lookup index exactly what its
// chains hold: the first of duplicate keys, nothing after a delete, every
// kind and length of key, through growth, deletes and a clear.
TEST_F(DsMap, CrowdedMapFindsWhatItsChainsHold) {
    // Only 4 buckets for what ends up as 2475 distinct keys, which gives chains of more than 600
    // entries on average.
    CDS_HashMap* map = DsMap_Get(DsMap_Create(4));
    ASSERT_NE(map, nullptr);
    std::unordered_map<std::string, double> expected;
    auto key = [](int i) {
        // Short, 16-byte and long texts, and numbers.
        switch (i % 4) {
            case 0: return std::string("k") + std::to_string(i);
            // 13 characters and three digits make 16 bytes. i % 900 repeats, so i = 1, 901, 1801
            // and 2701 give the same key and only the first add succeeds.
            case 1: return "sixteen_bytes" + std::to_string(100 + i % 900);
            case 2: return "a text key longer than sixteen bytes " + std::to_string(i);
            default: return std::string();
        }
    };
    auto value = [&](int i) { return i % 4 == 3 ? Real(i * 0.5) : Text(key(i).c_str()); };
    auto name = [&](int i) { return i % 4 == 3 ? "n" + std::to_string(i) : key(i); };
    for (int i = 0; i < 3000; ++i) {
        ScriptValue k = value(i);
        // Records a key only when the map took it, so expected keeps the first value of a repeated
        // key just as the map does.
        if (map->Add(k, Real(i))) expected.emplace(name(i), i);
        k.Free();
    }
    // A duplicate appended unchecked stays behind the first.
    ScriptValue dup = Text("k8");
    // Skips the test for an existing key, so k8 is now in the map twice, with 8 first and -1
    // behind it.
    map->AddUnchecked(dup, Real(-1));
    auto check = [&](const char* when) {
        // Goes over all 3000 keys each time, so removed ones are checked to be gone as well. -2
        // stands for a missing entry, a value no key ever has.
        for (int i = 0; i < 3000; ++i) {
            ScriptValue k = value(i);
            const DsMapEntry* e = map->Find(k);
            auto it = expected.find(name(i));
            if (it == expected.end()) EXPECT_EQ(e, nullptr) << when << " " << name(i);
            else EXPECT_EQ(e ? e->value.real : -2.0, it->second) << when << " " << name(i);
            k.Free();
        }
        ScriptValue missing = Text("missing key");
        EXPECT_EQ(map->Find(missing), nullptr) << when;
        missing.Free();
        // 1.5 is the key for i = 3, and 1e-12 off is within the precision, yet Find has to miss it
        // because the hash differs.
        EXPECT_EQ(map->Find(Real(1.5 + 1e-12)), nullptr) << when;  // another hash
    };
    check("filled");
    // Every third i goes. 900 divides by 3, so a repeated text is either asked for at each of its
    // turns or never, and the later deletes find nothing. k8 stays, as 8 is no multiple of 3.
    for (int i = 0; i < 3000; i += 3) {
        ScriptValue k = value(i);
        map->Delete(k);
        expected.erase(name(i));
        k.Free();
    }
    check("after deletes");
    // Removes one entry per call, the first match, so the appended -1 becomes what Find gives.
    map->Delete(dup);
    expected["k8"] = -1;  // the duplicate comes forward
    check("first duplicate deleted");
    map->Set(dup, Real(7), nullptr);
    expected["k8"] = 7;
    check("after a set");
    map->Delete(dup);
    expected.erase("k8");
    check("second duplicate deleted");
    dup.Free();
    map->Clear();
    expected.clear();
    check("cleared");
    // Uses the map again after the clear, when anything the lookup kept about old entries would
    // give wrong hits.
    for (int i = 0; i < 200; ++i) {
        ScriptValue k = value(i);
        if (map->Add(k, Real(i))) expected.emplace(name(i), i);
        k.Free();
    }
    check("filled again");
    EXPECT_EQ(map->Size(), static_cast<int32_t>(expected.size()));
}

// A map keeps its first entries in one list and its later ones in its
// buckets; either way every walk follows the bucket order (buckets by hash &
// mask, each in the order its keys came). Adds, sets, deletes and clears
// that take the map past its list and back, against a model of that order.
TEST_F(DsMap, WalksKeepTheBucketOrderThroughTheListAndTheBuckets) {
    struct Entry {
        uint32_t bucket;
        std::string name;
    };
    // Texts and numbers: the texts' walks by key go through the lookup.
    const auto key = [](uint32_t i) { return i % 2 ? Real(i + 0.5) : Text(("k" + std::to_string(i)).c_str()); };
    // 256 buckets spread the 20 keys thinly, 4 make short chains, and 1 puts everything in a
    // single chain where the walk order is arrival order.
    for (int32_t buckets : {256, 4, 1}) {
        SCOPED_TRACE(std::to_string(buckets) + " buckets");
        int32_t handle = DsMap_Create(buckets);
        CDS_HashMap* map = DsMap_Get(handle);
        ASSERT_NE(map, nullptr);
        std::vector<Entry> model;  // in the order the keys came
        const auto walk = [&] {
            std::vector<std::string> names;
            for (const DsMapNode* n = map->FirstNode(); n; n = map->NextNode(n)) {
                ScriptValue copy{};
                copy.CopyFrom(n->entry.key);
                names.push_back(Describe(copy));
            }
            return names;
        };
        const auto check = [&](const std::string& when) {
            std::vector<Entry> ordered = model;
            // A stable sort by bucket turns arrival order into the expected walk: buckets rising,
            // and keys within one bucket left as they came.
            std::stable_sort(ordered.begin(), ordered.end(),
                             [](const Entry& a, const Entry& b) { return a.bucket < b.bucket; });
            std::vector<std::string> expected;
            for (const Entry& e : ordered) expected.push_back(e.name);
            ASSERT_EQ(walk(), expected) << when;
            ASSERT_EQ(map->Size(), static_cast<int32_t>(model.size())) << when;
            if (model.empty()) {
                EXPECT_EQ(map->FindFirst(), nullptr) << when;
                EXPECT_EQ(map->FindLast(), nullptr) << when;
                return;
            }
            ScriptValue last{};
            last.CopyFrom(map->FindLast()->key);
            EXPECT_EQ(Describe(last), expected.back()) << when;
            // All 20 possible keys are asked, present or not. An absent key must give no neighbour
            // on either side, the first key none before it and the last none after it.
            for (uint32_t i = 0; i < 20; ++i) {
                ScriptValue k = key(i);
                const DsMapEntry* previous = map->FindPrevious(k);
                const DsMapEntry* next = map->FindNext(k);
                ScriptValue copy{};
                copy.CopyFrom(k);
                const auto at = std::find(expected.begin(), expected.end(), Describe(copy));
                const auto name = [](const DsMapEntry* e) {
                    if (!e) return std::string("none");
                    ScriptValue c{};
                    c.CopyFrom(e->key);
                    return Describe(c);
                };
                const bool listed = at != expected.end();
                EXPECT_EQ(name(previous), listed && at != expected.begin() ? *(at - 1) : "none") << when << " " << i;
                EXPECT_EQ(name(next), listed && at + 1 != expected.end() ? *(at + 1) : "none") << when << " " << i;
                k.Free();
            }
        };
        uint32_t x = 7u;
        for (int step = 0; step < 400; ++step) {
            // A fixed start makes every run take the same 400 steps, so a failing step can be
            // repeated. The key and the operation come from the higher bits, since the low bits of
            // such a generator repeat after short cycles.
            x = x * 1664525u + 1013904223u;
            const uint32_t i = (x >> 8) % 20;
            ScriptValue k = key(i);
            ScriptValue copy{};
            copy.CopyFrom(k);
            const std::string name = Describe(copy);
            const auto found = std::find_if(model.begin(), model.end(), [&](const Entry& e) { return e.name == name; });
            // Of 16 values, 0 empties the map, 1 to 5 delete the key if it is present, and all
            // else sets or adds, so the map fills up between clears.
            const uint32_t op = (x >> 20) % 16;
            std::string when = "step " + std::to_string(step);
            if (op == 0) {
                // A cleared map keeps its buckets; a new one starts listed.
                if (step % 2) {
                    map->Clear();
                } else {
                    // The old object is gone after this, so both handle and map have to be fetched
                    // anew.
                    DsMap_Destroy(handle);
                    handle = DsMap_Create(buckets);
                    map = DsMap_Get(handle);
                }
                model.clear();
                when += " clear";
            } else if (op < 6 && found != model.end()) {
                map->Delete(k);
                model.erase(found);
                when += " delete " + name;
            } else if (found != model.end()) {
                map->Set(k, Real(step), nullptr);  // keeps its place
                when += " set " + name;
                EXPECT_EQ(map->Find(k)->value.real, step) << when;
            } else {
                EXPECT_TRUE(map->Add(k, Real(step))) << when;
                // The mask works because the bucket counts used here are powers of two: 4 - 1 = 3
                // keeps the two low bits.
                model.push_back({DsMap_HashValue(k) & static_cast<uint32_t>(buckets - 1), name});
                when += " add " + name;
            }
            k.Free();
            check(when);
            // An ASSERT inside a lambda only leaves the lambda, so the loop has to ask for the
            // failure itself to stop here.
            if (HasFatalFailure()) return;
        }
        DsMap_Destroy(handle);
    }
}

TEST_F(DsMap, EmptyMapWalks) {
    const double m = NewMap();
    for (const char* name : {"ds_map_find_first", "ds_map_find_last"})
        EXPECT_EQ(Describe(Call(name, {Real(m)})), "undefined") << name;
    EXPECT_EQ(Describe(Call("ds_map_find_value", {Real(m), Text("k")})), "undefined");
}

// ---------------------------------------------------------------------------
// Adding, setting, replacing, deleting

TEST_F(DsMap, AddKeepsReplaceAdds) {
    const double m = NewMap();
    // Add answers 1 when it stored the value and 0 when the key was there and kept its value.
    // Replace writes in both cases; its 1 or 0 tells whether the key existed before.
    EXPECT_EQ(CallReal("ds_map_add", {Real(m), Text("k"), Real(1)}), 1);
    EXPECT_EQ(CallReal("ds_map_add", {Real(m), Text("k"), Real(2)}), 0);
    EXPECT_EQ(Value(m, Text("k")), "n:1.000000");
    EXPECT_EQ(CallReal("ds_map_replace", {Real(m), Text("new"), Real(5)}), 0);  // added all the same
    EXPECT_EQ(Value(m, Text("new")), "n:5.000000");
    EXPECT_EQ(CallReal("ds_map_replace", {Real(m), Text("k"), Real(9)}), 1);
    EXPECT_EQ(Value(m, Text("k")), "n:9.000000");
    EXPECT_EQ(CallReal("ds_map_exists", {Real(m), Text("k")}), 1);
    EXPECT_EQ(CallReal("ds_map_exists", {Real(m), Text("K")}), 0);
    EXPECT_EQ(CallReal("ds_map_empty", {Real(m)}), 0);
}

TEST_F(DsMap, SetPreAndSetPost) {
    const double m = NewMap();
    // With no earlier value the post form gives back the new one, here 1; ds_list_set_post gives 0
    // in the like case. From the second call on it returns the value being replaced.
    EXPECT_EQ(Describe(Call("ds_map_set_post", {Real(m), Text("k"), Real(1)})), "n:1.000000");
    EXPECT_EQ(Describe(Call("ds_map_set_post", {Real(m), Text("k"), Real(2)})), "n:1.000000");
    EXPECT_EQ(Value(m, Text("k")), "n:2.000000");
    EXPECT_EQ(Describe(Call("ds_map_set_pre", {Real(m), Text("k"), Text("three")})), "s:three");
    EXPECT_EQ(Value(m, Text("k")), "s:three");
    Call("ds_map_set", {Real(m), Text("k"), Real(4)}).Free();
    EXPECT_EQ(Value(m, Text("k")), "n:4.000000");
    EXPECT_EQ(CallReal("ds_map_size", {Real(m)}), 1);
    // set_pre sets its result before the handle test.
    EXPECT_EQ(Describe(Call("ds_map_set_pre", {Real(99), Text("k"), Real(7)})), "n:7.000000");
    EXPECT_EQ(TakeReports().size(), 1u);
}

TEST_F(DsMap, SetPostHandsBackTheStoredMark) {
    const double m = NewMap();
    const double l = CallReal("ds_list_create", {});
    Call("ds_map_add_list", {Real(m), Text("k"), Real(l)}).Free();
    ScriptValue old = Call("ds_map_set_post", {Real(m), Text("k"), Real(0)});
    // The raw kind still shows the list mark, which ds_map_find_value would have removed, and the
    // plain 0 now stored no longer owns the list.
    EXPECT_EQ(old.kind, kKindReal | kDsMarkList);
    EXPECT_EQ(old.real, l);
}

// Two different texts with the same hash: deleting one must leave the other.
TEST_F(DsMap, DeleteComparesTheKeyNotOnlyItsHash) {
    // Eight random letters: differences spread over all 64 bits, so a
    // 32-bit collision turns up after some tens of thousands of texts.
    std::unordered_map<uint32_t, std::string> seen;
    std::string first, second;
    // Start value of a xorshift generator, fixed so that each run finds the same pair.
    uint64_t x = 88172645463325252ull;
    for (int i = 0; i < 1000000 && first.empty(); ++i) {
        std::string text(8, 'a');
        for (char& c : text) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            c = static_cast<char>('a' + x % 26);
        }
        const uint32_t h = DsMap_HashBytes(text.data(), text.size());
        // emplace leaves an existing entry alone, so it then points to the earlier text with this
        // hash.
        auto [it, inserted] = seen.emplace(h, text);
        if (!inserted && it->second != text) {
            first = it->second;
            second = text;
        }
    }
    ASSERT_FALSE(first.empty());
    const double m = NewMap();
    EXPECT_EQ(CallReal("ds_map_add", {Real(m), Text(first.c_str()), Real(1)}), 1);
    EXPECT_EQ(CallReal("ds_map_add", {Real(m), Text(second.c_str()), Real(2)}), 1);
    // Both keys sit in the same bucket with equal hashes, so just the comparison of the texts
    // decides which one goes.
    Call("ds_map_delete", {Real(m), Text(second.c_str())}).Free();
    EXPECT_EQ(Value(m, Text(first.c_str())), "n:1.000000");
    EXPECT_EQ(Value(m, Text(second.c_str())), "undefined");
    Call("ds_map_delete", {Real(m), Text("absent")}).Free();
    EXPECT_EQ(CallReal("ds_map_size", {Real(m)}), 1);
}

// ---------------------------------------------------------------------------
// Owned lists and maps

TEST_F(DsMap, AddListWantsAPlainNumber) {
    const double m = NewMap();
    const double l = CallReal("ds_list_create", {});
    struct Case {
        ScriptValue value;
        const char* name;
        double result;
    } cases[] = {
        {Int32(static_cast<int32_t>(l)), "ds_map_add_list", 0},  // int32 kind: rejected
        {Real(l + 5), "ds_map_add_list", 0},                     // no such list
        {Real(m + 10), "ds_map_add_map", 0},                     // no such map
    };
    for (Case& c : cases) {
        // Every attempt is turned down before it changes the map, so k can be used again each time
        // and the size stays 0.
        EXPECT_EQ(CallReal(c.name, {Real(m), Text("k"), c.value}), c.result) << c.name;
        std::vector<std::string> reports = TakeReports();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_TRUE(Contains(reports[0], std::string(c.name) == "ds_map_add_list" ? "Invalid list index for value"
                                                                                 : "Invalid map index for value"))
            << reports[0];
    }
    EXPECT_EQ(CallReal("ds_map_size", {Real(m)}), 0);
    // The replace form takes any number kind.
    EXPECT_EQ(CallReal("ds_map_replace_list", {Real(m), Text("k"), Int32(static_cast<int32_t>(l))}), 0);
    EXPECT_TRUE(TakeReports().empty());
    CDS_HashMap* map = DsMap_Get(static_cast<int32_t>(m));
    ScriptValue key = Text("k");
    // The value keeps its int32 kind and just gains the list mark.
    EXPECT_EQ(map->Find(key)->value.kind, kKindInt32 | kDsMarkList);
    key.Free();
}

TEST_F(DsMap, ReplaceFormsRewriteTheTopBits) {
    const double m = NewMap();
    const double other = NewMap();
    const double l = CallReal("ds_list_create", {});
    ScriptValue v = Real(other);
    v.kind |= 0x30000000u | kDsMarkList;  // stray bits 28, 29 and a list mark
    EXPECT_EQ(CallReal("ds_map_replace_map", {Real(m), Text("k"), v}), 0);
    CDS_HashMap* map = DsMap_Get(static_cast<int32_t>(m));
    ScriptValue key = Text("k");
    // Only the map mark is left: the stray bits and the list mark that came in with the value are
    // gone, so the entry does not claim to own both a list and a map.
    EXPECT_EQ(map->Find(key)->value.kind, kKindReal | kDsMarkMap);
    ScriptValue w = Real(l);
    w.kind |= kDsMarkMap;
    EXPECT_EQ(CallReal("ds_map_replace_list", {Real(m), Text("k"), w}), 1);
    EXPECT_EQ(map->Find(key)->value.kind, kKindReal | kDsMarkList);
    key.Free();

    // A map that owned itself would be reached again while it was being cleared, so this is
    // refused with its own message.
    EXPECT_EQ(CallReal("ds_map_replace_map", {Real(m), Text("k"), Real(m)}), 0);
    std::vector<std::string> reports = TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(Contains(reports[0], "Unable to use same map for replace"));
    EXPECT_EQ(CallReal("ds_map_replace_map", {Real(m), Text("k"), Real(40)}), 0);
    reports = TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(Contains(reports[0], "Invalid map index for value"));
}

TEST_F(DsMap, OwnedListDiesOnlyWithItsMap) {
    struct Case {
        const char* action;
        bool destroyed;
    } cases[] = {{"clear", true}, {"destroy", true}, {"delete", false}, {"replace", false}, {"copy", false}};
    // Every case gets its own map and list, and only the action differs. Clear and destroy take
    // the owned list along; delete, replace and overwriting by a copy drop the entry and leave the
    // list alive.
    for (const Case& c : cases) {
        const double m = NewMap();
        const double l = CallReal("ds_list_create", {});
        ASSERT_EQ(CallReal("ds_map_add_list", {Real(m), Text("k"), Real(l)}), 1);
        const std::string a = c.action;
        if (a == "clear") Call("ds_map_clear", {Real(m)}).Free();
        if (a == "destroy") Call("ds_map_destroy", {Real(m)}).Free();
        if (a == "delete") Call("ds_map_delete", {Real(m), Text("k")}).Free();
        if (a == "replace") Call("ds_map_replace", {Real(m), Text("k"), Real(0)}).Free();
        if (a == "copy") {
            const double empty = NewMap();
            Call("ds_map_copy", {Real(m), Real(empty)}).Free();
        }
        EXPECT_EQ(CallReal("ds_exists", {Real(l), Real(kDsTypeList)}), c.destroyed ? 0 : 1) << c.action;
    }
}

TEST_F(DsMap, AddListOnAnExistingKeyDoesNotOwn) {
    const double m = NewMap();
    const double l = CallReal("ds_list_create", {});
    Call("ds_map_add", {Real(m), Text("k"), Real(1)}).Free();
    // The key keeps its value 1 and gets no mark, so the clear has nothing that names the list.
    // Result 0 tells the caller that the list is still its own to destroy.
    EXPECT_EQ(CallReal("ds_map_add_list", {Real(m), Text("k"), Real(l)}), 0);
    Call("ds_map_clear", {Real(m)}).Free();
    EXPECT_EQ(CallReal("ds_exists", {Real(l), Real(kDsTypeList)}), 1);
}

TEST_F(DsMap, FindValueOfAMarkedEntryIsThePlainNumber) {
    const double m = NewMap();
    const double inner = NewMap();
    Call("ds_map_add_map", {Real(m), Text("k"), Real(inner)}).Free();
    ScriptValue v = Call("ds_map_find_value", {Real(m), Text("k")});
    EXPECT_EQ(v.kind, static_cast<uint32_t>(kKindReal));
    EXPECT_EQ(v.real, inner);
}

// ---------------------------------------------------------------------------
// Copies and bucket counts

// The copy shares the nested structures by handle but does not own them: the
// source alone destroys them, and a map that takes a freed handle afterwards
// is left alone by the copy.
TEST_F(DsMap, CopySharesNestedStructuresByHandleWithoutOwningThem) {
    const double m = NewMap();
    const double inner = NewMap();
    const double list = CallReal("ds_list_create", {});
    Call("ds_map_add_map", {Real(m), Text("map"), Real(inner)}).Free();
    Call("ds_map_add_list", {Real(m), Text("list"), Real(list)}).Free();
    const double copy = NewMap();
    Call("ds_map_copy", {Real(copy), Real(m)}).Free();
    const CDS_HashMap* copied = DsMap_Get(static_cast<int32_t>(copy));
    ASSERT_NE(copied, nullptr);
    ScriptValue key = Text("map");
    // The handle number is copied but not the mark, so only one of the two maps can destroy inner.
    EXPECT_EQ(copied->Find(key)->value.kind, kKindReal);
    EXPECT_EQ(copied->Find(key)->value.real, inner);
    EXPECT_EQ(DsMap_Get(static_cast<int32_t>(m))->Find(key)->value.kind, kKindReal | kDsMarkMap);
    key.Free();

    Call("ds_map_destroy", {Real(copy)}).Free();
    EXPECT_EQ(CallReal("ds_exists", {Real(inner), Real(kDsTypeMap)}), 1);
    EXPECT_EQ(CallReal("ds_exists", {Real(list), Real(kDsTypeList)}), 1);

    const double again = NewMap();
    Call("ds_map_copy", {Real(again), Real(m)}).Free();
    Call("ds_map_destroy", {Real(m)}).Free();
    EXPECT_EQ(CallReal("ds_exists", {Real(inner), Real(kDsTypeMap)}), 0);
    EXPECT_EQ(CallReal("ds_exists", {Real(list), Real(kDsTypeList)}), 0);
    // Maps made meanwhile take the freed handles (the source's first).
    double taker = -1;
    // More than one map handle is free by now, so it can take a few creations until inner's comes
    // round; the assert stops the test if none gives it.
    for (int i = 0; i < 3 && taker != inner; ++i) taker = NewMap();
    ASSERT_EQ(taker, inner);
    Call("ds_map_clear", {Real(again)}).Free();
    EXPECT_EQ(CallReal("ds_exists", {Real(taker), Real(kDsTypeMap)}), 1);
}

TEST_F(DsMap, CopyOntoItselfAndAcrossBucketCounts) {
    const double m = NewMap();
    for (const char* k : {"a", "b", "c", "d"}) Call("ds_map_add", {Real(m), Text(k), Text(k)}).Free();
    const std::vector<std::string> before = Keys(m);
    Call("ds_map_copy", {Real(m), Real(m)}).Free();
    EXPECT_EQ(Keys(m), before);

    const double small = CallReal("ds_map_create", {Real(2)});
    Call("ds_map_add", {Real(small), Text("gone"), Real(0)}).Free();
    Call("ds_map_copy", {Real(small), Real(m)}).Free();
    EXPECT_EQ(CallReal("ds_map_size", {Real(small)}), 4);
    EXPECT_EQ(Value(small, Text("gone")), "undefined");
    for (const char* k : {"a", "b", "c", "d"}) EXPECT_EQ(Value(small, Text(k)), std::string("s:") + k);
    // Two buckets: the keys come by (hash & 1), each bucket in the source's order.
    std::vector<std::string> expected;
    for (uint32_t bucket = 0; bucket < 2; ++bucket)
        for (const std::string& k : before) {
            // Cuts off the s: that Describe put in front, to hash the bare key.
            ScriptValue key = Text(k.substr(2).c_str());
            if ((DsMap_HashValue(key) & 1u) == bucket) expected.push_back(k);
            key.Free();
        }
    EXPECT_EQ(Keys(small), expected);
}

// Requests below 1 become one bucket, 3 stays 3 although it is no power of two, and 1e8 is cut to
// kMaxBuckets. With each count the walk must meet all 50 keys, so every bucket a key can land in
// has to be part of the table.
TEST_F(DsMap, BucketCountsThatCannotIndexOutside) {
    struct Case {
        double requested;
        int32_t buckets;
    } cases[] = {{0, 1}, {-5, 1}, {1, 1}, {3, 3}, {256, 256}, {1e8, CDS_HashMap::kMaxBuckets}};
    for (const Case& c : cases) {
        const double m = CallReal("ds_map_create", {Real(c.requested)});
        CDS_HashMap* map = DsMap_Get(static_cast<int32_t>(m));
        ASSERT_NE(map, nullptr) << c.requested;
        EXPECT_EQ(map->BucketCount(), c.buckets);
        char key[16];
        for (int i = 0; i < 50; ++i) {
            std::snprintf(key, sizeof key, "key%d", i);
            Call("ds_map_add", {Real(m), Text(key), Real(i)}).Free();
        }
        EXPECT_EQ(Keys(m).size(), 50u) << c.requested;
        EXPECT_EQ(Value(m, Text("key7")), "n:7.000000");
        Call("ds_map_destroy", {Real(m)}).Free();
    }
    // Two arguments: the default 256.
    const double m = CallReal("ds_map_create", {Real(4), Real(4)});
    EXPECT_EQ(DsMap_Get(static_cast<int32_t>(m))->BucketCount(), 256);
}

TEST_F(DsMap, BadHandleResults) {
    // The map size of an unknown handle is undefined, where ds_list_size gives 0; code that treats
    // both alike can't count on a number here.
    ScriptValue r = Call("ds_map_size", {Real(30)});
    EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindUndefined));
    EXPECT_EQ(TakeReports().size(), 1u);
    EXPECT_EQ(CallReal("ds_map_add", {Real(30), Text("k"), Real(1)}), 0);
    EXPECT_EQ(CallReal("ds_map_replace_list", {Real(30), Text("k"), Real(1)}), 0);
    EXPECT_EQ(TakeReports().size(), 2u);
}

// ---------------------------------------------------------------------------
// Builders and direct entries

TEST_F(DsMap, CreateFromPairsKeepsTheFirstValue) {
    // After the count come groups of name, number and text. A null text means the number is the
    // value, otherwise the text wins: url has 0.0 and a text and reads back as the text. The cast
    // gives the null the type of a text pointer.
    const int32_t h = DsMap_CreateFromPairs(3, "status", 1.0, static_cast<const char*>(nullptr), "url", 0.0,
                                            "http://x", "status", 2.0, static_cast<const char*>(nullptr));
    CDS_HashMap* map = DsMap_Get(h);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->BucketCount(), 256);
    EXPECT_EQ(map->Size(), 2);
    EXPECT_EQ(Value(h, Text("status")), "n:1.000000");
    EXPECT_EQ(Value(h, Text("url")), "s:http://x");

    const DsMapPair pairs[] = {{"a", 1, nullptr}, {"a", 2, nullptr}, {"b", 0, "t"}};
    const int32_t h2 = DsMap_CreateFromPairArray(pairs, 3);
    EXPECT_EQ(Value(h2, Text("a")), "n:1.000000");
    EXPECT_EQ(Value(h2, Text("b")), "s:t");
}

TEST_F(DsMap, PairAddersCheckWhatTheyMust) {
    const int32_t h = DsMap_Create();
    EXPECT_TRUE(DsMap_AddPairs(h, "x", 1));
    EXPECT_TRUE(DsMap_AddPairs(h, "x", 2));  // true although the key was there
    // A null name and an unknown handle are answered with false alone; the check for no reports
    // below covers these calls too.
    EXPECT_FALSE(DsMap_AddPairs(h, nullptr, 1));
    EXPECT_FALSE(DsMap_AddPairs(h + 1, "x", 1));
    EXPECT_TRUE(DsMap_AddString(h, "s", "text"));
    EXPECT_TRUE(DsMap_AddReal(h, "r", 4));
    EXPECT_FALSE(DsMap_AddReal(h + 1, "r", 4));
    EXPECT_EQ(Value(h, Text("x")), "n:1.000000");
    EXPECT_EQ(Value(h, Text("s")), "s:text");
    EXPECT_TRUE(TakeReports().empty());
    CDS_HashMap* map = DsMap_Get(h);
    // On the object itself false means the key was already there, whereas DsMap_AddPairs said true
    // in that case.
    EXPECT_FALSE(map->AddKeyValue("r", 0, "again"));
}

TEST_F(DsMap, AsyncMapHelpersRunTheBuiltins) {
    const int32_t h = static_cast<int32_t>(AsyncMap_Create());
    const int32_t l = DsList_Create();
    AsyncMap_AddReal(h, "real", 1.5);
    AsyncMap_AddInt(h, "int", 7);
    AsyncMap_AddInt64(h, "int64", 1LL << 40);
    AsyncMap_AddString(h, "text", "hello");
    AsyncMap_AddList(h, "list", l);
    AsyncMap_AddReal(h, "real", 9);  // add: the first value stays
    CDS_HashMap* map = DsMap_Get(h);
    ASSERT_EQ(map->Size(), 5);
    EXPECT_EQ(Value(h, Text("real")), "n:1.500000");
    // An int goes in as a real, while the int64 below keeps its own kind.
    EXPECT_EQ(Value(h, Text("int")), "n:7.000000");
    ScriptValue k = Text("int64");
    EXPECT_EQ(map->Find(k)->value.kind, static_cast<uint32_t>(kKindInt64));
    EXPECT_EQ(map->Find(k)->value.i64, 1LL << 40);
    k.Free();
    k = Text("list");
    EXPECT_EQ(map->Find(k)->value.kind, kKindReal | kDsMarkList);
    k.Free();
    AsyncMap_Clear(h);
    EXPECT_EQ(map->Size(), 0);
    EXPECT_FALSE(Ds_Exists(l, kDsTypeList));
    EXPECT_TRUE(TakeReports().empty());
    AsyncMap_AddReal(h + 1, "x", 1);
    EXPECT_EQ(TakeReports().size(), 1u);
    DsMap_DestroyDirect(h);
    EXPECT_FALSE(Ds_Exists(h, kDsTypeMap));
}

TEST_F(DsMap, CompiledAccessorAssignmentAddsAndAnExistingKeyKeepsItsValue) {
    const int32_t h = DsMap_Create();
    // The key is passed three times and freed once at the end, so it stays the test's own
    // throughout.
    ScriptValue key = Text("k");
    EXPECT_TRUE(DsMap_SetDirect(h, key, Real(1)));
    EXPECT_FALSE(DsMap_SetDirect(h, key, Real(2)));
    EXPECT_EQ(Value(h, Text("k")), "n:1.000000");
    EXPECT_EQ(DsMap_Get(h)->Size(), 1);
    // Another key is added beside it.
    ScriptValue second = Text("j");
    EXPECT_TRUE(DsMap_SetDirect(h, second, Real(3)));
    EXPECT_EQ(Value(h, Text("j")), "n:3.000000");
    EXPECT_EQ(DsMap_Get(h)->Size(), 2);
    second.Free();
    EXPECT_FALSE(DsMap_SetDirect(h + 4, key, Real(1)));
    // An unknown handle is a fatal error here, not a report as with the built-ins.
    std::vector<std::string> fatals = TakeFatals();
    ASSERT_EQ(fatals.size(), 1u);
    EXPECT_EQ(fatals[0], "Data structure with index " + std::to_string(h + 4) + ", does not exist");
    key.Free();
}

// ---------------------------------------------------------------------------
// Secure form

struct FakeStore {
    std::string file;
    bool written = false;
    std::string machine = "machine-one";
};
// The services are plain functions without a context argument, so what they share has to live
// here.
FakeStore g_store;

// Expects text keys and number values, and cuts the numbers to whole ones. An unknown handle gives
// null, for which ds_map_secure_save writes an empty object.
char* FakeEncode(int32_t handle) {
    CDS_HashMap* map = DsMap_Get(handle);
    if (!map) return nullptr;
    // A stand-in encoder: the keys and numbers of a flat map.
    std::string json = "{";
    for (const DsMapNode* n = map->FirstNode(); n; n = map->NextNode(n)) {
        if (json.size() > 1) json += ",";
        json += std::string("\"") + n->entry.key.GetStringText() + "\":" + std::to_string(static_cast<int>(n->entry.value.real));
    }
    json += "}";
    return String_Duplicate(json.c_str());
}
// Gives a map handle, or -1 for text that does not begin with a brace. With no quote right after
// the brace the loop does not run and the map is empty.
int32_t FakeDecode(const char* text) {
    if (!text || text[0] != '{') return -1;
    const int32_t h = DsMap_Create();
    // Only what the stand-in encoder writes: "key":n pairs.
    const char* p = text + 1;
    while (*p == '"') {
        const char* end = std::strchr(p + 1, '"');
        if (!end) return -1;
        const std::string key(p + 1, end);
        // end is the closing quote, and two further on the number begins. In {"score":12} that
        // gives atoi 12, then the search finds the closing brace and stops the loop.
        const int v = std::atoi(end + 2);
        DsMap_AddReal(h, key.c_str(), v);
        p = std::strpbrk(end, ",}");
        if (!p || *p == '}') break;
        ++p;
    }
    return h;
}
bool FakeWrite(const char*, const void* bytes, int64_t length) {
    g_store.file.assign(static_cast<const char*>(bytes), static_cast<size_t>(length));
    g_store.written = true;
    return true;
}
uint8_t* FakeRead(const char*, int64_t* length) {
    if (!g_store.written) return nullptr;
    // The caller gets a block of its own, not a pointer into g_store, so later changes to the file
    // do not reach it.
    auto* block = static_cast<uint8_t*>(MM_ALLOC(g_store.file.size() + 1, true));
    std::memcpy(block, g_store.file.data(), g_store.file.size());
    *length = static_cast<int64_t>(g_store.file.size());
    return block;
}
// Points into g_store.machine, so the result is good only until that string changes.
const char* FakeMachine() { return g_store.machine.c_str(); }

void InstallFakeServices() {
    // Starts from an empty store so that no file from an earlier test is found, and the machine is
    // machine-one again.
    g_store = FakeStore{};
    DsMapSecureServices s;
    s.encodeMap = &FakeEncode;
    s.decodeToMap = &FakeDecode;
    s.writeSaveFile = &FakeWrite;
    s.readSaveFile = &FakeRead;
    s.machineId = &FakeMachine;
    DsMap_SetSecureServices(&s);
}

std::string Base64(const std::string& bytes) {
    std::vector<char> out(Base64_EncodedSize(bytes.size()));
    Base64_Encode(bytes.data(), bytes.size(), out.data());
    return out.data();
}

TEST_F(DsMap, SecureFileRoundTripsOnOneMachineOnly) {
    InstallFakeServices();
    const double m = NewMap();
    Call("ds_map_add", {Real(m), Text("score"), Real(12)}).Free();
    EXPECT_EQ(CallReal("ds_map_secure_save", {Real(m), Text("save.dat")}), 0);
    ASSERT_TRUE(g_store.written);
    char digest[kSecureMapDigestLength + 1];
    SecureMap_DeviceDigest(digest);
    EXPECT_EQ(std::strlen(digest), 80u);
    for (char c : std::string(digest)) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
    EXPECT_EQ(g_store.file.substr(0, 80), digest);
    // The zero that ends the text is encoded along with it.
    EXPECT_EQ(g_store.file.substr(80), Base64(std::string("{\"score\":12}") + '\0'));

    const double loaded = CallReal("ds_map_secure_load", {Text("save.dat")});
    ASSERT_GE(loaded, 0);
    EXPECT_NE(loaded, m);
    EXPECT_EQ(Value(loaded, Text("score")), "n:12.000000");

    // Another machine, or a changed digest: -1.
    g_store.machine = "machine-two";
    // The digest depends on the machine id, so the same file no longer matches after the change.
    EXPECT_EQ(CallReal("ds_map_secure_load", {Text("save.dat")}), -1);
    g_store.machine = "machine-one";
    g_store.file[3] = g_store.file[3] == '0' ? '1' : '0';
    EXPECT_EQ(CallReal("ds_map_secure_load", {Text("save.dat")}), -1);
    g_store.file = g_store.file.substr(0, 40);  // shorter than the digest
    EXPECT_EQ(CallReal("ds_map_secure_load", {Text("save.dat")}), -1);
}

TEST_F(DsMap, SecureSaveOfABadHandleWritesAnEmptyObject) {
    InstallFakeServices();
    // Saving reports nothing and gives the same 0 as a good save; the empty map that loads
    // afterwards is what shows the difference.
    EXPECT_EQ(CallReal("ds_map_secure_save", {Real(55), Text("x")}), 0);
    EXPECT_TRUE(TakeReports().empty());
    char digest[kSecureMapDigestLength + 1];
    SecureMap_DeviceDigest(digest);
    EXPECT_EQ(g_store.file, std::string(digest) + "eyB9AA==");
    const double loaded = CallReal("ds_map_secure_load", {Text("x")});
    ASSERT_GE(loaded, 0);
    EXPECT_EQ(CallReal("ds_map_size", {Real(loaded)}), 0);
}

TEST_F(DsMap, SecureLoadWithoutAFileOrParse) {
    InstallFakeServices();
    // Nothing has been written since the store was reset, so the read gives null.
    EXPECT_EQ(CallReal("ds_map_secure_load", {Text("missing")}), -1);
    char digest[kSecureMapDigestLength + 1];
    SecureMap_DeviceDigest(digest);
    // The digest is right and the failure comes from the decoder, since the text does not begin
    // with a brace.
    g_store.file = std::string(digest) + Base64(std::string("not json") + '\0');
    // Set by hand, as the file was not put there through FakeWrite; otherwise FakeRead would find
    // none.
    g_store.written = true;
    EXPECT_EQ(CallReal("ds_map_secure_load", {Text("x")}), -1);
    EXPECT_EQ(CallReal("ds_map_secure_load_buffer", {Real(0)}), -1);  // no buffer service
}

// The shape moves with every entry added or removed and with emptying, and
// stays when only values change: fillers rely on it to reuse their entries.
TEST(DsMapShape, MovesWithEntriesAddedOrRemovedOnly) {
    CDS_HashMap map;
    ScriptValue a{}, b{}, one{}, two{};
    a.SetNewString("a");
    b.SetNewString("b");
    one.SetReal(1);
    two.SetReal(2);
    uint64_t shape = map.Shape();
    // Compares with the shape of the last call and then takes the present one as the new
    // reference, so each answer covers only the step just before it.
    auto moved = [&] {
        const bool m = map.Shape() != shape;
        shape = map.Shape();
        return m;
    };
    map.Add(a, one);
    EXPECT_TRUE(moved());
    EXPECT_FALSE(map.Add(a, two));  // already there
    EXPECT_FALSE(moved());
    map.Replace(a, two);
    EXPECT_FALSE(moved());
    map.Set(a, one, nullptr);
    EXPECT_FALSE(moved());
    map.Replace(b, one);  // not there: added
    EXPECT_TRUE(moved());
    map.Delete(b);
    EXPECT_TRUE(moved());
    map.Delete(b);  // nothing to delete
    EXPECT_FALSE(moved());
    map.Clear();
    EXPECT_TRUE(moved());
    EXPECT_EQ(map.Size(), 0);
    a.Free();
    b.Free();
}

// Emptying stops at the last entry; every bucket is still usable afterwards.
TEST(DsMapShape, AnEmptiedMapTakesEntriesInEveryBucketAgain) {
    // 40 keys in 8 buckets average five each, so chains, and not just first entries, have to be
    // emptied.
    CDS_HashMap map(8);
    std::vector<ScriptValue> keys(40);
    ScriptValue v{};
    v.SetReal(3);
    for (size_t i = 0; i < keys.size(); ++i) {
        keys[i].SetNewString(("k" + std::to_string(i)).c_str());
        map.Add(keys[i], v);
    }
    map.Clear();
    EXPECT_EQ(map.FirstNode(), nullptr);
    for (const ScriptValue& k : keys) EXPECT_EQ(map.Find(k), nullptr);
    for (const ScriptValue& k : keys) EXPECT_TRUE(map.Add(k, v));
    EXPECT_EQ(map.Size(), 40);
    for (const ScriptValue& k : keys) EXPECT_NE(map.Find(k), nullptr);
    // The keys stay the test's own through both rounds of adding, so it frees them here.
    for (ScriptValue& k : keys) k.Free();
}

}  // namespace ds_map
