// Draws the pictures that the chat, bookmark and table pages copy from Resource/Emoji_files:
// the speech-bubble frame pieces, the generic avatar, and the mark and media icons.
//   pdexport_pictures OUTDIR [NAME...]   (no NAME: every picture of the table)

#include <QColor>
#include <QDir>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTextStream>

#include <cstdio>
#include <functional>

namespace {

// The two bubbles: own messages on the right in green, received ones on the left in grey.
// Column widths and row heights are those the page's style sheet gives the frame cells.
struct BubbleSide
{
    const char *prefix;
    QColor fill;
    QColor line;
    // Sizes in pixels of the outer columns and rows. wholeBubble adds them around the middle and
    // bubblePiece cuts at the same places, so the pieces fit together.
    int left, right, top, bottom;
    // Picks the bottom corner with the tail; the body is pulled in by TAIL on that side.
    bool tailRight;
};

// The column on the tail side has to hold the tail and the rounded corner, TAIL + RADIUS = 14
// pixels, or the curve would run into the repeated middle. Here it is 18.
const BubbleSide SENT = {"message", QColor(0xdc, 0xf8, 0xc6), QColor(0x9c, 0xc8, 0x7e),
                         14, 18, 13, 14, true};
// Own iMessages, on the right like SENT, in blue.
const BubbleSide IMESSAGE = {"imessage", QColor(0xc4, 0xe1, 0xff), QColor(0x7f, 0xb2, 0xe8),
                             14, 18, 13, 14, true};
const BubbleSide RECEIVED = {"rmessage", QColor(0xef, 0xef, 0xef), QColor(0xc2, 0xc2, 0xc2),
                             14, 18, 15, 13, false};

// Must not be smaller than STRIP or TOP_EXTRA, because both are cut from this uniform area.
const int BUBBLE_MIDDLE = 24;   // width and height of the uniform middle of the drawn bubble
const int STRIP = 8;            // size of the repeated strips
const int TOP_EXTRA = 16;       // a top row grown by an inline mark still shows a clean side
const int TAIL = 6;             // room the tail takes beside the body
const qreal RADIUS = 8;

QImage canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it has to be cleared before anything is painted with
    // antialiasing over it.
    image.fill(Qt::transparent);
    return image;
}

// The whole bubble, from which every frame piece is cut so that the pieces tile exactly.
QImage wholeBubble(const BubbleSide &side)
{
    // SENT gives 14 + 24 + 18 = 56 by 13 + 24 + 14 = 51 pixels.
    const int width = side.left + BUBBLE_MIDDLE + side.right;
    const int height = side.top + BUBBLE_MIDDLE + side.bottom;
    QImage image = canvas(width, height);
    // Edges on half pixels make the 1-pixel pen cover whole pixels: a line centred on 0.5 fills 0
    // to 1. For SENT the right edge is 56 - 6 - 0.5 = 49.5, which leaves the tail its room.
    const qreal bodyLeft = side.tailRight ? 0.5 : TAIL - 0.5;
    const qreal bodyRight = side.tailRight ? width - TAIL - 0.5 : width - 0.5;
    QPainterPath body;
    body.addRoundedRect(QRectF(QPointF(bodyLeft, 0.5), QPointF(bodyRight, height - 0.5)),
                        RADIUS, RADIUS);
    QPainterPath tail;
    const qreal bottom = height - 0.5;
    // Height at which the tail leaves the body. It must lie below the cut for the bottom pieces:
    // for SENT 51 - 12.5 = 38.5 against 51 - 14 = 37, for RECEIVED 52 - 12.5 = 39.5 against 52 -
    // 13 = 39. A bottom row under 13 would split the tail.
    const qreal rise = height - 12.5;
    if (side.tailRight) {
        // The tail starts 9 pixels inside the body, beyond the corner radius of 8, so the union
        // covers the rounded corner. From the tip, the curve bends back up to the body's side.
        tail.moveTo(bodyRight - 9, bottom);
        tail.lineTo(width - 0.5, bottom);
        tail.quadTo(bodyRight + 1, bottom - 3, bodyRight, rise);
        tail.lineTo(bodyRight - 9, rise);
    } else {
        tail.moveTo(bodyLeft + 9, bottom);
        tail.lineTo(0.5, bottom);
        tail.quadTo(bodyLeft - 1, bottom - 3, bodyLeft, rise);
        tail.lineTo(bodyLeft + 9, rise);
    }
    tail.closeSubpath();
    // Merged into one outline; drawn separately, the pen would also trace the seam between body
    // and tail.
    const QPainterPath shape = body.united(tail).simplified();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(side.line, 1));
    painter.setBrush(side.fill);
    painter.drawPath(shape);
    return image;
}

