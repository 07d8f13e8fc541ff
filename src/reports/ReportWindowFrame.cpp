#include "ReportWindowFrame.h"
#include "Artwork.h"
#include "InputHelpers.h"
#include "Messages.h"
#include "Twips.h"
#include "Workspace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <cmath>

namespace ReportText {

QString amount(qint64 paise)
{
    const bool negative = paise < 0;
    const quint64 a = negative ? quint64(-(paise + 1)) + 1 : quint64(paise);
    return (negative ? QStringLiteral("-") : QString()) + QString::number(a / 100) + QLatin1Char('.') +
           QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
}

qint64 toPaise(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double x = value * 100.0;
    const double fl = std::floor(x);
    const double frac = x - fl;
    // A stored half paisa may come back from the double a hair above or below one half.
    if (std::fabs(frac - 0.5) < 1e-7) {
        const qint64 f = qint64(fl);
        return (f % 2 == 0) ? f : f + 1;
    }
    return qint64(std::llround(x));
}

qint64 paise(const QString &text)
{
    int i = 0;
    const int n = int(text.size());
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    qint64 whole = 0;
    bool any = false;
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
        whole = whole * 10 + (text[i].unicode() - '0');
        any = true;
        ++i;
    }
    QString decimals;
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
            decimals += text[i];
            any = true;
            ++i;
        }
    }
    if (!any)
        return 0;
    qint64 cents = whole * 100;
    const QString first2 = (decimals + QStringLiteral("00")).left(2);
    cents += first2.toInt();
    if (decimals.size() > 2) {
        // Half to even on the decimal digits themselves, so nothing is lost to binary fractions.
        const QString rest = decimals.mid(2);
        const int d = rest[0].unicode() - '0';
        bool beyond = false;
        for (int k = 1; k < rest.size(); ++k)
            if (rest[k] != QLatin1Char('0'))
                beyond = true;
        if (d > 5 || (d == 5 && (beyond || cents % 2 == 1)))
            ++cents;
    }
    return negative ? -cents : cents;
}

qint64 leadingInteger(const QString &text)
{
    return paise(text) / 100;
}

QString date(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd-MM-yyyy")) : QString();
}

} // namespace ReportText

ReportWindowFrame::ReportWindowFrame(const QString &name, const QString &header, QWidget *parent) : QWidget(parent)
{
    setObjectName(name);
    setWindowTitle(header);
    applyFormFont(this);
    lblHeader = new QLabel(header, this);
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    lblHeader->setGeometry(twRect(120, 60, 6000, 420));
    QFont f(QStringLiteral("Liberation Sans"), 14, QFont::Bold);
    lblHeader->setFont(f);
    lblHeader->setStyleSheet(QStringLiteral("color: #C00000;"));
}

void ReportWindowFrame::setListColumns(QTreeWidget *list, const QVector<ListColumn> &columns)
{
    list->clear();
    list->setColumnCount(int(columns.size()));
    QStringList captions;
    for (const ListColumn &c : columns)
        captions << c.caption;
    list->setHeaderLabels(captions);
    QTreeWidgetItem *head = list->headerItem();
    for (int i = 0; i < columns.size(); ++i) {
        head->setTextAlignment(i, columns[i].alignment | Qt::AlignVCenter);
        if (columns[i].widthTwips <= 0) {
            list->setColumnHidden(i, true);
        } else {
            list->setColumnHidden(i, false);
            list->setColumnWidth(i, tw(columns[i].widthTwips));
        }
    }
}

QTreeWidgetItem *ReportWindowFrame::addListRow(QTreeWidget *list, const QStringList &texts, const QVariant &id)
{
    auto *row = new QTreeWidgetItem;
    const QTreeWidgetItem *head = list->headerItem();
    const int n = list->columnCount();
    for (int i = 0; i < n; ++i) {
        row->setText(i, i < texts.size() ? texts[i] : QString());
        row->setTextAlignment(i, Qt::Alignment(head->textAlignment(i)));
    }
    if (id.isValid())
        row->setData(0, Qt::UserRole, id);
    list->addTopLevelItem(row);
    return row;
}

QVariant ReportWindowFrame::rowId(const QTreeWidgetItem *row)
{
    return row ? row->data(0, Qt::UserRole) : QVariant();
}

QVector<QStringList> ReportWindowFrame::listTexts(const QTreeWidget *list)
{
    QVector<QStringList> out;
    out.reserve(list->topLevelItemCount());
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
        const QTreeWidgetItem *it = list->topLevelItem(r);
        QStringList t;
        for (int c = 0; c < list->columnCount(); ++c)
            t << it->text(c);
        out << t;
    }
    return out;
}

