// A window that reads and writes its own rows: each statement below stops the configure step.
void frmSample::load()
{
    FillCombo(cboClassName, QStringLiteral("SELECT ClassID, ClassName FROM Class ORDER BY ClassName"), true);
    db.exec(QStringLiteral("UPDATE Users SET Password = ? WHERE UserID = ?"), {password, id});
    db.exec(QStringLiteral("DELETE FROM Users WHERE UserID = ?"), {id});
    db.exec(QStringLiteral("INSERT INTO Class (ClassID, ClassName) VALUES (?, ?)"), {id, name});
    const auto fy = db.first(QStringLiteral("SELECT StartDate, EndDate "
                                            "FROM FinancialYear"));
    const Lookup lookups[] = {{2, "cboClassName", "frmClass", "SELECT ClassID, ClassName FROM Class", false}};
    db.exec(QStringLiteral("INSERT OR REPLACE INTO Options (OT6) VALUES (?)"), {text});
    return db.first(QStringLiteral("SELECT * FROM ") + table);
}
