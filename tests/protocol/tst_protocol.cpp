/*
 * Tests the text the program and its converter exchange: Request and Reply each encode to a first
 * word followed by key=value lines, and decode returns an empty optional and fills a reason string
 * when it refuses a text. The round-trip tests encode a value, decode it and compare it field by
 * field; the lines tests pin the exact bytes and order; the bad-input tests check that decode
 * refuses and that the reason contains a given phrase. The last test checks that an over-long
 * reply message is cut on a UTF-8 character boundary so the whole reply fits
 * ConverterProtocol::MaximumMessage.
 */
#include "protocol/protocol.h"
#include "protocol/recipe.h"
#include "protocol/reply.h"
#include "protocol/request.h"

#include <QtTest>

#include <optional>
#include <string>

// Registered so that Request and Reply can be QTest data columns.
Q_DECLARE_METATYPE(Request)
Q_DECLARE_METATYPE(Reply)

namespace {

// Only colour and tolerance are set; requestLines shows the other fields' defaults encode as 0
// flags, an empty extension and no frame line.
Request request(const char *colour, double tolerance = 0)
{
    Request request;
    request.recipe.colour = colour;
    request.recipe.tolerance = tolerance;
    return request;
}

// A successful reply that carries only its frame count.
Reply reply(std::size_t frames)
{
    return Reply::success(frames);
}

// Turns encoded text into QByteArray, so that QCOMPARE prints it and contains() can search it.
QByteArray bytes(const std::string &text)
{
    return QByteArray::fromStdString(text);
}

} // namespace

// What the program asks of its converter and what the converter answers: every field is written
// and read back as it was, the lines carry the names both sides know, and a text that is no
// request or reply is refused with the reason.
class TestProtocol : public QObject
{
    Q_OBJECT

private slots:
    void requestRoundTrip_data();
    void requestRoundTrip();
    void requestLines();
    void requestDefaults();
    void badRequests_data();
    void badRequests();
    void replyRoundTrip_data();
    void replyRoundTrip();
    void replyLines_data();
    void replyLines();
    void badReplies_data();
    void badReplies();
    void longReplyIsCut();
};

void TestProtocol::requestRoundTrip_data()
{
    QTest::addColumn<Request>("sent");

    QTest::newRow("plain white") << request("white");
    // Mixed-case hex is kept as given: the round trip compares the colour exactly.
    Request every = request("#3A7bd5", 12.5);
    every.recipe.backgroundOnly = true;
    every.recipe.softEdges = true;
    every.recipe.trim = true;
    every.extension = "png";
    every.frame = 2;
    QTest::newRow("every field") << every;
    Request automatic = request(Recipe::AutomaticColour, 10);
    automatic.recipe.softEdges = true;
    QTest::newRow("automatic colour, soft edges alone") << automatic;
    Request onlyBackground = request("white");
    onlyBackground.recipe.backgroundOnly = true;
    QTest::newRow("only the background") << onlyBackground;
    Request trim = request("black", 100);
    trim.recipe.trim = true;
    QTest::newRow("trim, the whole range") << trim;
    // A tiny fraction must survive the decimal text exactly, since the tolerance is compared with
    // no margin.
    QTest::newRow("a tolerance of a tiny fraction") << request("white", 1e-5);
    // A third has no exact decimal form, so the encoding must write enough digits to read back the
    // very same double.
    QTest::newRow("a tolerance no decimal text holds exactly") << request("white", 100.0 / 3);
    // Four hex digits a channel, twelve in all, is accepted as well as six.
    QTest::newRow("16-bit hex") << request("#ffffeeeedddd", 0.1);
    // The longest colour accepted; badRequests refuses one of 65.
    QTest::newRow("a colour of 64 characters") << request(std::string(64, 'a').c_str());
    Request frameZero = request("red");
    // Frame 0 is a frame that is present, unlike the absent frame of requestDefaults, and must
    // stay so.
    frameZero.frame = 0;
    frameZero.extension = "png64";
    QTest::newRow("frame 0") << frameZero;
    Request farFrame = request("red");
    farFrame.frame = 9999;
    QTest::newRow("a far frame") << farFrame;
}

void TestProtocol::requestRoundTrip()
{
    QFETCH(Request, sent);

    std::string problem;
    // problem receives the reason should decode refuse, and is printed as the failure message.
    const std::optional<Request> received = Request::decode(sent.encode(), problem);
    QVERIFY2(received, problem.c_str());
    QCOMPARE(received->recipe.colour, sent.recipe.colour);
    QCOMPARE(received->recipe.tolerance, sent.recipe.tolerance); // exactly, not nearly
    QCOMPARE(received->recipe.backgroundOnly, sent.recipe.backgroundOnly);
    QCOMPARE(received->recipe.softEdges, sent.recipe.softEdges);
    QCOMPARE(received->recipe.trim, sent.recipe.trim);
    // Whole-recipe equality as well, which catches any field the checks above do not compare.
    QVERIFY(received->recipe == sent.recipe);
    // The automatic colour is simply the colour "auto", both when set and when read.
    QCOMPARE(received->recipe.automaticColour(), sent.recipe.colour == "auto");
    QCOMPARE(received->extension, sent.extension);
    QCOMPARE(received->frame, sent.frame);
}

