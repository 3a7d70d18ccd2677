#pragma once

#include <QImage>
#include <QString>

// One piece of a note body, read field by field in this order.
struct NotePiece
{
    enum Kind { Text = 0, Image = 1 };

    int kind = Text;
    QString text;           // the text, or the image file path
    QString attachmentName;
    QString sourcePath;     // may be empty
    QImage thumbnail;
};
