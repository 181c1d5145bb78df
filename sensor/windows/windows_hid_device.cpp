#include "sensor/windows/windows_hid_device.h"

#include "sensor/windows/windows_text.h"

// windows.h first; mingw-w64's HID headers declare their functions without C linkage.
// clang-format off
#include <windows.h>
extern "C" {
#include <hidsdi.h>
#include <hidpi.h>
}
// clang-format on

#include <algorithm>
#include <memory>

namespace sensor {

namespace {

// The length of the device's longest input report, its ID included.
fairezr::Result<std::size_t> inputReportLength(HANDLE device) {
    PHIDP_PREPARSED_DATA parsed = nullptr;
    if (!HidD_GetPreparsedData(device, &parsed)) {
        return fairezr::Failure<>{lastErrorText("HidD_GetPreparsedData")};
    }
    HIDP_CAPS caps{};
    const NTSTATUS status = HidP_GetCaps(parsed, &caps);
    HidD_FreePreparsedData(parsed);
    if (status != HIDP_STATUS_SUCCESS) {
        return fairezr::Failure<>{"HidP_GetCaps: status " +
                                  std::to_string(static_cast<unsigned long>(status))};
    }
    if (caps.InputReportByteLength == 0) {
        return fairezr::Failure<>{"the device sends no input report"};
    }
    return std::size_t{caps.InputReportByteLength};
}

ReadResult failedRead(DWORD code) {
    // A device pulled out ends the reads on its handle with "device not connected".
    return noReport(code == ERROR_DEVICE_NOT_CONNECTED ? NoReport::Gone : NoReport::Failed,
                    systemErrorText("ReadFile", code));
}

// The reports the system keeps for the device while its reader rests or the window is busy:
// the most it allows, over its default of 32. A rest of the reader lasts at least a tick of the
// system's clock, 15.6 ms by default, when a fast sensor sends up to 125 reports.
constexpr ULONG kInputBuffers = 512;

} // namespace

OpenResult WindowsHidDevice::open(const std::string& path) {
    HANDLE const device =
        CreateFileW(wideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (device == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        return fairezr::Failure<OpenFailure>{code == ERROR_ACCESS_DENIED ? OpenFailure::AccessDenied
                                                                         : OpenFailure::Failed,
                                             systemErrorText("CreateFile", code)};
    }
    // Where the system refuses, its default queue still serves.
    HidD_SetNumInputBuffers(device, kInputBuffers);
    const fairezr::Result<std::size_t> length = inputReportLength(device);
    if (!length) {
        CloseHandle(device);
        return fairezr::Failure<OpenFailure>{OpenFailure::Failed, length.failure().reason};
    }
    HANDLE const readDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE const interruption = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (readDone == nullptr || interruption == nullptr) {
        std::string reason = lastErrorText("CreateEvent");
        for (HANDLE handle : {readDone, interruption, device}) {
            if (handle != nullptr) {
                CloseHandle(handle);
            }
        }
        return fairezr::Failure<OpenFailure>{OpenFailure::Failed, std::move(reason)};
    }
    return std::unique_ptr<HidDevice>(new WindowsHidDevice(device, readDone, interruption, length.value()));
}

WindowsHidDevice::WindowsHidDevice(void* device, void* readDone, void* interruption, std::size_t reportLength)
    : device_(device), readDone_(readDone), interruption_(interruption), report_(reportLength) {}

WindowsHidDevice::~WindowsHidDevice() {
    CloseHandle(device_);
    CloseHandle(readDone_);
    CloseHandle(interruption_);
}

ReadResult WindowsHidDevice::read(std::span<std::uint8_t> buffer) {
    if (WaitForSingleObject(interruption_, 0) == WAIT_OBJECT_0) {
        return noReport(NoReport::Interrupted);
    }
    OVERLAPPED overlapped{};
    overlapped.hEvent = readDone_;
    ResetEvent(readDone_);
    bool waited = false;
    if (!ReadFile(device_, report_.data(), static_cast<DWORD>(report_.size()), nullptr, &overlapped)) {
        const DWORD code = GetLastError();
        if (code != ERROR_IO_PENDING) {
            return failedRead(code);
        }
        waited = true;
        const HANDLE events[] = {readDone_, interruption_};
        if (WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0) {
            // The read is cancelled and waited for: it writes into report_ until it ends.
            CancelIoEx(device_, &overlapped);
            DWORD ignored = 0;
            GetOverlappedResult(device_, &overlapped, &ignored, TRUE);
            return noReport(NoReport::Interrupted);
        }
    }
    DWORD size = 0;
    if (!GetOverlappedResult(device_, &overlapped, &size, TRUE)) {
        return failedRead(GetLastError());
    }
    const std::size_t copied = std::min<std::size_t>(size, buffer.size());
    std::copy_n(report_.begin(), copied, buffer.begin());
    // Windows does not say whether more reports wait in its queue.
    return ReceivedReport{copied, waited, false};
}

void WindowsHidDevice::interrupt() {
    SetEvent(interruption_);
}

fairezr::Result<std::vector<std::uint8_t>> WindowsHidDevice::reportDescriptor() {
    return fairezr::Failure<>{"Windows gives no HID report descriptor"};
}

} // namespace sensor
