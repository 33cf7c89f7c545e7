#pragma once

#include <QString>
#include <QWidget>

#include "services/preview/previewrenderer.h"

class PreviewPane;
class QLabel;
class QPushButton;
class QSpinBox;
class UserChoices;

// The preview of one listed file, in a window of its own beside the main window: the original
// and the result side by side, on a checkerboard, as the converter program makes them, and how
// many pixels become transparent. It follows the user's choices while it is open, and names the
// colour found when the colour is found automatically. A
// click on the original picks that pixel's colour as the custom colour, at the picture's full
// depth. Both pictures zoom and move together, so the same pixels are always side by side. A
// picture of several frames is shown one frame at a time, with a box to step through them.
// The window opens centred on the main window and never larger than the screen.
class PreviewWindow : public QWidget
{
    Q_OBJECT

public:
    explicit PreviewWindow(UserChoices &choices, QWidget *parent = nullptr);

    // Shows the window, raised, with the preview of this file's first frame, fitted.
    void showFile(const QString &path);
    QString file() const { return m_path; }

signals:
    // The window shows a new render, or why there is none.
    void updated();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void render();
    void showFrame(int frame);
    void onRendered(const PreviewRenderer::Rendering &rendering);
    void onFailed(const QString &path, const QString &reason);
    void showChoice();
    void pick(const QPoint &pixel);
    void zoomAt(double steps, const QPointF &panePoint);
    void zoomInOut(double steps);
    void zoomToFit();
    void zoomToActualSize();
    void moveBy(const QPointF &paneDistance);
    void setView(double scale, const QPointF &centre);
    void showZoom();

    UserChoices &m_choices;
    PreviewRenderer m_renderer;
    QString m_path;
    int m_frame = 0; // counted from 0

    QLabel *m_fileLabel;
    QLabel *m_choiceLabel;
    // The colour the converter found for the automatic colour, shown with the choice.
    QString m_colourFound;
    PreviewPane *m_original;
    PreviewPane *m_result;
    QLabel *m_count;
    QLabel *m_message;
    QLabel *m_zoomLevel;
    QSpinBox *m_frameBox; // counted from 1, as the user reads it
};
