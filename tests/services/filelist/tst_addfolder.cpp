#include "core/appinfo.h"
#include "core/busystate.h"
#include "core/settings.h"
#include "services/filelist/addfilescommand.h"
#include "services/filelist/addfoldercommand.h"
#include "services/filelist/filelistmodel.h"
#include "services/filelist/foldertreeadder.h"
#include "support/deepchain.h"
#include "support/testhelpers.h"
#include "support/sandbox.h"
#include "support/scripteddialogs.h"

#include <QDir>
#include <QTimer>
#include <QtTest>

#include <unistd.h>

using namespace TestHelpers;

namespace {

const QString kPrompt = QStringLiteral(
    "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all doc files, etc.)");

// The command on the list model, the busy state and the scripted boxes, as the window builds
// it; the drop command shares its tree adder, as in the window.
struct Command
{
    ScriptedDialogs dialogs;
    FileListModel list;
    BusyState busy;
    FolderTreeAdder treeAdder{list};
    AddFolderCommand command{dialogs, busy, treeAdder};
    AddFilesCommand drop{list, dialogs, treeAdder};
};

// A tree of files with odd names; returns its folder.
QString makeTree(const Sandbox &sandbox)
{
    for (const char *file : {"tree/a.png", "tree/PHOTO.PNG", "tree/.dot.png", "tree/notes.txt", "tree/README",
                             "tree/~lock.png", "tree/sub/b.png", "tree/sub/~x.png", "tree/sub/deeper/c.gif",
                             "tree/sub/deeper/d.Png", "tree/日本 € “x”/e.png", "tree/what?/f.png",
                             "tree/ctl\x01name/g.png", "tree/.hidden/h.png"})
        sandbox.writeFile(QString::fromUtf8(file));
    const QString tree = sandbox.path(QStringLiteral("tree"));
    ::symlink(QFile::encodeName(tree).constData(), QFile::encodeName(tree + "/loop").constData());
    return tree;
}

} // namespace

class TestAddFolder : public QObject
{
    Q_OBJECT

private slots:
    void cancelAtExtension();
    void cancelAtPicker();
    void addsTree_data();
    void addsTree();
    void remembersAnswers();
    void pathLengthLimit();
    void listingFailure_data();
    void listingFailure();
    void abandonStops();
};

void TestAddFolder::cancelAtExtension()
{
    Sandbox sandbox;
    Command add;
    add.command.chooseAndAdd();

    const QList<ScriptedDialogs::Call> prompts = add.dialogs.callsOf(QStringLiteral("text"));
    QCOMPARE(prompts.size(), 1);
    QCOMPARE(prompts.first().title, AppInfo::applicationTitle());
    QCOMPARE(prompts.first().text, kPrompt);
    QCOMPARE(prompts.first().initial, QStringLiteral("png"));
    QVERIFY(add.dialogs.callsOf(QStringLiteral("folder")).isEmpty());
    QCOMPARE(stored(Settings::Key::Extension), QStringLiteral("<absent>"));
    QCOMPARE(stored(Settings::Key::LastFolder), QStringLiteral("<absent>"));
    QCOMPARE(add.list.count(), 0);
    QVERIFY(!add.busy.isBusy());
    QVERIFY(add.dialogs.messages().isEmpty());
}

void TestAddFolder::cancelAtPicker()
{
    Sandbox sandbox;
    Command add;
    add.dialogs.textAnswers << QStringLiteral(" .Gif");
    add.command.chooseAndAdd();

    const QList<ScriptedDialogs::Call> pickers = add.dialogs.callsOf(QStringLiteral("folder"));
    QCOMPARE(pickers.size(), 1);
    QCOMPARE(pickers.first().title, QStringLiteral("Please select folder:"));
    // Nothing picked before: the chooser opens at home, not in the program's working folder.
    QCOMPARE(pickers.first().initial, sandbox.path(QStringLiteral("home")));
    // The answer is kept exactly as typed, even though no folder was chosen.
    QCOMPARE(stored(Settings::Key::Extension), QStringLiteral(" .Gif"));
    QCOMPARE(stored(Settings::Key::LastFolder), QStringLiteral("<absent>"));
    QCOMPARE(add.list.count(), 0);
    QVERIFY(!add.busy.isBusy());
    QVERIFY(add.dialogs.messages().isEmpty());
}

