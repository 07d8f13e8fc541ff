/*
 * Draws the program's pictures from motifs laid out in fractions of a square, so one set of shapes
 * serves the 32 and the 16 pixel lists. Drawing goes into QImage, which may happen on a worker
 * thread; the turn into QPixmap is left to the window's thread. prepareElsewhere() starts the
 * drawing early and keeps the result in one shared Preparation. ImageList1() and SmallImages()
 * each take their part of it on first use, or draw the pictures themselves if the work has not
 * finished, so the early start saves time but is not needed for a correct result.
 */
#include "ShellArtwork.h"
#include "ProgramWorks.h"
#include "RibbonTheme.h"

#include <QFuture>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include <memory>
#include <utility>

namespace ShellArtwork {

namespace {

// Here cx, top and s are in pixels, not fractions, so callers multiply by the size first; s scales
// the figure, which reaches from top down to top + 0.8 s. The outline uses the pen the caller has
// set, and the brush is left at c.
void personShape(QPainter &p, double cx, double top, double s, const QColor &c)
{
    p.setBrush(c.lighter(130));
    p.drawEllipse(QRectF(cx - s * 0.16, top, s * 0.32, s * 0.32));
    QPainterPath body;
    body.moveTo(cx - s * 0.3, top + s * 0.8);
    body.cubicTo(cx - s * 0.3, top + s * 0.38, cx + s * 0.3, top + s * 0.38, cx + s * 0.3, top + s * 0.8);
    body.closeSubpath();
    p.setBrush(c);
    p.drawPath(body);
}

// One motif drawn into an image: the same on any thread.
QImage drawImage(Motif motif, int size, const QColor &colour)
{
    QImage pm(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so without this fill the area around the motif
    // would show garbage.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    const QColor dark = colour.darker(160);
    // From 24 pixels up the strokes are thicker: a 32 pixel picture gets a 1.5 outline, a 16 pixel
    // one gets 1. The motifs below repeat the same threshold for their own pens.
    p.setPen(QPen(dark, s >= 24 ? 1.5 : 1.0));
    // R and line take fractions of the side and scale them: R(0.18, 0.1, 0.64, 0.8) at size 32 is
    // a rectangle at 5.76, 3.2 measuring 20.48 by 25.6.
    auto R = [s](double x, double y, double w, double h) { return QRectF(x * s, y * s, w * s, h * s); };
    auto line = [&](double x1, double y1, double x2, double y2) { p.drawLine(QPointF(x1 * s, y1 * s), QPointF(x2 * s, y2 * s)); };

    switch (motif) {
    case Motif::Person:
        personShape(p, s * 0.5, s * 0.1, s, colour);
        break;
    case Motif::People:
        // The smaller, darker figure goes first so that the front one covers part of it.
        personShape(p, s * 0.36, s * 0.16, s * 0.85, colour.darker(115));
        personShape(p, s * 0.62, s * 0.1, s * 0.9, colour);
        break;
    case Motif::Book:
        p.setBrush(colour);
        p.drawRoundedRect(R(0.18, 0.1, 0.64, 0.8), s * 0.05, s * 0.05);
        p.setBrush(Qt::white);
        p.drawRect(R(0.3, 0.22, 0.42, 0.2));
        line(0.28, 0.78, 0.76, 0.78);
        break;
    case Motif::Receipt: {
        QPainterPath path;
        path.moveTo(0.22 * s, 0.08 * s);
        path.lineTo(0.78 * s, 0.08 * s);
        path.lineTo(0.78 * s, 0.92 * s);
        // The torn lower edge runs from right to left, each turn going up to 0.85 and back down to
        // 0.92. The last turn (i = 3) passes x = 0.29 and ends at 0.22, exactly under the left
        // edge where the path started.
        for (int i = 0; i < 4; ++i) {
            path.lineTo((0.71 - i * 0.14) * s, 0.85 * s);
            path.lineTo((0.64 - i * 0.14) * s, 0.92 * s);
        }
        path.lineTo(0.22 * s, 0.92 * s);
        path.closeSubpath();
        p.setBrush(Qt::white);
        p.drawPath(path);
        p.setPen(QPen(colour, s >= 24 ? 2 : 1));
        // The fourth line of writing stops at 0.52 instead of 0.68, like the short last line of a
        // paragraph.
        for (int i = 0; i < 4; ++i)
            line(0.32, 0.24 + i * 0.14, i == 3 ? 0.52 : 0.68, 0.24 + i * 0.14);
        break;
    }
    case Motif::Coins:
        p.setBrush(colour.lighter(120));
        // Drawn from the bottom coin up (y = 0.58, 0.38, 0.18), each a little further right, so
        // every coin overlaps the one below it.
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(R(0.18 + i * 0.06, 0.58 - i * 0.2, 0.6, 0.28));
        break;
    case Motif::Calculator:
        p.setBrush(colour);
        p.drawRoundedRect(R(0.2, 0.06, 0.6, 0.88), s * 0.06, s * 0.06);
        p.setBrush(QColor(220, 240, 220));
        p.drawRect(R(0.28, 0.14, 0.44, 0.18));
        p.setBrush(Qt::white);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                p.drawRect(R(0.28 + c * 0.155, 0.42 + r * 0.16, 0.11, 0.1));
        break;
    case Motif::Calendar:
        p.setBrush(Qt::white);
        p.drawRect(R(0.12, 0.18, 0.76, 0.72));
        p.setBrush(colour);
        p.drawRect(R(0.12, 0.18, 0.76, 0.2));
        p.setPen(QPen(dark, 1));
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                p.drawPoint(QPointF((0.24 + c * 0.17) * s, (0.5 + r * 0.13) * s));
        break;
    case Motif::House: {
        QPainterPath roof;
        roof.moveTo(0.08 * s, 0.48 * s);
        roof.lineTo(0.5 * s, 0.1 * s);
        roof.lineTo(0.92 * s, 0.48 * s);
        roof.closeSubpath();
        p.setBrush(colour);
        p.drawPath(roof);
        p.setBrush(colour.lighter(150));
        p.drawRect(R(0.2, 0.48, 0.6, 0.42));
        p.setBrush(dark);
        p.drawRect(R(0.42, 0.62, 0.16, 0.28));
        break;
    }
    case Motif::Gear: {
        p.setBrush(colour);
        QPainterPath g;
        const int teeth = 8;
        // Sixteen points at steps of M_PI / 8, alternating between radius 0.44 for a tip and 0.34
        // for a gap, give the eight teeth. The first point has to open the path with moveTo; a
        // lineTo there would draw from the origin.
        for (int i = 0; i < teeth * 2; ++i) {
            const double a = i * M_PI / teeth;
            const double r = (i % 2 ? 0.34 : 0.44) * s;
            const QPointF pt(0.5 * s + r * std::cos(a), 0.5 * s + r * std::sin(a));
            i ? g.lineTo(pt) : g.moveTo(pt);
        }
        g.closeSubpath();
        p.drawPath(g);
        p.setBrush(Qt::white);
        p.drawEllipse(R(0.38, 0.38, 0.24, 0.24));
        break;
    }
    case Motif::Exit:
        p.setBrush(colour.lighter(140));
        p.drawRect(R(0.14, 0.08, 0.46, 0.84));
        p.setPen(QPen(colour.darker(130), s >= 24 ? 3 : 2));
        line(0.44, 0.5, 0.9, 0.5);
        line(0.76, 0.36, 0.9, 0.5);
        line(0.76, 0.64, 0.9, 0.5);
        break;
    case Motif::Chart:
        p.setBrush(colour);
        p.drawRect(R(0.14, 0.52, 0.18, 0.38));
        p.setBrush(colour.lighter(130));
        p.drawRect(R(0.41, 0.3, 0.18, 0.6));
        p.setBrush(colour.darker(120));
        p.drawRect(R(0.68, 0.12, 0.18, 0.78));
        break;
    case Motif::List:
        p.setBrush(Qt::white);
        p.drawRect(R(0.16, 0.08, 0.68, 0.84));
        p.setPen(QPen(colour, s >= 24 ? 2 : 1));
        for (int i = 0; i < 5; ++i)
            line(0.26, 0.2 + i * 0.14, 0.74, 0.2 + i * 0.14);
        break;
    case Motif::Bus:
        p.setBrush(colour);
        p.drawRoundedRect(R(0.08, 0.2, 0.84, 0.56), s * 0.08, s * 0.08);
        p.setBrush(QColor(210, 230, 250));
        p.drawRect(R(0.16, 0.28, 0.3, 0.2));
        p.drawRect(R(0.54, 0.28, 0.3, 0.2));
        p.setBrush(dark);
        p.drawEllipse(R(0.18, 0.68, 0.18, 0.18));
        p.drawEllipse(R(0.64, 0.68, 0.18, 0.18));
        break;
    case Motif::Percent:
        p.setBrush(colour.lighter(130));
        p.drawEllipse(R(0.12, 0.12, 0.26, 0.26));
        p.drawEllipse(R(0.62, 0.62, 0.26, 0.26));
        p.setPen(QPen(colour.darker(120), s >= 24 ? 3 : 2));
        line(0.82, 0.14, 0.18, 0.86);
        break;
    case Motif::School: {
        p.setBrush(colour.lighter(140));
        p.drawRect(R(0.1, 0.42, 0.8, 0.5));
        QPainterPath roof;
        roof.moveTo(0.04 * s, 0.44 * s);
        roof.lineTo(0.5 * s, 0.12 * s);
        roof.lineTo(0.96 * s, 0.44 * s);
        roof.closeSubpath();
        p.setBrush(colour);
        p.drawPath(roof);
        p.setBrush(dark);
        p.drawRect(R(0.44, 0.66, 0.12, 0.26));
        p.setBrush(Qt::white);
        p.drawRect(R(0.2, 0.54, 0.12, 0.1));
        p.drawRect(R(0.68, 0.54, 0.12, 0.1));
        break;
    }
    case Motif::Clock:
        p.setBrush(Qt::white);
        p.drawEllipse(R(0.1, 0.1, 0.8, 0.8));
        p.setPen(QPen(colour, s >= 24 ? 2 : 1));
        line(0.5, 0.5, 0.5, 0.22);
        line(0.5, 0.5, 0.7, 0.6);
        break;
    case Motif::Card:
        p.setBrush(colour.lighter(150));
        p.drawRoundedRect(R(0.06, 0.2, 0.88, 0.6), s * 0.06, s * 0.06);
        personShape(p, 0.28 * s, 0.3 * s, s * 0.45, colour);
        p.setPen(QPen(dark, 1));
        line(0.5, 0.38, 0.84, 0.38);
        line(0.5, 0.52, 0.84, 0.52);
        line(0.5, 0.66, 0.74, 0.66);
        break;
    case Motif::Key:
        p.setBrush(colour);
        p.drawEllipse(R(0.08, 0.3, 0.38, 0.38));
        p.drawRect(R(0.42, 0.44, 0.48, 0.1));
        p.drawRect(R(0.72, 0.54, 0.08, 0.14));
        break;
    case Motif::Globe:
        p.setBrush(colour.lighter(140));
        p.drawEllipse(R(0.1, 0.1, 0.8, 0.8));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(R(0.3, 0.1, 0.4, 0.8));
        line(0.1, 0.5, 0.9, 0.5);
        break;
    case Motif::Folder:
        p.setBrush(colour);
        // The tab comes before the front, whose top edge at 0.34 covers the tab's lower part,
        // which reaches to 0.38.
        p.drawRect(R(0.08, 0.24, 0.36, 0.14));
        p.setBrush(colour.lighter(130));
        p.drawRect(R(0.08, 0.34, 0.84, 0.52));
        break;
    case Motif::Printer:
        p.setBrush(Qt::white);
        p.drawRect(R(0.26, 0.08, 0.48, 0.34));
        p.setBrush(colour);
        p.drawRoundedRect(R(0.08, 0.38, 0.84, 0.34), s * 0.05, s * 0.05);
        // The lower sheet is drawn after the body so that it seems to come out of it, while the
        // upper sheet was drawn before and is partly hidden.
        p.setBrush(Qt::white);
        p.drawRect(R(0.26, 0.62, 0.48, 0.3));
        break;
    case Motif::Save:
        p.setBrush(colour);
        p.drawRoundedRect(R(0.12, 0.12, 0.76, 0.76), s * 0.05, s * 0.05);
        p.setBrush(Qt::white);
        p.drawRect(R(0.26, 0.12, 0.48, 0.28));
        p.setBrush(colour.lighter(160));
        p.drawRect(R(0.26, 0.56, 0.48, 0.32));
        break;
    case Motif::Close:
        p.setBrush(colour);
        p.drawEllipse(R(0.08, 0.08, 0.84, 0.84));
        p.setPen(QPen(Qt::white, s >= 24 ? 3.5 : 2));
        line(0.32, 0.32, 0.68, 0.68);
        line(0.68, 0.32, 0.32, 0.68);
        break;
    case Motif::Tick:
        p.setBrush(colour);
        p.drawEllipse(R(0.08, 0.08, 0.84, 0.84));
        p.setPen(QPen(Qt::white, s >= 24 ? 3.5 : 2));
        line(0.28, 0.52, 0.44, 0.68);
        line(0.44, 0.68, 0.72, 0.32);
        break;
    case Motif::Pencil: {
        p.setBrush(colour);
        QPainterPath pen;
        pen.moveTo(0.7 * s, 0.1 * s);
        pen.lineTo(0.9 * s, 0.3 * s);
        pen.lineTo(0.32 * s, 0.88 * s);
        pen.lineTo(0.1 * s, 0.9 * s);
        pen.lineTo(0.12 * s, 0.68 * s);
        pen.closeSubpath();
        p.drawPath(pen);
        break;
    }
    case Motif::Magnifier:
        p.setBrush(QColor(220, 235, 250));
        p.drawEllipse(R(0.1, 0.1, 0.5, 0.5));
        p.setPen(QPen(colour, s >= 24 ? 4 : 2.5));
        line(0.56, 0.56, 0.88, 0.88);
        break;
    case Motif::Monitor:
        p.setBrush(colour);
        p.drawRoundedRect(R(0.06, 0.12, 0.88, 0.56), s * 0.04, s * 0.04);
        p.setBrush(QColor(200, 230, 250));
        p.drawRect(R(0.14, 0.2, 0.72, 0.4));
        p.setBrush(dark);
        p.drawRect(R(0.4, 0.7, 0.2, 0.1));
        p.drawRect(R(0.26, 0.8, 0.48, 0.08));
        break;
    case Motif::Tools:
        p.setPen(QPen(colour, s >= 24 ? 4 : 2.5));
        // The handle ends at 0.7, 0.3, inside the circle drawn next, which hides that end.
        line(0.2, 0.8, 0.7, 0.3);
        p.setPen(QPen(dark, s >= 24 ? 1.5 : 1));
        p.setBrush(colour.lighter(130));
        p.drawEllipse(R(0.56, 0.1, 0.34, 0.34));
        break;
    }
    return pm;
}

} // namespace

// QPixmap belongs to the window's thread, so this is called there; code on a worker thread uses
// drawImage.
QPixmap draw(Motif motif, int size, const QColor &colour) { return QPixmap::fromImage(drawImage(motif, size, colour)); }

namespace {

// What pick() returns for a number: the motif and its main colour, still without a size.
struct Pick { Motif motif; QColor colour; };

// The picture at each number. The numbers the ribbon and the menus name get a fitting motif; the
// others cycle through the motifs, so every number holds a picture.
Pick pick(int n)
{
    // Function-local statics are initialised once even when two threads arrive together, which
    // matters because the prepared work and makeList() can both be in here.
    static const QColor blue(46, 98, 178), green(40, 140, 72), orange(220, 120, 30), red(190, 50, 50),
        purple(120, 70, 170), teal(30, 140, 150), brown(150, 100, 50), grey(100, 110, 120);
    switch (n) {
    case 6: return {Motif::Receipt, green};
    case 7: return {Motif::Chart, orange};
    case 8: return {Motif::Calculator, grey};
    case 11: return {Motif::Book, brown};
    case 14: return {Motif::List, red};
    case 15: return {Motif::Coins, orange};
    case 16: return {Motif::Person, blue};
    case 17: return {Motif::School, teal};
    case 19: return {Motif::Person, purple};
    case 22: return {Motif::People, purple};
    case 29: return {Motif::House, brown};
    case 30: return {Motif::Card, teal};
    case 31: return {Motif::Receipt, orange};
    case 32: return {Motif::Bus, orange};
    case 33: return {Motif::Book, purple};
    case 36: return {Motif::Clock, red};
    case 40: return {Motif::Bus, teal};
    case 41: return {Motif::House, green};
    case 42: return {Motif::List, blue};
    case 44: return {Motif::Exit, red};
    case 45: return {Motif::Book, green};
    case 47: return {Motif::Calendar, blue};
    case 51: return {Motif::Calendar, red};
    case 61: return {Motif::Gear, grey};
    case 63: return {Motif::Chart, teal};
    case 66: return {Motif::Calculator, blue};
    default: break;
    }
    static const QColor cycle[] = {blue, green, orange, red, purple, teal, brown, grey};
    // Tools must stay the last motif, as its value sets the range: 28 motifs against 8 colours.
    // Number 34 gives 34 % 28 = 6, Calendar, and 34 % 8 = 2, orange. The pair repeats after 56
    // numbers, so 1 and 57 are both a green People. Adding or moving a motif changes the pictures
    // of the numbers without a case of their own.
    return {Motif(n % (int(Motif::Tools) + 1)), cycle[n % 8]};
}

// Numbers start at 1 but list positions at 0, so picture n is found at index n - 1.
QList<QImage> makeImages(int count, int size)
{
    QList<QImage> list;
    for (int n = 1; n <= count; ++n) {
        const Pick k = pick(n);
        list.push_back(drawImage(k.motif, size, k.colour));
    }
    return list;
}

// The pictures drawn at the program's start on a thread of the program's works: written there before its
// future finishes, read on the window's thread only once it has.
struct Prepared {
    QList<QImage> ribbon, small;
};
// The pictures and the future that tells when they may be read. A null `pictures` means that
// prepareElsewhere() has not run, and `done` says nothing useful until then.
struct Preparation {
    // Shared with the running task, which holds its own reference, so the lists it writes to stay
    // alive until it ends.
    std::shared_ptr<Prepared> pictures;
    QFuture<void> done;
};
Preparation &preparation()   // the window's thread's
{
    // There is no lock around this object, so only the window's thread may call preparation(); the
    // task gets its pointer by capture instead.
    static Preparation p;
    return p;
}

// The list of `count` pictures of `size` pixels: those drawn at the start when they are ready (taken, each
// list is made once), else drawn now. The pictures become the list's without a copy.
QList<QPixmap> makeList(int count, int size, QList<QImage> Prepared::*which)
{
    const Preparation &p = preparation();
    QList<QImage> images;
    // isFinished() does not wait: if the work is still going on, the window draws its own pictures
    // rather than stand still. The order of the tests matters, as the future means something only
    // once `pictures` is set.
    if (p.pictures && p.done.isFinished())
        images = std::exchange((*p.pictures).*which, {});
    // This one test covers work not started, not finished or already taken, all of which leave the
    // list empty. It also drops a prepared list of another length, so the counts in
    // prepareElsewhere() must match those of the two lists or the early drawing is wasted.
    if (images.size() != count)
        images = makeImages(count, size);
    QList<QPixmap> list;
    for (QImage &image : images)
        list.push_back(QPixmap::fromImage(std::move(image)));
    return list;
}

} // namespace

// Call it on the window's thread and before the first use of the two lists; once a list is made,
// pictures prepared for it are no longer looked at.
void prepareElsewhere()
{
    Preparation &p = preparation();
    // A set pointer marks the work as started, so a second call does nothing, even while the first
    // is still running.
    if (p.pictures)
        return;
    p.pictures = std::make_shared<Prepared>();
    // The pointer is captured by value, so the task never touches the Preparation itself.
    p.done = ProgramWorks::start([pictures = p.pictures] {
        // The readers of pictures are loaded once for the program: the menus' standard icons are read with
        // them as the main window is made.
        QImageReader::supportedImageFormats();
        RibbonTheme::decodeAhead(ribbonTheme);
        // Counts and sizes have to agree with ImageList1() and SmallImages(). makeList() checks
        // only the count, so a wrong size here would reach the screen unnoticed. Both lists share
        // one future: a finished ribbon list is not used while the small one is still being drawn.
        pictures->ribbon = makeImages(66, 32);
        pictures->small = makeImages(65, 16);
    });
}

const QList<QPixmap> &ImageList1()
{
    // Made by the first call and kept for the rest of the program. It holds pixmaps, so that call
    // must come after the application object exists.
    static const QList<QPixmap> list = makeList(66, 32, &Prepared::ribbon);
    return list;
}

const QList<QPixmap> &SmallImages()
{
    // Takes its own member of Prepared, so it does not matter which of the two lists is asked for
    // first.
    static const QList<QPixmap> list = makeList(65, 16, &Prepared::small);
    return list;
}

QIcon mainIcon()
{
    QIcon icon;
    // Each size is drawn separately, so that the 16 pixel icon gets its thinner outline instead of
    // being a shrunken 32 pixel one.
    for (int s : {16, 32})
        icon.addPixmap(draw(Motif::School, s, QColor(30, 140, 150)));
    return icon;
}

} // namespace ShellArtwork
