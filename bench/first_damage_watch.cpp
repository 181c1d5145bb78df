/*
 * Watches an X display from outside the program under test and tells when one of its new windows
 * is first drawn on. After open, a caller can leave out one client, for instance the owner of a
 * selection; then each run calls rearm, launches the program and calls waitForFirstPaint. That
 * wait listens to the probe's pipe and the X connection together and passes each X event to
 * handle, which asks for damage reports on new windows and recognises the damage that counts. All
 * of this shares one connection and its event queue, so rearm has to come before the launch or it
 * would drop the new windows' events.
 */
#include "bench/first_damage_watch.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

namespace bench {

namespace {

// xcb allocates replies with malloc and leaves freeing them to the caller. A null reply is fine,
// as free ignores it.
template <typename Reply> struct Freed {
    Reply* reply;
    ~Freed() { std::free(reply); }
};

} // namespace

std::optional<FirstDamageWatch> FirstDamageWatch::open(std::string& failure) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    // xcb_connect does not return null on failure but a connection in error, which still has to be
    // disconnected.
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        failure = "no X display to watch the first paint on";
        return std::nullopt;
    }
    // This reply belongs to xcb's own cache and must not be freed, unlike the version reply below.
    // Asking for the version is also required by the extension before its other requests.
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection, &xcb_damage_id);
    const Freed<xcb_damage_query_version_reply_t> version{xcb_damage_query_version_reply(
        connection, xcb_damage_query_version(connection, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
        nullptr)};
    if (damage == nullptr || damage->present == 0 || version.reply == nullptr) {
        xcb_disconnect(connection);
        failure = "the X server has no DAMAGE extension to see the first paint with";
        return std::nullopt;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    // Top-level windows are the root's children: their creation is a substructure event of it.
    const std::uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Event masks are kept per client, so this does not disturb what a window manager selected on
    // the root.
    xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &events);
    xcb_flush(connection);
    // The server assigns the extension's event numbers at run time, so the first one has to be
    // kept to recognise a damage event.
    return FirstDamageWatch(connection, screen->root, damage->first_event);
}

// ownClient_ is worked out by clientOf, which reads resourceMask_, so the mask must stay declared
// before it in the class.
FirstDamageWatch::FirstDamageWatch(xcb_connection_t* connection, std::uint32_t root,
                                   std::uint8_t firstDamageEvent)
    : connection_(connection), root_(root), firstDamageEvent_(firstDamageEvent),
      resourceMask_(xcb_get_setup(connection)->resource_id_mask),
      ownClient_(clientOf(xcb_generate_id(connection))) {}

FirstDamageWatch::FirstDamageWatch(FirstDamageWatch&& other) noexcept
    : connection_(other.connection_), root_(other.root_), firstDamageEvent_(other.firstDamageEvent_),
      resourceMask_(other.resourceMask_), ownClient_(other.ownClient_), leftOutClient_(other.leftOutClient_) {
    // Leaves the moved-from object without a connection, so that only one destructor disconnects
    // it.
    other.connection_ = nullptr;
}

FirstDamageWatch::~FirstDamageWatch() {
    if (connection_ != nullptr) {
        xcb_disconnect(connection_);
    }
}

// Every resource of a client carries the client's base in the bits outside the mask.
std::uint32_t FirstDamageWatch::clientOf(std::uint32_t resource) const {
    // With a mask of 0x001fffff, window 0x0240000a belongs to client 0x02400000.
    return resource & ~resourceMask_;
}

void FirstDamageWatch::leaveOutClientOf(std::uint32_t window) {
    // Holds one client: a second call replaces the first.
    leftOutClient_ = clientOf(window);
}

std::uint32_t FirstDamageWatch::selectionOwner(const char* name) {
    const Freed<xcb_intern_atom_reply_t> atom{xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr)};
    if (atom.reply == nullptr) {
        return 0;
    }
    const Freed<xcb_get_selection_owner_reply_t> owner{xcb_get_selection_owner_reply(
        connection_, xcb_get_selection_owner(connection_, atom.reply->atom), nullptr)};
    return owner.reply != nullptr ? owner.reply->owner : 0;
}

void FirstDamageWatch::rearm() {
    // Takes what has arrived and does not wait for more.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        std::free(event);
    }
}

std::optional<std::chrono::steady_clock::time_point>
FirstDamageWatch::waitForFirstPaint(int paintBegan, std::chrono::seconds deadline) {
    const auto giveUp = std::chrono::steady_clock::now() + deadline;
    bool began = false;
    for (;;) {
        // Worked out again on each round, because poll can return early many times before the
        // paint comes.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now());
        if (left.count() <= 0 || xcb_connection_has_error(connection_) != 0) {
            return std::nullopt;
        }
        std::array<pollfd, 2> watched{{{paintBegan, began ? short(0) : short(POLLIN), 0},
                                       {xcb_get_file_descriptor(connection_), POLLIN, 0}}};
        if (poll(watched.data(), watched.size(), static_cast<int>(left.count())) < 0 && errno != EINTR) {
            return std::nullopt;
        }
        // The pipe first: the paint's damage can only come after its byte.
        if (!began && watched[0].revents != 0) {
            char byte = 0;
            // A closed pipe reads as 0 bytes: the probe ended before it began to paint, and
            // waiting on would be pointless.
            if (read(paintBegan, &byte, 1) != 1) {
                return std::nullopt;
            }
            began = true;
        }
        // Emptied before the next poll: events that xcb has already read from the socket no longer
        // make its descriptor readable.
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            const bool painted = handle(event, began);
            std::free(event);
            if (painted) {
                return std::chrono::steady_clock::now();
            }
        }
    }
}

bool FirstDamageWatch::handle(void* event, bool paintBegan) {
    const auto* generic = static_cast<const xcb_generic_event_t*>(event);
    // The top bit only marks events sent by another client, so it is removed before comparing.
    const std::uint8_t type = generic->response_type & 0x7F;
    if (type == XCB_CREATE_NOTIFY) {
        const auto* created = static_cast<const xcb_create_notify_event_t*>(event);
        const std::uint32_t client = clientOf(created->window);
        // The report level used here sends an event when the damage goes from empty to non-empty
        // and then stays silent until it is subtracted.
        if (created->parent == root_ && client != ownClient_ && client != leftOutClient_) {
            // Damage from now on; the window has not been drawn on yet, as it is not mapped.
            // An input-only window refuses (an error event, dropped).
            xcb_damage_create(connection_, xcb_generate_id(connection_), created->window,
                              XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
            xcb_flush(connection_);
        }
        return false;
    }
    // Errors arrive with type 0 and are dropped here with the other events.
    if (type != firstDamageEvent_ + XCB_DAMAGE_NOTIFY) {
        return false;
    }
    // A window manager's move can damage the window before the probe paints. Left in place, that
    // damage would keep the region non-empty and the real paint would go unreported.
    if (!paintBegan) {
        // Emptied, so that the next damage of the window is reported again.
        const auto* damaged = static_cast<const xcb_damage_notify_event_t*>(event);
        xcb_damage_subtract(connection_, damaged->damage, XCB_NONE, XCB_NONE);
        xcb_flush(connection_);
    }
    return paintBegan;
}

} // namespace bench
