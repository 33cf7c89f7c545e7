#include "converter/magicksession.h"

#include "converter/magickapi.h"
#include "converter/policytext.h"

MagickSession::MagickSession()
{
    MagickWandGenesis();
    ExceptionInfo *exception = AcquireExceptionInfo();
    if (!SetMagickSecurityPolicy(ConverterPolicy::Text, exception)) {
        m_problem = "ImageMagick did not take the converter's policy";
        if (exception->reason)
            m_problem += std::string(": ") + exception->reason;
    } else if (IsRightsAuthorized(CoderPolicyDomain, ReadPolicyRights, "SVG")) {
        // A policy that is read but does not hold would leave every decoder open.
        m_problem = "the converter's policy does not hold: ImageMagick still reads SVG";
    }
    DestroyExceptionInfo(exception);
    m_limits.apply();
}

MagickSession::~MagickSession()
{
    MagickWandTerminus();
}
