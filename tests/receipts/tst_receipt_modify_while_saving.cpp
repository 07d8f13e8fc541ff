// Receipts opened in the modification window, changed and deleted while another copy of the program
// saves receipts into the same company file as fast as it can (the receipt-saving child program):
// no opening, change or delete is refused for a lock the other copy holds for a moment, and nothing
// either copy reported saved is lost. A receipt the window cannot read whole is not shown in part.
#include "CrashHarness.h"
#include "ReceiptFixture.h"
#include "ReceiptModify.h"
#include "RecordOpeners.h"
#include "frmFeesTransactionModify.h"

#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QTreeWidget>

using namespace Receipts;
using namespace ReceiptFixture;

namespace {

bool aboutLocks(const QString &text)
{
    return text.contains(QLatin1String("locked"), Qt::CaseInsensitive) || text.contains(QLatin1String("busy"), Qt::CaseInsensitive);
}

} // namespace

class TestReceiptModifyWhileSaving : public QObject {
    Q_OBJECT
private slots:
    void noLockErrorsNothingLost();
    void receiptNotReadWholeIsNotShown();
};

void TestReceiptModifyWhileSaving::noLockErrorsNothingLost()
{
    const QString child = TestSupport::childProgram(QStringLiteral("orchardine-receipt-crash-child"));
    QVERIFY2(QFileInfo::exists(child), qPrintable(child));

    School school;
    Database &db = school.db();
    ReceiptFixture::addPupils(db, 100, 1100);
    // The receipts this copy opens, changes and deletes: one for each of 100 pupils.
    QVector<qint64> mine;
    for (qint64 pupil = 100; pupil < 200; ++pupil)
        mine << saveReceipt(db, entryFor(db, pupil, {4})).voucherId;
    QVERIFY(!mine.contains(0));
    const QString file = db.fileName();

    Msg::ScriptGuard boxes;
    frmFeesTransactionModify w;
    QProcess p;
    p.start(child, {file, QStringLiteral("5")});
    QVERIFY(p.waitForStarted());
    QVERIFY2(p.waitForReadyRead(30000), "the other copy saved nothing");

    int openings = 0, updates = 0, deletes = 0;
    QStringList lockErrors, otherErrors;
    const auto note = [&](const QString &text) { (aboutLocks(text) ? lockErrors : otherErrors) << text; };
    QSet<qint64> deleted;
    for (int round = 0; round < 200; ++round) {
        const qint64 v = mine[round % mine.size()];
        if (deleted.contains(v))
            continue;
        boxes.clear();
        w.openRecord({RecordRequest::Kind::Receipt, v});
        ++openings;
        for (const Msg::Box &b : boxes.shown())
            note(b.text);
        if (!boxes.shown().isEmpty())
            continue;
        QCOMPARE(w.txtVoucherID->text(), QString::number(v));
        QVERIFY(w.lv1->topLevelItemCount() > 0);
        try {
            if (round % 5 == 4) {
                QVERIFY(deleteReceipt(db, v));
                deleted.insert(v);
                ++deletes;
            } else {
                const SaveResult r = updateReceipt(db, v, w.currentEntry());
                if (!r.ok())
                    note(r.status == SaveResult::Refused ? r.refusal.message : r.errorText);
                ++updates;
            }
        } catch (const DbError &e) {
            note(e.text());
        }
    }
    QByteArray out = p.readAllStandardOutput();
    p.kill();
    p.waitForFinished(5000);
    out += p.readAllStandardOutput();
    const QByteArray err = p.readAllStandardError();

    // Every receipt the other copy reported saved is there, and so is every receipt of this copy's
    // that it did not delete; the deleted ones are gone.
    const QList<qint64> saved = TestSupport::reported(out);
    const QList<qint64> missing = TestSupport::missingFrom(file, saved);
    int lost = int(missing.size());
    for (qint64 v : std::as_const(mine))
        if (db.hasRows(QStringLiteral("SELECT 1 FROM FeesVoucher WHERE VoucherID = ?"), {v}) == deleted.contains(v))
            ++lost;
    qInfo("%d openings, %d updates, %d deletes while the other copy saved %d receipts: %d lock errors, %d lost", openings, updates,
          deletes, int(saved.size()), int(lockErrors.size()), lost);
    QVERIFY2(otherErrors.isEmpty(), qPrintable(otherErrors.join(QLatin1Char('\n'))));
    QVERIFY2(lockErrors.isEmpty(), qPrintable(lockErrors.join(QLatin1Char('\n'))));
    QCOMPARE(lost, 0);
    QVERIFY2(!err.contains("save failed"), err.constData());
    QVERIFY(saved.size() >= 5);
    QCOMPARE(feeReceiptFaults(db), QString());
}

void TestReceiptModifyWhileSaving::receiptNotReadWholeIsNotShown()
{
    // The receipt itself reads, its lines do not: the window shows nothing of it rather than a part.
    School school;
    Database &db = school.db();
    const qint64 v = saveReceipt(db, entryFor(db, A1, {4, 5})).voucherId;
    QVERIFY(v > 0);
    db.exec(QStringLiteral("ALTER TABLE FeesTransaction RENAME TO FeesTransactionAway"));
    Msg::ScriptGuard boxes;
    frmFeesTransactionModify w;
    w.openRecord({RecordRequest::Kind::Receipt, v});
    QVERIFY(!boxes.shown().isEmpty());
    QCOMPARE(w.txtVoucherID->text(), QString());
    QCOMPARE(w.txtReceiptNo->text(), QString());
    QCOMPARE(w.txtRegnNo->text(), QString());
    QCOMPARE(w.lv1->topLevelItemCount(), 0);
}

QTEST_MAIN(TestReceiptModifyWhileSaving)
#include "tst_receipt_modify_while_saving.moc"
