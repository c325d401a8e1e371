/*
 * Parses message bodies into either a flat fast::Document or a nlohmann tree, and raises the type,
 * shape and limit errors for reads from both forms. Both ParseBody overloads treat blank text and
 * a top-level null as no record. The tree overload runs the flat parser first as a size check,
 * then parses the text again. ToJson bridges the two forms for record types that lack a fast
 * reader.
 */
#include "core/net/records/json_fields.hpp"

namespace Records {
namespace detail {

void ThrowWrongType(const char* key, const char* expected, const Json& got) {
    // The value itself is not quoted: bodies may carry the session token.
    throw RecordError(std::string("\"") + key + "\" should be " + expected + ", not " + got.type_name());
}

void ThrowWrongType(const char* key, const char* expected, const fast::Node& got) {
    throw RecordError(std::string("\"") + key + "\" should be " + expected + ", not " + got.TypeName());
}

}  // namespace detail

void RequireObject(const fast::Node& n, const char* record) {
    if (n.kind != fast::Node::Kind::Object)
        throw RecordError(std::string(record) + " should be a JSON object, not " + n.TypeName());
}

namespace {
[[noreturn]] void ThrowTooLarge(std::string_view body) {
    throw RecordLimitError("the body (" + std::to_string(body.size()) + " bytes) makes more than " +
                           std::to_string(fast::Document::kMaxNodes) + " values or a list of more than " +
                           std::to_string(fast::Document::kMaxElements) + " entries");
}
}  // namespace

bool ParseBody(std::string_view body, fast::Document& doc) {
    if (body.find_first_not_of(" \t\r\n") == std::string_view::npos) return false;
    if (!doc.Parse(body)) {
        // A body past the limits also makes Parse return false, so this has to be asked before the
        // failure is blamed on the syntax.
        if (doc.ExceededLimits()) ThrowTooLarge(body);
        throw RecordError("the body is not valid JSON");
    }
    return doc.Root().kind != fast::Node::Kind::Null;
}

// Recurses once per nesting level and copies keys and texts, so the result does not depend on the
// document afterwards. Index 0 ends a child list.
Json ToJson(const fast::Document& d, const fast::Node& n) {
    using K = fast::Node::Kind;
    switch (n.kind) {
        case K::Null: return Json();
        case K::False: return Json(false);
        case K::True: return Json(true);
        case K::Integer: return Json(n.integer);
        case K::Unsigned: return Json(n.unsignedValue);
        case K::Float: return Json(n.number);
        case K::String: return Json(std::string(n.text));
        case K::Array: {
            Json a = Json::array();
            for (uint32_t i = n.firstChild; i != 0; i = d.At(i).next) a.push_back(ToJson(d, d.At(i)));
            return a;
        }
        case K::Object: {
            Json o = Json::object();
            // Assigning through [] lets a repeated key overwrite: members a=1, b=2, a=3 give a=3,
            // b=2, with a still in first place.
            for (uint32_t i = n.firstChild; i != 0; i = d.At(i).next) o[std::string(d.At(i).key)] = ToJson(d, d.At(i));
            return o;
        }
    }
    return Json();
}

void RequireObject(const Json& j, const char* record) {
    if (!j.is_object()) throw RecordError(std::string(record) + " should be a JSON object, not " + j.type_name());
}

std::optional<Json> ParseBody(std::string_view body) {
    const auto first = body.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return std::nullopt;
    {
        // The flat reader is cheap and bounded: it keeps the tree below from
        // growing past what a message may make.
        fast::Document bounded;
        // Only a breach of the limits stops here. Other failures fall through, so the nlohmann
        // parser alone decides whether the text is valid JSON.
        if (!bounded.Parse(body) && bounded.ExceededLimits()) ThrowTooLarge(body);
    }
    Json j = Json::parse(body.begin() + static_cast<std::ptrdiff_t>(first), body.end(), nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded()) throw RecordError("the body is not valid JSON");
    if (j.is_null()) return std::nullopt;
    return j;
}

// Bytes that are not valid UTF-8 come out as U+FFFD, where the default strict handler would throw.
// An indent of -1 keeps the text on one line.
std::string DumpJson(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace Records
