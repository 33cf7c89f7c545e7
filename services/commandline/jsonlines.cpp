/*
 * Builds JSON lines by hand as UTF-8 bytes. string() turns a QString into a quoted JSON string,
 * escaping what JSON or a line reader could misread. fileLine() writes one object for each file,
 * with null for an absent output or reason, and summaryLine() writes the run's totals. Every line
 * ends in a newline.
 */
#include "services/commandline/jsonlines.h"

namespace {

void appendEscape(QByteArray &json, char16_t code)
{
    json += "\\u";
    json += QByteArray::number(code, 16).rightJustified(4, '0');
}

QByteArray stringOrNull(const QString &text)
{
    // A null QString becomes JSON null, while an empty but non-null one becomes "".
    return text.isNull() ? QByteArrayLiteral("null") : JsonLines::string(text);
}

const char *boolean(bool value)
{
    return value ? "true" : "false";
}

} // namespace

namespace JsonLines {

QByteArray string(const QString &text)
{
    QByteArray json;
    // Only a lower bound: escapes and multi-byte characters grow the array further.
    json.reserve(text.size() + 2);
    json += '"';
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar c = text.at(index);
        const char16_t code = c.unicode();
        switch (code) {
        case '"': json += "\\\""; continue;
        case '\\': json += "\\\\"; continue;
        case '\b': json += "\\b"; continue;
        case '\f': json += "\\f"; continue;
        case '\n': json += "\\n"; continue;
        case '\r': json += "\\r"; continue;
        case '\t': json += "\\t"; continue;
        default: break;
        }
        // A valid surrogate pair is encoded together as one four-byte UTF-8 character, and the
        // index skips its low half.
        if (c.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate()) {
            json += QString(text.constData() + index, 2).toUtf8();
            ++index;
        } else if (c.isSurrogate() || code < 0x20 || (code >= 0x7f && code < 0xa0) || code == 0x2028
                   || code == 0x2029) {
            // A lone code (a byte carried by ByteNames among them) has no UTF-8 form of its own.
            appendEscape(json, code);
        } else {
            // Any other single code, such as 'é', goes as its UTF-8 bytes; controls, 0x7f to 0x9f
            // and U+2028/U+2029 were escaped above.
            json += QString(c).toUtf8();
        }
    }
    json += '"';
    return json;
}

QByteArray fileLine(const QString &input, const QString &output, const char *status, const QString &reason,
                    bool savedAsPng)
{
    // status goes between quotes unescaped, so it must hold no quote or backslash.
    return "{\"input\":" + string(input) + ",\"output\":" + stringOrNull(output) + ",\"status\":\"" + status
           + "\",\"reason\":" + stringOrNull(reason) + ",\"savedAsPng\":" + boolean(savedAsPng) + "}\n";
}

QByteArray summaryLine(int converted, int failed, int skipped)
{
    // summaryLine(3, 1, 0) gives {"summary":true,"converted":3,"failed":1,"skipped":0} followed by
    // a newline.
    return "{\"summary\":true,\"converted\":" + QByteArray::number(converted) + ",\"failed\":"
           + QByteArray::number(failed) + ",\"skipped\":" + QByteArray::number(skipped) + "}\n";
}

} // namespace JsonLines
