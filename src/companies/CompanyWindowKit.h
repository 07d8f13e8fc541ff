#pragma once
// Small builders shared by the company windows: labels, boxes, frames, date pickers and the
// program's own buttons placed at positions given in twips, and the folder chooser.
#include <QString>
#include <functional>

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;
class mgButton;

namespace Kit {
QLabel *label(QWidget *parent, const QString &name, const QString &text, int left, int top, int width, int height);
// A text box; `locked` boxes are read-only. `maxLength` 0 leaves the length open.
QLineEdit *box(QWidget *parent, const QString &name, int left, int top, int width, int height, bool locked = false,
               int maxLength = 0);
mgButton *button(QWidget *parent, const QString &name, const QString &caption, int left, int top, int width, int height);
// The picture button that closes a window.
mgButton *closeButton(QWidget *parent, const QString &name, int left, int top, int width, int height);
QGroupBox *frame(QWidget *parent, const QString &name, const QString &caption, int left, int top, int width, int height);
// A date picker shown "dd-MM-yyyy" with the tip "Click to Choose Date".
QDateEdit *datePicker(QWidget *parent, const QString &name, int left, int top, int width, int height);
// A heading label in large dark red letters.
QLabel *heading(QWidget *parent, const QString &name, const QString &text, int left, int top, int width, int height);

// The top of the windows that work on one picked company: the heading, "&Select Company", the
// locked boxes of the company's name ("Company Name") and folder ("Current Path"), and the company
// id box beyond the visible area.
struct PickedCompany {
    mgButton *cmdSelectCompany;
    QLineEdit *txtCompanyName, *txtCompany, *txtCompanyID;
};
PickedCompany pickedCompany(QWidget *parent, const QString &headingText);
} // namespace Kit

namespace Companies {
// The folder chooser of the company windows: the chosen folder, or an empty text when cancelled.
// Tests replace it.
using FolderChooser = std::function<QString(QWidget *owner, const QString &title)>;
void setFolderChooser(FolderChooser chooser);
QString chooseFolder(QWidget *owner, const QString &title);
} // namespace Companies
