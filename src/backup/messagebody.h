#pragma once

#include "pdexport_global.h"

#include <QByteArray>
#include <QString>

// The text of a message body the phone keeps as an archived attributed string (typedstream):
// the first string after the NSString class name, its length in the archive's own encoding.
class PDEXPORT_EXPORT MessageBody
{
public:
    enum Status {
        Empty,      // no bytes: the message simply has no archived body
        Decoded,
        Damaged     // bytes that are not an archive, or one whose string cannot be found
    };

    // The text, empty unless the status is Decoded; never reads outside the bytes.
    static QString decode(const QByteArray &archive, Status *status = nullptr);
};
