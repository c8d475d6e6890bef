// The text-to-number grammar.
#include "engine/code/NumberGrammar.h"

#include <cstring>
#include <limits>

#include "engine/code/IntegerHelpers.h"
#include "engine/code/Utf8.h"
#include "engine/code/WhiteSpace.h"

namespace {

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// The end of the text: the NUL, or a code point the NUL cuts short.
bool AtEnd(const char* p) { return UTF8_SequenceLength(p) == 0; }

// Skips white space; returns the start of the first other code point, or the end.
const char* SkipWhiteSpace(const char* p) {
    for (;;) {
        const char* next = p;
        const uint32_t c = UTF8_DecodeChar(next);
        if (c == 0 || !JS_IsWhiteSpace(c)) return p;
        p = next;
    }
}

// The number stands only when nothing but white space follows it.
double EndsHere(const char* p, double value) { return AtEnd(SkipWhiteSpace(p)) ? value : JS_ParserNaN(); }

}  // namespace

const char* String_DecimalPrefixEnd(const char* p) {
    const char* q = p;
    if (*q == '+' || *q == '-') ++q;
    bool digits = false;
    while (IsDecimalDigit(*q)) ++q, digits = true;
    if (*q == '.') {
        const char* f = q + 1;
        while (IsDecimalDigit(*f)) ++f, digits = true;
        if (digits) q = f;
    }
    if (!digits) return p;
    if (*q == 'e' || *q == 'E') {
        const char* e = q + 1;
        if (*e == '+' || *e == '-') ++e;
        if (IsDecimalDigit(*e)) {
            while (IsDecimalDigit(*e)) ++e;
            q = e;
        }
    }
    return q;
}

namespace {

double Decimal(const char* p) {
    const char* end = String_DecimalPrefixEnd(p);
    if (!AtEnd(SkipWhiteSpace(end))) return JS_ParserNaN();
    // Only white space follows the prefix, so the C conversion stops exactly at its end.
    char* parsedEnd = nullptr;
    const double d = String_ToDouble(p, &parsedEnd);
    return parsedEnd == end ? d : JS_ParserNaN();
}

}  // namespace

double JS_StringToNumber(const char* text) {
    if (text == nullptr) return 0;
    const char* p = SkipWhiteSpace(text);
    if (AtEnd(p)) return 0;
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        const char* q = p + 2;
        if (HexDigitValue(*q) < 0) return JS_ParserNaN();
        uint32_t value = 0;  // wraps: only the last eight digits count
        for (int digit; (digit = HexDigitValue(*q)) >= 0; ++q) value = value * 16u + static_cast<uint32_t>(digit);
        return EndsHere(q, static_cast<double>(static_cast<int32_t>(value)));
    }
    switch (*p) {
        case 'I':
            if (std::strncmp(p, "Infinity", 8) != 0) return JS_ParserNaN();
            return EndsHere(p + 8, kInfinity);
        case '-':
            if (std::strncmp(p, "-Infinity", 9) == 0) return EndsHere(p + 9, -kInfinity);
            return Decimal(p);
        case '+':
            if (std::strncmp(p, "+Infinity", 9) == 0) return EndsHere(p + 9, kInfinity);
            return Decimal(p);
        case '.': return Decimal(p);
        default: break;
    }
    if (IsDecimalDigit(*p)) return Decimal(p);
    return JS_ParserNaN();
}
