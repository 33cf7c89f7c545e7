#include "protocol/request.h"
#include "services/conversion/resultorigin.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

// The record of where a result came from, on real files: what passes for a result that carries
// it, and what the record leaves out so that machines sharing a network folder agree on it.
class TestResultOrigin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void carriedBy_data();
    void carriedBy();
    void sameOnEveryMachine();

private:
    static ResultOrigin origin(const QString &input, const char *colour = "white");
    QTemporaryDir m_dir;
};

ResultOrigin TestResultOrigin::origin(const QString &input, const char *colour)
{
    struct stat info = {};
    info.st_ino = 42;
    info.st_size = 1234;
    info.st_mtim = {1700000000, 5};
    info.st_ctim = {1700000001, 999999999};
    Request request;
    request.recipe.colour = colour;
    request.extension = "png";
    return ResultOrigin(input, info, request);
}

void TestResultOrigin::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QByteArray probe = QFile::encodeName(m_dir.filePath(QStringLiteral("probe")));
    QFile(m_dir.filePath(QStringLiteral("probe"))).open(QIODevice::WriteOnly);
    if (::setxattr(probe.constData(), "user.probe", "1", 1, 0) != 0)
        QSKIP("The file system of the temporary folder keeps no extended attributes of users.");
}

void TestResultOrigin::carriedBy_data()
{
    // What stands under the result's name: "file" (a picture's bytes), "empty", "link" (to such
    // a file), "folder" or "pipe"; and the attribute on it: "record" (written by writeOn),
    // "longer" (the record and one byte more), "shorter" (the record but its last byte),
    // "other" (another file's record), or none.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<bool>("switchedOff"); // the test switch for file systems without attributes
    QTest::addColumn<bool>("carried");

    QTest::newRow("a result with the record") << "file" << "record" << false << true;
    QTest::newRow("a result without a record") << "file" << QString() << false << false;
    QTest::newRow("a result with another file's record") << "file" << "other" << false << false;
    QTest::newRow("a longer record that starts alike") << "file" << "longer" << false << false;
    QTest::newRow("the record but its last byte") << "file" << "shorter" << false << false;
    QTest::newRow("an empty file with the record") << "empty" << "record" << false << false;
    QTest::newRow("a link to a result with the record") << "link" << "record" << false << false;
    QTest::newRow("a folder with the record") << "folder" << "record" << false << false;
    QTest::newRow("a pipe, never waited on") << "pipe" << QString() << false << false;
    QTest::newRow("the switch: no record is kept") << "file" << "record" << true << false;
}

void TestResultOrigin::carriedBy()
{
    QFETCH(QString, entry);
    QFETCH(QString, attribute);
    QFETCH(bool, switchedOff);
    QFETCH(bool, carried);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray folderPath = QFile::encodeName(dir.path());
    const QByteArray target = folderPath + "/target.png";
    const QByteArray result = folderPath + "/logo.png";
    const ResultOrigin record = origin(QStringLiteral("/srv/scans/a/logo\nnew line.png"));
    if (switchedOff)
        qputenv(ResultOrigin::NoAttributesVariable, "1");
    const auto restore = qScopeGuard([] { qunsetenv(ResultOrigin::NoAttributesVariable); });

    const QByteArray onDisk = entry == QLatin1String("link") ? target : result;
    if (entry == QLatin1String("folder")) {
        QVERIFY(::mkdir(onDisk.constData(), 0700) == 0);
    } else if (entry == QLatin1String("pipe")) {
        QVERIFY(::mkfifo(onDisk.constData(), 0600) == 0);
    } else {
        QFile file(QFile::decodeName(onDisk));
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (entry != QLatin1String("empty"))
            file.write("\x89PNG a picture");
    }
    if (entry == QLatin1String("link"))
        QVERIFY(::symlink(target.constData(), result.constData()) == 0);

    if (!attribute.isEmpty()) {
        const int file = ::open(onDisk.constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(file >= 0);
        const auto close = qScopeGuard([file] { ::close(file); });
        if (attribute == QLatin1String("record")) {
            QCOMPARE(record.writeOn(file), !switchedOff);
        } else {
            QByteArray value = record.record();
            if (attribute == QLatin1String("longer"))
                value += 'x';
            else if (attribute == QLatin1String("shorter"))
                value.chop(1);
            else
                value = origin(QStringLiteral("/srv/scans/b/logo.png")).record();
            QVERIFY(::fsetxattr(file, ResultOrigin::AttributeName, value.constData(), size_t(value.size()), 0) == 0);
        }
    }

    const int folder = ::open(folderPath.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(folder >= 0);
    QCOMPARE(record.isCarriedBy(folder, "logo.png"), carried);
    ::close(folder);
}

// Machines that see one network share at the same paths number its device each their own way:
// the record leaves the device out. Everything else tells results apart: the path, byte for
// byte, and the choices.
void TestResultOrigin::sameOnEveryMachine()
{
    struct stat one = {};
    one.st_dev = 41;
    one.st_ino = 7;
    struct stat other = one;
    other.st_dev = 97;
    Request request;
    request.recipe.colour = "white";
    const QString input = QStringLiteral("/srv/scans/logo.png");
    QCOMPARE(ResultOrigin(input, one, request).record(), ResultOrigin(input, other, request).record());

    QVERIFY(origin(QStringLiteral("/srv/scans/a\nb.png")).record()
            != origin(QStringLiteral("/srv/scans/a b.png")).record());
    QVERIFY(origin(input).record() != origin(input, "red").record());
    QVERIFY(origin(input).record().endsWith("\ninput=/srv/scans/logo.png"));
}

QTEST_GUILESS_MAIN(TestResultOrigin)
#include "tst_resultorigin.moc"
