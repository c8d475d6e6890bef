// The ds_* built-ins shared by every kind (ds_exists, ds_set_precision), the
// ds_list_* and ds_map_* built-ins with their registrars, the asynchronous
// map helpers that run them, and the secure map form.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/Console.h"
#include "engine/code/IntegerHelpers.h"
#include "engine/code/ValueConvert.h"
#include "engine/function/DsGrid.h"
#include "engine/function/DsList.h"
#include "engine/function/DsMap.h"
#include "engine/function/DsPriority.h"
#include "engine/function/DsQueue.h"
#include "engine/function/DsStack.h"
#include "engine/function/DsTextForm.h"
#include "engine/io/Base64.h"
#include "engine/io/Checksums.h"
#include "engine/object/GarbageCollector.h"
#include "engine/platform/MemoryManager.h"

namespace {

inline void SetResultReal(ScriptValue& result, double d) { result.SetReal(d); }

// The list named by argument n, or null after the bad-handle report.
CDS_List* ArgList(ScriptValue* args, int n) { return DsList_Get(Arg_GetInt32(args, n)); }

// The map named by argument n, or null after the bad-handle report. Callers hold DsMutex.
CDS_HashMap* ArgMap(ScriptValue* args, int n) {
    CDS_HashMap* map = DsTable_Get<CDS_HashMap>(kDsTypeMap, Arg_GetInt32(args, n));
    if (!map) Ds_ReportBadHandle();
    return map;
}

// A handle in [0, count) whose slot is empty is a structure destroyed
// earlier: lists and maps ignore it silently.
void DestroyListOrMap(int32_t kind, int32_t h) {
    MutexLock lock(DsMutex);
    DsHandleTable& t = DsTable(kind);
    // The unsigned compare covers both ends of the range at once: handle -1 becomes 4294967295,
    // which is at least as large as any count, so it is reported just like a handle past the end.
    if (static_cast<uint32_t>(h) >= static_cast<uint32_t>(t.count)) {
        Ds_ReportBadHandle();
        return;
    }
    DsTable_Destroy(kind, h);
}

// ===========================================================================
// Shared

void F_DsSetPrecision(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    DsPrecision = std::fabs(Arg_GetReal(args, 0));
}

// The handle comes first and the kind second. The kind is needed because each kind has its own
// handle table, so the same number can name a live list and a live map at once.
void F_DsExists(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const int32_t h = Arg_GetInt32(args, 0);
    const int32_t kind = Arg_GetInt32(args, 1);
    SetResultReal(result, Ds_Exists(h, kind) ? 1.0 : 0.0);
}

// ===========================================================================
// Lists

void F_DsListCreate(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    SetResultReal(result, DsList_Create());
}

void F_DsListDestroy(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    DestroyListOrMap(kDsTypeList, Arg_GetInt32(args, 0));
}

void F_DsListClear(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CDS_List* list = ArgList(args, 0)) list->Clear();
}

// Argument 0 is the destination and argument 1 the source. Both are looked up before either is
// judged, so two bad handles still give a single report and the destination is left as it was.
void F_DsListCopy(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    CDS_List* dst = DsList_Find(Arg_GetInt32(args, 0));
    CDS_List* src = DsList_Find(Arg_GetInt32(args, 1));
    if (!dst || !src) {
        Ds_ReportBadHandle();
        return;
    }
    dst->CopyFrom(src);
}

void F_DsListSize(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // Zero is stored before the lookup, so a bad handle yields 0. F_DsListEmpty has no such
    // default: there a bad handle leaves the result slot as the caller set it.
    SetResultReal(result, 0.0);
    if (CDS_List* list = ArgList(args, 0)) SetResultReal(result, list->Size());
}

void F_DsListEmpty(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CDS_List* list = ArgList(args, 0)) SetResultReal(result, list->Size() == 0 ? 1.0 : 0.0);
}

// Takes any number of values and is therefore registered with -1 and checks argc itself. A call
// with a handle and two values has argc 3 and appends args[1], then args[2], in that order. A call
// with no value to add is answered with the bad-handle report, even if the handle is good.
void F_DsListAdd(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 2) {
        Ds_ReportBadHandle();
        return;
    }
    if (CDS_List* list = ArgList(args, 0))
        for (int i = 1; i < argc; ++i) list->Add(args[i]);
}

