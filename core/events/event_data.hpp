#pragma once
// The payload of one bus event: a record, a text, a flag or nothing. One
// posted payload is shared by all its deliveries (each subscriber sees the
// same object, never a copy); subscribers switch on its type and treat a
// payload of another type as absent.

#include <any>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace Observer {

class EventData {
public:
    EventData() = default;

    template <class T>
    static EventData Of(T value) {
        static_assert(!std::is_pointer_v<std::decay_t<T>>, "post texts as std::string, records by value");
        EventData d;
        d.value_ = std::make_shared<std::any>(std::move(value));
        return d;
    }
    static EventData Text(std::string text) { return Of(std::move(text)); }

    bool HasValue() const { return value_ && value_->has_value(); }
    const std::type_info& Type() const { return value_ ? value_->type() : typeid(void); }

    // The payload as T, or nullptr when it is absent or of another type.
    template <class T>
    T* As() const {
        return value_ ? std::any_cast<T>(value_.get()) : nullptr;
    }
    template <class T>
    bool Is() const {
        return As<T>() != nullptr;
    }

private:
    std::shared_ptr<std::any> value_;
};

}  // namespace Observer
