/*
 * Numbers names in first-registration order from 0xC000 under one lock; a name seen before gets
 * its stored number back.
 */
#include "platform/looper/RegisteredMessage.h"

#include <map>
#include <mutex>
#include <string>

namespace pdv {

MessageId RegisterWindowMessage(std::string_view name) {
    static std::mutex lock;
    static std::map<std::string, MessageId, std::less<>> numbers;
    constexpr MessageId kFirst = 0xC000;
    const std::lock_guard<std::mutex> hold(lock);
    const auto found = numbers.find(name);
    if (found != numbers.end()) return found->second;
    // For a third new name the map holds 2 entries, so it gets 0xC002.
    const MessageId number = kFirst + static_cast<MessageId>(numbers.size());
    numbers.emplace(std::string(name), number);
    return number;
}

}  // namespace pdv