void F_DsListInsert(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CDS_List* list = ArgList(args, 0)) list->Insert(Arg_GetInt32(args, 1), args[2]);
}

void F_DsListReplace(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CDS_List* list = ArgList(args, 0)) list->Replace(Arg_GetInt32(args, 1), args[2]);
}

void F_DsListDelete(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CDS_List* list = ArgList(args, 0)) list->Delete(Arg_GetInt32(args, 1));
}

void F_DsListFindIndex(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CDS_List* list = ArgList(args, 0)) SetResultReal(result, list->FindIndex(args[1]));
}

// Two failures are told apart: a bad handle is reported and leaves the result untouched, while a
// good list with no item at the index gives undefined.
void F_DsListFindValue(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    CDS_List* list = ArgList(args, 0);
    if (!list) return;
    if (const ScriptValue* item = list->GetItem(Arg_GetInt32(args, 1))) DsValue_AssignPlain(result, *item);
    else result.SetUndefined();
}

// Shared body of the two mark built-ins. The result is -1 when the list or the item is not found,
// and otherwise the item's value.
void MarkEntry(ScriptValue& result, ScriptValue* args, uint32_t mark) {
    SetResultReal(result, -1.0);
    CDS_List* list = ArgList(args, 0);
    if (!list) return;
    if (ScriptValue* item = list->GetItem(Arg_GetInt32(args, 1))) {
        // The mark is ORed into the kind word of the stored item itself, so the value keeps its
        // kind and payload, and a mark set earlier is kept beside the new one.
        item->kind |= mark;
        DsValue_AssignPlain(result, *item);
    }
}

void F_DsListMarkAsList(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    MarkEntry(result, args, kDsMarkList);
}

void F_DsListMarkAsMap(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    MarkEntry(result, args, kDsMarkMap);
}

void F_DsListSort(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CDS_List* list = ArgList(args, 0)) list->Sort(Arg_GetBool(args, 1));
}

void F_DsListShuffle(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CDS_List* list = ArgList(args, 0)) list->Shuffle();
}

void F_DsListWrite(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // WriteTo returns a new text whose ownership passes straight to DsText_SetResult, so nothing
    // is freed here. A null text, from a write that failed, turns into the empty string there.
    if (CDS_List* list = ArgList(args, 0)) DsText_SetResult(result, list->WriteTo());
}

void F_DsListRead(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    CDS_List* list = ArgList(args, 0);
    if (!list) return;
    const char* text = Arg_GetString(args, 1);
    // The count is tested first, so args[2] is not touched when the script passed only the handle
    // and the text. A third argument of 0 or below also means the current form.
    const bool legacy = argc >= 3 && Arg_GetInt32(args, 2) > 0;
    if (text) list->ReadFrom(text, legacy);
}

// The handle is kept in its own variable because the console message names it. The index is
// checked only after the list is found, so a bad handle gives just the bad-handle report.
void F_DsListSet(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    const int32_t h = Arg_GetInt32(args, 0);
    CDS_List* list = DsList_Get(h);
    if (!list) return;
    const int32_t index = Arg_GetInt32(args, 1);
    if (index < 0) {
        Console_Output()->Output("LIST %d index is negative (%d)\n", h, index);
        return;
    }
    list->Set(index, args[2], nullptr);
}

// Hands the result slot to Set where ds_list_set passes null, so what the script gets back is
// whatever Set stores there. With a bad handle Set does not run and the slot stays as it was.
void F_DsListSetPost(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CDS_List* list = ArgList(args, 0)) list->Set(Arg_GetInt32(args, 1), args[2], &result);
}

// Returns the newly assigned value rather than asking Set for one. The result is filled after the
// list is found, so a bad handle leaves it alone; the map counterpart fills it first.
void F_DsListSetPre(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    CDS_List* list = ArgList(args, 0);
    if (!list) return;
    list->Set(Arg_GetInt32(args, 1), args[2], nullptr);
    result.Assign(args[2]);
}

// ===========================================================================
// Maps (each holds DsMutex from start to end)

void F_DsMapCreate(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    MutexLock lock(DsMutex);
    // args[0] is read only when exactly one argument came in; it is then the bucket count for the
    // new map. Otherwise the class default is used.
    const int32_t buckets = argc == 1 ? Arg_GetInt32(args, 0) : CDS_HashMap::kDefaultBuckets;
    SetResultReal(result, DsMap_Create(buckets));
}

