#pragma once

#include <cstdint>

#include "platform/looper/Payload.h"

namespace pdv {

// A window handle: a small number from the process-wide window registry; 0 means "no window".
// Handles are never reused, so a late message can never reach a newer window by mistake.
using Hwnd = std::uint32_t;
using MessageId = std::uint32_t;
using WParam = std::uintptr_t;
using LParam = std::intptr_t;

// Message numbers keep the values the windowing design gives them.
inline constexpr MessageId WM_NULL = 0x0000;
inline constexpr MessageId WM_DESTROY = 0x0002;
inline constexpr MessageId WM_PAINT = 0x000F;
inline constexpr MessageId WM_CLOSE = 0x0010;
inline constexpr MessageId WM_QUIT = 0x0012;
inline constexpr MessageId WM_WINDOWPOSCHANGING = 0x0046;
inline constexpr MessageId WM_INITDIALOG = 0x0110;
inline constexpr MessageId WM_COMMAND = 0x0111;
inline constexpr MessageId WM_TIMER = 0x0113;
inline constexpr MessageId WM_USER = 0x0400;

// One posted message. A record that travels with it is owned by the message: the receiver may
// move the payload out to keep it; otherwise it is freed when the message is done with.
struct Message {
    Hwnd hwnd = 0;  // 0 for a thread message
    MessageId msg = WM_NULL;
    WParam wparam = 0;
    LParam lparam = 0;
    PayloadPtr payload;

    // The record carried, or nullptr when there is none or it is of another type.
    template <class T>
    T* PayloadAs() const {
        return pdv::PayloadAs<T>(payload.get());
    }
};

}  // namespace pdv