// The order is row by row, three to a row, and bubblePiece relies on it: BotL is 6, so 6 / 3 = row
// 2 and 6 % 3 = column 0.
enum Piece { TopL, TopC, TopR, MidL, Bg, MidR, BotL, BotC, BotR };

QImage bubblePiece(const BubbleSide &side, Piece piece)
{
    const QImage whole = wholeBubble(side);
    const int middleX = side.left;
    const int rightX = whole.width() - side.right;
    const int middleY = side.top;
    const int bottomY = whole.height() - side.bottom;
    // Start and width of the cut by column. For SENT these are 0, 14, 38 and 14, 8, 18; the middle
    // column takes just a strip, since it is repeated.
    const int x[] = {0, middleX, rightX};
    const int w[] = {side.left, STRIP, side.right};
    const int column = piece % 3;
    switch (piece / 3) {
    case 0:
        // The top piece reaches into the uniform middle: for SENT 13 + 16 = 29 rows, which still
        // ends above the bottom cut at 37.
        return whole.copy(x[column], 0, w[column], side.top + TOP_EXTRA);
    case 1:
        return whole.copy(x[column], middleY, w[column], STRIP);
    default:
        return whole.copy(x[column], bottomY, w[column], side.bottom);
    }
}

QPainterPath heartPath(QRectF box)
{
    QPainterPath heart;
    const qreal w = box.width(), h = box.height(), x = box.left(), y = box.top();
    // Runs from the bottom point up the left half to the notch at 28% of the height, then down the
    // right half with mirrored control points (-0.1 becomes 1.1, 0.15 becomes 0.85). Some control
    // points lie outside the box to round the lobes, but the curve stays inside it.
    heart.moveTo(x + w / 2, y + h * 0.95);
    heart.cubicTo(x - w * 0.1, y + h * 0.45, x + w * 0.15, y - h * 0.1, x + w / 2, y + h * 0.28);
    heart.cubicTo(x + w * 0.85, y - h * 0.1, x + w * 1.1, y + h * 0.45, x + w / 2, y + h * 0.95);
    return heart;
}

QImage like(bool liked)
{
    QImage image = canvas(16, 16);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Both states share this outline, so switching between them does not shift the heart; one is
    // filled, the other just stroked.
    const QPainterPath heart = heartPath(QRectF(1.5, 2, 13, 12.5));
    if (liked) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xe5, 0x39, 0x35));
    } else {
        painter.setPen(QPen(QColor(0x9a, 0x9a, 0x9a), 1.4));
        painter.setBrush(Qt::NoBrush);
    }
    painter.drawPath(heart);
    return image;
}

QImage exclamation()
{
    QImage image = canvas(18, 18);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xe5, 0x39, 0x35));
    painter.drawEllipse(QRectF(0.5, 0.5, 17, 17));
    painter.setBrush(Qt::white);
    // Bar and dot are both centred on x = 9, the middle of the disc: 7.6 + 2.8 / 2 and 7.5 + 3 /
    // 2.
    painter.drawRoundedRect(QRectF(7.6, 3.5, 2.8, 7.5), 1.2, 1.2);
    painter.drawEllipse(QRectF(7.5, 12, 3, 3));
    return image;
}