// Takes no lock of its own, because DestroyListOrMap locks DsMutex around the range check and the
// destruction.
void F_DsMapDestroy(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    DestroyListOrMap(kDsTypeMap, Arg_GetInt32(args, 0));
}

void F_DsMapClear(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    MutexLock lock(DsMutex);
    if (CDS_HashMap* map = ArgMap(args, 0)) map->Clear();
}

// Looks both maps up directly instead of through ArgMap, so that one report covers one or two bad
// handles. Both pointers stay valid through the copy because the lock is held across it.
void F_DsMapCopy(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    MutexLock lock(DsMutex);
    CDS_HashMap* dst = DsTable_Get<CDS_HashMap>(kDsTypeMap, Arg_GetInt32(args, 0));
    CDS_HashMap* src = DsTable_Get<CDS_HashMap>(kDsTypeMap, Arg_GetInt32(args, 1));
    if (!dst || !src) {
        Ds_ReportBadHandle();
        return;
    }
    dst->CopyFrom(src);
}

void F_DsMapSize(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    MutexLock lock(DsMutex);
    if (CDS_HashMap* map = ArgMap(args, 0)) SetResultReal(result, map->Size());
}

void F_DsMapEmpty(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    MutexLock lock(DsMutex);
    if (CDS_HashMap* map = ArgMap(args, 0)) SetResultReal(result, map->Size() == 0 ? 1.0 : 0.0);
}

// The result is 1 only when Add accepts the pair; a bad handle and a refused pair both leave the 0
// stored at the start, with a report only for the bad handle.
void F_DsMapAdd(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    MutexLock lock(DsMutex);
    SetResultReal(result, 0.0);
    if (CDS_HashMap* map = ArgMap(args, 0))
        if (map->Add(args[1], args[2])) SetResultReal(result, 1.0);
}

void F_DsMapSet(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    MutexLock lock(DsMutex);
    if (CDS_HashMap* map = ArgMap(args, 0)) map->Set(args[1], args[2], nullptr);
}

void F_DsMapSetPre(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    MutexLock lock(DsMutex);
    // Assigned before the map is looked up, so the script gets its value back even when the handle
    // is bad and nothing was stored.
    result.Assign(args[2]);
    if (CDS_HashMap* map = ArgMap(args, 0)) map->Set(args[1], args[2], nullptr);
}

void F_DsMapSetPost(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    MutexLock lock(DsMutex);
    if (CDS_HashMap* map = ArgMap(args, 0)) map->Set(args[1], args[2], &result);
}

// ds_map_add_list / ds_map_add_map: the value must be a plain number (kind
// word exactly 0) naming a live structure of the kind; it is stored marked.
void AddOwned(ScriptValue& result, ScriptValue* args, int32_t kind, uint32_t mark, const char* invalidText) {
    MutexLock lock(DsMutex);
    SetResultReal(result, 0.0);
    CDS_HashMap* map = ArgMap(args, 0);
    if (!map) return;
    const ScriptValue& v = args[2];
    // The order of the tests matters: v.real holds a number only when the kind is real, so the
    // kind is checked before the payload is turned into a handle. Comparing the whole kind word
    // also refuses a real that already carries a mark, as well as an int64 handle.
    if (v.kind != kKindReal || !DsTable(kind).IsValid(Real_ToInt32(v.real))) {
        Ds_Report(invalidText);
        return;
    }
    // The marked copy is made here rather than on the caller's argument.
    ScriptValue marked = v;
    // The real kind is 0, so the mark alone is the complete kind word of a marked real. The
    // payload, the handle, stays as copied.
    marked.kind = mark;
    if (map->Add(args[1], marked)) SetResultReal(result, 1.0);
}

void F_DsMapAddList(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    AddOwned(result, args, kDsTypeList, kDsMarkList, "Invalid list index for value");
}

void F_DsMapAddMap(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    AddOwned(result, args, kDsTypeMap, kDsMarkMap, "Invalid map index for value");
}

void F_DsMapReplace(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    MutexLock lock(DsMutex);
    SetResultReal(result, 0.0);
    if (CDS_HashMap* map = ArgMap(args, 0))
        if (map->Replace(args[1], args[2])) SetResultReal(result, 1.0);
}

