#pragma once

#include "include/internal/cef_types.h"

namespace client {

// Logical (point) and device (pixel) units; results are floored. A scale
// factor of 0 or less leaves a device value unchanged.
int LogicalToDevice(int value, float device_scale_factor);
CefRect LogicalToDevice(const CefRect& value, float device_scale_factor);
int DeviceToLogical(int value, float device_scale_factor);

}  // namespace client
