/*
 * Builds a modal print dialog in code, runs it, and turns its controls into a page span plus job
 * options. The printer list and default come from the service passed in, and nothing is sent to
 * print here. The controls belong to the dialog, which lives on the stack, so they are read after
 * it closes but before the function returns. Pages are numbered from 1 on screen and from 0 in the
 * result.
 */
#include "PrintChoice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace Reports {

namespace {
// Hands back the pointer with its own type, so a control can be created, named and stored in one
// expression.
template <class W> W *named(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}
} // namespace

std::optional<PrintChoice> choosePrint(QWidget *parent, const PrintService &service, int pages, int current)
{
    // At least one page keeps the spin box range and the clamp at the end valid: with 0 pages the
    // clamp's upper bound would be -1.
    pages = std::max(1, pages);
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("printDialog"));
    dialog.setWindowTitle(QStringLiteral("Print"));

    auto *printer = named(new QComboBox(&dialog), "cboPrinter");
    printer->addItems(service.printers);
    // indexOf gives -1 when the default is not in the list; the first printer is then chosen.
    printer->setCurrentIndex(std::max<qsizetype>(0, service.printers.indexOf(service.defaultPrinter)));

    // The three buttons share the dialog as parent, so Qt keeps them mutually exclusive although
    // they sit in different layouts.
    auto *all = named(new QRadioButton(QStringLiteral("&All pages"), &dialog), "optAllPages");
    auto *shown = named(new QRadioButton(QStringLiteral("C&urrent page"), &dialog), "optCurrentPage");
    auto *range = named(new QRadioButton(QStringLiteral("Pa&ges"), &dialog), "optPageRange");
    auto *from = named(new QSpinBox(&dialog), "txtFromPage");
    auto *to = named(new QSpinBox(&dialog), "txtToPage");
    for (QSpinBox *box : {from, to})
        box->setRange(1, pages);
    // Set before valueChanged is connected: done afterwards, filling in the last page would itself
    // select the page range.
    from->setValue(1);
    to->setValue(pages);
    all->setChecked(true);
    // Typing a page number chooses the pages typed.
    for (QSpinBox *box : {from, to})
        QObject::connect(box, &QSpinBox::valueChanged, range, [range] { range->setChecked(true); });
    auto *pageRow = new QHBoxLayout;
    pageRow->addWidget(range);
    pageRow->addWidget(from);
    pageRow->addWidget(new QLabel(QStringLiteral("to"), &dialog));
    pageRow->addWidget(to);
    pageRow->addStretch(1);

    auto *copies = named(new QSpinBox(&dialog), "txtCopies");
    // The range also lifts the spin box's initial 0 to 1 copy.
    copies->setRange(1, 999);
    auto *collate = named(new QCheckBox(QStringLiteral("C&ollate"), &dialog), "chkCollate");
    collate->setChecked(true);
    auto *sides = named(new QComboBox(&dialog), "cboSides");
    // The order must follow the values of JobOptions::Sides, as the chosen index is cast to it
    // below.
    sides->addItems({QStringLiteral("One-sided"), QStringLiteral("Two-sided, long edge"), QStringLiteral("Two-sided, short edge")});
    auto *grey = named(new QCheckBox(QStringLiteral("&Black and white"), &dialog), "chkBlackAndWhite");

    auto *form = new QFormLayout;
    auto *printerLabel = new QLabel(QStringLiteral("P&rinter:"), &dialog);
    printerLabel->setBuddy(printer);
    form->addRow(printerLabel, printer);
    auto *pagesBox = new QVBoxLayout;
    pagesBox->addWidget(all);
    pagesBox->addWidget(shown);
    pagesBox->addLayout(pageRow);
    form->addRow(QStringLiteral("Pages:"), pagesBox);
    auto *copiesRow = new QHBoxLayout;
    copiesRow->addWidget(copies);
    copiesRow->addWidget(collate);
    copiesRow->addStretch(1);
    auto *copiesLabel = new QLabel(QStringLiteral("&Copies:"), &dialog);
    copiesLabel->setBuddy(copies);
    form->addRow(copiesLabel, copiesRow);
    auto *sidesLabel = new QLabel(QStringLiteral("Si&des:"), &dialog);
    sidesLabel->setBuddy(sides);
    form->addRow(sidesLabel, sides);
    form->addRow(QString(), grey);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Print"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdPrint"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(buttons);
    printer->setFocus();

    // With no printers the box has no text, so even an accepted dialog gives no choice.
    if (dialog.exec() != QDialog::Accepted || printer->currentText().isEmpty())
        return std::nullopt;
    PrintChoice out;
    out.printer = printer->currentText();
    if (shown->isChecked()) {
        out.from = std::clamp(current, 0, pages - 1);
        out.count = 1;
    } else if (range->isChecked()) {
        // The two ends may be typed in either order: 7 to 3 gives from = 2 and count = 5, which is
        // pages 3 to 7.
        out.from = std::min(from->value(), to->value()) - 1;
        out.count = std::abs(to->value() - from->value()) + 1;
    } else {
        out.count = pages;
    }
    out.options.copies = copies->value();
    out.options.collate = collate->isChecked();
    out.options.sides = JobOptions::Sides(sides->currentIndex());
    out.options.grayscale = grey->isChecked();
    return out;
}

} // namespace Reports
