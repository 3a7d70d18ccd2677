#pragma once

#include <QByteArray>
#include <QString>

class SyntheticBackup;

// Whole phones as the backup tests build them.
namespace PhoneBackups {

extern const QString kScript;

// A 4 x 4 green PNG, John's photo in everyKind.
QByteArray greenPng();
// A row or two of every kind read: two contacts (one with a photo) and a group, calls, an
// event, a conversation with John, a bookmark.
void everyKind(SyntheticBackup &made);
// Texts hostile everywhere they can be (markup, NUL, a lone surrogate, an attachment name that
// climbs) in messages, chats and notes, a locked note, and a conversation and a chat of
// longConversation messages.
void hostileTexts(SyntheticBackup &made, int longConversation);

} // namespace PhoneBackups