void TestAddFolder::addsTree_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("expected");

    // In the order a file manager shows them: each folder's files by name, then its folders.
    QTest::newRow("*") << "*"
                       << QStringList{".dot.png", "a.png", "notes.txt", "PHOTO.PNG", "README", ".hidden/h.png",
                                      "sub/b.png", "sub/deeper/c.gif", "sub/deeper/d.Png", "what?/f.png",
                                      "日本 € “x”/e.png"};
    QTest::newRow("png") << "png"
                         << QStringList{".dot.png", "a.png", "PHOTO.PNG", ".hidden/h.png", "sub/b.png",
                                        "sub/deeper/d.Png", "what?/f.png", "日本 € “x”/e.png"};
    QTest::newRow("PNG") << "PNG"
                         << QStringList{".dot.png", "a.png", "PHOTO.PNG", ".hidden/h.png", "sub/b.png",
                                        "sub/deeper/d.Png", "what?/f.png", "日本 € “x”/e.png"};
    QTest::newRow("txt") << "txt" << QStringList{"notes.txt"};
    QTest::newRow("leading dot") << ".png" << QStringList{};
    QTest::newRow("no such extension") << "jpg" << QStringList{};
}

void TestAddFolder::addsTree()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, expected);

    Sandbox sandbox;
    const QString tree = makeTree(sandbox);
    Command add;
    add.list.append(QStringLiteral("/kept.png"));
    add.dialogs.textAnswers << answer;
    add.dialogs.folderAnswers << tree;

    // Events are handled during the walk, and the program is busy meanwhile.
    bool busyDuringWalk = false;
    QTimer::singleShot(0, &add.list, [&] { busyDuringWalk = add.busy.isBusy(); });
    add.command.chooseAndAdd();
    QVERIFY(busyDuringWalk);
    QVERIFY(!add.busy.isBusy());

    QStringList want{QStringLiteral("/kept.png")};
    for (const QString &path : expected)
        want << tree + QLatin1Char('/') + path;
    QCOMPARE(add.list.texts(), want);
    QCOMPARE(stored(Settings::Key::Extension), answer);
    QCOMPARE(stored(Settings::Key::LastFolder), tree);
    QVERIFY(add.dialogs.messages().isEmpty());
}

void TestAddFolder::remembersAnswers()
{
    Sandbox sandbox;
    sandbox.writeFile(QStringLiteral("pics/a.gif"));
    sandbox.writeFile(QStringLiteral("pics/b.png"));
    Command add;
    add.dialogs.textAnswers << QStringLiteral("gif") << QStringLiteral("gif");
    add.dialogs.folderAnswers << sandbox.path(QStringLiteral("pics/")) << sandbox.path(QStringLiteral("pics"));
    add.command.chooseAndAdd();
    add.command.chooseAndAdd();

    const QList<ScriptedDialogs::Call> prompts = add.dialogs.callsOf(QStringLiteral("text"));
    const QList<ScriptedDialogs::Call> pickers = add.dialogs.callsOf(QStringLiteral("folder"));
    QCOMPARE(prompts.at(1).initial, QStringLiteral("gif"));
    // The picker's answer is stored without its trailing "/", and offered again next time.
    QCOMPARE(pickers.at(1).initial, sandbox.path(QStringLiteral("pics")));
    // Running the command twice lists each file twice.
    const QString gif = sandbox.path(QStringLiteral("pics/a.gif"));
    QCOMPARE(add.list.texts(), (QStringList{gif, gif}));
}