// The lines a converter of the same version reads: these names, these values, this order.
void TestProtocol::requestLines()
{
    Request sent = request(Recipe::AutomaticColour, 7.5);
    sent.recipe.backgroundOnly = true;
    sent.recipe.trim = true;
    sent.extension = "webp";
    sent.frame = 1;
    QCOMPARE(bytes(sent.encode()), QByteArray("convert\n"
                                              "colour=auto\n"
                                              "tolerance=7.5\n"
                                              "background-only=1\n"
                                              "soft-edges=0\n"
                                              "trim=1\n"
                                              "extension=webp\n"
                                              "frame=1\n"));
    // Without a frame no frame line is written, while the empty extension still is.
    QCOMPARE(bytes(request("white").encode()),
             QByteArray("convert\ncolour=white\ntolerance=0\nbackground-only=0\nsoft-edges=0\ntrim=0\nextension=\n"));
    // A line break in a value cannot start a line of its own.
    Request broken = request("white\nframe=3");
    // Were the line feed written as it is, "frame=3" would stand as a line of its own; only its
    // absence is checked here.
    QVERIFY(!bytes(broken.encode()).contains("\nframe="));
}

// What a request leaves out is the plain key on every frame, in the input's own format; the
// last line may end without a line feed.
void TestProtocol::requestDefaults()
{
    std::string problem;
    // The last line has no line feed and is still read.
    const std::optional<Request> received = Request::decode("convert\ncolour=white", problem);
    QVERIFY2(received, problem.c_str());
    QCOMPARE(received->recipe.colour, std::string("white"));
    QCOMPARE(received->recipe.tolerance, 0.0);
    QVERIFY(!received->recipe.backgroundOnly);
    QVERIFY(!received->recipe.softEdges);
    QVERIFY(!received->recipe.trim);
    QVERIFY(!received->recipe.automaticColour());
    QCOMPARE(received->extension, std::string());
    // No frame line leaves the frame absent, not 0.
    QVERIFY(!received->frame);
}

