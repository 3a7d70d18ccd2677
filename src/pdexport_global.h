/*
 * Exports marked classes while the library is built, imports them elsewhere.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(PDEXPORT_BUILDING)
#  define PDEXPORT_EXPORT Q_DECL_EXPORT
#else
#  define PDEXPORT_EXPORT Q_DECL_IMPORT
#endif
