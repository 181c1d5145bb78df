/*
 * Turns the arrival and removal of HID devices into an event that another thread can wait on.
 * create() makes the events, starts a thread in listen() and blocks until that thread has either
 * registered for notifications or failed. From then on the window procedure and lookAgain() set
 * changed_, stop() sets stopped_, and waitForChange() waits on both. The destructor ends the
 * message loop and joins the thread before it closes the two events.
 */
#include "sensor/windows/windows_change_notifier.h"

#include "sensor/access/diagnostics.h"
#include "sensor/windows/windows_text.h"

// dbt.h needs windows.h first.
// clang-format off
#include <windows.h>
#include <dbt.h>
// clang-format on

#include <string>
#include <utility>

namespace sensor {

namespace {

// GUID_DEVINTERFACE_HID, the device interface class of every HID device.
constexpr GUID kHidInterfaceClass = {
    0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
constexpr wchar_t kWindowClass[] = L"FairezrHidDeviceNotifications";

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Other device changes go to the default handling and wake nobody.
    if (message == WM_DEVICECHANGE && (wParam == DBT_DEVICEARRIVAL || wParam == DBT_DEVICEREMOVECOMPLETE)) {
        SetEvent(reinterpret_cast<HANDLE>(GetWindowLongPtrW(window, GWLP_USERDATA)));
        return TRUE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

fairezr::Result<std::unique_ptr<DeviceChangeNotifier>>
WindowsChangeNotifier::create(Diagnostics& diagnostics) {
    // The second argument chooses manual reset. This event resets itself when a wait consumes it,
    // so three arrivals before the next wait give a single wake; the other two events stay set.
    HANDLE const changed = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE const stopped = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE const registered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (changed == nullptr || stopped == nullptr || registered == nullptr) {
        // Taken before the handles are closed, since CloseHandle may replace the last error.
        std::string error = lastErrorText("CreateEvent");
        for (HANDLE event : {changed, stopped, registered}) {
            if (event != nullptr) {
                CloseHandle(event);
            }
        }
        return fairezr::Failure<>{std::move(error)};
    }
    // From here the notifier's destructor closes `changed` and `stopped`; `registered` is still
    // closed by this function.
    std::unique_ptr<WindowsChangeNotifier> notifier(new WindowsChangeNotifier(diagnostics, changed, stopped));
    std::string error;
    notifier->thread_ =
        std::thread(&WindowsChangeNotifier::listen, notifier.get(), std::ref(error), registered);
    // `error` is a local that the thread writes through a reference, so this function must not go
    // on before the thread is done with it. Each way out of listen() sets the event, on failure as
    // well, or this wait would never end.
    WaitForSingleObject(registered, INFINITE);
    CloseHandle(registered);
    if (!error.empty()) {
        return fairezr::Failure<>{std::move(error)}; // the thread has ended: the destructor only joins it
    }
    return std::unique_ptr<DeviceChangeNotifier>(std::move(notifier));
}

WindowsChangeNotifier::WindowsChangeNotifier(Diagnostics& diagnostics, void* changed, void* stopped)
    : diagnostics_(diagnostics), changed_(changed), stopped_(stopped) {}

WindowsChangeNotifier::~WindowsChangeNotifier() {
    if (thread_.joinable()) {
        // WM_QUIT makes GetMessageW return 0, which ends the loop in listen(). After a successful
        // create() the thread already has its window, and so a message queue that can take the
        // post.
        PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
        thread_.join();
    }
    // Closed only after the join, because the thread uses both: the window procedure sets
    // changed_, and listen() sets stopped_ when its loop fails.
    CloseHandle(changed_);
    CloseHandle(stopped_);
}

void WindowsChangeNotifier::listen(std::string& error, void* registered) {
    threadId_ = GetCurrentThreadId();
    HINSTANCE const instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kWindowClass;
    // A second notifier finds the class registered already.
    if (RegisterClassW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        error = lastErrorText("RegisterClass");
        SetEvent(registered);
        return;
    }
    HWND const window =
        CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    if (window == nullptr) {
        error = lastErrorText("CreateWindowEx");
        SetEvent(registered);
        return;
    }
    // Stored before the registration, so that the window procedure finds the event as soon as a
    // notification can arrive.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(changed_));
    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = kHidInterfaceClass;
    HDEVNOTIFY const notification = RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    if (notification == nullptr) {
        error = lastErrorText("RegisterDeviceNotification");
        DestroyWindow(window);
        SetEvent(registered);
        return;
    }
    SetEvent(registered); // `error` is not touched after this
    MSG message;
    BOOL got = FALSE;
    while ((got = GetMessageW(&message, nullptr, 0, 0)) > 0) {
        DispatchMessageW(&message);
    }
    // GetMessageW returns 0 for WM_QUIT, the ordinary end, and -1 for an error.
    if (got < 0) {
        diagnostics_.line("fairezr: watching the HID devices stopped: " + lastErrorText("GetMessage"));
        SetEvent(stopped_); // no change will be told again: the watcher ends
    }
    UnregisterDeviceNotification(notification);
    DestroyWindow(window);
}

bool WindowsChangeNotifier::waitForChange() {
    // stopped_ comes first because the lowest signalled index is the one returned: when both are
    // set, the stop wins over the pending change.
    const HANDLE events[] = {stopped_, changed_};
    const DWORD woken = WaitForMultipleObjects(2, events, FALSE, INFINITE);
    if (woken == WAIT_OBJECT_0 + 1) {
        return true;
    }
    if (woken != WAIT_OBJECT_0) {
        diagnostics_.line("fairezr: watching the HID devices stopped: " +
                          lastErrorText("WaitForMultipleObjects"));
    }
    return false;
}

void WindowsChangeNotifier::stop() {
    // The event is never reset, so later waits return false at once as well.
    SetEvent(stopped_);
}

// The system's notifications come once the device is gone from the list: one wake is enough.
void WindowsChangeNotifier::lookAgain() {
    SetEvent(changed_);
}

} // namespace sensor
