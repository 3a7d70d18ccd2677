/*
 * Creates and destroys messages using only the defaults in the class.
 */
#include "prwhatsappmsg.h"

PRWhatsappMsg::PRWhatsappMsg() = default;
PRWhatsappMsg::~PRWhatsappMsg() = default;
