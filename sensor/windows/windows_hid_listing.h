#pragma once

#include "sensor/access/hid_backend.h"

#include <vector>

namespace sensor {

// The HID device interfaces present now, from the setup API (SetupDiGetClassDevs on the HID
// interface class), with the USB IDs each device gives (HidD_GetAttributes). A device that goes
// while it is being looked at is left out.
//
// The setup API rather than the configuration manager's interface list, which Windows 10 and 11
// serve as well: Wine, where the Windows build is tested, fails CM_Get_Device_Interface_List_Size
// and has CM_Get_Device_Interface_List only as a stub, so that a listing through it would be
// empty there.
std::vector<HidDeviceInfo> listHidInterfaces();

} // namespace sensor
