#pragma once

#include "cwhatsapptranslate.h"

// Chats as one tab-separated document, one row per message, under a header row.
class PDEXPORT_EXPORT CWhatsapp2CSVTranslate final : public CWhatsappTranslate
{
public:
    explicit CWhatsapp2CSVTranslate(PRData *data);

protected:
    bool translateHeader(CIDataExporter *target, const QString &title) override;
    bool translateDataBefore(CIDataExporter *target) override;
    bool translateDataAfter(CIDataExporter *target) override;
    bool translateDataItem(CIDataExporter *target, PRWhatsappItem *item) override;

private:
    int m_attachmentCounter = 0;
};
