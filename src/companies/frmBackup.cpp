#include "frmBackup.h"
#include "AppState.h"
#include "BusyControls.h"
#include "BackupRestore.h"
#include "CompanyFiles.h"
#include "CompanyListView.h"
#include "CompanyWindowParts.h"
#include "FormKit.h"
#include "LongTask.h"
#include "TaskControl.h"
#include "Messages.h"
#include "Workspace.h"
#include "clsHuffman.h"
#include "mgButton.h"
#include "ProgressBar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStorageInfo>

namespace {
// Turns the window's commands off while the work runs (the window keeps repainting), and keeps the
// keyboard for the clerk: work that did not end well gives it back to the control the clerk was in.
struct Busy {
    Busy(bool &flag, QWidget *window, const QList<QWidget *> &commands) : flag(flag), controls(window, commands) { flag = true; }
    ~Busy() { flag = false; }
    bool &flag;
    BusyControls controls;
};

// Runs `work` (a backup or a restore through the window's packer `huffman`) as the program's one
// long task: on a thread of its own, with the one progress box, which follows the packer's Progress
// and stops the work from Cancel, Escape or its closing. The window's own bar follows it too, on the
// window's thread (the window connects it). Returns what the work ended in: nothing when it ran to
// its end; `stopped` says whether it ended because it was asked to stop.
std::exception_ptr runWithPacker(QWidget *window, const QString &caption, clsHuffman &huffman, const std::function<void()> &work,
                                 bool &stopped)
{
    stopped = false;
    std::exception_ptr failure;
    try {
        LongTask::run(window, window->windowTitle(), caption, [&](TaskControl &task) {
            huffman.SetStop(task.stopFunction());
            const QMetaObject::Connection following = QObject::connect(
                &huffman, &clsHuffman::Progress, &huffman, [&task](int p) { task.progress(p, 100); }, Qt::DirectConnection);
            struct Disconnect {
                QMetaObject::Connection c;
                ~Disconnect() { QObject::disconnect(c); }
            } disconnect{following};
            work();
        });
    } catch (const HuffmanError &e) {
        if (e.kind() == HuffmanError::Kind::Stopped)
            stopped = true;
        else
            failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    huffman.SetStop({});
    return failure;
}

// Gives the keyboard to `w` in its window, the window made the active one (with or without a window
// manager).
void takeKeyboard(QWidget *w)
{
    if (!w)
        return;
    QWidget *window = w->window();
    if (!window->isVisible())
        return;
    window->activateWindow();
    w->setFocus(Qt::OtherFocusReason);
}

ProgressBar *progressBar(QWidget *parent, int left, int top, int width, int height)
{
    auto *p = new ProgressBar(parent);
    p->setObjectName(QStringLiteral("ProgressBar1"));
    p->setGeometry(twRect(left, top, width, height));
    p->setRange(0, 100);
    p->setValue(0);
    return p;
}
} // namespace

// --- Backup ---------------------------------------------------------------------------------------

frmBackup::frmBackup(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmBackup"));
    Form::applyWindowFont(this);
    setWindowTitle(QStringLiteral("Backup"));
    setFixedSize(tw(7800), tw(5280));

    const Companies::PickedCompany picked = Companies::pickedCompany(this, QStringLiteral("Select Company To Backup"));
    cmdSelectCompany = picked.cmdSelectCompany;
    txtCompanyName = picked.txtCompanyName;
    txtCompany = picked.txtCompany;
    txtCompanyID = picked.txtCompanyID;

    Form::label(this, QStringLiteral("lblPath"), QStringLiteral("Select Path Where to Store Backup"), 120, 2400, 5400, 285);
    txtPath = Form::box(this, QStringLiteral("txtPath"), 120, 2700, 6960, 390, true);
    cmdBrowse = Form::button(this, QStringLiteral("cmdBrowse"), QStringLiteral("..."), 7140, 2700, 540, 390);
    Form::label(this, QStringLiteral("Label2"), QStringLiteral("Select Path and Click on Create Backup."), 120, 3240, 5400, 285);
    Label3 = Form::label(this, QStringLiteral("Label3"), QString(), 120, 3600, 7560, 285);
    ProgressBar1 = progressBar(this, 120, 3900, 7560, 330);
    cmdCreateBackup = Form::button(this, QStringLiteral("cmdCreateBackup"), QStringLiteral("Create Backup"), 3480, 4440, 2160, 615);
    Command1 = Form::button(this, QStringLiteral("Command1"), QStringLiteral("E&xit"), 5760, 4440, 1920, 615);

    Huffman = new clsHuffman(this);
    // The packer works on a thread of its own: its Progress reaches the bar on the window's thread.
    connect(Huffman, &clsHuffman::Progress, this, [this](int p) { progress(p); }, Qt::QueuedConnection);
    connect(cmdSelectCompany, &mgButton::clicked, this, [this] { CompanyPicker::ask(PickCompanyForBackup, this); });
    connect(cmdBrowse, &mgButton::clicked, this, [this] { cmdBrowse_Click(); });
    connect(cmdCreateBackup, &mgButton::clicked, this, [this] { cmdCreateBackup_Click(); });
    connect(Command1, &mgButton::clicked, this, [this] { close(); });
}

void frmBackup::load()
{
    move(0, 0);
    CompanyPicker::setTarget(PickCompanyForBackup, this);
    Label3->hide();
    ProgressBar1->hide();
}

void frmBackup::receiveCompanyPick(const CompanyPick &pick)
{
    m_registered = pick.registerId.has_value();
    txtCompanyID->setText(m_registered ? QString::number(*pick.registerId) : QStringLiteral("0"));
    txtCompanyName->setText(pick.name);
    txtCompany->setText(pick.folder);
    m_folder = pick.folder;
    m_folderName = QFileInfo(QDir::cleanPath(pick.folder)).fileName();
    // The picker has gone: the next step is the folder the backup goes to.
    takeKeyboard(txtPath->text().isEmpty() ? cmdBrowse : cmdCreateBackup);
}

void frmBackup::cmdBrowse_Click()
{
    trapped(ErrorForm::Vendor, [&] {
        // A cancelled chooser gives an empty text, and Create Backup then asks for the folder.
        txtPath->setText(Companies::chooseFolder(this, QStringLiteral("Please select a folder")));
    });
    // Back from the chooser: with a folder the backup can be made, else the folder is asked again.
    takeKeyboard(txtPath->text().isEmpty() ? cmdBrowse : cmdCreateBackup);
}

QString frmBackup::backupFile() const
{
    // The register number tells the sessions of one school apart; a company outside the register
    // carries its folder's name as well.
    QString name = txtCompanyName->text();
    if (!m_registered && !m_folderName.isEmpty())
        name += QStringLiteral(" (") + m_folderName + QLatin1Char(')');
    return Companies::backupFileName(txtPath->text(), txtCompanyID->text(), name);
}

void frmBackup::cmdCreateBackup_Click()
{
    if (m_busy)
        return;
    if (txtPath->text().isEmpty()) {
        Msg::box(QStringLiteral("Select Backup File Path and then Click Create Backup Button..."), QStringLiteral("Select Backup Path ..."),
                 Msg::Icon::Information);
        return;
    }
    if (m_folder.isEmpty()) {
        Msg::box(QStringLiteral("Select Company to backup"));
        return;
    }
    Label3->show();
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    Label3->setText(QStringLiteral("Compressing Database"));
    const QString folder = m_folder, file = backupFile();
    bool stopped = false;
    std::exception_ptr failure;
    QPointer<QWidget> had;
    {
        Busy busy(m_busy, this, {cmdSelectCompany, cmdBrowse, cmdCreateBackup, Command1});
        had = busy.controls.clerksControl();
        failure = runWithPacker(this, QStringLiteral("Compressing Database"), *Huffman,
                                [&] { Companies::backupCompany(folder, file, *Huffman); }, stopped);
        if (!stopped && !failure)
            busy.controls.stored();
    }
    if (stopped || failure) {
        // The bar goes before any box: a refused backup never shows work as nearly done.
        ProgressBar1->setValue(0);
        Label3->hide();
        ProgressBar1->hide();
        if (failure)
            trapped(ErrorForm::Vendor, [&] { std::rethrow_exception(failure); });
        takeKeyboard(had ? had.data() : cmdCreateBackup);
        return;
    }
    // The closing message comes while the bar shows the finished work; then the bar goes back to 0
    // and the window closes.
    progress(100);
    CompanyListView::readSchoolAgain(App::companyDatabaseFile(folder));
    Msg::box(clsHuffman::BackupSavedText() + QStringLiteral("\r\n") + clsHuffman::BackupReminderText(), Msg::kProgramTitle,
             Msg::Icon::Information);
    ProgressBar1->setValue(0);
    close();
}

void frmBackup::progress(int procent)
{
    // A report that arrives once the work has ended is not shown.
    if (!m_busy && procent != 100)
        return;
    Label3->setText(QStringLiteral("Compressing Database"));
    ProgressBar1->setValue(procent);
    if (ProgressBar1->value() == 100)
        Label3->setText(QStringLiteral("Saving Compressed File ..."));
}

void frmBackup::closeEvent(QCloseEvent *e)
{
    if (m_busy) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

// --- Restore ---------------------------------------------------------------------------------------

frmRestore::frmRestore(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmRestore"));
    Form::applyWindowFont(this);
    setWindowTitle(QStringLiteral("Restore"));
    setFixedSize(tw(7800), tw(7680));

    const Companies::PickedCompany picked = Companies::pickedCompany(this, QStringLiteral("Select Company To Restore"));
    cmdSelectCompany = picked.cmdSelectCompany;
    txtCompanyName = picked.txtCompanyName;
    txtCompany = picked.txtCompany;
    txtCompanyID = picked.txtCompanyID;

    Form::label(this, QStringLiteral("lblFiles"), QStringLiteral("Select Backed Up File and Click on  Restore Button"), 120, 2340,
               7560, 285);
    Drive1 = new QComboBox(this);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    Drive1->setGeometry(twRect(120, 2640, 3600, 390));
    Dir1 = new QListWidget(this);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    Dir1->setGeometry(twRect(120, 3120, 3600, 2040));
    lblFolder = Form::label(this, QStringLiteral("lblFolder"), QString(), 120, 5220, 3600, 285);
    File1 = new QListWidget(this);
    File1->setObjectName(QStringLiteral("File1"));
    File1->setGeometry(twRect(3840, 2640, 3840, 2880));

    Form::label(this, QStringLiteral("lblSelected"), QStringLiteral("Selected Back Up File Path"), 120, 5640, 3600, 285);
    Label1_1 = Form::label(this, QStringLiteral("Label1_1"), QString(), 120, 5940, 7560, 285);
    Label1_1->setStyleSheet(QStringLiteral("color: #800000;"));
    Label3 = Form::label(this, QStringLiteral("Label3"), QString(), 120, 6300, 7560, 285);
    ProgressBar1 = progressBar(this, 120, 6600, 4200, 330);
    cmdRestore = Form::button(this, QStringLiteral("cmdRestore"), QStringLiteral("Restore It"), 4440, 6480, 1680, 615);
    cmdExit = Form::button(this, QStringLiteral("cmdExit"), QStringLiteral("E&xit"), 6240, 6480, 1440, 615);

    for (const QStorageInfo &v : QStorageInfo::mountedVolumes())
        if (v.isValid() && v.isReady() && Drive1->findText(v.rootPath()) < 0)
            Drive1->addItem(v.rootPath());
    if (Drive1->findText(QDir::rootPath()) < 0)
        Drive1->insertItem(0, QDir::rootPath());

    Huffman = new clsHuffman(this);
    connect(Huffman, &clsHuffman::Progress, this, [this](int p) { progress(p); }, Qt::QueuedConnection);
    connect(cmdSelectCompany, &mgButton::clicked, this, [this] { CompanyPicker::ask(PickCompanyForRestore, this); });
    connect(cmdRestore, &mgButton::clicked, this, [this] { cmdRestore_Click(); });
    connect(cmdExit, &mgButton::clicked, this, [this] { close(); });
    connect(Drive1, &QComboBox::textActivated, this, [this](const QString &drive) { Drive1_Change(drive); });
    connect(Dir1, &QListWidget::itemActivated, this, [this](QListWidgetItem *it) {
        showFolder(QDir::cleanPath(QDir(m_dir).filePath(it->text())));
    });
    connect(File1, &QListWidget::itemClicked, this, [this](QListWidgetItem *it) { File1_Click(it->text()); });
    // The file shown selected is the file chosen, however it was selected (the arrow keys, Space).
    connect(File1, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem *> chosen = File1->selectedItems();
        if (!chosen.isEmpty())
            File1_Click(chosen.first()->text());
    });
    // A file chosen by keys (Return) or a double-click: the next step is Restore It.
    connect(File1, &QListWidget::itemActivated, this, [this](QListWidgetItem *it) {
        File1_Click(it->text());
        takeKeyboard(cmdRestore);
    });
}

void frmRestore::load()
{
    move(0, 0);
    CompanyPicker::setTarget(PickCompanyForRestore, this);
    Label3->hide();
    ProgressBar1->hide();
    showFolder(QDir::currentPath());
}

void frmRestore::receiveCompanyPick(const CompanyPick &pick)
{
    txtCompanyID->setText(pick.registerId ? QString::number(*pick.registerId) : QStringLiteral("0"));
    txtCompanyName->setText(pick.name);
    txtCompany->setText(pick.folder);
    m_folder = pick.folder;
    // The picker has gone: the next step is the backup file, chosen in the folder list and the file list.
    takeKeyboard(File1->count() > 0 ? static_cast<QWidget *>(File1) : Dir1);
}

void frmRestore::showFolder(const QString &folder)
{
    Label1_1->clear();
    const QDir dir(folder);
    if (!dir.exists() || !dir.isReadable()) {
        Msg::box(QStringLiteral("Folder Can not be Accessed ..."), QStringLiteral("Drive not Accessed ..."), Msg::Icon::Information);
        return;
    }
    m_dir = dir.absolutePath();
    Dir1->clear();
    if (!dir.isRoot())
        Dir1->addItem(QStringLiteral(".."));
    Dir1->addItems(dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase));
    File1->clear();
    File1->addItems(dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase));
    // The drive list shows the volume that holds the folder.
    const QString root = QStorageInfo(m_dir).rootPath();
    const int i = Drive1->findText(root);
    if (i >= 0)
        Drive1->setCurrentIndex(i);
    lblFolder->setText(lblFolder->fontMetrics().elidedText(QDir::toNativeSeparators(m_dir), Qt::ElideMiddle, lblFolder->width()));
    lblFolder->setToolTip(QDir::toNativeSeparators(m_dir));
}