// ds_map_replace_list / ds_map_replace_map: any number kind naming a live
// structure; bits 28 to 31 of the kind word become just the one mark.
void ReplaceOwned(ScriptValue& result, ScriptValue* args, int32_t kind, uint32_t mark, const char* invalidText) {
    MutexLock lock(DsMutex);
    SetResultReal(result, 0.0);
    // Read separately from ArgMap because the check for storing a map in itself compares handles,
    // not pointers.
    const int32_t self = Arg_GetInt32(args, 0);
    CDS_HashMap* map = ArgMap(args, 0);
    if (!map) return;
    const int32_t h = Arg_GetInt32(args, 2);
    // A map may not become the value of one of its own keys through this built-in: replacing in
    // map 5 with value 5 is refused and returns 0. The test applies to maps only, since list 5 and
    // map 5 are different structures.
    if (kind == kDsTypeMap && h == self) {
        Ds_Report("Unable to use same map for replace");
        return;
    }
    if (!DsTable(kind).IsValid(h)) {
        Ds_Report(invalidText);
        return;
    }
    ScriptValue marked = args[2];  // a view with the new kind word; the map takes its own copy
    // Masking clears the four top bits before the new mark goes in, so marks do not pile up. For
    // example, a kind word of 0x8000000a first becomes 0x0000000a, and then only the wanted mark
    // is added. Unlike AddOwned, this keeps the number kind the script passed.
    marked.kind = (marked.kind & 0x0fffffffu) | mark;
    if (map->Replace(args[1], marked)) SetResultReal(result, 1.0);
}

void F_DsMapReplaceList(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    ReplaceOwned(result, args, kDsTypeList, kDsMarkList, "Invalid list index for value");
}

void F_DsMapReplaceMap(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    ReplaceOwned(result, args, kDsTypeMap, kDsMarkMap, "Invalid map index for value");
}

void F_DsMapDelete(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    MutexLock lock(DsMutex);
    if (CDS_HashMap* map = ArgMap(args, 0)) map->Delete(args[1]);
}

void F_DsMapExists(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    MutexLock lock(DsMutex);
    if (CDS_HashMap* map = ArgMap(args, 0)) SetResultReal(result, map->Exists(args[1]) ? 1.0 : 0.0);
}

// Shared ending of the lookups: the key for first, last, next and previous, the value for a plain
// find, and undefined when there is no entry. The entry belongs to the map, so it has to be copied
// out while the caller still holds DsMutex.
void ResultKeyOrUndefined(ScriptValue& result, const DsMapEntry* e, bool wantKey) {
    if (e) DsValue_AssignPlain(result, wantKey ? e->key : e->value);
    else result.SetUndefined();
}

void F_DsMapFindValue(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    MutexLock lock(DsMutex);
    if (CDS_HashMap* map = ArgMap(args, 0)) ResultKeyOrUndefined(result, map->Find(args[1]), false);
}

// Undefined here means that FindPrevious gave no entry, which is how a script walking the keys
// backwards knows to stop. A bad handle is different: it is reported and the result is not set.
void F_DsMapFindPrevious(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    MutexLock lock(DsMutex);
    if (CDS_HashMap* map = ArgMap(args, 0)) ResultKeyOrUndefined(result, map->FindPrevious(args[1]), true);
}

void F_DsMapFindNext(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    MutexLock lock(DsMutex);
    if (CDS_HashMap* map = ArgMap(args, 0)) ResultKeyOrUndefined(result, map->FindNext(args[1]), true);
}

void F_DsMapFindFirst(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    MutexLock lock(DsMutex);
    if (CDS_HashMap* map = ArgMap(args, 0)) ResultKeyOrUndefined(result, map->FindFirst(), true);
}

void F_DsMapFindLast(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    MutexLock lock(DsMutex);
    if (CDS_HashMap* map = ArgMap(args, 0)) ResultKeyOrUndefined(result, map->FindLast(), true);
}

// The lock covers the whole serialization, so other map built-ins cannot change the entries while
// the text is being made.
void F_DsMapWrite(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    MutexLock lock(DsMutex);
    if (CDS_HashMap* map = ArgMap(args, 0)) DsText_SetResult(result, map->WriteTo());
}

