#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include "services/conversion/converterprocess.h"

// Renders the preview of one file: the original and the copy with the colour made transparent,
// both decoded and converted by Vitrello's converter program, so the result's pixels are those a
// run writes for the same file and choices, and a hostile file meets the same fences as in a run.
// One converter serves every render; a render asked for while another is still at work replaces
// it (the converter working on the older one is ended).
//
// The converter writes into an anonymous memory file, as PNG of 16 bits a channel, which Qt
// reads back. A picture of several frames does not fit in a PNG: it is then written in the
// picture's own format and the preview shows the first frame, as far as Qt reads that format
// (GIF and ICO always; TIFF and WebP with Qt's image format plugins).
class PreviewRenderer : public QObject
{
    Q_OBJECT

public:
    struct Rendering
    {
        QString path;
        // First frames, at 16 bits a channel where the picture has them, else at 8.
        QImage original; // as the converter decodes it
        QImage result;   // as the converter writes it
        int frames = 0;
        qint64 transparentPixels = 0; // pixels of the result's first frame with alpha 0
    };

    // Renders on the converter program that a run uses.
    explicit PreviewRenderer(QObject *parent = nullptr);
    ~PreviewRenderer() override;

    // Renders the file with the colour (as the converter names it) made transparent with this
    // tolerance in percent; rendered() or failed() follows, unless a new render or cancel()
    // comes first. A failure found before the converter is asked is signalled at once.
    void render(const QString &path, const QString &colour, int tolerance);
    // Drops the render at work, if any; no signal follows for it.
    void cancel();
    // Drops the render at work and ends the converter; a later render starts a new one.
    void release();
    bool isRendering() const { return m_stage != Stage::Idle; }

signals:
    void rendered(const PreviewRenderer::Rendering &rendering);
    // The reason is written for the user.
    void failed(const QString &path, const QString &reason);

private:
    enum class Stage { Idle, Original, Result };

    // What tells whether the file is still the one the original was decoded from.
    struct FileStamp
    {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = -1;
        qint64 changed = 0; // nanoseconds
        bool operator==(const FileStamp &other) const;
    };

    void ask(Stage stage);
    ConverterProcess *converter();
    void onReplied(const ConverterProcess::Reply &reply);
    QImage readOutput(QString &problem) const;
    void fail(const QString &reason);
    void closeFiles();

    QString m_program;
    ConverterProcess *m_converter = nullptr;
    Stage m_stage = Stage::Idle;
    int m_input = -1;
    int m_output = -1;

    // The render at work.
    QString m_path;
    QString m_colour;
    int m_tolerance = 0;
    FileStamp m_stamp;
    // The extension the converter writes: "png64", or empty for the picture's own format.
    QString m_extension;

    // The last original decoded, kept while only the colour or the tolerance changes.
    QString m_originalPath;
    FileStamp m_originalStamp;
    QString m_originalExtension;
    QImage m_original;
};
