/*
 * The constructor clears the two override bits from the calling thread's effective capabilities
 * and remembers the previous effective set. The destructor writes that set back only if clearing
 * succeeded. Both bits lie in the first 32-bit word, so only data[0] is touched.
 */
#include "support/userpermissions.h"

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Root's override of read, write and search permissions.
constexpr quint32 kOverride = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

struct Capabilities
{
    // A pid of 0 in the header makes capget and capset act on the calling thread alone.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};

    bool read() { return ::syscall(SYS_capget, &header, data) == 0; }
    bool write() { return ::syscall(SYS_capset, &header, data) == 0; }
};

} // namespace

UserPermissions::UserPermissions()
{
    // An ordinary user is already held to permissions, so there is nothing to drop.
    if (::geteuid() != 0) {
        m_apply = true;
        return;
    }
    Capabilities capabilities;
    if (!capabilities.read())
        return;
    m_effective = capabilities.data[0].effective;
    // Only the effective set changes. The permitted set keeps the bits, which is what lets the
    // destructor raise them again.
    capabilities.data[0].effective &= ~kOverride;
    m_dropped = capabilities.write();
    m_apply = m_dropped;
}

UserPermissions::~UserPermissions()
{
    if (!m_dropped)
        return;
    Capabilities capabilities;
    if (capabilities.read()) {
        capabilities.data[0].effective = m_effective;
        static_cast<void>(capabilities.write());
    }
}

bool UserPermissions::holdProgramToPermissions()
{
    if (::geteuid() != 0)
        return true;
    // A program started by root gets the rights of this bounding set only.
    return ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) == 0
        && ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) == 0;
}
