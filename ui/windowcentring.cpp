#include "ui/windowcentring.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMargins>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <poll.h>
#include <xcb/xcb.h>

namespace {

// How long the window manager may take to answer; a longer wait would only delay the window.
constexpr int AnswerTimeout = 250; // milliseconds

template <typename T>
std::unique_ptr<T, decltype(&std::free)> owned(T *reply)
{
    return {reply, &std::free};
}

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const auto reply =
        owned(xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, qstrlen(name), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

bool supportedByWindowManager(xcb_connection_t *connection, xcb_window_t root, xcb_atom_t wanted)
{
    const auto reply = owned(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, root, atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096),
        nullptr));
    if (!reply || reply->format != 32)
        return false;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(atoms, atoms + count, wanted) != atoms + count;
}

// Waits for the window manager to set the window's frame extents, at most until the deadline.
bool waitForExtents(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t extents)
{
    QElapsedTimer clock;
    clock.start();
    pollfd socket{xcb_get_file_descriptor(connection), POLLIN, 0};
    for (;;) {
        while (const auto event = owned(xcb_poll_for_event(connection))) {
            if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                continue;
            const auto *change = reinterpret_cast<const xcb_property_notify_event_t *>(event.get());
            if (change->window == window && change->atom == extents)
                return true;
        }
        const int left = AnswerTimeout - int(clock.elapsed());
        if (left <= 0 || xcb_connection_has_error(connection) || poll(&socket, 1, left) <= 0)
            return false;
    }
}

// The frame the window manager will put around the window, asked before the window is shown
// (_NET_REQUEST_FRAME_EXTENTS): its left, top, right and bottom widths, none when there is no
// window manager or it cannot say. A connection of its own keeps the answer away from Qt's.
QMargins frameExtents(QWidget *window)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    const auto id = static_cast<xcb_window_t>(window->winId());
    int screenNumber = 0;
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(nullptr, &screenNumber), &xcb_disconnect);
    if (xcb_connection_has_error(connection.get()))
        return {};
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return {};
    const xcb_window_t root = screens.data->root;
    const xcb_atom_t request = atom(connection.get(), "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = atom(connection.get(), "_NET_FRAME_EXTENTS");
    if (!supportedByWindowManager(connection.get(), root, request))
        return {};

    const uint32_t propertyChanges = XCB_EVENT_MASK_PROPERTY_CHANGE;
    if (const auto error = owned(xcb_request_check(
            connection.get(),
            xcb_change_window_attributes_checked(connection.get(), id, XCB_CW_EVENT_MASK, &propertyChanges))))
        return {}; // not a window of this display
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(connection.get(), 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(connection.get());
    if (!waitForExtents(connection.get(), id, extents))
        return {};

    const auto reply = owned(xcb_get_property_reply(
        connection.get(), xcb_get_property(connection.get(), 0, id, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return {};
    const auto *widths = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    return QMargins(int(widths[0]), int(widths[2]), int(widths[1]), int(widths[3]));
}

// The rectangle moved (not resized) as little as needed to lie inside the area; one larger
// than the area keeps its top left corner in it.
QRect movedInside(QRect rect, const QRect &area)
{
    rect.moveLeft(qMax(area.left(), qMin(rect.left(), area.right() - rect.width() + 1)));
    rect.moveTop(qMax(area.top(), qMin(rect.top(), area.bottom() - rect.height() + 1)));
    return rect;
}

} // namespace

void WindowCentring::showCentredOn(QWidget *window, const QWidget *other)
{
    if (QScreen *screen = other->screen()) {
        // A platform that frames its windows itself knows the frame once the window exists;
        // on X11 the window manager is asked.
        window->winId();
        const QRect inside = window->geometry();
        const QRect outside = window->frameGeometry();
        QMargins extents(inside.left() - outside.left(), inside.top() - outside.top(),
                         outside.right() - inside.right(), outside.bottom() - inside.bottom());
        if (extents.isNull())
            extents = frameExtents(window);
        const QRect available = screen->availableGeometry();
        window->resize(window->size().boundedTo(available.marginsRemoved(extents).size()));
        QRect frame = window->rect().marginsAdded(extents);
        frame.moveCenter(other->frameGeometry().center());
        window->setGeometry(movedInside(frame, available).marginsRemoved(extents));
    }
    window->show();
}

void WindowCentring::showCentred(QWidget *window)
{
    if (QScreen *screen = window->screen()) {
        const QMargins extents = frameExtents(window);
        QRect frame = window->rect().marginsAdded(extents);
        frame.moveCenter(screen->availableGeometry().center());
        // The window itself goes inside the frame; its geometry leaves the frame out.
        window->setGeometry(frame.marginsRemoved(extents));
    }
    window->show();
}
