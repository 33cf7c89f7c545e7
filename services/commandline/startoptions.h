#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

class QCommandLineParser;

// What the program was started to do, read from its command line before any application
// object exists, so that the modes without a window need no display:
//   vitrello [PATH…]                      the window, with the paths to add
//   vitrello --convert [--colour NAME|#RRGGBB|auto] [--tolerance N] [--background-only] [--soft-edges] [--trim]
//            (--output DIR [--keep-folders] | --beside) [--files-from FILE [-0]] [--json] [--skip-existing] [PATH…]
//   vitrello --help | --version
// Anything else is a usage error.
class StartOptions
{
    Q_DECLARE_TR_FUNCTIONS(StartOptions)

public:
    enum class Mode { Window, Convert, Help, Version, UsageError };

    // The command line as the system hands it over: the program, then its arguments.
    explicit StartOptions(const QStringList &arguments);
    // The arguments of main() as texts, decoded as file names are (see ByteNames).
    static QStringList fromMain(int argc, char *argv[]);

    Mode mode() const { return m_mode; }
    // Why the command line was refused (mode UsageError), one line.
    QString usageError() const { return m_usageError; }
    // The option descriptions printed by --help.
    static QString helpText();

    // The paths after the options, as typed (relative ones too); for the window the files and
    // folders to add, for --convert the files and folders to convert.
    QStringList paths() const { return m_paths; }

    // The choices of --convert. The colour is a colour index of the colour table, or
    // ColourTable::CustomIndex with customColour() as "#rrggbb" or "#rrrrggggbbbb", or found on
    // each file's border (automaticColour(), --colour auto).
    int colourIndex() const { return m_colourIndex; }
    QString customColour() const { return m_customColour; }
    bool automaticColour() const { return m_automaticColour; }
    int tolerance() const { return m_tolerance; }
    bool backgroundOnly() const { return m_backgroundOnly; }
    bool softEdges() const { return m_softEdges; }
    bool trim() const { return m_trim; }
    // Either the output folder as typed (--output), or empty with saveBeside() (--beside).
    QString outputFolder() const { return m_outputFolder; }
    bool saveBeside() const { return m_saveBeside; }
    // --keep-folders: the files of a folder are saved in the same folders below the output folder.
    bool keepFolders() const { return m_keepFolders; }
    // --files-from: a file that lists more paths to convert ("-" for standard input); empty
    // without. The paths in it are separated by line feeds, or with -0 by NUL bytes.
    QString filesFrom() const { return m_filesFrom; }
    bool nulSeparated() const { return m_nulSeparated; }
    // --json: one JSON object a line for every file and a last one for the run.
    bool json() const { return m_json; }
    // --skip-existing: a file whose result is there already, made from the file as it is now
    // with the same choices, is skipped.
    bool skipExisting() const { return m_skipExisting; }

private:
    void parse(const QStringList &arguments);
    bool readConvertOptions(const QCommandLineParser &parser);
    void refuse(const QString &why);

    Mode m_mode = Mode::Window;
    QString m_usageError;
    QStringList m_paths;
    int m_colourIndex = -1;
    QString m_customColour;
    bool m_automaticColour = false;
    int m_tolerance = 0;
    bool m_backgroundOnly = false;
    bool m_softEdges = false;
    bool m_trim = false;
    QString m_outputFolder;
    bool m_saveBeside = false;
    bool m_keepFolders = false;
    QString m_filesFrom;
    bool m_nulSeparated = false;
    bool m_json = false;
    bool m_skipExisting = false;
};
