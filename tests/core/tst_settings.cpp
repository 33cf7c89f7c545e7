/*
 * Tests reading and writing the settings file and turning its stored text into typed values.
 * Sandbox points the settings file at a scratch folder, which Settings::fileName() must match, and
 * the file does not exist until something writes it. Each conversion helper returns a value or
 * throws StepError, and the data rows mark the throwing cases with -99 or "fails". The failure
 * tests install a handler that collects file and reason pairs, block writing or reading, and
 * expect one warning across repeated calls; the handler is removed before the checks so it never
 * outlives the list it appends to.
 */
#include "core/settings.h"
#include "core/steperror.h"
#include "support/sandbox.h"
#include "support/userpermissions.h"

#include <QFile>
#include <QSettings>
#include <QtTest>

#include <optional>

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void defaultsAndEmptyValues();
    void writesReachTheFileAtOnce();
    void truth_data();
    void truth();
    void colourIndex_data();
    void colourIndex();
    void tolerance_data();
    void tolerance();
    void customColour_data();
    void customColour();
    void failedWriteWarnsOnce();
    void failedReadWarnsOnce_data();
    void failedReadWarnsOnce();
};

void TestSettings::defaultsAndEmptyValues()
{
    Sandbox sandbox;
    QCOMPARE(Settings::fileName(), sandbox.settingsFile());
    QCOMPARE(Settings::ReadSetting(QLatin1String(Settings::Key::Extension), QStringLiteral("png")),
             QStringLiteral("png"));
    // Reading a missing key returns its default and does not create the file.
    QVERIFY(!QFile::exists(sandbox.settingsFile()));

    // A key written empty is present: its default no longer applies.
    Settings::WriteSetting(QLatin1String(Settings::Key::OutputFolder), QString());
    QCOMPARE(Settings::ReadSetting(QLatin1String(Settings::Key::OutputFolder), QStringLiteral("/default/")),
             QString());
    // The value is kept as written, leading dot and mixed case included.
    Settings::WriteSetting(QLatin1String(Settings::Key::Extension), QStringLiteral(".PnG"));
    QCOMPARE(Settings::ReadSetting(QLatin1String(Settings::Key::Extension), QStringLiteral("png")),
             QStringLiteral(".PnG"));
}

void TestSettings::writesReachTheFileAtOnce()
{
    Sandbox sandbox;
    // Nothing is flushed between these writes and the file read below, so each WriteSetting has to
    // save the file itself.
    Settings::WriteSetting(QLatin1String(Settings::Key::LastFolder), QStringLiteral("/home/ü/Bilder"));
    Settings::WriteSetting(QLatin1String(Settings::Key::Combo1), QStringLiteral("7"));

    // Another reader (a second copy of the program) sees the values in the file right away.
    QFile file(sandbox.settingsFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // Keys sit under one named section, which is why the QSettings read below puts that name
    // before the key.
    QVERIFY2(text.contains(QLatin1String("[Vitrello]")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("Combo1=7")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("LastFolder=")), qPrintable(text));

    QSettings other(sandbox.settingsFile(), QSettings::IniFormat);
    QCOMPARE(other.value(QStringLiteral("Vitrello/LastFolder")).toString(), QStringLiteral("/home/ü/Bilder"));
}

void TestSettings::truth_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("value");
    QTest::newRow("True") << "True" << true << true;
    QTest::newRow("False") << "False" << true << false;
    QTest::newRow("lower case") << "true" << true << true;
    QTest::newRow("zero") << "0" << true << false;
    QTest::newRow("one") << "1" << true << true;
    // Any number is accepted and every nonzero one, negative or fractional, is true; words other
    // than true or false, and the empty text, throw.
    QTest::newRow("minus one") << "-1" << true << true;
    QTest::newRow("fraction") << "0.5" << true << true;
    QTest::newRow("word") << "maybe" << false << false;
    QTest::newRow("empty") << "" << false << false;
}

