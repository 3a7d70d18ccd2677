/*
 * Finds the password of an encrypted backup and opens the backup with it. open() gives IosBackup a
 * callback that runs acquire(), which tries the password file, the environment variable and the
 * terminal prompt; the file and the prompt are both read through readFirstLine(). The password is
 * passed along in SecretBytes. For the prompt, acquire() changes the terminal's echo, the signal
 * mask and the Ctrl-C handler, and puts them back before it returns. The handler and the reading
 * loop share one flag, g_promptInterrupted.
 */
#include "backuppassword.h"

#include "commandcontext.h"

#include "backup/secretbytes.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

const char BackupPassword::kVariable[] = "PDEXPORT_BACKUP_PASSWORD";

namespace {

// The exit status of a command stopped by Ctrl-C, as shells give it (128 + SIGINT).
constexpr int kInterruptedExit = 130;

// No phone takes a password this long; a longer first line is not a password file.
constexpr std::size_t kMaxPassword = 4096;

// Of a type that a signal handler may write; acquire() clears it before each prompt.
volatile std::sig_atomic_t g_promptInterrupted = 0;

// Does no more than set the flag, since few calls are allowed inside a signal handler. The reading
// loop sees the flag when its wait is broken off.
extern "C" void onPromptInterrupt(int)
{
    g_promptInterrupted = 1;
}

} // namespace

bool BackupPassword::readFirstLine(int descriptor, SecretBytes &line, const sigset_t *waitMask)
{
    // Made at full size from the start, so it does not have to grow and leave old copies in
    // memory.
    SecretBytes buffer(kMaxPassword);
    std::size_t size = 0;
    // Tells an empty line, which returns true, from an input that ended before its first byte.
    bool any = false;
    for (;;) {
        if (waitMask) {
            // Ctrl-C is let in only while waiting, so it cannot slip in just before a read.
            pollfd input {descriptor, POLLIN, 0};
            // ppoll() changes the mask and starts waiting in one step, so a Ctrl-C held back until
            // now is delivered here and ends the wait with EINTR. Another signal just starts the
            // wait again.
            if (ppoll(&input, 1, nullptr, waitMask) < 0) {
                if (errno == EINTR && !g_promptInterrupted)
                    continue;
                break;
            }
        }
        char c = 0;
        const ssize_t got = ::read(descriptor, &c, 1);
        if (got < 0 && errno == EINTR && !g_promptInterrupted)
            continue;
        // The end of the input closes the line as a line break does, so a file without a final
        // line break works.
        if (got <= 0)
            break;
        any = true;
        if (c == '\n')
            break;
        // 4096 bytes are accepted when a line break or the end follows; one more byte refuses the
        // line, even if it is the '\r' of a Windows line end.
        if (size == kMaxPassword) {
            SecretBytes::wipe(&c, 1);
            line.clear();
            return false;
        }
        buffer.data()[size++] = static_cast<unsigned char>(c);
        SecretBytes::wipe(&c, 1);
    }
    // Drops the rest of a Windows line end: "abc\r\n" arrives here as four bytes and leaves as
    // three.
    if (size > 0 && buffer.data()[size - 1] == '\r')
        --size;
    buffer.truncate(size);
    line = std::move(buffer);
    return any;
}