// The text is passed on without a null test, so ReadFrom has to cope with a null one;
// DsText_BeginRead answers that case with -1. The lock is held until the whole text has been read
// in.
void F_DsMapRead(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    MutexLock lock(DsMutex);
    CDS_HashMap* map = ArgMap(args, 0);
    if (!map) return;
    const char* text = Arg_GetString(args, 1);
    const bool legacy = argc == 3 && Arg_GetInt32(args, 2) > 0;
    map->ReadFrom(text, legacy);
}

// ---------------------------------------------------------------------------
// Secure form

DsMapSecureServices g_secure{};

// Builds the form, hands it to the save hook and frees it afterwards, so the hook must be done
// with the text when it returns. The result stays 0 whatever happens.
void F_DsMapSecureSave(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    SetResultReal(result, 0.0);
    const int32_t h = Arg_GetInt32(args, 0);
    const char* name = Arg_GetString(args, 1);
    char* form = SecureMap_Build(h);
    // strlen gives the full size because the form is hex digits followed by Base64 characters. The
    // zero byte that ends the JSON is inside the encoded part and does not cut the form short.
    if (form && g_secure.writeSaveFile) g_secure.writeSaveFile(name, form, static_cast<int64_t>(std::strlen(form)));
    MM_FREE(form);
}

// The result is -1 from the start, so a missing hook, an unreadable file and a form that
// SecureMap_Load refuses all look the same to the script. On success it is the handle of the new
// map.
void F_DsMapSecureLoad(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    SetResultReal(result, -1.0);
    const char* name = Arg_GetString(args, 0);
    if (!g_secure.readSaveFile) return;
    int64_t length = 0;
    uint8_t* bytes = g_secure.readSaveFile(name, &length);
    if (!bytes) return;
    const int32_t h = SecureMap_Load(reinterpret_cast<const char*>(bytes), length);
    // The hook passes ownership of its block, which must come from the memory manager. It can go
    // right after the load because only the handle is kept.
    MM_FREE(bytes);
    SetResultReal(result, h);
}

// The result slot goes to the buffer hook, which decides what the script sees. If no form was
// built or no hook is set, the slot is left as it came.
void F_DsMapSecureSaveBuffer(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const int32_t h = Arg_GetInt32(args, 0);
    const int32_t buffer = Arg_GetInt32(args, 1);
    char* form = SecureMap_Build(h);
    if (form && g_secure.bufferWriteText) g_secure.bufferWriteText(buffer, form, result);
    MM_FREE(form);
}

void F_DsMapSecureLoadBuffer(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    SetResultReal(result, -1.0);
    const int32_t buffer = Arg_GetInt32(args, 0);
    const uint8_t* bytes = nullptr;
    int64_t length = 0;
    // The hook lends a pointer to the buffer's own bytes instead of handing over a copy, so unlike
    // the file variant nothing is freed here. The bytes have to stay in place until SecureMap_Load
    // returns.
    if (!g_secure.bufferBytesFromPosition || !g_secure.bufferBytesFromPosition(buffer, &bytes, &length) || !bytes)
        return;
    SetResultReal(result, SecureMap_Load(reinterpret_cast<const char*>(bytes), length));
}

// ---------------------------------------------------------------------------
// Collector roots

void LockDs() { DsMutex.Lock(); }
void UnlockDs() { DsMutex.Unlock(); }

// Carries the collector's visitor and its context through the single context pointer that
// DataStructures_VisitValues passes along.
struct RootVisit {
    GCObjectVisitor visit;
    void* context;
};

void VisitRootValue(const ScriptValue& value, void* context) {
    auto* r = static_cast<RootVisit*>(context);
    GC_VisitValueObject(value, r->visit, r->context);
}

// The collector holds DsMutex (through lock/unlock) while it walks.
void EnumerateDsObjects(GCObjectVisitor visit, void* context) {
    // Lives on this stack frame, so the walk has to be finished when DataStructures_VisitValues
    // returns; the address must not be kept.
    RootVisit r{visit, context};
    DataStructures_VisitValues(&VisitRootValue, &r);
}

}  // namespace

// ===========================================================================
// Asynchronous map helpers: each runs the built-in as a script would.

