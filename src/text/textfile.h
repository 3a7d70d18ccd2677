#pragma once

#include "textsink.h"

#include <QFile>
#include <QString>

// A document written through a sink. It is opened in one place, keeps the first write error,
// and ends either committed (every byte reached the file) or discarded (the file is gone).
// Closing without either leaves what was written, as a stopped export does.
class TextFile
{
public:
    explicit TextFile(TextSink::Encoding encoding = TextSink::Utf8);
    ~TextFile();
    TextFile(const TextFile &) = delete;
    TextFile &operator=(const TextFile &) = delete;

    // Opens path to be written from its start and the sink over it, its error status cleared.
    bool open(const QString &path);
    bool isOpen() const { return m_file.isOpen(); }
    QString fileName() const { return m_file.fileName(); }
    TextSink &sink() { return m_sink; }

    // True until a write to the sink or the file fails.
    bool ok() const { return m_sink.ok() && m_file.error() == QFileDevice::NoError; }
    // Hands everything to the file and closes it; true when all of it was written.
    bool commit();
    // Closes the file and removes it.
    void discard();

    // Why the file could not be opened or written, naming it and in the system's words
    // ("cannot write out/c.csv: No space left on device"); empty while nothing failed.
    QString errorString() const;

private:
    // Declared first so the sink hands over its last block before the file closes.
    QFile m_file;
    TextSink m_sink;
    // Closing the file forgets its error, so a failed commit keeps its words here.
    QString m_failure;
};
