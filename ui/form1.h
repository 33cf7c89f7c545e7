#pragma once

#include <QCursor>
#include <QWidget>
#include <functional>
#include <memory>

class AddFilesCommand;
class AddFolderCommand;
class BusyState;
class ConversionRun;
class DesktopFeedback;
class Dialogs;
class FileListModel;
class FileListView;
class FolderTreeAdder;
class PreviewWindow;
class ProgressBar;
class QTimer;
class RunProgress;
class UserChoices;

namespace Ui {
class Form1;
}

// The main window: the file list, the buttons that fill and clear it, the colour and
// destination choices, "Start Converting" and the progress bar. Its look is the Designer form
// form1.ui; the code here only binds the controls to the models and hands the buttons' work to
// the commands and the run.
class Form1 : public QWidget
{
    Q_OBJECT

public:
    // How the window's pointer looks; mousePointer() gives the kind's number.
    enum class Pointer { Default = 0, Busy = 11, Hand = 99 };

    explicit Form1(Dialogs &dialogs, QWidget *parent = nullptr);
    ~Form1() override;

    // The start-up steps; run once before the window is first shown.
    void Form_Load();
    // Shows the window centred on the screen.
    void showCentred();

    int mousePointer() const { return static_cast<int>(m_pointer); }
    void setMousePointer(Pointer kind);
    // Whether a long command is under way (see BusyState).
    bool isBusy() const;

    // The models the window shows.
    BusyState &busyState() const { return *m_busy; }
    bool handCursorLoaded() const { return m_handLoaded; }

    // The draw of 1 to 100 made at start-up; the home page opens on a 7.
    void setRandomDraw(std::function<int()> draw) { m_randomDraw = std::move(draw); }

    FileListView *listView() const;
    ProgressBar *progressBar() const;
    ConversionRun *conversionRun() const { return m_run.get(); }

    // What the buttons do.
    void addImageFiles();
    void addFolder();
    void clearList();
    void loadSamples();
    void browseOutputFolder();
    void startConversion();
    // Adds paths as a drop on the list adds them: files as they are, folders walked, paths that
    // are neither passed over.
    void addPaths(const QStringList &paths);
    // Paths handed over by a later start of the program: the window comes to the front and
    // adds them as a drop adds them.
    void openPaths(const QStringList &paths);
    // What the list's menu and Space ask for.
    void showPreview(const QString &path);
    void openContainingFolder(const QString &path);

signals:
    // The user closed the window; the work in progress has been abandoned.
    void windowClosed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void bindChoices();
    void showColour();
    void chooseCustomColour();
    void showSaveOptions();
    void watchPointerMoves();
    void applySkin(const QString &skinFile);
    void hoverFeedback(Pointer kind);
    void showRunResult();

    std::unique_ptr<Ui::Form1> m_ui;
    Dialogs &m_dialogs;
    Pointer m_pointer = Pointer::Default;
    BusyState *m_busy;
    UserChoices *m_choices;
    FileListModel *m_files;
    RunProgress *m_progress;
    bool m_handLoaded = false;
    QCursor m_handCursor;
    std::function<int()> m_randomDraw;

    std::unique_ptr<FolderTreeAdder> m_treeAdder;
    std::unique_ptr<AddFilesCommand> m_addFiles;
    std::unique_ptr<AddFolderCommand> m_addFolder;
    std::unique_ptr<ConversionRun> m_run;
    DesktopFeedback *m_desktop;
    // One preview at a time, shown again for every file asked for.
    PreviewWindow *m_preview;
    // Starts the coming run's converters once the list's changes in hand have all been made.
    QTimer *m_prepareConverters;
};
