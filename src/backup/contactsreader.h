#pragma once

#include "backupkindreader.h"

#include <QString>

class IosContactProperty;

// The address book: people with every member IosContact has, labels in the record's words,
// groups, and each person's photo (full size, else the thumbnail).
class PDEXPORT_EXPORT ContactsReader : public BackupKindReader
{
public:
    qint64 count(BackupReader &reader) override;
    BackupReader::KindCount tally(BackupReader &reader) override;
    bool read(BackupReader &reader, BackupContents &contents) override;

    // Stores a label as the phone keeps it: "_$!<Mobile>!$_" becomes "mobile", plain text other
    // than "iPhone" becomes the custom label beside "other", NULL becomes "other".
    static void setLabel(IosContactProperty &property, const QString &stored, bool isNull);
    // Whether the bytes start like a picture the phone stores (JPEG, PNG, GIF, HEIC).
    static bool looksLikePicture(const QByteArray &bytes);
};
