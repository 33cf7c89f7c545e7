/*
 * Turns the command line into one mode and, for --convert, its choices. helpText() and parse()
 * each build a fresh QCommandLineParser through configure(), so the help lists exactly the options
 * that parsing accepts. parse() settles help and version first, then refuses conversion options
 * given without --convert, then checks how the options combine, and only then readConvertOptions()
 * checks colour and tolerance. Every refusal goes through refuse(), which sets UsageError with one
 * reason, and parsing stops there. Arguments arrive decoded by ByteNames, so a path keeps bytes
 * that are not UTF-8.
 */
#include "services/commandline/startoptions.h"

#include "core/colourtable.h"
#include "core/settings.h"
#include "protocol/converterlaunch.h"
#include "protocol/recipe.h"
#include "services/conversion/bytenames.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace {

const QString kConvert = QLatin1String(ConverterLaunch::ConvertOption);
const QString kColour = QStringLiteral("colour");
const QString kTolerance = QStringLiteral("tolerance");
const QString kOutput = QStringLiteral("output");
const QString kBeside = QStringLiteral("beside");
const QString kKeepFolders = QStringLiteral("keep-folders");
const QString kFilesFrom = QStringLiteral("files-from");
// A one-character name, so optionName() writes it with a single dash, as "-0".
const QString kNul = QStringLiteral("0");
const QString kJson = QStringLiteral("json");
const QString kSkipExisting = QStringLiteral("skip-existing");
const QString kBackgroundOnly = QStringLiteral("background-only");
const QString kSoftEdges = QStringLiteral("soft-edges");
const QString kTrim = QStringLiteral("trim");
// The colour the converter finds on each file's border.
const QString kAutomatic = QString::fromLatin1(Recipe::AutomaticColour);
const QString kHelp = QStringLiteral("help");
const QString kVersion = QStringLiteral("version");

// The English colour names, for the help and for the refusal of an unknown name: a script
// types the same names whatever the language of the machine it runs on.
QString colourNames()
{
    QStringList names;
    for (int index = 0; index < ColourTable::Count; ++index)
        names.append(ColourTable::name(index));
    return names.join(QLatin1String(", "));
}

// An option as it is typed: "-0", "--beside".
QString optionName(const QString &name)
{
    // Qt spells a one-character option with one dash and a longer one with two: "0" gives "-0",
    // "keep-folders" gives "--keep-folders".
    return (name.size() == 1 ? QLatin1String("-") : QLatin1String("--")) + name;
}

