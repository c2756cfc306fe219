/*
 * Asks an X11 window manager for the frame widths it would give a window. Send finds Qt's xcb
 * connection, interns the request and extents atoms, and checks that the root window's
 * _NET_SUPPORTED list names the request. It then sends a client message for the window to the root
 * window. The connection, window and extents atom are kept for Answer, which reads
 * _NET_FRAME_EXTENTS from the window and gives nothing until that property holds four 32-bit
 * values. A failure at any step of Send gives a null request.
 */
#include "platform/ui/qt/FrameExtents.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace pdv {
namespace {

// xcb hands back replies allocated with malloc, so they are released with std::free.
template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t Atom(xcb_connection_t* connection, std::string_view name) {
    // This is a blocking round trip. With only_if_exists 0 the atom is created if it is missing;
    // no reply gives XCB_ATOM_NONE.
    const ReplyPtr<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.data()),
            nullptr),
        &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// Up to `count` 32-bit values of a window's property of the given type.
ReplyPtr<xcb_get_property_reply_t> Property(xcb_connection_t* connection, xcb_window_t window,
                                            xcb_atom_t property, xcb_atom_t type, uint32_t count) {
    // The property is read from offset 0 without being deleted; count is measured in 32-bit units
    // and is not a byte count.
    return ReplyPtr<xcb_get_property_reply_t>(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, property, type, 0, count), nullptr),
        &std::free);
}

// Whether the window manager lists the atom among the hints it supports.
bool Supported(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t atom) {
    const auto reply =
        Property(connection, root, Atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 4096);
    if (!reply || reply->format != 32) return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes, so dividing by 4 gives the number of atoms: 40 bytes hold 10
    // atoms.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    for (int i = 0; i < count; ++i)
        if (atoms[i] == atom) return true;
    return false;
}

}  // namespace

struct FrameExtentsRequest::Connection {
    xcb_connection_t* connection;
    xcb_window_t window;
    xcb_atom_t extents;
};

FrameExtentsRequest::FrameExtentsRequest(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)) {}

FrameExtentsRequest::~FrameExtentsRequest() = default;

std::unique_ptr<FrameExtentsRequest> FrameExtentsRequest::Send(QWidget& window) {
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return nullptr;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_atom_t request = Atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = Atom(connection, "_NET_FRAME_EXTENTS");
    if (!screen || request == XCB_ATOM_NONE || extents == XCB_ATOM_NONE ||
        !Supported(connection, screen->root, request))
        return nullptr;
    // The native window carries the hints Qt gives the window's flags (type, decorations).
    const auto id = static_cast<xcb_window_t>(window.winId());
    xcb_client_message_event_t message;
    // Zeroed so the message's data words and every other unset field are 0.
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    // Sent to the root window with the substructure masks, where the window manager listens for
    // client messages.
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    // Flushed now because Answer may be called much later, and the request must not sit in the
    // buffer until then.
    xcb_flush(connection);
    return std::unique_ptr<FrameExtentsRequest>(
        new FrameExtentsRequest(std::make_unique<Connection>(Connection{connection, id, extents})));
}

std::optional<QMargins> FrameExtentsRequest::Answer() const {
    const auto reply = Property(connection_->connection, connection_->window, connection_->extents,
                                XCB_ATOM_CARDINAL, 4);
    // 16 bytes are exactly four 32-bit values; anything else counts as no answer yet.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    // Left, right, top, bottom.
    const auto* widths = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    // The property's order left, right, top, bottom is rearranged into QMargins' left, top, right,
    // bottom. Left 2, right 2, top 30, bottom 4 give QMargins(2, 30, 2, 4).
    return QMargins(static_cast<int>(widths[0]), static_cast<int>(widths[2]),
                    static_cast<int>(widths[1]), static_cast<int>(widths[3]));
}

}  // namespace pdv
