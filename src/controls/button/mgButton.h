#pragma once
// mgButton: the program's owner-drawn push button. It works as a command button, a check box or
// one of a group of option buttons, draws one of eight face styles in one of nine shapes, and
// paints its whole face into an off-screen canvas that is copied to the window in one piece.
//
// Use from code:
//     auto *save = new mgButton("&Save", this);
//     connect(save, &mgButton::clicked, this, &frmX::save);
//
// Colours are stored colour values: 0x00BBGGRR, or 0x800000nn for system colour nn.
#include "mgPicture.h"
#include "mgPropertyBag.h"
#include <QImage>
#include <QMimeData>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <cstdint>
#include <array>
#include <functional>
#include <optional>

class QPainter;

class mgButton : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
    Q_PROPERTY(int buttonStyle READ buttonStyle WRITE setButtonStyle)
    Q_PROPERTY(int buttonShape READ buttonShape WRITE setButtonShape)
    Q_PROPERTY(int mode READ mode WRITE setMode)
    Q_PROPERTY(bool value READ value WRITE setValue)
    Q_PROPERTY(uint backColor READ backColor WRITE setBackColor)
    Q_PROPERTY(uint foreColor READ foreColor WRITE setForeColor)

public:
    // Bits of stateFlags().
    enum StateFlag : int { ShowsDefault = 1, ButtonDown = 2, PointerOver = 4, CustomClickMoved = 0x400 };
    enum Mode : int { CommandMode = 0, CheckBoxMode = 1, OptionMode = 2 };
    // Stored colour values the button starts with.
    static constexpr uint32_t ButtonFaceColor = 0x8000000F;
    static constexpr uint32_t ButtonTextColor = 0x80000012;

    explicit mgButton(QWidget *parent = nullptr);
    explicit mgButton(const QString &caption, QWidget *parent = nullptr);
    ~mgButton() override;

    // --- Properties. A setter given a value outside its range does nothing. ---
    int buttonStyle() const { return m_buttonStyle; }          // 0..7
    void setButtonStyle(int style);
    int mode() const { return m_mode; }                        // 0 command, 1 check box, 2 option
    void setMode(int mode);
    QString caption() const { return m_caption; }              // "||" is a line break
    void setCaption(const QString &caption);
    // A caption kept to one line: shortened with "…" at its end when it does not fit the button.
    bool captionOneLine() const { return m_captionOneLine; }
    void setCaptionOneLine(bool oneLine);
    // The caption as the button shows it (shortened when one line is asked for and it does not fit).
    QString shownCaption() const { return m_shownCaption; }
    int captionAlign() const { return m_captionAlign; }        // 0 left, 1 right, 2 centre
    void setCaptionAlign(int align);
    int captionStyle() const { return m_captionStyle; }        // 0 flat, 1 embossed, 2 engraved
    void setCaptionStyle(int style);
    int customClick() const { return m_customClick; }          // 0..8
    void setCustomClick(int option);
    int buttonShape() const { return m_buttonShape; }          // 0..8
    void setButtonShape(int shape);
    mgPicture picture() const { return m_picture; }
    void setPicture(const mgPicture &picture);
    int pictureAlign() const { return m_pictureAlign; }        // 0..5
    void setPictureAlign(int align);
    bool showFocusRect() const { return m_showFocusRect; }
    void setShowFocusRect(bool show);
    bool value() const { return m_value; }
    void setValue(bool value);
    int pictureSize();                                         // 0..4 for 16..48 pixels
    void setPictureSize(int size);
    int pictureSizePixels() const { return m_pictureSizePixels; }
    int mousePointer() const { return m_mousePointer; }
    void setMousePointer(int pointer);
    QPixmap mouseIcon() const { return m_mouseIcon; }
    void setMouseIcon(const QPixmap &icon);
    int fontStyle() const;                                     // 2 bold + 4 italic + 8 underline
    void setFontStyle(int style);
    uint32_t foreColor() const { return m_foreColor; }
    void setForeColor(uint32_t color);
    uint32_t backColor() const { return m_backColor; }
    void setBackColor(uint32_t color);
    uint32_t gradientColor() const { return m_gradientColor; }
    void setGradientColor(uint32_t color);
    int gradientMode() const { return m_gradientMode; }        // 0 none, 1..4 directions
    void setGradientMode(int mode);
    bool resetDefaultColors() const { return false; }
    void setResetDefaultColors(bool reset);
    int hoverColorLocks() const { return m_hoverColorLocks; }
    void setHoverColorLocks(int locks);
    uint32_t hoverForeColor() const { return m_hoverForeColor; }
    void setHoverForeColor(uint32_t color);
    uint32_t hoverBackColor() const { return m_hoverBackColor; }
    void setHoverBackColor(uint32_t color);
    // The character that clicks the button with Alt (from the last "&" of a caption).
    QString accessKeys() const { return m_accessKeys; }
    // What the button's access key does (Alt and the underlined letter): the focus, then a click.
    // Nothing when the button is disabled.
    void triggerAccessKey();
    // While the click raised by the button's access key runs: the control that had the keyboard
    // before the key gave it to the button (the control the clerk was in). None at other times, or
    // when the button had the keyboard already.
    QWidget *focusBeforeAccessKey() const { return m_focusBeforeAccessKey; }

    void refresh();                 // clears a held redraw and redraws
    void delayDrawing(bool delay);  // holds redraws until delayDrawing(false)

    // --- What the host window gives the button (default and cancel button, design mode). ---
    bool isDefault() const { return m_isDefault; }
    void setDefault(bool isDefault);   // Enter anywhere in the window clicks it
    bool isCancel() const { return m_isCancel; }
    void setCancel(bool isCancel);     // Esc anywhere in the window clicks it
    bool designMode() const { return m_designMode; }
    void setDesignMode(bool design);   // the host's design is being edited

    // --- Stored settings. ---
    void initNew();                    // a button newly placed on a design
    // Reads the 23 stored settings; returns false (and changes nothing) when a stored value has
    // the wrong type, naming the setting in *error.
    bool readProperties(const mgPropertyBag &bag, QString *error = nullptr);
    void writeProperties(mgPropertyBag &bag) const;

    // --- State, for hosts and tests. ---
    int stateFlags() const { return m_stateFlags; }
    bool isHovering() const { return m_hovering; }
    bool isHeldDown() const { return m_heldDown; }
    bool isDrawingDelayed() const { return m_drawingDelayed; }
    int lastMouseButton() const { return m_lastMouseButton; }
    QRect captionRect() const { return synced().m_captionRect; }
    QRect pictureRect() const { return synced().m_pictureRect; }
    int bottomLeftX() const { return synced().m_bottomLeftX; }
    int topRightX() const { return synced().m_topRightX; }
    QRegion edgeRegion() const { return synced().m_edgeRegion; }
    QRegion innerRegion() const { return synced().m_innerRegion; }
    uint32_t faceColor() const { return m_faceColor; }
    uint32_t faceShade() const { return m_faceShade; }
    uint32_t hoverFaceColor() const { return m_hoverFaceColor; }
    uint32_t checkedFaceColor() const { return m_checkedFaceColor; }
    uint32_t containerBackColor() const { return m_containerBackColor; }
    QFont captionFont() const { return m_captionFont; }
    // The off-screen canvas as last painted (before a shaped button's frame).
    const QImage &canvas() const { return synced().m_canvas; }
    // The prepared drawing copy of a bitmap picture (null for icons and without a picture).
    QImage preparedPicture() const { return m_pictureBitmap; }
    // How many times the face has been painted (redraws that reached a renderer).
    int redrawCount() const { return m_redrawCount; }
    // Whether the window region covers client point p (the shape's outline).
    bool shapeContains(const QPoint &p) const;
    // Starts a drag from the button: oleStartDrag, oleGiveFeedback while it runs, oleCompleteDrag.
    Qt::DropAction startDrag(QMimeData *data, Qt::DropActions allowed);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The button's events, in their customary order.
    void mouseDown(int button, int shift, float x, float y);
    void mouseUp(int button, int shift, float x, float y);
    void mouseMove(int button, int shift, float x, float y);
    void keyDown(int keyCode, int shift);
    void keyPress(int keyAscii);
    void keyUp(int keyCode, int shift);
    void mouseOnButton(bool onButton);
    void clicked();
    void doubleClicked(int button);
    void oleCompleteDrag(int effect);
    void oleDragDrop(const QMimeData *data, int effect, int button, int shift, float x, float y);
    void oleDragOver(const QMimeData *data, int effect, int button, int shift, float x, float y, int state);
    void oleGiveFeedback(int effect, bool defaultCursors);
    void oleSetData(const QMimeData *data, const QString &dataFormat);
    void oleStartDrag(QMimeData *data, int allowedEffects);

    // A stored setting changed (matters to a design tool).
    void propertyChanged(const QString &key);
    // An advisory message of the design tools (shown in a box when nobody listens).
    void designMessage(const QString &text);

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void changeEvent(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private:
    friend class mgButtonCanvas;
    friend class mgButtonMimeData;
    // Edge colours 1..12 of a repaint (entry 0 unused); a negative entry is a segment not drawn.
    using Shades = std::array<int32_t, 13>;

    void construct();
    // A hidden widget is told of a new size only when it is shown; the state readers bring the
    // canvas and layout up to the current size first.
    const mgButton &synced() const;
    bool canvasFits() const;
    void report(const QString &key) { emit propertyChanged(key); }
    void message(const QString &text);

    // input
    void pressHandling(int button, int shift, const QPointF &pos);
    void performClick();
    void hoverEntry(int button);
    void hoverEnd();
    void accessKeyPress(int keyAscii);
    void updateOptionGroup(int action, bool *anySelected = nullptr);
    void joinGroupOf(QWidget *container);
    void leaveGroupOf(QWidget *container);
    void ambientChanged(const QString &name);
    void updateDisplayAsDefault();
    void updateShortcuts();
    bool pressedLook() const { return (m_stateFlags & (ButtonDown | PointerOver)) == (ButtonDown | PointerOver); }

    // redraw pipeline and layout
    void sizeChange();
    void manageCanvas(bool prepare);
    void redrawButton();
    void refreshDrawingCache(const QString &what);
    void layoutCaptionAndPicture(bool rebuildPicture);
    QSize fitPictureSize(int maxWidth, int maxHeight) const;
    int sw() const { return width(); }
    int sh() const { return height(); }

    // shapes and pictures
    void buildButtonRegion();
    void preparePicture(int width, int height, QRegion *region);
    void drawButtonPicture(QRect destRect);

    // face painting
    void paintFace(int32_t faceColour, int &edgeState, int &showResult, int32_t &gradientEnd, int32_t hoverColour);
    void prepareClipping(int &showResult);
    bool applyCustomClick();
    void paintGradient(int32_t colour1, int32_t colour2, int mode);
    void drawCaption(int32_t faceColour, int32_t textColour, bool pressedLook, bool &checkMode,
                     std::optional<uint32_t> hoverForeColour = std::nullopt);
    void drawEdges(Shades &shades, int outerPenStyle);
    void drawFocusOutline(int32_t colour, bool solid, bool useContentRect);
    // The common order of styles 0, 1, 4 and 6: face, caption, for shapes 0 to 3 the edges that
    // fillShades(shades, edgeState, setLook, face) chooses, the tail and the focus outline.
    void renderPlainStyle(Shades &s, int &edgeState, int &showResult,
                          const std::function<void(Shades &, int &, bool, int32_t)> &fillShades);
    void renderStyle0(Shades &s, int &edgeState, int &showResult);
    void renderStyle1(Shades &s, int &edgeState, int &showResult);
    void renderStyle2(Shades &s, int &edgeState, int &showResult);
    void renderStyle3(Shades &s, int &edgeState, int &showResult);
    void renderStyle4(Shades &s, int &edgeState, int &showResult);
    void renderStyle5(Shades &s, int &edgeState, int &showResult);
    void renderStyle6(Shades &s, int &edgeState, int &showResult);
    void renderStyle7(Shades &s, int &edgeState, int &showResult);
    void standardTail(Shades &s, int &showResult);

    // canvas primitives
    QPainter &painter();
    void endPainter();
    void setCanvasClip(const QRegion *region);   // nullptr: no clip
    void clipTo(const QRegion &region) { setCanvasClip(m_hasShapeRegions ? &region : nullptr); }
    void ensureCanvasSize();
    void applyWindowRegion(const QRegion &rgn);
    void drawRect(int x1, int y1, int x2, int y2, int32_t fill, int32_t pen = -1, int penStyle = 0);
    void selectPen(uint32_t colour, int style);
    void lineTo(QPoint from, QPoint to);         // with the current pen; end point left out
    void setPixel(int x, int y, uint32_t colour);
    void frameRegion(const QRegion &region, uint32_t colour);
    static QRegion regionFrame(const QRegion &region);
    void drawFocusRect(const QRect &r);
    void drawText(const QString &text, QRect r, int flags, uint32_t colour);
    QRegion windowRegion() const;

    // stored properties
    QString m_caption;
    QString m_shownCaption;   // as laid out: m_caption, or shortened to one line
    bool m_captionOneLine = false;
    int m_captionAlign = 0, m_captionStyle = 0, m_buttonStyle = 0, m_buttonShape = 0, m_mode = 0;
    bool m_showFocusRect = false, m_value = false;
    int m_customClick = 0;
    mgPicture m_picture;
    int m_pictureAlign = 0, m_pictureSizePixels = 0;
    uint32_t m_backColor = 0, m_gradientColor = 0, m_hoverBackColor = 0, m_hoverForeColor = 0;
    uint32_t m_foreColor = ButtonTextColor;
    int m_gradientMode = 0, m_hoverColorLocks = 0;
    int m_mousePointer = 0;
    QPixmap m_mouseIcon;
    QString m_accessKeys;

    // state
    int m_stateFlags = 0;
    bool m_hovering = false, m_heldDown = false, m_drawingDelayed = false;
    int m_lastMouseButton = 0;
    bool m_suppressClick = false;
    bool m_loading = false;
    bool m_redrawPending = false;
    uint32_t m_containerBackColor = 0;
    QPointer<QWidget> m_container;
    QPointer<QWidget> m_focusBeforeAccessKey;
    uint32_t m_faceColor = 0, m_faceShade = 0, m_hoverFaceColor = 0, m_checkedFaceColor = 0;
    bool m_isDefault = false, m_isCancel = false, m_designMode = false, m_ambientDisplayAsDefault = false;
    int m_mnemonicId = 0, m_returnId = 0, m_enterId = 0, m_escapeId = 0;
    QMetaObject::Connection m_focusWatch;

    // drawing state
    QImage m_canvas;
    std::optional<QRegion> m_canvasClip;
    QPainter *m_painter = nullptr;
    uint32_t m_penColour = 0;
    int m_penStyle = 0;
    QFont m_captionFont;
    QRect m_captionRect, m_pictureRect;
    int m_bottomLeftX = 0, m_topRightX = 0;
    QRegion m_edgeRegion, m_innerRegion;
    bool m_hasShapeRegions = false;
    int m_pictureWidth = 0, m_pictureHeight = 0, m_pictureIsIcon = 0;
    QImage m_pictureBitmap;       // prepared copy, exact transparent colour
    QImage m_pictureMasked;       // the same with the transparent colour cut out
    QRegion m_frameRegion;        // outline laid over the copied canvas (shaped buttons)
    uint32_t m_frameColour = 0;
    bool m_hasFrame = false;
    int m_redrawCount = 0;
};
