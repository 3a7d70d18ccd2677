#include "commandcontext.h"

#include "formatnames.h"
#include "phonedata.h"
#include "phonedataloader.h"

#include <unistd.h>

CommandContext::CommandContext(const ArgumentList &arguments, QTextStream &out, QTextStream &err,
                               const Settings &settings)
    : m_arguments(arguments)
    , m_out(out)
    , m_err(err)
    , m_settings(settings)
{
}

CommandContext::~CommandContext() = default;

ProgressReporter &CommandContext::progress()
{
    if (!m_progress) {
        int cancelAfter = 0;
        if (isSet(QStringLiteral("--cancel-after")))
            cancelAfter = value(QStringLiteral("--cancel-after")).toInt();
        ProgressReporter::Style style = ProgressReporter::Automatic;
        if (isSet(QStringLiteral("--quiet")))
            style = ProgressReporter::Quiet;
        else if (m_settings.barOnlyOnTerminal && !isatty(STDERR_FILENO))
            style = ProgressReporter::Quiet;
        m_err.flush();
        m_progress = std::make_unique<ProgressReporter>(style, cancelAfter);
    }
    return *m_progress;
}

bool CommandContext::format(int index, DATA_FT &format)
{
    const QString text = argument(index);
    if (FormatNames::parse(text, format))
        return true;
    fail(QStringLiteral("unknown format \"%1\" (formats: %2, or a number)")
                   .arg(text, FormatNames::listing()));
    return false;
}

bool CommandContext::load(const QString &path, PhoneData &data)
{
    PhoneDataLoader loader;
    if (loader.load(path, data))
        return true;
    fail(loader.errorString());
    return false;
}

bool CommandContext::integerOption(const QString &option, int minimum, int &result)
{
    bool ok = false;
    const int number = value(option).toInt(&ok, 10);
    if (!ok || number < minimum) {
        fail(QStringLiteral("%1 needs a whole number of at least %2, not \"%3\"")
                       .arg(option).arg(minimum).arg(value(option)));
        return false;
    }
    result = number;
    return true;
}

int CommandContext::reportStatus(int status)
{
    if (m_progress)
        m_progress->finish();
    m_status = status;
    m_statusReported = true;
    if (m_settings.printStatus) {
        m_out << "status: " << status << '\n';
        m_out.flush();
    }
    return status == 0 ? 0 : 1;
}

int CommandContext::fail(const QString &message)
{
    m_failed = true;
    m_err << "pdexport: " << message << '\n';
    m_err.flush();
    return 2;
}
