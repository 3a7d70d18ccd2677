#pragma once

#include <QString>

class SyntheticBackup;

// Backups with something in them, as the window's and the tool's tests read them.
namespace BackupFixtures {

// Two contacts (one with a group), two conversations of two and three messages in March 2023,
// two calls, one calendar event and one bookmark; no notes and no chats.
void fillSmall(SyntheticBackup &backup);
// The same without the messages, for a backup whose messages come from elsewhere.
void fillRecords(SyntheticBackup &backup);
// conversations conversations of messagesEach messages each, made inside SQLite at once.
void fillManyMessages(SyntheticBackup &backup, int conversations, int messagesEach);

} // namespace BackupFixtures
