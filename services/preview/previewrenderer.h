#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <memory>

#include "protocol/recipe.h"
#include "services/conversion/converterprocess.h"

// Renders the preview of one file: the original and the copy with the colour made transparent,
// both decoded and converted by Vitrello's converter program, so the result's pixels are those a
// run writes for the same file and choices, and a hostile file meets the same fences as in a run.
// One converter serves every render; a render asked for while another is still at work replaces
// it (the converter working on the older one is ended, and a picture still being read back is
// dropped).
//
// The converter writes into an anonymous memory file, as PNG of 16 bits a channel, which Qt
// reads back. Of a picture of several frames it writes the one frame asked for, put together
// as it shows in an animation.
//
// Reading back, narrowing and counting a large picture take seconds; they run on a thread of
// their own, so the window goes on answering meanwhile.
class PreviewRenderer : public QObject
{
    Q_OBJECT

public:
    struct Rendering
    {
        QString path;
        // The frame shown, at 16 bits a channel where the picture has them, else at 8.
        QImage original; // as the converter decodes it
        QImage result;   // as the converter writes it
        // For drawing: the same frames reduced to at most ReducedSide pixels a side,
        // premultiplied at 8 bits a channel, which a pane draws many times quicker than a large
        // picture of 16 bits. Null when the picture is no larger than that.
        QImage originalReduced;
        QImage resultReduced;
        int frame = 0;   // counted from 0
        int frames = 0;
        qint64 transparentPixels = 0; // pixels of the result's frame with alpha 0
        // The colour the converter found on the picture's border ("#rrggbb") when the recipe
        // asks it to find one; empty otherwise.
        QString colourFound;
    };

    // The longest side of a reduced copy: what a large screen shows of a fitted picture.
    static constexpr int ReducedSide = 2560;

    // Renders on the converter program that a run uses.
    explicit PreviewRenderer(QObject *parent = nullptr);
    ~PreviewRenderer() override;

    // Renders one frame (counted from 0) of the file converted by the recipe, as a run would
    // convert it; rendered() or failed() follows, unless a new render or cancel() comes first.
    // A failure found before the converter is asked is signalled at once.
    void render(const QString &path, const Recipe &recipe, int frame = 0);
    // Drops the render at work, if any; no signal follows for it.
    void cancel();
    // Drops the render at work, ends the converter and lets go of the original it keeps; a
    // later render starts afresh.
    void release();
    bool isRendering() const { return m_stage != Stage::Idle; }

signals:
    void rendered(const PreviewRenderer::Rendering &rendering);
    // The reason is written for the user.
    void failed(const QString &path, const QString &reason);

private:
    enum class Stage { Idle, Original, Result, Reading };
    // What a read gives back.
    struct ReadBack
    {
        quint64 number = 0;
        Rendering rendering;
        QString problem;
    };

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
    void onReplied(const Reply &reply);
    void readBack();
    void onReadBack(const ReadBack &read);
    void fail(const QString &reason);
    void closeFiles();
    void forgetKept();

    QString m_program;
    ConverterProcess *m_converter = nullptr;
    Stage m_stage = Stage::Idle;
    int m_input = -1;
    int m_output = -1;
    // The converter's output of the original, kept open until the result is written too.
    int m_originalOutput = -1;

    // Reads back on one thread: a newer read waits for an older one to notice it was dropped,
    // so reads of large pictures never pile up.
    QThreadPool m_reader;
    // Raised when the read at work is dropped; each read has its own.
    std::shared_ptr<std::atomic_bool> m_readDropped;
    quint64 m_readNumber = 0;

    // The render at work.
    QString m_path;
    Recipe m_recipe;
    int m_frame = 0;
    FileStamp m_stamp;
    int m_frames = 0;
    QString m_colourFound;

    // The last original decoded, kept while only the recipe changes.
    QString m_originalPath;
    FileStamp m_originalStamp;
    int m_originalFrame = 0;
    QImage m_original;
    QImage m_originalReduced;
};
