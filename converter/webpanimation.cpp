/*
 * Reads a WebP file's features and, for an animation, counts its frames with libwebp's demuxer. A
 * still or unreadable file stays not animated with zero frames.
 */
#include "converter/webpanimation.h"

#include <webp/decode.h>
#include <webp/demux.h>

WebPAnimation::WebPAnimation(const std::vector<unsigned char> &bytes)
{
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK || !features.has_animation)
        return;
    m_animated = true;
    const WebPData data{bytes.data(), bytes.size()};
    WebPDemuxer *demuxer = WebPDemux(&data);
    // A refused animation stays animated with zero frames, which tells it apart from a still
    // picture.
    if (!demuxer)
        return;
    m_frames = WebPDemuxGetI(demuxer, WEBP_FF_FRAME_COUNT);
    WebPDemuxDelete(demuxer);
}
