#pragma once

#include <QtGlobal>

// A protobuf stream read field by field, without a schema; every length is checked against
// what is left, so damaged or hostile bytes end the walk rather than reading past them.
class ProtobufFields
{
public:
    ProtobufFields(const char *begin, const char *end) : m_at(begin), m_end(end) {}

    // The next field: bytes (wire type 2) in data and size, a varint in value; false at the
    // end or at bytes that do not form a field.
    bool next(quint64 &field, int &wireType, const char *&data, qint64 &size, quint64 &value);
    // The first field of that number carrying bytes.
    bool find(quint64 wanted, const char *&data, qint64 &size);
    // Whether every byte was read: a walk that stopped short met bytes that are no field.
    bool atEnd() const { return m_at >= m_end; }

private:
    bool varint(quint64 &value);
    bool skip(qint64 count);

    const char *m_at;
    const char *m_end;
};
