#pragma once

#include "contactcsvwriter.h"

// The contact CSV shaped for Hotmail's contact import. Entries are picked by their standard
// label: the home phone is the first phone labelled "home", the car phone the second "mobile".
class Export2CSV_HotMail : public ContactCsvWriter
{
public:
    Export2CSV_HotMail(const QList<const IosContact *> &contacts,
                       const QMap<QString, qint64> &groups);
    ~Export2CSV_HotMail() override;

private:
    static ColumnWriterMap s_columnWriters;
};
