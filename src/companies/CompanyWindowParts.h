#pragma once
// What the company windows share beyond the form kit: the top of the windows that work on one
// picked company, the tip of their date pickers, and the folder chooser.
#include <QString>
#include <functional>

class QLineEdit;
class QWidget;
class mgButton;

namespace Companies {

// The tip of the company windows' date pickers.
inline const QString kChooseDateTip = QStringLiteral("Click to Choose Date");

// The top of the windows that work on one picked company: the heading, "&Select Company", the
// locked boxes of the company's name ("Company Name") and folder ("Current Path"), and the company
// id box beyond the visible area.
struct PickedCompany {
    mgButton *cmdSelectCompany;
    QLineEdit *txtCompanyName, *txtCompany, *txtCompanyID;
};
PickedCompany pickedCompany(QWidget *parent, const QString &headingText);

// The folder chooser of the company windows: the chosen folder, or an empty text when cancelled.
// Tests replace it.
using FolderChooser = std::function<QString(QWidget *owner, const QString &title)>;
void setFolderChooser(FolderChooser chooser);
QString chooseFolder(QWidget *owner, const QString &title);

} // namespace Companies
