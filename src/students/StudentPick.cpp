#include "StudentPick.h"
#include "Database.h"

#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

void writePickIntoBoxes(QWidget *window, const PickedStudent &s)
{
    if (!window)
        return;
    const std::pair<const char *, QString> boxes[] = {
        {"txtRegnNo", s.regnNo},
        {"txtStudentID", QString::number(s.studentId)},
        {"txtFirstName", s.firstName},
        {"txtStudent1", s.firstName},
        {"txtStudent2", s.fatherName},
        {"txtStudent3", s.className},
        {"txtStudent4", s.categoryName},
        {"txtClassID", QString::number(s.classId)},
        {"txtClassName", s.className},
        {"txtCategoryID", QString::number(s.categoryId)},
        {"txtCategoryName", s.categoryName},
        {"txtRouteID", QString::number(s.routeId)},
        {"txtRouteName", s.routeName},
    };
    for (const auto &[name, value] : boxes)
        if (auto *box = window->findChild<QLineEdit *>(QLatin1String(name)))
            box->setText(value);
}

namespace StudentPick {

namespace {
QHash<int, QPointer<QWidget>> &targets()
{
    static QHash<int, QPointer<QWidget>> t;
    return t;
}
} // namespace

std::optional<PickedStudent> read(Database &db, qint64 studentId)
{
    auto r = db.first(QStringLiteral("SELECT StudentID, RegnNo, FirstName, FName, ClassID, ClassName, CategoryID, "
                                     "CategoryName, RouteID, RouteName FROM Student WHERE StudentID = ?"),
                      {studentId});
    if (!r)
        return std::nullopt;
    PickedStudent s;
    s.studentId = r->id(QStringLiteral("StudentID"));
    s.regnNo = r->text(QStringLiteral("RegnNo"));
    s.firstName = r->text(QStringLiteral("FirstName"));
    s.fatherName = r->text(QStringLiteral("FName"));
    s.classId = r->id(QStringLiteral("ClassID"));
    s.className = r->text(QStringLiteral("ClassName"));
    s.categoryId = r->id(QStringLiteral("CategoryID"));
    s.categoryName = r->text(QStringLiteral("CategoryName"));
    s.routeId = r->id(QStringLiteral("RouteID"));
    s.routeName = r->text(QStringLiteral("RouteName"));
    return s;
}

void setTarget(DialogCallerCode code, QWidget *window)
{
    targets()[int(code)] = window;
    App::CallerType = code;
}

QWidget *target(DialogCallerCode code)
{
    QWidget *w = targets().value(int(code)).data();
    return w && dynamic_cast<StudentPickTarget *>(w) ? w : nullptr;
}

bool deliver(Database &db, qint64 studentId)
{
    const DialogCallerCode code = App::CallerType;
    if (code != SearchForFeesReceipt && code != SearchForReceiptModify && code != SearchForMiscReceipt)
        return false;
    QWidget *w = target(code);
    if (!w)
        return false;
    const auto s = read(db, studentId);
    if (!s)
        return false;
    dynamic_cast<StudentPickTarget *>(w)->takePickedStudent(*s);
    return true;
}

} // namespace StudentPick