void ReportWindowFrame::listFilled(QTreeWidget *list)
{
    list->scrollToTop();
    if (list->topLevelItemCount() > 0 && !list->currentItem())
        list->setCurrentItem(list->topLevelItem(0));
    list->viewport()->update();
}

QLabel *ReportWindowFrame::makeLabel(const QString &name, const QString &text, int left, int top, int width, int height)
{
    auto *l = new QLabel(text, this);
    l->setObjectName(name);
    l->setGeometry(twRect(left, top, width, height));
    return l;
}

QLineEdit *ReportWindowFrame::makeTextBox(const QString &name, int left, int top, int width, int height, int maxLength)
{
    auto *t = new QLineEdit(this);
    t->setObjectName(name);
    t->setGeometry(twRect(left, top, width, height));
    if (maxLength > 0)
        t->setMaxLength(maxLength);
    return t;
}

QComboBox *ReportWindowFrame::makeComboList(const QString &name, const QStringList &items, int left, int top, int width,
                                            int height)
{
    auto *c = new QComboBox(this);
    c->setObjectName(name);
    c->setEditable(false);
    c->addItems(items);
    c->setGeometry(twRect(left, top, width, height));
    return c;
}

QCheckBox *ReportWindowFrame::makeCheckBox(const QString &name, const QString &caption, int left, int top, int width,
                                           int height)
{
    auto *c = new QCheckBox(caption, this);
    c->setObjectName(name);
    c->setGeometry(twRect(left, top, width, height));
    return c;
}

QDateEdit *ReportWindowFrame::makeDatePicker(const QString &name, int left, int top, int width, int height)
{
    auto *d = new QDateEdit(QDate::currentDate(), this);
    d->setObjectName(name);
    d->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    d->setCalendarPopup(true);
    d->setGeometry(twRect(left, top, width, height));
    return d;
}

QTreeWidget *ReportWindowFrame::makeList(const QString &name, int left, int top, int width, int height)
{
    auto *l = new QTreeWidget(this);
    l->setObjectName(name);
    l->setGeometry(twRect(left, top, width, height));
    l->setRootIsDecorated(false);
    l->setItemsExpandable(false);
    l->setUniformRowHeights(true);
    l->setSortingEnabled(false);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setSelectionBehavior(QAbstractItemView::SelectRows);
    l->setAllColumnsShowFocus(true);
    l->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->header()->setStretchLastSection(false);
    l->header()->setSectionsMovable(false);
    // Every other row in the stripe colour.
    QPalette p = l->palette();
    p.setColor(QPalette::AlternateBase, picGrdClr);
    l->setPalette(p);
    l->setAlternatingRowColors(true);
    StripeListView(l, picGrdClr);
    return l;
}

CommandButton *ReportWindowFrame::makeButton(const QString &name, const QString &caption, int left, int top, int width,
                                             int height)
{
    return makeCommandButton(name, caption, this, left, top, width, height);
}

CommandButton *ReportWindowFrame::makeCloseButton(int left, int top, int width, int height)
{
    auto *b = makeCommandButton(QStringLiteral("cmdClose"), QString(), this, left, top, width, height);
    const int side = std::max(8, std::min(tw(width), tw(height)) - 8);
    b->setPicture(mgPicture::fromImage(Artwork::closeButton(QSize(side, side)).toImage()));
    b->setToolTip(QStringLiteral("Close"));
    connect(b, &CommandButton::clicked, this, [this] { close(); });
    return b;
}

void ReportWindowFrame::makeStandardButtons(int left, int top)
{
    cmdOK = makeButton(QStringLiteral("cmdOK"), QStringLiteral("&OK"), left, top, 1100, 400);
    cmdPrint = makeButton(QStringLiteral("cmdPrint"), QStringLiteral("&Print"), left + 1200, top, 1100, 400);
    cmdClose = makeCloseButton(left + 2400, top, 500, 400);
}

void ReportWindowFrame::finishLoading(InputColours colours, Dates dates)
{
    if (colours == InputColours::Yes)
        ColourInputControls(this);
    if (dates == Dates::FirstAndLastReceipt && dtpFromDate && dtpToDate) {
        // Each trapped on its own: a failure there leaves today's date in the picker.
        dtpFromDate->setDate(InitDatePickerToFirstVoucherDate(dtpFromDate));
        dtpToDate->setDate(InitDatePickerToLastVoucherDate(dtpToDate));
    }
    installEnterAsTab(this);
    Workspace::onActivation(this, [this] { Form_Activate(); });
}

bool ReportWindowFrame::trappedShort(const std::function<void()> &work)
{
    return trapped(ErrorForm::Short, work);
}

bool ReportWindowFrame::trappedVendor(const std::function<void()> &work)
{
    return trapped(ErrorForm::Vendor, work);
}

void ReportWindowFrame::Form_Activate()
{
    Workspace::RegMDIChild(this);
}
