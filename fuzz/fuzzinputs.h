#pragma once

#include <QByteArray>

// What each fuzz target does with one input; the regression tests replay saved inputs the same way.
namespace fuzzinputs {

// Qt's application services (application folder, image plugins) want an application object;
// creates one unless the caller already has.
void startApplication();

void csvImport(const QByteArray &input);
void vcardImport(const QByteArray &input);
void phoneData(const QByteArray &input);
// The first byte picks the table-cell form; the rest is UTF-16, lone surrogates included. The
// text also goes through the linkifier, whose links must all be web or mail addresses.
void emoji(const QByteArray &input);
// Lines: rule text, start, end, rule end (ISO date-times), alarm seconds, all-day, title.
void calendar(const QByteArray &input);
// A property list, XML or binary.
void plist(const QByteArray &input);
// The bytes stand in for every database of a backup (address book, photos, calls, calendar,
// bookmarks, history), and every kind is read from them.
void backupDatabase(const QByteArray &input);
// A message body archive, decoded; then the same bytes as an edited message's summary list.
void messageBody(const QByteArray &input);
// A note body as stored: the bytes as they are, and gzip'd, so the fields are reached too.
void noteBody(const QByteArray &input);
// An encrypted backup's keybag, parsed, and unlocked when its counts are small enough.
void keybag(const QByteArray &input);
// The first byte picks the form: even, the rest is a file's ciphertext, decrypted with a fixed
// key as a file and as the index; odd, the rest is a database's plaintext, encrypted here and
// opened from memory as an encrypted backup's database is.
void encryptedFile(const QByteArray &input);
// A file from a phone's attachments, prepared for a page as the writers do; its size picks the
// name it comes under (a picture's, a sound's, a film's or none), so real files seed it whole.
void media(const QByteArray &input);

} // namespace fuzzinputs
