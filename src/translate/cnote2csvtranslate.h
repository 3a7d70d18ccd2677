/*
 * Writes records as tab-separated lines, one per record, under a line of column names.
 */
#pragma once

#include "cnotetranslate.h"

class PDEXPORT_EXPORT CNote2CSVTranslate : public CNoteTranslate
{
public:
    explicit CNote2CSVTranslate(PRData *data);

    bool translate(CIDataExporter *target, const QString &title, int itemCount,
                   bool allItems) override;
};
