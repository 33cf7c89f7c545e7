#pragma once

#include <QString>
#include <QStringList>

// The converter's command as a list: the converter itself, then its arguments. Nothing passes
// through a shell, so quotes, "$", blanks and line breaks in names mean nothing.
// The define makes the converter take output names literally ("%d", "[1]" and "png:" stay
// part of the name); it reads an input name literally whenever that file exists, which the
// run checks before it starts the converter. A relative path gets "./" in front, so a name
// that begins with "-" or "@" is not taken for an option or a list of files.
QStringList ConverterArguments(const QString &converter, const QString &input, const QString &colour,
                               const QString &output);
