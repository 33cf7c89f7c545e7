#pragma once

#include <string>

class MagickSession;

// The format the converter writes, decided by the output's extension as the command-line
// converter decides it: an extension that names a format ImageMagick writes and the policy
// allows selects that format (png8, jpg, tif, icon, ...); one that names a format ImageMagick
// knows but the policy forbids (pdf, svg, txt) is refused; one that ImageMagick does not know
// at all, or none, keeps the input's format.
class OutputFormat
{
public:
    // What the format keeps of a pixel's transparency: every level, only whether it is fully
    // transparent or not, or nothing.
    enum class Transparency { Partial, Binary, None };

    OutputFormat(const std::string &extension, const std::string &inputCoder, const MagickSession &session);

    bool refused() const { return m_refused; }
    // ImageMagick's name of the coder that writes it.
    const std::string &coder() const { return m_coder; }
    // The format as the user knows it: the extension in capitals ("JPG"), or the input's format.
    const std::string &name() const { return m_name; }
    // False for formats of one picture (PNG, JPEG, BMP).
    bool holdsSeveralFrames() const { return m_holdsSeveralFrames; }
    Transparency transparency() const { return m_transparency; }

private:
    bool m_refused = false;
    std::string m_coder;
    std::string m_name;
    bool m_holdsSeveralFrames = false;
    Transparency m_transparency = Transparency::Partial;
};
