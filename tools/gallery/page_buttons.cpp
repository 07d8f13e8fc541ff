// The "Buttons" page: every face style, shape and state of the push button side by side, the
// flat container bar with a strip of window buttons, and the off-screen drawing surface.
#include "GalleryPage.h"
#include "cMemDC.h"
#include "mgButton.h"
#include "mgFlatBar.h"
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>

namespace {

// A small picture on a magenta background (the transparent colour of bitmap pictures).
QImage galleryBitmap(int kind, int size = 32)
{
    // This format has no alpha channel, so the parts that should not show are marked by the
    // magenta fill alone.
    QImage img(size, size, QImage::Format_RGB32);
    img.fill(QColor(255, 0, 255));
    QPainter p(&img);
    // Smoothed edges would blend the drawing with the magenta; such mixed pixels no longer equal
    // the transparent colour and would stay as a pinkish rim.
    p.setRenderHint(QPainter::Antialiasing, false);
    // The shapes are drawn in units of a 32 by 32 picture and scaled: at size 48 the factor is
    // 1.5, and the badge's 30 units become 45 pixels.
    const double s = size / 32.0;
    p.scale(s, s);
    switch (kind) {
    case 0:   // a disk: save
        p.fillRect(4, 4, 24, 24, QColor(40, 70, 140));
        p.fillRect(9, 4, 14, 9, QColor(230, 230, 230));
        p.fillRect(8, 18, 16, 10, QColor(250, 250, 250));
        p.fillRect(18, 6, 3, 5, QColor(40, 70, 140));
        break;
    case 1:   // a green tick: OK
        p.setPen(QPen(QColor(20, 140, 40), 5));
        p.drawLine(5, 17, 13, 25);
        p.drawLine(13, 25, 27, 7);
        break;
    case 2:   // a round badge: for the picture shapes
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 110, 200));
        p.drawEllipse(1, 1, 30, 30);
        p.setBrush(QColor(250, 200, 40));
        p.drawEllipse(9, 9, 14, 14);
        break;
    default:  // a red cross: cancel
        p.setPen(QPen(QColor(200, 30, 30), 5));
        p.drawLine(7, 7, 25, 25);
        p.drawLine(25, 7, 7, 25);
        break;
    }
    return img;
}