void TestAddFolder::pathLengthLimit()
{
    Sandbox sandbox;
    const QString top = sandbox.makeFolder(QStringLiteral("deep"));
    const DeepChain chain(top, 4200 / 201 + 2);
    Command add;
    add.dialogs.textAnswers << QStringLiteral("*");
    add.dialogs.folderAnswers << top;
    add.command.chooseAndAdd();

    // Every file whose path the system can still name is added, from the top down; the
    // folders beyond the limit are left out without a message.
    QStringList expected;
    for (const QString &file : chain.files())
        if (QFile::encodeName(file).size() < 4096)
            expected << file;
    QVERIFY(expected.size() >= 10 && expected.size() < chain.files().size());
    QCOMPARE(add.list.texts(), expected);
    QVERIFY(add.dialogs.messages().isEmpty());
    QVERIFY(!add.busy.isBusy());
}

void TestAddFolder::listingFailure_data()
{
    QTest::addColumn<bool>("dropped");
    QTest::newRow("Add All File(s) In Folder") << false;
    QTest::newRow("dropped folder") << true;
}

// A folder that cannot be listed is reported once, with the command's location and the
// listing's line, and the command goes on. Here the folder is removed by another program
// while the walk lets events through: it has been found, but its files cannot be listed.
void TestAddFolder::listingFailure()
{
    QFETCH(bool, dropped);
    Sandbox sandbox;
    const QString folder = sandbox.makeFolder(QStringLiteral("pics"));
    sandbox.writeFile(QStringLiteral("pics/a.png"));
    const QString after = sandbox.writeFile(QStringLiteral("after.png"));
    Command add;
    auto removeFolder = [&] { QDir(folder).removeRecursively(); };

    const QString before = sandbox.writeFile(QStringLiteral("before.png"));
    if (dropped) {
        // The removal is set off as the dropped file ahead of the folder is added, so that it
        // runs while the folder is walked.
        QMetaObject::Connection trigger;
        trigger = connect(&add.list, &QAbstractItemModel::rowsInserted, &add.list, [&] {
            disconnect(trigger);
            QTimer::singleShot(0, &add.list, removeFolder);
        });
        add.drop.addDropped({before, folder, after});
    } else {
        add.dialogs.textAnswers << QStringLiteral("*");
        add.dialogs.folderAnswers << folder;
        QTimer::singleShot(0, &add.list, removeFolder);
        add.command.chooseAndAdd();
    }
    QVERIFY(!QFileInfo::exists(folder));

    const QStringList messages = add.dialogs.messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().section(QLatin1String("\r\r"), 0, 0),
             QStringLiteral("The folder %1 cannot be listed: No such file or directory\r\n"
                            "in Glassmere2021/08/31.Form1.PushButton3_Click at line 128")
                 .arg(folder));
    QCOMPARE(add.dialogs.callsOf(QStringLiteral("message")).first().title, QStringLiteral("Application Error"));
    const QStringList expected = dropped ? QStringList{before, after} : QStringList{};
    QCOMPARE(add.list.texts(), expected);
    QVERIFY(!add.busy.isBusy());
}

// The window's closing abandons the tree adder (tests/ui/tst_form1addfiles.cpp closes the
// window itself): the walk under way ends and adds nothing.
void TestAddFolder::abandonStops()
{
    Sandbox sandbox;
    for (int i = 0; i < 30; ++i)
        sandbox.writeFile(QStringLiteral("tree/f%1/a.png").arg(i));
    Command add;
    add.dialogs.textAnswers << QStringLiteral("*");
    add.dialogs.folderAnswers << sandbox.path(QStringLiteral("tree"));
    QTimer::singleShot(0, &add.list, [&] { add.treeAdder.abandon(); });
    add.command.chooseAndAdd();
    QCOMPARE(add.list.count(), 0);
    QVERIFY(!add.busy.isBusy());
}

QTEST_MAIN(TestAddFolder)
#include "tst_addfolder.moc"
