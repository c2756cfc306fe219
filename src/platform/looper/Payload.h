#pragma once

#include <memory>
#include <utility>

namespace pdv {

// An owned, type-erased record that travels with a message. Whoever holds the pointer owns the
// record, so a failed post, a window that is gone or a dropped queue all free it.
class Payload {
  public:
    virtual ~Payload() = default;
};

template <class T>
class PayloadOf final : public Payload {
  public:
    template <class... Args>
    explicit PayloadOf(Args&&... args) : value(std::forward<Args>(args)...) {}
    T value;
};

using PayloadPtr = std::unique_ptr<Payload>;

template <class T, class... Args>
PayloadPtr MakePayload(Args&&... args) {
    return std::make_unique<PayloadOf<T>>(std::forward<Args>(args)...);
}

template <class T>
T* PayloadAs(Payload* payload) {
    auto* typed = dynamic_cast<PayloadOf<T>*>(payload);
    return typed ? &typed->value : nullptr;
}

}  // namespace pdv
