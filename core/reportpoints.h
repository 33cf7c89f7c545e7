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
inline constexpr char AddFolder[] = "in Glassmere2021/08/31.Form1.PushButton3_Click ";
inline constexpr char LoadSamples[] = "in Glassmere2021/08/31.Form1.PushButton5_Click ";
inline constexpr char Convert[] = "in Glassmere2021/08/31.Form1.PushButton8_Click ";
} // namespace Location

namespace Step {

// Start-up of the window.
inline constexpr ReportPoint ApplySkin{Location::Startup, 100};
inline constexpr ReportPoint LoadHandPointer{Location::Startup, 106};
inline constexpr ReportPoint RecordSamples{Location::Startup, 110};
inline constexpr ReportPoint RecordSamplesAgain{Location::Startup, 130};
inline constexpr ReportPoint RestoreSaveIntoFolder{Location::Startup, 138};
inline constexpr ReportPoint RestoreSaveBeside{Location::Startup, 140};
inline constexpr ReportPoint RestoreColour{Location::Startup, 182};
inline constexpr ReportPoint RestoreTolerance{Location::Startup, 184};
inline constexpr ReportPoint RestoreKeepFolderStructure{Location::Startup, 186};
inline constexpr ReportPoint RestoreAutomaticColour{Location::Startup, 188};
inline constexpr ReportPoint RestoreBackgroundOnly{Location::Startup, 190};
inline constexpr ReportPoint RestoreSoftEdges{Location::Startup, 192};
inline constexpr ReportPoint RestoreTrim{Location::Startup, 194};

// "Add All File(s) In Folder", and folders dropped on the list.
inline constexpr ReportPoint ListFolderFiles{Location::AddFolder, 128};

// "Load Sample/Example Files".
inline constexpr ReportPoint LoadTheSamples{Location::LoadSamples, 100};

// "Start Converting".
inline constexpr ReportPoint ShowShare{Location::Convert, 136};

} // namespace Step
