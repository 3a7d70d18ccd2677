/*
 * Describes one chat message as plain values: its kind, sender, time, text, media and reaction
 * details. Each setter stores its argument unchecked and touches no other field, so whoever fills
 * a message must keep type, content and media in step. A message left at its defaults is a
 * checked, incoming text that counts as sent.
 */
#pragma once

#include "pdexport_global.h"

#include <QDateTime>
#include <QString>

// The numbers are written out and 7 has no name, so code that converts a number to this type must
// expect values outside the list.
enum MsgType {
    MsgText = 0,
    MsgPicture = 1,
    MsgVideo = 2,
    MsgAudio = 3,
    MsgContactCard = 4,
    MsgLocation = 5,
    MsgGroupEvent = 6,
    MsgDocument = 8
};

// One chat message. The host fills it through the setters; translators only read.
class PDEXPORT_EXPORT PRWhatsappMsg
{
public:
    PRWhatsappMsg();
    ~PRWhatsappMsg();

    bool isChecked() const { return m_checked; }
    bool isFromMe() const { return m_fromMe; }
    bool isSentDone() const { return m_sentDone; }
    bool isBroadcast() const { return m_broadcast; }
    bool isDrawLike() const { return m_drawLike; }
    bool isReadThumbFileData() const { return m_readThumbFileData; }
    // The references returned here and below are valid only while the message lives, and a later
    // setter call changes what they show.
    const QString &content() const { return m_content; }
    const QString &media() const { return m_media; }
    const QString &member() const { return m_member; }
    const QDateTime &msgDate() const { return m_date; }
    MsgType type() const { return m_type; }
    int getLikeType() const { return m_likeType; }
    int getLikeCount() const { return m_likeCount; }

    void setChecked(bool on) { m_checked = on; }
    void setFromMe(bool on) { m_fromMe = on; }
    void setSentDone(bool on) { m_sentDone = on; }
    void setBroadcast(bool on) { m_broadcast = on; }
    void setDrawLike(bool on) { m_drawLike = on; }
    void setReadThumbFileData(bool on) { m_readThumbFileData = on; }
    void setContent(const QString &text) { m_content = text; }
    void setMedia(const QString &pathOrAddress) { m_media = pathOrAddress; }
    void setMember(const QString &name) { m_member = name; }
    void setMsgDate(const QDateTime &date) { m_date = date; }
    void setType(MsgType type) { m_type = type; }
    void setLikeType(int type) { m_likeType = type; }
    void setLikeCount(int count) { m_likeCount = count; }

private:
    bool m_checked = true;
    bool m_fromMe = false;
    bool m_sentDone = true;
    bool m_broadcast = false;
    bool m_drawLike = false;
    bool m_readThumbFileData = false;
    QString m_content;
    QString m_media;
    QString m_member;
    // Invalid until setMsgDate is called.
    QDateTime m_date;
    MsgType m_type = MsgText;
    int m_likeType = 0;
    int m_likeCount = 0;
};
