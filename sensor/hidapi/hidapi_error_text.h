#pragma once

#include <hidapi.h>
#include <string>

namespace sensor {

// hidapi's text of the last error on `device` (null: of the last call on no device), in UTF-8
// as the layer speaks it; hidapi's own is a wide string.
std::string hidapiErrorText(hid_device* device);

} // namespace sensor
