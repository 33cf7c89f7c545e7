#include "converter/outputformat.h"

#include "converter/magickapi.h"
#include "converter/magicksession.h"

#include <cctype>
#include <set>

namespace {

const MagickInfo *formatInfo(const std::string &name)
{
    ExceptionInfo *exception = AcquireExceptionInfo();
    const MagickInfo *info = GetMagickInfo(name.c_str(), exception);
    DestroyExceptionInfo(exception);
    return info;
}

// ImageMagick's encoders of palette pictures and of 24 or 48 bits a pixel store a pixel as
// transparent or not; those of JPEG and of the older BMP versions store no transparency.
OutputFormat::Transparency transparencyOf(const std::string &coder)
{
    static const std::set<std::string> binary{"GIF", "GIF87", "PNG8", "PNG24", "PNG48"};
    static const std::set<std::string> none{"JPEG", "JPG", "JPE", "PJPEG", "BMP2", "BMP3"};
    if (binary.count(coder))
        return OutputFormat::Transparency::Binary;
    return none.count(coder) ? OutputFormat::Transparency::None : OutputFormat::Transparency::Partial;
}

} // namespace

OutputFormat::OutputFormat(const std::string &extension, const std::string &inputCoder, const MagickSession &session)
    : m_coder(inputCoder)
    , m_name(inputCoder)
{
    if (!extension.empty()) {
        m_name.clear();
        for (char c : extension)
            m_name += char(std::toupper(static_cast<unsigned char>(c)));
        // Only the coders the converter writes with are loaded: another one that ImageMagick
        // has is known by its name.
        const MagickInfo *named = formatInfo(m_name);
        if (named || session.knowsFormat(m_name)) {
            m_refused = !named || !IsRightsAuthorized(CoderPolicyDomain, WritePolicyRights, m_name.c_str())
                        || !GetImageEncoder(named);
            m_coder = m_name;
        }
    }
    const MagickInfo *info = m_refused ? nullptr : formatInfo(m_coder);
    m_holdsSeveralFrames = info && GetMagickAdjoin(info);
    m_transparency = transparencyOf(m_coder);
}