QImage trash(const QColor &colour)
{
    QImage image = canvas(16, 16);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(2, 3, 12, 2), 0.8, 0.8);
    painter.drawRect(QRectF(6, 1.5, 4, 2));
    QPainterPath can;
    can.moveTo(3.2, 6);
    can.lineTo(12.8, 6);
    can.lineTo(11.8, 15);
    can.lineTo(4.2, 15);
    can.closeSubpath();
    painter.drawPath(can);
    // The white grooves come last, because the filled can would cover them.
    painter.setPen(QPen(Qt::white, 1));
    for (qreal x : {6.0, 8.0, 10.0})
        painter.drawLine(QPointF(x, 8), QPointF(x, 13));
    return image;
}

QImage broadcast()
{
    QImage image = canvas(16, 16);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor blue(0x2f, 0x85, 0xd0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(blue);
    painter.drawPolygon(QPolygonF({QPointF(1.5, 6), QPointF(5, 6), QPointF(10, 2.5),
                                   QPointF(10, 13.5), QPointF(5, 10), QPointF(1.5, 10)}));
    painter.drawRect(QRectF(4, 10, 2, 4));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(blue, 1.3, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. Starting
    // at -50 and spanning 100 makes each wave symmetric about the horizontal axis at y = 8.
    painter.drawArc(QRectF(8, 4.5, 6, 7), -50 * 16, 100 * 16);
    painter.drawArc(QRectF(8, 2, 8, 12), -50 * 16, 100 * 16);
    return image;
}

QImage userLogo()
{
    QImage image(50, 50, QImage::Format_ARGB32_Premultiplied);
    // White, not transparent as in canvas(), so the corners outside the circle stay opaque.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, 50, 50));
    // The clip trims the shoulders, whose ellipse reaches y = 30 + 34 = 64, past the image, to the
    // round shape.
    painter.setClipPath(circle);
    painter.fillRect(image.rect(), QColor(0xc5, 0xcc, 0xd6));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(16, 9, 18, 18));
    painter.drawEllipse(QRectF(6, 30, 38, 34));
    return image;
}

QImage crossMark()
{
    QImage image = canvas(16, 16);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xe6, 0x10, 0x10));
    painter.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(5, 5), QPointF(11, 11));
    painter.drawLine(QPointF(11, 5), QPointF(5, 11));
    return image;
}

QImage padlock(const QColor &colour)
{
    QImage image = canvas(16, 16);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 2));
    painter.setBrush(Qt::NoBrush);
    // The upper half of the ellipse ends at y = 1.5 + 4.5 = 6. The two legs continue from there to
    // 8, below the body's top at 7, so no gap shows.
    painter.drawArc(QRectF(4, 1.5, 8, 9), 0, 180 * 16);
    painter.drawLine(QPointF(4, 6), QPointF(4, 8));
    painter.drawLine(QPointF(12, 6), QPointF(12, 8));
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(2, 7, 12, 8.5), 1.5, 1.5);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(6.8, 9.3, 2.4, 2.4));
    painter.drawRect(QRectF(7.5, 10.5, 1, 3));
    return image;
}

// A media icon: a rounded tile of the media's colour with a white sign drawn on a 40 x 40 grid.
QImage mediaIcon(const QColor &tile, const std::function<void(QPainter &)> &sign)
{
    QImage image = canvas(40, 40);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tile);
    painter.drawRoundedRect(QRectF(0.5, 0.5, 39, 39), 7, 7);
    // The sign starts with a white brush and no pen. It may change the brush freely, as the
    // painter is not used after it.
    painter.setBrush(Qt::white);
    painter.setPen(Qt::NoPen);
    sign(painter);
    return image;
}

QImage pictureIcon()
{
    return mediaIcon(QColor(0x4a, 0x90, 0xd9), [](QPainter &p) {
        p.drawEllipse(QRectF(23, 9, 7, 7));
        p.drawPolygon(QPolygonF({QPointF(6, 31), QPointF(15, 17), QPointF(21, 25),
                                 QPointF(25, 20), QPointF(34, 31)}));
    });
}

QImage videoIcon()
{
    return mediaIcon(QColor(0xe0, 0x5a, 0x4f), [](QPainter &p) {
        p.drawRoundedRect(QRectF(6, 12, 19, 16), 3, 3);
        // The lens starts at x = 26, one pixel beyond the camera body, which ends at 6 + 19 = 25.
        p.drawPolygon(QPolygonF({QPointF(26, 20), QPointF(34, 13), QPointF(34, 27)}));
    });
}

