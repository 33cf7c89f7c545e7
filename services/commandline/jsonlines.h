#pragma once

#include <QByteArray>
#include <QString>

// The report of --json: one JSON object a line, in UTF-8, for a script to read as the files are
// done. A line for every file:
//   {"input":"…","output":"…","status":"converted","reason":null,"savedAsPng":false}
// status "converted", "failed" (output null, reason why) or "skipped" (output the result that
// was there, reason why); and a last line for the run:
//   {"summary":true,"converted":2,"failed":0,"skipped":1}
// Names are carried exactly: every character that is not plain text (controls, the line and
// paragraph separators) is written as \u escape, and a byte of a name that is not UTF-8
// (see ByteNames) as the \u escape of its lone code, \udc80 to \udcff.
namespace JsonLines {

// A JSON string of the text, quotes included.
QByteArray string(const QString &text);
// The line of one file, line feed included. A null text is written as null.
QByteArray fileLine(const QString &input, const QString &output, const char *status, const QString &reason,
                    bool savedAsPng);
// The last line, line feed included.
QByteArray summaryLine(int converted, int failed, int skipped);

} // namespace JsonLines
