#pragma once

#include "contactcsvwriter.h"

// The contact CSV shaped for AOL's address book: five phone columns, each beside a type column
// with a fixed word, two e-mails, a business and a home address. Entries are picked by their
// standard label; a slot whose label is missing takes an entry no other slot claims.
class Export2csv_Aol : public ContactCsvWriter
{
public:
    Export2csv_Aol(const QList<const IosContact *> &contacts, const QMap<QString, qint64> &groups);
    ~Export2csv_Aol() override;

private:
    static ColumnWriterMap s_columnWriters;
};
