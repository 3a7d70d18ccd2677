/*
 * Turns the raw bytes of a note body into text and a list of attachments. The bytes are inflated
 * in memory, then walked as nested protobuf fields down to the note message. Each stage that fails
 * returns early with its own status, so a caller must check for Decoded before using the text.
 */
#include "notebody.h"

#include "protobuffields.h"

#include <zlib.h>

namespace {

QString utf8(const char *data, qint64 size)
{
    return QString::fromUtf8(data, int(size));
}

bool inflateGzip(const QByteArray &input, QByteArray &output)
{
    z_stream stream = {};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer rather than a zlib
    // one.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData()));
    stream.avail_in = uInt(input.size());
    char buffer[64 * 1024];
    int code = Z_OK;
    while (code == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof buffer;
        code = inflate(&stream, Z_NO_FLUSH);
        if (code != Z_OK && code != Z_STREAM_END)
            break;
        const int produced = int(sizeof buffer - stream.avail_out);
        // The limit is checked before the append, so output never grows past kMaxInflated however
        // far a small input would expand.
        if (output.size() + produced > NoteBody::kMaxInflated) {
            code = Z_MEM_ERROR;
            break;
        }
        output.append(buffer, produced);
        if (code == Z_OK && produced == 0 && stream.avail_in == 0) {
            code = Z_DATA_ERROR;   // the input ended before the stream did
            break;
        }
    }
    inflateEnd(&stream);
    return code == Z_STREAM_END;
}

} // namespace

NoteBody NoteBody::decode(const QByteArray &data)
{
    NoteBody body;
    if (!data.startsWith("\x1f\x8b")) {
        body.status = NotGzip;
        return body;
    }
    QByteArray inflated;
    if (!inflateGzip(data, inflated)) {
        body.status = BadGzip;
        return body;
    }
    // The store holds a document, the document a note, the note its text and attribute runs.
    const char *document = nullptr;
    const char *note = nullptr;
    qint64 documentSize = 0;
    qint64 noteSize = 0;
    // Leaving here keeps the default status, BadMessage.
    if (!ProtobufFields(inflated.constData(), inflated.constData() + inflated.size()).find(2, document, documentSize)
        || !ProtobufFields(document, document + documentSize).find(3, note, noteSize))
        return body;
    ProtobufFields fields(note, note + noteSize);
    quint64 field = 0;
    int wireType = 0;
    const char *bytes = nullptr;
    qint64 size = 0;
    quint64 value = 0;
    bool haveText = false;
    while (fields.next(field, wireType, bytes, size, value)) {
        if (wireType != 2)
            continue;
        // The first text field wins; a repeated one is ignored.
        if (field == 2 && !haveText) {
            body.text = utf8(bytes, size);
            haveText = true;
        } else if (field == 5) {
            const char *info = nullptr;
            qint64 infoSize = 0;
            // A run without field 12 names no attachment and adds no entry, so the list index
            // counts attachments, not runs.
            if (!ProtobufFields(bytes, bytes + size).find(12, info, infoSize))
                continue;
            Attachment attachment;
            ProtobufFields infoFields(info, info + infoSize);
            while (infoFields.next(field, wireType, bytes, size, value)) {
                if (wireType == 2 && field == 1)
                    attachment.identifier = utf8(bytes, size);
                else if (wireType == 2 && field == 2)
                    attachment.typeUti = utf8(bytes, size);
            }
            body.attachments.append(attachment);
        }
    }
    // Attachments may already be filled when the text is absent; the status is still BadMessage.
    body.status = haveText ? Decoded : BadMessage;
    return body;
}
