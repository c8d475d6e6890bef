// The extension package records: texts, defaults, resizing and the search by name.
#include "engine/system/ExtensionPackage.h"

#include <cstdio>
#include <cstring>

#include "engine/code/ScriptValue.h"
#include "engine/function/RandomSeed.h"
#include "engine/platform/MemoryManager.h"

namespace {

// Replaces an owned text with a copy of another (null stays null).
void ReplaceText(char*& slot, const char* text) {
    char* copy = text ? String_Duplicate(text) : nullptr;
    if (slot) MM_FREE(slot);
    slot = copy;
}

void FreeText(char*& slot) {
    if (slot) MM_FREE(slot);
    slot = nullptr;
}

// Deletes the records past n, reallocates the array to n entries and gives
// every new entry a default record; capacity and count become n.
template <typename T>
void ResizeRecords(T**& records, int32_t& capacity, int32_t& count, int32_t n) {
    if (n < 0) n = 0;
    for (int32_t i = n; i < count; ++i) {
        delete records[i];
        records[i] = nullptr;
    }
    if (n == 0) {
        if (records) MM_FREE(records);
        records = nullptr;
    } else {
        records = static_cast<T**>(MM_REALLOC(records, sizeof(T*) * static_cast<size_t>(n)));
    }
    for (int32_t i = count; i < n; ++i) records[i] = new T();
    capacity = n;
    count = n;
}

template <typename T>
void FreeRecords(T**& records, int32_t& capacity, int32_t& count) {
    for (int32_t i = 0; i < count; ++i) delete records[i];
    if (records) MM_FREE(records);
    records = nullptr;
    capacity = 0;
    count = 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// CExtensionFunction

CExtensionFunction::CExtensionFunction() {
    for (int32_t& type : m_argTypes) type = kExtensionTypeUnset;
}

CExtensionFunction::~CExtensionFunction() {
    FreeText(m_name);
    FreeText(m_externalName);
    if (m_block) MM_FREE(m_block);
    m_block = nullptr;
}

void CExtensionFunction::SetName(const char* name) { ReplaceText(m_name, name); }
void CExtensionFunction::SetExternalName(const char* name) { ReplaceText(m_externalName, name); }

void CExtensionFunction::SetArgType(int32_t index, int32_t type) {
    if (index < 0 || index >= kExtensionMaxArguments) return;
    m_argTypes[index] = type;
}

int32_t CExtensionFunction::GetArgType(int32_t index) const {
    if (index < 0 || index >= kExtensionMaxArguments) return kExtensionTypeUnset;
    return m_argTypes[index];
}

void CExtensionFunction::SetBlock(void* block) {
    if (m_block && m_block != block) MM_FREE(m_block);
    m_block = block;
}

// ---------------------------------------------------------------------------
// CExtensionConstant

CExtensionConstant::~CExtensionConstant() {
    FreeText(m_name);
    FreeText(m_value);
}

void CExtensionConstant::SetName(const char* name) { ReplaceText(m_name, name); }
void CExtensionConstant::SetValue(const char* value) { ReplaceText(m_value, value); }

// ---------------------------------------------------------------------------
// CExtensionFile

CExtensionFile::~CExtensionFile() {
    FreeText(m_fileName);
    FreeText(m_initFunction);
    FreeText(m_finalFunction);
    FreeRecords(m_functions, m_functionCapacity, m_functionCount);
    FreeRecords(m_constants, m_constantCapacity, m_constantCount);
}

void CExtensionFile::SetFileName(const char* name) { ReplaceText(m_fileName, name); }
void CExtensionFile::SetInitFunction(const char* name) { ReplaceText(m_initFunction, name); }
void CExtensionFile::SetFinalFunction(const char* name) { ReplaceText(m_finalFunction, name); }

void CExtensionFile::SetFunctionCount(int32_t n) {
    ResizeRecords(m_functions, m_functionCapacity, m_functionCount, n);
}

void CExtensionFile::SetConstantCount(int32_t n) {
    ResizeRecords(m_constants, m_constantCapacity, m_constantCount, n);
}

CExtensionFunction* CExtensionFile::GetFunction(int32_t index) const {
    return index >= 0 && index < m_functionCount ? m_functions[index] : nullptr;
}

CExtensionConstant* CExtensionFile::GetConstant(int32_t index) const {
    return index >= 0 && index < m_constantCount ? m_constants[index] : nullptr;
}

// ---------------------------------------------------------------------------
// CExtensionPackage

CExtensionPackage::CExtensionPackage() {
    char name[32];
    std::snprintf(name, sizeof name, "temp%d", Random_Below(999));
    SetName(name);
}

CExtensionPackage::~CExtensionPackage() {
    FreeText(m_secondName);
    FreeText(m_name);
    FreeText(m_thirdName);
    FreeRecords(m_files, m_fileCapacity, m_fileCount);
}

void CExtensionPackage::SetName(const char* name) { ReplaceText(m_name, name); }
void CExtensionPackage::SetSecondName(const char* name) { ReplaceText(m_secondName, name); }
void CExtensionPackage::SetThirdName(const char* name) { ReplaceText(m_thirdName, name); }

void CExtensionPackage::SetFileCount(int32_t n) { ResizeRecords(m_files, m_fileCapacity, m_fileCount, n); }

CExtensionFile* CExtensionPackage::GetFile(int32_t index) const {
    return index >= 0 && index < m_fileCount ? m_files[index] : nullptr;
}

CExtensionFunction* CExtensionPackage::Find(const char* name) const {
    if (!name) return nullptr;
    for (int32_t f = 0; f < m_fileCount; ++f) {
        const CExtensionFile* file = m_files[f];
        for (int32_t i = 0; i < file->GetFunctionCount(); ++i) {
            CExtensionFunction* function = file->GetFunction(i);
            const char* own = function->GetName();
            if (own && std::strcmp(own, name) == 0) return function;
        }
    }
    return nullptr;
}
