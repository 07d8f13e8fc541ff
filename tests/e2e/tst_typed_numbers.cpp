// Receipt and voucher numbers as the office puts them into the number box of each window (typed,
// pasted, left there): a whole number is stored exactly, past the digits a double holds; any other
// text is refused at Save with a message that names the box, and nothing is stored. The slip of a new
// receipt and the bill of a material voucher show the number stored.
#include "../receipts/ReceiptFixture.h"
#include "WindowWait.h"
#include "AccountRules.h"
#include "MaterialBill.h"
#include "ReceiptSlipPrint.h"
#include "RecordOpeners.h"
#include "WindowDriver.h"
#include "frmCombinedPayment.h"
#include "frmFeesTransaction.h"
#include "frmFeesTransactionModify.h"
#include "frmMiscFeesReceipt.h"
#include "frmSale1.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace WindowDriver;
using namespace ReceiptFixture;

namespace {
constexpr qint64 kRefused = -1;

// The texts and what each must give: the number stored, or a refusal.
const QVector<std::pair<const char *, qint64>> &typedTexts()
{
    static const QVector<std::pair<const char *, qint64>> texts{
        {"9007199254740993", Q_INT64_C(9007199254740993)},
        {"+9007199254740995", Q_INT64_C(9007199254740995)},
        {"9007199254740993.0", Q_INT64_C(9007199254740993)},
        {"9007199254740999.0", Q_INT64_C(9007199254740999)},
        {" 0042 ", 42},
        {"+12", 12},
        {"12.000", 12},
        {"9223372036854775806", Q_INT64_C(9223372036854775806)},
        {"9223372036854775807", kRefused},   // no number could follow it
        {"9223372036854775808", kRefused},
        {"99999999999999999999", kRefused},
        {"-5", kRefused},
        {"12.5", kRefused},
        {"1e3", 1000},
        {"1e300", kRefused},
        {"1e400", kRefused},
        {"nan", kRefused},
        {"0x10", kRefused},
        {"1,000", kRefused},
        {"12abc", kRefused},
    };
    return texts;
}
} // namespace

class TestTypedNumbers : public QObject {
    Q_OBJECT
    std::unique_ptr<School> s;
    ReceiptWindow *saving = nullptr;   // the receipt window whose Save asks whether to print the slip
    frmSale1 *savingBill = nullptr;    // the material window whose Save is telling it is saved
    QString slipNo;                    // the receipt or voucher number the slip or bill would print then

    // A window shown and active, opened on `request` when one is given.
    template <class W>
    std::unique_ptr<W> shown(std::optional<RecordRequest> request = std::nullopt)
    {
        auto w = std::make_unique<W>();
        if constexpr (requires { w->openRecord(RecordRequest{}); })
            if (request)
                w->openRecord(*request);
        w->show();
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w.get(), TestSupport::kWindowWaitMs))
            qWarning("window not active");
        return w;
    }
    // The student A-1 taken by the admission number box, as Enter there takes it.
    static void lookUp(QLineEdit *regnNo)
    {
        regnNo->setText(QStringLiteral("A-1"));
        regnNo->setFocus();
        key(Qt::Key_Return);
    }
    static void putInto(QLineEdit *box, const QString &text)
    {
        // As a paste puts it there: the key filters of the box are not asked.
        box->selectAll();
        box->insert(text);
        QCOMPARE(box->text(), text);
    }

    // A new receipt of `w` saved with the number `text`.
    void saveNumbered(ReceiptWindow *w, const QString &text)
    {
        putInto(w->txtReceiptNo, text);
        saving = w;
        w->cmdAdd_Click();
        settle();
        saving = nullptr;
    }
    void feeReceipt(const QString &text)
    {
        auto w = shown<frmFeesTransaction>();
        w->cmdAdd_Click();
        lookUp(w->txtRegnNo);
        w->lv2->topLevelItem(0)->setCheckState(0, Qt::Checked);
        w->cmdOK_Click();
        saveNumbered(w.get(), text);
    }
    void miscReceipt(const QString &text)
    {
        auto w = shown<frmMiscFeesReceipt>();
        w->cmdAdd_Click();
        lookUp(w->txtRegnNo);
        w->cboFeesName->hidePopup();
        w->cboFeesName->setCurrentIndex(w->cboFeesName->findText(QStringLiteral("Tuition")));
        w->txtAmount->setText(QStringLiteral("250"));
        QTest::mouseClick(w->cmdAddItem, Qt::LeftButton);
        settle();
        w->cboFeesName->hidePopup();
        QCOMPARE(w->lv1->topLevelItemCount(), 1);
        saveNumbered(w.get(), text);
    }
    void modifyReceipt(const QString &text)
    {
        const Receipts::SaveResult saved = Receipts::saveReceipt(s->db(), entryFor(s->db(), A1, {4}));
        QCOMPARE(int(saved.status), int(Receipts::SaveResult::Saved));
        auto w = shown<frmFeesTransactionModify>(RecordRequest{RecordRequest::Kind::Receipt, saved.voucherId});
        QCOMPARE(w->txtReceiptNo->text(), QStringLiteral("1"));
        putInto(w->txtReceiptNo, text);
        w->cmdUpdate_Click();
        settle();
    }
    void materialVoucher(const QString &text)
    {
        auto w = shown<frmSale1>();
        w->cmdNew_Click();
        lookUp(w->txtRegnNo);
        w->cboItemName->hidePopup();
        w->cboItemName->setCurrentIndex(0);
        w->txtQty->setText(QStringLiteral("2"));
        w->txtPrice->clear();
        QTest::keyClicks(w->txtPrice, QStringLiteral("5"));
        w->cmdAddItem_Click();
        w->cboItemName->hidePopup();
        QCOMPARE(w->lv1->topLevelItemCount(), 1);
        putInto(w->txtVchNo, text);
        savingBill = w.get();
        w->cmdNew_Click();
        settle();
        savingBill = nullptr;
    }
    void combinedVoucher(RecordRequest::Kind kind, const QString &text)
    {
        auto w = shown<frmCombinedPayment>(RecordRequest{kind, 0});
        w->findChild<QDateEdit *>(QStringLiteral("dtpDate"))->setDate(QDate(2024, 6, 15));
        lookUp(w->findChild<QLineEdit *>(QStringLiteral("txtRegnNo")));
        type(QStringLiteral("100"));
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("cmdAddItemDr")), Qt::LeftButton);
        settle();
        QCOMPARE(w->lines().size(), 1);
        putInto(w->findChild<QLineEdit *>(QStringLiteral("txtVchNo")), text);
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("cmdSave")), Qt::LeftButton);
        settle();
    }

