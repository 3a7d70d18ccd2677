/*
 * Writes records as text blocks of "name: value" parts, with a note's pieces below.
 */
#pragma once

#include "cnotetranslate.h"

class PDEXPORT_EXPORT CNote2TXTTranslate : public CNoteTranslate
{
public:
    explicit CNote2TXTTranslate(PRData *data);

    bool translate(CIDataExporter *target, const QString &title, int itemCount,
                   bool allItems) override;
};
