#pragma once
// The caption language of the owner-drawn menus:
//   "{IMG:17}School &Info"  picture 17 of the small picture list in front of the caption; a flag
//                           "|Y}" or "|N}" in the tag chooses how the picture is drawn;
//   "-" / "-Title"          a separator, a titled one when text follows;
//   "{SIDEBAR:...}"         describes the popup's side bar instead of being an item.
// A shortcut arrives behind a Tab, or is found in the caption ("Ctrl+", "Shift+", "Alt+", a
// final F1..F15, a final " Del", " Ins", " Home", " End", " PgUp", " PgDn").
#include <QColor>
#include <QString>
#include <cstdint>

namespace MenuCaption {

// Spaces off both ends (only spaces, as the menus trim).
QString trimSpaces(const QString &s);
// The whole part of the number a text begins with (Numbers.h), 0 when none.
long long leadingNumber(const QString &s);

struct Parsed {
    QString caption;     // without picture tag and shortcut
    QString shortcut;    // empty when none
    int picture = 0;     // 1-based picture number, 0 for none
    int pictureMode = 0; // 0 no flag, 1 "|Y}", 2 "|N}"
};

// Parses one item caption. `totalIcons` is the number of pictures: a number outside 1..total
// gives no picture.
Parsed ParseItemCaption(const QString &caption, int totalIcons);

bool isSideBarCaption(const QString &caption);

// A side-bar description, as written after "{SIDEBAR:".
struct SideBar {
    QString source;          // "TEXT", a picture handle number, or the name of a picture control
    bool isText = false;     // source is "TEXT" (exact upper case)
    int width = 32;          // "|WIDTH:"
    QString text;            // "|CAPTION:", case kept
    QString face = QStringLiteral("Arial"); // "|FONT:", upper-cased when given
    bool bold = false, italic = false, underline = false;
    int size = 12;           // "|FSIZE:", below 4 gives 12, above 24 gives 24
    bool gradient = false;   // "|GRADIENT"
    // "|BCOLOR:": -1 for the menu colour ("NONE", a missing key, or "BACK" for text), -2 "BACK"
    // for a picture (the picture's top-left colour), else a colour value 0x00BBGGRR.
    long long backColor = -1;
    uint32_t foreColor = 0;  // "|FCOLOR:", negative or missing gives 0 (black)
};
SideBar parseSideBar(const QString &caption);

// 16-bit halves of a 32-bit word, as the item widths are packed.
inline int LoWordOf(int32_t v) { return int16_t(uint32_t(v) & 0xFFFF); }
inline int HiWordOf(int32_t v) { return int16_t((uint32_t(v) >> 16) & 0xFFFF); }
inline int32_t PackWords(int low, int high) { return int32_t((uint32_t(uint16_t(low))) | (uint32_t(uint16_t(high)) << 16)); }

// A caption's text without the access-key marks: "&Student" gives "Student", "&&" gives "&".
QString withoutMnemonic(const QString &text);

} // namespace MenuCaption
