#pragma once
// Reading and writing message records as JSON by field name.
//
// Writing puts the keys in field order (ordered_json keeps insertion order).
// Reading follows the wire rules: a missing key or a JSON null keeps the
// field's default, keys the record lacks are ignored, a nested record is
// always present afterwards. A value of the wrong JSON type (a text where a
// number belongs, a number too large for a 32-bit field, ...) is a RecordError
// naming the key; the message carrying it is dropped, nothing crashes.

#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/net/records/fast_json.hpp"

namespace Records {

using Json = nlohmann::ordered_json;

class RecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A body that would make more than one message may (fast::Document's limits
// on values and members): the sender is not to be trusted with more.
class RecordLimitError : public RecordError {
public:
    using RecordError::RecordError;
};

namespace detail {

[[noreturn]] void ThrowWrongType(const char* key, const char* expected, const Json& got);

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

// A whole number within Int's range. The range is checked before any cast: a
// double at or beyond 2^63 (or not finite) has no int64_t value at all. The
// upper bound is -min because Int's max (2^63 - 1) rounds up to 2^63 as a double.
template <class Int>
bool FitsWhole(double d) {
    constexpr double lo = static_cast<double>(std::numeric_limits<Int>::min());
    return d >= lo && d < -lo && d == static_cast<double>(static_cast<int64_t>(d));
}

template <class Int>
Int ReadInteger(const Json& v, const char* key) {
    if (v.is_number_unsigned()) {
        const auto u = v.get<uint64_t>();
        if (u <= static_cast<uint64_t>(std::numeric_limits<Int>::max())) return static_cast<Int>(u);
    } else if (v.is_number_integer()) {
        const auto i = v.get<int64_t>();
        if (i >= std::numeric_limits<Int>::min() && i <= std::numeric_limits<Int>::max()) return static_cast<Int>(i);
    } else if (v.is_number_float()) {
        // Some writers send whole numbers as 12.0.
        const double d = v.get<double>();
        if (FitsWhole<Int>(d)) return static_cast<Int>(d);
    }
    ThrowWrongType(key, sizeof(Int) == 4 ? "a 32-bit integer" : "a 64-bit integer", v);
}

}  // namespace detail

// One value of a field. Records (anything else) go through their own
// from_json, found by argument-dependent look-up.
template <class T>
void ReadValue(const Json& v, T& out, const char* key) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!v.is_boolean()) detail::ThrowWrongType(key, "a boolean", v);
        out = v.get<bool>();
    } else if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t>) {
        out = detail::ReadInteger<T>(v, key);
    } else if constexpr (std::is_enum_v<T>) {
        out = static_cast<T>(detail::ReadInteger<std::underlying_type_t<T>>(v, key));
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!v.is_string()) detail::ThrowWrongType(key, "a text", v);
        out = v.get_ref<const std::string&>();
    } else if constexpr (detail::IsVector<T>::value) {
        if (!v.is_array()) detail::ThrowWrongType(key, "a list", v);
        out.clear();
        out.reserve(v.size());
        for (const auto& item : v) {
            out.emplace_back();
            if (!item.is_null()) ReadValue(item, out.back(), key);
        }
    } else {
        if (!v.is_object()) detail::ThrowWrongType(key, "an object", v);
        from_json(v, out);
    }
}

template <class T>
void ReadField(const Json& j, const char* key, T& out) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return;
    ReadValue(*it, out, key);
}

template <class T>
Json WriteValue(const T& v) {
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t> ||
                  std::is_same_v<T, std::string>) {
        return Json(v);
    } else if constexpr (std::is_enum_v<T>) {
        return Json(static_cast<std::underlying_type_t<T>>(v));
    } else if constexpr (detail::IsVector<T>::value) {
        Json a = Json::array();
        for (const auto& item : v) a.push_back(WriteValue(item));
        return a;
    } else {
        Json j;
        to_json(j, v);
        return j;
    }
}

template <class T>
void WriteField(Json& j, const char* key, const T& v) {
    j.emplace(key, WriteValue(v));
}

// ---- Reading from the fast document (see fast_json.hpp): the same rules.