// Each option is declared under one of the constants above, which parse() later tests with
// isSet(); a second spelling given in the same declaration is the same option to the parser.
void configure(QCommandLineParser &parser)
{
    // "-help" is read as "--help", not as the letters h, e, l and p.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QCoreApplication::translate(
        "StartOptions",
        "Makes one colour transparent in image files.\n\n"
        "  vitrello [PATH…]\n"
        "      opens the window with these files and folders in its list;\n"
        "  vitrello --convert [--colour NAME|#RRGGBB|auto] [--tolerance N] [--background-only] [--soft-edges]\n"
        "           [--trim] (--output DIR [--keep-folders] | --beside)\n"
        "           [--files-from FILE [-0]] [--json] [--skip-existing] [PATH…]\n"
        "      converts them without a window and ends: exit code 0 when every file was converted\n"
        "      (or skipped), 1 when any failed, 2 for a command line it does not understand."));
    parser.addOption(QCommandLineOption(
        kConvert, QCoreApplication::translate("StartOptions",
                                              "Convert the files given and every file in the folders given and below "
                                              "them, without a window, and end. Names beginning with ~ (lock and "
                                              "backup files) are left out of folders and reported skipped; a file "
                                              "given by its own path is converted whatever its name. A file below a "
                                              "folder that cannot be read or named fails with its reason.")));
    // --color is the same option, so isSet(kColour) and value(kColour) see either spelling.
    parser.addOption(QCommandLineOption(
        {kColour, QStringLiteral("color")},
        QCoreApplication::translate("StartOptions", "The colour to make transparent: one of %1, #RRGGBB or #RRRRGGGGBBBB; "
                                                    "or auto, each file's own: the colour that covers at least half of "
                                                    "its border. White unless given.")
            .arg(colourNames()),
        QStringLiteral("NAME|#RRGGBB|auto")));
    parser.addOption(QCommandLineOption(
        kTolerance,
        QCoreApplication::translate("StartOptions", "How far a colour may lie from it and still become "
                                                    "transparent, in percent (0 to 100; 0, the default, is an "
                                                    "exact match)."),
        QStringLiteral("N")));
    parser.addOption(QCommandLineOption(
        kBackgroundOnly, QCoreApplication::translate("StartOptions", "Make transparent only what is connected to the "
                                                                     "border; the colour inside the subject stays.")));
    parser.addOption(QCommandLineOption(
        kSoftEdges, QCoreApplication::translate("StartOptions", "Take the colour out of the pixels at the edge, which "
                                                                "become partly transparent: no rim of the old "
                                                                "background stays.")));
    parser.addOption(QCommandLineOption(
        kTrim, QCoreApplication::translate("StartOptions", "Crop each result to what is not fully transparent.")));
    parser.addOption(QCommandLineOption(
        kOutput, QCoreApplication::translate("StartOptions", "Save the results in this existing folder."),
        QStringLiteral("DIR")));
    parser.addOption(QCommandLineOption(
        kBeside, QCoreApplication::translate("StartOptions", "Save each result in the folder of its original.")));
    parser.addOption(QCommandLineOption(
        kKeepFolders, QCoreApplication::translate("StartOptions", "With --output: save the files of a folder in the "
                                                                  "same folders below DIR as below that folder.")));
    parser.addOption(QCommandLineOption(
        kFilesFrom,
        QCoreApplication::translate("StartOptions", "Convert the files and folders listed in FILE too, one a line "
                                                    "(\"-\": read the list from standard input)."),
        QStringLiteral("FILE")));
    // -0 and --null are one option; the refusal message names it "-0", the first name.
    parser.addOption(QCommandLineOption(
        {kNul, QStringLiteral("null")},
        QCoreApplication::translate("StartOptions", "With --files-from: the paths in the list end with a NUL byte, "
                                                    "not a line feed (as find -print0 writes them).")));
    parser.addOption(QCommandLineOption(
        kJson, QCoreApplication::translate("StartOptions", "Report on standard output as JSON: one object a line for "
                                                           "every file as it is done, and a last one for the run.")));
    parser.addOption(QCommandLineOption(
        kSkipExisting,
        QCoreApplication::translate("StartOptions",
                                    "Skip a file whose result is there already and carries, in its extended "
                                    "attribute user.vitrello.source, the record of this file as it is now (its "
                                    "absolute path, inode, size, modification and change times) and of the same "
                                    "choices (colour, tolerance, --background-only, --soft-edges, --trim and the "
                                    "result's format). A result without exactly that record (made by hand, from "
                                    "another file or with other choices, or on a file system without extended "
                                    "attributes) is converted again.")));
    parser.addOption(QCommandLineOption({QStringLiteral("h"), kHelp},
                                        QCoreApplication::translate("StartOptions", "Show this help and end.")));
    parser.addOption(QCommandLineOption({QStringLiteral("v"), kVersion},
                                        QCoreApplication::translate("StartOptions", "Show the version and end.")));
    // The paths are the positional arguments; parse() takes all of them for either mode.
    parser.addPositionalArgument(
        QStringLiteral("PATH"),
        QCoreApplication::translate("StartOptions", "Image files, and folders whose files (with those of every "
                                                    "folder below) are taken."),
        QStringLiteral("[PATH…]"));
}

} // namespace

StartOptions::StartOptions(const QStringList &arguments)
{
    parse(arguments);
}

QStringList StartOptions::fromMain(int argc, char *argv[])
{
    QStringList arguments;
    // argv[0], the program, is kept as the first text, because QCommandLineParser::parse() takes
    // the first entry as the program name and skips it.
    for (int i = 0; i < argc; ++i)
        arguments.append(ByteNames::decode(QByteArray(argv[i])));
    return arguments;
}

QString StartOptions::helpText()
{
    // A parser of its own, so the help text needs neither a StartOptions nor an application
    // object.
    QCommandLineParser parser;
    configure(parser);
    return parser.helpText();
}

