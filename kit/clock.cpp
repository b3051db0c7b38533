// ClockMillis reads the os layer's tick count, so a scripted clock drives the kit's clock too.

#include "os/clock.h"

#include "kit/kit.h"

namespace {

constexpr uint32_t ThirtyOneBits = 0x7FFFFFFF;

}  // namespace

// The tick count wraps at 2^32 and this view of it at 2^31: a difference of two readings taken less than
// 2^31 ms apart is still right when masked to 31 bits.
int ClockMillis(int) { return static_cast<int>(GetTickCount() & ThirtyOneBits); }