namespace detail {

[[noreturn]] void ThrowWrongType(const char* key, const char* expected, const fast::Node& got);

template <class Int>
Int ReadInteger(const fast::Node& v, const char* key) {
    using K = fast::Node::Kind;
    if (v.kind == K::Unsigned) {
        if (v.unsignedValue <= static_cast<uint64_t>(std::numeric_limits<Int>::max())) return static_cast<Int>(v.unsignedValue);
    } else if (v.kind == K::Integer) {
        if (v.integer >= std::numeric_limits<Int>::min() && v.integer <= std::numeric_limits<Int>::max())
            return static_cast<Int>(v.integer);
    } else if (v.kind == K::Float) {
        if (FitsWhole<Int>(v.number)) return static_cast<Int>(v.number);
    }
    ThrowWrongType(key, sizeof(Int) == 4 ? "a 32-bit integer" : "a 64-bit integer", v);
}

}  // namespace detail

// A record type with its own fast reader (every record declared with
// OKEY_DECLARE_RECORD_JSON has one); others are read through nlohmann.
template <class T>
concept HasFastRead = requires(const fast::Document& d, const fast::Node& n, T& t) { FastRead(d, n, t); };

// The node as a nlohmann value (for record types without a fast reader).
Json ToJson(const fast::Document& d, const fast::Node& n);

template <class T>
void ReadValue(const fast::Document& d, const fast::Node& v, T& out, const char* key) {
    using K = fast::Node::Kind;
    if constexpr (std::is_same_v<T, bool>) {
        if (v.kind != K::True && v.kind != K::False) detail::ThrowWrongType(key, "a boolean", v);
        out = v.kind == K::True;
    } else if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t>) {
        out = detail::ReadInteger<T>(v, key);
    } else if constexpr (std::is_enum_v<T>) {
        out = static_cast<T>(detail::ReadInteger<std::underlying_type_t<T>>(v, key));
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (v.kind != K::String) detail::ThrowWrongType(key, "a text", v);
        out.assign(v.text);
    } else if constexpr (detail::IsVector<T>::value) {
        if (v.kind != K::Array) detail::ThrowWrongType(key, "a list", v);
        out.clear();
        out.reserve(v.count);
        for (uint32_t i = v.firstChild; i != 0; i = d.At(i).next) {
            out.emplace_back();
            if (d.At(i).kind != K::Null) ReadValue(d, d.At(i), out.back(), key);
        }
    } else {
        if (v.kind != K::Object) detail::ThrowWrongType(key, "an object", v);
        if constexpr (HasFastRead<T>) {
            FastRead(d, v, out);
        } else {
            from_json(ToJson(d, v), out);
        }
    }
}

template <class T>
void ReadField(const fast::Document& d, const fast::Node& object, const char* key, T& out) {
    const fast::Node* v = d.Find(object, key);
    if (!v || v->kind == fast::Node::Kind::Null) return;
    ReadValue(d, *v, out, key);
}

// Parses a body into `doc`; false for an empty (or all-blank) body or a JSON
// null. Text that is not JSON is a RecordError, a body past the limits a
// RecordLimitError.
bool ParseBody(std::string_view body, fast::Document& doc);

void RequireObject(const fast::Node& n, const char* record);

namespace detail {
// A record whose fields have rules beyond their JSON types (an enumeration
// that must hold one of its values, ...) declares CheckRecord(const T&) next
// to it, throwing RecordError for a record that breaks them; it runs after
// every read, so such a record is unreadable like any other bad body.
template <class T>
void CheckAfterRead(const T& r) {
    if constexpr (requires { CheckRecord(r); }) CheckRecord(r);
}
}  // namespace detail

// Throws RecordError unless j is an object (the record's top level).
void RequireObject(const Json& j, const char* record);

// Parses a body; nothing for an empty (or all-blank) body or a JSON null.
// Text that is not JSON is a RecordError, a body past the limits of
// fast::Document a RecordLimitError (checked before the tree is built).
std::optional<Json> ParseBody(std::string_view body);

// A body read as record T: nothing for an empty body (see ParseBody).
template <class T>
std::optional<T> ReadRecord(std::string_view body) {
    if constexpr (HasFastRead<T>) {
        fast::Document doc;
        if (!ParseBody(body, doc)) return std::nullopt;
        T r{};
        FastRead(doc, doc.Root(), r);
        return r;
    } else {
        auto j = ParseBody(body);
        if (!j) return std::nullopt;
        T r{};
        from_json(*j, r);
        return r;
    }
}

