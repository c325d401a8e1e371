/*
 * Parses JSON text by recursive descent into one flat node vector, linked by indexes instead of
 * pointers. Parse resets the state and creates the root at index 0; ParseValue then fills a node
 * that already exists, appending and linking a new one for each child. The parse methods share the
 * cursor p_ and stop at end_, each leaving the cursor just past what it accepted. A false from any
 * of them ends the whole parse, and the nodes built so far are then incomplete.
 */
#include "core/net/records/fast_json.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace Records::fast {

const char* Node::TypeName() const {
    switch (kind) {
        case Kind::Null: return "null";
        case Kind::False:
        case Kind::True: return "boolean";
        case Kind::Integer:
        case Kind::Unsigned:
        case Kind::Float: return "number";
        case Kind::String: return "string";
        case Kind::Array: return "array";
        case Kind::Object: return "object";
    }
    return "value";
}

void Document::SkipSpace() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
}

bool Document::Parse(std::string_view text) {
    nodes_.clear();
    // Drops the decoded strings that nodes of the previous parse pointed to.
    unescaped_.clear();
    exceeded_ = false;
    // Guesses one node per eight bytes of text, so 800 bytes reserve 104. It is only a starting
    // capacity; the vector can still grow.
    nodes_.reserve(std::min<size_t>(text.size() / 8 + 4, kMaxNodes));
    p_ = text.data();
    end_ = text.data() + text.size();
    // The root takes index 0, which no child or sibling can then have; that is what lets 0 mean
    // "none" in the links.
    nodes_.emplace_back();
    SkipSpace();
    if (!ParseValue(0, 0)) return false;
    SkipSpace();
    // Anything but white space after the value makes the parse fail, as in "1 2".
    return p_ == end_;
}

// Walks the members in document order, so with duplicate keys the first one wins: "a" in
// {"a":1,"a":2} gives 1. The pointer is into nodes_ and does not survive the next Parse.
const Node* Document::Find(const Node& object, std::string_view key) const {
    if (object.kind != Node::Kind::Object) return nullptr;
    for (uint32_t i = object.firstChild; i != 0; i = nodes_[i].next)
        if (nodes_[i].key == key) return &nodes_[i];
    return nullptr;
}

namespace {

// Writes one code point as one to four bytes; 0x20AC becomes E2 82 AC. Surrogates have to be
// sorted out before the call, which ParseString does.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Reads exactly four characters, so the caller must first check that they are there. On false, out
// holds a partial value.
bool Hex4(const char* p, uint32_t& out) {
    out = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = p[i];
        out <<= 4;
        if (c >= '0' && c <= '9')
            out |= static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            out |= static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            out |= static_cast<uint32_t>(c - 'A' + 10);
        else
            return false;
    }
    return true;
}

}  // namespace

// Runs in two stages: a string without escapes is returned as a view of the input, and the first
// backslash switches to a decoded copy.
bool Document::ParseString(std::string_view& out) {
    // p_ is just past the opening quote.
    const char* start = p_;
    while (p_ < end_) {
        // Unsigned, so that UTF-8 bytes of 0x80 and above are not negative and do not fall under
        // the control character check.
        const unsigned char c = static_cast<unsigned char>(*p_);
        if (c == '"') {
            out = std::string_view(start, static_cast<size_t>(p_ - start));
            ++p_;
            return true;
        }
        if (c == '\\') break;
        if (c < 0x20) return false;
        ++p_;
    }
    if (p_ >= end_) return false;
    // Escapes: decode into storage of its own.
    std::string& s = unescaped_.emplace_back(start, static_cast<size_t>(p_ - start));
    while (p_ < end_) {
        const unsigned char c = static_cast<unsigned char>(*p_);
        if (c == '"') {
            ++p_;
            // The view is taken only once the string is complete, since appending may move its
            // characters.
            out = s;
            return true;
        }
        if (c < 0x20) return false;
        if (c != '\\') {
            s += static_cast<char>(c);
            ++p_;
            continue;
        }
        if (end_ - p_ < 2) return false;
        const char e = p_[1];
        p_ += 2;
        switch (e) {
            case '"': s += '"'; break;
            case '\\': s += '\\'; break;
            case '/': s += '/'; break;
            case 'b': s += '\b'; break;
            case 'f': s += '\f'; break;
            case 'n': s += '\n'; break;
            case 'r': s += '\r'; break;
            case 't': s += '\t'; break;
            case 'u': {
                uint32_t cp;
                if (end_ - p_ < 4 || !Hex4(p_, cp)) return false;
                p_ += 4;
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    uint32_t lo;
                    if (end_ - p_ < 6 || p_[0] != '\\' || p_[1] != 'u' || !Hex4(p_ + 2, lo) || lo < 0xDC00 || lo > 0xDFFF)
                        return false;
                    p_ += 6;
                    // Each half supplies ten bits: D834 and DD1E give 0x10000 + 0xD000 + 0x11E =
                    // 0x1D11E.
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                    return false;
                }
                AppendUtf8(s, cp);
                break;
            }
            default: return false;
        }
    }
    return false;
}