void TestSettings::truth()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(bool, value);
    if (!valid) {
        QVERIFY_THROWS_EXCEPTION(StepError, Settings::toTruth(text));
        return;
    }
    QCOMPARE(Settings::toTruth(text), value);
    // fromTruth writes the capitalised words, so a value read from "1" is written back as "True".
    QCOMPARE(Settings::fromTruth(value), value ? QStringLiteral("True") : QStringLiteral("False"));
}

void TestSettings::colourIndex_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index"); // -99: the text fails
    // Valid indexes run from -1 to 17, so 18 and -2 throw.
    QTest::newRow("white") << "15" << 15;
    QTest::newRow("first") << "0" << 0;
    QTest::newRow("last") << "16" << 16;
    QTest::newRow("none") << "-1" << -1;
    QTest::newRow("custom") << "17" << 17;
    QTest::newRow("above") << "18" << -99;
    QTest::newRow("below") << "-2" << -99;
    QTest::newRow("word") << "White" << -99;
    QTest::newRow("empty") << "" << -99;
}

void TestSettings::colourIndex()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    if (index == -99)
        QVERIFY_THROWS_EXCEPTION(StepError, Settings::toColourIndex(text));
    else
        QCOMPARE(Settings::toColourIndex(text), index);
}

void TestSettings::tolerance_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("percent"); // -99: the text fails
    QTest::newRow("none") << "0" << 0;
    QTest::newRow("all") << "100" << 100;
    // Blanks around the number are allowed; anything but a whole number from 0 to 100 throws, a
    // fraction or a percent sign included.
    QTest::newRow("blanks around") << " 7 " << 7;
    QTest::newRow("above") << "101" << -99;
    QTest::newRow("below") << "-1" << -99;
    QTest::newRow("fraction") << "5.5" << -99;
    QTest::newRow("with the sign") << "5%" << -99;
    QTest::newRow("empty") << "" << -99;
}

void TestSettings::tolerance()
{
    QFETCH(QString, text);
    QFETCH(int, percent);
    if (percent == -99)
        QVERIFY_THROWS_EXCEPTION(StepError, Settings::toTolerance(text));
    else
        QCOMPARE(Settings::toTolerance(text), percent);
}

void TestSettings::customColour_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("colour"); // "fails": the text fails
    // A colour is "#" and then 6 or 12 hex digits, kept in lower case; 3, 8, 10 and 16 digits
    // throw, and the empty text stands for no colour yet.
    QTest::newRow("lower case") << "#3a7bd5" << "#3a7bd5";
    QTest::newRow("upper case, kept in lower") << "#3A7BD5" << "#3a7bd5";
    QTest::newRow("none yet") << "" << "";
    QTest::newRow("without #") << "3a7bd5" << "fails";
    QTest::newRow("short form") << "#37d" << "fails";
    QTest::newRow("with alpha") << "#3a7bd5ff" << "fails";
    QTest::newRow("16 bits a channel, kept in lower") << "#122D56879A9F" << "#122d56879a9f";
    QTest::newRow("16 bits with alpha") << "#122d56879a9fffff" << "fails";
    QTest::newRow("between the two forms") << "#122d56879a" << "fails";
    QTest::newRow("not hex") << "#3a7bdg" << "fails";
    QTest::newRow("a name") << "blue" << "fails";
    // The trailing line feed makes an otherwise valid colour throw.
    QTest::newRow("trailing line feed") << "#3a7bd5\n" << "fails";
}

void TestSettings::customColour()
{
    QFETCH(QString, text);
    QFETCH(QString, colour);
    if (colour == QLatin1String("fails"))
        QVERIFY_THROWS_EXCEPTION(StepError, Settings::toCustomColour(text));
    else
        QCOMPARE(Settings::toCustomColour(text), colour);
}

