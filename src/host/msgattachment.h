#pragma once

#include <QByteArray>
#include <QString>

struct MsgAttachment
{
    QString mimeType;
    QByteArray data;      // inline text (UTF-8) or preview image bytes
    QString previewPath;
    QString localPath;
};