namespace {

// Builds the three script arguments (handle, key, value) and calls the built-in with null
// instances, so native callers get the same checks, locking and reports as a script. The built-in
// takes DsMutex itself. Its result is dropped, so the caller does not learn whether the entry was
// added.
void RunMapBuiltin(BuiltinRoutine routine, int32_t handle, const char* key, const ScriptValue& value) {
    ScriptValue args[3];
    args[0].bits = 0;
    args[0].flags = 0;
    args[0].kind = kKindReal;
    args[0].real = handle;
    args[1].SetNewString(key);
    // The key and value are this function's own copies and are released in the loop at the end.
    // The caller keeps its value and must still free it, as AsyncMap_AddString does.
    args[2].CopyFrom(value);
    ScriptValue result;
    result.InitUnset();
    result.SetUndefined();
    routine(result, nullptr, nullptr, 3, args);
    result.Free();
    for (ScriptValue& a : args) a.Free();
}

// Makes an unmarked real, the one kind AddOwned accepts as a handle. It owns no memory, so callers
// need not free it.
ScriptValue RealValue(double d) {
    ScriptValue v;
    v.bits = 0;
    v.flags = 0;
    v.kind = kKindReal;
    v.real = d;
    return v;
}

}  // namespace

void AsyncMap_AddReal(int32_t handle, const char* key, double value) {
    RunMapBuiltin(&F_DsMapAdd, handle, key, RealValue(value));
}

// Stored as a real: a double holds every int32 exactly, so nothing is lost.
void AsyncMap_AddInt(int32_t handle, const char* key, int32_t value) {
    RunMapBuiltin(&F_DsMapAdd, handle, key, RealValue(value));
}

// Keeps the int64 kind instead of going through RealValue, because a double is exact only up to
// 2^53: 9007199254740993 would come back as 9007199254740992.
void AsyncMap_AddInt64(int32_t handle, const char* key, int64_t value) {
    ScriptValue v;
    v.flags = 0;
    v.kind = kKindInt64;
    v.i64 = value;
    RunMapBuiltin(&F_DsMapAdd, handle, key, v);
}

void AsyncMap_AddString(int32_t handle, const char* key, const char* text) {
    ScriptValue v;
    v.SetNewString(text);
    RunMapBuiltin(&F_DsMapAdd, handle, key, v);
    v.Free();
}

// Goes through the list variant of the add, so the handle must name a live list at this moment,
// and the entry is stored with the list mark. A dead handle is reported and adds nothing.
void AsyncMap_AddList(int32_t handle, const char* key, int32_t listHandle) {
    RunMapBuiltin(&F_DsMapAddList, handle, key, RealValue(listHandle));
}

// Calls the built-in directly, since RunMapBuiltin always makes a key and a value. The one
// argument and the result are plain values, so there is nothing to release.
void AsyncMap_Clear(int32_t handle) {
    ScriptValue args[1] = {RealValue(handle)};
    ScriptValue result = RealValue(0);
    result.SetUndefined();
    F_DsMapClear(result, nullptr, nullptr, 1, args);
}

// Behaves as ds_map_destroy does: the lock is taken inside, an out-of-range handle is reported,
// and a map already destroyed is passed over silently.
void DsMap_DestroyDirect(int32_t handle) {
    ScriptValue args[1] = {RealValue(handle)};
    ScriptValue result = RealValue(0);
    result.SetUndefined();
    F_DsMapDestroy(result, nullptr, nullptr, 1, args);
}

// ===========================================================================
// Secure form

void DsMap_SetSecureServices(const DsMapSecureServices* services) { g_secure = services ? *services : DsMapSecureServices{}; }

namespace {

// One SHA-1 over a label and the machine text: 20 bytes of the digest.
void DigestPart(const char* label, const char* machine, uint8_t out[20]) {
    SHA1Context c;
    Sha1_Reset(&c);
    Sha1_AddBytes(&c, label, std::strlen(label));
    Sha1_AddBytes(&c, machine, std::strlen(machine));
    Sha1_Finish(&c);
    for (int i = 0; i < 5; ++i) {
        // Each 32-bit hash word is written high byte first, the standard SHA-1 byte order,
        // whatever the machine's own order: 0x12345678 gives 12, 34, 56, 78. Forms already saved
        // depend on this order.
        out[i * 4 + 0] = static_cast<uint8_t>(c.intermediateHash[i] >> 24);
        out[i * 4 + 1] = static_cast<uint8_t>(c.intermediateHash[i] >> 16);
        out[i * 4 + 2] = static_cast<uint8_t>(c.intermediateHash[i] >> 8);
        out[i * 4 + 3] = static_cast<uint8_t>(c.intermediateHash[i]);
    }
}

}  // namespace

