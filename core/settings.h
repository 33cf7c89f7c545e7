#pragma once

#include <QString>
#include <functional>

// The per-user settings store: every value is a text under the application "Kestrova", the
// section "Vitrello" and a key. With Qt's native format on Linux the file is
// $XDG_CONFIG_HOME/Kestrova.conf and the section is its [Vitrello] group.
// This is the only place that touches QSettings; the keys and defaults are listed here.
namespace Settings {

inline constexpr char kApplication[] = "Kestrova";
inline constexpr char kSection[] = "Vitrello";

namespace Key {
inline constexpr char Combo1[] = "Combo1";
inline constexpr char Option1[] = "Option1";
inline constexpr char Option2[] = "Option2";
inline constexpr char OutputFolder[] = "Output Folder";
inline constexpr char Extension[] = "Extension";
inline constexpr char LastFolder[] = "LastFolder";
inline constexpr char LastFolderDot[] = "LastFolderDot";
inline constexpr char Snapshot[] = "Snapshot";
inline constexpr char Tolerance[] = "Tolerance";
inline constexpr char CustomColor[] = "Custom Color";
inline constexpr char KeepFolderStructure[] = "Keep Folder Structure";
inline constexpr char BackgroundOnly[] = "Background Only";
inline constexpr char SoftEdges[] = "Soft Edges";
inline constexpr char Trim[] = "Trim";
// Whether each file's colour is found on its border; "Combo1" keeps the last fixed colour
// meanwhile, so its values mean what they always meant.
inline constexpr char AutomaticColor[] = "Automatic Color";
} // namespace Key

namespace Default {
inline constexpr int Combo1 = 15;             // "White"
inline constexpr char Option1[] = "1";        // a number, read as true
inline constexpr char Option2[] = "0";        // a number, read as false
inline constexpr char Extension[] = "png";
inline constexpr char LastFolder[] = "";
inline constexpr char SnapshotAtStartup[] = ""; // empty: the samples are still to be recorded
inline constexpr char SnapshotOnLoad[] = "False";
inline constexpr int Tolerance = 0;             // exact matching
inline constexpr char CustomColor[] = "";       // no custom colour chosen yet
inline constexpr char KeepFolderStructure[] = "False"; // every result directly in the output folder
// The plain colour key, as before these choices existed.
inline constexpr char BackgroundOnly[] = "False";
inline constexpr char SoftEdges[] = "False";
inline constexpr char Trim[] = "False";
inline constexpr char AutomaticColor[] = "False";
// The desktop folder, else the pictures folder, else the home folder (the first of them
// that exists), followed by "/".
QString outputFolder();
} // namespace Default

// The stored text of key, or defaultText when the key was never written.
QString ReadSetting(const QString &key, const QString &defaultText);
// Creates or replaces the value and writes it to the file before returning.
void WriteSetting(const QString &key, const QString &text);

// The file that holds the settings.
QString fileName();

// Truth values are stored as "True" and "False"; reading also takes numbers (0 is false).
QString fromTruth(bool value);
bool toTruth(const QString &text);           // throws StepError for any other text
// The colour index, decimal, -1 to 17 (17 is the custom colour).
int toColourIndex(const QString &text);      // throws StepError outside that range
// The tolerance in percent, decimal, 0 to 100.
int toTolerance(const QString &text);        // throws StepError outside that range
// The custom colour, "#rrggbb" or "#rrrrggggbbbb" in either case; returned in lower case, empty
// for empty.
QString toCustomColour(const QString &text); // throws StepError for any other text

// Called once per run of the program when a write does not reach the file, with the file
// name and the reason. Without a handler a failed write is silent.
using WriteFailureHandler = std::function<void(const QString &file, const QString &reason)>;
void setWriteFailureHandler(WriteFailureHandler handler);
// Forgets that a failure was already reported (for tests).
void resetWriteFailureWarning();

// Called once per run of the program when the file is there but cannot be read (no right to
// read it, not in the settings format), with the file name and the reason; what could not be
// read is read as its default. Without a handler a failed read is silent.
using ReadFailureHandler = std::function<void(const QString &file, const QString &reason)>;
void setReadFailureHandler(ReadFailureHandler handler);
// Forgets that a failure was already reported (for tests).
void resetReadFailureWarning();

} // namespace Settings
