#pragma once

// Everything a host needs: the entry classes, the exported targets and translators, and the
// host records they take.

#include "pdexport_global.h"

#include "frame/datatypes.h"
#include "frame/dataexporter.h"
#include "frame/dataimporter.h"
#include "frame/smsdataexporter.h"
#include "frame/whatsappdataexporter.h"
#include "output/chtmlexporter.h"
#include "output/cidataexporter.h"
#include "output/cplainfileexporter.h"
#include "translate/ccalendar2icstranslate.h"
#include "translate/cnote2csvtranslate.h"
#include "translate/cnote2txttranslate.h"
#include "translate/cnotetranslate.h"
#include "translate/cwhatsapp2csvtranslate.h"
#include "translate/cwhatsapp2htmltranslate.h"
#include "translate/cwhatsapp2txttranslate.h"
#include "translate/cwhatsapptranslate.h"
#include "emoji/emojihelper.h"

#include "frame/host/ccommonutils.h"
#include "frame/host/ioscontact.h"
#include "frame/host/log.h"
#include "frame/host/msgsession.h"
#include "frame/host/nxcurlwrapper.h"
#include "frame/host/prcalendaritem.h"
#include "frame/host/prdata.h"
#include "frame/host/prnoteitem.h"
#include "frame/host/prsafaribookmarkitem.h"
#include "frame/host/prwhatsappitem.h"
#include "frame/host/utils.h"
