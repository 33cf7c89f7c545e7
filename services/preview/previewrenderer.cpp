#include "services/preview/previewrenderer.h"

#include "protocol/protocol.h"
#include "protocol/request.h"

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
constexpr char kUnchanged[] = "none";

// What the converter writes for the preview: PNG of 16 bits for each of red, green, blue and
// alpha, which holds every picture Vitrello converts without loss. A plain "png" lets
// ImageMagick choose, and for a picture of 16 bits with one colour made transparent it chooses
// RGB with a transparent colour key, which Qt 6.4 misreads (pixels away from that colour come
// out transparent black).
constexpr char kLosslessPng[] = "png64";

// The largest picture the converter accepts, at 16 bits a channel, in MiB: Qt's readers refuse
// smaller pictures than that unless told otherwise.
constexpr int kLargestPictureMiB = int((ConverterProtocol::LargestArea * 8) >> 20);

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

// The picture the converter wrote into the memory file, narrowed where that loses nothing.
QImage decoded(int fd, const std::atomic_bool &dropped, QString &problem)
{
    QByteArray bytes = readWritten(fd, problem);
    if (!problem.isEmpty() || dropped)
        return QImage();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QImage image = reader.read();
    if (image.isNull()) {
        problem = PreviewRenderer::tr("the preview cannot show the converted picture: %1").arg(reader.errorString());
        return image;
    }
    bytes.clear(); // the picture alone counts from here on
    return narrowed(image, dropped);
}

} // namespace

bool PreviewRenderer::FileStamp::operator==(const FileStamp &other) const
{
    return device == other.device && inode == other.inode && size == other.size && changed == other.changed;
}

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

void PreviewRenderer::render(const QString &path, const Recipe &recipe, int frame)
{
    cancel();
    m_path = path;
    m_recipe = recipe;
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

    const bool originalKept = !m_original.isNull() && m_originalPath == path && m_originalStamp == m_stamp
                              && m_originalFrame == m_frame;
    if (!originalKept)
        forgetKept();
    ask(originalKept ? Stage::Result : Stage::Original);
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
}

void PreviewRenderer::ask(Stage stage)
{
    m_stage = stage;
    m_output = ::memfd_create("vitrello-preview", MFD_CLOEXEC);
    if (m_output < 0) {
        fail(tr("no room for the preview: %1").arg(systemError()));
        return;
    }
    Request request;
    if (stage == Stage::Original)
        request.recipe.colour = kUnchanged;
    else
        request.recipe = m_recipe;
    request.extension = kLosslessPng;
    request.frame = m_frame;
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

void PreviewRenderer::onReplied(const Reply &reply)
{
    if (!reply.done) {
        fail(ConverterProcess::problem(reply));
        return;
    }
    m_frames = int(reply.frames);
    m_colourFound = QString::fromStdString(reply.colour);
    if (m_stage == Stage::Original) {
        m_originalOutput = m_output;
        m_output = -1;
        ask(Stage::Result);
        return;
    }
    readBack();
}

// Reads the pictures back on the reader's thread: from the memory files the converter has just
// written, the original only when it is not kept already.
void PreviewRenderer::readBack()
{
    m_stage = Stage::Reading;
    const quint64 number = ++m_readNumber;
    const std::shared_ptr<const std::atomic_bool> dropped = m_readDropped;
    const auto original = m_originalOutput >= 0 ? std::make_shared<WrittenFile>(m_originalOutput) : nullptr;
    const auto result = std::make_shared<WrittenFile>(m_output);
    m_originalOutput = -1; // the read closes them now
    m_output = -1;
    closeFiles();
    Rendering rendering;
    rendering.path = m_path;
    rendering.frame = m_frame;
    rendering.frames = m_frames;
    rendering.colourFound = m_colourFound;
    rendering.original = m_original;
    rendering.originalReduced = m_originalReduced;

    m_reader.start([=]() mutable {
        ReadBack read;
        read.number = number;
        if (original && !*dropped) {
            rendering.original = decoded(original->fd, *dropped, read.problem);
            rendering.originalReduced = reducedCopy(rendering.original, *dropped);
        }
        if (read.problem.isEmpty() && !*dropped) {
            rendering.result = decoded(result->fd, *dropped, read.problem);
            rendering.resultReduced = reducedCopy(rendering.result, *dropped);
        }
        if (read.problem.isEmpty() && !*dropped)
            rendering.transparentPixels = transparentPixels(rendering.result, *dropped);
        if (*dropped)
            return;
        read.rendering = rendering;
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
    m_originalPath = m_path;
    m_originalStamp = m_stamp;
    m_originalFrame = m_frame;
    m_original = read.rendering.original;
    m_originalReduced = read.rendering.originalReduced;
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

// The meta-object code goes with this file rather than with the rest of the services', so that
// a program without pictures on screen (the command line) links no picture code of Qt's.
#include "moc_previewrenderer.cpp"