void StartOptions::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    configure(parser);
    // An unknown option or an option missing its value fails here; errorText() is the parser's
    // one-line reason.
    if (!parser.parse(arguments)) {
        refuse(parser.errorText());
        return;
    }
    // Help is checked before any combination of options, so "--convert --help" shows the help even
    // without --output. With both --help and --version, help wins.
    if (parser.isSet(kHelp)) {
        m_mode = Mode::Help;
        return;
    }
    if (parser.isSet(kVersion)) {
        m_mode = Mode::Version;
        return;
    }
    m_paths = parser.positionalArguments();
    if (!parser.isSet(kConvert)) {
        // Choices for a conversion given to the window would silently do nothing there.
        for (const QString &name : {kColour, kTolerance, kBackgroundOnly, kSoftEdges, kTrim, kOutput, kBeside,
                                    kKeepFolders, kFilesFrom, kNul, kJson, kSkipExisting}) {
            if (parser.isSet(name)) {
                refuse(tr("%1 belongs with --convert.").arg(optionName(name)));
                return;
            }
        }
        m_mode = Mode::Window;
        return;
    }
    // Exactly one of --output and --beside: both set and neither set are refused, each with its
    // own reason.
    const bool intoFolder = parser.isSet(kOutput);
    m_saveBeside = parser.isSet(kBeside);
    if (intoFolder == m_saveBeside) {
        refuse(intoFolder ? tr("Give either --output or --beside, not both.")
                          : tr("--convert needs --output DIR or --beside."));
        return;
    }
    // Results beside their originals are in their folders already.
    m_keepFolders = parser.isSet(kKeepFolders);
    if (m_keepFolders && m_saveBeside) {
        refuse(tr("--keep-folders belongs with --output, not with --beside."));
        return;
    }
    // values() returns every occurrence, so "--files-from a --files-from b" is refused instead of
    // one list silently winning.
    const QStringList lists = parser.values(kFilesFrom);
    if (lists.size() > 1) {
        refuse(tr("Give --files-from once."));
        return;
    }
    // Empty when --files-from is not given.
    m_filesFrom = lists.value(0);
    m_nulSeparated = parser.isSet(kNul);
    // -0 only tells how a list is separated, so without a list it means nothing.
    if (m_nulSeparated && lists.isEmpty()) {
        refuse(tr("-0 belongs with --files-from."));
        return;
    }
    // A list with no paths on the line is accepted, since all the paths may come from the list.
    if (m_paths.isEmpty() && lists.isEmpty()) {
        refuse(tr("--convert needs at least one file or folder, or --files-from FILE."));
        return;
    }
    m_json = parser.isSet(kJson);
    m_skipExisting = parser.isSet(kSkipExisting);
    // Empty with --beside, because --output is then not set.
    m_outputFolder = parser.value(kOutput);
    // Convert is set only when colour and tolerance are valid; otherwise refuse() has already set
    // UsageError.
    if (readConvertOptions(parser))
        m_mode = Mode::Convert;
}

bool StartOptions::readConvertOptions(const QCommandLineParser &parser)
{
    // Without a choice, those of a first start: white, an exact match. Nothing stored counts.
    m_colourIndex = Settings::Default::Combo1;
    m_tolerance = Settings::Default::Tolerance;
    if (parser.isSet(kColour)) {
        const QString colour = parser.value(kColour);
        // "auto" in any case (AUTO, Auto) only turns on the automatic colour; colourIndex keeps
        // its default.
        if (colour.compare(kAutomatic, Qt::CaseInsensitive) == 0) {
            m_automaticColour = true;
        } else if (ColourTable::isHexColour(colour)) {
            m_colourIndex = ColourTable::CustomIndex;
            m_customColour = colour.toLower();
        } else {
            // Anything else must be a colour name of the table; a negative index means no name
            // matched.
            m_colourIndex = ColourTable::indexOfName(colour);
            if (m_colourIndex < 0) {
                refuse(tr("Unknown colour \"%1\". Give one of %2, #RRGGBB, #RRRRGGGGBBBB or auto.").arg(colour, colourNames()));
                return false;
            }
        }
    }
    if (parser.isSet(kTolerance)) {
        const QString tolerance = parser.value(kTolerance);
        bool ok = false;
        // Read in base 10 only, so "0x10" or "12.5" fail. "150" parses but is out of range. Either
        // way the refusal quotes the text as typed.
        m_tolerance = tolerance.toInt(&ok, 10);
        if (!ok || m_tolerance < 0 || m_tolerance > 100) {
            refuse(tr("The tolerance must be a whole number from 0 to 100, not \"%1\".").arg(tolerance));
            return false;
        }
    }
    m_backgroundOnly = parser.isSet(kBackgroundOnly);
    m_softEdges = parser.isSet(kSoftEdges);
    m_trim = parser.isSet(kTrim);
    return true;
}

void StartOptions::refuse(const QString &why)
{
    // Each caller returns right after calling this, so the reason kept is the first problem found.
    m_mode = Mode::UsageError;
    m_usageError = why;
}
