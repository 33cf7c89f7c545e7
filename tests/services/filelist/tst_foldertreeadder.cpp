#include "core/stepguard.h"
#include "services/filelist/filelistmodel.h"
#include "services/filelist/foldertreeadder.h"
#include "support/sandbox.h"
#include "support/scripteddialogs.h"

#include <QTimer>
#include <QtTest>

// The tree adder on its own: the list model, the dialogs and nothing of the window.
class TestFolderTreeAdder : public QObject
{
    Q_OBJECT

private slots:
    void addsWithOrWithoutTrailingSlash_data();
    void addsWithOrWithoutTrailingSlash();
    void abandonEndsEveryWalk();
};

void TestFolderTreeAdder::addsWithOrWithoutTrailingSlash_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("without") << "";
    QTest::newRow("one slash") << "/";
    QTest::newRow("two slashes") << "//";
}

void TestFolderTreeAdder::addsWithOrWithoutTrailingSlash()
{
    QFETCH(QString, suffix);
    Sandbox sandbox;
    const QString a = sandbox.writeFile(QStringLiteral("tree/a.png"));
    const QString b = sandbox.writeFile(QStringLiteral("tree/sub/b.png"));
    sandbox.writeFile(QStringLiteral("tree/~a.png"));
    ScriptedDialogs dialogs;
    StepGuard guard(dialogs);
    FileListModel list;
    FolderTreeAdder adder(list);
    QVERIFY(adder.addTree(guard, sandbox.path(QStringLiteral("tree")) + suffix, QStringLiteral("*.*")));
    QCOMPARE(list.texts(), (QStringList{a, b}));
    QVERIFY(dialogs.calls.isEmpty());
}

// Abandoning ends the walk under way and one that runs inside it (a folder dropped while a
// tree is added), and no walk starts afterwards.
void TestFolderTreeAdder::abandonEndsEveryWalk()
{
    Sandbox sandbox;
    for (int i = 0; i < 30; ++i)
        sandbox.writeFile(QStringLiteral("tree/f%1/a.png").arg(i));
    const QString tree = sandbox.path(QStringLiteral("tree"));
    ScriptedDialogs dialogs;
    StepGuard guard(dialogs);
    FileListModel list;
    FolderTreeAdder adder(list);

    bool innerAdded = true;
    QTimer::singleShot(0, &list, [&] {
        QTimer::singleShot(0, &list, [&] { adder.abandon(); });
        innerAdded = adder.addTree(guard, tree, QStringLiteral("*.*"));
    });
    QVERIFY(!adder.addTree(guard, tree, QStringLiteral("*.*")));
    QVERIFY(!innerAdded);
    QCOMPARE(list.count(), 0);

    QVERIFY(!adder.addTree(guard, tree, QStringLiteral("*.*")));
    QCOMPARE(list.count(), 0);
    QVERIFY(dialogs.calls.isEmpty());
}

QTEST_GUILESS_MAIN(TestFolderTreeAdder)
#include "tst_foldertreeadder.moc"
