/*
 * Each row pairs an input and output path with the exact list ConverterArguments must return: the
 * program, the literal-filename define, the input, the transparent-white option, then the output.
 */
#include "services/conversion/converterarguments.h"

#include <QtTest>

// The converter's command line: names pass as they are, and none is taken for an option.
class TestConverterArguments : public QObject
{
    Q_OBJECT

private slots:
    void arguments_data();
    void arguments();
};

void TestConverterArguments::arguments_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("arguments");

    const QString c = QStringLiteral("/usr/bin/convert");
    const QString d = QStringLiteral("-define");
    const QString l = QStringLiteral("filename:literal=true");
    const QString t = QStringLiteral("-transparent");
    const QString w = QStringLiteral("white");
    QTest::newRow("plain") << "/p/a.png" << "/p/a_tr.png" << QStringList{c, d, l, "/p/a.png", t, w, "/p/a_tr.png"};
    QTest::newRow("quotes, $, blanks, line break stay as they are")
        << "/p/it's \"$(rm -rf x)\" `a`\nb.png" << "/o/%d [1].png"
        << QStringList{c, d, l, "/p/it's \"$(rm -rf x)\" `a`\nb.png", t, w, "/o/%d [1].png"};
    // Relative names starting with "-" gain a "./" prefix, so "-x.png" becomes "./-x.png".
    QTest::newRow("leading - is no option") << "-x.png" << "-x_tr.png" << QStringList{c, d, l, "./-x.png", t, w, "./-x_tr.png"};
    QTest::newRow("leading @ is no file list") << "@list.png" << "@o.png" << QStringList{c, d, l, "./@list.png", t, w, "./@o.png"};
    // A relative name holding a colon, and a hidden output name, get the same "./" prefix;
    // absolute paths in the earlier rows stay as given.
    QTest::newRow("relative coder prefix") << "png:a.png" << ".vitrello-1.png"
                                           << QStringList{c, d, l, "./png:a.png", t, w, "./.vitrello-1.png"};
}

void TestConverterArguments::arguments()
{
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(QStringList, arguments);
    // The program and colour match c and w in the data rows, so only input and output vary.
    QCOMPARE(ConverterArguments(QStringLiteral("/usr/bin/convert"), input, QStringLiteral("white"), output), arguments);
}

QTEST_GUILESS_MAIN(TestConverterArguments)
#include "tst_converterarguments.moc"
