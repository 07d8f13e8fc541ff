/*
 * Shows a frameless picture in the middle of the primary screen, then hands over to the company
 * list. The constructor sets the picture and starts a one-shot timer; timerFired() ends the
 * splash. PrepareProgramFolder() works without the window and leaves its database connections
 * closed.
 */
#include "frmSplash.h"
#include "AppState.h"
#include "Artwork.h"
#include "Messages.h"
#include "ProgramStart.h"
#include "RecordLookups.h"
#include "Schema.h"
#include "FormKit.h"
#include "Workspace.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>

frmSplash::frmSplash(QWidget *parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setFixedSize(tw(9375), tw(6225));
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("imgSplash"));
    m_picture->setGeometry(rect());
    m_picture->setScaledContents(true);

    trapped(ErrorForm::VendorInformation, [&] {
        const QString file = QDir(App::ProgramFolder()).filePath(QStringLiteral("2.jpg"));
        QPixmap pm;
        // A missing file and one that cannot be read as an image both lead to the drawn picture.
        if (QFileInfo(file).isFile() && pm.load(file)) {
            m_picture->setPixmap(pm);
            m_fromFile = true;
        } else {
            m_picture->setPixmap(Artwork::splash(size()));
        }
        App::SetProgramColours();
    });

    // Subtracting the window's own centre gives its top left corner: on a screen 1000 wide, a
    // window 400 wide starts at 499 - 199 = 300.
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(5000);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &frmSplash::timerFired);
    Timer1->start();
}

void frmSplash::timerFired()
{
    // timerFired() is public and may be called early; a timer left running would then show the
    // list a second time.
    Timer1->stop();
    // The list is shown before the splash closes, so the program never has no window.
    Workspace::showCompanyList();
    ProgramStart::ended();
    close();
}

void PrepareProgramFolder()
{
    trapped(ErrorForm::Vendor, [] {
        const QString file = App::companiesDatabaseFile();
        if (!QFileInfo::exists(file)) {
            Database db(QStringLiteral("prepare-companies"));
            db.create(file);
            Schema::createCompaniesDatabase(db);
            db.close();
        }
        Database db(QStringLiteral("prepare-read"));
        db.open(file);
        // Read back from the file, so a new register and an existing one take the same path.
        const QString defaultPath = RecordLookups::defaultPath(db);
        db.close();
        if (defaultPath == QLatin1String("Data"))
            QDir(App::ProgramFolder()).mkpath(QStringLiteral("Data"));
    });
}
