/*
 * Reads and writes text settings under one section of the user's native settings store, opening a
 * fresh QSettings for each call. It converts stored texts to truths, colour indexes, tolerances
 * and custom colours, and throws StepError on text it cannot take. Read and write failures are
 * each reported at most once, to a handler the caller sets, until the matching reset call. With no
 * handler set, nothing is reported and the flag stays clear. The reason for a failed write is
 * found afterwards by probing the file and its folder.
 */
#include "core/settings.h"

#include "core/colourtable.h"
#include "core/paths.h"
#include "core/steperror.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace Settings {

namespace {

// One handler and one once-only flag for failed writes; ReadFailureState is the same for failed
// reads.
struct WriteFailureState
{
    WriteFailureHandler handler;
    bool reported = false;
};

WriteFailureState &failureState()
{
    // A single process-wide state, built on first use.
    static WriteFailureState state;
    return state;
}

struct ReadFailureState
{
    ReadFailureHandler handler;
    bool reported = false;
};

ReadFailureState &readFailureState()
{
    static ReadFailureState state;
    return state;
}

QSettings openStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QString::fromLatin1(kApplication));
}

QString qualifiedKey(const QString &key)
{
    // Every key lives under the kSection group, e.g. "<kSection>/Tolerance".
    return QString::fromLatin1(kSection) + QLatin1Char('/') + key;
}

// QSettings only says that the file could not be written; find the reason in plain words.
QString failureReason(const QString &file)
{
    const QFileInfo info(file);
    const QString folder = info.absolutePath();
    // The checks run from the folder down to the file. Append mode creates a missing file without
    // emptying an existing one. If every probe succeeds, a general sentence is given.
    if (!QDir().mkpath(folder))
        return QCoreApplication::translate("Settings", "The folder %1 cannot be created.").arg(folder);
    if (info.isDir())
        return QCoreApplication::translate("Settings", "A folder stands where the file should be.");
    QFile probe(file);
    if (!probe.open(QIODevice::ReadWrite | QIODevice::Append))
        return probe.errorString();
    const QFileInfo folderInfo(folder);
    if (!folderInfo.isWritable())
        return QCoreApplication::translate("Settings", "The folder %1 is not writable.").arg(folder);
    return QCoreApplication::translate("Settings", "The file could not be written.");
}

// QSettings only says that the file could not be read or understood; find the reason in plain
// words.
QString readFailureReason(const QString &file, QSettings::Status status)
{
    // A format error is named directly; any other status is probed by opening the file for
    // reading.
    if (status == QSettings::FormatError)
        return QCoreApplication::translate("Settings", "The file is not in the settings format.");
    QFile probe(file);
    if (!probe.open(QIODevice::ReadOnly))
        return probe.errorString();
    return QCoreApplication::translate("Settings", "The file could not be read.");
}

void reportReadFailure(const QSettings &store)
{
    ReadFailureState &state = readFailureState();
    // The status right after opening reflects reading the file. No error, an earlier report or a
    // missing handler all return silently.
    if (store.status() == QSettings::NoError || state.reported || !state.handler)
        return;
    state.reported = true;
    state.handler(store.fileName(), readFailureReason(store.fileName(), store.status()));
}

} // namespace

QString Default::outputFolder()
{
    // Many systems have no desktop folder; the first run must not be refused for want of
    // one, so the pictures folder or the home folder stands in for it.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!IsFolder(folder))
        folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!IsFolder(folder))
        folder = QDir::homePath();
    return WithTrailingSlash(folder);
}

QString ReadSetting(const QString &key, const QString &defaultText)
{
    QSettings store = openStore();
    reportReadFailure(store);
    const QVariant value = store.value(qualifiedKey(key));
    // A missing key gives the default, while a stored empty text is valid and comes back empty.
    if (!value.isValid())
        return defaultText;
    return value.toString();
}

void WriteSetting(const QString &key, const QString &text)
{
    QSettings store = openStore();
    store.setValue(qualifiedKey(key), text);
    // sync() writes at once, so the status below belongs to this write.
    store.sync();
    if (store.status() == QSettings::NoError)
        return;
    WriteFailureState &state = failureState();
    // Without a handler, reported stays false, so a handler set later still hears of the next
    // failure.
    if (state.reported || !state.handler)
        return;
    state.reported = true;
    state.handler(store.fileName(), failureReason(store.fileName()));
}

QString fileName()
{
    // The store's file path, found without reading any value.
    return openStore().fileName();
}

QString fromTruth(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

bool toTruth(const QString &text)
{
    // Takes "True" and "False" in any letter case with spaces around them, and numbers: "0" and
    // "0.0" give false, "-1" gives true.
    const QString word = text.trimmed();
    if (word.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (word.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool isNumber = false;
    const double number = word.toDouble(&isNumber);
    if (isNumber)
        return number != 0.0;
    // Any other text, such as "yes", is refused rather than read as false.
    throw StepError(QCoreApplication::translate("Settings",
                                                "The stored text \"%1\" is neither True, False nor a number.")
                        .arg(text));
}

int toColourIndex(const QString &text)
{
    bool isNumber = false;
    // Base 10, so "0x5" is refused.
    const int index = text.trimmed().toInt(&isNumber, 10);
    if (!isNumber)
        throw StepError(QCoreApplication::translate("Settings", "The stored colour \"%1\" is not a number.")
                            .arg(text));
    // -1 stands for no colour and CustomIndex is the highest stored index; AutomaticIndex is
    // refused.
    if (index < -1 || index > ColourTable::CustomIndex)
        throw StepError(QCoreApplication::translate("Settings", "The stored colour %1 is outside -1 to %2.")
                            .arg(index)
                            .arg(ColourTable::CustomIndex));
    return index;
}

int toTolerance(const QString &text)
{
    bool isNumber = false;
    const int percent = text.trimmed().toInt(&isNumber, 10);
    if (!isNumber)
        throw StepError(QCoreApplication::translate("Settings", "The stored tolerance \"%1\" is not a number.")
                            .arg(text));
    if (percent < 0 || percent > 100)
        throw StepError(QCoreApplication::translate("Settings", "The stored tolerance %1 is outside 0 to 100.")
                            .arg(percent));
    return percent;
}

QString toCustomColour(const QString &text)
{
    // Empty means no custom colour yet and is returned unchecked.
    if (text.isEmpty())
        return text;
    if (!ColourTable::isHexColour(text))
        throw StepError(QCoreApplication::translate("Settings",
                                                    "The stored custom colour \"%1\" is not of the form #rrggbb or #rrrrggggbbbb.")
                            .arg(text));
    // Lower case matches what hexColour() produces, so a stored "#3A7BD5" comes back as "#3a7bd5".
    return text.toLower();
}

void setWriteFailureHandler(WriteFailureHandler handler)
{
    failureState().handler = std::move(handler);
}

void resetWriteFailureWarning()
{
    // Lets the next write failure be reported again; resetReadFailureWarning() does the same for
    // reads.
    failureState().reported = false;
}

void setReadFailureHandler(ReadFailureHandler handler)
{
    readFailureState().handler = std::move(handler);
}

void resetReadFailureWarning()
{
    readFailureState().reported = false;
}

} // namespace Settings