// Two SHA-1 digests of the same machine text under different labels fill 40 bytes, which become 80
// lower-case hex digits and a terminator. Changing a label, the digit case or the machine text
// makes every form stored earlier fail to match.
void SecureMap_DeviceDigest(char out[kSecureMapDigestLength + 1]) {
    const char* machine = g_secure.machineId ? g_secure.machineId() : nullptr;
    // DigestPart calls strlen on the text, so it must not be null. Without a machine text only the
    // labels are hashed.
    if (!machine) machine = "";
    uint8_t bytes[40];
    DigestPart("ds_map secure A:", machine, bytes);
    DigestPart("ds_map secure B:", machine, bytes + 20);
    static constexpr char kHex[] = "0123456789abcdef";
    for (int i = 0; i < 40; ++i) {
        // The high half of each byte comes first, so 0x3f is written as 3 and then f.
        out[i * 2] = kHex[bytes[i] >> 4];
        out[i * 2 + 1] = kHex[bytes[i] & 15];
    }
    out[kSecureMapDigestLength] = '\0';
}

// Compares a fixed number of characters and looks for no terminator, because in a stored form the
// encoded part follows at once. The caller must ensure that many bytes are present; SecureMap_Load
// checks the length before calling.
bool SecureMap_DigestMatches(const char* stored) {
    if (!stored) return false;
    char digest[kSecureMapDigestLength + 1];
    SecureMap_DeviceDigest(digest);
    return std::memcmp(stored, digest, kSecureMapDigestLength) == 0;
}

// The form is the device digest followed directly by the Base64 of the map's JSON. A map that
// cannot be encoded is stored as an empty JSON object instead of failing, so null comes back only
// when memory runs out. The caller frees the form.
char* SecureMap_Build(int32_t handle) {
    char* json = g_secure.encodeMap ? g_secure.encodeMap(handle) : nullptr;
    const char* text = json ? json : "{ }";
    // The JSON text travels with its terminating zero byte.
    const size_t textLength = std::strlen(text) + 1;
    auto* form = static_cast<char*>(MM_ALLOC(kSecureMapDigestLength + Base64_EncodedSize(textLength), false));
    if (form) {
        // The digest has to be written before the encoded text: it puts a terminator at the very
        // position where the first Base64 character belongs, and written second it would end the
        // form there.
        SecureMap_DeviceDigest(form);
        Base64_Encode(text, textLength, form + kSecureMapDigestLength);
    }
    MM_FREE(json);
    return form;
}

// Undoes SecureMap_Build and returns the handle that the decode hook gives, or -1. The bytes stay
// the caller's and need no terminator, since their length is passed.
int32_t SecureMap_Load(const char* bytes, int64_t length) {
    // Also protects the subtraction further down: a shorter input would give a negative length,
    // which turns into a huge size_t.
    if (!bytes || length < kSecureMapDigestLength) return -1;
    if (!SecureMap_DigestMatches(bytes)) return -1;
    const char* encoded = bytes + kSecureMapDigestLength;
    const size_t encodedLength = static_cast<size_t>(length - kSecureMapDigestLength);
    // One spare byte: the decoded text is always terminated.
    const size_t jsonSize = Base64_DecodedLength(encoded, encodedLength) + 1;
    auto* json = static_cast<uint8_t*>(MM_ALLOC(jsonSize, false));
    if (!json) return -1;
    Base64_Decode(encoded, json, jsonSize, encodedLength);
    // The hook gets a temporary text that is freed right after, so the new map must not point into
    // it.
    const int32_t h = g_secure.decodeToMap ? g_secure.decodeToMap(reinterpret_cast<const char*>(json)) : -1;
    MM_FREE(json);
    return h;
}

// ===========================================================================
// Registrars

void DataStructures_RegisterCollectorRoots() {
    GCDataStructureRoots roots;
    roots.lock = &LockDs;
    roots.unlock = &UnlockDs;
    roots.objects = &EnumerateDsObjects;
    GC_SetDataStructureRoots(roots);
}

void Function_DsShared_Register() {
    Function_Add("ds_set_precision", &F_DsSetPrecision, 1);
    Function_Add("ds_exists", &F_DsExists, 2);
    DataStructures_RegisterCollectorRoots();
}

