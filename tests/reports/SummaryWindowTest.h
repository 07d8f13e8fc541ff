#pragma once
// The frame of the tests that drive the summary windows on the hand-worked school: the school made
// afresh for every test function, the report viewer replaced by a count of its openings, and the
// named children of a window.
#include "ReportHandOff.h"
#include "SummaryFixture.h"

#include <QObject>
#include <QWidget>
#include <memory>

namespace SummaryFixture {

class WindowTest : public QObject {
protected:
    // From init(): a fresh school, no viewer opened yet.
    void openSchool()
    {
        m_school = std::make_unique<School>();
        m_viewer = 0;
        Reports::setViewerOpener([this] { ++m_viewer; });
    }
    // From cleanup(): the viewer opener back and the school gone.
    void closeSchool()
    {
        Reports::setViewerOpener({});
        m_school.reset();
    }

    std::unique_ptr<School> m_school;
    int m_viewer = 0;   // how often the report viewer was opened
};

// The child of a window by its name; asserted to be there.
template <class T = QWidget>
T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    Q_ASSERT(c);
    return c;
}

} // namespace SummaryFixture