// Puts a button into its hover or pressed look as the pointer would.
void pointAt(mgButton *b, bool press)
{
    // The middle of the button, which lies inside it for every shape and size.
    const QPointF c(b->width() / 2.0, b->height() / 2.0);
    // A move with no button held is what a hovering pointer sends. sendEvent delivers it before it
    // returns, so an event on the stack will do.
    QMouseEvent move(QEvent::MouseMove, c, b->mapToGlobal(c), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(b, &move);
    if (press) {
        // No release is sent after this, so the button stays in its pressed look.
        QMouseEvent down(QEvent::MouseButtonPress, c, b->mapToGlobal(c), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(b, &down);
    }
}

// The label has no parent yet; the grid layout it is added to gives it to the page.
QLabel *heading(const QString &text)
{
    auto *l = new QLabel(text);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// Fills one grid from top to bottom: the styles by state, the shapes, the captions, the flat bar
// and the drawing surface. The buttons for the hover and pressed looks are only collected on the
// way and get their events from the timer at the end.
QWidget *makePage()
{
    auto *scroll = new QScrollArea;
    auto *page = new QWidget;
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, QColor(240, 240, 240));
    page->setPalette(pal);
    auto *grid = new QGridLayout(page);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);

    const QStringList columns = {"normal", "hover", "pressed", "focused", "disabled", "with picture",
                                 "check box (ticked)", "option group"};
    grid->addWidget(heading("style"), 0, 0);
    // Column 0 holds the row labels, so the eight headings go to columns 1 to 8; the `col` numbers
    // passed to make() below must match them.
    for (int c = 0; c < columns.size(); ++c)
        grid->addWidget(heading(columns[c]), 0, c + 1);
    const mgPicture save = mgPicture::fromImage(galleryBitmap(0));
    const mgPicture ok = mgPicture::fromImage(galleryBitmap(1));
    QList<QPair<mgButton *, bool>> pointed;
    for (int style = 0; style <= 7; ++style) {
        const int row = style + 1;
        grid->addWidget(new QLabel(QString("ButtonStyle %1").arg(style)), row, 0);
        // Reads `style` and `row` of the current round by reference, so it serves this row only.
        auto make = [&](const QString &caption, int col) {
            auto *b = new mgButton(caption, page);
            b->setButtonStyle(style);
            b->setFixedSize(100, 30);
            grid->addWidget(b, row, col);
            return b;
        };
        make("&Save", 1);
        pointed.append({make("Hover", 2), false});
        pointed.append({make("Pressed", 3), true});
        // The sample under "focused" is given the default flag, not the keyboard focus, which only
        // one widget can hold at a time.
        make("Default", 4)->setDefault(true);
        make("Disabled", 5)->setEnabled(false);
        auto *pic = make("Save", 6);
        pic->setPicture(save);
        pic->setPictureAlign(1);
        auto *check = make("Ticked", 7);
        check->setMode(mgButton::CheckBoxMode);
        check->setValue(true);
        // The three options of a row get a parent of their own, apart from those of the other
        // rows. They need 3 x 52 + 2 x 2 = 160 pixels.
        auto *box = new QWidget(page);
        auto *h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(2);
        for (int i = 0; i < 3; ++i) {
            auto *o = new mgButton(QString("Opt %1").arg(i + 1), box);
            o->setButtonStyle(style);
            o->setMode(mgButton::OptionMode);
            o->setFixedSize(52, 30);
            h->addWidget(o);
            if (i == 1)
                o->setValue(true);
        }
        grid->addWidget(box, row, 8);
    }

    // Shapes, in two styles, and the picture shapes.
    int row = 10;
    // The style rows end at 8, so row 9 stays empty as a gap. From here on each section moves
    // `row` on for the next.
    grid->addWidget(heading("shapes"), row++, 0);
    const mgPicture badge = mgPicture::fromImage(galleryBitmap(2, 48));
    for (int style : {0, 2, 5}) {
        grid->addWidget(new QLabel(QString("ButtonStyle %1").arg(style)), row, 0);
        for (int shape = 0; shape <= 8; ++shape) {
            // Shapes 5 to 8 are shown without a caption; of these, 7 and 8 carry the badge
            // instead, at the 48 pixels it was drawn in.
            auto *b = new mgButton(shape >= 5 ? QString() : QString("Shape %1").arg(shape), page);
            b->setButtonStyle(style);
            if (shape >= 7) {
                b->resize(48, 48);
                b->setPicture(badge);
            } else {
                b->resize(shape == 3 ? 120 : 100, 30);   // both slants take room from the caption
            }
            // Set after the size and the picture. The last branch below then fixes whatever size
            // the button has once the shape is applied, so the layout cannot stretch it.
            b->setButtonShape(shape);
            if (shape == 4 || shape == 5 || shape == 6)
                b->setFixedSize(100, 34);
            else
                b->setFixedSize(b->size());
            grid->addWidget(b, row, shape + 1, Qt::AlignLeft);
        }
        ++row;
    }

    // Captions, pictures and gradients.
    grid->addWidget(heading("captions and pictures"), row++, 0);
    {
        // A `size` of -1 means no picture, and `grad` 0 leaves the colours alone. {"Above", 4, 0,
        // 2, 0, 0} gives a button with the tick, 52 pixels high instead of 34 to hold picture and
        // caption one over the other.
        struct Spec { QString caption; int picAlign; int size; int capAlign; int capStyle; int grad; };
        const Spec specs[] = {
            {"Left aligned", 0, 0, 0, 0, 0},     {"Picture right", 2, 0, 2, 0, 0},
            {"Above", 4, 0, 2, 0, 0},            {"Two||lines", 0, -1, 2, 0, 0},
            {"Embossed", 0, -1, 2, 1, 0},        {"Engraved", 0, -1, 2, 2, 0},
            {"Gradient", 0, -1, 2, 0, 1},        {"Gradient down", 0, -1, 2, 0, 3},
        };
        int col = 1;
        for (const Spec &s : specs) {
            auto *b = new mgButton(s.caption, page);
            b->setFixedSize(100, s.picAlign == 4 ? 52 : 34);
            if (s.size >= 0) {
                b->setPicture(ok);
                b->setPictureSize(s.size);
                b->setPictureAlign(s.picAlign);
            }
            b->setCaptionAlign(s.capAlign);
            b->setCaptionStyle(s.capStyle);
            if (s.grad) {
                b->setBackColor(0xFFE0C0);
                b->setGradientColor(0x905020);
                b->setGradientMode(s.grad);
                b->setForeColor(0xFFFFFF);
            }
            grid->addWidget(b, row, col++);
        }
        ++row;
    }

    // The flat bar with the strip of open windows (active one in style 4, the others in 5).
    grid->addWidget(heading("flat bar"), row++, 0);
    auto *bar = new mgFlatBar(page);
    bar->setFixedHeight(28);
    auto *strip = new QHBoxLayout(bar);
    strip->setContentsMargins(2, 2, 2, 4);
    strip->setSpacing(2);
    const char *windows[] = {"Fees Receipt", "Student", "Fees Register", "Home"};
    for (int i = 0; i < 4; ++i) {
        auto *b = new mgButton(windows[i], bar);
        b->setButtonStyle(i == 0 ? 4 : 5);
        b->setBackColor(i == 0 ? 0x00C0FFFF : 0x00F3F3ED);
        b->setFontStyle(i == 0 ? 2 : 0);
        b->setCaptionAlign(0);
        b->setPicture(save);
        b->setFixedSize(130, 22);
        strip->addWidget(b);
    }
    strip->addStretch();
    // Spans columns 0 to 9, the full width of the samples; column 10 is kept for the spare room.
    grid->addWidget(bar, row++, 0, 1, 10);

    // The off-screen drawing surface: a picture drawn with it, shown as a label.
    grid->addWidget(heading("drawing surface"), row, 0);
    {
        cMemDC dc;
        dc.init(200, 40);
        dc.cls(0xFFFFFF);
        dc.fillRect(4, 4, 60, 36, 0x00C0FFFF);
        dc.frameRect(4, 4, 60, 36, 0x000000);
        dc.drawEdge(70, 4, 130, 36);
        dc.drawEllipse(140, 4, 196, 36, 0x0000C0);
        dc.drawLine(4, 38, 196, 38, 0x808080);
        // The last value is the magenta that galleryBitmap fills its ground with; the two have to
        // agree for the tick to appear without its square.
        dc.paintPicture(ok, 20, 6, 28, 28, 0, 0, cMemDC::SrcCopy, 0xFF00FF);
        auto *l = new QLabel;
        l->setPixmap(QPixmap::fromImage(dc.image().image()));
        grid->addWidget(l, row, 1, 1, 2, Qt::AlignLeft);
    }
    // `row` still names the last row in use, so the empty row below it takes the spare height, as
    // column 10 takes the spare width. The samples stay together at the top left.
    grid->setRowStretch(row + 1, 1);
    grid->setColumnStretch(10, 1);

    // Hover and pressed looks, as the pointer gives them, once the page is laid out.
    QTimer::singleShot(300, page, [pointed] {
        // The list was copied into the lambda, and its buttons are children of `page`. As `page`
        // is also the timer's context, nothing runs if the page is gone by then.
        for (const auto &[b, press] : pointed)
            pointAt(b, press);
    });
    scroll->setWidget(page);
    scroll->setWidgetResizable(true);
    return scroll;
}

} // namespace

// Built before main starts, when no widget may exist yet, so only the function is registered; main
// calls it once the application object is there.
static GalleryPage page("Buttons", makePage);