QImage audioIcon()
{
    return mediaIcon(QColor(0xef, 0x9a, 0x2a), [](QPainter &p) {
        p.drawEllipse(QRectF(8, 24, 9, 7));
        p.drawEllipse(QRectF(22, 21, 9, 7));
        // The stems stand at the right side of the note heads: the first head ends at 8 + 9 = 17,
        // inside the stem from 15 to 17.5. The slanted beam then joins both stem tops.
        p.drawRect(QRectF(15, 10, 2.5, 17));
        p.drawRect(QRectF(29, 7, 2.5, 17));
        p.drawPolygon(QPolygonF({QPointF(15, 10), QPointF(31.5, 7), QPointF(31.5, 11.5),
                                 QPointF(15, 14.5)}));
    });
}

QImage vcardIcon()
{
    return mediaIcon(QColor(0x5c, 0xa8, 0x5c), [](QPainter &p) {
        p.drawRoundedRect(QRectF(5, 9, 30, 22), 3, 3);
        // Details on the white card are painted in the tile's colour, so they look cut out. This
        // value must match the one given to mediaIcon.
        p.setBrush(QColor(0x5c, 0xa8, 0x5c));
        p.drawEllipse(QRectF(10, 13, 7, 7));
        // Just the upper half of the ellipse, from y = 20 to 26, forms the shoulders.
        p.drawChord(QRectF(8, 20, 11, 12), 0, 180 * 16);
        p.drawRect(QRectF(21, 15, 10, 2));
        p.drawRect(QRectF(21, 20, 10, 2));
        p.drawRect(QRectF(21, 25, 7, 2));
    });
}

QImage locationIcon()
{
    return mediaIcon(QColor(0x8e, 0x6b, 0xc4), [](QPainter &p) {
        QPainterPath pin;
        pin.moveTo(20, 34);
        pin.cubicTo(14, 26, 10, 21, 10, 16);
        // The arc begins at 180 degrees, the point (10, 16) where the first curve ended, and a
        // negative sweep takes it clockwise over the top to (30, 16). Other angles would add a
        // straight joining line.
        pin.arcTo(QRectF(10, 6, 20, 20), 180, -180);
        pin.cubicTo(30, 21, 26, 26, 20, 34);
        p.drawPath(pin);
        // The hole is the tile's colour painted over the pin, so it has to match the colour above.
        p.setBrush(QColor(0x8e, 0x6b, 0xc4));
        p.drawEllipse(QRectF(16, 12, 8, 8));
    });
}

QImage documentIcon()
{
    return mediaIcon(QColor(0x7f, 0x8e, 0xa3), [](QPainter &p) {
        p.drawPolygon(QPolygonF({QPointF(10, 5), QPointF(24, 5), QPointF(31, 12),
                                 QPointF(31, 35), QPointF(10, 35)}));
        p.setBrush(QColor(0x7f, 0x8e, 0xa3));
        // The fold's long side lies on the page's cut corner from (24, 5) to (31, 12), so the two
        // shapes must be moved together.
        p.drawPolygon(QPolygonF({QPointF(24, 5), QPointF(24, 12), QPointF(31, 12)}));
        for (int y : {17, 22, 27})
            p.drawRect(QRectF(14, y, 13, 2));
    });
}

// Fixes side and piece at compile time, so each instance is a function without parameters whose
// address fits Picture::draw.
template <const BubbleSide &side, Piece piece>
QImage bubble()
{
    return bubblePiece(side, piece);
}

struct Picture
{
    const char *name;
    // A plain function pointer: a lambda in the table converts to it as long as it captures
    // nothing.
    QImage (*draw)();
};