void TestSettings::failedWriteWarnsOnce()
{
    Sandbox sandbox;
    // A file stands where the config folder should be: no user, root included, can write there.
    sandbox.writeFile(QStringLiteral("blocked"));
    // The user-scope native settings path now runs through a plain file, so the settings file can
    // be neither created nor written.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, sandbox.path(QStringLiteral("blocked/config")));

    QStringList warnings;
    Settings::setWriteFailureHandler([&](const QString &file, const QString &reason) {
        warnings << file << reason;
    });
    Settings::WriteSetting(QLatin1String(Settings::Key::Combo1), QStringLiteral("3"));
    // The second write fails the same way but must not warn again.
    Settings::WriteSetting(QLatin1String(Settings::Key::Combo1), QStringLiteral("4"));
    Settings::setWriteFailureHandler(nullptr);

    QCOMPARE(warnings.size(), 2); // one warning: file and reason
    // The reported file lies under the moved config path, showing that the settings file follows
    // QSettings::setPath.
    QCOMPARE(warnings.at(0), sandbox.path(QStringLiteral("blocked/config/Kestrova.conf")));
    QVERIFY(!warnings.at(1).isEmpty());
}

void TestSettings::failedReadWarnsOnce_data()
{
    QTest::addColumn<QByteArray>("stored");  // the file's bytes
    QTest::addColumn<bool>("unreadable");    // no right to read it
    QTest::addColumn<QString>("reason");     // in the warning; empty: no warning
    QTest::addColumn<QString>("extension");  // the value read

    QTest::newRow("unreadable: the defaults") << QByteArray("[Vitrello]\nExtension=gif\n") << true
                                              << QStringLiteral("Permission denied") << QStringLiteral("png");
    // The section header lacks its closing bracket, yet the key below it is still read as gif, and
    // the reason is reported.
    QTest::newRow("malformed: what could be read") << QByteArray("[Vitrello\nExtension=gif\n") << false
                                                   << QStringLiteral("not in the settings format")
                                                   << QStringLiteral("gif");
    QTest::newRow("readable and well formed: no warning") << QByteArray("[Vitrello]\nExtension=gif\n") << false
                                                          << QString() << QStringLiteral("gif");
}

// A settings file that is there but cannot be read is said once, with the file and why; what
// could not be read is read as its default.
void TestSettings::failedReadWarnsOnce()
{
    QFETCH(QByteArray, stored);
    QFETCH(bool, unreadable);
    QFETCH(QString, reason);
    QFETCH(QString, extension);

    Sandbox sandbox;
    sandbox.writeFile(QStringLiteral("config/Kestrova.conf"), stored);
    std::optional<UserPermissions> permissions;
    if (unreadable) {
        // The owner may only write, so reading fails unless the process can override file
        // permissions.
        QVERIFY(QFile::setPermissions(sandbox.settingsFile(), QFile::WriteOwner));
        permissions.emplace();
        // apply gives up root's override; when it cannot, the read would succeed, so the row is
        // skipped.
        if (!permissions->apply())
            QSKIP("Running as root, and root's override of file permissions cannot be given up.");
    }
    QStringList warnings;
    Settings::setReadFailureHandler([&](const QString &file, const QString &why) { warnings << file << why; });
    // Two reads meet the same failure but only one warning is expected; Combo1 is in no row's
    // file, so the second read returns its default 15.
    const QString first = Settings::ReadSetting(QLatin1String(Settings::Key::Extension), QStringLiteral("png"));
    const QString second = Settings::ReadSetting(QLatin1String(Settings::Key::Combo1), QStringLiteral("15"));
    Settings::setReadFailureHandler(nullptr);
    // The UserPermissions object is destroyed here, before any comparison can end the test early.
    permissions.reset();

    QCOMPARE(first, extension);
    QCOMPARE(second, QStringLiteral("15"));
    if (reason.isEmpty()) {
        QCOMPARE(warnings, QStringList());
        return;
    }
    QCOMPARE(warnings.size(), 2); // one warning: file and reason
    QCOMPARE(warnings.at(0), sandbox.settingsFile());
    // The reason is checked by containment, not equality.
    QVERIFY2(warnings.at(1).contains(reason), qPrintable(warnings.at(1)));
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
