/*
 * Builds the conversations in memory, with small helpers for solid-colour images and their PNG
 * bytes. SamplePhone fills everything in its constructor: first the handles, then messages with
 * their attachments, adjusting fields through the pointers that the builders return.
 */
#pragma once

#include "msgfixtures.h"
#include "support/testsupport.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QMap>

// The sample conversations of the SMS page: two sessions with a message of every kind.
namespace msgfixtures {

inline QImage filled(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

inline QByteArray pngBytes(const QImage &image)
{
    // The buffer writes straight into this array, so the PNG bytes are complete once save returns.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Two conversations with a message of every kind; the sample page was worked out from them.
struct SamplePhone {
    MsgSession first;
    MsgSession second;
    // Points at the two members above, so a copied SamplePhone would still refer to the sessions
    // of its source.
    QList<const MsgSession *> sessions{&first, &second};
    QMap<QString, QImage> avatars;

    SamplePhone()
    {
        addHandle(first, 1, QStringLiteral("+15550001"), QStringLiteral("Alice"));
        avatars.insert(QStringLiteral("+15550001"), filled(8, 8, Qt::red));
        // Visited from the last message to the first.
        MsgItem *notice = addMessage(first, 1, 60, QString());
        notice->service = 1;
        notice->kind = MsgItem::KeptAudio;
        MsgItem *look = addMessage(first, 1, 60, QStringLiteral("Look"), true);
        look->service = 1;
        addAttachment(look, QStringLiteral("image/png"), QString(),
                      pngBytes(filled(300, 150, Qt::blue)));
        MsgItem *onMyWay = addMessage(first, 1, 30, QStringLiteral("On my way"), true);
        // addMessage marks own messages as delivered; this one is turned back to undelivered.
        onMyWay->delivered = 0;
        addAttachment(onMyWay, QStringLiteral("text/plain"), QString(),
                      QStringLiteral("ok & \U0001F604").toUtf8());
        addMessage(first, 1, 0, QStringLiteral("Hi <you>"));
        // Deselected, so the sample also holds a message that an export should leave out.
        addMessage(first, 1, 5, QStringLiteral("not chosen"))->selected = false;

        // No display name is passed, which leaves this sender with only an address.
        addHandle(second, 2, QStringLiteral("+15550002"));
        addHandle(second, 3, QStringLiteral("carol@example.com"), QStringLiteral("Carol"));
        MsgItem *stopped = addMessage(second, 3, 7200, QString());
        stopped->kind = MsgItem::LocationSharing;
        stopped->sharingStopped = 1;
        stopped->sharingFromOther = 1;
        // No handle with id 99 is added, so this message has a sender that cannot be looked up.
        MsgItem *photo = addMessage(second, 99, 7200, QString());
        addAttachment(photo, QStringLiteral("image/jpeg"), QStringLiteral("/nonexistent/a.jpg"),
                      QByteArray(), QStringLiteral("/nonexistent/IMG_0001.JPG"));
        MsgItem *pin = addMessage(second, 3, 3600, QString());
        addAttachment(pin, QStringLiteral("text/x-vlocation"),
                      testsupport::dataPath(QStringLiteral("messages/location.vcf")));
        MsgItem *audio = addMessage(second, 2, 3600, QString());
        addAttachment(audio, QStringLiteral("audio/amr"), QStringLiteral("/nonexistent/a.amr"));
    }
};

} // namespace msgfixtures
