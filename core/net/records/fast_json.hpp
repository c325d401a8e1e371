#pragma once
// A small, fast JSON reader for message bodies. Server messages arrive ten a
// second and the table's largest ones (a dealt hand, a list of 50 tables)
// must be read in microseconds, which a general JSON tree with one heap
// object per value cannot do. The document is one flat array of nodes whose
// strings point into the body (only strings with escapes get storage of
// their own). Parsing follows RFC 8259; nesting deeper than kMaxDepth is
// refused rather than recursed into, and so is a document of more than
// kMaxNodes values or a list or object of more than kMaxElements members:
// what one message may make stays bounded whatever its size (a body of
// 8 MiB of "[0,0,0,..." would otherwise make four million nodes).

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace Records::fast {

struct Node {
    enum class Kind : uint8_t { Null, False, True, Integer, Unsigned, Float, String, Array, Object };
    Kind kind = Kind::Null;
    uint32_t count = 0;       // children of an array or object
    uint32_t firstChild = 0;  // index of the first child; 0 = none
    uint32_t next = 0;        // index of the next sibling; 0 = none
    std::string_view key;     // the member's key inside an object
    std::string_view text;    // a string's value
    int64_t integer = 0;      // Integer (negative) values
    uint64_t unsignedValue = 0;  // Unsigned (non-negative integer) values
    double number = 0;        // Float values

    const char* TypeName() const;
};

class Document {
public:
    static constexpr int kMaxDepth = 256;
    static constexpr uint32_t kMaxNodes = 262144;
    static constexpr uint32_t kMaxElements = 20000;

    // Parses `text` (which must outlive the document). False when it is not
    // one JSON value, or when it makes more than the limits allow.
    bool Parse(std::string_view text);
    // The last Parse failed on a limit (rather than on the text itself).
    bool ExceededLimits() const { return exceeded_; }

    const Node& Root() const { return nodes_[0]; }
    const Node& At(uint32_t index) const { return nodes_[index]; }
    // The member `key` of an object, or nullptr.
    const Node* Find(const Node& object, std::string_view key) const;

private:
    bool ParseValue(uint32_t index, int depth);
    bool ParseString(std::string_view& out);
    bool ParseNumber(Node& node);
    void SkipSpace();

    std::vector<Node> nodes_;
    std::deque<std::string> unescaped_;
    const char* p_ = nullptr;
    const char* end_ = nullptr;
    bool exceeded_ = false;
};

}  // namespace Records::fast
