#include "converter/outputformat.h"

#include "converter/magickapi.h"

#include <cctype>

namespace {

const MagickInfo *formatInfo(const std::string &name)
{
    ExceptionInfo *exception = AcquireExceptionInfo();
    const MagickInfo *info = GetMagickInfo(name.c_str(), exception);
    DestroyExceptionInfo(exception);
    return info;
}

} // namespace

OutputFormat::OutputFormat(const std::string &extension, const std::string &inputCoder)
    : m_coder(inputCoder)
    , m_name(inputCoder)
{
    if (!extension.empty()) {
        m_name.clear();
        for (char c : extension)
            m_name += char(std::toupper(static_cast<unsigned char>(c)));
        if (const MagickInfo *named = formatInfo(m_name)) {
            m_refused = !IsRightsAuthorized(CoderPolicyDomain, WritePolicyRights, m_name.c_str())
                        || !GetImageEncoder(named);
            m_coder = m_name;
        }
    }
    const MagickInfo *info = m_refused ? nullptr : formatInfo(m_coder);
    m_holdsSeveralFrames = info && GetMagickAdjoin(info);
}