template <class T>
T RecordFromJson(const Json& j) {
    T r{};
    from_json(j, r);
    return r;
}

std::string DumpJson(const Json& j);

// The record as compact JSON text, keys in field order.
template <class T>
std::string WriteRecord(const T& record) {
    Json j;
    to_json(j, record);
    return DumpJson(j);
}

}  // namespace Records

// Helpers for declaring a record's JSON functions with the field list once.
#define OKEY_JSON_EXPAND(x) x
#define OKEY_JSON_GET_MACRO(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, _18, _19, \
                            _20, _21, _22, _23, _24, _25, _26, _27, _28, _29, _30, NAME, ...)                   \
    NAME
#define OKEY_JSON_PASTE(...) \
    OKEY_JSON_EXPAND(OKEY_JSON_GET_MACRO(__VA_ARGS__, OKEY_JSON_P29, OKEY_JSON_P28, OKEY_JSON_P27, OKEY_JSON_P26, OKEY_JSON_P25, OKEY_JSON_P24, OKEY_JSON_P23, OKEY_JSON_P22, OKEY_JSON_P21, OKEY_JSON_P20, OKEY_JSON_P19, OKEY_JSON_P18, OKEY_JSON_P17, OKEY_JSON_P16, OKEY_JSON_P15, OKEY_JSON_P14, OKEY_JSON_P13, OKEY_JSON_P12, OKEY_JSON_P11, OKEY_JSON_P10, OKEY_JSON_P9, OKEY_JSON_P8, OKEY_JSON_P7, OKEY_JSON_P6, OKEY_JSON_P5, OKEY_JSON_P4, OKEY_JSON_P3, OKEY_JSON_P2, OKEY_JSON_P1, OKEY_JSON_P0)(__VA_ARGS__))
