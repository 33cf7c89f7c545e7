#pragma once

#include <QString>

class Dialogs;
class FileListView;
class Form1;

// The sample images in the "Samples" folder beside the program. The first start records
// their full paths, scrambled, in the setting "Snapshot"; "Load Sample/Example Files" puts
// the recorded files that still exist into the list and offers to show their folder.
class SampleFiles
{
public:
    // The key of the scrambled "Snapshot" text.
    static QString key();
    // The application folder followed by "/Samples".
    static QString folder();
    // The full paths of the files in the sample folder, in listing order, joined by "|".
    static QString sampleListText();

    // Records the sample paths, scrambled, in the setting "Snapshot" (empty when the folder
    // holds no file or does not exist, so the next start records again).
    static void RecordSampleFiles();
    // Adds the recorded samples that exist and are not listed yet, then asks whether to open
    // the sample folder. Failures go to the caller.
    static void LoadSampleFiles(FileListView &list, Dialogs &dialogs);
    // "Load Sample/Example Files", guarded as one step.
    static void PushButton5_Click(Form1 &form);
};
