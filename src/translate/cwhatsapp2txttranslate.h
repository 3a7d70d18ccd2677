#pragma once

#include "cwhatsapptranslate.h"

// Chats as one text document, one block per message with an empty line between blocks.
class PDEXPORT_EXPORT CWhatsapp2TXTTranslate final : public CWhatsappTranslate
{
public:
    explicit CWhatsapp2TXTTranslate(PRData *data);

protected:
    bool translateHeader(CIDataExporter *target, const QString &title) override;
    bool translateDataBefore(CIDataExporter *target) override;
    bool translateDataAfter(CIDataExporter *target) override;
    bool translateDataItem(CIDataExporter *target, PRWhatsappItem *item) override;

private:
    int m_attachmentCounter = 0;
};
