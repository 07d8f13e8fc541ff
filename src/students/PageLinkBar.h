#pragma once
// The page links and counts of the paged lists (the frame fraWindow): "Watch Window No. :" with
// the page links T_Page 1.. (element 0 is the hidden template), "Results :" and "Showing :".
#include "StudentLists.h"

#include <QFrame>
#include <QVector>

class QLabel;

class PageLinkBar : public QFrame {
    Q_OBJECT
public:
    explicit PageLinkBar(QWidget *parent = nullptr);
    // Shows the counts and the links of page `page` (from 0) of a result of `rows` rows.
    void showPage(int rows, int page);
    // The links shown (elements 1 and up), and their captions.
    const QVector<QLabel *> &links() const { return m_labels; }
    QStringList captions() const;
    // A click on link `index` (0 = the first shown link).
    void clickLink(int index);

    QLabel *T_Page0 = nullptr;
    QLabel *T_Results = nullptr;
    QLabel *T_Showing_Records = nullptr;

signals:
    void pageRequested(int page);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QVector<Paging::Link> m_links;
    QVector<QLabel *> m_labels;
};
