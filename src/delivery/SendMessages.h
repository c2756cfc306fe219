#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>

#include "delivery/ResultRecord.h"
#include "platform/base/FixedString.h"
#include "platform/looper/Looper.h"
#include "platform/looper/Message.h"
#include "platform/looper/Thread.h"

namespace pdv {

// Messages between a printer's send engine, its progress window and the result window.
//
// link -> engine: wParam = file index; the link may be written.
inline constexpr MessageId WM_SEND_WRITABLE = WM_USER + 4;
// engine -> itself: wParam = file index; start this file.
inline constexpr MessageId WM_SEND_START_FILE = WM_USER + 201;
// print run -> result window: wParam = seconds until it closes itself (0 = never).
inline constexpr MessageId WM_RESULT_RUN_ENDED = WM_USER + 202;
// engine -> progress window: wParam = bytes to send in all (copies included), lParam = sent.
inline constexpr MessageId WM_PROGRESS_SENT = WM_USER + 203;
// engine -> progress window: this printer is done.
inline constexpr MessageId WM_PROGRESS_DONE = WM_USER + 204;
// engine -> progress window: the run was stopped, close. progress window -> engine: the user
// pressed Cancel.
inline constexpr MessageId WM_PROGRESS_CANCEL = WM_USER + 205;
// engine -> itself: wParam = file index; send the next piece.
inline constexpr MessageId WM_SEND_NEXT_PIECE = WM_USER + 206;
// progress window -> engine: lParam = the progress window's handle; it is ready. Payload Rect:
// its outer rectangle, over which the engine's prompts of that printer open.
inline constexpr MessageId WM_PROGRESS_READY = WM_USER + 207;
// engine -> progress window: a new file (or page) starts; payload ProgressFile.
inline constexpr MessageId WM_PROGRESS_FILE = WM_USER + 210;
// engine -> result window: payload ResultRecord (the receiver keeps or frees it),
// lParam = engine window.
inline constexpr MessageId WM_RESULT_RECORD = WM_USER + 211;
// engine -> itself: wParam = file index; the job's last piece went through.
inline constexpr MessageId WM_SEND_JOB_DONE = WM_USER + 212;
// engine -> progress window: enable Cancel again.
inline constexpr MessageId WM_PROGRESS_ENABLE_CANCEL = WM_USER + 213;

// How a link (its socket or spool job) tells the engine window that it may be written.
inline bool PostWritable(Hwnd engine, int fileIndex) {
    return Looper::Post(engine, WM_SEND_WRITABLE, static_cast<WParam>(fileIndex), 0);
}

// The path of the file (or page's file) that starts, carried by WM_PROGRESS_FILE.
struct ProgressFile {
    FixedString<260> Path;
};
static_assert(std::is_trivially_copyable_v<ProgressFile>);

// What a printer's progress window is started with.
struct ProgressStart {
    Hwnd EngineWindow;
    FixedString<600> PrinterLabel;  // the printer label of the engine
    FixedString<260> FirstPath;     // the file sent first
    int32_t AutoClose;              // ProgressAutoClose
    int32_t JobIndex;
    int32_t OutputCount;
};
static_assert(std::is_trivially_copyable_v<ProgressStart>);

// Starts the progress window's thread; the window posts WM_PROGRESS_READY to EngineWindow once
// it is up. The print run supplies it; nullptr from it means no progress window, and the
// engine then starts its files without one.
using ProgressLauncher = std::function<std::unique_ptr<Thread>(const ProgressStart&)>;

}  // namespace pdv
