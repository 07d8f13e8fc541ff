#pragma once
// The splash window: a picture for five seconds, then the company list.
#include <QWidget>

class QLabel;
class QTimer;

class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget *parent = nullptr);
    QTimer *timer() const { return Timer1; }
    // True when the picture came from "2.jpg" of the program folder.
    bool showsProgramPicture() const { return m_fromFile; }
    // What Timer1 does: shows the company list and closes the splash window.
    void timerFired();

private:
    QLabel *m_picture;
    QTimer *Timer1;
    bool m_fromFile = false;
};

// Prepares the program folder on start: makes "Companies12.mdb" when it is missing, and the
// default data folder "Data" below the program folder when that is what the file names.
void PrepareProgramFolder();
