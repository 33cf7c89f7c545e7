#include "services/preview/previewrenderer.h"

#include "converter/protocol.h"
#include "converter/resourcelimits.h"

#include <QBuffer>
#include <QImageReader>
#include <QProcessEnvironment>
#include <QRgba64>
#include <cerrno>
#include <cstring>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The fully transparent colour. Only pixels that are fully transparent already match it, so
// making it transparent hands back the picture exactly as the converter decodes it: the
// original the preview shows, and whose colours the eyedropper picks, is the very picture the
// conversion compares against the chosen colour.
const QString kUnchanged = QStringLiteral("none");

// What the converter writes for the preview: PNG of 16 bits for each of red, green, blue and
// alpha, which holds every picture Vitrello converts without loss. A plain "png" lets
// ImageMagick choose, and for a picture of 16 bits with one colour made transparent it chooses
// RGB with a transparent colour key, which Qt 6.4 misreads (pixels away from that colour come
// out transparent black).
const QString kLosslessPng = QStringLiteral("png64");

// The largest picture the converter accepts, at 16 bits a channel, in MiB: Qt's readers refuse
// smaller pictures than that unless told otherwise.
constexpr int kLargestPictureMiB = int((ResourceLimits::Area * 8) >> 20);

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The picture at 8 bits a channel when that loses nothing (every value a multiple of 257, as a
// picture of 8 bits gives at 16), which halves what it holds in memory.
QImage narrowed(const QImage &image)
{
    if (image.depth() <= 32)
        return image;
    const QImage wide = image.convertToFormat(QImage::Format_RGBA64);
    for (int y = 0; y < wide.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgba64 *>(wide.constScanLine(y));
        for (int x = 0; x < wide.width(); ++x) {
            const QRgba64 pixel = line[x];
            if (pixel.red() % 257 || pixel.green() % 257 || pixel.blue() % 257 || pixel.alpha() % 257)
                return image;
        }
    }
    return wide.convertToFormat(QImage::Format_ARGB32);
}

// The pixels that are fully transparent; a picture of 16 bits a channel is counted at that
// depth, so an alpha of 1 in 65535 does not round to 0.
qint64 transparentPixels(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return 0;
    qint64 count = 0;
    if (image.depth() > 32) {
        const QImage wide = image.convertToFormat(QImage::Format_RGBA64);
        for (int y = 0; y < wide.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgba64 *>(wide.constScanLine(y));
            for (int x = 0; x < wide.width(); ++x)
                count += line[x].alpha() == 0;
        }
    } else {
        const QImage narrow = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < narrow.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(narrow.constScanLine(y));
            for (int x = 0; x < narrow.width(); ++x)
                count += qAlpha(line[x]) == 0;
        }
    }
    return count;
}

} // namespace

bool PreviewRenderer::FileStamp::operator==(const FileStamp &other) const
{
    return device == other.device && inode == other.inode && size == other.size && changed == other.changed;
}

PreviewRenderer::PreviewRenderer(QObject *parent)
    : QObject(parent)
    , m_program(ConverterProcess::program())
{
    if (QImageReader::allocationLimit() < kLargestPictureMiB)
        QImageReader::setAllocationLimit(kLargestPictureMiB);
}

PreviewRenderer::~PreviewRenderer()
{
    release();
}

void PreviewRenderer::render(const QString &path, const QString &colour, int tolerance)
{
    cancel();
    m_path = path;
    m_colour = colour;
    m_tolerance = tolerance;

    if (!ConverterProcess::isInstalled(m_program)) {
        fail(tr("Vitrello's converter program was not found: %1").arg(m_program));
        return;
    }
    // Opened once for both the original and the result, which therefore come from the same
    // file whatever happens to its name meanwhile.
    QString problem;
    struct stat info;
    m_input = ConverterProcess::openInput(path, problem, &info);
    if (m_input < 0) {
        fail(problem);
        return;
    }
    m_stamp.device = info.st_dev;
    m_stamp.inode = info.st_ino;
    m_stamp.size = info.st_size;
    m_stamp.changed = qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;

    if (!m_original.isNull() && m_originalPath == path && m_originalStamp == m_stamp) {
        m_extension = m_originalExtension;
        ask(Stage::Result);
    } else {
        m_original = QImage();
        m_extension = kLosslessPng;
        ask(Stage::Original);
    }
}