void frmRestore::Drive1_Change(const QString &drive)
{
    Label1_1->clear();
    const QDir dir(drive);
    if (!dir.exists() || !dir.isReadable()) {
        Msg::box(QStringLiteral("Drive Can not be Accessed ..."), QStringLiteral("Drive not Accessed ..."), Msg::Icon::Information);
        // Back to the system drive.
        showFolder(QDir::rootPath());
        return;
    }
    showFolder(dir.absolutePath());
}

void frmRestore::File1_Click(const QString &name) { Label1_1->setText(QDir::toNativeSeparators(QDir(m_dir).filePath(name))); }

void frmRestore::cmdRestore_Click()
{
    if (m_busy)
        return;
    if (txtCompany->text().isEmpty() || m_folder.isEmpty()) {
        Msg::box(QStringLiteral("Select Company to restore"));
        return;
    }
    if (Label1_1->text().isEmpty()) {
        Msg::box(QStringLiteral("Select Backup File Path and then Click Restore Button..."), QStringLiteral("Select Path ..."),
                 Msg::Icon::Information);
        return;
    }
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    Label3->show();
    Label3->setText(QStringLiteral("Decompressing Backup"));
    const QString file = QDir::fromNativeSeparators(Label1_1->text()), folder = m_folder;
    // The program's own connections to the school let go of it before the work starts: they belong
    // to this thread, and nothing else in the program works meanwhile.
    Companies::closeConnectionsTo(App::companyDatabaseFile(folder));
    bool stopped = false;
    std::exception_ptr failure;
    QPointer<QWidget> had;
    {
        Busy busy(m_busy, this, {cmdSelectCompany, cmdRestore, cmdExit, Drive1, Dir1, File1});
        had = busy.controls.clerksControl();
        failure = runWithPacker(this, QStringLiteral("Decompressing Backup"), *Huffman,
                                [&] { Companies::restoreCompany(file, folder, *Huffman); }, stopped);
        if (!stopped && !failure)
            busy.controls.stored();
    }
    if (stopped || failure) {
        // The bar goes before any box: the school was left as it was.
        ProgressBar1->setValue(0);
        Label3->hide();
        ProgressBar1->hide();
        if (failure) {
            // A damaged backup is an expected condition, told plainly.
            try {
                std::rethrow_exception(failure);
            } catch (const DbError &e) {
                if (e.number() != Companies::ErrDamagedBackup)
                    StandardErrorMessage(e, ErrorForm::Vendor);
                else
                    Msg::box(e.text(), windowTitle(), Msg::Icon::Warning);
            } catch (...) {
                tellThrown(ErrorForm::Vendor, QStringLiteral("The restore could not be finished"));
            }
        }
        takeKeyboard(had ? had.data() : cmdRestore);
        return;
    }
    // The restored school stands: the bar shows the finished work behind the closing message, and the
    // program ends.
    progress(100);
    Label3->setText(QStringLiteral("Database restored"));
    CompanyListView::readSchoolAgain(App::companyDatabaseFile(folder));
    Msg::box(QStringLiteral("Database restored successfully\rPlease restart the application"), Msg::kProgramTitle, Msg::Icon::Information);
    Workspace::endProgram();
}

void frmRestore::progress(int procent)
{
    // A report that arrives once the work has ended is not shown.
    if (!m_busy && procent != 100)
        return;
    Label3->setText(QStringLiteral("Decompressing Backup"));
    ProgressBar1->setValue(procent);
    if (ProgressBar1->value() == 100)
        Label3->setText(QStringLiteral("Restoring Database ..."));
}

void frmRestore::closeEvent(QCloseEvent *e)
{
    if (m_busy) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}