void TestProtocol::badRequests_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("problem"); // a part of the reason given

    // An empty text fails the first check, the first word.
    QTest::newRow("empty") << QByteArray("") << QByteArray("does not begin with \"convert\"");
    QTest::newRow("another word") << QByteArray("transparent\ncolour=white\n") << QByteArray("but with \"transparent\"");
    QTest::newRow("no colour") << QByteArray("convert\ntolerance=5\n") << QByteArray("names no colour");
    QTest::newRow("an empty colour") << QByteArray("convert\ncolour=\n") << QByteArray("is no colour name");
    QTest::newRow("an expression") << QByteArray("convert\ncolour=rgb(1,2,3)\n") << QByteArray("is no colour name");
    // A colour is a name or # with hex digits, so brackets, commas or @ make the value no colour.
    QTest::newRow("a file name") << QByteArray("convert\ncolour=@/etc/passwd\n") << QByteArray("is no colour name");
    QTest::newRow("a bare #") << QByteArray("convert\ncolour=#\n") << QByteArray("is no colour name");
    // One past the 64 characters accepted in the round trip.
    QTest::newRow("a colour of 65 characters") << "convert\ncolour=" + QByteArray(65, 'a') + '\n'
                                               << QByteArray("is no colour name");
    QTest::newRow("the old name of the tolerance") << QByteArray("convert\ncolour=white\nfuzz=5\n")
                                                  << QByteArray("\"fuzz\" is unknown");
    // 100 is accepted (see the trim row of the round trip); 100.5 is just past the range.
    QTest::newRow("a tolerance over 100") << QByteArray("convert\ncolour=white\ntolerance=100.5\n")
                                         << QByteArray("no number from 0 to 100");
    QTest::newRow("a negative tolerance") << QByteArray("convert\ncolour=white\ntolerance=-1\n")
                                         << QByteArray("no number from 0 to 100");
    // 1e400 does not fit a double, and is refused with the range's words.
    QTest::newRow("a huge tolerance") << QByteArray("convert\ncolour=white\ntolerance=1e400\n")
                                     << QByteArray("no number from 0 to 100");
    QTest::newRow("nan") << QByteArray("convert\ncolour=white\ntolerance=nan\n") << QByteArray("no number from 0 to 100");
    // The whole value must be a number: a trailing % makes it none.
    QTest::newRow("a tolerance with a unit") << QByteArray("convert\ncolour=white\ntolerance=5%\n")
                                            << QByteArray("no number from 0 to 100");
    QTest::newRow("an empty tolerance") << QByteArray("convert\ncolour=white\ntolerance=\n")
                                       << QByteArray("no number from 0 to 100");
    // Flags accept exactly "0" or "1": 2, a word, an empty value and a trailing blank all fail.
    QTest::newRow("background-only 2") << QByteArray("convert\ncolour=white\nbackground-only=2\n")
                                       << QByteArray("neither 0 nor 1");
    QTest::newRow("soft-edges as a word") << QByteArray("convert\ncolour=white\nsoft-edges=true\n")
                                          << QByteArray("neither 0 nor 1");
    QTest::newRow("an empty trim") << QByteArray("convert\ncolour=white\ntrim=\n") << QByteArray("neither 0 nor 1");
    QTest::newRow("trim with a blank") << QByteArray("convert\ncolour=white\ntrim=1 \n") << QByteArray("neither 0 nor 1");
    // A path or capitals make the extension refused, while "png64" passes in the round trip.
    QTest::newRow("an extension with a path") << QByteArray("convert\ncolour=white\nextension=../png\n")
                                             << QByteArray("is no extension");
    QTest::newRow("an extension in capitals") << QByteArray("convert\ncolour=white\nextension=PNG\n")
                                             << QByteArray("is no extension");
    // A frame is digits only: neither - nor + is taken.
    QTest::newRow("a negative frame") << QByteArray("convert\ncolour=white\nframe=-1\n")
                                      << QByteArray("is no frame number");
    QTest::newRow("a frame with a sign") << QByteArray("convert\ncolour=white\nframe=+1\n")
                                         << QByteArray("is no frame number");
    QTest::newRow("an unknown key") << QByteArray("convert\ncolour=white\nsize=3\n") << QByteArray("\"size\" is unknown");
    // A repeated key is refused, not overwritten by the later value.
    QTest::newRow("a key twice") << QByteArray("convert\ncolour=white\ncolour=red\n") << QByteArray("comes twice");
    QTest::newRow("a line without =") << QByteArray("convert\ncolour=white\nplease\n") << QByteArray("has no \"=\"");
    // An empty line counts as a line without "=", while a missing line feed at the end is allowed.
    QTest::newRow("an empty line") << QByteArray("convert\ncolour=white\n\n") << QByteArray("has no \"=\"");
}

void TestProtocol::badRequests()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, problem);

    std::string reason;
    const std::optional<Request> received = Request::decode(text.toStdString(), reason);
    QVERIFY(!received);
    // Only a part of the reason is required, so its other words may change.
    QVERIFY2(bytes(reason).contains(problem), reason.c_str());
}

void TestProtocol::replyRoundTrip_data()
{
    QTest::addColumn<Reply>("sent");

    QTest::newRow("done, one frame") << reply(1);
    // Zero frames is still a success that round-trips.
    QTest::newRow("done, no frame") << reply(0);
    QTest::newRow("done, the colour found") << reply(12).withColour("#fefefe");
    QTest::newRow("not a picture") << Reply::failure(ConverterProtocol::NotAPicture);
    // A failure can carry frames and a format besides its reason.
    QTest::newRow("too many frames") << Reply::failure(ConverterProtocol::TooManyFrames).withFrames(3).withFormat("PNG");
    QTest::newRow("no background colour") << Reply::failure(ConverterProtocol::NoBackgroundColour);
    QTest::newRow("the library's words, with = and UTF-8")
        << Reply::failure(ConverterProtocol::LibraryError).withMessage("improper image header = ‘bad’ ü");
    // A default Reply with only a message round-trips too.
    QTest::newRow("words without a reason") << Reply().withMessage("something");
}

void TestProtocol::replyRoundTrip()
{
    QFETCH(Reply, sent);

    std::string problem;
    const std::optional<Reply> received = Reply::decode(sent.encode(), problem);
    QVERIFY2(received, problem.c_str());
    QCOMPARE(received->done, sent.done);
    QCOMPARE(received->frames, sent.frames);
    QCOMPARE(received->reason, sent.reason);
    QCOMPARE(received->message, sent.message);
    QCOMPARE(received->format, sent.format);
    QCOMPARE(received->colour, sent.colour);
}

