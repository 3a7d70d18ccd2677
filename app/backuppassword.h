#pragma once

#include "backup/iosbackup.h"

#include <QString>

#include <csignal>
#include <functional>

class CommandContext;
class SecretBytes;

// Where the tool takes the password of an encrypted backup from, in this order: the first line
// of --password-file FILE ("-" reads standard input), the variable PDEXPORT_BACKUP_PASSWORD,
// else a prompt on the terminal with echo off. Never from an argument: the process list and
// the shell's history would show it. The password is the bytes given, as UTF-8.
class BackupPassword
{
public:
    enum Outcome {
        Given,
        NoneGiven,     // no file, no variable and no terminal to ask on
        Unreadable,    // the file named cannot be read, or holds no password
        Interrupted    // Ctrl-C at the prompt
    };

    static const char kVariable[];

    // Opens the device folder, asking for the password (as acquire() does) only when it is
    // encrypted, with the progress line and Ctrl-C while the key is derived. 0 when open, else
    // the exit status after the refusal's one line (130 after Ctrl-C). withoutPassword is
    // called before the refusal of an encrypted backup for want of a password.
    static int open(CommandContext &context, IosBackup &backup, const QString &folder,
                    const std::function<void(const IosBackup::Device &)> &withoutPassword = {});

    // passwordFile is the option's value, empty when it was not given; prompt names the backup.
    static Outcome acquire(const QString &passwordFile, const QString &prompt, SecretBytes &password,
                           QString *problem);
    // The first line of what the device gives, without its line end; read byte by byte, so no
    // buffer keeps a copy. False when nothing could be read. With waitMask, each wait for a byte
    // runs under that signal mask, and a Ctrl-C then ends the line.
    static bool readFirstLine(int descriptor, SecretBytes &line, const sigset_t *waitMask = nullptr);
};
