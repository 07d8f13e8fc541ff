// A window that only shows and asks: words of SQL in its texts are no statements.
void frmSample::load()
{
    auto *header = Form::label(this, QStringLiteral("Label17"), QStringLiteral("SELECT COMPANY"), 240, 120, 6000, 600);
    Msg::box(QStringLiteral("Select an Item from the list"), windowTitle(), Msg::Icon::Information);
    Msg::box(QStringLiteral("UPDATE the figures first"), windowTitle());
    // A comment may name a statement: "SELECT ClassID FROM Class".
    const QString word = QStringLiteral("SELECT");
    lblNote->setText(QStringLiteral("Taken FROM the register"));
    FillCombo(cboClassName, PickLists::classes, true, QStringLiteral("<All Classes>"));
    const QString mark = QStringLiteral("[;]");
}
