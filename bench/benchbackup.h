#pragma once

#include "benchcase.h"

// backup read, kind by kind, on a generated device folder: contacts (with a photo every tenth),
// calls, calendar events. The memory figure in the note is what reading held beyond the records.
namespace benchbackup {

BenchCase readCase(const QString &kind, const QList<int> &sizes);
// backup read of messages from an encrypted backup (key derivation aside), against the same
// backup unencrypted as the peer.
BenchCase encryptedReadCase(const QList<int> &sizes);
// backup info's count of conversations and messages, as a read gives them, against the plain
// count of the message table as the peer.
BenchCase infoCase(const QList<int> &sizes);
// One encrypted file of size MB decrypted into the output folder, as an attachment is.
BenchCase fileDecryptCase(const QList<int> &sizes);

} // namespace benchbackup
