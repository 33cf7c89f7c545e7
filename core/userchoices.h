#pragma once

#include "protocol/recipe.h"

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
    // Whether changes go to the settings store: the window's choices do; those of a conversion
    // from the command line neither come from the store nor go to it.
    enum class Storage { Stored, NotStored };

    explicit UserChoices(QObject *parent = nullptr);
    explicit UserChoices(Storage storage, QObject *parent = nullptr);

    // The start-up restores, in the window's order. Each reads its stored value; a value
    // that cannot be read throws StepError and leaves the choice as it was.
    // The output folder and the colour are stored back, as a change by the user would be;
    // the save options are not.
    void restoreOutputFolder();
    void restoreSaveIntoFolder();
    // Choosing to save beside the originals clears saving into the folder: exactly one
    // option is chosen (a hand-edited store may still leave none).
    void restoreSaveBeside();
    // Restores the colour index and the custom colour. A stored 17 without a valid custom
    // colour leaves no colour selected; a malformed custom colour is reported after a named
    // colour was restored, and is ignored.
    void restoreColour();
    void restoreTolerance();
    void restoreKeepFolderStructure();
    void restoreAutomaticColour();
    void restoreBackgroundOnly();
    void restoreSoftEdges();
    void restoreTrim();

    // The folder the results go into: the folder as the user typed it, with "~" taken as the
    // home folder. The box shows and the store keeps the folder as typed.
    QString outputFolder() const;
    void setOutputFolder(const QString &folder);

    // "Save results to this folder:" and "Save results in folder of original file".
    bool saveIntoFolder() const { return m_saveIntoFolder; }
    bool saveBeside() const { return m_saveBeside; }
    // The user picks one of the two options; both are stored.
    void chooseSaveIntoFolder();
    void chooseSaveBeside();

    // The index of the fixed colour in the colour table; -1 when none is chosen. While the
    // colour is found automatically it is the fixed colour chosen last.
    int colourIndex() const { return m_colourIndex; }
    // Chooses a fixed colour, which ends finding the colour automatically.
    void setColourIndex(int index);
    // The colour box's entry for the choice: the automatic entry, else colourIndex().
    int shownColourIndex() const;
    // The colour's name as the converter knows it: a name, the custom colour's hex,
    // Recipe::AutomaticColour, or empty when none is chosen.
    QString converterColour() const;

    // "Automatic (from the border)": each file's colour is the one that covers most of its
    // outermost ring of pixels.
    bool automaticColour() const { return m_automaticColour; }
    void chooseAutomaticColour();

    // The colour picked freely, "#rrggbb" or "#rrrrggggbbbb"; empty when none was picked yet.
    QString customColour() const { return m_customColour; }
    // Stores the colour and selects the custom entry. It announces colourChanged even when the
    // custom entry was already selected, so every view follows the new colour.
    void setCustomColour(const QString &hex);

    // How far a pixel's colour may lie from the chosen colour and still become transparent,
    // in percent of the colour range (0 to 100; 0 is an exact match).
    int tolerance() const { return m_tolerance; }
    void setTolerance(int percent);

    // "Only the background": only what is connected to the picture's border becomes transparent.
    bool backgroundOnly() const { return m_backgroundOnly; }
    void setBackgroundOnly(bool on);
    // "Soft edges": the edge pixels lose the colour's share and become partly transparent.
    bool softEdges() const { return m_softEdges; }
    void setSoftEdges(bool on);
    // "Trim": the result is cropped to what is not fully transparent.
    bool trim() const { return m_trim; }
    void setTrim(bool on);

    // What becomes transparent and how, as the converter takes it: the one place where the
    // choices become a recipe, for the run and the preview alike.
    Recipe recipe() const;

    // "Keep folder structure": a file that came in through a folder is saved in the same
    // folders below the output folder as it was below that folder.
    bool keepFolderStructure() const { return m_keepFolderStructure; }
    void setKeepFolderStructure(bool keep);

signals:
    void outputFolderChanged(const QString &folder); // as typed
    void saveOptionChanged();
    void colourChanged(int index);
    void toleranceChanged(int percent);
    void keepFolderStructureChanged(bool keep);
    void backgroundOnlyChanged(bool on);
    void softEdgesChanged(bool on);
    void trimChanged(bool on);

private:
    void storeOutputFolder();
    void storeSaveOptions();
    void storeColour();
    void storeCustomColour();
    void storeTolerance();
    void storeKeepFolderStructure();
    void endAutomaticColour();
    void storeAutomaticColour();
    // Reads a stored truth value; throws StepError for a text that is none.
    static bool storedTruth(const char *key, const char *defaultText);
    // Sets one of the switches of the recipe, stores it under key and announces it.
    void setSwitch(bool &choice, bool on, const char *key, void (UserChoices::*changed)(bool));
    // Every store goes through here: choices that are not stored write nothing.
    void store(const QString &key, const QString &value);

    Storage m_storage = Storage::Stored;
    QString m_outputFolder;
    bool m_saveIntoFolder = true; // the window's first state, before anything is restored
    bool m_saveBeside = false;
    int m_colourIndex = -1;
    QString m_customColour;
    int m_tolerance = 0; // an exact match until the tolerance is restored
    bool m_keepFolderStructure = false;
    bool m_automaticColour = false;
    bool m_backgroundOnly = false;
    bool m_softEdges = false;
    bool m_trim = false;
};
