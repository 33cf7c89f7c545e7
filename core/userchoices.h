#pragma once

#include <QObject>
#include <QString>

// The user's choices for a run: the colour that becomes transparent, and where the results
// go (into one output folder, or beside each original). Every change is stored at once; the
// window shows the choices and the run reads them afresh for every file, so a change made
// during a run applies to the files not yet started.
class UserChoices : public QObject
{
    Q_OBJECT

public:
    explicit UserChoices(QObject *parent = nullptr);

    // The start-up restores, in the window's order. Each reads its stored value; a value
    // that cannot be read throws StepError and leaves the choice as it was.
    // The output folder and the colour are stored back, as a change by the user would be;
    // the save options are not.
    void restoreOutputFolder();
    void restoreSaveIntoFolder();
    // Choosing to save beside the originals clears saving into the folder: exactly one
    // option is chosen (a hand-edited store may still leave none).
    void restoreSaveBeside();
    void restoreColour();

    QString outputFolder() const { return m_outputFolder; }
    void setOutputFolder(const QString &folder);

    // "Save results to this folder:" and "Save results in folder of original file".
    bool saveIntoFolder() const { return m_saveIntoFolder; }
    bool saveBeside() const { return m_saveBeside; }
    // The user picks one of the two options; both are stored.
    void chooseSaveIntoFolder();
    void chooseSaveBeside();

    // The index of the colour in the colour table; -1 when none is chosen.
    int colourIndex() const { return m_colourIndex; }
    void setColourIndex(int index);
    // The colour's name as the converter knows it; empty when none is chosen.
    QString converterColour() const;

signals:
    void outputFolderChanged(const QString &folder);
    void saveOptionChanged();
    void colourChanged(int index);

private:
    void storeOutputFolder();
    void storeSaveOptions();
    void storeColour();

    QString m_outputFolder;
    bool m_saveIntoFolder = true; // the window's first state, before anything is restored
    bool m_saveBeside = false;
    int m_colourIndex = -1;
};
