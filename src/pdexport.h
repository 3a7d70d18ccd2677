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
#include "job/backupexport.h"

#include "host/ccommonutils.h"
#include "host/ioscontact.h"
#include "host/log.h"
#include "host/msgsession.h"
#include "host/nxcurlwrapper.h"
#include "host/prcalendaritem.h"
#include "host/prdata.h"
#include "host/prnoteitem.h"
#include "host/prsafaribookmarkitem.h"
#include "host/prwhatsappitem.h"
#include "host/utils.h"
