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

// A memory file the converter wrote into, closed when the last read that needs it lets go;
// a read dropped before it began never opens it.
struct WrittenFile
{
    explicit WrittenFile(int descriptor)
        : fd(descriptor)
    {
    }
    ~WrittenFile() { ::close(fd); }
    WrittenFile(const WrittenFile &) = delete;
    WrittenFile &operator=(const WrittenFile &) = delete;
    const int fd;
};

// Everything the converter wrote into the memory file.
QByteArray readWritten(int fd, QString &problem)
{
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        problem = PreviewRenderer::tr("cannot read the preview: %1").arg(systemError());
        return QByteArray();
    }
    QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::pread(fd, bytes.data() + done, size_t(bytes.size() - done), off_t(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            problem = PreviewRenderer::tr("cannot read the preview: %1")
                          .arg(got < 0 ? systemError() : PreviewRenderer::tr("it is cut short"));
            return QByteArray();
        }
        done += got;
    }
    return bytes;
}

// The picture at 8 bits a channel when that loses nothing (every value a multiple of 257, as a
// picture of 8 bits gives at 16), which halves what it holds in memory. Null once dropped.
QImage narrowed(const QImage &image, const std::atomic_bool &dropped)
{
    if (image.depth() <= 32)
        return image;
    const QImage wide = image.convertToFormat(QImage::Format_RGBA64);
    for (int y = 0; y < wide.height(); ++y) {
        if (dropped)
            return QImage();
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
qint64 transparentPixels(const QImage &image, const std::atomic_bool &dropped)
{
    if (!image.hasAlphaChannel())
        return 0;
    qint64 count = 0;
    if (image.depth() > 32) {
        const QImage wide = image.convertToFormat(QImage::Format_RGBA64);
        for (int y = 0; y < wide.height() && !dropped; ++y) {
            const auto *line = reinterpret_cast<const QRgba64 *>(wide.constScanLine(y));
            for (int x = 0; x < wide.width(); ++x)
                count += line[x].alpha() == 0;
        }
    } else {
        const QImage narrow = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < narrow.height() && !dropped; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(narrow.constScanLine(y));
            for (int x = 0; x < narrow.width(); ++x)
                count += qAlpha(line[x]) == 0;
        }
    }
    return count;
}

// The picture reduced for drawing (see Rendering); null when it is small enough as it is.
QImage reducedCopy(const QImage &image, const std::atomic_bool &dropped)
{
    if (image.isNull() || qMax(image.width(), image.height()) <= PreviewRenderer::ReducedSide || dropped)
        return QImage();
    // Premultiplied before it is smoothed, so the colour of transparent pixels does not bleed.
    const QImage premultiplied = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (dropped)
        return QImage();
    return premultiplied.scaled(PreviewRenderer::ReducedSide, PreviewRenderer::ReducedSide, Qt::KeepAspectRatio,
                                Qt::SmoothTransformation);
}

// One frame of what the converter wrote, counted from 0. Frames are read one after the other:
// a frame of an animation may show what earlier frames left, which only reading them in turn
// puts together.
QImage frameOf(const QByteArray &written, int frame, bool severalFrames, const std::atomic_bool &dropped,
               QString &problem)
{
    QBuffer buffer;
    buffer.setData(written);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QImage image = reader.read();
    for (int next = 1; next <= frame && !image.isNull() && !dropped; ++next)
        image = reader.read();
    if (image.isNull() && !dropped) {
        problem = severalFrames
                      ? PreviewRenderer::tr("the preview cannot show this picture of several frames: %1")
                            .arg(reader.errorString())
                      : PreviewRenderer::tr("the preview cannot show the converted picture: %1").arg(reader.errorString());
        return image;
    }
    return narrowed(image, dropped);
}

} // namespace

bool PreviewRenderer::FileStamp::operator==(const FileStamp &other) const
{
    return device == other.device && inode == other.inode && size == other.size && changed == other.changed;
}

// What a read hands back to the window's thread.
struct PreviewRenderer::ReadBack
{
    quint64 number = 0;
    Rendering rendering;
    QString problem;
    // What the converter wrote, kept when the picture has several frames.
    QByteArray originalWritten;
    QByteArray resultWritten;
};

PreviewRenderer::PreviewRenderer(QObject *parent)
    : QObject(parent)
    , m_program(ConverterProcess::program())
    , m_readDropped(std::make_shared<std::atomic_bool>(false))
{
    if (QImageReader::allocationLimit() < kLargestPictureMiB)
        QImageReader::setAllocationLimit(kLargestPictureMiB);
    m_reader.setMaxThreadCount(1);
}

PreviewRenderer::~PreviewRenderer()
{
    release();
    m_reader.waitForDone();
}

void PreviewRenderer::render(const QString &path, const QString &colour, int tolerance, int frame)
{
    cancel();
    m_path = path;
    m_colour = colour;
    m_tolerance = tolerance;
    m_frame = qMax(0, frame);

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

    const bool originalKept = m_originalPath == path && m_originalStamp == m_stamp
                              && (!m_original.isNull() || !m_originalWritten.isEmpty());
    if (!originalKept) {
        forgetKept();
        m_extension = kLosslessPng;
        ask(Stage::Original);
        return;
    }
    m_extension = m_originalExtension;
    m_frames = m_originalFrames;
    if (!m_resultWritten.isEmpty() && m_resultColour == colour && m_resultTolerance == tolerance) {
        // Only the frame changes: what the converter wrote is at hand.
        closeFiles();
        readBack();
        return;
    }
    ask(Stage::Result);
}

