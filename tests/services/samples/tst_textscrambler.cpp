#include "services/samples/textscrambler.h"

#include <QtTest>

namespace {

const QString kKey = QStringLiteral("mossgate");

} // namespace

class TestTextScrambler : public QObject
{
    Q_OBJECT

private slots:
    void knownValues_data();
    void knownValues();
    void everyCodeAtEveryKeyPosition();
    void everyLatin1CharacterRoundTrips();
    void pathsInAnyScriptRoundTrip_data();
    void pathsInAnyScriptRoundTrip();
    void foreignCharactersInStoredText();
};

void TestTextScrambler::knownValues_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("scrambled");

    QTest::newRow("empty") << QString() << QString();
    // a + m = 97 + 109, b + o = 98 + 111, c + s = 99 + 115.
    QTest::newRow("abc") << QStringLiteral("abc") << QStringLiteral("\u00CE\u00D1\u00D6");
    // Sums of 256 and more wrap to 1..255: "ÿ" is the bytes C3 BF; 195 + 109 - 255 = 49 ("1"),
    // 191 + 111 - 255 = 47 ("/").
    QTest::newRow("utf-8 bytes, wrapping") << QStringLiteral("\u00FF") << QStringLiteral("1/");
    // The ninth character takes the key's first letter again.
    QTest::newRow("key repeats") << QStringLiteral("aaaaaaaaa")
                                 << QStringLiteral("\u00CE\u00D0\u00D4\u00D4\u00C8\u00C2\u00D5\u00C6\u00CE");
    // The separators of the list do not survive as themselves.
    QTest::newRow("slash and bar") << QStringLiteral("/|") << QStringLiteral("\u009C\u00EB");
}

void TestTextScrambler::knownValues()
{
    QFETCH(QString, plain);
    QFETCH(QString, scrambled);
    QCOMPARE(TextScrambler::ScrambleText(plain, kKey), scrambled);
    QCOMPARE(TextScrambler::UnscrambleText(scrambled, kKey), plain);
}

void TestTextScrambler::everyCodeAtEveryKeyPosition()
{
    // Each code 1..255 at each of the eight key positions, so every sum, wrapped or not, occurs.
    QByteArray plain;
    for (int code = 1; code <= 255; ++code)
        for (int position = 0; position < 8; ++position)
            plain.append(static_cast<char>(code));
    plain.append(static_cast<char>(7)); // one more, so the length is no multiple of the key
    const QByteArray key = kKey.toLatin1();

    const QByteArray scrambled = TextScrambler::scrambleCodes(plain, key);
    QCOMPARE(scrambled.size(), plain.size());
    QVERIFY(!scrambled.contains('\0'));
    QVERIFY(scrambled != plain);
    QCOMPARE(TextScrambler::unscrambleCodes(scrambled, key), plain);
}

void TestTextScrambler::everyLatin1CharacterRoundTrips()
{
    QString plain;
    for (int code = 1; code <= 255; ++code)
        plain.append(QChar(code));

    const QString scrambled = TextScrambler::ScrambleText(plain, kKey);
    // One scrambled character per byte of the UTF-8 form, each a code from 1 to 255.
    QCOMPARE(scrambled.size(), plain.toUtf8().size());
    for (const QChar ch : scrambled)
        QVERIFY2(ch.unicode() >= 1 && ch.unicode() <= 255, qPrintable(QString::number(ch.unicode())));
    QCOMPARE(TextScrambler::UnscrambleText(scrambled, kKey), plain);
}

void TestTextScrambler::pathsInAnyScriptRoundTrip_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("ascii") << QStringLiteral("/opt/vitrello/Samples/logo.png|/opt/vitrello/Samples/icon.gif");
    QTest::newRow("accents") << QStringLiteral("/home/zoë/Bilder/Größe ½.png");
    QTest::newRow("cyrillic") << QStringLiteral("/home/пользователь/Образцы/логотип.png");
    QTest::newRow("cjk") << QStringLiteral("/home/ユーザー/サンプル/图标.gif");
    QTest::newRow("emoji") << QStringLiteral("/tmp/🎨 art/😀.png");
    QTest::newRow("controls") << QStringLiteral("/tmp/a\tb\nc\x7f\u0085.png");
}

void TestTextScrambler::pathsInAnyScriptRoundTrip()
{
    QFETCH(QString, path);
    const QString scrambled = TextScrambler::ScrambleText(path, kKey);
    QCOMPARE(scrambled.size(), path.toUtf8().size());
    QCOMPARE(TextScrambler::UnscrambleText(scrambled, kKey), path);
}

void TestTextScrambler::foreignCharactersInStoredText()
{
    // Texts that never came from the scrambler (the "False" read when nothing was recorded,
    // an edited file with characters beyond Latin-1) unscramble to one piece that is no path.
    for (const QString &stored : {QStringLiteral("False"), QStringLiteral("\u4E2D\u6587/x")}) {
        const QString text = TextScrambler::UnscrambleText(stored, kKey);
        QVERIFY(!text.isEmpty());
        QVERIFY(!text.contains(QLatin1Char('|')));
        QVERIFY(!text.startsWith(QLatin1Char('/')));
    }
}

QTEST_APPLESS_MAIN(TestTextScrambler)
#include "tst_textscrambler.moc"
