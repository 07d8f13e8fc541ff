#include "frmCompanyMaster.h"
#include "AppState.h"
#include "Artwork.h"
#include "FormKit.h"
#include "CompanyListView.h"
#include "KeyboardReturn.h"
#include "Workspace.h"
#include "frmLogin.h"

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

namespace {
const int kCollapsed = tw(6255);
const int kExpanded = tw(8055);

QLineEdit *pathBox(const QString &name, QWidget *parent, QRect r)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setGeometry(r);
    QFont f = e->font();
    f.setPointSizeF(10);
    f.setBold(true);
    e->setFont(f);
    return e;
}

QLabel *label(const QString &name, const QString &text, QWidget *parent, QRect r)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(r);
    return l;
}
} // namespace

frmCompanyMaster::frmCompanyMaster(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmCompanyMaster"));
    KeyboardReturn::install();
    setWindowTitle(QStringLiteral("Welcome"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    setFixedSize(tw(14535), kCollapsed);
    Form::applyWindowFont(this);

    auto *side = new QLabel(this);
    side->setObjectName(QStringLiteral("imgSide"));
    side->setGeometry(0, 0, tw(5400), tw(6255));
    side->setPixmap(Artwork::companyListSide(side->size()));

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("picPanel"));
    panel->setGeometry(twRect(5400, 0, 9015, 6255));
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    panel->setPalette(pal);
    // The window around the panel, and below it when expanded, in the panel's grey.
    setAutoFillBackground(true);
    setPalette(pal);

    QLabel *l17 = label(QStringLiteral("Label17"), QStringLiteral("SELECT SCHOOL"), panel, twRect(210, 120, 4185, 690));
    QFont big(QStringLiteral("DejaVu Sans"), 20, QFont::Bold);
    l17->setFont(big);
    l17->setStyleSheet(QStringLiteral("color: #800000;"));

    auto *cmdClose = Form::button(panel, QStringLiteral("cmdClose"), QString(), 8040, 0, 840, 855);
    cmdClose->setPicture(mgPicture::fromImage(Artwork::closeButton(QSize(40, 40)).toImage()));
    cmdClose->setPictureSize(3);
    cmdClose->setToolTip(QStringLiteral("Close"));
    connect(cmdClose, &CommandButton::clicked, this, [] { Workspace::endProgram(); });

    label(QStringLiteral("Label2"), QStringLiteral("Look in Data Path"), panel, twRect(180, 960, 2415, 255));
    label(QStringLiteral("Label3"), QStringLiteral("{F2} = Change Data Path Manually"), panel, twRect(3480, 960, 2775, 255));
    label(QStringLiteral("Label4"), QStringLiteral("{F3} = Select Data Folder"), panel, twRect(6720, 960, 2175, 255));
    txtDefaultPath = pathBox(QStringLiteral("txtDefaultPath"), panel, twRect(120, 1200, 8790, 450));

    lv1 = new QTreeWidget(panel);
    lv1->setObjectName(QStringLiteral("lv1"));
    lv1->setGeometry(twRect(120, 1680, 8790, 2340));
    lv1->setToolTip(QStringLiteral("<DOUBLE CLICK TO OPEN COMPANY>"));
    lv1->setHeaderLabels({QStringLiteral("School Name"), QStringLiteral("Company ID"), QStringLiteral("Path"),
                          QStringLiteral("Session From")});
    lv1->header()->resizeSection(0, tw(6000));
    lv1->header()->resizeSection(3, tw(2500));
    lv1->setColumnHidden(1, true);
    lv1->setColumnHidden(2, true);
    Form::keepRowCursor(lv1);

    label(QStringLiteral("Label1"), QStringLiteral("This school's database is currently stored at the following path"), panel,
          twRect(120, 4080, 6375, 255));
    txtSearch = pathBox(QStringLiteral("txtSearch"), panel, twRect(120, 4320, 8790, 450));
    txtSearch->setReadOnly(true);
    txtSearch->setStyleSheet(QStringLiteral("QLineEdit { background-color: #E0E0E0; color: #800000; }"));

    auto *cmdCreate = Form::button(panel, QStringLiteral("cmdCreateCompany"), QStringLiteral("Create a &New School"), 120, 4920, 4335, 1215);
    auto *cmdPath = Form::button(panel, QStringLiteral("cmdSetDatabasePath"), QStringLiteral("Set Database &Path"), 4560, 4920, 3255, 1215);
    cmdMore = Form::button(panel, QStringLiteral("cmdMore"), QStringLiteral("More"), 7920, 4920, 975, 1215);

    fraMore = new QFrame(this);
    fraMore->setObjectName(QStringLiteral("fraMore"));
    fraMore->setGeometry(twRect(0, 6360, 14535, 1575));
    // Its own background covers the side picture below the collapsed window.
    fraMore->setAutoFillBackground(true);
    fraMore->setPalette(pal);
    auto *cmdBackup = Form::button(fraMore, QStringLiteral("cmdBackup"), QStringLiteral("Backup My Data"), 120, 240, 3480, 1215);
    auto *cmdRestore = Form::button(fraMore, QStringLiteral("cmdRestore"), QStringLiteral("Restore My Data"), 3680, 240, 3480, 1215);
    auto *cmdTransfer = Form::button(fraMore, QStringLiteral("cmdTransferSession"), QStringLiteral("Transfer Session"), 7240, 240, 3480, 1215);
    auto *cmdDelete = Form::button(fraMore, QStringLiteral("cmdDeleteCompany"), QStringLiteral("Delete School"), 10800, 240, 3480, 1215);
    fraMore->hide();

    auto opens = [this](CommandButton *b, const char *window) {
        connect(b, &CommandButton::clicked, this, [this, window] { watchClosing(Workspace::openWindow(QLatin1String(window))); });
    };
    opens(cmdCreate, "frmCreateCompany");
    opens(cmdPath, "frmChangeDatabasePath");
    opens(cmdBackup, "frmBackup");
    opens(cmdRestore, "frmRestore");
    opens(cmdTransfer, "frmChangeSession");
    opens(cmdDelete, "frmDeleteCompany");
    connect(cmdMore, &CommandButton::clicked, this, [this] { toggleMore(); });

    m_view = new CompanyListView(this, txtDefaultPath, lv1, {ErrorForm::Short, ErrorForm::VendorInformation});
    connect(m_view, &CompanyListView::selectionMoved, txtSearch, &QLineEdit::setText);
    connect(m_view, &CompanyListView::picked, this, [this](const CompanyEntry &e) { openCompany(e); });
    connect(m_view, &CompanyListView::escapePressed, this, [this] { close(); });

    setTabOrder(lv1, txtDefaultPath);
    lv1->setFocus();
}

void frmCompanyMaster::load()
{
    move(0, 0);
    m_view->listStoredFolder();
    txtSearch->setText(m_view->selected().folder);
}

void frmCompanyMaster::relist()
{
    // The school selected before stays selected while it is listed; the path box names the selected
    // school, or nothing when the list is empty.
    const QString keep = m_view->rowCount() > 0 ? m_view->selected().folder : QString();
    m_view->listStoredFolder();
    if (!keep.isEmpty())
        m_view->select(keep);
    txtSearch->setText(m_view->selected().folder);
}

void frmCompanyMaster::toggleMore()
{
    m_more = !m_more;
    cmdMore->setCaption(m_more ? QStringLiteral("Less") : QStringLiteral("More"));
    fraMore->setVisible(m_more);
    setFixedSize(width(), m_more ? kExpanded : kCollapsed);
}

void frmCompanyMaster::openCompany(const CompanyEntry &entry)
{
    App::CurrentCompanyFolder = entry.folder;
    txtSearch->setText(entry.folder);
    // A school that is refused (its box says why) leaves the list as it was; else the list closes once the
    // sign-in has the keyboard.
    frmLogin::openForCurrentCompany(this);
}

void frmCompanyMaster::watchClosing(QWidget *window)
{
    if (!window || m_watched.contains(window))
        return;
    m_watched.push_back(window);
    window->installEventFilter(this);
    connect(window, &QObject::destroyed, this, [this, window] { m_watched.removeAll(window); });
}

bool frmCompanyMaster::eventFilter(QObject *watched, QEvent *e)
{
    // A window opened from here that closes may have changed the schools (made, removed, a new
    // session, another data folder, a restore): the list shows them at once, whichever window the
    // keyboard goes to next. Its coming back to this window then lists nothing again.
    if (e->type() == QEvent::Hide && watched->isWidgetType() && m_watched.contains(static_cast<QWidget *>(watched))
        && static_cast<QWidget *>(watched)->isWindow() && isVisible()) {
        relist();
        m_handedOver = false;
        // The keyboard comes back to the schools (a button when there are none).
        if (m_view->rowCount() > 0)
            lv1->setFocus();
    }
    return QWidget::eventFilter(watched, e);
}

bool frmCompanyMaster::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::WindowDeactivate: {
        // Only a return from another window of the program lists anew; a box or folder chooser of
        // this window's own does not (it would ask again and again).
        QWidget *now = QApplication::activeWindow();
        m_handedOver = now && now != this && now->parentWidget() != this;
        break;
    }
    case QEvent::WindowActivate:
        if (m_handedOver) {
            m_handedOver = false;
            relist();
        }
        break;
    default:
        break;
    }
    return QWidget::event(e);
}