void PreviewRenderer::cancel()
{
    if ((m_stage == Stage::Original || m_stage == Stage::Result) && m_converter) {
        // Its reply would only be dropped; a new converter is quicker than waiting for it.
        m_converter->disconnect(this);
        m_converter->kill();
        m_converter->deleteLater();
        m_converter = nullptr;
    }
    if (m_stage == Stage::Reading) {
        *m_readDropped = true;
        m_readDropped = std::make_shared<std::atomic_bool>(false);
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
    forgetKept();
}

void PreviewRenderer::forgetKept()
{
    m_originalPath.clear();
    m_original = QImage();
    m_originalReduced = QImage();
    m_originalWritten.clear();
    m_resultWritten.clear();
    m_resultColour.clear();
    m_resultTolerance = -1;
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
    m_frames = reply.frames;
    if (m_stage == Stage::Original) {
        m_originalOutput = m_output;
        m_output = -1;
        m_originalPath = m_path;
        m_originalStamp = m_stamp;
        m_originalExtension = m_extension;
        m_originalFrames = m_frames;
        ask(Stage::Result);
        return;
    }
    m_resultWritten.clear();
    readBack();
}

// Reads the frame back on the reader's thread: from the memory files the converter has just
// written, or from what was kept of them.
void PreviewRenderer::readBack()
{
    m_stage = Stage::Reading;
    const quint64 number = ++m_readNumber;
    const std::shared_ptr<const std::atomic_bool> dropped = m_readDropped;
    const auto original = m_originalOutput >= 0 ? std::make_shared<WrittenFile>(m_originalOutput) : nullptr;
    const auto result = m_output >= 0 ? std::make_shared<WrittenFile>(m_output) : nullptr;
    m_originalOutput = -1; // the read closes them now
    m_output = -1;
    closeFiles();
    const int frames = qMax(1, m_frames);
    const int frame = qMin(m_frame, frames - 1);
    const bool severalFrames = frames > 1;
    // The original already decoded serves while the frame stays the same.
    const QImage keptOriginal = m_originalFrame == frame ? m_original : QImage();
    const QImage keptOriginalReduced = m_originalFrame == frame ? m_originalReduced : QImage();
    const QByteArray originalWritten = m_originalWritten;
    const QByteArray resultWritten = m_resultWritten;
    const QString path = m_path;

    m_reader.start([=] {
        ReadBack read;
        read.number = number;
        read.rendering.path = path;
        read.rendering.frame = frame;
        read.rendering.frames = frames;
        QString problem;
        const QByteArray writtenResult = result ? readWritten(result->fd, problem) : resultWritten;
        QByteArray writtenOriginal;
        if (keptOriginal.isNull() && problem.isEmpty())
            writtenOriginal = original ? readWritten(original->fd, problem) : originalWritten;
        if (problem.isEmpty() && !*dropped) {
            if (keptOriginal.isNull()) {
                read.rendering.original = frameOf(writtenOriginal, frame, severalFrames, *dropped, problem);
                read.rendering.originalReduced = reducedCopy(read.rendering.original, *dropped);
            } else {
                read.rendering.original = keptOriginal;
                read.rendering.originalReduced = keptOriginalReduced;
            }
        }
        if (problem.isEmpty() && !*dropped) {
            read.rendering.result = frameOf(writtenResult, frame, severalFrames, *dropped, problem);
            read.rendering.resultReduced = reducedCopy(read.rendering.result, *dropped);
        }
        if (problem.isEmpty() && !*dropped)
            read.rendering.transparentPixels = transparentPixels(read.rendering.result, *dropped);
        if (*dropped)
            return;
        read.problem = problem;
        if (severalFrames) {
            read.originalWritten = writtenOriginal.isEmpty() ? originalWritten : writtenOriginal;
            read.resultWritten = writtenResult;
        }
        QMetaObject::invokeMethod(this, [this, read] { onReadBack(read); }, Qt::QueuedConnection);
    });
}

void PreviewRenderer::onReadBack(const ReadBack &read)
{
    if (read.number != m_readNumber || m_stage != Stage::Reading)
        return; // dropped after it was done
    if (!read.problem.isEmpty()) {
        fail(read.problem);
        return;
    }
    m_original = read.rendering.original;
    m_originalReduced = read.rendering.originalReduced;
    m_originalFrame = read.rendering.frame;
    m_originalWritten = read.originalWritten;
    m_resultWritten = read.resultWritten;
    m_resultColour = m_colour;
    m_resultTolerance = m_tolerance;
    m_stage = Stage::Idle;
    emit rendered(read.rendering);
}

void PreviewRenderer::fail(const QString &reason)
{
    closeFiles();
    m_stage = Stage::Idle;
    emit failed(m_path, reason);
}

void PreviewRenderer::closeFiles()
{
    for (int *fd : {&m_input, &m_output, &m_originalOutput}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}
