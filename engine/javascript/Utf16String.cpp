#include "engine/javascript/Utf16String.h"

#include <new>

C_UTF16String::C_UTF16String(const char*) {}
C_UTF16String::~C_UTF16String() {}
int32_t C_UTF16String::IndexOf(const C_UTF16String&, int32_t) const { return -1; }
void* C_UTF16String::operator new(size_t size) { return ::operator new(size); }
void C_UTF16String::operator delete(void* block) { ::operator delete(block); }
