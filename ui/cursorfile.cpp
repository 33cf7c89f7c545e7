/*
 * Turns a Windows pointer file into a QCursor: the 22-byte header tells a cursor from an icon,
 * then the reader decodes the whole file in that format, and the hot spot comes from a cursor's
 * header or an icon's centre.
 */
#include "ui/cursorfile.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QImageReader>
#include <QPixmap>
#include <QtEndian>

bool CursorFile::load(const QString &path, QCursor *cursor, QString *error)
{
    // Every failure returns through this, setting error only when the caller gave one.
    auto failed = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(file.errorString());
    const QByteArray head = file.read(22);
    if (head.size() < 22)
        return failed(QCoreApplication::translate("CursorFile", "The file is too short for a pointer picture."));
    const auto *bytes = reinterpret_cast<const uchar *>(head.constData());
    const quint16 kind = qFromLittleEndian<quint16>(bytes + 2); // 1 icon, 2 cursor
    // Reading the header moved the position to 22; the reader must start from byte 0.
    file.seek(0);
    QImageReader reader(&file, kind == 2 ? "cur" : "ico");
    const QImage image = reader.read();
    if (image.isNull())
        return failed(QCoreApplication::translate("CursorFile", "The file holds no pointer picture: %1")
                          .arg(reader.errorString()));
    // An icon has no hot spot: a 32 by 32 picture gets (16, 16).
    int hotX = image.width() / 2;
    int hotY = image.height() / 2;
    if (kind == 2) {
        hotX = qFromLittleEndian<quint16>(bytes + 10);
        hotY = qFromLittleEndian<quint16>(bytes + 12);
    }
    *cursor = QCursor(QPixmap::fromImage(image), hotX, hotY);
    return true;
}
