// hostileconverter: vitrello-convert with HostileSteps for its handler, for the lock-down's
// test. Started as a converter is started, it speaks the same protocol.

#include "hostilesteps.h"

#include "converter/converterprogram.h"
#include "converter/lockdown.h"

int main()
{
    return ConverterProgram::run("hostileconverter", [](const MagickSession &session, const LockDown &lockDown) {
        return std::make_unique<HostileSteps>(session, lockDown.landlockVersion());
    });
}
