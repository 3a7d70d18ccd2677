#pragma once

#include <QString>

struct MsgHandle
{
    qint64 id = 0;
    QString address;      // holds "@" for an e-mail address, else a phone number
    QString displayName;  // the matching address-book name; may be empty
};
