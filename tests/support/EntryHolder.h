#pragma once
// A working window that holds an entry not saved while `inProgress` is true, as a half-entered receipt
// does: for the tests of what must not drop or change such an entry under the clerk's hands.
#include "Workspace.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

class EntryHolder : public QWidget, public EntryWindow {
public:
    explicit EntryHolder(const QString &header, QWidget *parent = nullptr) : QWidget(parent)
    {
        auto *l = new QLabel(header, this);
        l->setObjectName(QStringLiteral("lblHeader"));
        (new QVBoxLayout(this))->addWidget(l);
    }
    bool hasEntryInProgress() const override { return inProgress; }
    bool inProgress = true;
};