void TestProtocol::replyLines_data()
{
    QTest::addColumn<Reply>("sent");
    QTest::addColumn<QByteArray>("text");

    // Lines come in a fixed order; a failure writes frames before reason and format after it.
    QTest::newRow("done") << reply(1) << QByteArray("done\nframes=1\n");
    QTest::newRow("done, the colour found") << reply(1).withColour("#00ff00")
                                           << QByteArray("done\nframes=1\ncolour=#00ff00\n");
    QTest::newRow("failed") << Reply::failure(ConverterProtocol::NoBackgroundColour)
                            << QByteArray("failed\nreason=no-background-colour\n");
    QTest::newRow("failed, more lines") << Reply::failure(ConverterProtocol::TooManyFrames).withFrames(4).withFormat("JPEG")
                                        << QByteArray("failed\nframes=4\nreason=too-many-frames\nformat=JPEG\n");
    // Each line-break character becomes one blank, so "\r\n" gives two: "one\ntwo\r\nthree" reads
    // "one two  three".
    QTest::newRow("line breaks in words") << Reply::failure(ConverterProtocol::ReadError).withMessage("one\ntwo\r\nthree")
                                          << QByteArray("failed\nreason=read-error\nmessage=one two  three\n");
}

void TestProtocol::replyLines()
{
    QFETCH(Reply, sent);
    QFETCH(QByteArray, text);

    QCOMPARE(bytes(sent.encode()), text);
}

void TestProtocol::badReplies_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("problem");

    // The first word must be done or failed; the empty text has neither.
    QTest::newRow("empty") << QByteArray("") << QByteArray("neither \"done\" nor \"failed\"");
    QTest::newRow("another word") << QByteArray("finished\nframes=1\n") << QByteArray("but with \"finished\"");
    QTest::newRow("frames no number") << QByteArray("done\nframes=one\n") << QByteArray("no number of frames");
    QTest::newRow("negative frames") << QByteArray("done\nframes=-1\n") << QByteArray("no number of frames");
    // A count too big for any integer is refused, not wrapped around.
    QTest::newRow("frames too many for any count") << QByteArray("done\nframes=99999999999999999999999\n")
                                                  << QByteArray("no number of frames");
    QTest::newRow("a colour that is no colour") << QByteArray("done\nframes=1\ncolour=rgb(1,2,3)\n")
                                               << QByteArray("no colour");
    QTest::newRow("an unknown key") << QByteArray("done\nframes=1\nsize=3\n") << QByteArray("\"size\" is unknown");
    // A repeated key is refused in a reply as in a request.
    QTest::newRow("a key twice") << QByteArray("failed\nreason=a\nreason=b\n") << QByteArray("comes twice");
    QTest::newRow("a line without =") << QByteArray("done\nframes=1\nhello\n") << QByteArray("has no \"=\"");
}

void TestProtocol::badReplies()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, problem);

    std::string reason;
    const std::optional<Reply> received = Reply::decode(text.toStdString(), reason);
    QVERIFY(!received);
    QVERIFY2(bytes(reason).contains(problem), reason.c_str());
}

// Words longer than a message may be are cut to fit, never inside a character, and the reply
// still reads back with its reason.
void TestProtocol::longReplyIsCut()
{
    // One byte and then characters of two, so a cut at any byte count may fall inside one.
    std::string words = "x";
    // One byte and then two-byte characters stop the loop at the first length above
    // MaximumMessage, always odd: 1, 3, 5 and so on.
    while (words.size() <= std::size_t(ConverterProtocol::MaximumMessage))
        words += "\u00fc";
    // The format line must survive the cut of the message.
    const Reply sent = Reply::failure(ConverterProtocol::LibraryError).withFormat("PNG").withMessage(words);
    const std::string text = sent.encode();
    // The whole encoded reply fits, not just its message.
    QVERIFY(text.size() <= std::size_t(ConverterProtocol::MaximumMessage));
    // The cut keeps the final line feed, so the last line is complete.
    QCOMPARE(text.back(), '\n');
    std::string problem;
    const std::optional<Reply> received = Reply::decode(text, problem);
    QVERIFY2(received, problem.c_str());
    QCOMPARE(received->reason, std::string(ConverterProtocol::LibraryError));
    QCOMPARE(received->format, std::string("PNG"));
    // More than half the limit is kept, so the cut shortens the message rather than dropping it.
    QVERIFY(received->message.size() > std::size_t(ConverterProtocol::MaximumMessage) / 2);
    // What came back is a prefix of the words sent.
    QVERIFY(words.compare(0, received->message.size(), received->message) == 0);
    // Decoding to QString and back gives the same bytes only when no character is cut in half at
    // the end.
    QVERIFY(QString::fromUtf8(QByteArray::fromStdString(received->message)).toUtf8() == bytes(received->message));
}

// The protocol tests run without any application object.
QTEST_APPLESS_MAIN(TestProtocol)
#include "tst_protocol.moc"
