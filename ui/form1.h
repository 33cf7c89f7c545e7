#pragma once

#include <QCursor>
#include <QWidget>
#include <functional>
#include <memory>

class AddFilesCommand;
class AddFolderCommand;
class BusyState;
class ConversionRun;
class Dialogs;
class FileListView;
class FolderTreeAdder;
class ProgressBar;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class UserChoices;

// The main window: the file list, the buttons that fill and clear it, the colour and
// destination choices, "Start Converting" and the progress bar. The handlers only wire the
// controls to the parts of the program that do the work.
class Form1 : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int mousePointer READ mousePointer WRITE setMousePointer)

public:
    // Window pointer kinds.
    enum Pointer { DefaultPointer = 0, BusyPointer = 11, HandPointer = 99 };

    explicit Form1(Dialogs &dialogs, QWidget *parent = nullptr);
    ~Form1() override;

    // The start-up steps; run once before the window is first shown.
    void Form_Load();
    // Shows the window centred on the screen.
    void showCentred();

    int mousePointer() const { return m_pointer; }
    void setMousePointer(int kind);
    // While busy, the list refuses removing and clearing entries.
    bool isBusy() const;

    // The models the window shows.
    BusyState &busyState() const { return *m_busy; }
    UserChoices &choices() const { return *m_choices; }
    bool handCursorLoaded() const { return m_handLoaded; }

    // The draw of 1 to 100 made at start-up; the home page opens on a 7.
    void setRandomDraw(std::function<int()> draw) { m_randomDraw = std::move(draw); }

    Dialogs &dialogs() const { return m_dialogs; }
    FileListView *listView() const { return m_listView; }
    QComboBox *combo1() const { return m_combo1; }
    QLineEdit *text1() const { return m_text1; }
    QRadioButton *option1() const { return m_option1; }
    QRadioButton *option2() const { return m_option2; }
    QGroupBox *frame2() const { return m_frame2; }
    ProgressBar *progressBar() const { return m_progressBar; }
    ConversionRun *conversionRun() const { return m_run.get(); }

    // The 17 colour names in the order of the colour box.
    static QStringList colourNames();

    // Handlers of the controls.
    void PushButton2_Click();
    void PushButton3_Click();
    void PushButton4_Click();
    void PushButton5_Click();
    void PushButton7_Click();
    void PushButton8_Click();
    void Option_Click();
    void Text1_Change();
    void Combo1_Click();

signals:
    // The user closed the window; the work in progress has been abandoned.
    void windowClosed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls();
    void applySkin(const QString &skinFile);
    void hoverFeedback(int kind);

    Dialogs &m_dialogs;
    int m_pointer = DefaultPointer;
    BusyState *m_busy;
    UserChoices *m_choices;
    bool m_handLoaded = false;
    QCursor m_handCursor;
    std::function<int()> m_randomDraw;

    FileListView *m_listView = nullptr;
    QPushButton *m_pushButton2 = nullptr;
    QPushButton *m_pushButton3 = nullptr;
    QPushButton *m_pushButton4 = nullptr;
    QPushButton *m_pushButton5 = nullptr;
    QPushButton *m_pushButton7 = nullptr;
    QPushButton *m_pushButton8 = nullptr;
    QGroupBox *m_frame1 = nullptr;
    QGroupBox *m_frame2 = nullptr;
    QGroupBox *m_frame3 = nullptr;
    QComboBox *m_combo1 = nullptr;
    QLineEdit *m_text1 = nullptr;
    QRadioButton *m_option1 = nullptr;
    QRadioButton *m_option2 = nullptr;
    QButtonGroup *m_saveOptions = nullptr;
    ProgressBar *m_progressBar = nullptr;

    std::unique_ptr<FolderTreeAdder> m_treeAdder;
    std::unique_ptr<AddFilesCommand> m_addFiles;
    std::unique_ptr<AddFolderCommand> m_addFolder;
    std::unique_ptr<ConversionRun> m_run;
};
