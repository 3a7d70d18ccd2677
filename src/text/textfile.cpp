/*
 * Ties one file to one sink, so text is encoded into the sink's block and reaches the file when
 * that block is handed over. A successful open() attaches the sink; commit() flushes, notes any
 * failure, then detaches and closes, and discard() goes through commit() before removing the file.
 */
#include "textfile.h"

TextFile::TextFile(TextSink::Encoding encoding)
    : m_sink(nullptr, encoding)
{
}

TextFile::~TextFile() = default;

bool TextFile::open(const QString &path)
{
    if (m_file.isOpen())
        commit();
    m_sink.setDevice(nullptr);
    // Comes after the detach, whose flush marks the sink failed if text was written to it while it
    // had no device.
    m_sink.resetStatus();
    m_failure.clear();
    m_file.setFileName(path);
    // The sink hands over whole blocks; a second buffer in the file only copies every byte again.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return false;
    m_sink.setDevice(&m_file);
    return true;
}

bool TextFile::commit()
{
    if (!m_file.isOpen())
        return false;
    const bool flushed = m_sink.flush() && m_file.flush();
    if (!flushed || m_file.error() != QFileDevice::NoError)
        m_failure = errorString();
    m_sink.setDevice(nullptr);
    m_file.close();
    return flushed && m_file.error() == QFileDevice::NoError;
}

void TextFile::discard()
{
    if (m_file.isOpen())
        commit();
    if (!m_file.fileName().isEmpty())
        m_file.remove();
}

QString TextFile::errorString() const
{
    if (!m_failure.isEmpty())
        return m_failure;
    // The file's own error comes first; the fixed wording covers a sink that failed while the file
    // reports none.
    const QString words = m_file.error() != QFileDevice::NoError
        ? m_file.errorString()
        : !m_sink.ok() ? QStringLiteral("not every byte reached it") : QString();
    if (words.isEmpty())
        return QString();
    return QStringLiteral("cannot write %1: %2").arg(m_file.fileName(), words);
}