BackupPassword::Outcome BackupPassword::acquire(const QString &passwordFile, const QString &prompt,
                                                SecretBytes &password, QString *problem)
{
    // Emptied first, so that no failure below leaves an earlier password with the caller.
    password.clear();
    const auto unreadable = [problem](const QString &why) {
        if (problem)
            *problem = why;
        return Unreadable;
    };
    // "-" on a terminal is typed: it gets the prompt, with echo off.
    const bool typed = passwordFile == QLatin1String("-") && isatty(STDIN_FILENO);
    if (!passwordFile.isEmpty() && !typed) {
        const bool standardInput = passwordFile == QLatin1String("-");
        const int descriptor = standardInput ? STDIN_FILENO
                                             : ::open(QFile::encodeName(passwordFile).constData(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0)
            return unreadable(QStringLiteral("--password-file: cannot read %1").arg(passwordFile));
        const bool read = readFirstLine(descriptor, password);
        // Standard input was not opened here, so it stays open.
        if (!standardInput)
            ::close(descriptor);
        const QString name = standardInput ? QStringLiteral("standard input") : passwordFile;
        // An unreadable, empty or overlong first line ends the search: a file that was named is
        // not replaced by the variable or a prompt.
        if (!read || password.isEmpty())
            return unreadable(QStringLiteral("--password-file: %1 holds no password on its first line").arg(name));
        return Given;
    }
    // "-" on a terminal asks for typing, so the variable is passed over. A variable set to nothing
    // counts as unset.
    QByteArray variable = typed ? QByteArray() : qgetenv(kVariable);
    if (!variable.isEmpty()) {
        password = SecretBytes::takeFrom(variable);
        return Given;
    }
    if (!isatty(STDIN_FILENO))
        return NoneGiven;

    termios saved {};
    const bool terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        // Only the echo goes off; line editing stays, so backspace still works. TCSAFLUSH also
        // throws away what was typed before the prompt.
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    // Ctrl-C must end the prompt with the echo back on, not leave the terminal silent: it is
    // held back but while the prompt waits for a key, and taken by our handler.
    sigset_t interruptOnly;
    sigset_t previousMask;
    sigemptyset(&interruptOnly);
    sigaddset(&interruptOnly, SIGINT);
    // Held back before the handler is put in place, so a Ctrl-C between these steps waits until
    // ppoll() lets it in.
    pthread_sigmask(SIG_BLOCK, &interruptOnly, &previousMask);
    struct sigaction interrupt {};
    struct sigaction previous {};
    interrupt.sa_handler = onPromptInterrupt;
    sigemptyset(&interrupt.sa_mask);
    g_promptInterrupted = 0;
    sigaction(SIGINT, &interrupt, &previous);
    // Goes to standard error, so that redirected output does not swallow the prompt or contain it.
    std::fprintf(stderr, "%s", prompt.toLocal8Bit().constData());
    std::fflush(stderr);
    // The caller's mask with SIGINT taken out, so Ctrl-C gets through during the wait even if the
    // caller had blocked it.
    sigset_t waitMask = previousMask;
    sigdelset(&waitMask, SIGINT);
    // The result is not needed: the flag and an empty password tell the cases apart below.
    readFirstLine(STDIN_FILENO, password, &waitMask);
    // A Ctrl-C held back meanwhile reaches our handler before the old one returns.
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    sigaction(SIGINT, &previous, nullptr);
    if (terminal)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // The Enter key was not echoed, so the line break is written here.
    std::fprintf(stderr, "\n");
    std::fflush(stderr);
    // Drops the part typed before Ctrl-C, which readFirstLine() hands over like a finished line.
    if (g_promptInterrupted) {
        password.clear();
        return Interrupted;
    }
    return password.isEmpty() ? NoneGiven : Given;
}

int BackupPassword::open(CommandContext &context, IosBackup &backup, const QString &folder,
                         const std::function<void(const IosBackup::Device &)> &withoutPassword)
{
    const QString passwordFile = context.value(QStringLiteral("--password-file"));
    // acquire() takes an empty name as "not given" and would go on to the variable, so an option
    // with an empty value is refused here.
    if (context.isSet(QStringLiteral("--password-file")) && passwordFile.isEmpty())
        return context.fail(QStringLiteral("--password-file needs a file (- reads standard input)"));
    // Starts as Given because the callback may not run at all; a refusal for another reason must
    // not look like a password problem.
    Outcome outcome = Given;
    QString problem;
    const auto password = [&](SecretBytes &given) {
        outcome = acquire(passwordFile, QStringLiteral("Password of the backup %1: ").arg(QDir::toNativeSeparators(folder)),
                          given, &problem);
        if (outcome != Given)
            return false;
        // The derivation takes seconds and cannot be interrupted: say so, and honour Ctrl-C after.
        context.progress().announce(QStringLiteral("deriving the key from the password"));
        return true;
    };
    const auto stop = [&context]() {
        context.progress().clearStep();
        return ProgressReporter::interrupted();
    };
    if (backup.open(folder, password, stop))
        return 0;
    // Tested first, since a Ctrl-C at the prompt also leaves the backup without a password and
    // would otherwise be worded as a missing one.
    if (backup.refusal() == IosBackup::Stopped || outcome == Interrupted) {
        context.tell(QStringLiteral("stopped; nothing was written"));
        return kInterruptedExit;
    }
    if (outcome == Unreadable)
        return context.fail(problem);
    if (backup.refusal() != IosBackup::Encrypted)
        return context.fail(backup.errorString());
    if (withoutPassword) {
        // Read from the folder again because the backup did not open. The flush puts these details
        // ahead of the refusal on the other stream.
        withoutPassword(IosBackup::readDevice(folder));
        context.out().flush();
    }
    return context.fail(QStringLiteral("%1: this backup is encrypted; give its password with --password-file FILE "
                                       "(- reads standard input) or in the variable %2")
                            .arg(QDir::toNativeSeparators(folder), QLatin1String(kVariable)));
}