// The last number is the argument count. Built-ins such as ds_list_insert index args without
// looking at argc, so the count has to cover the highest index read: args[2] there, hence 3.
void Function_DsList_Register() {
    Function_Add("ds_list_create", &F_DsListCreate, 0);
    Function_Add("ds_list_destroy", &F_DsListDestroy, 1);
    Function_Add("ds_list_clear", &F_DsListClear, 1);
    Function_Add("ds_list_copy", &F_DsListCopy, 2);
    Function_Add("ds_list_size", &F_DsListSize, 1);
    Function_Add("ds_list_empty", &F_DsListEmpty, 1);
    Function_Add("ds_list_add", &F_DsListAdd, -1);
    Function_Add("ds_list_insert", &F_DsListInsert, 3);
    Function_Add("ds_list_replace", &F_DsListReplace, 3);
    Function_Add("ds_list_delete", &F_DsListDelete, 2);
    Function_Add("ds_list_find_index", &F_DsListFindIndex, 2);
    Function_Add("ds_list_find_value", &F_DsListFindValue, 2);
    Function_Add("ds_list_mark_as_list", &F_DsListMarkAsList, 2);
    Function_Add("ds_list_mark_as_map", &F_DsListMarkAsMap, 2);
    Function_Add("ds_list_sort", &F_DsListSort, 2);
    Function_Add("ds_list_shuffle", &F_DsListShuffle, 1);
    Function_Add("ds_list_write", &F_DsListWrite, 1);
    Function_Add("ds_list_read", &F_DsListRead, 2);
    Function_Add("ds_list_set", &F_DsListSet, 3);
    Function_Add("ds_list_set_post", &F_DsListSetPost, 3);
    Function_Add("ds_list_set_pre", &F_DsListSetPre, 3);
}

void Function_DsMap_Register() {
    Function_Add("ds_map_create", &F_DsMapCreate, 0);
    Function_Add("ds_map_destroy", &F_DsMapDestroy, 1);
    Function_Add("ds_map_clear", &F_DsMapClear, 1);
    Function_Add("ds_map_copy", &F_DsMapCopy, 2);
    Function_Add("ds_map_size", &F_DsMapSize, 1);
    Function_Add("ds_map_empty", &F_DsMapEmpty, 1);
    Function_Add("ds_map_add", &F_DsMapAdd, 3);
    Function_Add("ds_map_set", &F_DsMapSet, 3);
    Function_Add("ds_map_set_pre", &F_DsMapSetPre, 3);
    Function_Add("ds_map_set_post", &F_DsMapSetPost, 3);
    Function_Add("ds_map_add_list", &F_DsMapAddList, 3);
    Function_Add("ds_map_add_map", &F_DsMapAddMap, 3);
    Function_Add("ds_map_replace", &F_DsMapReplace, 3);
    Function_Add("ds_map_replace_list", &F_DsMapReplaceList, 3);
    Function_Add("ds_map_replace_map", &F_DsMapReplaceMap, 3);
    Function_Add("ds_map_delete", &F_DsMapDelete, 2);
    Function_Add("ds_map_exists", &F_DsMapExists, 2);
    Function_Add("ds_map_find_value", &F_DsMapFindValue, 2);
    Function_Add("ds_map_find_previous", &F_DsMapFindPrevious, 2);
    Function_Add("ds_map_find_next", &F_DsMapFindNext, 2);
    Function_Add("ds_map_find_first", &F_DsMapFindFirst, 1);
    Function_Add("ds_map_find_last", &F_DsMapFindLast, 1);
    Function_Add("ds_map_write", &F_DsMapWrite, 1);
    Function_Add("ds_map_read", &F_DsMapRead, 2);
    Function_Add("ds_map_secure_save", &F_DsMapSecureSave, 2);
    Function_Add("ds_map_secure_load", &F_DsMapSecureLoad, 1);
    Function_Add("ds_map_secure_load_buffer", &F_DsMapSecureLoadBuffer, 1);
    Function_Add("ds_map_secure_save_buffer", &F_DsMapSecureSaveBuffer, 2);
}

// Registers the built-ins of every kind in one call. The shared step also connects the collector
// to the structures, so it must not be left out even if its two built-ins were not wanted.
void Function_Data_Structures_Init() {
    Function_DsShared_Register();
    Function_DsStack_Register();
    Function_DsQueue_Register();
    Function_DsList_Register();
    Function_DsMap_Register();
    Function_DsPriority_Register();
    Function_DsGrid_Register();
}
