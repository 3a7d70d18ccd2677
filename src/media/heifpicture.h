#pragma once

#include <QImage>
#include <QString>

// A HEIF picture (HEIC photo or sticker) decoded by libheif: the primary image with its
// rotation and mirroring applied, tiles joined, the alpha plane kept.
class HeifPicture
{
public:
    // False with a line saying why when the file cannot be decoded.
    static bool read(const QString &path, QImage &image, QString &problem);
    // The primary image's size and whether it has an alpha plane, without decoding it.
    static bool peek(const QString &path, QSize &size, bool &alpha, QString &problem);
};
