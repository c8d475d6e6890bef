// The extension package records the data file describes: packages of native
// library files, each file with the functions and constants it offers to
// scripts. The records own their texts (memory-manager copies) and their
// child records; arrays are resized through the memory manager.
#pragma once

#include <cstdint>

class CExtensionPackage;

// Argument and return type values.
inline constexpr int32_t kExtensionTypeReal = 0;
inline constexpr int32_t kExtensionTypeString = 1;
inline constexpr int32_t kExtensionTypeUnset = 2;  // every type until set
inline constexpr int32_t kExtensionMaxArguments = 16;

class CExtensionFunction {
public:
    CExtensionFunction();
    virtual ~CExtensionFunction();
    CExtensionFunction(const CExtensionFunction&) = delete;
    CExtensionFunction& operator=(const CExtensionFunction&) = delete;

    void SetName(const char* name);
    void SetExternalName(const char* name);
    void SetKind(int32_t kind) { m_kind = kind; }
    void SetId(int32_t id) { m_id = id; }
    void SetArgCount(int32_t count) { m_argCount = count; }
    void SetReturnType(int32_t type) { m_returnType = type; }
    // Indexes outside 0..15 are ignored.
    void SetArgType(int32_t index, int32_t type);
    void SetPackage(CExtensionPackage* package) { m_package = package; }
    // Takes a memory-manager block (released with the record); the old one is freed.
    void SetBlock(void* block);

    const char* GetName() const { return m_name; }
    const char* GetExternalName() const { return m_externalName; }
    int32_t GetKind() const { return m_kind; }
    int32_t GetId() const { return m_id; }
    int32_t GetArgCount() const { return m_argCount; }
    int32_t GetReturnType() const { return m_returnType; }
    // kExtensionTypeUnset for an index outside 0..15.
    int32_t GetArgType(int32_t index) const;
    CExtensionPackage* GetPackage() const { return m_package; }
    void* GetBlock() const { return m_block; }

private:
    char* m_name = nullptr;
    char* m_externalName = nullptr;
    int32_t m_kind = 0;
    int32_t m_id = 0;
    int32_t m_argCount = -1;
    int32_t m_argTypes[kExtensionMaxArguments];
    int32_t m_returnType = kExtensionTypeUnset;
    void* m_block = nullptr;
    CExtensionPackage* m_package = nullptr;
};

class CExtensionConstant {
public:
    CExtensionConstant() = default;
    virtual ~CExtensionConstant();
    CExtensionConstant(const CExtensionConstant&) = delete;
    CExtensionConstant& operator=(const CExtensionConstant&) = delete;

    void SetName(const char* name);
    void SetValue(const char* value);
    const char* GetName() const { return m_name; }
    const char* GetValue() const { return m_value; }

private:
    char* m_name = nullptr;
    char* m_value = nullptr;
};

class CExtensionFile {
public:
    CExtensionFile() = default;
    virtual ~CExtensionFile();
    CExtensionFile(const CExtensionFile&) = delete;
    CExtensionFile& operator=(const CExtensionFile&) = delete;

    void SetFileName(const char* name);
    void SetKind(int32_t kind) { m_kind = kind; }
    void SetInitFunction(const char* name);
    void SetFinalFunction(const char* name);
    const char* GetFileName() const { return m_fileName; }
    int32_t GetKind() const { return m_kind; }
    const char* GetInitFunction() const { return m_initFunction; }
    const char* GetFinalFunction() const { return m_finalFunction; }

    // Resizing: records past n are deleted, new ones get their defaults
    // (n is clamped to at least 0).
    void SetFunctionCount(int32_t n);
    void SetConstantCount(int32_t n);
    int32_t GetFunctionCount() const { return m_functionCount; }
    int32_t GetConstantCount() const { return m_constantCount; }
    int32_t GetFunctionCapacity() const { return m_functionCapacity; }
    int32_t GetConstantCapacity() const { return m_constantCapacity; }
    // Null for an index outside [0, count).
    CExtensionFunction* GetFunction(int32_t index) const;
    CExtensionConstant* GetConstant(int32_t index) const;

private:
    char* m_fileName = nullptr;
    int32_t m_kind = 0;
    char* m_initFunction = nullptr;
    char* m_finalFunction = nullptr;
    int32_t m_functionCapacity = 0;
    CExtensionFunction** m_functions = nullptr;
    int32_t m_functionCount = 0;
    int32_t m_constantCapacity = 0;
    CExtensionConstant** m_constants = nullptr;
    int32_t m_constantCount = 0;
};

class CExtensionPackage {
public:
    // No files; the name is "temp" and a random number below 999.
    CExtensionPackage();
    virtual ~CExtensionPackage();
    CExtensionPackage(const CExtensionPackage&) = delete;
    CExtensionPackage& operator=(const CExtensionPackage&) = delete;

    void SetName(const char* name);
    void SetSecondName(const char* name);
    void SetThirdName(const char* name);
    const char* GetName() const { return m_name; }
    const char* GetSecondName() const { return m_secondName; }
    const char* GetThirdName() const { return m_thirdName; }

    void SetFileCount(int32_t n);
    int32_t GetFileCount() const { return m_fileCount; }
    int32_t GetFileCapacity() const { return m_fileCapacity; }
    CExtensionFile* GetFile(int32_t index) const;

    // The first function of that name (files in order, then their functions
    // in order), compared byte for byte; null when none.
    CExtensionFunction* Find(const char* name) const;

private:
    char* m_secondName = nullptr;
    char* m_name = nullptr;
    char* m_thirdName = nullptr;
    int32_t m_fileCapacity = 0;
    CExtensionFile** m_files = nullptr;
    int32_t m_fileCount = 0;
};
