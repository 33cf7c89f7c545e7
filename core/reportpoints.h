#pragma once

// Every place where a guarded handler reports a failure: the handler's location text and the
// step's line number, exactly as the error report shows them. Call sites name the step;
// nothing else holds a line number.
struct ReportPoint
{
    const char *location;
    int line;
};

namespace Location {
inline constexpr char Startup[] = "in Glassmere2021/08/31.Form1.Form_Load ";
inline constexpr char AddFiles[] = "in Glassmere2021/08/31.Form1.PushButton2_Click ";
inline constexpr char AddFolder[] = "in Glassmere2021/08/31.Form1.PushButton3_Click ";
inline constexpr char ClearList[] = "in Glassmere2021/08/31.Form1.PushButton4_Click ";
inline constexpr char LoadSamples[] = "in Glassmere2021/08/31.Form1.PushButton5_Click ";
inline constexpr char BrowseOutput[] = "in Glassmere2021/08/31.Form1.PushButton7_Click ";
inline constexpr char Convert[] = "in Glassmere2021/08/31.Form1.PushButton8_Click ";
inline constexpr char FolderWalk[] = "in Tandemis2021/08/31.AddFolder.GetSubDirectories2016 ";
} // namespace Location

namespace Step {

// Start-up of the window.
inline constexpr ReportPoint ApplySkin{Location::Startup, 100};
inline constexpr ReportPoint FindHandPointer{Location::Startup, 104};
inline constexpr ReportPoint LoadHandPointer{Location::Startup, 106};
inline constexpr ReportPoint OpenHomePage{Location::Startup, 108};
inline constexpr ReportPoint RecordSamples{Location::Startup, 110};
inline constexpr ReportPoint RecordSamplesAgain{Location::Startup, 130};
inline constexpr ReportPoint RestoreOutputFolder{Location::Startup, 136};
inline constexpr ReportPoint RestoreSaveIntoFolder{Location::Startup, 138};
inline constexpr ReportPoint RestoreSaveBeside{Location::Startup, 140};
inline constexpr ReportPoint RestoreColour{Location::Startup, 182};

// "Add Image File(s)" and files dropped on the list.
inline constexpr ReportPoint ChooseFiles{Location::AddFiles, 112};
inline constexpr ReportPoint CheckFilesChosen{Location::AddFiles, 114};
inline constexpr ReportPoint TidyChosenPath{Location::AddFiles, 138};
inline constexpr ReportPoint AddChosenFile{Location::AddFiles, 140};

// "Add All File(s) In Folder", also for folders dropped on the list.
inline constexpr ReportPoint AskExtension{Location::AddFolder, 100};
inline constexpr ReportPoint CheckExtensionGiven{Location::AddFolder, 102};
inline constexpr ReportPoint StoreExtension{Location::AddFolder, 104};
inline constexpr ReportPoint ChooseFolder{Location::AddFolder, 106};
inline constexpr ReportPoint CheckFolderChosen{Location::AddFolder, 108};
inline constexpr ReportPoint StoreFolder{Location::AddFolder, 112};
inline constexpr ReportPoint BeginFolderBusy{Location::AddFolder, 118};
inline constexpr ReportPoint WalkFolderTree{Location::AddFolder, 122};
inline constexpr ReportPoint ListFolderFiles{Location::AddFolder, 128};
inline constexpr ReportPoint SkipTildeName{Location::AddFolder, 132};
inline constexpr ReportPoint AddFolderFiles{Location::AddFolder, 138};
inline constexpr ReportPoint EndFolderBusy{Location::AddFolder, 142};

// "Clear List".
inline constexpr ReportPoint ClearTheList{Location::ClearList, 100};

// "Load Sample/Example Files".
inline constexpr ReportPoint LoadTheSamples{Location::LoadSamples, 100};

// "..." beside the output folder.
inline constexpr ReportPoint BrowseForOutput{Location::BrowseOutput, 100};
inline constexpr ReportPoint CheckOutputChosen{Location::BrowseOutput, 102};
inline constexpr ReportPoint StoreBrowsedFolder{Location::BrowseOutput, 104};

// "Start Converting".
inline constexpr ReportPoint CheckListEmpty{Location::Convert, 104};
inline constexpr ReportPoint CheckOutputFolder{Location::Convert, 106};
inline constexpr ReportPoint BeginRunBusy{Location::Convert, 108};
inline constexpr ReportPoint FindConverter{Location::Convert, 110};
inline constexpr ReportPoint DeployConverter{Location::Convert, 112};
inline constexpr ReportPoint PrepareConverters{Location::Convert, 130};
inline constexpr ReportPoint CountFiles{Location::Convert, 132};
inline constexpr ReportPoint ReadEntry{Location::Convert, 134};
inline constexpr ReportPoint ShowShare{Location::Convert, 136};
inline constexpr ReportPoint ReadDestination{Location::Convert, 144};
inline constexpr ReportPoint ComposeOutput{Location::Convert, 152};
inline constexpr ReportPoint ReadColour{Location::Convert, 160};
inline constexpr ReportPoint RemoveConverter{Location::Convert, 166};
inline constexpr ReportPoint SayNoFolder{Location::Convert, 178};
inline constexpr ReportPoint SayNoFiles{Location::Convert, 180};
inline constexpr ReportPoint SayDone{Location::Convert, 176};

// The folder walk.
inline constexpr ReportPoint WalkBelow{Location::FolderWalk, 150};
inline constexpr ReportPoint CheckFoundFolder{Location::FolderWalk, 154};
inline constexpr ReportPoint KeepFoundFolder{Location::FolderWalk, 160};

} // namespace Step
