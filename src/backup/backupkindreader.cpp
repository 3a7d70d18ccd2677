/*
 * Gives the kind readers' abstract base its virtual destructor, out of line.
 */
#include "backupkindreader.h"

BackupKindReader::~BackupKindReader() = default;
