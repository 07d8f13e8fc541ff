/*
 * Builds a named button that a non-null parent owns and deletes, its twips rectangle converted by
 * twRect.
 */
#include "CommandButton.h"
#include "Twips.h"

CommandButton *makeCommandButton(const QString &name, const QString &caption, QWidget *parent, int left, int top,
                                 int width, int height)
{
    auto *b = new CommandButton(caption, parent);
    b->setObjectName(name);
    b->setGeometry(twRect(left, top, width, height));
    return b;
}