// A name serves both as output file name and as command-line argument, so it must be unique; main
// expects one drawing per requested name.
const Picture PICTURES[] = {
    {"message-top-l.png", bubble<SENT, TopL>},
    {"message-top-c.png", bubble<SENT, TopC>},
    {"message-top-r.png", bubble<SENT, TopR>},
    {"message-middle-l.png", bubble<SENT, MidL>},
    {"message-bg.png", bubble<SENT, Bg>},
    {"message-middle-r.png", bubble<SENT, MidR>},
    {"message-bot-l.png", bubble<SENT, BotL>},
    {"message-bot-c.png", bubble<SENT, BotC>},
    {"message-bot-r.png", bubble<SENT, BotR>},
    {"imessage-top-l.png", bubble<IMESSAGE, TopL>},
    {"imessage-top-c.png", bubble<IMESSAGE, TopC>},
    {"imessage-top-r.png", bubble<IMESSAGE, TopR>},
    {"imessage-middle-l.png", bubble<IMESSAGE, MidL>},
    {"imessage-bg.png", bubble<IMESSAGE, Bg>},
    {"imessage-middle-r.png", bubble<IMESSAGE, MidR>},
    {"imessage-bot-l.png", bubble<IMESSAGE, BotL>},
    {"imessage-bot-c.png", bubble<IMESSAGE, BotC>},
    {"imessage-bot-r.png", bubble<IMESSAGE, BotR>},
    {"rmessage-top-l.png", bubble<RECEIVED, TopL>},
    {"rmessage-top-c.png", bubble<RECEIVED, TopC>},
    {"rmessage-top-r.png", bubble<RECEIVED, TopR>},
    {"rmessage-middle-l.png", bubble<RECEIVED, MidL>},
    {"rmessage-bg.png", bubble<RECEIVED, Bg>},
    {"rmessage-middle-r.png", bubble<RECEIVED, MidR>},
    {"rmessage-bot-l.png", bubble<RECEIVED, BotL>},
    {"rmessage-bot-c.png", bubble<RECEIVED, BotC>},
    {"rmessage-bot-r.png", bubble<RECEIVED, BotR>},
    {"exclamation.png", exclamation},
    {"del_msg_recv.png", [] { return trash(QColor(0xc0, 0x39, 0x2b)); }},
    {"del_msg_send.png", [] { return trash(QColor(0xe0, 0x4b, 0x3c)); }},
    {"broadcast.png", broadcast},
    {"msglike.png", [] { return like(true); }},
    {"msgnolike.png", [] { return like(false); }},
    {"user-logo.png", userLogo},
    {"audio.png", audioIcon},
    {"video.png", videoIcon},
    {"vcard.png", vcardIcon},
    {"location.png", locationIcon},
    {"picture.png", pictureIcon},
    {"document.png", documentIcon},
    {"deleted.png", crossMark},
    {"crypted.png", [] { return padlock(QColor(0x5a, 0x6b, 0x80)); }},
    {"crypteddeleted.png", [] { return padlock(QColor(0xe6, 0x10, 0x10)); }},
};

} // namespace

// Returns 2 when no folder is given, 1 when the folder, a file or a requested name fails, and 0
// otherwise.
int main(int argc, char *argv[])
{
    // Only raster painting on images: no window system, no fonts.
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        err << "usage: pdexport_pictures OUTDIR [NAME...]\n";
        return 2;
    }
    QDir out(args.first());
    // Creates the folder with its parents, and also succeeds when it already exists.
    if (!out.mkpath(QStringLiteral("."))) {
        err << "cannot create " << args.first() << '\n';
        return 1;
    }
    const QStringList wanted = args.mid(1);
    int drawn = 0;
    for (const Picture &picture : PICTURES) {
        const QString name = QLatin1String(picture.name);
        if (!wanted.isEmpty() && !wanted.contains(name))
            continue;
        // The first failed write ends the run; pictures saved before it stay in the folder.
        if (!picture.draw().save(out.filePath(name), "PNG")) {
            err << "cannot write " << out.filePath(name) << '\n';
            return 1;
        }
        ++drawn;
    }
    // An unknown name matches no table entry and so lowers the count: 3 names with 2 drawn is an
    // error, though the 2 are already written. Requested names must be distinct, as a table entry
    // is drawn once.
    if (!wanted.isEmpty() && drawn != wanted.size()) {
        err << "unknown picture name among: " << wanted.join(QLatin1Char(' ')) << '\n';
        return 1;
    }
    return 0;
}