private slots:
    void init()
    {
        s = std::make_unique<School>();
        s->db().exec(QStringLiteral("INSERT INTO Items (ItemId, ItemName, SalePrice) VALUES (1, 'Pencil', 5)"));
        // Numbers as typed: none is replaced by the next free one at Save.
        s->db().exec(QStringLiteral("UPDATE VoucherNumbering1 SET Sale = 'Manual', Payment = 'Manual', Receipt = 'Manual'"));
        App::CurrentUserPosition = QStringLiteral("SUPER USER");
    }
    void cleanup()
    {
        s.reset();
        saving = nullptr;
        savingBill = nullptr;
        slipNo.clear();
    }
    void numberBoxAtSave_data();
    void numberBoxAtSave();
};

void TestTypedNumbers::numberBoxAtSave_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("stored");   // kRefused: refused
    for (const char *window : {"fee receipt", "misc receipt", "modify receipt", "material voucher", "payment voucher", "receipt voucher"})
        for (const auto &[text, stored] : typedTexts())
            QTest::addRow("%s: %s", window, text) << QString::fromLatin1(window) << QString::fromLatin1(text) << stored;
}

void TestTypedNumbers::numberBoxAtSave()
{
    QFETCH(QString, window);
    QFETCH(QString, text);
    QFETCH(qint64, stored);
    const bool receipt = window.endsWith(QLatin1String("receipt"));
    const QString table = receipt ? QStringLiteral("FeesVoucher") : QStringLiteral("Voucher");
    const QString column = receipt ? QStringLiteral("ReceiptNo") : QStringLiteral("VchNo");
    Msg::ScriptGuard g;
    g.s.handler = [this](const Msg::Box &b) {
        if (b.text == QLatin1String("Do you want to Print Slip") && saving)
            slipNo = ReceiptSlipPrint::miscSlipSource(saving, {}).receiptNo;
        // The bill is asked for once the voucher is saved, of the voucher as the window holds it.
        if (b.text == QLatin1String("Material Transaction Saved") && savingBill)
            slipNo = Accounts::billLines(savingBill->currentVoucher()).value(0).value(QStringLiteral("T10")).toString().trimmed();
        return b.buttons & QMessageBox::No ? QMessageBox::No : QMessageBox::Ok;
    };
    if (window == QLatin1String("fee receipt"))
        feeReceipt(text);
    else if (window == QLatin1String("misc receipt"))
        miscReceipt(text);
    else if (window == QLatin1String("modify receipt"))
        modifyReceipt(text);
    else if (window == QLatin1String("material voucher"))
        materialVoucher(text);
    else
        combinedVoucher(window.startsWith(QLatin1String("payment")) ? RecordRequest::Kind::PaymentVoucher
                                                                    : RecordRequest::Kind::ReceiptVoucher,
                        text);
    if (QTest::currentTestFailed())
        return;
    const QStringList said = texts(g);
    // The one receipt the change window was opened on stays as it was when refused.
    const Rows rows = s->db().query(QStringLiteral("SELECT %1 AS n, typeof(%1) AS t FROM %2").arg(column, table));
    if (stored == kRefused) {
        QVERIFY2(!said.isEmpty(), "nothing said");
        const QString box = receipt ? QStringLiteral("Receipt No.") : QStringLiteral("Vch No");
        QVERIFY2(said.first().contains(box), qPrintable(said.join(QStringLiteral(" | "))));
        if (window == QLatin1String("modify receipt")) {
            QCOMPARE(rows.size(), 1);
            QCOMPARE(rows[0].value(QStringLiteral("n")).toLongLong(), 1);
        } else {
            QCOMPARE(rows.size(), 0);
        }
        return;
    }
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].text(QStringLiteral("t")), QStringLiteral("integer"));
    QCOMPARE(rows[0].value(QStringLiteral("n")).toLongLong(), stored);
    // The slip of a new receipt and a material voucher's bill name it by the number stored, not by the
    // form it was typed in.
    if (window == QLatin1String("fee receipt") || window == QLatin1String("misc receipt") || window == QLatin1String("material voucher"))
        QCOMPARE(slipNo, QString::number(stored));
}

QTEST_MAIN(TestTypedNumbers)
#include "tst_typed_numbers.moc"