#define OKEY_JSON_P0(F)
#define OKEY_JSON_P1(F, a) F(a)
#define OKEY_JSON_P2(F, a, ...) F(a) OKEY_JSON_EXPAND(OKEY_JSON_P1(F, __VA_ARGS__))
#define OKEY_JSON_P3(F, a, ...) F(a) OKEY_JSON_EXPAND(OKEY_JSON_P2(F, __VA_ARGS__))
#define OKEY_JSON_P4(F, a, ...) F(a) OKEY_JSON_EXPAND(OKEY_JSON_P3(F, __VA_ARGS__))
#define OKEY_JSON_P5(F, a, ...) F(a) OKEY_JSON_EXPAND(OKEY_JSON_P4(F, __VA_ARGS__))
#define OKEY_JSON_P6(F, a, ...) F(a) OKEY_JSON_EXPAND(OKEY_JSON_P5(F, __VA_ARGS__))
#define OKEY_JSON_P7(F, a, ...) F(a) OKEY_JSON_EXPAND(OKEY_JSON_P6(F, __VA_ARGS__))
#define OKEY_JSON_P8(F, a, ...) F(a) OKEY_JSON_EXPAND(OKEY_JSON_P7(F, __VA_ARGS__))
#define OKEY_JSON_P9(F, a, ...) F(a) OKEY_JSON_EXPAND(OKEY_JSON_P8(F, __VA_ARGS__))
#define OKEY_JSON_P10(F, a, ...) F(a) OKEY_JSON_EXPAND(OKEY_JSON_P9(F, __VA_ARGS__))
#define OKEY_JSON_P11(F, a, ...) F(a) OKEY_JSON_EXPAND(OKEY_JSON_P10(F, __VA_ARGS__))
#define OKEY_JSON_P12(F, a, ...) F(a) OKEY_JSON_EXPAND(OKEY_JSON_P11(F, __VA_ARGS__))
#define OKEY_JSON_P13(F, a, ...) F(a) OKEY_JSON_EXPAND(OKEY_JSON_P12(F, __VA_ARGS__))
#define OKEY_JSON_P14(F, a, ...) F(a) OKEY_JSON_EXPAND(OKEY_JSON_P13(F, __VA_ARGS__))
#define OKEY_JSON_P15(F, a, ...) F(a) OKEY_JSON_EXPAND(OKEY_JSON_P14(F, __VA_ARGS__))
#define OKEY_JSON_P16(F, a, ...) F(a) OKEY_JSON_EXPAND(OKEY_JSON_P15(F, __VA_ARGS__))
#define OKEY_JSON_P17(F, a, ...) F(a) OKEY_JSON_EXPAND(OKEY_JSON_P16(F, __VA_ARGS__))
#define OKEY_JSON_P18(F, a, ...) F(a) OKEY_JSON_EXPAND(OKEY_JSON_P17(F, __VA_ARGS__))
#define OKEY_JSON_P19(F, a, ...) F(a) OKEY_JSON_EXPAND(OKEY_JSON_P18(F, __VA_ARGS__))
#define OKEY_JSON_P20(F, a, ...) F(a) OKEY_JSON_EXPAND(OKEY_JSON_P19(F, __VA_ARGS__))
#define OKEY_JSON_P21(F, a, ...) F(a) OKEY_JSON_EXPAND(OKEY_JSON_P20(F, __VA_ARGS__))
#define OKEY_JSON_P22(F, a, ...) F(a) OKEY_JSON_EXPAND(OKEY_JSON_P21(F, __VA_ARGS__))
#define OKEY_JSON_P23(F, a, ...) F(a) OKEY_JSON_EXPAND(OKEY_JSON_P22(F, __VA_ARGS__))
#define OKEY_JSON_P24(F, a, ...) F(a) OKEY_JSON_EXPAND(OKEY_JSON_P23(F, __VA_ARGS__))
#define OKEY_JSON_P25(F, a, ...) F(a) OKEY_JSON_EXPAND(OKEY_JSON_P24(F, __VA_ARGS__))
#define OKEY_JSON_P26(F, a, ...) F(a) OKEY_JSON_EXPAND(OKEY_JSON_P25(F, __VA_ARGS__))
#define OKEY_JSON_P27(F, a, ...) F(a) OKEY_JSON_EXPAND(OKEY_JSON_P26(F, __VA_ARGS__))
#define OKEY_JSON_P28(F, a, ...) F(a) OKEY_JSON_EXPAND(OKEY_JSON_P27(F, __VA_ARGS__))
#define OKEY_JSON_P29(F, a, ...) F(a) OKEY_JSON_EXPAND(OKEY_JSON_P28(F, __VA_ARGS__))

#define OKEY_JSON_WRITE_ONE(field) ::Records::WriteField(j, #field, r.field);
#define OKEY_JSON_READ_ONE(field) ::Records::ReadField(j, #field, r.field);
#define OKEY_JSON_FAST_READ_ONE(field) ::Records::ReadField(d, j, #field, r.field);

// Declares to_json/from_json of a record (in the record's namespace).
#define OKEY_DECLARE_RECORD_JSON(Type)                 \
    void to_json(::Records::Json& j, const Type& r);   \
    void from_json(const ::Records::Json& j, Type& r); \
    void FastRead(const ::Records::fast::Document& d, const ::Records::fast::Node& j, Type& r);

// Defines them from the field list, in wire order.
#define OKEY_DEFINE_RECORD_JSON(Type, ...)                               \
    void to_json(::Records::Json& j, const Type& r) {                    \
        j = ::Records::Json::object();                                   \
        OKEY_JSON_PASTE(OKEY_JSON_WRITE_ONE, __VA_ARGS__)                \
    }                                                                    \
    void from_json(const ::Records::Json& j, Type& r) {                  \
        ::Records::RequireObject(j, #Type);                              \
        OKEY_JSON_PASTE(OKEY_JSON_READ_ONE, __VA_ARGS__)                 \
        ::Records::detail::CheckAfterRead(r);                            \
    }                                                                    \
    void FastRead(const ::Records::fast::Document& d, const ::Records::fast::Node& j, Type& r) { \
        ::Records::RequireObject(j, #Type);                              \
        OKEY_JSON_PASTE(OKEY_JSON_FAST_READ_ONE, __VA_ARGS__)            \
        ::Records::detail::CheckAfterRead(r);                            \
    }
