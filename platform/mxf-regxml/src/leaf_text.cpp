/*
 * Turns the bytes of one value into text by recursion over its type. leaf_text starts
 * guarded_leaf_text, which resolves the type, tries the table of special types and then switches
 * on the type's kind; enumerations and weak references lead back into it with the type behind
 * them. NotLeaf depends on the type alone and wrong lengths give Malformed, which lets
 * is_leaf_type ask with no bytes. Text is appended only after the checks have passed, directly
 * before Written is returned.
 */
#include "leaf_text.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "type_ids.hpp"
#include "type_sizes.hpp"

namespace mxf_regxml::detail {
namespace {

using smpte::TypeKind;

// How each special type is written. Its values take special_size() bytes, or those the type
// names (floats of 2, 4 or 8 bytes).
struct SpecialText {
    // Null for a special type without an entry, such as UInt8; guarded_leaf_text then goes on to
    // the type's kind.
    void (*append)(std::string& out, Bytes bytes, bool little_endian) = nullptr;
    // When true the length is checked against the type's own size instead of special_size().
    bool sized_by_type = false;
};

// Reads two bytes without looking at the length, so the caller has to check that first. Bytes 1
// and 3 give "1.3".
void append_version(std::string& out, Bytes b, bool) { out += std::to_string(b[0]) + "." + std::to_string(b[1]); }

// Indexed by the number of a Special and sized by UInt8, so an enumerator numbered above UInt8
// would need a larger array.
constexpr std::array<SpecialText, static_cast<std::size_t>(Special::UInt8) + 1> special_texts = [] {
    std::array<SpecialText, static_cast<std::size_t>(Special::UInt8) + 1> texts{};
    auto set = [&texts](Special special, SpecialText text) { texts[static_cast<std::size_t>(special)] = text; };
    set(Special::Auid, {[](std::string& out, Bytes b, bool) { append_auid(out, b); }});
    set(Special::Uuid, {[](std::string& out, Bytes b, bool) { append_uuid(out, b); }});
    set(Special::PackageId, {[](std::string& out, Bytes b, bool) { append_umid(out, b); }});
    set(Special::Rational, {append_rational});
    set(Special::TimeStamp, {[](std::string& out, Bytes b, bool) { append_timestamp(out, b); }});
    set(Special::Date, {[](std::string& out, Bytes b, bool) { append_date(out, b); }});
    set(Special::Time, {[](std::string& out, Bytes b, bool) { append_time(out, b); }});
    set(Special::Version, {append_version});
    set(Special::Float, {append_float, true});
    set(Special::Utf16Char, {append_utf16});
    return texts;
}();

// Reads the value of an enumeration's symbol, decimal or 0x hexadecimal, with an optional minus
// sign before either: "-0x10" gives -16. Any other character, or no digit at all, gives nothing,
// which equals no value in enumeration_text.
std::optional<std::int64_t> parse_integer(std::string_view s) {
    bool negative = false;
    if (!s.empty() && s[0] == '-') {
        negative = true;
        s.remove_prefix(1);
    }
    int base = 10;
    // More than two characters are asked for, so a bare "0x" stays decimal and fails at the x.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    if (s.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : s) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return std::nullopt;
        // Unsigned, so large values wrap instead of overflowing. "0xffffffffffffffff" becomes -1
        // in the cast below, as does an unsigned value with all 64 bits set in enumeration_text,
        // and the two compare equal.
        v = v * base + d;
    }
    return negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
}

// Declared ahead because it and enumeration_text call each other.
Leaf guarded_leaf_text(DefinitionLookups& lookups, const smpte::TypeDefinition* type, Bytes bytes, bool little,
                       std::string* text, int guard);

// Writes the symbol whose value equals the integer in the bytes, or hands the bytes on when the
// base type is not an integer.
Leaf enumeration_text(DefinitionLookups& lookups, const smpte::TypeDefinition* type, Bytes bytes, bool little,
                      std::string* text, int guard) {
    const smpte::TypeDefinition* base = lookups.base_of(type);
    if (!base) return Leaf::Malformed;
    const Special special = special_type(base->id);
    if (special == Special::Auid) {
        // Extendible enumerations hold labels.
        if (bytes.size() != 16) return Leaf::Malformed;
        if (text) append_auid(*text, bytes);
        return Leaf::Written;
    }
    // The base type's own rules then decide, and this enumeration's symbols are not used. Each
    // such step raises guard, so a chain of bases that leads back to itself ends as NotLeaf.
    if (base->kind != TypeKind::Integer) return guarded_leaf_text(lookups, base, bytes, little, text, guard + 1);
    // Some writers store an enumeration wider than its base type (the build type of a product
    // version takes two bytes); the value is read from all of them.
    if (bytes.empty() || bytes.size() > 8) return Leaf::Malformed;
    // The length is all that can make the value malformed, so a mere check skips the search
    // through the symbols.
    if (!text) return Leaf::Written;
    const std::int64_t value = base->is_signed ? read_signed(bytes, little)
                                               : static_cast<std::int64_t>(read_unsigned(bytes, little));
    // The first match wins when two symbols share a value. Big-endian bytes 00 02 are read as 2
    // and match a value given as "2" or "0x02".
    for (const auto& candidate : type->values) {
        if (parse_integer(candidate.value) == value) {
            *text += candidate.symbol;
            return Leaf::Written;
        }
    }
    *text += "UNDEFINED";
    return Leaf::Written;
}

Leaf guarded_leaf_text(DefinitionLookups& lookups, const smpte::TypeDefinition* type, Bytes bytes, bool little,
                       std::string* text, int guard) {
    // The type may resolve to null, so this has to come before any use of its fields.
    type = lookups.resolve(type);
    if (!type || guard > max_type_chain) return Leaf::NotLeaf;
    const Special special = special_type(type->id);
    // Asked before the kind, so a special type gets its own form whatever its kind is.
    if (const SpecialText& form = special_texts[static_cast<std::size_t>(special)]; form.append) {
        const std::size_t size = form.sized_by_type ? type->size : special_size(special);
        // A size of 0 means that no length is fixed, and the bytes go to the append function as
        // they are.
        if (size != 0 && bytes.size() != size) return Leaf::Malformed;
        if (text) form.append(*text, bytes, little);
        return Leaf::Written;
    }
    switch (type->kind) {
        case TypeKind::Integer:
            if (type->size == 0 || type->size > 8 || bytes.size() != type->size) return Leaf::Malformed;
            if (text) *text += type->is_signed ? std::to_string(read_signed(bytes, little))
                                               : std::to_string(read_unsigned(bytes, little));
            return Leaf::Written;
        case TypeKind::Character:
            if (text) append_8bit(*text, bytes);
            return Leaf::Written;
        case TypeKind::String: {
            // The character type decides the encoding: UTF-16 needs an even number of bytes, and a
            // string whose character type is unknown is written as 8-bit text.
            const smpte::TypeDefinition* character = lookups.base_of(type);
            if (character && special_type(character->id) == Special::Utf16Char) {
                if (bytes.size() % 2 != 0) return Leaf::Malformed;
                if (text) append_utf16(*text, bytes, little);
            } else {
                if (text) append_8bit(*text, bytes);
            }
            return Leaf::Written;
        }
        case TypeKind::Enumeration: return enumeration_text(lookups, type, bytes, little, text, guard);
        case TypeKind::WeakReference: {
            // A target whose values are leaves settles the answer, Malformed included. Only
            // NotLeaf, which has appended nothing, goes on to the plain identifier below.
            if (const smpte::TypeDefinition* target = lookups.weak_target_type(type)) {
                const Leaf leaf = guarded_leaf_text(lookups, target, bytes, little, text, guard + 1);
                if (leaf != Leaf::NotLeaf) return leaf;
            }
            // The length alone tells the two identifiers apart: 16 bytes are written as an AUID,
            // 32 as a UMID.
            if (bytes.size() == 16) {
                if (text) append_auid(*text, bytes);
            } else if (bytes.size() == 32) {
                if (text) append_umid(*text, bytes);
            } else {
                return Leaf::Malformed;
            }
            return Leaf::Written;
        }
        case TypeKind::VariableArray:
        case TypeKind::Set:
        case TypeKind::FixedArray: {
            // Arrays of bytes are written as hex; other arrays hold one element per item.
            const smpte::TypeDefinition* element = lookups.base_of(type);
            if (!element || special_type(element->id) != Special::UInt8) return Leaf::NotLeaf;
            // Elements are one byte each here, so the array's size is compared with the byte count
            // directly.
            if (type->kind == TypeKind::FixedArray && bytes.size() != type->size) return Leaf::Malformed;
            if (text) append_hex(*text, bytes);
            return Leaf::Written;
        }
        case TypeKind::Opaque:
        case TypeKind::Stream:
            if (text) append_hex(*text, bytes);
            return Leaf::Written;
        default: return Leaf::NotLeaf;
    }
}

}  // namespace

// Starting guard at nesting makes the types around the value count towards max_type_chain too.
Leaf leaf_text(DefinitionLookups& lookups, const smpte::TypeDefinition* type, Bytes bytes, bool little,
               std::string* text, int nesting) {
    return guarded_leaf_text(lookups, type, bytes, little, text, nesting);
}

}  // namespace mxf_regxml::detail