void PreviewRenderer::cancel()
{
    if (m_stage != Stage::Idle && m_converter) {
        // Its reply would only be dropped; a new converter is quicker than waiting for it.
        m_converter->disconnect(this);
        m_converter->kill();
        m_converter->deleteLater();
        m_converter = nullptr;
    }
    closeFiles();
    m_stage = Stage::Idle;
}

void PreviewRenderer::release()
{
    cancel();
    if (m_converter) {
        m_converter->kill();
        m_converter->deleteLater();
        m_converter = nullptr;
    }
}

void PreviewRenderer::ask(Stage stage)
{
    m_stage = stage;
    m_output = ::memfd_create("vitrello-preview", MFD_CLOEXEC);
    if (m_output < 0) {
        fail(tr("no room for the preview: %1").arg(systemError()));
        return;
    }
    ConverterProcess::Request request;
    request.colour = stage == Stage::Original ? kUnchanged : m_colour;
    request.fuzz = stage == Stage::Original ? 0 : m_tolerance;
    request.extension = m_extension;
    bool sent = converter()->convert(m_input, m_output, request);
    if (!sent) // the converter ended while it was idle: a new one gets the file
        sent = converter()->convert(m_input, m_output, request);
    if (!sent)
        fail(tr("the converter could not be started"));
}

// The converter, started now when there is none or it has ended.
ConverterProcess *PreviewRenderer::converter()
{
    if (m_converter && !m_converter->hasStopped())
        return m_converter;
    if (m_converter)
        m_converter->deleteLater();
    m_converter = new ConverterProcess(m_program, QProcessEnvironment::systemEnvironment(), this);
    connect(m_converter, &ConverterProcess::replied, this, &PreviewRenderer::onReplied);
    connect(m_converter, &ConverterProcess::stopped, this, &PreviewRenderer::fail);
    return m_converter;
}

void PreviewRenderer::onReplied(const ConverterProcess::Reply &reply)
{
    if (!reply.done) {
        if (reply.reason == QLatin1String(ConverterProtocol::TooManyFrames) && !m_extension.isEmpty()) {
            // Several frames: the picture's own format holds them all.
            ::close(m_output);
            m_output = -1;
            m_extension.clear();
            ask(m_stage);
            return;
        }
        fail(reply.problem());
        return;
    }
    QString problem;
    const QImage image = readOutput(problem);
    ::close(m_output);
    m_output = -1;
    if (image.isNull()) {
        fail(problem);
        return;
    }
    if (m_stage == Stage::Original) {
        m_original = image;
        m_originalPath = m_path;
        m_originalStamp = m_stamp;
        m_originalExtension = m_extension;
        ask(Stage::Result);
        return;
    }
    Rendering rendering;
    rendering.path = m_path;
    rendering.original = m_original;
    rendering.result = image;
    rendering.frames = reply.frames;
    rendering.transparentPixels = transparentPixels(image);
    closeFiles();
    m_stage = Stage::Idle;
    emit rendered(rendering);
}

// The first frame of what the converter wrote.
QImage PreviewRenderer::readOutput(QString &problem) const
{
    struct stat info;
    if (::fstat(m_output, &info) != 0) {
        problem = tr("cannot read the preview: %1").arg(systemError());
        return QImage();
    }
    QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::pread(m_output, bytes.data() + done, size_t(bytes.size() - done), off_t(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            problem = tr("cannot read the preview: %1").arg(got < 0 ? systemError() : tr("it is cut short"));
            return QImage();
        }
        done += got;
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QImage image = narrowed(reader.read());
    if (image.isNull()) {
        problem = m_extension.isEmpty()
                      ? tr("the preview cannot show this picture of several frames: %1").arg(reader.errorString())
                      : tr("the preview cannot show the converted picture: %1").arg(reader.errorString());
    }
    return image;
}

void PreviewRenderer::fail(const QString &reason)
{
    closeFiles();
    m_stage = Stage::Idle;
    emit failed(m_path, reason);
}

void PreviewRenderer::closeFiles()
{
    if (m_input >= 0)
        ::close(m_input);
    if (m_output >= 0)
        ::close(m_output);
    m_input = -1;
    m_output = -1;
}