// Checks the JSON grammar by hand first, because from_chars accepts forms that JSON does not, then
// converts exactly the characters scanned.
bool Document::ParseNumber(Node& node) {
    const char* start = p_;
    bool negative = false;
    if (p_ < end_ && *p_ == '-') {
        negative = true;
        ++p_;
    }
    if (p_ >= end_) return false;
    // Takes a single zero and no further digits, so "01" leaves the 1 behind and the caller
    // rejects it.
    if (*p_ == '0') {
        ++p_;
    } else if (*p_ >= '1' && *p_ <= '9') {
        while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    } else {
        return false;
    }
    bool isFloat = false;
    if (p_ < end_ && *p_ == '.') {
        isFloat = true;
        ++p_;
        if (p_ >= end_ || *p_ < '0' || *p_ > '9') return false;
        while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
        isFloat = true;
        ++p_;
        if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
        if (p_ >= end_ || *p_ < '0' || *p_ > '9') return false;
        while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    if (!isFloat) {
        // Negative numbers go to the signed field and the others to the unsigned one, so values up
        // to 18446744073709551615 stay exact; one more becomes a float.
        if (negative) {
            int64_t v = 0;
            auto r = std::from_chars(start, p_, v);
            if (r.ec == std::errc() && r.ptr == p_) {
                node.kind = Node::Kind::Integer;
                node.integer = v;
                return true;
            }
        } else {
            uint64_t v = 0;
            auto r = std::from_chars(start, p_, v);
            if (r.ec == std::errc() && r.ptr == p_) {
                node.kind = Node::Kind::Unsigned;
                node.unsignedValue = v;
                return true;
            }
        }
        // Out of the 64-bit range: carried as a float, like other readers do.
    }
    double d = 0;
    auto r = std::from_chars(start, p_, d);
    if (r.ptr != p_) return false;  // out of range gives ec set and d = inf/0: still a number
    node.kind = Node::Kind::Float;
    node.number = d;
    return true;
}

// Takes an index, not a reference, because adding a child can reallocate nodes_. For {"a":[1,2]}
// the object is node 0, the array node 1 and the numbers nodes 2 and 3; node 1 has firstChild 2
// and count 2, and node 2 has next 3.
bool Document::ParseValue(uint32_t index, int depth) {
    if (p_ >= end_) return false;
    switch (*p_) {
        case '{':
        case '[': {
            // The root is at depth 0, so 256 nested containers pass and the 257th is refused,
            // which bounds the recursion.
            if (depth >= kMaxDepth) return false;
            const bool object = *p_ == '{';
            const char close = object ? '}' : ']';
            nodes_[index].kind = object ? Node::Kind::Object : Node::Kind::Array;
            ++p_;
            SkipSpace();
            // An empty container keeps the default count and firstChild of 0. This is the only
            // place a close may directly follow the opening.
            if (p_ < end_ && *p_ == close) {
                ++p_;
                return true;
            }
            uint32_t previous = 0;
            uint32_t count = 0;
            for (;;) {
                std::string_view key;
                if (object) {
                    if (p_ >= end_ || *p_ != '"') return false;
                    ++p_;
                    if (!ParseString(key)) return false;
                    SkipSpace();
                    if (p_ >= end_ || *p_ != ':') return false;
                    ++p_;
                    SkipSpace();
                }
                const auto child = static_cast<uint32_t>(nodes_.size());
                // Checked before the node is added, so neither limit is overshot; the node limit
                // includes the root.
                if (child >= kMaxNodes || count >= kMaxElements) {
                    exceeded_ = true;
                    return false;
                }
                nodes_.emplace_back();
                nodes_[child].key = key;
                if (previous == 0)
                    nodes_[index].firstChild = child;
                else
                    nodes_[previous].next = child;
                previous = child;
                ++count;
                if (!ParseValue(child, depth + 1)) return false;
                SkipSpace();
                if (p_ >= end_) return false;
                // After a comma the loop demands another member, so "[1,]" fails when ParseValue
                // meets the bracket.
                if (*p_ == ',') {
                    ++p_;
                    SkipSpace();
                    continue;
                }
                if (*p_ == close) {
                    ++p_;
                    nodes_[index].count = count;
                    return true;
                }
                return false;
            }
        }
        case '"': {
            ++p_;
            std::string_view s;
            if (!ParseString(s)) return false;
            nodes_[index].kind = Node::Kind::String;
            nodes_[index].text = s;
            return true;
        }
        case 't':
            // The length is tested first so that memcmp stays inside the text. Trailing letters,
            // as in "truex", are left for the caller to refuse.
            if (end_ - p_ >= 4 && std::memcmp(p_, "true", 4) == 0) {
                p_ += 4;
                nodes_[index].kind = Node::Kind::True;
                return true;
            }
            return false;
        case 'f':
            if (end_ - p_ >= 5 && std::memcmp(p_, "false", 5) == 0) {
                p_ += 5;
                nodes_[index].kind = Node::Kind::False;
                return true;
            }
            return false;
        case 'n':
            if (end_ - p_ >= 4 && std::memcmp(p_, "null", 4) == 0) {
                p_ += 4;
                nodes_[index].kind = Node::Kind::Null;
                return true;
            }
            return false;
        // Anything else has to be a number; ParseNumber refuses other characters. Passing a
        // reference works here because it adds no nodes.
        default: return ParseNumber(nodes_[index]);
    }
}

}  // namespace Records::fast
