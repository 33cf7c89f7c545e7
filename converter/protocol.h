#pragma once

// The conversation between Vitrello and its converter program, vitrello-convert.
//
// Vitrello starts a converter with one end of a sequenced-packet Unix socket pair as its file
// descriptor 3 and hands it one file at a time; the converter answers each request before it
// reads the next, and ends when the socket closes. Every request and every reply is a single
// message of text lines "key=value" (the first line is a bare word); the converter ends every
// line of a reply with a line feed and takes a request whose last line has none. A request
// carries two open file descriptors: the input file, open for reading, and the output file,
// empty and open for writing. The converter never opens a user's file by name and never sees a
// name.
//
// Request:
//   convert
//   colour=<an ImageMagick colour name, #rrggbb or #rrrrggggbbbb; auto: the colour that
//           covers most of the picture's outermost ring of pixels>
//   tolerance=<the tolerance in percent of the colour range, 0 to 100>
//   background-only=<optional, 0 or 1: only the pixels of the colour that reach the border>
//   soft-edges=<optional, 0 or 1: the edge next to what is removed is made partly transparent>
//   trim=<optional, 0 or 1: the result is cropped to what is not fully transparent>
//   extension=<the output name's extension in lower case; empty: keep the input's format>
//   frame=<optional: only this frame (from 0) of a picture of several frames is written, as
//          it shows; frames= still counts them all>
// Reply when the result has been written to the output:
//   done
//   frames=<the number of frames written>
//   colour=<#rrggbb: the colour found, when the request asked for colour=auto>
// Reply when it has not (the output may hold part of a result and is the caller's to remove):
//   failed
//   reason=<one of the reasons below>
//   and, for some reasons, more lines as noted.
namespace ConverterProtocol {

// The converter's end of the socket.
constexpr int SocketDescriptor = 3;
// No message is longer; a reply's text is cut to fit.
constexpr int MaximumMessage = 64 * 1024;

constexpr char Convert[] = "convert";
constexpr char Done[] = "done";
constexpr char Failed[] = "failed";

constexpr char ColourKey[] = "colour";
constexpr char ToleranceKey[] = "tolerance";
constexpr char BackgroundOnlyKey[] = "background-only";
constexpr char SoftEdgesKey[] = "soft-edges";
constexpr char TrimKey[] = "trim";
constexpr char ExtensionKey[] = "extension";
constexpr char FramesKey[] = "frames";
constexpr char FrameKey[] = "frame";
constexpr char ReasonKey[] = "reason";
// The library's own words, for the reasons that carry them.
constexpr char MessageKey[] = "message";
// The format named in a reason, as the user knows it ("PNG").
constexpr char FormatKey[] = "format";

// The input's bytes are none of the formats Vitrello converts.
constexpr char NotAPicture[] = "not-a-picture";
// The output's extension names no format Vitrello writes; format= names the extension.
constexpr char CannotWriteFormat[] = "cannot-write-format";
// The picture has several frames (frames=) but the output's format (format=) holds one.
constexpr char TooManyFrames[] = "too-many-frames";
// The picture exceeds a limit on its size, memory or disk; message= says which.
constexpr char OverLimit[] = "over-limit";
// The conversion used more of the converter's processor time than one file may have;
// message= says how much.
constexpr char OverTime[] = "over-time";
// The input could not be read or the output not written; message= holds the system's reason.
constexpr char ReadError[] = "read-error";
constexpr char WriteError[] = "write-error";
// The library could not decode, convert or encode the picture; message= holds its words.
constexpr char LibraryError[] = "library-error";
// The colour was to be found on the picture's border, but no colour covers at least half of
// its outermost ring of pixels.
constexpr char NoBackgroundColour[] = "no-background-colour";
// The request itself was not understood.
constexpr char BadRequest[] = "bad-request";

// The processor time one file may take, in milliseconds: the converter gives up a file that
// has used that much of its processor time, and Vitrello ends a converter that works on one
// file well beyond it. The converter's environment may name another (tests shorten it); both
// sides read it from there with timePerFile().
constexpr char TimePerFileVariable[] = "VITRELLO_TIME_PER_FILE";
constexpr long long DefaultTimePerFile = 60000;

// The time a value of that variable gives: a whole number of milliseconds from 1 to a day,
// or the default for anything else (no value at all included).
inline long long timePerFile(const char *value)
{
    constexpr long long Day = 24LL * 60 * 60 * 1000;
    long long milliseconds = 0;
    for (const char *c = value; c && *c; ++c) {
        if (*c < '0' || *c > '9' || milliseconds > Day)
            return DefaultTimePerFile;
        milliseconds = milliseconds * 10 + (*c - '0');
    }
    return milliseconds >= 1 && milliseconds <= Day ? milliseconds : DefaultTimePerFile;
}

} // namespace ConverterProtocol
