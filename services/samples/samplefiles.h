#pragma once

class Dialogs;
class FileListModel;

// The sample images in the "Samples" folder beside the program. The first start records
// their full paths, scrambled, in the setting "Snapshot"; "Load Sample/Example Files" puts
// the recorded files that still exist into the list and offers to show their folder.
class SampleFiles
{
public:
    // Records the sample paths, scrambled, in the setting "Snapshot" while none are recorded
    // (the record is empty when the folder held no file or did not exist, so a later start
    // records again) or while the folder recorded no longer exists. Failures go to the caller.
    static void recordUnlessRecorded();
    // "Load Sample/Example Files": adds the recorded samples that exist and are not listed
    // yet, then asks whether to open the sample folder. Guarded as one step.
    static void load(FileListModel &list, Dialogs &dialogs);
};
