/*
 * Lays out the school form from one table of box, caption and column names, then copies text
 * between the boxes and the Company row. The constructor turns each table entry into a label, a
 * line edit and an m_fields entry; loading, clearing and saving loop over m_fields, so a new
 * column needs only a new entry there and a place in the tab order. Loading runs last in the
 * constructor because it writes into boxes that must exist by then. Saving writes the row, reads
 * it back into the boxes and then reports success.
 */
#include "frmCompany.h"
#include "AppState.h"
#include "Database.h"
#include "InputHelpers.h"
#include "Messages.h"
#include "SettingsWindow.h"
#include "FormKit.h"
#include "mgButton.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>

using SettingsWindow::designFont;

namespace {
// Gives both buttons of the window the same font and style, so a change here keeps them alike.
mgButton *button(QWidget *parent, const char *name, const QString &caption, ShellArtwork::Motif motif, const QColor &c, QRect r)
{
    mgButton *b = SettingsWindow::iconButton(parent, name, caption, motif, c, designFont("Trebuchet MS", 11.25, true), r);
    b->setButtonStyle(7);
    return b;
}
} // namespace

frmCompany::frmCompany(QWidget *parent) : QWidget(parent)
{
    SettingsWindow::setUp(this, "frmCompany", QStringLiteral("School Information"), 9240, 7080);

    auto *heading = new QLabel(QStringLiteral("SCHOOL INFO"), this);
    heading->setObjectName(QStringLiteral("Label26"));
    heading->setFont(designFont("Franklin Gothic Heavy", 18, true));
    // The design's colour value holds blue in its high byte and red in its low byte, so C00000
    // there becomes 0000c0 in a style sheet.
    heading->setStyleSheet(QStringLiteral("color: #0000c0;"));   // &H00C00000
    heading->setGeometry(twRect(1080, 120, 6000, 540));
    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image23"));
    picture->setPixmap(ShellArtwork::draw(ShellArtwork::Motif::School, 48, QColor(30, 140, 150)));
    picture->setGeometry(twRect(120, 60, 780, 780));
    for (int i = 0; i < 5; ++i) {
        auto *line = new QFrame(this);
        line->setObjectName(QStringLiteral("Line%1").arg(i + 1));
        line->setFrameShape(QFrame::HLine);
        line->setStyleSheet(QStringLiteral("color: #c0c0c0;"));
        line->setGeometry(twRect(120, 900 + i * 15, 9000, 30));
        if (i > 0)
            line->hide();   // the design's decorative lines lie over one another
    }

    struct Spec { const char *box; const char *label; const char *column; };
    const Spec specs[] = {
        {"txtCompanyName", "School Name", "CompanyName"}, {"txtDealsIn", "Affiliated With", "DealsIn"},
        {"txtAddress", "Address Line 1", "Address"},      {"txtAddress2", "Address Line 2", "Address2"},
        {"txtCity", "City", "City"},                       {"txtPhone", "Contact No.", "Phone"},
        {"txtMobile", "Mobile", "Mobile"},                 {"txtEmail", "Email", "Email"},
        {"txtWebsite", "Website", "Website"},              {"txtSessionName", "Session Name", "SessionName"},
    };
    // Rows are 480 apart: the tenth box starts at 1080 + 9 * 480 = 5400 and ends at 5805, just
    // above the buttons at 5970. An eleventh row would run into them.
    int top = 1080;
    for (const Spec &s : specs) {
        auto *label = new QLabel(QLatin1String(s.label), this);
        label->setObjectName(QStringLiteral("lbl") + QLatin1String(s.column));
        label->setFont(designFont("Tahoma", 8.25, true));
        label->setGeometry(twRect(240, top + 60, 1920, 300));
        auto *box = new QLineEdit(this);
        box->setObjectName(QLatin1String(s.box));
        // QLineEdit applies this limit to text set from code as well as to typed text.
        box->setMaxLength(50);
        box->setFont(designFont("Tahoma", 11.25, true));
        box->setGeometry(twRect(2280, top, 6720, 405));
        // Keeping the bare column pointer is sound because it points to a string literal, which
        // outlives the local specs array.
        m_fields.push_back({box, s.column});
        top += 480;
    }
    // Relies on the school name being the first entry of specs; reordering the table would move
    // the required-field check to another box.
    txtCompanyName = m_fields[0].box;
    installKeyFilter(txtCompanyName, KeyFilterKind::SqlSafe);
    installKeyFilter(findChild<QLineEdit *>(QStringLiteral("txtPhone")), KeyFilterKind::Phone);

    cmdUpdate = button(this, "cmdUpdate", QStringLiteral("&Update"), ShellArtwork::Motif::Save, QColor(40, 140, 72),
                       twRect(4680, 5970, 2040, 855));
    cmdClose = button(this, "cmdClose", QStringLiteral("&Close"), ShellArtwork::Motif::Close, QColor(190, 50, 50),
                      twRect(6960, 5970, 2040, 855));
    connect(cmdUpdate, &mgButton::clicked, this, &frmCompany::update);
    connect(cmdClose, &mgButton::clicked, this, &QWidget::close);

    // Tab order: the nine boxes, Update, Close, then the session name.
    QWidget *order[] = {m_fields[0].box, m_fields[1].box, m_fields[2].box, m_fields[3].box, m_fields[4].box, m_fields[5].box,
                        m_fields[6].box, m_fields[7].box, m_fields[8].box, cmdUpdate, cmdClose, m_fields[9].box};
    // Each call links one neighbouring pair, so twelve widgets take eleven calls, made from first
    // to last so that the chain holds.
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    installEnterAsTab(this);

    // Loading.
    clearBoxes();
    // The boxes were cleared just before, so when the company database is not available the window
    // still opens, with empty boxes.
    trapped(ErrorForm::Vendor, [&] {
        if (!EnsureCompanyDatabase())
            return;
        showRow();
    });
}

void frmCompany::clearBoxes()
{
    for (const Field &f : m_fields)
        f.box->clear();
}

void frmCompany::showRow()
{
    const Row row = SettingsWindow::readRow(QStringLiteral("Company"));
    // An empty (Null) column shows as an empty box; the other boxes still fill.
    for (const Field &f : m_fields)
        f.box->setText(row.text(QLatin1String(f.column)));
}

// Only the school name is required; the other boxes may be saved empty. The check comes before any
// write, and a refusal puts the focus on the box to fill.
void frmCompany::update()
{
    trapped(ErrorForm::Vendor, [&] {
        if (txtCompanyName->text().isEmpty()) {
            Msg::box(QStringLiteral("Fill up Company Name"), windowTitle(), Msg::Icon::Information);
            txtCompanyName->setFocus();
            return;
        }
        QVector<QPair<QString, QVariant>> columns;
        for (const Field &f : m_fields)
            columns.push_back({QLatin1String(f.column), f.box->text()});
        SettingsWindow::writeRow(QStringLiteral("Company"), columns);
        // Showing the row as read back, not as typed, lets the user see what was stored. The
        // message comes last, so an exception from the write or the read skips it.
        clearBoxes();
        showRow();
        Msg::box(QStringLiteral("Company Updated"), windowTitle(), Msg::Icon::Information);
    });
}
